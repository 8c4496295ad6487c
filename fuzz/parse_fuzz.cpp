// Reading typed text in every display format. The first byte picks the format, the
// second whether the text is pasted (committed whole) or typed key by key and ended with
// Return; the rest is the text. The value the box stores is compared with an independent
// reading of the same text by the box's rules, and the box must keep its promises.
#include <cctype>

#include "fuzz_support.hpp"

namespace {

// The integer a text reads as in FORMAT (0 to 5), before clipping: C's own reading for
// decimal and hex, digit walks for Roland Octal and binary, note names for MIDI.
int64_t expected_integer(int format, const char *text) {
  const bool minus = text[0] == '-';
  const char *rest = minus ? text + 1 : text;
  uint64_t r = 0;
  switch (format) {
    case 0:
    case 4:
    case 5: {
      const int first = std::tolower(static_cast<unsigned char>(text[0]));
      if (format != 0 && first >= 'a' && first <= 'z') {
        static const int semitones[7] = {9, 11, 0, 2, 4, 5, 7};
        int semitone = first <= 'g' ? semitones[first - 'a'] : 0;
        const char *p = text + 1;
        if (*p == '#') {
          ++semitone;
          ++p;
        }
        bool below = false;
        if (*p == '-') {
          below = true;
          ++p;
        }
        int octave = *p - '0';
        if (below) octave = -octave;
        if (format == 4) {
          if (octave < -2 || octave > 8) octave = 0;
          return semitone + 12 * (octave + 2);
        }
        if (octave < -1 || octave > 9) octave = 0;
        return semitone + 12 * (octave + 1);
      }
      // A magnitude after the leading minus is read unsigned, so that the most negative
      // number reads back from its own text; larger magnitudes hold at that end.
      if (minus && *rest >= '0' && *rest <= '9') {
        unsigned long long m = 0;
        if (std::sscanf(rest, "%llu", &m) != 1) m = 0;
        return m >= uint64_t{1} << 63 ? INT64_MIN : -static_cast<int64_t>(m);
      }
      long long n = 0;
      if (std::sscanf(rest, "%lld", &n) != 1) n = 0;
      r = static_cast<uint64_t>(n);
      break;
    }
    case 1: {
      unsigned long long n = 0;
      if (std::sscanf(rest, "%llx", &n) != 1) n = 0;
      r = n;
      break;
    }
    case 2:
      for (const char *p = text; *p; ++p)
        if (*p >= '1' && *p <= '8') r = r * 8 + static_cast<uint64_t>(*p - '1');
      break;
    case 3:
      for (const char *p = text; *p; ++p)
        if (*p == '0' || *p == '1') r = r * 2 + static_cast<uint64_t>(*p - '0');
      break;
    default:
      break;
  }
  if (minus) r = 0 - r;
  return static_cast<int64_t>(r);
}

// Whether a box of FORMAT lets the editor take character C.
bool accepts(int format, int c) {
  const bool digit = c >= '0' && c <= '9';
  if (c == '-') return format != 2;
  switch (format) {
    case 0:
      return digit;
    case 1:
      return digit || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    case 2:
      return c >= '1' && c <= '8';
    case 3:
      return c == '0' || c == '1';
    case 4:
    case 5:
      return digit || (c >= 'A' && c <= 'G') || (c >= 'a' && c <= 'g') || c == '#';
    case 6:
      return digit || c == '.' || c == 'E' || c == 'e';
    default:
      return false;
  }
}

// The text that typing TEXT leaves in the editor: the first accepted character that can
// start an edit opens it, later ones are taken when the format accepts them.
std::string typed_text(int format, const std::string &text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x20 || c >= 0x7f) continue;  // typing is printable characters only
    if (out.empty() && !(c == '-' || c == '.' || std::isalnum(c))) continue;
    if (accepts(format, c)) out += static_cast<char>(c);
  }
  return out;
}

bool same_double(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::start_host();
  if (size < 2) return 0;
  const int format = data[0] % 7;
  const bool typed = (data[1] & 1) != 0;
  std::string text(reinterpret_cast<const char *>(data + 2), size - 2);

  host::Patcher patcher;
  h_dictionary *d = dictionary_new();
  h_atom a;
  atom_setlong(&a, format);
  dictionary_appendatoms(d, gensym("format"), 1, &a);
  std::string error;
  h_box *box = patcher.create("x", gensym(format == 6 ? "floatbox" : "number"), d, error);
  if (!box) fuzz::fail("cannot create a box: " + error);
  host::View &view = patcher.current_view();
  const t_number *x = fuzz::record(box);
  const h_atom before = x->value;

  // What the box reads: the pasted text up to its first NUL, or what typing left.
  std::string reads;
  if (typed) {
    if (text.size() > 64) text.resize(64);
    reads = typed_text(format, text);
    for (unsigned char c : text) {
      if (c < 0x20 || c >= 0x7f) continue;
      view.key(box, c, 0, c);
    }
    view.key(box, KEY_RETURN, 0, 0);
    if (view.editing() == box) fuzz::fail("Return did not end the edit of '" + reads + "'");
  } else {
    view.commit(box, text);
    reads = text.c_str();
  }

  if (typed && reads.empty()) {
    if (x->value.a_type != before.a_type || x->value.a_w.w_long != before.a_w.w_long)
      fuzz::fail("typing nothing acceptable changed the value");
  } else if (format == 6) {
    double want = 0.0;
    if (std::sscanf(reads.c_str(), "%lf", &want) != 1) want = 0.0;
    if (!same_double(x->value.a_w.w_float, want)) {
      char got[64];
      std::snprintf(got, sizeof got, "%.17g, not %.17g", x->value.a_w.w_float, want);
      fuzz::fail("'" + reads + "' read as " + got);
    }
  } else {
    const int64_t want = expected_integer(format, reads.c_str());
    if (x->value.a_w.w_long != want)
      fuzz::fail("'" + reads + "' in format " + std::to_string(format) + " read as " +
                 std::to_string(x->value.a_w.w_long) + ", not " + std::to_string(want));
  }
  fuzz::check_box(box, typed ? "typing" : "a paste");
  return 0;
}
