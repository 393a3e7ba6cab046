// core: the console texts both stages print: the failure messages of the failure table
// (core/failure.cpp prints them) and the count line of converted vertices.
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

}  // namespace core
