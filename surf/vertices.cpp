// surf: the vertex pass of stage 2, one SURF vertex line per line of "ver.$$$".
#include <string>
#include <string_view>

#include "platform/console.h"
#include "surf/stage2_state.h"
#include "text/numbers.h"

namespace surf {
namespace {

struct VertexPass {
  text::DecimalReader number;  // the blank-separated number being read
  bool in_number = false;      // characters of it have been read
  bool line_open = false;      // "V " has been written for the current line
  std::int32_t converted = 0;
};

// Writes the number read so far as a coordinate rounded to three decimals.
void end_number(Stage2State& s, VertexPass& pass) {
  if (!pass.in_number)
    return;
  std::string coordinate = text::format_thousandths(pass.number.value());
  coordinate.push_back(' ');
  platform::write_text(s.surf_file, coordinate);
  pass.number = text::DecimalReader{};
  pass.in_number = false;
}

// Ends the SURF vertex line of a line that held a number; a line without any number
// writes nothing and is no vertex.
void end_line(Stage2State& s, VertexPass& pass) {
  end_number(s, pass);
  if (!pass.line_open)
    return;
  platform::write_text(s.surf_file, "R\n");
  pass.converted = text::saturating_add(pass.converted, 1);
  pass.line_open = false;
}

void collect(Stage2State& s, VertexPass& pass, char c) {
  if (!pass.line_open) {
    platform::write_text(s.surf_file, "V ");
    pass.line_open = true;
  }
  pass.number.take(c);
  pass.in_number = true;
}

}  // namespace

void emit_vertices(Stage2State& s) {
  platform::OwnedTextFile ver = scan::reopen_owned_work_file(scan::WorkFile::kVer);
  if (!ver) {
    fail_open(s);
    return;
  }
  platform::console_print("\n\n\nConverting vertexes");
  VertexPass pass;
  for (std::string_view block = platform::read_text_block(ver.get()); !block.empty();
       block = platform::read_text_block(ver.get())) {
    for (char c : block) {
      if (c == ' ')
        end_number(s, pass);
      else if (c == '\n')
        end_line(s, pass);
      else
        collect(s, pass, c);
    }
  }
  end_line(s, pass);  // a last line without its line feed
  ver.discard();
  scan::remove_work_file(scan::WorkFile::kVer);
  platform::console_print("\nConverted %d vertexes", static_cast<int>(pass.converted));
}

}  // namespace surf
