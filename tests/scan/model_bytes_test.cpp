// The model's bytes in blocks: every byte comes through once and in order, whatever the
// reads give; the block starts small and takes the size asked for only once a read fills
// it, and each read asks for the room the block has.
#include "scan/model_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/growing_buffer.h"

namespace {

// The bytes of a string, at most `most` a read, with the room each read was given.
class RecordingSource final : public platform::ByteSource {
 public:
  RecordingSource(std::string bytes, std::size_t most) : bytes_(std::move(bytes)), most_(most) {}

  std::size_t read(char* out, std::size_t capacity) override {
    asked.push_back(capacity);
    std::size_t n = std::min({capacity, most_, bytes_.size() - at_});
    std::memcpy(out, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }
  bool restart() override {
    at_ = 0;
    return true;
  }
  int error() const override { return platform::kNoFileError; }

  std::vector<std::size_t> asked;

 private:
  std::string bytes_;
  std::size_t most_;
  std::size_t at_ = 0;
};

constexpr std::size_t kFirst = platform::kFirstBufferSize;
constexpr std::size_t kFull = scan::kModelBlockSize;
constexpr std::size_t kAnything = static_cast<std::size_t>(-1);

// The room of each read of a block that starts at kFirst (or `full`, where that is less)
// and takes `full` once a read fills it.
std::vector<std::size_t> growing(std::size_t full, std::size_t count) {
  std::vector<std::size_t> sizes = {std::min(kFirst, full)};
  sizes.resize(count, full);
  return sizes;
}

struct BlockCase {
  const char* name;
  std::size_t block_size;
  std::size_t most_a_read;         // what the source gives at most
  std::vector<std::size_t> asked;  // the room of the first reads
};

const BlockCase kBlockCases[] = {
    {"FullOnceAReadFillsIt", kFull, kAnything, growing(kFull, 4)},
    {"TheSizeAskedForOnceAReadFillsIt", kFirst * 3, kAnything, growing(kFirst * 3, 4)},
    {"BelowTheFirstSize", kFirst / 2, kAnything, growing(kFirst / 2, 4)},
    {"ShortReadsKeepItSmall", kFull, 1000, {kFirst, kFirst, kFirst, kFirst}},
    {"OneByteWindow", 1, kAnything, {1, 1, 1, 1}},
};

TEST(ScanModelBytes, EveryByteOnceThroughABlockThatGrowsAsReadsFillIt) {
  std::string model;
  for (int i = 0; model.size() < 5 * kFull; ++i)
    model += std::to_string(i) + (i % 7 == 0 ? "\r\n" : "\n");
  for (const BlockCase& c : kBlockCases) {
    RecordingSource source(model, c.most_a_read);
    scan::ModelBytes bytes(source, c.block_size);
    std::string read;
    // A byte at a time through a one-byte window: the first bytes are enough.
    std::size_t wanted = c.block_size == 1 ? 64 : model.size();
    while (read.size() < wanted) {
      std::string_view block = bytes.peek();
      ASSERT_FALSE(block.empty()) << c.name;
      ASSERT_LE(block.size(), c.block_size) << c.name;
      read += block;
      bytes.consume(block.size());
    }
    EXPECT_EQ(read, model.substr(0, wanted)) << c.name;
    ASSERT_GE(source.asked.size(), c.asked.size()) << c.name;
    EXPECT_EQ(std::vector<std::size_t>(
                  source.asked.begin(),
                  source.asked.begin() + static_cast<std::ptrdiff_t>(c.asked.size())),
              c.asked)
        << c.name;
  }
}

// Text reading and raw bytes across the edges of the first two reads: the carriage returns
// dropped, raw bytes as they stand (here four across the first edge), the text ended at a
// byte 26.
TEST(ScanModelBytes, CharactersAndRawBytesAcrossTheEdgesOfTheReads) {
  std::string model(kFirst + kFull + kFirst, 'a');
  for (std::size_t edge : {kFirst, kFirst + kFull}) {
    model[edge - 1] = '\r';
    model[edge] = '\n';
  }
  const std::size_t raw_from = kFirst - 2;
  const std::size_t raw_count = 4;
  const std::size_t text_end = model.size();
  model +=
      "\x1a"
      "after";
  std::string rest = model.substr(raw_from + raw_count, text_end - raw_from - raw_count);
  std::erase(rest, '\r');
  const std::string expected = model.substr(0, raw_from + raw_count) + rest;

  RecordingSource source(model, kAnything);
  scan::ModelBytes bytes(source, kFull);
  std::string read;
  for (int c = bytes.next_char(); c != platform::kEndOfText; c = bytes.next_char()) {
    read += static_cast<char>(c);
    if (read.size() == raw_from) {
      std::string raw(raw_count, '\0');
      ASSERT_EQ(bytes.read_raw(raw.data(), raw.size()), raw_count);
      read += raw;
    }
  }
  EXPECT_EQ(read, expected);
  EXPECT_EQ(source.asked, growing(kFull, 3));
  EXPECT_TRUE(bytes.peek().empty());
}

}  // namespace
