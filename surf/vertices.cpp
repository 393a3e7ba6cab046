// surf: the vertex pass of stage 2, one SURF vertex line per line of "ver.$$$".
#include <string>
#include <string_view>

#include "core/messages.h"
#include "surf/messages.h"
#include "surf/stage2_state.h"
#include "text/numbers.h"

namespace surf {
namespace {

// SURF text gathered before it is written; written out once it holds this much.
constexpr std::size_t kVertexOutputBlock = 16 * 1024;

struct VertexPass {
  text::DecimalReader number;  // the blank-separated number being read
  bool in_number = false;      // characters of it have been read
  bool line_open = false;      // "V " has been written for the current line
  std::int32_t converted = 0;
  std::string output;  // SURF text not yet written
};

void write_out(Stage2State& s, VertexPass& pass) {
  platform::write_text(s.surf_file, pass.output);
  pass.output.clear();
}

// Writes the number read so far as a coordinate rounded to three decimals.
void end_number(Stage2State& s, VertexPass& pass) {
  if (!pass.in_number)
    return;
  text::append_thousandths(pass.output, pass.number.value());
  pass.output += ' ';
  pass.number = text::DecimalReader{};
  pass.in_number = false;
  if (pass.output.size() >= kVertexOutputBlock)
    write_out(s, pass);
}

// Ends the SURF vertex line of a line that held a number; a line without any number
// writes nothing and is no vertex.
void end_line(Stage2State& s, VertexPass& pass) {
  end_number(s, pass);
  if (!pass.line_open)
    return;
  pass.output += "R\n";
  pass.converted = text::saturating_add(pass.converted, 1);
  pass.line_open = false;
}

void collect(VertexPass& pass, char c) {
  if (!pass.line_open) {
    pass.output += "V ";
    pass.line_open = true;
  }
  pass.number.take(c);
  pass.in_number = true;
}

}  // namespace

void emit_vertices(Stage2State& s) {
  platform::TextFile* ver = read_back_or_fail(s, core::WorkFile::kVer);
  if (ver == nullptr)
    return;
  s.conversion->console.print(kConvertingVertexes);
  VertexPass pass;
  for (std::string_view block = platform::read_text_block(ver); !block.empty();
       block = platform::read_text_block(ver)) {
    for (char c : block) {
      if (c == ' ')
        end_number(s, pass);
      else if (c == '\n')
        end_line(s, pass);
      else
        collect(pass, c);
    }
  }
  end_line(s, pass);  // a last line without its line feed
  write_out(s, pass);
  s.conversion->work_files.remove(core::WorkFile::kVer);
  s.conversion->vertices_written = pass.converted;
  s.conversion->console.print(core::kVertexesConverted, static_cast<int>(pass.converted));
}

}  // namespace surf
