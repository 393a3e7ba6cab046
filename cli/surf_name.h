// cli: the SURF file a model converts to when no name is given for it.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_names.h"

namespace cli {

inline constexpr std::string_view kSurfExtension = ".srf";

// The model's path with the extension of its file name replaced by ".srf", or ".srf"
// added when the name has none (a name that begins with its only dot has none): the SURF
// file beside the model.
std::string default_surf_name(std::string_view model,
                              platform::PathSyntax syntax = platform::kSystemPathSyntax);

// The directory of the SURF file `surf` as the path its file names follow: "" for the current
// directory ("box.srf"), otherwise `surf` up to where its file name begins ("out/").
std::string_view work_directory_of(std::string_view surf,
                                   platform::PathSyntax syntax = platform::kSystemPathSyntax);

}  // namespace cli
