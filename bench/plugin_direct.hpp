// Set-up of the text and paint benchmarks, which call the plug-in's routines directly:
// the plug-in's sources are linked into these benchmarks, so the class is registered by
// calling the load entry here instead of loading the plug-in file.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "host/embed.hpp"
#include "number/text/text.h"
#include "number/value/value.h"

extern "C" void ext_main(void *r);

namespace direct {

inline host::Patcher &patcher() {
  static host::Patcher *p = [] {
    host::init();
    ext_main(nullptr);
    return new host::Patcher();
  }();
  return *p;
}

using Entries = std::vector<std::pair<const char *, std::vector<h_atom>>>;

inline constexpr auto along = host::long_atom;
inline constexpr auto afloat = host::float_atom;

// The box ID of class CLS, created on first use from ENTRIES; exits on failure.
inline t_number *box(const std::string &id, const char *cls, const Entries &entries = {}) {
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

}  // namespace direct
