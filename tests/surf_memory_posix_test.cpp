// Stage 2 in bounded memory: a work file line of tens of megabytes (a face line, a group
// header, a vertex number, a colour value) raises stage 2's peak memory by no more than a
// small one does. Each case runs in a child process, which writes its work files piece by
// piece, so that the peak it reads from /proc belongs to stage 2 alone.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/console.h"
#include "platform/text_file.h"
#include "scan/conversion.h"
#include "surf/stage2.h"
#include "tests/test_support.h"

namespace {

constexpr long kHugeBytes = 20L << 20;
constexpr long kStage2GrowthLimitKb = 4 * 1024;
constexpr const char* kRepeatMark = "@";  // stands for the repeated piece in a template

struct HugeCase {
  const char* name;
  const char* file;      // the work file holding the long line
  const char* text;      // its content; the piece after kRepeatMark's first use repeats
  const char* repeated;  // the piece, repeated to kHugeBytes at the mark
};

void PrintTo(const HugeCase& c, std::ostream* os) {
  *os << c.name;
}

const HugeCase kCases[] = {
    {"FaceLineRest", "face.$$$", "fac 1 {\n3 V(0 1 2) M(0) UV(@)\n}\n", "0.5 "},
    {"FaceIndexList", "face.$$$", "fac 1 {\n3 V(0 1 2 @) M(0)\n}\n", "1 2 "},
    {"FaceLineWithCloser", "face.$$$", "fac 1 {\n3 V(0 }1 2) M(0) UV(@)\n}\n", "0.5 "},
    {"GroupHeader", "face.$$$", "fac 1 {\n3 V(0 1 2) M(0)\n}\nfac 2 @{\n}\n", "x"},
    {"VertexNumber", "ver.$$$", "0 0 0\n1 0 0\n0 1 @0\n", "1"},
    {"ColourValue", "mat.$$$",
     "\"a\" col(1.@0 1.000 1.000 1.000) emi(0.000)\n"
     "\"mat2\" col(0.000 0.000 1.000 1.000) emi(0.000)\n",
     "."},
};

constexpr const char* kSmallFiles[][2] = {
    {"ver.$$$", "0 0 0\n1 0 0\n0 1 0\n"},
    {"vern.$$$", " 3\n"},
    {"face.$$$", "fac 1 {\n3 V(0 1 2) M(0)\n}\n"},
    {"mat.$$$",
     "\"a\" col(1.000 1.000 1.000 1.000) emi(0.000)\n"
     "\"mat2\" col(0.000 0.000 1.000 1.000) emi(0.000)\n"},
};

void write_with_repeat(const std::string& name, const std::string& text, const std::string& piece) {
  std::ofstream out(name, std::ios::binary);
  std::size_t mark = text.find(kRepeatMark);
  out << text.substr(0, mark);
  if (mark != std::string::npos) {
    std::string block;
    while (block.size() < (1u << 16))
      block += piece;
    for (long written = 0; written < kHugeBytes; written += static_cast<long>(block.size()))
      out << block;
    out << text.substr(mark + 1);
  }
}

long peak_kb() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr)
    return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1)
      break;
  }
  std::fclose(status);
  return kb;
}

// In a child: the work files (one of them huge when `c` is given), then stage 2. Returns
// how far stage 2 raised the child's peak memory, or -1; `error` gets its error number.
long stage2_growth_kb(const HugeCase* c, int& error) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0)
    return -1;
  platform::console_flush();
  std::fflush(stdout);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    std::freopen("/dev/null", "w", stdout);
    for (const auto& file : kSmallFiles)
      write_with_repeat(file[0], file[1], "");
    if (c != nullptr)
      write_with_repeat(c->file, c->text, c->repeated);
    long before = peak_kb();
    scan::Conversion conversion;
    conversion.material_count = 1;
    conversion.total_face_count = 1;
    platform::TextFile* surf = platform::open_text_file("out.srf", platform::TextMode::kWrite);
    surf::run_stage2(surf, conversion);
    platform::close_text_file(surf);
    long result[2] = {peak_kb() - before, conversion.error_number};
    if (::write(pipe_fds[1], result, sizeof result) != sizeof result)
      ::_exit(1);
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  long result[2] = {-1, -1};
  bool got = ::read(pipe_fds[0], result, sizeof result) == sizeof result;
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  error = static_cast<int>(result[1]);
  return got ? result[0] : -1;
}

class Stage2Memory : public testing::TestWithParam<HugeCase> {};

TEST_P(Stage2Memory, DoesNotGrowWithALongLine) {
  test_support::TempDir dir;
  int small_error = -1;
  long small = stage2_growth_kb(nullptr, small_error);
  ASSERT_GE(small, 0);
  EXPECT_EQ(small_error, scan::kErrorNone);
  int error = -1;
  long huge = stage2_growth_kb(&GetParam(), error);
  ASSERT_GE(huge, 0);
  EXPECT_LT(huge, small + kStage2GrowthLimitKb) << "small work files: " << small << " kB";
  EXPECT_EQ(error, scan::kErrorNone);
}

INSTANTIATE_TEST_SUITE_P(Lines, Stage2Memory, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<HugeCase>& case_info) {
                           return std::string(case_info.param.name);
                         });

}  // namespace
