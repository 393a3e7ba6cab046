// platform (Windows): the NUL device in place of each standard handle that is missing, for
// the system's calls and the C runtime's streams alike.
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "platform/standard_streams.h"

namespace platform {
namespace {

constexpr const wchar_t* kEmptyDevice = L"NUL";

// What the C runtime gives as the handle of a standard stream the program has none for.
constexpr intptr_t kNoRuntimeHandle = -2;

struct StandardStream {
  DWORD which;
  std::FILE* stream;
  bool input;
};

bool is_missing(HANDLE handle) {
  return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}

// The empty device, which every Windows has: reading gives the end at once, writing goes
// nowhere.
HANDLE empty_device(bool input) {
  return CreateFileW(kEmptyDevice, input ? GENERIC_READ : GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The C runtime's stream, where it has no file of its own: the empty device too.
void give_runtime_stream(const StandardStream& s) {
  int fd = _fileno(s.stream);
  if (fd >= 0 && _get_osfhandle(fd) != -1 && _get_osfhandle(fd) != kNoRuntimeHandle)
    return;
  static_cast<void>(_wfreopen(kEmptyDevice, s.input ? L"rb" : L"wb", s.stream));
}

}  // namespace

void claim_standard_streams() {
  const StandardStream streams[] = {{STD_INPUT_HANDLE, stdin, true},
                                    {STD_OUTPUT_HANDLE, stdout, false},
                                    {STD_ERROR_HANDLE, stderr, false}};
  for (const StandardStream& s : streams) {
    if (!is_missing(GetStdHandle(s.which)))
      continue;
    HANDLE device = empty_device(s.input);
    if (device == INVALID_HANDLE_VALUE)
      continue;
    SetStdHandle(s.which, device);
    give_runtime_stream(s);
  }
}

}  // namespace platform
