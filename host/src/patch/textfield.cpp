// Text fields: the editable text a box with BOX_FLAG_TEXTFIELD owns, its margins and
// behaviour flags, and the messages it answers ("settext", "getptr", "createfont", the
// "editview" attribute). Its char flags (s_numeric, s_integer) live in its host record.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "patch/patch.hpp"

namespace host::detail {
namespace {

// Declared ahead because the functions form a ring: textfield_imp needs as_textfield, which
// compares against textfield_class, which in turn stores textfield_imp.
h_textfield *as_textfield(void *self);

// Dispatches on the message name; only "settext" reads an argument, and an unknown name, like a
// dead or foreign object, answers null.
void *textfield_imp(void *self, h_symbol *s, void *a, void *, void *, void *) {
  h_textfield *tf = as_textfield(self);
  if (!tf || !s) return nullptr;
  const std::string_view name = s->s_name;
  if (name == "settext") {
    textfield_settext(tf, static_cast<const char *>(a));
    return nullptr;
  }
  // The pointer leads into the field's own string, so it holds only until the text next changes or
  // the field is destroyed.
  if (name == "getptr") return const_cast<char *>(tf->text.c_str());
  if (name == "createfont") {
    // The font is made anew at each call from the owner box's current settings, and nothing here
    // keeps it.
    h_box *box = tf->owner;
    return jfont_create(jbox_get_fontname(box)->s_name, jbox_get_font_slant(box),
                        jbox_get_font_weight(box), jbox_get_fontsize(box));
  }
  return nullptr;
}

void *textfield_getobj(void *self, h_symbol *name) {
  h_textfield *tf = as_textfield(self);
  if (!tf || !name) return nullptr;
  if (std::string_view(name->s_name) == "editview") return tf->editview;
  return nullptr;
}

// Pairs with the new in textfield_new. The cast relies on the object header sitting at the very
// start of h_textfield.
void textfield_destroy(void *self) {
  delete static_cast<h_textfield *>(self);
}

// Built once, on first use; as_textfield recognises fields by comparing with this one pointer.
h_class *textfield_class() {
  static h_class *c = [] {
    HostClassOps ops;
    ops.imp = textfield_imp;
    ops.getobj = textfield_getobj;
    ops.destroy = textfield_destroy;
    return host_class_new("textfield", ops);
  }();
  return c;
}

// Liveness is tested first, so the class is looked up only for a live object.
h_textfield *as_textfield(void *self) {
  if (!is_live_object(self) || object_class(self) != textfield_class()) return nullptr;
  return static_cast<h_textfield *>(self);
}

}  // namespace

// Sets only the field's link to its box; the box state's textfield pointer, which textfield_of
// reads, is left to the caller.
h_textfield *textfield_new(h_box *box) {
  auto *tf = new h_textfield;
  init_object(&tf->ob, textfield_class());
  tf->owner = box;
  return tf;
}

h_textfield *textfield_of(const void *box) {
  h_boxstate *st = box_state(box);
  return st ? st->textfield : nullptr;
}

// Null text empties the field. Only a null tf is caught here, so callers pass a field already
// known to be live.
void textfield_settext(h_textfield *tf, const char *text) {
  if (!tf) return;
  tf->text = text ? text : "";
  // Inside the box's own paint no mark is needed, since paint_at draws the text afterwards.
  if (h_boxstate *st = box_state(tf->owner); st && !st->painting) mark_state(tf->owner, st);
  // An edit of the field goes on with the new text; its cursor stays inside it. Until
  // something is typed or pasted again, ending the edit commits nothing.
  View *v = view_of(tf->editview);
  // The view may be editing another box, whose cursor must stay untouched.
  if (v && v->impl()->edit == tf->owner) {
    v->impl()->box_set_text = true;
    for (size_t *at : {&v->impl()->cursor, &v->impl()->anchor}) {
      size_t &cursor = *at;
      // Offsets count bytes, so after clamping they step back off UTF-8 continuation bytes: in the
      // 4-byte "abé", 3 falls inside the last character and becomes 2, while 9 becomes 4, where
      // the terminating zero stops the loop.
      cursor = std::min(cursor, tf->text.size());
      while (cursor > 0 && (static_cast<unsigned char>(tf->text[cursor]) & 0xC0) == 0x80) --cursor;
    }
  }
}

h_textfield *textfield_checked(void *p) {
  return as_textfield(p);
}

// A flag that can't be found counts as off.
bool textfield_flag_on(h_textfield *tf, h_symbol *name) {
  char c = 0;
  return tf && char_flag(tf, name, &c) && c != 0;
}

}  // namespace host::detail

