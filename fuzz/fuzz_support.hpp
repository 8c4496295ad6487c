// What the fuzz targets share: starting the host with the real plug-in file, reading
// atoms and numbers from the fuzzer's bytes, and the checks every target makes of a
// number box: its value lies within its limits as the value store's rules allow, float
// mode, a float value and format 6 go together, and the text it shows reads back as the
// box promises.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/embed.hpp"
#include "host/host.h"
#include "number/number.h"
#include "patcher/patcher_file.hpp"

namespace fuzz {

// Reports a broken promise and stops the run, so that libFuzzer keeps the input.
[[noreturn]] inline void fail(const std::string &what) {
  std::fprintf(stderr, "fuzz: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// Value-modified notifications heard since the input began, by box: every store of the
// value sends one (but setvalueof), so a target can tell a step that stored from one that
// did not. A small table that allocates nothing: libFuzzer checks for leaks whenever an
// input allocates more than it frees, which would slow every input down.
struct Heard {
  const h_box *box;
  int64_t count;
};
inline std::array<Heard, 256> heard_table;
inline size_t heard_size = 0;

inline int64_t &notifications(const h_box *box) {
  for (size_t i = 0; i < heard_size; ++i)
    if (heard_table[i].box == box) return heard_table[i].count;
  static int64_t overflow = 0;  // a box beyond the table: its stores go uncounted
  if (heard_size == heard_table.size()) return overflow;
  heard_table[heard_size] = Heard{box, 0};
  return heard_table[heard_size++].count;
}

// Forgets the counts of the input before (boxes are made anew for each input).
inline void new_input() {
  heard_size = 0;
}

// Listens to the boxes: notifications are counted, and OUTLET (when given) hears every
// outlet call.
inline void listen(std::function<void(h_box *, int, h_symbol *, int64_t, const h_atom *)> outlet) {
  host::Listener l;
  l.outlet = std::move(outlet);
  l.modified = [](h_box *box) { ++notifications(box); };
  host::set_listener(std::move(l));
}

inline void start_host() {
  static bool started = false;
  if (started) return;
  host::init();
  std::string error;
  if (!host::load_plugin(NUMBER_PLUGIN_PATH, error)) fail("cannot load the plug-in: " + error);
  listen(nullptr);
  started = true;
}

inline t_number *record(h_box *box) {
  return reinterpret_cast<t_number *>(box);
}

// With FUZZ_TRACE set in the environment, the targets print each step they take, so that
// a saved crash input can be read as a script.
inline bool tracing() {
  static const bool on = std::getenv("FUZZ_TRACE") != nullptr;
  return on;
}

inline std::string atom_text(const h_atom &a) {
  char text[96];
  switch (a.a_type) {
    case ATOM_LONG:
      std::snprintf(text, sizeof text, "%" PRId64, a.a_w.w_long);
      break;
    case ATOM_FLOAT:
      std::snprintf(text, sizeof text, "%.17g", a.a_w.w_float);
      break;
    case ATOM_SYM:
      std::snprintf(text, sizeof text, "\"%s\"", a.a_w.w_sym ? a.a_w.w_sym->s_name : "");
      break;
    default:
      std::snprintf(text, sizeof text, "(tag %d)", a.a_type);
      break;
  }
  return text;
}

inline void trace(const std::string &line, const std::vector<h_atom> &atoms = {}) {
  if (!tracing()) return;
  std::string out = line;
  for (const h_atom &a : atoms) out += " " + atom_text(a);
  std::fprintf(stderr, "trace: %s\n", out.c_str());
}

// ---- Reading the fuzzer's bytes --------------------------------------------------------

inline int64_t pick_long(FuzzedDataProvider &in) {
  static const int64_t interesting[] = {0,
                                        1,
                                        -1,
                                        7,
                                        8,
                                        9,
                                        63,
                                        64,
                                        127,
                                        128,
                                        -128,
                                        255,
                                        1000,
                                        -1000,
                                        INT32_MAX,
                                        INT32_MIN,
                                        INT64_MAX,
                                        INT64_MIN,
                                        INT64_MAX - 1,
                                        INT64_MIN + 1};
  if (in.ConsumeBool()) return in.PickValueInArray(interesting);
  return in.ConsumeIntegral<int64_t>();
}

inline double pick_double(FuzzedDataProvider &in) {
  static const double interesting[] = {0.0,
                                       -0.0,
                                       0.5,
                                       -2.5,
                                       2.9,
                                       -2.9,
                                       9.96,
                                       0.37,
                                       1e-7,
                                       1e15,
                                       1e16,
                                       -1e16,
                                       9.2e12,
                                       9.3e18,
                                       1e300,
                                       -1e300,
                                       5e-324,
                                       std::numeric_limits<double>::infinity(),
                                       -std::numeric_limits<double>::infinity(),
                                       std::numeric_limits<double>::quiet_NaN()};
  switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0:
      return in.PickValueInArray(interesting);
    case 1: {  // any bit pattern
      const uint64_t bits = in.ConsumeIntegral<uint64_t>();
      double d;
      std::memcpy(&d, &bits, sizeof d);
      return d;
    }
    default:
      return in.ConsumeFloatingPointInRange(-1e6, 1e6);
  }
}

inline h_atom pick_atom(FuzzedDataProvider &in) {
  static const char *symbols[] = {"<none>", "", "abc", "5", "none", "-", "nan"};
  h_atom a;
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      atom_setlong(&a, pick_long(in));
      break;
    case 1:
      atom_setfloat(&a, pick_double(in));
      break;
    case 2:
      atom_setsym(&a, gensym(in.PickValueInArray(symbols)));
      break;
    default: {
      // Any type tag, the payload as it comes: the box reads atoms only through the
      // host's readers, which must cope with whatever a message carries.
      a.a_type = in.ConsumeIntegralInRange<int16_t>(0, 2);
      a.a_w.w_long = in.ConsumeIntegral<int64_t>();
      break;
    }
  }
  return a;
}

inline constexpr auto along = host::long_atom;
inline constexpr auto afloat = host::float_atom;

inline std::vector<h_atom> pick_atoms(FuzzedDataProvider &in, int most) {
  std::vector<h_atom> atoms(in.ConsumeIntegralInRange(0, most));
  for (h_atom &a : atoms) a = pick_atom(in);
  return atoms;
}

// ---- Reading a box's state -----------------------------------------------------------

inline std::string box_text(h_box *box) {
  char text[256] = "";
  object_method_imp(box, gensym("tostring"), text, reinterpret_cast<void *>(intptr_t{256}), nullptr,
                    nullptr);
  text[sizeof text - 1] = 0;
  return text;
}

inline std::string describe(const t_number *x) {
  char text[200];
  if (x->value.a_type == ATOM_FLOAT)
    std::snprintf(text, sizeof text, "float %.17g, format %d, isfloat %u", x->value.a_w.w_float,
                  static_cast<int>(x->format), x->isfloat);
  else
    std::snprintf(text, sizeof text, "tag %d value %" PRId64 ", format %d, isfloat %u",
                  x->value.a_type, x->value.a_w.w_long, static_cast<int>(x->format), x->isfloat);
  return text;
}

// ---- The promises -----------------------------------------------------------------------

// A limit as an integer box reads it: a float truncated toward zero, saturating at the
// 64-bit ends, a NaN as 0.
inline int64_t box_long(const h_atom &a) {
  if (a.a_type != ATOM_FLOAT) return atom_getlong(&a);
  const double f = a.a_w.w_float;
  if (std::isnan(f)) return 0;
  if (f < -9223372036854775808.0) return INT64_MIN;
  if (f >= 9223372036854775808.0) return INT64_MAX;
  return static_cast<int64_t>(f);
}

// Float mode, a float value and format 6 go together, and the format is one of 0 to 6.
inline void check_mode(h_box *box, const char *after) {
  const t_number *x = record(box);
  const bool floatmode = x->isfloat != 0;
  const bool floatvalue = x->value.a_type == ATOM_FLOAT;
  const bool format6 = x->format == 6;
  if (floatmode != floatvalue || floatmode != format6)
    fail(std::string("mode out of step after ") + after + ": " + describe(x));
  if (!floatvalue && x->value.a_type != ATOM_LONG)
    fail(std::string("value is neither long nor float after ") + after + ": " + describe(x));
  if (x->format < 0 || x->format > 6)
    fail(std::string("format out of range after ") + after + ": " + describe(x));
}

// Where the value lies against the limits, each read the way the box's current mode
// reads it (a NaN value passes both; so does anything against a NaN limit in float mode).
struct Placement {
  bool above = false;   // above the maximum
  bool below = false;   // below the minimum
  bool capped = false;  // equal to the maximum (which wins over a higher minimum)
};

inline Placement placement(const t_number *x) {
  Placement p;
  const bool hasmin = x->minimum.a_type != ATOM_NOTHING;
  const bool hasmax = x->maximum.a_type != ATOM_NOTHING;
  if (x->value.a_type == ATOM_FLOAT) {
    const double v = x->value.a_w.w_float;
    const double lo = atom_getfloat(&x->minimum), hi = atom_getfloat(&x->maximum);
    p.above = hasmax && v > hi;
    p.below = hasmin && lo > v;
    p.capped = hasmax && v == hi;
  } else {
    const int64_t v = x->value.a_w.w_long;
    const int64_t lo = box_long(x->minimum), hi = box_long(x->maximum);
    p.above = hasmax && v > hi;
    p.below = hasmin && v < lo;
    p.capped = hasmax && v == hi;
  }
  return p;
}

inline bool same_atom(const h_atom &a, const h_atom &b) {
  return a.a_type == b.a_type && (a.a_type == ATOM_NOTHING || a.a_w.w_long == b.a_w.w_long);
}

// A box just stored its value (creation, opening): the value lies within its limits,
// the lower applied first, so a maximum below the minimum wins.
inline void check_state(h_box *box, const char *after) {
  check_mode(box, after);
  const Placement p = placement(record(box));
  if (p.above)
    fail(std::string("value above maximum after ") + after + ": " + describe(record(box)));
  if (p.below && !p.capped)
    fail(std::string("value below minimum after ") + after + ": " + describe(record(box)));
}

// The value store's rules from step to step. Every store clips the value to the limits,
// the lower first, so a maximum below the minimum wins. Setting a limit re-clips (a
// store) only when the value lies beyond the new limit; removing one never moves the
// value. So a value may sit below its minimum without any fault: it was capped by a
// maximum below the minimum, and that maximum was then raised or removed, in an earlier
// step or later in the same one (the flags message sets both limits). It may never lie
// above its maximum. The watch remembers, for each box, whether its value may sit below
// its minimum that way, and tells a step that stored (a value-modified notification, a
// changed value, or setvalueof, which stores without notifying) from one that did not.
class StoreWatch {
 public:
  // Remembers the box as it is before a step.
  void before(h_box *box) {
    const t_number *x = record(box);
    Seen &s = seen_[box];
    s.value = x->value;
    s.minimum = x->minimum;
    s.maximum = x->maximum;
    s.notified = notifications(box);
  }

