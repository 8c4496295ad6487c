// Patcher views: each view's rectangles of the boxes, mouse gestures with drag-delta
// mode, keyboard focus and the routing of keystrokes. Painting a view is in
// view_paint.cpp, the editor in editor.cpp.
//
// Rectangles: view 1 is the patching view and shows each box at its patching_rect. Any
// other view takes a copy of the patching_rect the first time it deals with a box and
// keeps its own from then on (propose_rect in that view changes only that copy).
//
// Sections: the view's C handle and its messages; View (rectangles); mouse; focus and
// keys.
#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_set>

#include "patch/patch.hpp"

namespace host {
namespace detail {
namespace {

void *view_imp(void *self, h_symbol *s, void *a, void *b, void *, void *);
h_err view_typed(void *self, h_symbol *s, int64_t, h_atom *);
void *view_getobj(void *self, h_symbol *name);
void view_destroy(void *self) {
  delete static_cast<h_view *>(self);
}

// Every live view, so that a box going away is forgotten by all of them.
std::unordered_set<View::Impl *> &live_views() {
  static auto *s = new std::unordered_set<View::Impl *>;
  return *s;
}

h_class *view_class() {
  static h_class *c = [] {
    HostClassOps ops;
    ops.imp = view_imp;
    ops.typed = view_typed;
    ops.getobj = view_getobj;
    ops.destroy = view_destroy;
    return host_class_new("patcherview", ops);
  }();
  return c;
}

View *live_view(void *self) {
  if (!is_live_object(self) || object_class(self) != view_class()) return nullptr;
  return static_cast<h_view *>(self)->view;
}

// "inserttext" (a: the box, b: the text) opens or extends an edit; "endeditbox" ends it.
void *view_imp(void *self, h_symbol *s, void *a, void *b, void *, void *) {
  View *v = live_view(self);
  if (!v || !s) return nullptr;
  if (s == common().s_inserttext) {
    if (is_box(a)) editor_insert(*v, static_cast<h_box *>(a), static_cast<const char *>(b));
  } else if (s == common().s_endeditbox) {
    v->end_edit();
  }
  return nullptr;
}

h_err view_typed(void *self, h_symbol *s, int64_t, h_atom *) {
  View *v = live_view(self);
  if (!v || s != common().s_endeditbox) return H_ERR_GENERIC;
  v->end_edit();
  return H_ERR_NONE;
}

void *view_getobj(void *self, h_symbol *name) {
  View *v = live_view(self);
  if (!v || name != common().s_editbox) return nullptr;
  return v->editing();
}

}  // namespace

View *view_of(h_view *v) {
  return live_view(v);
}

void forget_in_views(h_box *box) {
  for (View::Impl *v : live_views()) v->forget(box);
}

}  // namespace detail

// ---- View ------------------------------------------------------------------------------

void View::Impl::forget(h_box *box) {
  rects.erase(box);
  painted.erase(box);
  if (focus == box) focus = nullptr;
  if (edit == box) {
    if (h_textfield *tf = detail::textfield_of(box)) tf->editview = nullptr;
    edit = nullptr;
    cursor = 0;
  }
}

void View::Impl::touch(h_box *box) {
  if (h_boxstate *st = detail::box_state(box)) st->last_view = number;
}

View::View(Patcher &p, int number) : impl_(std::make_unique<Impl>(p)) {
  impl_->self = this;
  impl_->number = number;
  impl_->handle = new h_view;
  detail::init_object(&impl_->handle->ob, detail::view_class());
  impl_->handle->view = this;
  detail::live_views().insert(impl_.get());
}

View::~View() {
  detail::live_views().erase(impl_.get());
  if (h_textfield *tf = detail::textfield_of(impl_->edit)) tf->editview = nullptr;
  impl_->handle->view = nullptr;
  object_free(impl_->handle);
}

int View::number() const {
  return impl_->number;
}

h_view *View::handle() {
  return impl_->handle;
}

h_rect View::rect(h_box *box) {
  h_boxstate *st = detail::box_state(box);
  if (!st) return h_rect{0, 0, 0, 0};
  if (impl_->number == 1) return st->rect;
  return impl_->rects.try_emplace(box, st->rect).first->second;
}

h_rect View::propose_rect(h_box *box, h_rect r) {
  h_boxstate *st = detail::box_state(box);
  if (!st) return h_rect{0, 0, 0, 0};
  const h_rect old = rect(box);
  if (h_method fn = detail::box_method(box, "oksize"))
    reinterpret_cast<h_box_oksize_method>(fn)(box, &r);
  // What the box answers is kept where it makes sense: finite, sizes not negative.
  double *parts[4] = {&r.x, &r.y, &r.width, &r.height};
  const double was[4] = {old.x, old.y, old.width, old.height};
  for (int i = 0; i < 4; ++i) {
    if (!std::isfinite(*parts[i])) *parts[i] = was[i];
    if (i >= 2 && *parts[i] < 0) *parts[i] = 0;
  }
  if (impl_->number != 1) {
    impl_->rects[box] = r;
    detail::mark_for_paint(box);
    return r;
  }
  // In the patching view the rectangle is the box's patching_rect attribute.
  h_attr *attr = detail::find_attr(object_class(box), detail::common().s_patching_rect);
  if (!attr) {
    st->rect = r;
    detail::rect_changed(box);
    return r;
  }
  h_atom atoms[4];
  for (int i = 0; i < 4; ++i) atom_setfloat(&atoms[i], *parts[i]);
  detail::attr_set(box, attr, 4, atoms);
  return rect(box);
}

// ---- Mouse -----------------------------------------------------------------------------

void View::mouse_down(h_box *box, h_point pt, int64_t mods) {
  h_boxstate *st = detail::box_state(box);
  if (!st) return;
  impl_->touch(box);
  st->dragdelta = false;  // a new gesture; the box turns the mode on if it wants it
  if (h_method fn = detail::box_method(box, "mousedown"))
    reinterpret_cast<h_box_mouse_method>(fn)(box, impl_->handle, pt, mods);
}

void View::mouse_drag(h_box *box, h_point delta, int64_t mods) {
  h_boxstate *st = detail::box_state(box);
  if (!st) return;
  impl_->touch(box);
  if (!st->dragdelta) return;
  if (h_method fn = detail::box_method(box, "mousedragdelta"))
    reinterpret_cast<h_box_mouse_method>(fn)(box, impl_->handle, delta, mods);
}

void View::mouse_up(h_box *box, h_point pt, int64_t mods) {
  h_boxstate *st = detail::box_state(box);
  if (!st) return;
  impl_->touch(box);
  if (h_method fn = detail::box_method(box, "mouseup"))
    reinterpret_cast<h_box_mouse_method>(fn)(box, impl_->handle, pt, mods);
  if ((st = detail::box_state(box))) st->dragdelta = false;
}

// ---- Focus and keys ----------------------------------------------------------------------

void View::focus(h_box *box) {
  if (box && !detail::box_state(box)) return;
  h_box *old = impl_->focus;
  if (old == box) return;
  impl_->focus = nullptr;
  if (old) {
    if (h_method fn = detail::box_method(old, "focuslost"))
      reinterpret_cast<h_box_focus_method>(fn)(old, impl_->handle);
    // An edit of the box that loses focus ends with it (the box may have ended it).
    if (impl_->edit == old) end_edit();
  }
  if (!box || !detail::box_state(box)) return;
  impl_->touch(box);
  impl_->focus = box;
  if (h_method fn = detail::box_method(box, "focusgained"))
    reinterpret_cast<h_box_focus_method>(fn)(box, impl_->handle);
}

h_box *View::focused() {
  return impl_->focus;
}

void View::key(h_box *box, int32_t keycode, int32_t mods, int32_t textchar) {
  if (!detail::box_state(box)) return;
  impl_->touch(box);
  if (impl_->edit == box) {
    int64_t take = 1;
    if (h_method fn = detail::box_method(box, "keyfilter"))
      take = reinterpret_cast<h_box_keyfilter_method>(fn)(box, impl_->handle, &keycode, &mods,
                                                          &textchar);
    // The filter may have ended the edit itself (Tab, cancel).
    if (take && impl_->edit == box) detail::editor_key(*this, keycode, mods, textchar);
    return;
  }
  if (h_method fn = detail::box_method(box, "key"))
    reinterpret_cast<h_box_key_method>(fn)(box, impl_->handle, keycode, mods, textchar);
}

}  // namespace host
