// Test support for stage 2: work files written by hand in the current directory (a
// TempDir), a run of stage 2 on them, and the SURF bytes and console text it gave.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "dialog/failure_report.h"
#include "platform/console.h"
#include "platform/text_file.h"
#include "scan/conversion.h"
#include "scan/work_files.h"
#include "surf/messages.h"
#include "surf/stage2.h"
#include "tests/test_support.h"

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
  scan::Conversion conversion;
};

// The line that stage 1 appends to "mat.$$$" after `material_count` materials.
inline std::string catch_all_line(int material_count) {
  return "\"mat" + std::to_string(material_count + 1) +
         "\" col(0.000 0.000 1.000 1.000) emi(0.000)\n";
}

using test_support::crlf;

inline void write_work_files(const WorkFileTexts& w) {
  test_support::write_file("ver.$$$", w.ver);
  test_support::write_file("vern.$$$", w.vern);
  test_support::write_file("face.$$$", w.face);
  test_support::write_file("mat.$$$", w.mat);
}

// Runs stage 2 on the work files now in the current directory, after a SURF file holding
// the header line that stage 1 writes. The work files present count as made by stage 1.
inline Stage2Run run_stage2_here(const WorkFileTexts& w) {
  Stage2Run run;
  run.conversion.material_count = w.material_count;
  run.conversion.total_face_count = w.total_face_count;
  for (scan::WorkFile f :
       {scan::WorkFile::kVer, scan::WorkFile::kVern, scan::WorkFile::kFace, scan::WorkFile::kMat}) {
    if (test_support::file_exists(std::string(scan::work_file_name(f))))
      run.conversion.work_files.created[static_cast<std::size_t>(f)] = true;
  }
  platform::TextFile* surf = platform::open_text_file(kSurfName, platform::TextMode::kWrite);
  EXPECT_NE(surf, nullptr);
  platform::write_text(surf, "SURF\n");
  platform::console_flush();
  testing::internal::CaptureStdout();
  surf::run_stage2(surf, run.conversion);
  platform::console_flush();
  run.console = testing::internal::GetCapturedStdout();
  platform::close_text_file(surf);
  run.surf = test_support::read_file(kSurfName);
  return run;
}

inline Stage2Run convert(const WorkFileTexts& w) {
  write_work_files(w);
  return run_stage2_here(w);
}

// The failure report after a failed stage 2, as the dialogue runs it; returns what it
// printed.
inline std::string report_failure(Stage2Run& run) {
  platform::console_flush();
  testing::internal::CaptureStdout();
  dialog::report_failure(run.conversion, kSurfName);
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
