// Test support for tables of cases: a case with a `name` member is shown by its name, both in
// the test's name and where a failure message shows the case.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace test_support {

template <typename Case>
concept NamedCase = requires(const Case& c) {
  std::string(c.name);
};

// Shows a case by its name in failure messages instead of its bytes.
template <typename Case>
requires NamedCase<Case>
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// The name of each test of a table: the name of its case.
// INSTANTIATE_TEST_SUITE_P(Suite, Test, testing::ValuesIn(kCases), test_support::CaseName())
struct CaseName {
  template <typename Case>
  requires NamedCase<Case> std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return std::string(info.param.name);
  }
};

}  // namespace test_support

// GoogleTest finds PrintTo by argument-dependent lookup, in the namespace of the case's type.
// The cases of a test file are declared in the file's unnamed namespace, which is the same
// namespace in every header the file includes: declared there, PrintTo is found for each of
// them without a line in the test file. A PrintTo of the file's own for a case type (one
// that shows more than the name) is no template and is taken before this one.
namespace {
using test_support::PrintTo;
}  // namespace
