// Shared set-up of the benchmarks that load the built plug-in file: loading it once,
// atoms and creation dictionaries, boxes and cords, and "benchmin", the minimal
// hand-written box the message and creation cases are measured beside (one 16-byte
// atom store, two compares, a flag and one indirect call per message).
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/embed.hpp"
#include "host/host.h"

namespace bench {

using Entries = std::vector<std::pair<std::string, std::vector<h_atom>>>;

inline constexpr auto along = host::long_atom;
inline constexpr auto afloat = host::float_atom;
inline constexpr auto asym = host::sym_atom;

// A creation dictionary from keys and atom lists, in the order given.
inline h_dictionary *make_dict(const Entries &entries) {
  h_dictionary *d = dictionary_new();
  for (const auto &[key, atoms] : entries)
    dictionary_appendatoms(d, gensym(key.c_str()), static_cast<int64_t>(atoms.size()),
                           atoms.data());
  return d;
}

// Starts the host and loads the built number plug-in, once per process.
inline void load_number_plugin() {
  static const bool loaded = [] {
    host::init();
    std::string error;
    if (!host::load_plugin(NUMBER_PLUGIN_PATH, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::exit(2);
    }
    return true;
  }();
  (void)loaded;
}

// ---- the minimal box ------------------------------------------------------------

struct MinBox {
  h_box box;
  h_atom value;
  int64_t low, high;
  char dirty;
};

inline void minbox_int(MinBox *x, int64_t n) {
  if (n < x->low) n = x->low;
  if (n > x->high) n = x->high;
  atom_setlong(&x->value, n);
  x->dirty = 1;
  outlet_int(x->box.b_ob.o_outlet, n);
}

inline void minbox_float(MinBox *x, double f) {
  if (f < static_cast<double>(x->low)) f = static_cast<double>(x->low);
  if (f > static_cast<double>(x->high)) f = static_cast<double>(x->high);
  atom_setfloat(&x->value, f);
  x->dirty = 1;
  outlet_float(x->box.b_ob.o_outlet, f);
}

inline h_class *&minbox_class() {
  static h_class *c = nullptr;
  return c;
}

inline void *minbox_new(h_symbol *, int16_t ac, h_atom *av) {
  h_dictionary *d = object_dictionaryarg(ac, av);
  if (!d) return nullptr;
  auto *x = static_cast<MinBox *>(object_alloc(minbox_class()));
  if (!x) return nullptr;
  jbox_new(&x->box, 0, ac, av);
  x->box.b_firstin = x;
  outlet_new(x, nullptr);
  x->low = INT64_MIN;
  x->high = INT64_MAX;
  attr_dictionary_process(x, d);
  jbox_ready(&x->box);
  return x;
}

inline void minbox_free(MinBox *x) {
  jbox_free(&x->box);
}

// Registers the class "benchmin" in the box name space, once per process.
inline void register_minbox() {
  if (minbox_class()) return;
  h_class *c =
      class_new("benchmin", reinterpret_cast<h_method>(minbox_new),
                reinterpret_cast<h_method>(minbox_free), sizeof(MinBox), nullptr, ARG_ATOMS);
  class_addflags(c, CLASS_FLAG_NEWDICTIONARY);
  jbox_initclass(c, 0);
  class_addmethod(c, reinterpret_cast<h_method>(minbox_int), "int", ARG_LONG, 0);
  class_addmethod(c, reinterpret_cast<h_method>(minbox_float), "float", ARG_FLOAT, 0);
  class_register(gensym("box"), c);
  minbox_class() = c;
}

// ---- boxes and cords --------------------------------------------------------------

// Creates box ID of class CLS with an empty creation dictionary; exits on failure.
inline h_box *make_box(host::Patcher &p, const char *id, const char *cls) {
  std::string error;
  h_box *b = p.create(id, gensym(cls), dictionary_new(), error);
  if (!b) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(2);
  }
  return b;
}

// A cord from FROM's left outlet to TO's inlet; exits on failure.
inline void connect(host::Patcher &p, h_box *from, h_box *to) {
  std::string error;
  if (!p.connect(from, 0, to, 0, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(2);
  }
}

// ---- growth with the patcher ---------------------------------------------------------

// A growth case runs at kGrowSmall and at kGrowLarge boxes (eight times as many). The
// larger reports how much its time grows per doubling of the patcher ("per_doubling", the
// cube root of the ratio of the two sizes' fastest iterations): a path that is linear in
// the work it does stays near 2.
inline constexpr int kGrowSmall = 10000;
inline constexpr int kGrowLarge = 80000;

// The fastest time of each case at the smaller size, for the larger to compare.
inline std::map<std::string, double> &grown_small_times() {
  static std::map<std::string, double> m;
  return m;
}

// Times PART(made, n) in each iteration on what SETUP(n) made (untimed, as is freeing
// it), and reports the growth on the larger size.
template <typename Setup, typename Part>
void run_grown(benchmark::State &state, const std::string &name, Setup setup, Part part) {
  load_number_plugin();
  const int n = static_cast<int>(state.range(0));
  // The growth compares the fastest iteration of each size: other work on a shared
  // machine only ever adds time, and adds more of it to the longer runs.
  double fastest = 0;
  for (auto _ : state) {
    auto made = setup(n);
    const auto t0 = std::chrono::steady_clock::now();
    part(made, n);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(seconds);
    if (fastest == 0 || seconds < fastest) fastest = seconds;
  }
  if (fastest == 0) return;
  if (n == kGrowSmall) grown_small_times()[name] = fastest;
  auto small = grown_small_times().find(name);
  if (n == kGrowLarge && small != grown_small_times().end() && small->second > 0)
    state.counters["per_doubling"] = std::cbrt(fastest / small->second);
}

}  // namespace bench
