// srfview: a picture encoded row by row, in any runs of rows, gives the bytes stb_image_write
// gives for it whole: flat, noisy, striped and drawn pictures of many shapes, whose encodings
// take every path of the compressor (long and short matches, near and far, full hash lists,
// stored blocks where compressing does not pay).
#include "srfview/png.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "srfview/image.h"
#include "srfview/parse.h"
#include "srfview/png_rows.h"
#include "srfview/render.h"
#include "tests/support/cases.h"

namespace {

struct PictureCase {
  const char* name;
  int width, height;
  std::function<srfview::Rgb(int x, int y)> pixel;
};

std::uint8_t byte(std::uint32_t v) {
  return static_cast<std::uint8_t>(v & 0xffu);
}
std::uint8_t byte(int v) {
  return static_cast<std::uint8_t>(v & 0xff);
}

srfview::Rgb noise(int x, int y) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 2654435761u ^
                    static_cast<std::uint32_t>(y) * 40503u * 2246822519u;
  h ^= h >> 13;
  h *= 3266489917u;
  h ^= h >> 16;
  return {byte(h), byte(h >> 8), byte(h >> 16)};
}

const PictureCase kPictureCases[] = {
    {"Flat", 64, 64,
     [](int, int) {
       return srfview::Rgb{36, 40, 48};
     }},
    {"OnePixel", 1, 1,
     [](int, int) {
       return srfview::Rgb{1, 2, 3};
     }},
    {"OneColumn", 1, 300,
     [](int, int y) {
       return srfview::Rgb{byte(y / 7), 0, 9};
     }},
    {"OneRow", 300, 1,
     [](int x, int) {
       return srfview::Rgb{byte(x % 5), byte(x % 3), 0};
     }},
    {"Noise", 97, 61, noise},
    {"Gradient", 256, 80,
     [](int x, int y) {
       return srfview::Rgb{byte(x), byte(y * 3), byte(x + y)};
     }},
    {"Stripes", 333, 120,
     [](int x, int y) {
       return (x / 3 + y / 5) % 4 == 0 ? srfview::Rgb{200, 10, 10} : srfview::Rgb{0, 0, 0};
     }},
    {"NoiseInFlatRows", 1100, 40,
     [](int x, int y) {
       return y % 9 == 0 ? noise(x, y) : srfview::Rgb{90, 90, byte(y)};
     }},
};

srfview::Image picture_of(const PictureCase& c) {
  srfview::Image image(c.width, c.height, {});
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x)
      image.set(x, y, c.pixel(x, y));
  }
  return image;
}

std::vector<std::uint8_t> by_stb(const srfview::Image& image) {
  std::vector<std::uint8_t> png;
  std::string error;
  EXPECT_TRUE(srfview::encode_png(image, png, error)) << error;
  return png;
}

// Rows given in runs of `runs(i)` rows, the i-th run.
std::vector<std::uint8_t> by_rows(const srfview::Image& image,
                                  const std::function<int(int)>& runs) {
  srfview::PngRows rows(image.width, image.height);
  std::size_t row_bytes = static_cast<std::size_t>(image.width) * 3;
  for (int y = 0, i = 0; y < image.height; ++i) {
    int count = std::min(std::max(runs(i), 0), image.height - y);
    rows.add(image.rgb.data() + static_cast<std::size_t>(y) * row_bytes, count);
    y += count;
  }
  return rows.finish();
}

void expect_same_encodings(const srfview::Image& image, const std::string& what) {
  std::vector<std::uint8_t> reference = by_stb(image);
  std::mt19937 random(static_cast<std::uint32_t>(image.width * 131 + image.height));
  std::uniform_int_distribution<int> some(0, 40);
  EXPECT_TRUE(by_rows(image, [&](int) { return image.height; }) == reference) << what << " whole";
  EXPECT_TRUE(by_rows(image, [](int) { return 1; }) == reference) << what << " a row at a time";
  EXPECT_TRUE(by_rows(image, [&](int) { return some(random); }) == reference)
      << what << " in runs of any length, some empty";
}

