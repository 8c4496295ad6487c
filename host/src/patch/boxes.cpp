// Boxes: the attributes every box class gets (rectangle, font, style), the box header's
// host state from creation to release, redraw requests, drag-delta mode, focus requests,
// fonts, the host's own notification handling, and the box_* calls of embed.hpp.
//
// Sections: storing rectangles and fonts; attribute accessors (the table of box-state
// attributes); the C API; the C++ interface.
#include <cmath>
#include <iterator>
#include <unordered_set>
#include <utility>

#include "draw/draw.hpp"
#include "patch/patch.hpp"

namespace host::detail {
namespace {

std::unordered_set<const h_boxstate *> &live_states() {
  static auto *s = new std::unordered_set<const h_boxstate *>;
  return *s;
}

h_symbol *default_fontname() {
  return gensym(render::kDefaultFontFamily);
}

// Frees the text field and the state record; the box no longer points at them.
void destroy_state(h_boxstate *st) {
  live_states().erase(st);
  if (st->textfield) object_free(st->textfield);
  delete st;
}

// Stores as many of the four rectangle components as AV holds, in x, y, width, height
// order. Components that are not finite numbers are refused; sizes never go negative.
void store_rect(h_rect &r, int64_t ac, const h_atom *av) {
  double *parts[4] = {&r.x, &r.y, &r.width, &r.height};
  for (int64_t i = 0; i < ac && i < 4; ++i) {
    const int64_t type = atom_gettype(av + i);
    if (type != ATOM_LONG && type != ATOM_FLOAT) continue;
    const double v = atom_getfloat(av + i);
    if (!std::isfinite(v)) continue;
    *parts[i] = (i >= 2 && v < 0) ? 0 : v;
  }
}

bool store_fontsize(h_boxstate &st, const h_atom *a) {
  const int64_t type = atom_gettype(a);
  if (type != ATOM_LONG && type != ATOM_FLOAT) return false;
  const double v = atom_getfloat(a);
  if (!std::isfinite(v) || v <= 0) return false;
  st.fontsize = v;
  return true;
}

// Font faces are 0 plain, 1 bold, 2 italic, 3 both; other numbers are clamped.
void store_fontface(h_boxstate &st, const h_atom *a) {
  const int64_t type = atom_gettype(a);
  if (type != ATOM_LONG && type != ATOM_FLOAT) return;
  const int64_t v = atom_getlong(a);
  st.fontface = v < 0 ? 0 : (v > 3 ? 3 : v);
}

// ---- Attribute accessors -------------------------------------------------------------

h_err one_atom(int64_t *ac, h_atom **av) {
  if (!ac || !av) return H_ERR_INVALID_PTR;
  return atom_alloc(ac, av, nullptr);
}

h_err get_rect(void *x, h_attr *, int64_t *ac, h_atom **av) {
  h_boxstate *st = box_state(x);
  if (!st || !ac || !av) return H_ERR_INVALID_PTR;
  if (atom_alloc_array(4, ac, av, nullptr) != H_ERR_NONE) return H_ERR_OUT_OF_MEM;
  atom_setfloat(*av + 0, st->rect.x);
  atom_setfloat(*av + 1, st->rect.y);
  atom_setfloat(*av + 2, st->rect.width);
  atom_setfloat(*av + 3, st->rect.height);
  *ac = 4;
  return H_ERR_NONE;
}

h_err set_rect(void *x, h_attr *, int64_t ac, h_atom *av) {
  h_boxstate *st = box_state(x);
  if (!st || (ac > 0 && !av)) return H_ERR_INVALID_PTR;
  store_rect(st->rect, ac, av);
  rect_changed(static_cast<h_box *>(x));
  return H_ERR_NONE;
}

// The attributes whose one value the host keeps in the box's state, in the order they are
// added: the name, the type, whether only classes with the font attributes have it, its
// default, and how the state gives its atom and takes one (a value it cannot take is
// ignored).
struct StateAttr {
  const char *name;
  h_symbol *h_common_symbols::*type;
  bool font;
  h_atom (*fallback)();
  h_atom (*get)(const h_boxstate &st);
  void (*set)(h_boxstate &st, const h_atom *a);
};

h_atom symbol_atom(h_symbol *s) {
  h_atom a;
  atom_setsym(&a, s);
  return a;
}

const StateAttr kStateAttrs[] = {
    {"fontname", &h_common_symbols::s_symbol, true, [] { return symbol_atom(default_fontname()); },
     [](const h_boxstate &st) {
       return symbol_atom(st.fontname ? st.fontname : default_fontname());
     },
     [](h_boxstate &st, const h_atom *a) {
       if (atom_gettype(a) == ATOM_SYM) st.fontname = atom_getsym(a);
     }},
    {"fontsize", &h_common_symbols::s_float64, true,
     [] { return host::float_atom(host::render::kDefaultFontSize); },
     [](const h_boxstate &st) { return host::float_atom(st.fontsize); },
     [](h_boxstate &st, const h_atom *a) { store_fontsize(st, a); }},
    {"fontface", &h_common_symbols::s_long, true, [] { return host::long_atom(0); },
     [](const h_boxstate &st) { return host::long_atom(st.fontface); },
     [](h_boxstate &st, const h_atom *a) { store_fontface(st, a); }},
    {"style", &h_common_symbols::s_symbol, false, [] { return symbol_atom(common().s_empty); },
     [](const h_boxstate &st) { return symbol_atom(st.style ? st.style : common().s_empty); },
     [](h_boxstate &st, const h_atom *a) {
       if (atom_gettype(a) == ATOM_SYM) st.style = atom_getsym(a);
     }},
};

// The accessors of row ROW of the table.
template <size_t Row>
h_err get_state(void *x, h_attr *, int64_t *ac, h_atom **av) {
  h_boxstate *st = box_state(x);
  if (!st || one_atom(ac, av) != H_ERR_NONE) return H_ERR_INVALID_PTR;
  **av = kStateAttrs[Row].get(*st);
  *ac = 1;
  return H_ERR_NONE;
}

template <size_t Row>
h_err set_state(void *x, h_attr *, int64_t ac, h_atom *av) {
  h_boxstate *st = box_state(x);
  if (!st) return H_ERR_INVALID_PTR;
  if (ac > 0 && av) kStateAttrs[Row].set(*st, av);
  return H_ERR_NONE;
}

// Adds a field-less attribute served by the accessors, saved with the patcher. SIZE is
// the fixed count of an array attribute, 0 for a scalar.
h_attr *add_box_attr(h_class *c, const char *name, h_symbol *type, h_attr_getter getter,
                     h_attr_setter setter, int64_t size = 0) {
  h_attr *a = attribute_new(name, type, 0, reinterpret_cast<h_method>(getter),
                            reinterpret_cast<h_method>(setter));
  a->size = size;
  class_addattr(c, a);
  class_attr_addattr_format(c, name, "save", common().s_long, 0, "l", int64_t{1});
  return a;
}

// Adds the table's attributes to C, the font ones only when FLAGS ask for them.
template <size_t... Rows>
void add_state_attrs(h_class *c, int64_t flags, std::index_sequence<Rows...>) {
  const h_common_symbols &cs = common();
  const auto add = [&](const StateAttr &row, h_attr_getter getter, h_attr_setter setter) {
    if (row.font && !(flags & BOXCLASS_FLAG_FONTATTR)) return;
    set_meta(add_box_attr(c, row.name, cs.*row.type, getter, setter), cs.s_default,
             {row.fallback()});
  };
  (add(kStateAttrs[Rows], &get_state<Rows>, &set_state<Rows>), ...);
}

// Reads the creation dictionary among the creation arguments into the state, so that
// the box has its rectangle and font before the attribute processing runs.
void read_creation_args(h_box *x, h_boxstate &st, int64_t ac, h_atom *av) {
  h_common_symbols &cs = common();
  if (h_attr *a = find_attr(object_class(x), cs.s_patching_rect)) {
    if (const MetaValue *m = find_meta(a, cs.s_default))
      store_rect(st.rect, static_cast<int64_t>(m->value.size()), m->value.data());
  }
  if (ac > INT16_MAX) ac = INT16_MAX;
  h_dictionary *d = object_dictionaryarg(ac, av);
  if (!d) return;
  int64_t n = 0;
  h_atom *items = nullptr;
  if (dictionary_getatoms(d, cs.s_patching_rect, &n, &items) == H_ERR_NONE)
    store_rect(st.rect, n, items);
  h_symbol *name = nullptr;
  if (dictionary_getsym(d, cs.s_fontname, &name) == H_ERR_NONE && name) st.fontname = name;
  if (dictionary_getatoms(d, cs.s_fontsize, &n, &items) == H_ERR_NONE && n > 0)
    store_fontsize(st, items);
  if (dictionary_getatoms(d, cs.s_fontface, &n, &items) == H_ERR_NONE && n > 0)
    store_fontface(st, items);
  // A legacy dictionary names the patcher the box goes into.
  void *parent = nullptr;
  if (!st.patcher && dictionary_getobject(d, cs.s_parentpatcher, &parent) == H_ERR_NONE &&
      is_patcher_handle(parent))
    st.patcher = static_cast<h_patcher *>(parent)->patcher->impl();
}

// What an inspector shows of the attributes every box has: their labels and categories,
// and the names of the font faces.
void label_box_attrs(h_class *c) {
  const h_common_symbols &cs = common();
  static const struct {
    const char *name, *label, *category;
  } kLabels[] = {
      {"patching_rect", "Patching Rectangle", "Box"},
      {"fontname", "Font Name", "Font"},
      {"fontsize", "Font Size", "Font"},
      {"fontface", "Font Face", "Font"},
      {"style", "Style", "Box"},
  };
  for (const auto &l : kLabels) {
    if (!find_attr(c, sym(l.name))) continue;
    class_attr_addattr_format(c, l.name, "label", cs.s_symbol, 0, "s", gensym_tr(l.label));
    class_attr_addattr_format(c, l.name, "category", cs.s_symbol, 0, "s", gensym_tr(l.category));
  }
  if (!find_attr(c, cs.s_fontface)) return;
  std::vector<h_atom> faces;
  for (const char *face : {"Regular", "Bold", "Italic", "Bold Italic"})
    faces.push_back(symbol_atom(gensym_tr(face)));
  set_meta(find_attr(c, cs.s_fontface), sym("enumvals"), std::move(faces));
}

}  // namespace

h_boxstate *box_state(const void *x) {
  if (!is_box(x)) return nullptr;
  return static_cast<const h_box *>(x)->b_state;
}

Creation &creation() {
  static Creation c;
  return c;
}

bool is_live_state(const h_boxstate *st) {
  return st && live_states().count(st) != 0;
}

void release_orphan_state(h_boxstate *st) {
  if (!is_live_state(st)) return;
  if (st->textfield) st->textfield->owner = nullptr;
  destroy_state(st);
}

void clear_mark(h_box *box) {
  if (h_boxstate *st = box_state(box)) st->marked = false;
}

void mark_state(h_box *box, h_boxstate *st) {
  st->marked = true;
  if (st->queued || !st->patcher) return;
  std::vector<h_box *> &changed = st->patcher->changed;
  // A list nobody takes (a script without a window) holds only boxes that still live.
  if (changed.size() >= 64 && changed.size() >= 2 * st->patcher->names.size())
    std::erase_if(changed, [p = st->patcher](h_box *b) { return !p->entry_of(b); });
  st->queued = true;
  changed.push_back(box);
}

void mark_for_paint(h_box *box) {
  if (h_boxstate *st = box_state(box)) mark_state(box, st);
}

// The geometry generation (host::geometry_generation).
uint64_t &geometry_counter() {
  static uint64_t n = 0;
  return n;
}

void rect_changed(h_box *box) {
  ++geometry_counter();
  mark_for_paint(box);
}

h_method box_method(const void *box, const char *name) {
  if (!is_live_object(box)) return nullptr;
  const MethodObject *m = find_method(object_class(box), sym(name));
  return m && m->info.code == ARG_DIRECT ? m->info.fn : nullptr;
}

}  // namespace host::detail

