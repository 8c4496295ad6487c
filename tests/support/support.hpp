// Shared test support: starting the host once per test process with the real
// number plug-in loaded, and small builders for atoms and dictionaries.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

#include "host/embed.hpp"
#include "host/host.h"
#include "number/number.h"

namespace support {

// Starts the host and loads the built number plug-in (once per process).
void load_number_plugin();

inline constexpr auto along = host::long_atom;
inline constexpr auto afloat = host::float_atom;
inline constexpr auto asym = host::sym_atom;

// A creation dictionary from keys and atom lists, in the order given.
h_dictionary *make_dict(const std::vector<std::pair<std::string, std::vector<h_atom>>> &entries);

// A fixture whose patcher is fresh for every test, with the plug-in loaded.
class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Creates a box; fails the test when creation fails.
  h_box *make(const std::string &id, const char *classname,
              const std::vector<std::pair<std::string, std::vector<h_atom>>> &entries = {});
  std::unique_ptr<host::Patcher> patcher;
};

// The box's own record: tests read the value and flags the box keeps.
inline t_number *record(h_box *box) {
  return reinterpret_cast<t_number *>(box);
}

// An atom as boxhost prints it: a long in decimal, a float in its shortest text with
// ".0" when that would read as a long, a symbol as its text, "(nothing)" for no value.
// A long 3 and a float 3.0 so differ in a failure message.
inline std::string text(const h_atom &a) {
  switch (a.a_type) {
    case ATOM_LONG:
      return std::to_string(a.a_w.w_long);
    case ATOM_FLOAT: {
      char buf[64];
      auto res = std::to_chars(buf, buf + sizeof buf, a.a_w.w_float);
      std::string s(buf, res.ptr);
      if (s.find_first_not_of("-0123456789") == std::string::npos) s += ".0";
      return s;
    }
    case ATOM_SYM:
      return a.a_w.w_sym ? a.a_w.w_sym->s_name : "(null symbol)";
    default:
      return "(nothing)";
  }
}

inline std::string text(const std::vector<h_atom> &atoms) {
  std::string s;
  for (const h_atom &a : atoms) s += (s.empty() ? "" : " ") + text(a);
  return s;
}

inline std::string text(int64_t ac, const h_atom *av) {
  return text(std::vector<h_atom>(av, av + ac));
}

// A fixture that records, for every box, what leaves the outlets ("0: int 5",
// "1: bang"), the value-modified notifications and the redraw requests, with helpers
// that send messages, set and read attributes and find a box's direct methods.
class RecordingTest : public PluginTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  void forget() {
    sent.clear();
    modified = 0;
    redraws = 0;
  }
  void send(h_box *box, const char *msg, std::vector<h_atom> atoms = {});
  void setattr(h_box *box, const char *name, std::vector<h_atom> atoms);
  // What the attribute's getter reports, as text.
  std::string get(h_box *box, const char *name);
  // The box's registered direct method NAME, as the host would call it.
  template <typename Fn>
  Fn method(h_box *box, const char *name) {
    const host::MethodInfo *m = host::class_method(host::box_class(box), gensym(name));
    EXPECT_NE(m, nullptr) << name;
    return m ? reinterpret_cast<Fn>(m->fn) : nullptr;
  }

  std::vector<std::string> sent;  // "OUTLET: SELECTOR ARGS", in order
  int modified = 0;
  int redraws = 0;
};

}  // namespace support