// A text field the API may touch: a live one, or null.
static h_textfield *as_textfield_checked(h_textfield *tf) {
  return host::detail::textfield_checked(tf);
}

// ---- The C API ---------------------------------------------------------------------------

#define TF_SETTER(fn, field)                                           \
  void fn(h_textfield *tf, int64_t on) {                               \
    if (h_textfield *t = as_textfield_checked(tf)) t->field = on != 0; \
  }
// Answers exactly 1 or 0, and 0 for a field that fails the check.
#define TF_GETTER(fn, field)                   \
  int64_t fn(h_textfield *tf) {                \
    h_textfield *t = as_textfield_checked(tf); \
    return t && t->field ? 1 : 0;              \
  }

TF_SETTER(textfield_set_noactivate, noactivate)
TF_SETTER(textfield_set_editonclick, editonclick)
TF_SETTER(textfield_set_wordwrap, wordwrap)
TF_SETTER(textfield_set_useellipsis, useellipsis)
TF_SETTER(textfield_set_wantsreturn, wantsreturn)
TF_SETTER(textfield_set_wantstab, wantstab)
TF_SETTER(textfield_set_autoscroll, autoscroll)
TF_GETTER(textfield_get_noactivate, noactivate)
TF_GETTER(textfield_get_editonclick, editonclick)
TF_GETTER(textfield_get_wordwrap, wordwrap)
TF_GETTER(textfield_get_useellipsis, useellipsis)
TF_GETTER(textfield_get_wantsreturn, wantsreturn)
TF_GETTER(textfield_get_wantstab, wantstab)
TF_GETTER(textfield_get_autoscroll, autoscroll)

void textfield_set_textmargins(h_textfield *tf, double left, double top, double right,
                               double bottom) {
  h_textfield *t = as_textfield_checked(tf);
  if (!t) return;
  // The order matches inner_rect: margins 4, 2, 6, 2 in a box 100 wide leave text 90 wide starting
  // at x = 4.
  const double given[4] = {left, top, right, bottom};
  // Margins are sizes: a negative or non-finite one counts as none.
  for (int i = 0; i < 4; ++i)
    t->margins[i] = std::isfinite(given[i]) && given[i] > 0 ? given[i] : 0;
}

// Any output pointer may be null; the others are written even for a dead field, as zeros.
void textfield_get_textmargins(h_textfield *tf, double *left, double *top, double *right,
                               double *bottom) {
  h_textfield *t = as_textfield_checked(tf);
  double *out[4] = {left, top, right, bottom};
  for (int i = 0; i < 4; ++i)
    if (out[i]) *out[i] = t ? t->margins[i] : 0;
}

h_box *textfield_get_owner(h_textfield *tf) {
  h_textfield *t = as_textfield_checked(tf);
  return t ? t->owner : nullptr;
}

// ---- The C++ interface -----------------------------------------------------------------

namespace host {

// Returns a copy, which outlasts later edits, unlike the pointer from "getptr".
std::string textfield_text(h_textfield *tf) {
  h_textfield *t = detail::textfield_checked(tf);
  return t ? t->text : std::string();
}

std::vector<std::pair<h_symbol *, int>> textfield_flags(h_textfield *tf) {
  return detail::char_flags(tf);
}

}  // namespace host
