// Test support for the number box's class, value and legacy tests: a fixture that
// records what the boxes send and ask of the host, atoms written as text (so that a
// long 3 and a float 3.0 differ in a failure message), and helpers that send
// messages, set and read attributes and call a box's direct methods.
#pragma once

#include <charconv>
#include <string>
#include <vector>

#include "number/number.h"
#include "support.hpp"

namespace numbervalue {

// The box's own record: the tests read the fields the box keeps.
inline t_number *record(h_box *box) {
  return reinterpret_cast<t_number *>(box);
}

// An atom as boxhost prints it: a long in decimal, a float in its shortest text with
// ".0" when that would read as a long, a symbol as its text, "(nothing)" for no value.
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
// "1: bang"), the value-modified notifications and the redraw requests.
class BoxTest : public support::PluginTest {
 protected:
  void SetUp() override {
    support::PluginTest::SetUp();
    host::Listener l;
    l.outlet = [this](h_box *, int index, h_symbol *sel, int64_t ac, const h_atom *av) {
      std::string line = std::to_string(index) + ": " + sel->s_name;
      if (ac > 0) line += " " + text(ac, av);
      sent.push_back(line);
    };
    l.modified = [this](h_box *) { ++modified; };
    l.redraw = [this](h_box *) { ++redraws; };
    host::set_listener(l);
  }
  void TearDown() override {
    host::set_listener({});
    support::PluginTest::TearDown();
  }
  void forget() {
    sent.clear();
    modified = 0;
    redraws = 0;
  }

  void send(h_box *box, const char *msg, std::vector<h_atom> atoms = {}) {
    std::string error;
    EXPECT_TRUE(host::send_message(box, gensym(msg), static_cast<int64_t>(atoms.size()),
                                   atoms.data(), error))
        << error;
  }
  void setattr(h_box *box, const char *name, std::vector<h_atom> atoms) {
    std::string error;
    EXPECT_TRUE(host::set_attribute(box, gensym(name), static_cast<int64_t>(atoms.size()),
                                    atoms.data(), error))
        << error;
  }
  // What the attribute's getter reports, as text.
  std::string get(h_box *box, const char *name) {
    std::vector<h_atom> out;
    std::string error;
    EXPECT_TRUE(host::get_attribute(box, gensym(name), out, error)) << error;
    return text(out);
  }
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

}  // namespace numbervalue
