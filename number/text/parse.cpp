// Reading the text a user typed into a number box back into a value, by the box's
// display format, and storing it. Reading never fails: unreadable text gives 0 and
// each format has its own rule for characters it does not expect. The digit
// accumulations wrap modulo 2^64, as the 64-bit displays do.
#include "number/routines.h"

namespace {

// Semitones of the note letters a to g; other letters count as 0.
const int32_t kLetterSemitones[7] = {9, 11, 0, 2, 4, 5, 7};

int64_t to_signed(uint64_t bits) {
  return static_cast<int64_t>(bits);
}

int64_t readdecimal(const char *text) {
  long long n = 0;
  if (host_sscanf(text, "%lld", &n) != 1) return 0;
  return static_cast<int64_t>(n);
}

// The decimal number of REST negated, for a text that began with "-". A magnitude that
// starts right away is read unsigned, so that the most negative number, whose magnitude
// no signed 64-bit number holds, reads back from its own text; larger magnitudes hold
// at that end. Anything else (a second sign, space) is read by the signed rule.
int64_t readnegateddecimal(const char *rest) {
  if (rest[0] < '0' || rest[0] > '9') {
    return to_signed(uint64_t{0} - static_cast<uint64_t>(readdecimal(rest)));
  }
  unsigned long long magnitude = 0;
  if (host_sscanf(rest, "%llu", &magnitude) != 1) return 0;
  if (magnitude >= uint64_t{1} << 63) return INT64_MIN;
  return -static_cast<int64_t>(magnitude);
}

int64_t readhex(const char *text) {
  unsigned long long n = 0;
  if (host_sscanf(text, "%llx", &n) != 1) return 0;
  return to_signed(static_cast<uint64_t>(n));
}

// Digits 1 to 8 stand for 0 to 7; everything else, 0 and 9 included, is skipped.
int64_t readroland(const char *text) {
  uint64_t n = 0;
  for (const char *p = text; *p; ++p) {
    if (*p >= '1' && *p <= '8') n = n * 8 + static_cast<uint64_t>(*p - '1');
  }
  return to_signed(n);
}

int64_t readbinary(const char *text) {
  uint64_t n = 0;
  for (const char *p = text; *p; ++p) {
    if (*p == '0' || *p == '1') n = n * 2 + static_cast<uint64_t>(*p - '0');
  }
  return to_signed(n);
}

// Decimal digits after an optional leading "-".
int64_t readsigneddecimal(const char *text) {
  return text[0] == '-' ? readnegateddecimal(text + 1) : readdecimal(text);
}

// A note name: a letter, an optional "#", an optional "-" and one octave character.
// Text that does not begin with a letter is the note number itself. An octave outside
// the format's range counts as octave 0. C4 true means note 60 is C4, else C3.
int64_t readnote(const char *text, bool c4) {
  const unsigned char first = static_cast<unsigned char>(text[0]);
  const unsigned char lower = (first >= 'A' && first <= 'Z') ? first + ('a' - 'A') : first;
  if (lower < 'a' || lower > 'z') return readsigneddecimal(text);
  int32_t semitone = lower <= 'g' ? kLetterSemitones[lower - 'a'] : 0;
  const unsigned char *p = reinterpret_cast<const unsigned char *>(text) + 1;
  if (*p == '#') {
    ++semitone;
    ++p;
  }
  bool below = false;
  if (*p == '-') {
    below = true;
    ++p;
  }
  // Only this one character is read; the end of the text counts like any other.
  int32_t octave = static_cast<int32_t>(*p) - '0';
  if (below) octave = -octave;
  const int32_t lowest = c4 ? -1 : -2;
  const int32_t highest = c4 ? 9 : 8;
  if (octave < lowest || octave > highest) octave = 0;
  return semitone + 12 * (octave - lowest);
}

// The other formats read the digits after a leading "-" and negate them at the end.
int64_t readinteger(const t_number *x, const char *text) {
  const bool minus = text[0] == '-';
  const char *rest = minus ? text + 1 : text;
  uint64_t n = 0;
  switch (x->format) {
    case NUMBER_FORMAT_DECIMAL:
      return readsigneddecimal(text);
    case NUMBER_FORMAT_MIDI:
      return readnote(text, false);
    case NUMBER_FORMAT_MIDIC4:
      return readnote(text, true);
    case NUMBER_FORMAT_HEX:
      n = static_cast<uint64_t>(readhex(rest));
      break;
    case NUMBER_FORMAT_ROLAND:
      n = static_cast<uint64_t>(readroland(text));
      break;
    case NUMBER_FORMAT_BINARY:
      n = static_cast<uint64_t>(readbinary(text));
      break;
    default:
      return 0;
  }
  // Two's-complement negation: the most negative number stays itself.
  return to_signed(minus ? uint64_t{0} - n : n);
}

}  // namespace

extern "C" void number_parsetext(t_number *x, const char *text, int32_t force) {
  if (!text) text = "";
  if (x->value.a_type == ATOM_FLOAT) {
    double f = 0.0;
    if (host_sscanf(text, "%lf", &f) != 1) f = 0.0;
    number_setfloat(x, f, force, 1);
    return;
  }
  number_setlong(x, readinteger(x, text), force, 1);
}
