// Test support for the number box's text, drawing, mouse and keyboard tests: the shared
// recording fixture with helpers that ask a box for its text, paint it and press keys.
#pragma once

#include <string>

#include "tests/support/support.hpp"

namespace numberui {

using support::record;

// A double in the shortest text that reads back the same, with ".0" after a whole
// number (as boxhost prints floats).
inline std::string shortest(double f) {
  h_atom a;
  atom_setfloat(&a, f);
  return support::text(a);
}

// The recording fixture with the helpers the drawing, mouse and keyboard tests use.
class BoxTest : public support::RecordingTest {
 protected:
  host::View &view() { return patcher->current_view(); }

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

  int64_t key(h_box *box, int32_t keycode, int32_t textchar) {
    return method<h_box_key_method>(box, "key")(box, view().handle(), keycode, 0, textchar);
  }
};

}  // namespace numberui
