// The display formats of a number box, one after the other, each with the text it shows
// for a value and how it reads typed text back; the table that holds them; and the box's
// tostring method and its reading of typed text, which go through the table. Reading never
// fails: unreadable text gives 0, and each format has its own rule for characters it does
// not expect. The digit accumulations wrap modulo 2^64, as the 64-bit displays do.
#include "number/text/formats.h"

#include <algorithm>
#include <cstring>

#include "number/text/text.h"

namespace {

// ---- shared pieces ----

int64_t value_long(const t_number *x) {
  int64_t n;
  std::memcpy(&n, &x->value.a_w, sizeof n);
  return n;
}

h_atom long_atom(int64_t n) {
  h_atom a;
  atom_setlong(&a, n);
  return a;
}

int64_t to_signed(uint64_t bits) {
  return static_cast<int64_t>(bits);
}

// Copies as much of TEXT as a buffer of SIZE bytes holds, terminated.
void copy_text(char *out, size_t size, const char *text) {
  if (size == 0) return;
  const size_t n = std::min(std::strlen(text), size - 1);
  std::memcpy(out, text, n);
  out[n] = '\0';
}

// The two's-complement negation of the digits read after a leading "-": the most
// negative number stays itself.
h_atom negated_if(bool minus, uint64_t n) {
  return long_atom(to_signed(minus ? uint64_t{0} - n : n));
}

bool is_c_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A decimal number by the C rules of a signed reading (leading white space, an optional
// sign, digits up to the first other character), as a sign and a magnitude that holds at
// 2^64 - 1, so that a number beyond the 64-bit range is not yet cut to one of its ends.
// False, and nothing read, when no digit follows.
bool read_sign_and_magnitude(const char *text, bool *negative, uint64_t *magnitude) {
  const char *p = text;
  while (is_c_space(*p)) ++p;
  *negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (*p < '0' || *p > '9') return false;
  constexpr uint64_t kMost = ~uint64_t{0};
  uint64_t m = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    const uint64_t digit = static_cast<uint64_t>(*p - '0');
    m = m > (kMost - digit) / 10 ? kMost : m * 10 + digit;
  }
  *magnitude = m;
  return true;
}

// A sign and a magnitude as a 64-bit number, held at the ends of the range.
int64_t saturated(bool negative, uint64_t magnitude) {
  constexpr uint64_t kLimit = uint64_t{1} << 63;  // the magnitude of INT64_MIN
  if (negative) return magnitude >= kLimit ? INT64_MIN : -static_cast<int64_t>(magnitude);
  return magnitude >= kLimit ? INT64_MAX : static_cast<int64_t>(magnitude);
}

// Decimal digits by the signed rule, after an optional leading "-" that negates what the
// rest reads as: a second sign after it counts too ("--5" reads as 5), and the number
// stops at an end of the 64-bit range only once both signs are applied, so that the most
// negative number reads back from its own text and "--9223372036854775808" is the largest
// number. Unreadable text reads as 0.
int64_t read_signed_decimal(const char *text) {
  const bool minus = text[0] == '-';
  bool negative = false;
  uint64_t magnitude = 0;
  if (!read_sign_and_magnitude(minus ? text + 1 : text, &negative, &magnitude)) return 0;
  return saturated(negative != minus, magnitude);
}

// ---- "Decimal (Integer)" ----

void show_decimal(const t_number *x, char *out, size_t size) {
  host_sprintf(out, size, "%lld", static_cast<long long>(value_long(x)));
}

h_atom read_decimal_text(const char *text) {
  return long_atom(read_signed_decimal(text));
}

// ---- "Hex": the 64-bit pattern, upper case ----

void show_hex(const t_number *x, char *out, size_t size) {
  host_sprintf(out, size, "%llX", static_cast<unsigned long long>(value_long(x)));
}

h_atom read_hex(const char *text) {
  const bool minus = text[0] == '-';
  unsigned long long n = 0;
  if (host_sscanf(minus ? text + 1 : text, "%llx", &n) != 1) n = 0;
  return negated_if(minus, static_cast<uint64_t>(n));
}

// ---- "Roland Octal" ----

// The floor of the value divided by 8, plus one, cut to a signed 16-bit number, then the
// value's last three bits plus one (1 to 8). The shift, the wrap of the +1 and the 16-bit
// cut are all done on the bit pattern.
void show_roland(const t_number *x, char *out, size_t size) {
  const int64_t value = value_long(x);
  const uint64_t bits = static_cast<uint64_t>(value);
  const uint64_t signfill = value < 0 ? ~(~uint64_t{0} >> 3) : 0;
  const uint64_t first = ((bits >> 3) | signfill) + 1;
  const uint32_t low16 = static_cast<uint32_t>(first & 0xFFFF);
  const int32_t first16 =
      low16 >= 0x8000 ? static_cast<int32_t>(low16) - 0x10000 : static_cast<int32_t>(low16);
  const int32_t second = static_cast<int32_t>(bits & 7) + 1;
  host_sprintf(out, size, "%d%d", first16, second);
}

// Digits 1 to 8 stand for 0 to 7; everything else, 0 and 9 included, is skipped.
h_atom read_roland(const char *text) {
  uint64_t n = 0;
  for (const char *p = text; *p; ++p) {
    if (*p >= '1' && *p <= '8') n = n * 8 + static_cast<uint64_t>(*p - '1');
  }
  return negated_if(text[0] == '-', n);
}

// ---- "Binary" ----

void show_binary(const t_number *x, char *out, size_t size) {
  number_binarystring(static_cast<uint64_t>(value_long(x)), out, size);
}

h_atom read_binary(const char *text) {
  uint64_t n = 0;
  for (const char *p = text; *p; ++p) {
    if (*p == '0' || *p == '1') n = n * 2 + static_cast<uint64_t>(*p - '0');
  }
  return negated_if(text[0] == '-', n);
}

// ---- "MIDI" and "MIDI (C4)": note names ----

// Sharps only: the names of the twelve notes of an octave, from C.
const char *const kNoteNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                    "F#", "G",  "G#", "A",  "A#", "B"};

