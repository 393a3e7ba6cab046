// fuzz: the input's first bytes as the raw bytes of a binary vertex chunk in a small model of
// one object and one face, in LF or CR LF lines. Converted, it must give the SURF file of the
// same model with the chunk in its text form, every number written with four decimals, or
// error number 1 when one of its numbers is not finite. How to build and run: fuzz/README.md.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz/conversion_support.h"

namespace {

constexpr std::size_t kBytesPerVertex = 12;
constexpr std::size_t kMaxVertices = 16;

// The single-precision number of four little-endian bytes.
float number_at(std::string_view bytes, std::size_t at) {
  std::uint32_t bits = 0;
  for (int k = 3; k >= 0; --k)
    bits = bits << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]);
  return std::bit_cast<float>(bits);
}

std::string model_with(const std::string& vertex_chunk, const std::string& e) {
  return "Metasequoia Document" + e + "Format Text Ver 1.1" + e + "Object \"o\" {" + e +
         vertex_chunk + "\tface 1 {" + e + "\t\t3 V(0 1 2)" + e + "\t}" + e + "}" + e + "Eof" + e;
}

struct Converted {
  int error_number;
  std::string surf;
};

Converted convert_model(const std::string& mqo) {
  int error_number = fuzz::convert_input(mqo).error_number();
  return {error_number, fuzz::read_raw(fuzz::kSurfName)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FreshDirectory directory;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t vertices = std::min(size / kBytesPerVertex, kMaxVertices);
  std::string raw(input.substr(0, vertices * kBytesPerVertex));
  std::string e = vertices % 2 == 1 ? "\n" : "\r\n";
  std::string n = std::to_string(vertices);
  std::string binary = "\tBVertex " + n + " {" + e + "\t\tVector " + n + " [" +
                       std::to_string(raw.size()) + "]" + e + raw + e + "\t}" + e;
  std::string text = "\tvertex " + n + " {" + e;
  bool finite = true;
  for (std::size_t at = 0; at < raw.size(); at += 4) {
    float value = number_at(raw, at);
    finite = finite && std::isfinite(value);
    char number[64];
    bool last_axis = at % kBytesPerVertex == kBytesPerVertex - 4;
    std::snprintf(number, sizeof number, last_axis ? "%.4f" : "%.4f ", static_cast<double>(value));
    text += (at % kBytesPerVertex == 0 ? "\t\t" : "") + std::string(number) + (last_axis ? e : "");
  }
  text += "\t}" + e;
  Converted from_binary = convert_model(model_with(binary, e));
  if (!finite) {
    if (from_binary.error_number != core::kErrorUnreadable)
      fuzz::fail("a binary vertex that is not finite was not refused with error 1", "");
    return 0;
  }
  Converted from_text = convert_model(model_with(text, e));
  if (from_binary.error_number != from_text.error_number || from_binary.surf != from_text.surf)
    fuzz::fail("binary vertex chunk and its text form differ:",
               "error " + std::to_string(from_binary.error_number) + " against " +
                   std::to_string(from_text.error_number));
  return 0;
}
