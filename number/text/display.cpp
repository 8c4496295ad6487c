// The float text of a number box, which the float format shows and the float layout
// shortens, and the copy of the value's text into the box's text field. Every write is
// bounded by the size of the buffer it goes into.
#include <cstring>

#include "number/text/text.h"

namespace {

// Magnitudes from here on are written in exponent notation.
constexpr double kExponentThreshold = 1e16;

// Where the text field's text is built before it is handed over.
constexpr int64_t kRefreshBufferSize = 256;

// Removes trailing zeros after the point; the point itself stays.
void trim_zeros(char *text) {
  if (!std::strchr(text, '.')) return;
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == '0') text[--n] = '\0';
}

}  // namespace

void number_formatfloat(double f, char *out, size_t size, int32_t precision) {
  if (!out || size == 0) return;
  const int32_t cls = _fpclass(f);
  if (cls & FPCLASS_NINF) {
    host_sprintf(out, size, "%s", "-inf");
    return;
  }
  if (cls & FPCLASS_PINF) {
    host_sprintf(out, size, "%s", "inf");
    return;
  }
  if (cls & (FPCLASS_SNAN | FPCLASS_QNAN)) {
    host_sprintf(out, size, "%s", "nan");
    return;
  }
  const bool exponent = f >= kExponentThreshold || f <= -kExponentThreshold;
  // A precision of -1 means the C library's default of six decimals.
  if (precision < 0) {
    if (exponent) {
      host_sprintf(out, size, "%E", f);
    } else {
      host_sprintf(out, size, "%f", f);
    }
    return;
  }
  if (exponent) {
    host_sprintf(out, size, "%.*E", static_cast<int>(precision), f);
    return;
  }
  host_sprintf(out, size, "%.*f", static_cast<int>(precision), f);
  // A whole number keeps its point, so that it still reads as a float.
  if (precision == 0) {
    const size_t n = std::strlen(out);
    if (n + 1 < size) {
      out[n] = '.';
      out[n + 1] = '\0';
    }
  }
}

void number_floattext(const t_number *x, char *out, size_t size) {
  const int32_t places = x->numdecimalplaces;
  number_formatfloat(x->value.a_w.w_float, out, size, places == 0 ? -1 : places);
  if (places != 0) return;
  if (std::strchr(out, 'E') || std::strchr(out, 'e')) return;
  trim_zeros(out);
}

// The text is asked of the box's own tostring method by name, as the host would ask it.
void number_refreshtext(t_number *x) {
  char text[kRefreshBufferSize];
  text[0] = '\0';
  object_method_imp(x, number_module.s_tostring, text,
                    reinterpret_cast<void *>(static_cast<intptr_t>(kRefreshBufferSize)), nullptr,
                    nullptr);
  if (text[0] == '\0') return;
  h_textfield *tf = jbox_get_textfield(x);
  if (!tf) return;
  object_method_imp(tf, number_module.s_settext, text, nullptr, nullptr, nullptr);
}
