// A tiny box class, "probe", that the host tests register themselves to watch what the
// host does to a box that is not the number box: which methods it calls, in what order,
// with what arguments. It logs every call and paints itself a solid colour.
#pragma once

#include <string>
#include <vector>

#include "host/host.h"
#include "tests/support/support.hpp"

namespace probe {

// One probe box.
struct Box {
  h_box box;
  h_view *last_view;   // the view of the last call that named one
  char drag_on_press;  // mousedown turns drag-delta mode on
  char enter_ends;     // enter sends "endeditbox" to the view again
  int64_t enters;      // how many times enter ran
};

// What the probes were asked to do, one line a call, in order.
inline std::vector<std::string> &log() {
  static std::vector<std::string> lines;
  return lines;
}

inline std::string num(double v) {
  char text[64];
  snprintf(text, sizeof text, "%g", v);
  return text;
}

inline Box *self(void *x) {
  return static_cast<Box *>(x);
}

inline void *probe_new(h_symbol *, int16_t ac, h_atom *av) {
  h_dictionary *d = object_dictionaryarg(ac, av);
  if (!d) return nullptr;
  int64_t n = 0;
  if (dictionary_getlong(d, gensym("fail"), &n) == 0 && n) return nullptr;
  int64_t flags = BOX_FLAG_TEXTFIELD | BOX_FLAG_FOCUS | BOX_FLAG_MOUSEDRAGDELTA;
  dictionary_getlong(d, gensym("boxflags"), &flags);
  h_class *c = class_findbyname(common_symbols_gettable()->s_box, gensym("probe"));
  Box *x = static_cast<Box *>(object_alloc(c));
  jbox_new(&x->box, flags, ac, av);
  x->box.b_firstin = x;
  outlet_new(x, nullptr);
  outlet_new(x, nullptr);
  if (h_textfield *tf = jbox_get_textfield(x))
    object_attr_setchar(tf, common_symbols_gettable()->s_integer, 1);
  attr_dictionary_process(x, d);
  jbox_ready(&x->box);
  return x;
}

inline void probe_free(void *x) {
  jbox_free(&self(x)->box);
}

inline void probe_paint(void *x, h_view *view) {
  self(x)->last_view = view;
  log().push_back("paint");
  h_rect r;
  jbox_get_rect_for_view(x, view, &r);
  h_graphics *g = patcherview_get_jgraphics(view);
  const h_rgba red{1, 0, 0, 1};
  jgraphics_set_source_jrgba(g, &red);
  jgraphics_rectangle_fill_fast(g, 0, 0, r.width, r.height);
}

inline void probe_down(void *x, h_view *view, h_point pt, int64_t mods) {
  self(x)->last_view = view;
  log().push_back("down " + num(pt.x) + " " + num(pt.y) + " " + num(static_cast<double>(mods)));
  if (self(x)->drag_on_press) jbox_set_mousedragdelta(x, 1);
}

inline void probe_drag(void *x, h_view *view, h_point d, int64_t mods) {
  self(x)->last_view = view;
  log().push_back("drag " + num(d.x) + " " + num(d.y));
}

inline void probe_up(void *x, h_view *view, h_point, int64_t) {
  self(x)->last_view = view;
  log().push_back("up");
}

inline int64_t probe_key(void *x, h_view *view, int32_t keycode, int32_t, int32_t textchar) {
  self(x)->last_view = view;
  log().push_back("key " + std::to_string(keycode));
  // A letter opens an edit with itself, as a text box would.
  if (textchar >= 'a' && textchar <= 'z') {
    const char text[2] = {static_cast<char>(textchar), 0};
    object_method_imp(view, common_symbols_gettable()->s_inserttext, x, const_cast<char *>(text),
                      nullptr, nullptr);
  }
  return 1;
}

// Refuses "x"; Tab ends the edit itself and is dropped.
inline int64_t probe_keyfilter(void *x, h_view *view, int32_t *keycode, int32_t *,
                               int32_t *textchar) {
  self(x)->last_view = view;
  log().push_back("filter " + std::to_string(*keycode));
  if (*keycode == KEY_TAB) {
    object_method_typed(view, common_symbols_gettable()->s_endeditbox, 0, nullptr, nullptr);
    return 0;
  }
  return *textchar == 'x' ? 0 : 1;
}

inline void probe_gained(void *x, h_view *view) {
  self(x)->last_view = view;
  log().push_back("gained");
}

inline void probe_lost(void *x, h_view *view) {
  self(x)->last_view = view;
  log().push_back("lost");
}

inline void probe_enter(void *x) {
  Box *b = self(x);
  ++b->enters;
  const char *text = static_cast<const char *>(object_method_imp(
      jbox_get_textfield(x), gensym("getptr"), nullptr, nullptr, nullptr, nullptr));
  log().push_back(std::string("enter ") + (text ? text : "(null)"));
  if (b->enter_ends && b->last_view)
    object_method_typed(b->last_view, common_symbols_gettable()->s_endeditbox, 0, nullptr, nullptr);
}

// Keeps the height at 30 at least.
inline int64_t probe_oksize(void *x, h_rect *r) {
  log().push_back("oksize");
  if (r->height < 30) r->height = 30;
  return 0;
}

inline h_err probe_notify(void *x, h_symbol *s, h_symbol *msg, void *sender, void *data) {
  return jbox_notify(static_cast<h_box *>(x), s, msg, sender, data);
}

// Older saved boxes hold their rectangle's position only.
inline h_err probe_stdargs(h_dictionary *d, h_symbol *, int64_t ac, h_atom *av) {
  if (ac >= 2) {
    h_atom r[4];
    atom_setfloat(&r[0], atom_getfloat(av));
    atom_setfloat(&r[1], atom_getfloat(av + 1));
    atom_setfloat(&r[2], 40);
    atom_setfloat(&r[3], 20);
    dictionary_appendatoms(d, common_symbols_gettable()->s_patching_rect, 4, r);
  }
  return 0;
}

// Registers the class once; later calls do nothing.
inline void register_class() {
  static bool done = [] {
    support::load_number_plugin();
    h_class *c = class_new("probe", reinterpret_cast<h_method>(probe_new),
                           reinterpret_cast<h_method>(probe_free), sizeof(Box), nullptr, ARG_ATOMS);
    class_addflags(c, CLASS_FLAG_NEWDICTIONARY);
    jbox_initclass(c, BOXCLASS_FLAG_FONTATTR | BOXCLASS_FLAG_TEXTFIELD);
    auto add = [c](auto fn, const char *name) {
      class_addmethod(c, reinterpret_cast<h_method>(fn), name, ARG_DIRECT, 0);
    };
    add(probe_paint, "paint");
    add(probe_down, "mousedown");
    add(probe_drag, "mousedragdelta");
    add(probe_up, "mouseup");
    add(probe_key, "key");
    add(probe_keyfilter, "keyfilter");
    add(probe_gained, "focusgained");
    add(probe_lost, "focuslost");
    add(probe_enter, "enter");
    add(probe_oksize, "oksize");
    add(probe_notify, "notify");
    add(probe_stdargs, "stdargs");
    class_register(common_symbols_gettable()->s_box, c);
    return true;
  }();
  (void)done;
}

// A fixture with the plug-in loaded and the probe class registered; the log starts
// empty for every test.
class ProbeTest : public support::PluginTest {
 protected:
  void SetUp() override {
    register_class();
    support::PluginTest::SetUp();
    log().clear();
  }
  Box *make_probe(const std::string &id,
                  const std::vector<std::pair<std::string, std::vector<h_atom>>> &entries = {}) {
    return reinterpret_cast<Box *>(make(id, "probe", entries));
  }
  // The log since the last call, then cleared.
  std::vector<std::string> take_log() {
    std::vector<std::string> out;
    out.swap(log());
    return out;
  }
};

}  // namespace probe
