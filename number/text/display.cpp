// The text a number box shows for its value in each display format: the box's own
// tostring method, the float, binary and note-name texts it is built from, and the
// copy of that text into the box's text field. Every write is bounded by the size of
// the buffer it goes into.
#include <algorithm>
#include <cstring>

#include "number/routines.h"

namespace {

// Sharps only: the names of the twelve notes of an octave, from C.
const char *const kNoteNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                    "F#", "G",  "G#", "A",  "A#", "B"};

// Magnitudes from here on are written in exponent notation.
constexpr double kExponentThreshold = 1e16;

// Where the text field's text is built before it is handed over.
constexpr int64_t kRefreshBufferSize = 256;

// The "Roland Octal" text: the floor of the value divided by 8, plus one, cut to a
// signed 16-bit number, then the value's last three bits plus one (1 to 8). The
// shift, the wrap of the +1 and the 16-bit cut are all done on the bit pattern.
void rolandtext(int64_t value, char *out) {
  const uint64_t bits = static_cast<uint64_t>(value);
  const uint64_t signfill = value < 0 ? ~(~uint64_t{0} >> 3) : 0;
  const uint64_t first = ((bits >> 3) | signfill) + 1;
  const uint32_t low16 = static_cast<uint32_t>(first & 0xFFFF);
  const int32_t first16 =
      low16 >= 0x8000 ? static_cast<int32_t>(low16) - 0x10000 : static_cast<int32_t>(low16);
  const int32_t second = static_cast<int32_t>(bits & 7) + 1;
  host_sprintf(out, NUMBER_TEXT_MAX, "%d%d", first16, second);
}

// The MIDI formats: "-" below 0, "+" above 127, else the note name. OFFSET is 0 for
// the convention where note 60 is C3 and 12 for the one where it is C4.
void miditext(int64_t value, int32_t offset, char *out) {
  if (value < 0) {
    std::memcpy(out, "-", 2);
  } else if (value > 127) {
    std::memcpy(out, "+", 2);
  } else {
    number_notename(static_cast<int32_t>(value) + offset, out);
  }
}

// Removes trailing zeros after the point; the point itself stays.
void trimzeros(char *text) {
  if (!std::strchr(text, '.')) return;
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == '0') text[--n] = '\0';
}

}  // namespace

extern "C" {

void number_tostring(t_number *x, char *text, int64_t size) {
  if (!text || size <= 0) return;
  // Every text fits NUMBER_TEXT_MAX bytes: a buffer that large is written directly, a
  // smaller one gets as much of the text as it holds.
  char local[NUMBER_TEXT_MAX];
  const bool direct = size >= NUMBER_TEXT_MAX;
  char *out = direct ? text : local;
  out[0] = '\0';
  const int64_t n = x->value.a_w.w_long;
  switch (x->format) {
    case NUMBER_FORMAT_HEX:
      host_sprintf(out, NUMBER_TEXT_MAX, "%llX", static_cast<unsigned long long>(n));
      break;
    case NUMBER_FORMAT_ROLAND:
      rolandtext(n, out);
      break;
    case NUMBER_FORMAT_BINARY:
      number_binarystring(static_cast<uint64_t>(n), out);
      break;
    case NUMBER_FORMAT_MIDI:
      miditext(n, 0, out);
      break;
    case NUMBER_FORMAT_MIDIC4:
      miditext(n, 12, out);
      break;
    case NUMBER_FORMAT_FLOAT:
      number_floattext(x, out);
      break;
    default:
      host_sprintf(out, NUMBER_TEXT_MAX, "%lld", static_cast<long long>(n));
      break;
  }
  if (direct) return;
  const size_t length = std::min(std::strlen(local), static_cast<size_t>(size - 1));
  std::memcpy(text, local, length);
  text[length] = '\0';
}

void number_formatfloat(double f, char *out, int32_t precision) {
  const int32_t cls = _fpclass(f);
  if (cls & FPCLASS_NINF) {
    host_sprintf(out, NUMBER_TEXT_MAX, "%s", "-inf");
    return;
  }
  if (cls & FPCLASS_PINF) {
    host_sprintf(out, NUMBER_TEXT_MAX, "%s", "inf");
    return;
  }
  if (cls & (FPCLASS_SNAN | FPCLASS_QNAN)) {
    host_sprintf(out, NUMBER_TEXT_MAX, "%s", "nan");
    return;
  }
  const bool exponent = f >= kExponentThreshold || f <= -kExponentThreshold;
  // A precision of -1 means the C library's default of six decimals.
  if (precision < 0) {
    if (exponent) {
      host_sprintf(out, NUMBER_TEXT_MAX, "%E", f);
    } else {
      host_sprintf(out, NUMBER_TEXT_MAX, "%f", f);
    }
    return;
  }
  if (exponent) {
    host_sprintf(out, NUMBER_TEXT_MAX, "%.*E", static_cast<int>(precision), f);
    return;
  }
  host_sprintf(out, NUMBER_TEXT_MAX, "%.*f", static_cast<int>(precision), f);
  // A whole number keeps its point, so that it still reads as a float.
  if (precision == 0) {
    const size_t n = std::strlen(out);
    if (n + 1 < NUMBER_TEXT_MAX) {
      out[n] = '.';
      out[n + 1] = '\0';
    }
  }
}

void number_floattext(t_number *x, char *out) {
  const int32_t places = x->numdecimalplaces;
  number_formatfloat(x->value.a_w.w_float, out, places == 0 ? -1 : places);
  if (places != 0) return;
  if (std::strchr(out, 'E') || std::strchr(out, 'e')) return;
  trimzeros(out);
}

void number_binarystring(uint64_t v, char *out) {
  int top = 0;
  for (int bit = 63; bit > 0; --bit) {
    if (v >> bit & 1) {
      top = bit;
      break;
    }
  }
  int i = 0;
  for (int bit = top; bit >= 0; --bit) out[i++] = (v >> bit & 1) ? '1' : '0';
  out[i] = '\0';
}

void number_notename(int32_t note, char *out) {
  // The callers pass 0 to 139; anything else gets the MIDI formats' limit texts.
  if (note < 0 || note > 139) {
    std::memcpy(out, note < 0 ? "-" : "+", 2);
    return;
  }
  const int32_t octave = note / 12;
  const char *name = kNoteNames[note % 12];
  size_t i = 0;
  while (*name) out[i++] = *name++;
  // The octave shown is octave - 2: a single digit, or "-1" and "-2".
  if (octave >= 2) {
    out[i++] = static_cast<char>('0' + octave - 2);
  } else {
    out[i++] = '-';
    out[i++] = static_cast<char>('0' + 2 - octave);
  }
  out[i] = '\0';
}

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

}  // extern "C"
