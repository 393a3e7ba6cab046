// scan: line bodies copied without tabs and carriage returns.
#include "scan/line_body.h"

#if defined(__x86_64__) || defined(_M_X64)
#define MQO2SRF_X86_64 1
#include <immintrin.h>
#endif

namespace scan {
namespace {

constexpr char kTab = '\t';
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';

// From `p` on, one byte a step: the end of copy_line_body for every width.
LineBody by_bytes(const char* begin, const char* p, const char* end, char* out, char* o) {
  for (; p < end; ++p) {
    char c = *p;
    if (c == kLineFeed) {
      *o++ = c;
      return {static_cast<std::size_t>(p + 1 - begin), static_cast<std::size_t>(o - out), true};
    }
    if (c != kTab && c != kCarriageReturn)
      *o++ = c;
  }
  return {static_cast<std::size_t>(p - begin), static_cast<std::size_t>(o - out), false};
}

#ifdef MQO2SRF_X86_64

// Each step stores its whole vector, then moves on by the bytes before the first tab,
// carriage return or line feed in it, which is then dropped or ends the line.
LineBody by_16(const char* begin, const char* end, char* out) {
  const __m128i line_feed = _mm_set1_epi8(kLineFeed);
  const __m128i tab = _mm_set1_epi8(kTab);
  const __m128i carriage_return = _mm_set1_epi8(kCarriageReturn);
  const char* p = begin;
  char* o = out;
  while (end - p >= 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i special =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, line_feed), _mm_cmpeq_epi8(v, tab)),
                     _mm_cmpeq_epi8(v, carriage_return));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(special));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
    if (mask == 0) {
      p += 16;
      o += 16;
      continue;
    }
    auto before = static_cast<std::size_t>(__builtin_ctz(mask));
    p += before;
    o += before;
    if (*p == kLineFeed) {
      *o++ = kLineFeed;
      return {static_cast<std::size_t>(p + 1 - begin), static_cast<std::size_t>(o - out), true};
    }
    ++p;
  }
  return by_bytes(begin, p, end, out, o);
}

__attribute__((target("avx2"))) LineBody by_32(const char* begin, const char* end, char* out) {
  const __m256i line_feed = _mm256_set1_epi8(kLineFeed);
  const __m256i tab = _mm256_set1_epi8(kTab);
  const __m256i carriage_return = _mm256_set1_epi8(kCarriageReturn);
  const char* p = begin;
  char* o = out;
  while (end - p >= 32) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    __m256i special =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, line_feed), _mm256_cmpeq_epi8(v, tab)),
                        _mm256_cmpeq_epi8(v, carriage_return));
    auto mask = static_cast<unsigned>(_mm256_movemask_epi8(special));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), v);
    if (mask == 0) {
      p += 32;
      o += 32;
      continue;
    }
    auto before = static_cast<std::size_t>(__builtin_ctz(mask));
    p += before;
    o += before;
    if (*p == kLineFeed) {
      *o++ = kLineFeed;
      return {static_cast<std::size_t>(p + 1 - begin), static_cast<std::size_t>(o - out), true};
    }
    ++p;
  }
  LineBody rest = by_16(p, end, o);
  return {static_cast<std::size_t>(p - begin) + rest.taken,
          static_cast<std::size_t>(o - out) + rest.written, rest.line_end};
}

bool has_avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

#endif

}  // namespace

LineBody copy_line_body(std::string_view in, char* out, LineBodyWidth width) {
  const char* begin = in.data();
  const char* end = begin + in.size();
  switch (width) {
#ifdef MQO2SRF_X86_64
    case LineBodyWidth::kAvx2:
      return by_32(begin, end, out);
    case LineBodyWidth::kSse2:
      return by_16(begin, end, out);
#endif
    default:
      return by_bytes(begin, begin, end, out, out);
  }
}

LineBodyWidth widest_line_body_width() {
#ifdef MQO2SRF_X86_64
  static const LineBodyWidth kWidest = has_avx2() ? LineBodyWidth::kAvx2 : LineBodyWidth::kSse2;
  return kWidest;
#else
  return LineBodyWidth::kBytes;
#endif
}

std::vector<LineBodyWidth> line_body_widths() {
  std::vector<LineBodyWidth> widths = {LineBodyWidth::kBytes};
#ifdef MQO2SRF_X86_64
  widths.push_back(LineBodyWidth::kSse2);
  if (widest_line_body_width() == LineBodyWidth::kAvx2)
    widths.push_back(LineBodyWidth::kAvx2);
#endif
  return widths;
}

}  // namespace scan
