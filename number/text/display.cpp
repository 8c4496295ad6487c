// The float text of a number box, which the float format shows and the float layout
// shortens, and the copy of the value's text into the box's text field. Every write is
// bounded by the size of the buffer it goes into.
#include <array>
#include <cmath>
#include <cstring>

#include "number/text/chars.hpp"
#include "number/text/text.h"

namespace {

// Magnitudes from here on are written in exponent notation.
constexpr double kExponentThreshold = 1e16;

// The C library's default number of decimals, "%f" and "%E" without a precision.
constexpr int kDefaultPrecision = 6;

// 10^0 to 10^19, the powers of ten that fit 64 bits.
constexpr auto kPowersOfTen = [] {
  std::array<uint64_t, 20> powers{};
  uint64_t power = 1;
  for (uint64_t &p : powers) {
    p = power;
    power *= 10;  // wraps once, after the last
  }
  return powers;
}();

// The most decimals write_fixed writes: 10^p fits 64 bits, and the fraction's 53-bit
// significand times 10^p fits 128.
constexpr int kFixedMostDecimals = 19;

// The room write_fixed needs: a sign, 16 digits before the point, the point, the
// decimals and the terminator.
constexpr size_t kFixedRoom = 1 + 16 + 1 + kFixedMostDecimals + 1;

// "%.*f" of A, finite and of magnitude below 1e16, with P (0 to 19) decimals, into OUT of
// at least kFixedRoom bytes; answers where the terminator is. The text is the exact
// binary value rounded to P decimals, a half to the even neighbour, as the C library's
// conversion rounds it: the whole part is exact in a double, the fraction is a 53-bit
// significand over a power of two, and the significand times 10^P is exact in 128 bits,
// so the rounding is done on exact integers.
char *write_fixed(double a, int p, char *out) {
  char *o = out;
  if (std::signbit(a)) {
    *o++ = '-';
    a = -a;
  }
  const double whole = std::trunc(a);
  uint64_t units = static_cast<uint64_t>(whole);
  const double fraction = a - whole;  // exact: it has no bits that A lacks
  uint64_t decimals = 0;              // the P decimals as one number
  if (fraction != 0) {
    uint64_t bits;
    std::memcpy(&bits, &fraction, sizeof bits);
    const int biased = static_cast<int>(bits >> 52);  // the sign bit is clear
    const uint64_t implicit = biased != 0 ? uint64_t{1} << 52 : 0;
    const uint64_t significand = (bits & ((uint64_t{1} << 52) - 1)) | implicit;
    // FRACTION is SIGNIFICAND / 2^SHIFT; it is below 1, so SHIFT is 53 or more.
    const int shift = biased != 0 ? 1075 - biased : 1074;
    using u128 = unsigned __int128;
    const u128 scaled =
        static_cast<u128>(significand) * kPowersOfTen[static_cast<size_t>(p)];  // below 2^117
    // From a shift of 128 on, the scaled fraction is below a half and rounds to 0.
    if (shift < 128) {
      const u128 quotient = scaled >> shift;
      const u128 rest = scaled - (quotient << shift);
      const u128 half = static_cast<u128>(1) << (shift - 1);
      decimals = static_cast<uint64_t>(quotient);
      // The last digit written is the last decimal, or the last unit without decimals.
      const bool odd = ((p == 0 ? units : decimals) & 1) != 0;
      if (rest > half || (rest == half && odd)) ++decimals;
    }
    if (decimals == kPowersOfTen[static_cast<size_t>(p)]) {
      decimals = 0;
      ++units;
    }
  }
  o = std::to_chars(o, out + kFixedRoom, units).ptr;
  if (p > 0) {
    *o = '.';
    for (int k = p; k > 0; --k) {
      o[k] = static_cast<char>('0' + decimals % 10);
      decimals /= 10;
    }
    o += p + 1;
  }
  *o = '\0';
  return o;
}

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
  const int p = precision < 0 ? kDefaultPrecision : static_cast<int>(precision);
  if (exponent) {
    // "%.*E": to_chars writes the exponent letter in lower case.
    if (number_text::write_chars(out, size, f, std::chars_format::scientific, p)) {
      if (char *e = std::strchr(out, 'e')) *e = 'E';
    } else {
      host_sprintf(out, size, "%.*E", p, f);
    }
    return;
  }
  if (p <= kFixedMostDecimals && size >= kFixedRoom) {
    write_fixed(f, p, out);
  } else if (!number_text::write_chars(out, size, f, std::chars_format::fixed, p)) {
    host_sprintf(out, size, "%.*f", p, f);
  }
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
