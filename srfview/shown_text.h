// srfview: text from outside the program (file names, arguments) as messages show it, so that
// a name can neither move the terminal's cursor nor set its title, nor split a message line.
#pragma once

#include <string>
#include <string_view>

namespace srfview {

// `text` with each control character written as a visible escape: the C0 controls as \n,
// \r, \t or \x1b (two hex digits), DEL as \x7f, the C1 controls (U+0080..U+009F) as \u009b;
// bytes that are not UTF-8 as \xff. Other characters are kept as they are.
std::string shown(std::string_view text);

}  // namespace srfview