class Png : public ::testing::TestWithParam<PictureCase> {};

TEST_P(Png, RowsEncodeAsStbImageWrite) {
  expect_same_encodings(picture_of(GetParam()), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Png, Png, ::testing::ValuesIn(kPictureCases), test_support::CaseName());

// A picture whose filtered rows (a filter byte, then its pixels' bytes) are flat but for two
// stretches of noise, the second holding a run of 20 bytes of the first `distance` bytes
// later, where the byte before the repeat starts a match of 3: whether the longer match from
// the next place is still in reach decides between a match and a literal there. Planted
// bytes keep clear of the filter bytes.
srfview::Image planted_repeat(int distance) {
  constexpr int kWidth = 2730;  // rows of 8191 bytes
  constexpr std::size_t kRow = kWidth * 3 + 1;
  constexpr int kHeight = 9;
  constexpr std::size_t kFirst = 300, kLength = 20, kNoise = 250;
  std::size_t repeat = kFirst + static_cast<std::size_t>(distance);
  std::vector<std::uint8_t> data(kRow * kHeight, 0x11);
  for (std::size_t centre : {kFirst, repeat}) {
    for (std::size_t p = centre - kNoise; p < centre + kNoise; ++p)
      data[p] = noise(static_cast<int>(p % 977), static_cast<int>(p / 977)).r;
  }
  for (std::size_t k = 0; k < kLength; ++k)
    data[repeat + k] = data[kFirst + k];
  // The three bytes from the one before the repeat, 100 bytes earlier, then a byte unlike
  // the one after them.
  std::size_t before = repeat - 1, earlier = before - 100;
  for (std::size_t k = 0; k < 3; ++k)
    data[earlier + k] = data[before + k];
  data[earlier + 3] = static_cast<std::uint8_t>(data[before + 3] ^ 0x5a);
  srfview::Image image(kWidth, kHeight, {});
  for (std::size_t p = 0; p < data.size(); ++p) {
    std::size_t offset = p % kRow;
    if (offset != 0)
      image.rgb[p / kRow * (kRow - 1) + offset - 1] = data[p];
  }
  return image;
}

TEST(Png, MatchesAtTheEdgeOfTheWindowEncodeAsStbImageWrite) {
  for (int distance : {32000, 32766, 32767, 32768, 32769, 33000})
    expect_same_encodings(planted_repeat(distance), "repeat " + std::to_string(distance) + " on");
}

// Pictures srfview draws: a torus of many faces, at sizes from the smallest to a large one.
TEST(Png, DrawnPicturesEncodeAsStbImageWrite) {
  std::string text = "SURF\n";
  constexpr int kRings = 60, kSegments = 40;
  for (int i = 0; i < kRings; ++i) {
    for (int j = 0; j < kSegments; ++j) {
      double u = 6.283185307179586 * i / kRings, v = 6.283185307179586 * j / kSegments;
      double r = 100 + 40 * std::cos(v);
      char line[96];
      std::snprintf(line, sizeof line, "V %.3f %.3f %.3f R\n", r * std::cos(u), 40 * std::sin(v),
                    r * std::sin(u));
      text += line;
    }
  }
  for (int i = 0; i < kRings; ++i) {
    for (int j = 0; j < kSegments; ++j) {
      int a = i * kSegments + j, b = i * kSegments + (j + 1) % kSegments;
      int c = (i + 1) % kRings * kSegments + (j + 1) % kSegments,
          d = (i + 1) % kRings * kSegments + j;
      text += "F\nC " + std::to_string((i / 6 * 4099 + j / 5 * 977) % 32768) + "\nV " +
              std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " +
              std::to_string(d) + "\nE\n";
    }
  }
  srfview::ParseResult parsed = srfview::parse_surf(text + "E");
  ASSERT_TRUE(parsed.ok);
  for (int size : {64, 301, 1024}) {
    srfview::Image image = srfview::render_picture(parsed.model, size);
    expect_same_encodings(image, std::to_string(size) + " pixels");
  }
}

}  // namespace
