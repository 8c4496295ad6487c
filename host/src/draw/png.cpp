// Writing pictures: a surface is encoded as PNG in memory and replaces the file whole
// (write_file_atomically), so a failed write never leaves a half-written or clobbered
// picture behind.
#include <string>

#include "host/embed.hpp"

namespace host {
namespace {

cairo_status_t append_chunk(void *closure, const unsigned char *data, unsigned int length) {
  static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool write_png(cairo_surface_t *surface, const std::string &path, std::string &error) {
  auto fail = [&](const char *reason) {
    error = path + ": cannot write: " + reason;
    return false;
  };
  if (path.empty()) return fail("no file name");
  if (surface == nullptr) return fail("no picture");
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    return fail(cairo_status_to_string(cairo_surface_status(surface)));
  std::string bytes;
  const cairo_status_t status = cairo_surface_write_to_png_stream(surface, append_chunk, &bytes);
  if (status != CAIRO_STATUS_SUCCESS) return fail(cairo_status_to_string(status));
  return write_file_atomically(path, bytes, error);
}

}  // namespace host
