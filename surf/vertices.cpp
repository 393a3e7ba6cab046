// surf: the vertex pass of stage 2, one SURF vertex line per line of "ver.$$$". When stage 1
// wrote the vertex lines into the SURF file itself, the pass only reports them.
#include <string_view>

#include "core/messages.h"
#include "core/vertex_lines.h"
#include "surf/messages.h"
#include "surf/stage2_state.h"

namespace surf {
namespace {

std::int32_t convert_vertex_file(Stage2State& s, platform::TextFile* ver) {
  core::VertexLines lines(s.surf_file);
  for (std::string_view block = platform::read_text_block(ver); !block.empty();
       block = platform::read_text_block(ver))
    lines.take(block);
  lines.finish();
  return lines.converted();
}

}  // namespace

void emit_vertices(Stage2State& s) {
  core::Conversion& c = *s.conversion;
  bool in_surf = s.handover.vertices_in_surf;
  platform::TextFile* ver = in_surf ? nullptr : read_back_or_fail(s, core::WorkFile::kVer);
  if (!in_surf && ver == nullptr)
    return;
  c.console.print(kConvertingVertexes);
  s.vertices_written = in_surf ? s.handover.vertices_written : convert_vertex_file(s, ver);
  c.work_files.remove(core::WorkFile::kVer);
  c.console.print(core::kVertexesConverted, static_cast<int>(s.vertices_written));
}

}  // namespace surf
