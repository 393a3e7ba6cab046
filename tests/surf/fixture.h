// Test support for stage 2: the work files as stage 1 leaves them, handed to a conversion
// in the current directory (a TempDir), a run of stage 2 on them, and the SURF bytes and
// console text it gave.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "convert/clean_up.h"
#include "core/conversion.h"
#include "dialog/failure_report.h"
#include "platform/console.h"
#include "platform/text_file.h"
#include "surf/messages.h"
#include "surf/stage2.h"
#include "tests/support/test_support.h"

namespace surf_test {

inline constexpr const char* kSurfName = "out.srf";

// The work files as stage 1 leaves them, and the two counts it hands over.
struct WorkFileTexts {
  std::string ver = "";
  std::string vern = "";
  std::string face = "";
  std::string mat = "";
  std::int32_t material_count = 0;
  std::int32_t total_face_count = 0;
};

struct Stage2Run {
  std::string surf;     // the SURF file's bytes, CR LF line ends
  std::string console;  // everything stage 2 printed
  core::Conversion conversion;
  surf::Stage2Result result;
};

// The line that stage 1 appends to "mat.$$$" after `material_count` materials.
inline std::string catch_all_line(int material_count) {
  return "\"mat" + std::to_string(material_count + 1) +
         "\" col(0.000 0.000 1.000 1.000) emi(0.000)\n";
}

using test_support::crlf;

// Creates the work file for the conversion and writes `text` through its handle, as stage 1
// writes its files.
inline void hand_over(core::Conversion& conversion, core::WorkFile file, const std::string& text) {
  platform::TextFile* created = conversion.work_files.create(file);
  ASSERT_NE(created, nullptr) << core::work_file_name(file);
  platform::write_text(created, text);
  ASSERT_TRUE(conversion.work_files.finish_writing(file));
}

// What stage 1 hands over with the work files of `w`: its two counts, the vertex lines in
// "ver.$$$" and the face lines in "face.$$$".
inline core::Handover handover_of(const WorkFileTexts& w) {
  core::Handover handover;
  handover.material_count = w.material_count;
  handover.total_face_count = w.total_face_count;
  handover.face_text_written = true;
  return handover;
}

// The four work files of stage 1, handed to the conversion; the files named in `left_out`
// are not made.
inline void hand_over_work_files(core::Conversion& conversion, const WorkFileTexts& w,
                                 std::initializer_list<core::WorkFile> left_out = {}) {
  auto wanted = [&](core::WorkFile file) {
    for (core::WorkFile out : left_out) {
      if (out == file)
        return false;
    }
    return true;
  };
  const std::pair<core::WorkFile, const std::string*> files[] = {{core::WorkFile::kVer, &w.ver},
                                                                 {core::WorkFile::kVern, &w.vern},
                                                                 {core::WorkFile::kFace, &w.face},
                                                                 {core::WorkFile::kMat, &w.mat}};
  for (auto [file, text] : files) {
    if (wanted(file))
      hand_over(conversion, file, *text);
  }
}

// Runs stage 2 on the work files of `w` (but those in `left_out`), after a SURF file
// holding the header line that stage 1 writes.
inline Stage2Run run_stage2_on(const WorkFileTexts& w,
                               std::initializer_list<core::WorkFile> left_out = {}) {
  Stage2Run run;
  hand_over_work_files(run.conversion, w, left_out);
  platform::OwnedTextFile owned_surf =
      platform::open_owned_text_file(kSurfName, platform::TextMode::kWrite);
  platform::TextFile* surf = owned_surf.get();
  EXPECT_NE(surf, nullptr);
  platform::write_text(surf, "SURF\n");
  platform::console_flush();
  testing::internal::CaptureStdout();
  run.result = surf::run_stage2(surf, run.conversion, handover_of(w), nullptr);
  platform::console_flush();
  run.console = testing::internal::GetCapturedStdout();
  owned_surf.discard();
  run.surf = test_support::read_file(kSurfName);
  return run;
}

inline Stage2Run convert(const WorkFileTexts& w) {
  return run_stage2_on(w);
}

// After a failed stage 2: the clean-up of the conversion and the dialogue's failure report;
// returns what the report printed.
inline std::string clean_up_and_report(Stage2Run& run) {
  platform::OutputFile surf;
  EXPECT_EQ(surf.create({.name = kSurfName, .replacing = platform::Replacing::kAnything}),
            platform::TargetCheck::kReady);
  convert::remove_failed_conversion(run.conversion, surf);
  convert::Failure failure;
  failure.error_number = run.conversion.error_number;
  failure.surf_not_whole = run.conversion.surf_write_failed;
  platform::console_flush();
  testing::internal::CaptureStdout();
  dialog::report_failure(failure);
  platform::console_flush();
  return testing::internal::GetCapturedStdout();
}

// Three vertices and one face of material 0: enough to see how one material line is read.
inline WorkFileTexts one_face_model(const std::string& material_line) {
  WorkFileTexts w;
  w.ver = "0.0000 0.0000 0.0000\n1.0000 0.0000 0.0000\n0.0000 1.0000 0.0000\n";
  w.vern = " 3\n";
  w.face = "fac 1 {\n3 V(0 1 2) M(0)\n}\n";
  w.mat = material_line + "\n" + catch_all_line(1);
  w.material_count = 1;
  w.total_face_count = 1;
  return w;
}

inline constexpr const char* kOneFaceVertexLines =
    "SURF\nV 0.000 0.000 0.000 R\nV 1.000 0.000 0.000 R\nV 0.000 1.000 0.000 R\n";

// The SURF file of one object of four vertices (0, 0, 0), (100, 0, 0), (100, 100, 0),
// (0, 100, 0), a triangle of an opaque red material and a quadrangle of an emissive blue
// one, up to the end of the face blocks.
inline constexpr const char* kSquareHead =
    "SURF\n"
    "V 0.000 0.000 0.000 R\n"
    "V 100.000 0.000 0.000 R\n"
    "V 100.000 100.000 0.000 R\n"
    "V 0.000 100.000 0.000 R\n"
    "F\nC 992\nV 0 1 2\nE\n"
    "F\nC 31\nB\nV 0 2 3 1\nE\n";

// What stage 2 prints for that square model of two materials, one face each.
inline const std::string kSquareStage2Console = std::string(surf::kStage2Start) +
                                                surf::kConvertingVertexes +
                                                "\nConverted 4 vertexes"
                                                "\n\n\nConverting faces, having material 1/2"
                                                "\nConverted a face\nMaterial 1 had a face"
                                                "\nTotally converted 1/2 faces. (50.00%)"
                                                "\n\n\nConverting faces, having material 2/2"
                                                "\nConverted a face\nMaterial 2 had a face"
                                                "\nTotally converted 2/2 faces. (100.00%)" +
                                                surf::kStage2Completed + surf::kConversionCompleted;

}  // namespace surf_test