  // Judges the step that just ran. STORED says the step stored the value whatever the
  // box reports (setvalueof).
  void after(h_box *box, const char *what, bool stored = false) {
    check_mode(box, what);
    const t_number *x = record(box);
    auto it = seen_.find(box);
    const bool known = it != seen_.end();
    Seen &s = seen_[box];
    stored = stored || !known || notifications(box) != s.notified || !same_atom(s.value, x->value);
    const Placement p = placement(x);
    if (p.above) fail(std::string("value above maximum after ") + what + ": " + describe(x));
    if (p.below && !p.capped && known && !same_atom(s.maximum, x->maximum) &&
        held_by(x, s.maximum)) {
      // Capped by the maximum the step then raised or removed.
    } else if (p.below && !p.capped) {
      if (stored)
        fail(std::string("value below minimum after a store in ") + what + ": " + describe(x));
      if (!s.may_sit_below)
        fail(std::string("value below minimum after ") + what + ": " + describe(x));
      if (!same_atom(s.minimum, x->minimum))
        fail(std::string("a new minimum above the value left it unclipped after ") + what + ": " +
             describe(x));
    }
    s.may_sit_below = p.below;
    s.value = x->value;
    s.minimum = x->minimum;
    s.maximum = x->maximum;
    s.notified = notifications(box);
  }

