// core: the files a conversion makes for itself in the directory of its work files, the work
// files and the directory's lock file, and whether a name denotes one of them.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "core/work_files.h"
#include "platform/file_names.h"

namespace core {

inline constexpr std::size_t kOwnFileCount = kWorkFileCount + 1;

// The names of the work files and of the lock file.
std::array<std::string_view, kOwnFileCount> own_file_names();

// The own file of `directory` (the path its files' names follow, as WorkFiles takes it) that
// `name` denotes, which a conversion there would replace or remove: where `name` and the own
// file both exist, the one of the same identity (device and file number, through links);
// otherwise the one whose name `name` ends in (as the system compares file names,
// platform::file_name_as_compared), when the directory of `name` is `directory`
// (by identity, or by the same path where either cannot be looked at). A link under `name`
// is also judged by the place it leads to, where a file under it would be made. Nothing when
// `name` denotes none of them.
std::optional<std::string_view> own_file_named(std::string_view name, std::string_view directory);

}  // namespace core