using host::detail::box_state;
using host::detail::common;

// ---- The C API ---------------------------------------------------------------------------

h_err jbox_initclass(h_class *c, int64_t flags) {
  if (!c) return H_ERR_INVALID_PTR;
  using namespace host::detail;
  // The host reads and writes the box header at the start of every box: a record too small
  // for it would be written past its end.
  if (c->size < static_cast<int64_t>(sizeof(h_box))) {
    warn_misuse(class_text(c) + ": its record is " + std::to_string(c->size) +
                " bytes, smaller than the box header it must start with (h_box, " +
                std::to_string(sizeof(h_box)) + " bytes); the class is not registered");
    c->refused = true;
    return H_ERR_GENERIC;
  }
  h_common_symbols &cs = common();
  c->is_box = true;
  add_box_attr(c, "patching_rect", cs.s_float64, get_rect, set_rect, 4);
  class_attr_addattr_format(c, "patching_rect", "default", cs.s_float64, 0, "ffff", 0.0, 0.0, 50.0,
                            24.0);
  add_state_attrs(c, flags, std::make_index_sequence<std::size(kStateAttrs)>());
  label_box_attrs(c);
  return H_ERR_NONE;
}

h_err jbox_new(h_box *x, int64_t flags, int64_t ac, h_atom *av) {
  using namespace host::detail;
  if (!is_box(x)) return H_ERR_INVALID_PTR;
  if (x->b_state) return H_ERR_GENERIC;  // set up once
  auto *st = new h_boxstate;
  live_states().insert(st);
  st->flags = flags;
  st->fontname = default_fontname();
  st->fontsize = host::render::kDefaultFontSize;
  st->patcher = creation().patcher;
  st->classname = creation().name ? creation().name : object_classname(x);
  x->b_state = st;
  read_creation_args(x, *st, ac, av);
  if (flags & BOX_FLAG_TEXTFIELD) st->textfield = textfield_new(x);
  return H_ERR_NONE;
}

