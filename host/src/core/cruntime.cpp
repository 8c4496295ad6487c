// The C runtime pieces of the host API: floating-point classification and bounded
// formatting and scanning.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/core.hpp"

int32_t _fpclass(double x) {
  switch (std::fpclassify(x)) {
    case FP_NAN: {
      // A quiet NaN has the top bit of the mantissa set.
      uint64_t bits;
      std::memcpy(&bits, &x, sizeof bits);
      return (bits & (uint64_t{1} << 51)) ? FPCLASS_QNAN : FPCLASS_SNAN;
    }
    case FP_INFINITE:
      return std::signbit(x) ? FPCLASS_NINF : FPCLASS_PINF;
    case FP_ZERO:
      return std::signbit(x) ? FPCLASS_NZ : FPCLASS_PZ;
    case FP_SUBNORMAL:
      return std::signbit(x) ? FPCLASS_ND : FPCLASS_PD;
    default:
      return std::signbit(x) ? FPCLASS_NN : FPCLASS_PN;
  }
}

int32_t host_sprintf(char *buf, size_t size, const char *format, ...) {
  if (!format) {
    if (buf && size > 0) buf[0] = '\0';
    return 0;
  }
  va_list ap;
  va_start(ap, format);
  const int n = std::vsnprintf(buf && size > 0 ? buf : nullptr, buf ? size : 0, format, ap);
  va_end(ap);
  return n < 0 ? 0 : n;
}

int32_t host_sscanf(const char *text, const char *format, ...) {
  if (!text || !format) return 0;
  va_list ap;
  va_start(ap, format);
  const int n = std::vsscanf(text, format, ap);
  va_end(ap);
  return n < 0 ? 0 : n;
}
