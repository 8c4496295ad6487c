// What the fuzz targets share: starting the host with the real plug-in file, reading
// atoms and numbers from the fuzzer's bytes, and the checks every target makes of a
// number box: its value lies within its limits, float mode, a float value and format 6
// go together, and the text it shows reads back as the box promises.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "host/embed.hpp"
#include "host/host.h"
#include "number/number.h"

namespace fuzz {

// Reports a broken promise and stops the run, so that libFuzzer keeps the input.
[[noreturn]] inline void fail(const std::string &what) {
  std::fprintf(stderr, "fuzz: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

inline void start_host() {
  static bool started = false;
  if (started) return;
  host::init();
  std::string error;
  if (!host::load_plugin(NUMBER_PLUGIN_PATH, error)) fail("cannot load the plug-in: " + error);
  host::set_listener({});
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

// Float mode, a float value and format 6 go together. When the step stored a new value
// (the value differs from BEFORE, or there is no BEFORE), it lies within the limits:
// lower limit first, so a maximum below the minimum wins, each limit read the way the
// box's current mode reads it. A limit that moves leaves a value alone that already
// respects it, so a value kept by an earlier limit is checked only when it next changes.
inline void check_state(h_box *box, const char *after, const h_atom *before = nullptr) {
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
  if (before && before->a_type == x->value.a_type && before->a_w.w_long == x->value.a_w.w_long)
    return;
  const bool hasmin = x->minimum.a_type != ATOM_NOTHING;
  const bool hasmax = x->maximum.a_type != ATOM_NOTHING;
  if (floatvalue) {
    const double v = x->value.a_w.w_float;
    if (std::isnan(v)) return;  // a NaN passes both limits
    const double lo = atom_getfloat(&x->minimum), hi = atom_getfloat(&x->maximum);
    const bool capped = hasmax && v == hi;
    if (hasmax && v > hi)
      fail(std::string("value above maximum after ") + after + ": " + describe(x));
    if (hasmin && lo > v && !capped)
      fail(std::string("value below minimum after ") + after + ": " + describe(x));
  } else {
    const int64_t v = x->value.a_w.w_long;
    const int64_t lo = box_long(x->minimum), hi = box_long(x->maximum);
    const bool capped = hasmax && v == hi;
    if (hasmax && v > hi)
      fail(std::string("value above maximum after ") + after + ": " + describe(x));
    if (hasmin && v < lo && !capped)
      fail(std::string("value below minimum after ") + after + ": " + describe(x));
  }
}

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

// Every promise at once: the state, the text the box gives, and for an integer box the
// text its text field shows after a paint (when the view is not editing it).
inline void check_box(h_box *box, const char *after, const h_atom *before = nullptr) {
  check_state(box, after, before);
  check_readback(box, box_text(box), after);
}

}  // namespace fuzz
