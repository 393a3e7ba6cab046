// The converter's folders are layers: each includes only from itself and from the layers
// below it, as the README's folder table says, so that the house stays as it was built.
// Every folder of sources is either a layer here or one of the folders outside the program
// (tests, fuzz targets, benchmark), so that a new folder has to be given its place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each layer and the folders it may include from, itself among them. "generated" is the
// build's own header of the project's version.
const std::map<std::string, std::set<std::string>> kAllowedIncludes = {
    {"platform", {"platform"}},
    {"text", {"platform", "text"}},
    {"core", {"platform", "text", "core"}},
    {"scan", {"platform", "text", "core", "scan"}},
    {"surf", {"platform", "text", "core", "surf"}},
    {"transform", {"platform", "text", "transform"}},
    {"convert", {"platform", "text", "core", "scan", "surf", "convert"}},
    {"dialog", {"platform", "text", "core", "convert", "dialog"}},
    {"cli", {"platform", "text", "core", "transform", "convert", "cli", "generated"}},
    {"app", {"platform", "dialog", "cli", "app", "generated"}},
    {"srfview", {"srfview", "generated"}},  // the picture program, beside the converter
};

// Folders that hold sources but are no part of the programs: they may include anything.
const std::set<std::string> kOutsideThePrograms = {"tests", "fuzz", "bench"};

fs::path source_root() {
  return fs::path(MQO2SRF_SOURCE_DIR);
}

bool is_source(const fs::path& path) {
  return path.extension() == ".cpp" || path.extension() == ".h";
}

// The folder named by each #include "folder/file" line of the file; an include without a
// folder gives "".
std::vector<std::string> included_folders(const fs::path& file) {
  std::vector<std::string> folders;
  std::ifstream in(file);
  const std::string directive = "#include \"";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(directive, 0) != 0)
      continue;
    std::string target = line.substr(directive.size());
    std::size_t slash = target.find('/');
    std::size_t quote = target.find('"');
    folders.push_back(slash < quote ? target.substr(0, slash) : "");
  }
  return folders;
}

TEST(Layering, EachFolderIncludesOnlyFromTheLayersBelowIt) {
  int includes = 0;
  for (const auto& [folder, allowed] : kAllowedIncludes) {
    fs::path dir = source_root() / folder;
    ASSERT_TRUE(fs::is_directory(dir)) << folder;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (!is_source(entry.path()))
        continue;
      for (const std::string& included : included_folders(entry.path())) {
        ++includes;
        EXPECT_EQ(allowed.count(included), 1u) << folder << "/" << entry.path().filename().string()
                                               << " includes from \"" << included << "\"";
      }
    }
  }
  EXPECT_GT(includes, 100);
}

TEST(Layering, EveryFolderOfSourcesHasItsPlace) {
  for (const auto& entry : fs::directory_iterator(source_root())) {
    std::string name = entry.path().filename().string();
    if (!entry.is_directory() || name.starts_with(".") || name.starts_with("build"))
      continue;
    bool holds_sources = false;
    for (const auto& file : fs::recursive_directory_iterator(entry.path())) {
      if (file.is_regular_file() && is_source(file.path()))
        holds_sources = true;
    }
    if (holds_sources) {
      EXPECT_TRUE(kAllowedIncludes.count(name) == 1 || kOutsideThePrograms.count(name) == 1)
          << "the folder " << name << " holds sources but is neither a layer nor outside the "
          << "programs: give it its row in the table above and in README.md";
    }
  }
}

}  // namespace