  void forget(h_box *box) { seen_.erase(box); }

 private:
  // True when X's value equals the limit MAXIMUM read the way its mode reads it.
  static bool held_by(const t_number *x, const h_atom &maximum) {
    if (maximum.a_type == ATOM_NOTHING) return false;
    if (x->value.a_type == ATOM_FLOAT) return x->value.a_w.w_float == atom_getfloat(&maximum);
    return x->value.a_w.w_long == box_long(maximum);
  }

  struct Seen {
    h_atom value{};
    h_atom minimum{};
    h_atom maximum{};
    int64_t notified = 0;
    bool may_sit_below = false;
  };
  std::map<const h_box *, Seen> seen_;
};

// One box per display format, with no limits, into which shown texts are committed to
// see what they read back as.
class Reader {
 public:
  Reader() {
    for (int format = 0; format <= 6; ++format) {
      h_dictionary *d = dictionary_new();
      h_atom a;
      atom_setlong(&a, format);
      dictionary_appendatoms(d, gensym("format"), 1, &a);
      std::string error;
      probes_[format] = patcher_.create("probe" + std::to_string(format),
                                        gensym(format == 6 ? "floatbox" : "number"), d, error);
      if (!probes_[format]) fail("cannot make a reading box: " + error);
    }
  }
  // The value TEXT reads back as in FORMAT.
  h_atom read(int format, const std::string &text) {
    h_box *probe = probes_[format];
    patcher_.current_view().commit(probe, text);
    return record(probe)->value;
  }