void jbox_ready(h_box *x) {
  h_boxstate *st = box_state(x);
  if (!st) return;
  st->ready = true;
  host::detail::mark_state(x, st);  // drawn at the next paint of its view
}

void jbox_free(h_box *x) {
  using namespace host::detail;
  h_boxstate *st = box_state(x);
  if (!st) return;
  if (st->patcher)
    st->patcher->forget(x);
  else
    forget_in_views(x);
  free_outlets(x);
  if (live_box_slot(x) == x) live_box_slot(x) = kEmptySlot;
  x->b_state = nullptr;
  if (st->textfield) st->textfield->owner = nullptr;
  destroy_state(st);
}

namespace {

[[gnu::noinline]] void redraw_checked(h_box *x) {
  h_boxstate *st = box_state(x);
  if (!st) return;
  host::detail::live_box_slot(x) = x;
  host::detail::mark_state(x, st);
  host::detail::notify_redraw(x);
}

}  // namespace

void jbox_redraw(h_box *x) {
  // The common case first, in a few instructions and without a stack frame: a box found
  // in the cache of live boxes with their state, listed among its patcher's changes
  // already, and nobody to tell.
  if (host::detail::live_box_slot(x) != x || host::detail::hearing_redraw) [[unlikely]] {
    redraw_checked(x);
    return;
  }
  h_boxstate *st = x->b_state;
  if (!st->queued) [[unlikely]] {
    host::detail::mark_state(x, st);
    return;
  }
  st->marked = true;
}

