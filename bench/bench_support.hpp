// Shared set-up of the number box benchmarks that call the plug-in's routines
// directly: the plug-in's sources are linked into the benchmark, so the class is
// registered by calling its load entry here instead of loading the plug-in file.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/embed.hpp"
#include "number/routines.h"

extern "C" void ext_main(void *r);

namespace benchsupport {

inline host::Patcher &patcher() {
  static host::Patcher *p = [] {
    host::init();
    ext_main(nullptr);
    return new host::Patcher();
  }();
  return *p;
}

using Entries = std::vector<std::pair<const char *, std::vector<h_atom>>>;

// Creates (once) the box ID of class CLS with the creation dictionary ENTRIES.
inline t_number *box(const std::string &id, const char *cls, const Entries &entries) {
  if (h_box *b = patcher().find(id)) return reinterpret_cast<t_number *>(b);
  h_dictionary *d = dictionary_new();
  for (const auto &[key, atoms] : entries)
    dictionary_appendatoms(d, gensym(key), static_cast<int64_t>(atoms.size()), atoms.data());
  std::string error;
  h_box *b = patcher().create(id, gensym(cls), d, error);
  if (!b) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(2);
  }
  return reinterpret_cast<t_number *>(b);
}

inline h_atom along(int64_t n) {
  h_atom a;
  atom_setlong(&a, n);
  return a;
}
inline h_atom afloat(double f) {
  h_atom a;
  atom_setfloat(&a, f);
  return a;
}

// Seconds per call of FN over COUNT calls; FN gets the call's index.
template <typename Fn>
double timeper(size_t count, Fn fn) {
  const auto start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < count; ++i) fn(i);
  const auto stop = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(stop - start).count() / static_cast<double>(count);
}

// Reports the raw call's time and the ratio of the box's time to it, both timed the
// same way over COUNT calls.
template <typename BoxFn, typename RawFn>
void compare(benchmark::State &state, size_t count, BoxFn boxfn, RawFn rawfn) {
  const double boxtime = timeper(count, boxfn);
  const double rawtime = timeper(count, rawfn);
  state.counters["raw_ns"] = rawtime * 1e9;
  state.counters["x_raw"] = rawtime > 0 ? boxtime / rawtime : 0;
}

}  // namespace benchsupport
