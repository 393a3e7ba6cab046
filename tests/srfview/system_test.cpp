// srfview: the temporary name a picture is written under before it takes its own: beside the
// target, short whatever the target's name, and not known beforehand.
#include "srfview/system.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace {

constexpr std::string_view kPrefix = ".srfview-";
constexpr std::string_view kSuffix = ".tmp";

TEST(TemporaryName, BesideTheTargetShortAndFresh) {
  // Targets and their directories.
  const std::pair<std::string, std::string> targets[] = {
      {"some/dir/p.png", "some/dir/"},
      {"some/dir/" + std::string(250, 'x') + ".png", "some/dir/"},
      {"a.b/c.png", "a.b/"},
      {"p.png", ""}};
  std::set<std::string> names;
  for (const auto& [target, directory] : targets) {
    for (int i = 0; i < 150; ++i) {
      std::string name = srfview::system::temporary_name(target);
      ASSERT_EQ(name.rfind(directory, 0), 0u) << name;
      std::string own = name.substr(directory.size());
      // Its own part is the same length whatever the target's name.
      ASSERT_EQ(own.size(),
                kPrefix.size() + srfview::system::kTemporaryRandomCharacters + kSuffix.size());
      ASSERT_EQ(own.rfind(kPrefix, 0), 0u) << own;
      ASSERT_EQ(own.substr(own.size() - kSuffix.size()), kSuffix) << own;
      for (char c : own.substr(kPrefix.size(), srfview::system::kTemporaryRandomCharacters))
        ASSERT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << own;
      names.insert(own);
    }
  }
  // Twelve random characters: no two of 600 alike.
  EXPECT_EQ(names.size(), 600u);
}

}  // namespace
