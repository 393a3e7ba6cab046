// srfview: PNG encoding of a picture and writing it without leaving half a file.
#include "srfview/png.h"

#include <fcntl.h>
#include <spng.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace srfview {

namespace {

constexpr int kBitDepth = 8;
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

}  // namespace

bool encode_png(const Image& image, std::vector<std::uint8_t>& png, std::string& error) {
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  if (ctx == nullptr) {
    error = "out of memory";
    return false;
  }
  spng_ihdr ihdr{};
  ihdr.width = static_cast<std::uint32_t>(image.width);
  ihdr.height = static_cast<std::uint32_t>(image.height);
  ihdr.bit_depth = kBitDepth;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
  int rc = spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  if (rc == 0)
    rc = spng_set_ihdr(ctx, &ihdr);
  if (rc == 0)
    rc = spng_encode_image(ctx, image.rgb.data(), image.rgb.size(), SPNG_FMT_PNG,
                           SPNG_ENCODE_FINALIZE);
  std::size_t size = 0;
  void* buffer = rc == 0 ? spng_get_png_buffer(ctx, &size, &rc) : nullptr;
  if (buffer != nullptr) {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    png.assign(bytes, bytes + size);
    std::free(buffer);
  }
  spng_ctx_free(ctx);
  if (rc != 0 || buffer == nullptr) {
    error = std::string("PNG encoding failed: ") + spng_strerror(rc);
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
