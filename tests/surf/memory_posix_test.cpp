// Stage 2 in bounded memory: a work file line of tens of megabytes (a face line, a group
// header, a vertex number, a colour value) raises stage 2's peak memory by no more than a
// small one does. Each case runs in a child process, which writes its work files piece by
// piece through the conversion's handles, so that the peak it reads from /proc belongs to
// stage 2 alone.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/conversion.h"
#include "platform/console.h"
#include "platform/text_file.h"
#include "surf/stage2.h"
#include "tests/support/cases.h"
#include "tests/support/test_support.h"

namespace {

constexpr long kHugeBytes = 20L << 20;
constexpr long kStage2GrowthLimitKb = 4 * 1024;
constexpr const char* kRepeatMark = "@";  // stands for the repeated piece in a template

using core::WorkFile;

struct HugeCase {
  const char* name;
  WorkFile file;         // the work file holding the long line
  const char* text;      // its content; the piece after kRepeatMark's first use repeats
  const char* repeated;  // the piece, repeated to kHugeBytes at the mark
};

const HugeCase kCases[] = {
    {"FaceLineRest", WorkFile::kFace, "fac 1 {\n3 V(0 1 2) M(0) UV(@)\n}\n", "0.5 "},
    {"FaceIndexList", WorkFile::kFace, "fac 1 {\n3 V(0 1 2 @) M(0)\n}\n", "1 2 "},
    {"FaceLineWithCloser", WorkFile::kFace, "fac 1 {\n3 V(0 }1 2) M(0) UV(@)\n}\n", "0.5 "},
    {"GroupHeader", WorkFile::kFace, "fac 1 {\n3 V(0 1 2) M(0)\n}\nfac 2 @{\n}\n", "x"},
    {"VertexNumber", WorkFile::kVer, "0 0 0\n1 0 0\n0 1 @0\n", "1"},
    {"ColourValue", WorkFile::kMat,
     "\"a\" col(1.@0 1.000 1.000 1.000) emi(0.000)\n"
     "\"mat2\" col(0.000 0.000 1.000 1.000) emi(0.000)\n",
     "."},
};

struct SmallFile {
  WorkFile file;
  const char* text;
};

constexpr SmallFile kSmallFiles[] = {
    {WorkFile::kVer, "0 0 0\n1 0 0\n0 1 0\n"},
    {WorkFile::kVern, " 3\n"},
    {WorkFile::kFace, "fac 1 {\n3 V(0 1 2) M(0)\n}\n"},
    {WorkFile::kMat,
     "\"a\" col(1.000 1.000 1.000 1.000) emi(0.000)\n"
     "\"mat2\" col(0.000 0.000 1.000 1.000) emi(0.000)\n"},
};

// The work file for the conversion, `text` with `piece` repeated at its mark.
void write_with_repeat(core::Conversion& conversion, WorkFile file, const std::string& text,
                       const std::string& piece) {
  platform::TextFile* out = conversion.work_files.create(file);
  if (out == nullptr)
    ::_exit(1);
  std::size_t mark = text.find(kRepeatMark);
  platform::write_text(out, text.substr(0, mark));
  if (mark != std::string::npos) {
    std::string block;
    while (block.size() < (1u << 16))
      block += piece;
    for (long written = 0; written < kHugeBytes; written += static_cast<long>(block.size()))
      platform::write_text(out, block);
    platform::write_text(out, text.substr(mark + 1));
  }
  if (!conversion.work_files.finish_writing(file))
    ::_exit(1);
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
    core::Conversion conversion;
    for (const SmallFile& small : kSmallFiles) {
      if (c != nullptr && c->file == small.file)
        write_with_repeat(conversion, c->file, c->text, c->repeated);
      else
        write_with_repeat(conversion, small.file, small.text, "");
    }
    long before = peak_kb();
    core::Handover handover;
    handover.material_count = 1;
    handover.total_face_count = 1;
    handover.face_text_written = true;  // as stage 1 leaves it when it writes the work files
    platform::OwnedTextFile owned_surf =
        platform::open_owned_text_file("out.srf", platform::TextMode::kWrite);
    platform::TextFile* surf = owned_surf.get();
    surf::run_stage2(surf, conversion, std::move(handover), nullptr);
    owned_surf.discard();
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
  EXPECT_EQ(small_error, core::kErrorNone);
  int error = -1;
  long huge = stage2_growth_kb(&GetParam(), error);
  ASSERT_GE(huge, 0);
  EXPECT_LT(huge, small + kStage2GrowthLimitKb) << "small work files: " << small << " kB";
  EXPECT_EQ(error, core::kErrorNone);
}

INSTANTIATE_TEST_SUITE_P(Lines, Stage2Memory, testing::ValuesIn(kCases), test_support::CaseName());

}  // namespace
