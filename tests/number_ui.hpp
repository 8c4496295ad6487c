// Test support for the number box's text, drawing, mouse and keyboard tests: a fixture
// that records what the boxes send and ask of the host, and small helpers that set
// attributes, ask a box for its text, paint it and call its direct methods.
#pragma once

#include <charconv>
#include <string>
#include <vector>

#include "number/number.h"
#include "support.hpp"

namespace numberui {

// The box's own record: the tests read the value and flags the box keeps.
inline t_number *record(h_box *box) {
  return reinterpret_cast<t_number *>(box);
}

// A double in the shortest text that reads back the same, with ".0" after a whole
// number (as boxhost prints floats).
inline std::string shortest(double f) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, f);
  std::string text(buf, res.ptr);
  if (text.find_first_of(".ein") == std::string::npos) text += ".0";
  return text;
}

class BoxTest : public support::PluginTest {
 protected:
  void SetUp() override {
    support::PluginTest::SetUp();
    host::Listener l;
    l.outlet = [this](h_box *box, int index, h_symbol *sel, int64_t ac, const h_atom *av) {
      std::string line = std::to_string(index) + ": " + sel->s_name;
      for (int64_t i = 0; i < ac; ++i) {
        if (av[i].a_type == ATOM_LONG) line += " " + std::to_string(av[i].a_w.w_long);
        if (av[i].a_type == ATOM_FLOAT) line += " " + shortest(av[i].a_w.w_float);
      }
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

  host::View &view() { return patcher->current_view(); }

  void setattr(h_box *box, const char *name, std::vector<h_atom> atoms) {
    std::string error;
    ASSERT_TRUE(host::set_attribute(box, gensym(name), static_cast<int64_t>(atoms.size()),
                                    atoms.data(), error))
        << error;
  }
  void send(h_box *box, const char *msg, std::vector<h_atom> atoms = {}) {
    std::string error;
    ASSERT_TRUE(host::send_message(box, gensym(msg), static_cast<int64_t>(atoms.size()),
                                   atoms.data(), error))
        << error;
  }
  std::string tostring(h_box *box) {
    char text[256] = "";
    object_method_imp(box, gensym("tostring"), text, reinterpret_cast<void *>(intptr_t{256}),
                      nullptr, nullptr);
    return text;
  }
  // Paints the box in the current view and answers the text the paint drew.
  std::string shown(h_box *box) {
    cairo_surface_destroy(view().paint_box(box, 1));
    return view().last_painted_text(box);
  }
  std::string fieldtext(h_box *box) { return host::textfield_text(host::box_textfield(box)); }

  // The box's registered direct method NAME, as the host would call it.
  template <typename Fn>
  Fn method(h_box *box, const char *name) {
    const host::MethodInfo *m = host::class_method(host::box_class(box), gensym(name));
    EXPECT_NE(m, nullptr) << name;
    return m ? reinterpret_cast<Fn>(m->fn) : nullptr;
  }
  int64_t key(h_box *box, int32_t keycode, int32_t textchar) {
    return method<h_box_key_method>(box, "key")(box, view().handle(), keycode, 0, textchar);
  }

  std::vector<std::string> sent;  // "OUTLET: SELECTOR ARGS", in order
  int modified = 0;
  int redraws = 0;
};

}  // namespace numberui
