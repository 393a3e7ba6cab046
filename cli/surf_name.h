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

}  // namespace cli
