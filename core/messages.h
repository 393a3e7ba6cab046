// core: the console texts both stages print: the failure messages of the failure table
// (core/failure.cpp prints them) and the count line of converted vertices; and the words
// for each failure that a front end names.
#pragma once

namespace core {

// Stage 1 prints it when a vertex chunk closes, stage 2 after its vertex pass.
inline constexpr const char* kVertexesConverted = "\nConverted %d vertexes";

// Failures.
inline constexpr const char* kNotMetasequoiaError = "\n\nError!!\n\nIt is not Metasequoia file!!";
inline constexpr const char* kNoObjectError = "\n\nError!!\n\nNo object have been found!!";
inline constexpr const char* kNoVertexError = "\n\nError!!\n\nNo vertex has been found!!";
inline constexpr const char* kCannotCreateWorkError = "\n\nError!!\n\nCan't create temporary file";
inline constexpr const char* kCannotOpenWorkError = "\n\nError!!\n\nCan't open temporary file.";
inline constexpr const char* kTooMuchMaterialValueError =
    "\n\nError!!\n\nToo much material value!!";

// Each failure in words, for a front end that names it beside its place. English, one
// phrase without a full stop.
inline constexpr const char* kUnreadableDescription = "not a document the converter can read";
inline constexpr const char* kNotMetasequoiaDescription =
    "not an MQO document: no \"Metasequoia Document\" header line";
inline constexpr const char* kNoObjectDescription = "no object in the document";
inline constexpr const char* kNoVertexDescription = "no vertex in the document";
inline constexpr const char* kCannotCreateWorkDescription =
    "work file cannot be created or written";
inline constexpr const char* kCannotOpenWorkDescription = "work file cannot be read back";
inline constexpr const char* kBadMaterialValueDescription =
    "colour value of more than 4 characters (decimal point aside)";
inline constexpr const char* kSurfNotWholeDescription = "SURF file cannot be written";

}  // namespace core
