// surf: the console texts of stage 2. Its failure messages are those of the failure table,
// and its vertex count line is the one both stages print (core/messages.h).
#pragma once

namespace surf {

inline constexpr const char* kStage2Start = "\n\n\nStarting conversion stage 2/2";
inline constexpr const char* kConvertingVertexes = "\n\n\nConverting vertexes";
inline constexpr const char* kConvertingMaterialFaces =
    "\n\n\nConverting faces, having material %d/%d";
inline constexpr const char* kConvertingCatchAllFaces =
    "\n\n\nConverting faces, having no material";
inline constexpr const char* kCatchAllFace = "\nConverted a face had been having no mterial";
inline constexpr const char* kCatchAllFaces = "\nConverted faces\n%d faces had no material";
inline constexpr const char* kMaterialNoFace = "\nMaterial %d had no face";
inline constexpr const char* kMaterialFace = "\nConverted a face\nMaterial %d had a face";
inline constexpr const char* kMaterialFaces = "\nConverted faces\nMaterial %d had %d faces";
inline constexpr const char* kFaceShare = "\nTotally converted %d/%d faces. (%.2f%%)";
inline constexpr const char* kStage2Completed = "\n\n\n\nConversion stage 2/2 completed!!";
inline constexpr const char* kConversionCompleted = "\n\nConversion completed!!";

// What is wrong where stage 2 fails, in words, for a front end that names the failure's
// place (core::FailurePlace::what).
inline constexpr const char* kColourValueAboveOne = "colour value above 1";
inline constexpr const char* kScratchFileFailed =
    "scratch file (for the faces of a material) cannot be made or written";

}  // namespace surf
