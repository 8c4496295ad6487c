// Writing numbers with std::to_chars into a caller's text buffer. The box's texts are
// documented as the C formats write them ("%lld", "%d", "%.*f", "%.*E"); for those,
// to_chars writes the very same characters (the same digits, the same rounding of the
// last decimal, a "-" before negative numbers and negative zero) without reading a format
// at each call. Callers fall back to host_sprintf when the buffer is too small, so that a
// cut text is cut exactly as before.
#ifndef NUMBER_TEXT_CHARS_HPP
#define NUMBER_TEXT_CHARS_HPP

#include <charconv>
#include <cstddef>

namespace number_text {

// Writes what std::to_chars writes of ARGS into OUT, terminated, and answers where the
// terminator is. Null, with OUT's contents unspecified, when the whole text and its
// terminator do not fit SIZE bytes.
template <class... Args>
char *write_chars(char *out, size_t size, Args... args) {
  if (size == 0) return nullptr;
  const std::to_chars_result r = std::to_chars(out, out + size - 1, args...);
  if (r.ec != std::errc{}) return nullptr;
  *r.ptr = '\0';
  return r.ptr;
}

}  // namespace number_text

#endif
