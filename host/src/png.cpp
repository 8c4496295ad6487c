// Writing pictures: a surface goes to a PNG file through a temporary file in the same
// folder that is renamed over the target only once complete, so a failed write never
// leaves a half-written or clobbered picture behind.

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/embed.hpp"

namespace host {
namespace {

cairo_status_t write_chunk(void *closure, const unsigned char *data, unsigned int length) {
  FILE *f = static_cast<FILE *>(closure);
  return fwrite(data, 1, length, f) == length ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// The mode a newly created file gets: what the user's umask allows of rw-rw-rw-, or the
// target's own mode when it is replaced.
mode_t mode_for(const std::string &path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
  const mode_t mask = umask(022);
  umask(mask);
  return 0666 & ~mask;
}

bool fail(std::string &error, const std::string &path, const char *reason) {
  error = "cannot write " + path + ": " + reason;
  return false;
}

}  // namespace

bool write_png(cairo_surface_t *surface, const std::string &path, std::string &error) {
  if (path.empty()) return fail(error, path, "no file name");
  if (surface == nullptr) return fail(error, path, "no picture");
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    return fail(error, path, cairo_status_to_string(cairo_surface_status(surface)));
  }
  // The temporary file sits next to the target so that the rename stays in one file
  // system and is atomic.
  std::string pattern = path + ".tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return fail(error, path, strerror(errno));
  const std::string temp(name.data());

  FILE *f = fdopen(fd, "wb");
  if (f == nullptr) {
    const int e = errno;
    close(fd);
    unlink(temp.c_str());
    return fail(error, path, strerror(e));
  }
  const cairo_status_t status = cairo_surface_write_to_png_stream(surface, write_chunk, f);
  int e = 0;
  if (status != CAIRO_STATUS_SUCCESS) e = ferror(f) != 0 ? errno : EIO;
  if (fflush(f) != 0 && e == 0) e = errno;
  if (e == 0 && fchmod(fileno(f), mode_for(path)) != 0) e = errno;
  if (fclose(f) != 0 && e == 0) e = errno;
  if (e == 0 && rename(temp.c_str(), path.c_str()) != 0) e = errno;
  if (e != 0) {
    unlink(temp.c_str());
    if (status != CAIRO_STATUS_SUCCESS && e == EIO) {
      return fail(error, path, cairo_status_to_string(status));
    }
    return fail(error, path, strerror(e));
  }
  return true;
}

}  // namespace host