// Semitones of the note letters a to g; other letters count as 0.
const int32_t kLetterSemitones[7] = {9, 11, 0, 2, 4, 5, 7};

// "-" below 0, "+" above 127, else the note name. OFFSET is 0 for the convention where
// note 60 is C3 and 12 for the one where it is C4.
void show_note(const t_number *x, int32_t offset, char *out, size_t size) {
  const int64_t value = value_long(x);
  if (value < 0) {
    copy_text(out, size, "-");
  } else if (value > 127) {
    copy_text(out, size, "+");
  } else {
    number_notename(static_cast<int32_t>(value) + offset, out, size);
  }
}

void show_midi(const t_number *x, char *out, size_t size) {
  show_note(x, 0, out, size);
}

void show_midic4(const t_number *x, char *out, size_t size) {
  show_note(x, 12, out, size);
}

// A note name: a letter, an optional "#", an optional "-" and one octave character.
// Text that does not begin with a letter is the note number itself. An octave outside
// the format's range counts as octave 0. C4 true means note 60 is C4, else C3.
int64_t read_note(const char *text, bool c4) {
  const unsigned char first = static_cast<unsigned char>(text[0]);
  const unsigned char lower = (first >= 'A' && first <= 'Z') ? first + ('a' - 'A') : first;
  if (lower < 'a' || lower > 'z') return read_signed_decimal(text);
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

h_atom read_midi(const char *text) {
  return long_atom(read_note(text, false));
}

h_atom read_midic4(const char *text) {
  return long_atom(read_note(text, true));
}

// ---- "Decimal (Floating-Point)" ----

void show_float(const t_number *x, char *out, size_t size) {
  number_floattext(x, out, size);
}

h_atom read_float(const char *text) {
  double f = 0.0;
  if (host_sscanf(text, "%lf", &f) != 1) f = 0.0;
  h_atom a;
  atom_setfloat(&a, f);
  return a;
}

}  // namespace

// ---- the table ----

const t_number_format number_formats[NUMBER_FORMAT_COUNT] = {
    {"Decimal (Integer)", "0123456789-", show_decimal, read_decimal_text},
    {"Hex", "0123456789ABCDEFabcdef-", show_hex, read_hex},
    {"Roland Octal", "12345678", show_roland, read_roland},
    {"Binary", "01-", show_binary, read_binary},
    {"MIDI", "0123456789ABCDEFGabcdefg#-", show_midi, read_midi},
    {"MIDI (C4)", "0123456789ABCDEFGabcdefg#-", show_midic4, read_midic4},
    // The point and the exponent letters count only in float mode.
    {"Decimal (Floating-Point)", "0123456789-.Ee", show_float, read_float},
};
static_assert(sizeof(number_formats) / sizeof(number_formats[0]) == NUMBER_FORMAT_COUNT,
              "the format table has one row per display format");

const t_number_format *number_format(int32_t code) {
  if (code < 0 || code >= NUMBER_FORMAT_COUNT) return nullptr;
  return &number_formats[code];
}

// ---- the shown text and the read value ----

void number_binarystring(uint64_t v, char *out, size_t size) {
  if (size == 0) return;
  int top = 0;
  for (int bit = 63; bit > 0; --bit) {
    if (v >> bit & 1) {
      top = bit;
      break;
    }
  }
  size_t i = 0;
  for (int bit = top; bit >= 0 && i + 1 < size; --bit) out[i++] = (v >> bit & 1) ? '1' : '0';
  out[i] = '\0';
}

void number_notename(int32_t note, char *out, size_t size) {
  // The callers pass 0 to 139; anything else gets the MIDI formats' limit texts.
  if (note < 0 || note > 139) {
    copy_text(out, size, note < 0 ? "-" : "+");
    return;
  }
  // The longest name is 4 characters ("C#-2"): a buffer that holds it is written
  // directly, a smaller one gets as much of it as it holds.
  char local[8];
  char *text = size >= 5 ? out : local;
  const int32_t octave = note / 12;
  size_t i = 0;
  for (const char *name = kNoteNames[note % 12]; *name;) text[i++] = *name++;
  // The octave shown is octave - 2: a single digit, or "-1" and "-2".
  if (octave >= 2) {
    text[i++] = static_cast<char>('0' + octave - 2);
  } else {
    text[i++] = '-';
    text[i++] = static_cast<char>('0' + 2 - octave);
  }
  text[i] = '\0';
  if (text == local) copy_text(out, size, local);
}

void number_tostring(t_number *x, char *text, int64_t size) {
  if (!text || size <= 0) return;
  // A code outside the table shows as decimal.
  const t_number_format *f = number_format(x->format);
  if (!f) f = &number_formats[NUMBER_FORMAT_DECIMAL];
  // Every text fits NUMBER_TEXT_MAX bytes: a buffer that large is written directly, a
  // smaller one gets as much of the whole text as it holds.
  if (size >= NUMBER_TEXT_MAX) {
    text[0] = '\0';
    f->show(x, text, NUMBER_TEXT_MAX);
    return;
  }
  char local[NUMBER_TEXT_MAX];
  local[0] = '\0';
  f->show(x, local, sizeof local);
  copy_text(text, static_cast<size_t>(size), local);
}

h_atom number_parsetext(const t_number *x, const char *text) {
  // A code outside the table reads everything as 0.
  const t_number_format *f = number_format(x->format);
  if (!f) return long_atom(0);
  return f->read(text ? text : "");
}
