// Reading typed text in every display format. The first byte picks the format; bit 0 of
// the second whether the text is pasted (committed whole) or typed key by key and ended
// with Return, bit 1 whether the box has limits (the last 16 bytes, two 64-bit numbers);
// the rest is the text. The target knows no reading rule of its own beyond a table of
// texts and results, checked once; for every input it checks properties that hold
// whatever the rules: typing lets in only what the format accepts, committing reads the
// text as a box without limits reads it and then clips it to the limits, the value stays
// within them, and every text the box shows reads back to its value where the box
// promises that. The first 8 bytes of the text, as a value, are also shown and read back.
#include <bit>
#include <cctype>
#include <cstring>

#include "fuzz_support.hpp"
#include "tests/number/reading_table.hpp"

namespace {

// Float texts and what they read as, before clipping; the integer formats' rows are the
// text tests' table.
struct FloatRow {
  const char *text;
  double value;
};
const FloatRow kFloatRows[] = {{"-2.5", -2.5}, {"5e1", 50.0}, {"abc", 0.0}, {" 1.5x", 1.5}};

void check_reading_table() {
  const auto check = [](int format, const char *text, const h_atom &want) {
    const h_atom got = fuzz::reader().read(format, text);
    if (got.a_type != want.a_type || got.a_w.w_long != want.a_w.w_long)
      fuzz::fail("'" + std::string(text) + "' in format " + std::to_string(format) + " read as " +
                 fuzz::atom_text(got) + ", not " + fuzz::atom_text(want));
  };
  for (const reading::Row &row : reading::kIntegerRows)
    check(row.format, row.text, fuzz::along(row.value));
  for (const FloatRow &row : kFloatRows) check(6, row.text, fuzz::afloat(row.value));
}

// Whether a box of FORMAT lets the editor take character C, as its key filter promises.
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

std::string edited_text(h_box *box) {
  const char *text = static_cast<const char *>(object_method_imp(
      jbox_get_textfield(box), gensym("getptr"), nullptr, nullptr, nullptr, nullptr));
  return text ? text : "";
}

// The box's limits, as atoms in its mode.
struct Limits {
  bool set = false;
  h_atom lo{}, hi{};
};

// READ clipped to the limits: the lower one first, so a maximum below the minimum wins;
// a NaN passes both.
h_atom clipped(h_atom read, const Limits &limits) {
  if (!limits.set) return read;
  if (read.a_type == ATOM_FLOAT) {
    double &v = read.a_w.w_float;
    if (limits.lo.a_w.w_float > v) v = limits.lo.a_w.w_float;
    if (v > limits.hi.a_w.w_float) v = limits.hi.a_w.w_float;
  } else {
    int64_t &v = read.a_w.w_long;
    if (v < limits.lo.a_w.w_long) v = limits.lo.a_w.w_long;
    if (v > limits.hi.a_w.w_long) v = limits.hi.a_w.w_long;
  }
  return read;
}

// A limit in the mode of the box: a long, or for a float box a float of a 1024th part.
h_atom limit_atom(bool isfloat, const uint8_t *bytes) {
  int64_t n;
  std::memcpy(&n, bytes, sizeof n);
  return isfloat ? fuzz::afloat(static_cast<double>(n) / 1024.0) : fuzz::along(n);
}

bool same_value(const h_atom &a, const h_atom &b) {
  if (a.a_type != b.a_type) return false;
  if (a.a_type != ATOM_FLOAT) return a.a_w.w_long == b.a_w.w_long;
  const double x = a.a_w.w_float, y = b.a_w.w_float;
  if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
  return std::memcmp(&x, &y, sizeof x) == 0;
}

// The value of the first 8 bytes of TEXT, shown by BOX (without limits), must read back
// where the box promises it.
void check_shown_value(h_box *box, bool isfloat, const std::string &text) {
  if (text.size() < 8) return;
  int64_t n;
  std::memcpy(&n, text.data(), sizeof n);
  h_atom value = isfloat ? fuzz::afloat(std::bit_cast<double>(n)) : fuzz::along(n);
  std::string error;
  if (!host::send_message(box, gensym("set"), 1, &value, error))
    fuzz::fail("cannot set a value: " + error);
  fuzz::check_box(box, "showing the text's first bytes");
}

h_box *make_box(host::Patcher &patcher, const char *id, int format, const Limits &limits) {
  h_dictionary *d = dictionary_new();
  const h_atom code = fuzz::along(format);
  dictionary_appendatoms(d, gensym("format"), 1, &code);
  if (limits.set) {
    dictionary_appendatoms(d, gensym("minimum"), 1, &limits.lo);
    dictionary_appendatoms(d, gensym("maximum"), 1, &limits.hi);
  }
  std::string error;
  h_box *box = patcher.create(id, gensym(format == 6 ? "floatbox" : "number"), d, error);
  if (!box) fuzz::fail("cannot create a box: " + error);
  return box;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::start_host();
  static const bool table_checked = (check_reading_table(), true);
  (void)table_checked;
  if (size < 2) return 0;
  const int format = data[0] % 7;
  const bool isfloat = format == 6;
  const bool typed = (data[1] & 1) != 0;
  Limits limits;
  size_t end = size;
  if ((data[1] & 2) && size >= 2 + 16) {
    end -= 16;
    limits.set = true;
    limits.lo = limit_atom(isfloat, data + end);
    limits.hi = limit_atom(isfloat, data + end + 8);
  }
  std::string text(reinterpret_cast<const char *>(data + 2), end - 2);

  host::Patcher patcher;
  h_box *box = make_box(patcher, "x", format, limits);
  host::View &view = patcher.current_view();
  const t_number *x = fuzz::record(box);
  const h_atom before = x->value;

  // What the box reads: the pasted text up to its first NUL, or what typing left.
  std::string reads;
  if (typed) {
    if (text.size() > 64) text.resize(64);
    for (unsigned char c : text) {
      if (c < 0x20 || c >= 0x7f) continue;
      view.key(box, c, 0, c);
    }
    if (view.editing() == box) reads = edited_text(box);
    if (reads != typed_text(format, text))
      fuzz::fail("typing '" + text + "' left '" + reads + "' in format " + std::to_string(format));
    view.key(box, KEY_RETURN, 0, 0);
    if (view.editing() == box) fuzz::fail("Return did not end the edit of '" + reads + "'");
  } else {
    view.commit(box, text);
    reads = text.c_str();
  }

  if (typed && reads.empty()) {
    if (!same_value(x->value, before)) fuzz::fail("typing nothing acceptable changed the value");
  } else {
    const h_atom want = clipped(fuzz::reader().read(format, reads), limits);
    if (!same_value(x->value, want))
      fuzz::fail("'" + reads + "' in format " + std::to_string(format) + " gave " +
                 fuzz::atom_text(x->value) + ", not " + fuzz::atom_text(want) +
                 " (its reading, clipped)");
  }
  fuzz::check_box(box, typed ? "typing" : "a paste");
  check_shown_value(make_box(patcher, "y", format, Limits{}), isfloat, text);
  return 0;
}