h_textfield *jbox_get_textfield(void *x) {
  h_boxstate *st = box_state(x);
  return st ? st->textfield : nullptr;
}

void jbox_set_mousedragdelta(void *x, int64_t on) {
  h_boxstate *st = box_state(x);
  if (!st) return;
  // Only boxes made with BOX_FLAG_MOUSEDRAGDELTA may use the mode; turning it off is
  // always allowed.
  st->dragdelta = on != 0 && (st->flags & BOX_FLAG_MOUSEDRAGDELTA) != 0;
}

void jbox_grabfocus(h_box *x) {
  h_boxstate *st = box_state(x);
  if (!st || !st->patcher || !st->patcher->self) return;
  st->patcher->self->view(st->last_view > 0 ? st->last_view : 1).focus(x);
}

h_err jbox_get_rect_for_view(void *x, h_view *view, h_rect *r) {
  h_boxstate *st = box_state(x);
  if (!st || !r) return H_ERR_INVALID_PTR;
  host::View *v = host::detail::view_of(view);
  *r = v ? v->rect(static_cast<h_box *>(x)) : st->rect;
  return H_ERR_NONE;
}

h_symbol *jbox_get_fontname(void *x) {
  h_boxstate *st = box_state(x);
  return st && st->fontname ? st->fontname : gensym(host::render::kDefaultFontFamily);
}

