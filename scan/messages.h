// scan: the console texts of stage 1. Its failure messages are those of the failure table
// (core/messages.h).
#pragma once

namespace scan {

// Stage 1's progress.
inline constexpr const char* kStage1Start = "\n\nStarting conversion stage 1/2";
inline constexpr const char* kCreatingTmp = "\n\nCreating temporary file";
inline constexpr const char* kFinishTmp = "\nFinish creating temporary file";
inline constexpr const char* kCreatingOthers = "\n\nCreating other temporary files";
inline constexpr const char* kFinishOthers = "\n\nFinish creating temporary files";
inline constexpr const char* kConvertingMaterials =
    "\n\nConverting material datas to temporary data";
inline constexpr const char* kMaterialsConverted = "\n%d material datas have been converted";
inline constexpr const char* kMaterialConverted = "\nA material data has been converted";
inline constexpr const char* kConvertingVertexes =
    "\n\nConverting vertexes group %d to temporary data";
inline constexpr const char* kVertexConverted = "\nConverted a vertex";
inline constexpr const char* kConvertingFaces = "\n\nConverting faces group %d to temporary data";
inline constexpr const char* kFacesConverted = "\nConverted %d faces";
inline constexpr const char* kFaceConverted = "\nConverted a face";

// Stage 1's summary.
inline constexpr const char* kMaterialsFound = "\n\n\n%d materials have been found";
inline constexpr const char* kMaterialFound = "\n\n\nA material has been found";
inline constexpr const char* kNoMaterial = "\n\n\nNo material has been found";
inline constexpr const char* kObjectsFound = "\n\n%d objects have been found";
inline constexpr const char* kObjectFound = "\n\nAn object has been found";
inline constexpr const char* kFacesFound = "\n\n%d faces have been totally found";
inline constexpr const char* kFaceFound = "\n\nA face has been totally found";
inline constexpr const char* kNoFaces = "\n\nNo faces!!";
inline constexpr const char* kVertexesFound = "\n\n%d vertexes have been totally found";
inline constexpr const char* kVertexFound = "\n\nA vertex has been totally found";
inline constexpr const char* kLinesConverted =
    "\n\n\nFinish converting %d lines to temporary datas";
inline constexpr const char* kStage1Completed = "\n\n\n\nConversion stage 1/2 completed!!";
}  // namespace scan
