// scan: the body of a line in the tab-free copy: its bytes up to and with its line feed,
// copied without the tabs and carriage returns among them. Three ways do this one job, each
// giving the same bytes: byte by byte, 16 bytes a step (SSE2, which every x86-64 CPU has) and
// 32 bytes a step (AVX2, where the CPU has it, chosen at run time). Elsewhere the byte-by-byte
// way alone is built.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace scan {

// Room that a copy may write past its last byte.
inline constexpr std::size_t kLineBodySlack = 32;

struct LineBody {
  std::size_t taken = 0;    // bytes of the input read
  std::size_t written = 0;  // bytes of the output written
  bool line_end = false;    // a line feed was met (and written)
};

enum class LineBodyWidth { kBytes, kSse2, kAvx2 };

// Copies `in` from its start into `out` without its tabs and carriage returns, up to and with
// its first line feed, or to its end without one. `out` has room for in.size() +
// kLineBodySlack bytes.
LineBody copy_line_body(std::string_view in, char* out, LineBodyWidth width);

// The widest way this CPU has.
LineBodyWidth widest_line_body_width();

// Every way this CPU has, the byte-by-byte one first.
std::vector<LineBodyWidth> line_body_widths();

}  // namespace scan
