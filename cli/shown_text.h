// cli: text as the command line's lines show it: decoded from the encoding it comes in, its
// control characters written as visible escapes, and encoded in the character set of the
// stream it goes to, one character set for the whole line.
#pragma once

#include <string>
#include <string_view>

#include "platform/console.h"

namespace cli {

// How text from a model or from the system is encoded.
enum class TextEncoding { kShiftJis, kUtf8 };

// A byte that begins no character of its text's encoding stands among the code points as
// this plus the byte's value: a lone surrogate, which no decoded character is.
inline constexpr char32_t kUndecodableByte = 0xdc00;

// The code points of `bytes`, each byte that begins no character as kUndecodableByte + it.
// Shift_JIS: a lead byte (0x81-0x9f, 0xe0-0xfc) and the byte after it are one character, so
// that a second byte is never taken for a character of its own; UTF-8 as the standard has it
// (no overlong forms, no surrogates).
std::u32string decode_text(std::string_view bytes, TextEncoding encoding);

// How a code point is written when it is not to reach the terminal as it stands.
enum class Escaping {
  kNone,      // the program's own text: nothing is escaped
  kControls,  // text from a model or a file name: control characters are escaped
};

// The bytes that show `code_points` in `charset`. With Escaping::kControls, the control
// characters, which could move the cursor or change the terminal, are escapes: C0 as "\n",
// "\r", "\t" or "\x1b", DEL as "\x7f", C1 as "\u0085". An undecodable byte is always "\xNN";
// a character the charset lacks is "\uXXXX" (beyond the basic plane "\UXXXXXXXX").
std::string shown_text(std::u32string_view code_points, platform::LineCharset charset,
                       Escaping escaping);

// The encoding a document's own texts (names of objects and materials, every quoted text) are
// in: UTF-8 where its header says "CodePage utf8", Shift_JIS otherwise. `start` is the
// beginning of the document, as far as it is at hand: the header lines come before its first
// chunk.
TextEncoding encoding_of_document(std::string_view start);

}  // namespace cli