 private:
  host::Patcher patcher_;
  h_box *probes_[7] = {};
};

inline Reader &reader() {
  static auto *r = new Reader;
  return *r;
}

// The shown text of an integer box reads back as its value: in decimal, hex and binary
// always, in Roland Octal for 0 to 63, in the MIDI formats for 0 to 127. A float box's
// text reads back within the rounding of the decimals it shows.
inline void check_readback(h_box *box, const std::string &shown, const char *after) {
  const t_number *x = record(box);
  const int format = x->format;
  if (format < 0 || format > 6) return;
  const h_atom back = reader().read(format, shown);
  if (format != 6) {
    const int64_t v = x->value.a_w.w_long;
    const bool promised = format == 0 || format == 1 || format == 3 ||
                          (format == 2 && v >= 0 && v <= 63) ||
                          ((format == 4 || format == 5) && v >= 0 && v <= 127);
    if (promised && back.a_w.w_long != v)
      fail(std::string("shown text '") + shown + "' reads back as " +
           std::to_string(back.a_w.w_long) + " after " + after + ": " + describe(x));
    return;
  }
  const double v = x->value.a_w.w_float, r = back.a_w.w_float;
  if (std::isnan(v) || std::isinf(v)) {
    const bool same = std::isnan(v) ? std::isnan(r) : r == v;
    if (!same)
      fail("shown text '" + shown + "' reads back as " + std::to_string(r) + " after " + after);
    return;
  }
  const int places = x->numdecimalplaces > 0 ? x->numdecimalplaces : 6;
  const bool exponent = shown.find_first_of("Ee") != std::string::npos;
  const double half = 0.5 * std::pow(10.0, -places);
  const double tolerance =
      exponent ? std::fabs(v) * half * 1.0001 : half * 1.0001 + std::fabs(v) * 1e-15;
  if (!(std::fabs(r - v) <= tolerance)) {
    char text[160];
    std::snprintf(text, sizeof text, "%.17g off by %.3g", r, r - v);
    fail("shown text '" + shown + "' reads back as " + text + " after " + after + ": " +
         describe(x));
  }
}

// The text the box gives reads back as its value.
inline void check_text(h_box *box, const char *after) {
  check_readback(box, box_text(box), after);
}

// A box that just stored its value (creation, opening): its state and its text.
inline void check_box(h_box *box, const char *after) {
  check_state(box, after);
  check_text(box, after);
}

// Saving the patcher, opening what was saved and saving again gives the same text:
// nothing is lost. A patcher that holds what a file cannot keep is not saved at all.
inline void check_saving(host::Patcher &patcher) {
  std::string saved, error;
  if (!boxhost::patcher_json(patcher, saved, error)) return;
  host::Patcher again;
  if (!boxhost::load_patcher(saved, "saved.json", again, error))
    fail("a saved patcher does not open again: " + error + "\n" + saved);
  std::string resaved;
  if (!boxhost::patcher_json(again, resaved, error)) fail("cannot save again: " + error);
  if (resaved != saved) fail("saving what was opened changed it:\n" + saved + "\n---\n" + resaved);
}

}  // namespace fuzz
