// The failure table: what each failure prints, the error number it sets, and that its
// message is printed once in a conversion however often the failure is met.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/console.h"
#include "scan/failure.h"
#include "scan/messages.h"

namespace {

using scan::Failure;

struct FailureCase {
  const char* name;
  Failure failure;
  std::string message;
  int error_number;
  bool surf_not_whole;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

const FailureCase kFailureCases[] = {
    {"Unreadable", Failure::kUnreadable, "", scan::kErrorUnreadable, false},
    {"NotMetasequoia", Failure::kNotMetasequoia, "\n\nError!!\n\nIt is not Metasequoia file!!",
     scan::kErrorUnreadable, false},
    {"NoObject", Failure::kNoObject, "\n\nError!!\n\nNo object have been found!!",
     scan::kErrorUnreadable, false},
    {"NoVertex", Failure::kNoVertex, "\n\nError!!\n\nNo vertex has been found!!",
     scan::kErrorUnreadable, false},
    {"CannotCreateWork", Failure::kCannotCreateWork, "\n\nError!!\n\nCan't create temporary file",
     scan::kErrorCannotCreateWork, false},
    {"CannotOpenWork", Failure::kCannotOpenWork, "\n\nError!!\n\nCan't open temporary file.",
     scan::kErrorCannotOpenWork, false},
    {"BadMaterialValue", Failure::kBadMaterialValue, "\n\nError!!\n\nToo much material value!!",
     scan::kErrorBadMaterialValue, false},
    {"SurfNotWhole", Failure::kSurfNotWhole, "", scan::kErrorCannotCreateWork, true},
};

std::string printed_by(scan::Conversion& conversion, Failure failure) {
  platform::console_flush();
  testing::internal::CaptureStdout();
  fail(conversion, failure);
  platform::console_flush();
  return testing::internal::GetCapturedStdout();
}

class ScanFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(ScanFailure, PrintsOnceAndSetsItsErrorNumber) {
  const FailureCase& c = GetParam();
  scan::Conversion conversion;
  EXPECT_EQ(printed_by(conversion, c.failure), c.message);
  EXPECT_EQ(conversion.error_number, c.error_number);
  EXPECT_EQ(conversion.surf_write_failed, c.surf_not_whole);
  EXPECT_EQ(printed_by(conversion, c.failure), "");
  EXPECT_EQ(conversion.error_number, c.error_number);
}

INSTANTIATE_TEST_SUITE_P(Table, ScanFailure, testing::ValuesIn(kFailureCases),
                         [](const testing::TestParamInfo<FailureCase>& case_info) {
                           return std::string(case_info.param.name);
                         });

// Each failure has its own message: one already printed keeps no other from printing.
TEST(ScanFailure, OtherFailuresStillPrint) {
  scan::Conversion conversion;
  printed_by(conversion, Failure::kNoObject);
  EXPECT_EQ(printed_by(conversion, Failure::kNoVertex), scan::kNoVertexError);
  EXPECT_EQ(printed_by(conversion, Failure::kCannotCreateWork), scan::kCannotCreateWorkError);
  EXPECT_EQ(conversion.error_number, scan::kErrorCannotCreateWork);
}

}  // namespace
