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

// What is wrong where stage 1 fails, in words, for a front end that names the failure's
// place (core::FailurePlace::what).
inline constexpr const char* kLineBeforeHeader =
    "not an MQO document: no \"Metasequoia Document\" header line before this line";
inline constexpr const char* kVertexChunkOutsideObject = "vertex chunk outside any object";
inline constexpr const char* kNoEndLine = "no \"Eof\" end line";
inline constexpr const char* kBinaryChunkHeaderLine =
    "binary vertex chunk: header line not of the form \"BVertex N {\"";
inline constexpr const char* kBinaryChunkVectorLine =
    "binary vertex chunk: line not of the form \"Vector N [BYTES]\"";
// Followed by the counts found.
inline constexpr const char* kBinaryChunkCountsDisagree = "binary vertex chunk: counts disagree";
inline constexpr const char* kBinaryChunkEndsInsideBytes =
    "binary vertex chunk: the document ends inside its vertex data";
// Followed by the vertex's number.
inline constexpr const char* kBinaryChunkNotFinite =
    "binary vertex chunk: a coordinate that is no finite number, at vertex";
inline constexpr const char* kBinaryChunkNoCloser =
    "binary vertex chunk: no \"}\" line right after its vertex data";
// Followed by the system's reason.
inline constexpr const char* kModelNotRead = "the model cannot be read";
inline constexpr const char* kHeldLinesScratchFailed =
    "scratch file (for the lines held back while the model is copied) cannot be made or written";

}  // namespace scan