double jbox_get_fontsize(void *x) {
  h_boxstate *st = box_state(x);
  return st ? st->fontsize : host::render::kDefaultFontSize;
}

int64_t jbox_get_font_weight(void *x) {
  h_boxstate *st = box_state(x);
  return st && (st->fontface & 1) ? JFONT_WEIGHT_BOLD : JFONT_WEIGHT_NORMAL;
}

int64_t jbox_get_font_slant(void *x) {
  h_boxstate *st = box_state(x);
  return st && (st->fontface & 2) ? JFONT_SLANT_ITALIC : JFONT_SLANT_NORMAL;
}

h_err jbox_notify(h_box *x, h_symbol *s, h_symbol *msg, void *sender, void *data) {
  using namespace host::detail;
  if (!box_state(x)) return H_ERR_NONE;
  h_common_symbols &cs = common();
  if (msg != cs.s_attr_modified || !is_live_object(data)) return H_ERR_NONE;
  // The rectangle, the font and every attribute the class marks with "paint" change
  // what the box looks like: it is painted again at the next draw.
  auto *attr = static_cast<h_attr *>(data);
  h_symbol *name = attr_getname(attr);
  static h_symbol *const s_paint = sym("paint");  // interned once: every set comes here
  const std::vector<h_atom> *paint = host::attr_meta(attr, s_paint);
  const bool paints = paint && !paint->empty() && atom_getlong(paint->data()) != 0;
  if (paints || name == cs.s_patching_rect || name == cs.s_fontname || name == cs.s_fontsize ||
      name == cs.s_fontface)
    mark_for_paint(x);
  return H_ERR_NONE;
}

h_patcher *jbox_get_patcher(void *x) {
  h_boxstate *st = box_state(x);
  return st && st->patcher ? st->patcher->handle : nullptr;
}

h_graphics *patcherview_get_jgraphics(h_view *view) {
  host::View *v = host::detail::view_of(view);
  return v ? v->impl()->graphics : nullptr;
}

h_patcher *patcherview_get_patcher(h_view *view) {
  host::View *v = host::detail::view_of(view);
  return v ? v->impl()->patcher.handle() : nullptr;
}

// ---- The C++ interface -----------------------------------------------------------------

namespace host {

uint64_t geometry_generation() {
  return detail::geometry_counter();
}

int box_outlet_count(h_box *box) {
  return detail::is_box(box) ? detail::outlet_count(box) : 0;
}

// A box's one inlet is its first inlet, the box itself; a box that sets none (a
// comment) has no inlet.
int box_inlet_count(h_box *box) {
  return detail::is_box(box) && box->b_firstin ? 1 : 0;
}

bool box_takes_focus(h_box *box) {
  h_boxstate *st = box_state(box);
  return st && (st->flags & BOX_FLAG_FOCUS) != 0;
}

h_symbol *box_classname(h_box *box) {
  h_boxstate *st = box_state(box);
  if (st && st->classname) return st->classname;
  return detail::is_box(box) ? object_classname(box) : nullptr;
}

h_class *box_class(h_box *box) {
  return detail::is_box(box) ? object_class(box) : nullptr;
}

bool box_needs_paint(h_box *box) {
  h_boxstate *st = detail::box_state(box);
  return st && st->marked;
}

bool box_opaque(h_box *box) {
  char c = 0;
  return detail::is_box(box) && detail::char_flag(box, detail::common().s_opaque, &c) && c != 0;
}

bool box_dragdelta(h_box *box) {
  h_boxstate *st = box_state(box);
  return st && st->dragdelta;
}

h_textfield *box_textfield(h_box *box) {
  return jbox_get_textfield(box);
}

}  // namespace host
