// srfview: PNG encoding of a picture and writing it without leaving half a file.
#include "srfview/png.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "srfview/stb_image_write_impl.h"

namespace srfview {

namespace {

constexpr int kChannels = 3;  // 8-bit RGB
constexpr int kMaxTemporaryNames = 100;

// The directory part of `path` with its final slash ("" for a bare name).
std::string directory_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Opens a fresh file in the target's directory; the umask applies as to any new file.
int create_temporary(const std::string& path, std::string& name) {
  for (int attempt = 0; attempt < kMaxTemporaryNames; ++attempt) {
    name = directory_of(path) + ".srfview-" + std::to_string(getpid()) + "-" +
           std::to_string(attempt) + ".tmp";
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  errno = EEXIST;
  return -1;
}

bool write_all(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n == 0)
      errno = ENOSPC;
    if (n <= 0)
      return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// stb's writer hands the encoded bytes over in pieces.
void append_bytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

bool encode_png(const Image& image, std::vector<std::uint8_t>& png, std::string& error) {
  png.clear();
  int stride = image.width * kChannels;
  int ok = stbi_write_png_to_func(append_bytes, &png, image.width, image.height, kChannels,
                                  image.rgb.data(), stride);
  if (ok == 0) {
    error = "PNG encoding failed";
    return false;
  }
  return true;
}

bool write_file_whole(const std::string& path, const std::vector<std::uint8_t>& bytes,
                      std::string& error) {
  std::string temporary;
  int fd = create_temporary(path, temporary);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  bool ok = write_all(fd, bytes);
  int saved = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    unlink(temporary.c_str());
    error = saved != 0 ? std::strerror(saved) : "the disk took only part of the picture";
  }
  return ok;
}

}  // namespace srfview
