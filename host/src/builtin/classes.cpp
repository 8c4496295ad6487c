// The host's own box classes, registered by host::register_host_classes: `message`
// (atoms that a click sends from its outlet), `comment` (text on the canvas) and
// `uncreated` (an object box whose class could not be made: it keeps the typed text,
// drawn dashed, and does nothing). They are written against the plug-in API like any
// box class; only their drawing of text uses the host's own text calls.
//
// Sections: the record and its text; drawing and sizing; messages and the mouse;
// attributes; registration.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "draw/draw.hpp"
#include "patch/patch.hpp"

namespace host::detail {
namespace {

enum class Kind { kMessage, kComment, kUncreated };

// One box of any of the three classes.
struct HostBox {
  h_box box;
  Kind kind;
  h_outlet *outlet;            // a message box's one outlet; null for the others
  std::vector<h_atom> *atoms;  // the message (or the uncreated box's text) as atoms
  std::string *text;           // a comment's text
  bool pressed;                // a message box under the pointer's press, drawn darker
  double fitted;               // the width the box last took from its text by itself
  bool grown;                  // made wider to show what is being typed into it
  h_rgba bgcolor;              // a message box's fill
  h_rgba textcolor;            // the text of a message box or a comment
};

h_class *classes[3] = {nullptr, nullptr, nullptr};

// Margins of the text inside the box: left, top, right, bottom. A message box leaves
// room for the notch of its right edge.
constexpr double kMargins[3][4] = {{5, 3, 10, 3}, {2, 2, 2, 2}, {5, 3, 5, 3}};
constexpr double kNotch = 4;           // how far a message box's right edge is cut in
constexpr double kCommentWidth = 400;  // the widest a comment grows by itself
constexpr double kMinWidth = 16;

// What the box holds as text: a comment's text, the others' atoms as words.
std::string whole_text(const HostBox *x) {
  if (x->kind == Kind::kComment) return *x->text;
  return atoms_text(x->atoms->data(), x->atoms->size());
}

// What one box may cost to lay out and draw: at most this many bytes of its text are
// shown (the box keeps it whole); a longer one ends in an ellipsis.
constexpr size_t kShownBytes = 1000;

// The text as drawn and measured.
std::string shown_text(const HostBox *x) {
  std::string text = whole_text(x);
  if (text.size() <= kShownBytes) return text;
  size_t end = kShownBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end) + "\u2026";
}

// The font of X's text.
struct Font {
  const char *family;
  double size;
  int64_t weight, slant;
};
Font font_of(void *x) {
  return Font{jbox_get_fontname(x)->s_name, jbox_get_fontsize(x), jbox_get_font_weight(x),
              jbox_get_font_slant(x)};
}

// The height of one line of X's font, as a number box measures it.
double line_height(void *x) {
  const Font f = font_of(x);
  h_font *font = jfont_create(f.family, f.slant, f.weight, f.size);
  double width = 0, height = 0;
  if (font) {
    jfont_text_measure(font, "M", &width, &height);
    jfont_destroy(font);
  }
  return std::ceil(height - 0.0001);
}

// The width the box needs for its text on one line (a comment: up to kCommentWidth).
double natural_width(HostBox *x) {
  const double *m = kMargins[static_cast<int>(x->kind)];
  const Font f = font_of(x);
  const double w =
      std::ceil(render::text_width(shown_text(x), f.family, f.size, f.weight, f.slant));
  const double need = std::max(kMinWidth, w + m[0] + m[2] + 1);
  return x->kind == Kind::kComment ? std::min(need, kCommentWidth) : need;
}

// The height the box needs at WIDTH: one line, or a comment's wrapped lines.
double needed_height(HostBox *x, double width) {
  const double *m = kMargins[static_cast<int>(x->kind)];
  if (x->kind != Kind::kComment) return line_height(x) + 2 * 4;
  const Font f = font_of(x);
  const double inner = std::max(1.0, width - m[0] - m[2]);
  const std::string text = shown_text(x);
  const double h = render::wrapped_text_height(text.empty() ? " " : text, f.family, f.size,
                                               f.weight, f.slant, inner);
  return std::max(line_height(x), std::ceil(h - 0.0001)) + m[1] + m[3];
}

// The box's size rule, asked whenever its text, its font or its rectangle changes and
// when it is made, so that a box opened from a file is the box that was saved. A box
// whose width is still the one it took from its text (or that has none) takes the width
// of the new text; a width the user gave it stays, though a message or an object box
// never gets narrower than its text and a comment never narrower than kMinWidth. The
// height always follows the text. A width that equals the text's follows the text from
// then on, as it does in a box opened from a file.
void refit(HostBox *x) {
  h_boxstate *st = box_state(x);
  if (!st) return;
  const double natural = natural_width(x);
  double &width = st->rect.width;
  // A box that grew to show what was typed keeps no width of its own either.
  if (width <= 0 || width == x->fitted || x->grown) {
    width = natural;
  } else {
    width = std::max(width, x->kind == Kind::kComment ? kMinWidth : natural);
  }
  x->fitted = natural;
  x->grown = false;
  st->rect.height = needed_height(x, width);
  rect_changed(&x->box);
}

// The text field holds what an edit starts from: the text as shown.
void sync_field(HostBox *x) {
  h_textfield *tf = jbox_get_textfield(x);
  if (!tf || tf->editview) return;  // an open edit is the user's
  textfield_settext(tf, whole_text(x).c_str());
}

bool being_edited(HostBox *x) {
  h_textfield *tf = jbox_get_textfield(x);
  return tf && tf->editview;
}

// ---- Drawing and sizing -----------------------------------------------------------------

void set_rgba(cairo_t *cr, const h_rgba &c) {
  cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

h_rgba mix(const h_rgba &a, const h_rgba &b, double t) {
  return h_rgba{a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t,
                a.blue + (b.blue - a.blue) * t, a.alpha + (b.alpha - a.alpha) * t};
}

void host_box_paint(HostBox *x, h_view *view) {
  h_graphics *g = patcherview_get_jgraphics(view);
  if (!g || !g->cr) return;
  cairo_t *cr = g->cr;
  h_rect r = {0, 0, 0, 0};
  jbox_get_rect_for_view(x, view, &r);
  const double *m = kMargins[static_cast<int>(x->kind)];
  const h_rect inner{m[0], m[1], std::max(0.0, r.width - m[0] - m[2]),
                     std::max(0.0, r.height - m[1] - m[3])};
  const Font f = font_of(x);
  const h_rgba bg = x->bgcolor;
  const h_rgba fg = x->textcolor;
  const h_rgba accent = {0.16, 0.47, 0.92, 1};
  cairo_save(cr);
  cairo_set_line_width(cr, 1);
  switch (x->kind) {
    case Kind::kMessage: {
      // The patching hosts' message shape: the right edge cut in like a flag.
      const double w = r.width - 0.5, h = r.height - 0.5;
      cairo_move_to(cr, 0.5, 0.5);
      cairo_line_to(cr, w, 0.5);
      cairo_line_to(cr, w - kNotch, 0.5 + kNotch);
      cairo_line_to(cr, w - kNotch, h - kNotch);
      cairo_line_to(cr, w, h);
      cairo_line_to(cr, 0.5, h);
      cairo_close_path(cr);
      set_rgba(cr, x->pressed ? mix(bg, accent, 0.55) : bg);
      cairo_fill_preserve(cr);
      set_rgba(cr, x->pressed ? accent : mix(bg, fg, 0.3));
      cairo_stroke(cr);
      break;
    }
    case Kind::kUncreated: {
      // Light, as the host's editor writes dark text into it when it is typed again.
      cairo_rectangle(cr, 0.5, 0.5, std::max(0.0, r.width - 1), std::max(0.0, r.height - 1));
      set_rgba(cr, h_rgba{1, 0.975, 0.97, 1});
      cairo_fill_preserve(cr);
      const double dash[] = {3, 2};
      cairo_set_dash(cr, dash, 2, 0);
      set_rgba(cr, h_rgba{0.93, 0.36, 0.30, 1});
      cairo_stroke(cr);
      break;
    }
    case Kind::kComment:
      break;
  }
  cairo_restore(cr);
  // While the view's editor shows the typed text, the box's own text stays hidden.
  if (being_edited(x)) return;
  const std::string text = shown_text(x);
  if (x->kind == Kind::kComment) {
    render::draw_wrapped_text(g, text, f.family, f.size, f.weight, f.slant, inner, fg);
  } else {
    const h_rgba ink = x->kind == Kind::kMessage ? fg : h_rgba{0.1, 0.1, 0.1, 1};
    render::draw_field_text(g, text, f.family, f.size, f.weight, f.slant, inner, ink, false);
    g->drawn_texts.push_back(text);
  }
}

// A change of the rectangle or the font asks the size rule again (an edit in progress
// is fitted when it ends); everything else the host's own handling sees to.
h_err host_box_notify(HostBox *x, h_symbol *s, h_symbol *msg, void *sender, void *data) {
  jbox_notify(&x->box, s, msg, sender, data);
  const h_common_symbols &cs = common();
  h_boxstate *st = box_state(x);
  if (msg != cs.s_attr_modified || !st || !st->ready || being_edited(x)) return H_ERR_NONE;
  if (s == cs.s_patching_rect || s == cs.s_fontname || s == cs.s_fontsize || s == cs.s_fontface)
    refit(x);
  return H_ERR_NONE;
}

int64_t host_box_oksize(HostBox *x, h_rect *r) {
  if (being_edited(x)) x->grown = true;
  r->width = std::max(r->width, x->kind == Kind::kComment ? kMinWidth : natural_width(x));
  r->height = needed_height(x, r->width);
  return 0;
}

// ---- Messages and the mouse ----------------------------------------------------------------

// Sends the message: a number alone as int or float, numbers with more atoms as a list,
// a leading symbol as that selector with the rest as its arguments.
void message_send(HostBox *x) {
  const std::vector<h_atom> atoms = *x->atoms;  // a receiver may set this box again
  if (atoms.empty() || !x->outlet) return;
  const h_common_symbols &cs = common();
  const h_atom &first = atoms.front();
  std::vector<h_atom> rest(atoms.begin() + 1, atoms.end());
  if (first.a_type == ATOM_SYM) {
    h_symbol *s = atom_getsym(&first);
    if (s == cs.s_bang && rest.empty()) {
      outlet_bang(x->outlet);
      return;
    }
    outlet_anything(x->outlet, s, static_cast<int64_t>(rest.size()), rest.data());
    return;
  }
  if (atoms.size() > 1) {
    std::vector<h_atom> all = atoms;
    outlet_anything(x->outlet, cs.s_list, static_cast<int64_t>(all.size()), all.data());
  } else if (first.a_type == ATOM_LONG) {
    outlet_int(x->outlet, first.a_w.w_long);
  } else {
    outlet_float(x->outlet, first.a_w.w_float);
  }
}

void message_bang(HostBox *x) {
  message_send(x);
}
void message_int(HostBox *x, int64_t) {
  message_send(x);
}
void message_float(HostBox *x, double) {
  message_send(x);
}
void message_list(HostBox *x, h_symbol *, int64_t, h_atom *) {
  message_send(x);
}

// Keeps the atoms of AV that a message can hold (numbers and symbols).
void store_atoms(HostBox *x, int64_t ac, const h_atom *av) {
  x->atoms->clear();
  for (int64_t i = 0; i < ac && av; ++i) {
    const int64_t t = atom_gettype(av + i);
    if (t == ATOM_LONG || t == ATOM_FLOAT || t == ATOM_SYM) x->atoms->push_back(av[i]);
  }
}

// "set" replaces the message without sending it.
void message_set(HostBox *x, h_symbol *, int64_t ac, h_atom *av) {
  object_attr_setvalueof(x, sym("text"), ac, av);
}

void message_mousedown(HostBox *x, h_view *, h_point, int64_t) {
  x->pressed = true;
  jbox_redraw(&x->box);
  message_send(x);
}

void message_mouseup(HostBox *x, h_view *, h_point, int64_t) {
  x->pressed = false;
  jbox_redraw(&x->box);
}

void message_assist(HostBox *x, void *, int64_t kind, int64_t index, char *text) {
  if (!text || index != 0) return;
  const char *what = kind == ASSIST_INLET
                         ? str_tr("bang or a number sends the message; set changes it")
                         : str_tr("The message, when clicked or sent");
  snprintf(text, ASSIST_TEXT_MAX, "%s", what);
}

// The end of an edit: the edited text becomes the box's text, through its attribute so
// that everyone listening hears of it.
void host_box_enter(HostBox *x) {
  h_textfield *tf = jbox_get_textfield(x);
  if (!tf) return;
  const std::string typed = tf->text;
  if (x->kind == Kind::kComment) {
    h_atom a;
    atom_setsym(&a, gensym(typed.c_str()));
    object_attr_setvalueof(x, sym("text"), 1, &a);
  } else {
    std::vector<h_atom> atoms = parse_atoms(typed);
    object_attr_setvalueof(x, sym("text"), static_cast<int64_t>(atoms.size()), atoms.data());
  }
  if (x->grown) refit(x);
  sync_field(x);
}

// ---- Attributes --------------------------------------------------------------------------

h_err get_text(HostBox *x, h_attr *, int64_t *ac, h_atom **av) {
  if (!ac || !av) return H_ERR_INVALID_PTR;
  if (x->kind == Kind::kComment) {
    if (atom_alloc(ac, av, nullptr) != H_ERR_NONE) return H_ERR_OUT_OF_MEM;
    atom_setsym(*av, gensym(x->text->c_str()));
    *ac = 1;
    return H_ERR_NONE;
  }
  const auto n = static_cast<int64_t>(x->atoms->size());
  if (n == 0) {
    *ac = 0;
    return H_ERR_NONE;
  }
  if (atom_alloc_array(n, ac, av, nullptr) != H_ERR_NONE) return H_ERR_OUT_OF_MEM;
  std::copy(x->atoms->begin(), x->atoms->end(), *av);
  *ac = n;
  return H_ERR_NONE;
}

h_err set_text(HostBox *x, h_attr *, int64_t ac, h_atom *av) {
  if (ac < 0 || (ac > 0 && !av)) return H_ERR_INVALID_PTR;
  const std::string before = whole_text(x);
  if (x->kind == Kind::kComment) {
    // One symbol is the text itself; anything else reads as its words.
    if (ac == 1 && atom_gettype(av) == ATOM_SYM)
      *x->text = atom_getsym(av)->s_name;
    else
      *x->text = atoms_text(av, static_cast<size_t>(ac));
  } else {
    store_atoms(x, ac, av);
  }
  sync_field(x);
  h_boxstate *st = box_state(x);
  if (st && st->ready && whole_text(x) != before) refit(x);
  jbox_redraw(&x->box);
  return H_ERR_NONE;
}

// ---- Creation ---------------------------------------------------------------------------

void *host_box_new(Kind kind, h_symbol *s, int16_t ac, h_atom *av) {
  h_dictionary *d = object_dictionaryarg(ac, av);
  if (!d) return nullptr;
  auto *x = static_cast<HostBox *>(object_alloc(classes[static_cast<int>(kind)]));
  if (!x) return nullptr;
  x->kind = kind;
  x->atoms = new std::vector<h_atom>;
  x->text = new std::string;
  jbox_new(&x->box, BOX_FLAG_NODRAWBOX | BOX_FLAG_TEXTFIELD, ac, av);
  // A message box has an inlet and an outlet; the others have neither.
  if (kind == Kind::kMessage) {
    x->box.b_firstin = x;
    x->outlet = outlet_new(x, nullptr);
  }
  const double *m = kMargins[static_cast<int>(kind)];
  if (h_textfield *tf = jbox_get_textfield(x)) {
    textfield_set_textmargins(tf, m[0], m[1], m[2], m[3]);
    textfield_set_noactivate(tf, 1);
    textfield_set_wordwrap(tf, kind == Kind::kComment ? 1 : 0);
  }
  attr_dictionary_process(x, d);
  // A box made without a width, or with its text's own, fits its text from now on.
  x->fitted = natural_width(x);
  jbox_ready(&x->box);
  refit(x);
  sync_field(x);
  return x;
}

void *message_new(h_symbol *s, int16_t ac, h_atom *av) {
  return host_box_new(Kind::kMessage, s, ac, av);
}
void *comment_new(h_symbol *s, int16_t ac, h_atom *av) {
  return host_box_new(Kind::kComment, s, ac, av);
}
void *uncreated_new(h_symbol *s, int16_t ac, h_atom *av) {
  return host_box_new(Kind::kUncreated, s, ac, av);
}

void host_box_free(HostBox *x) {
  jbox_free(&x->box);
  delete x->atoms;
  delete x->text;
}

// ---- Registration --------------------------------------------------------------------------

template <typename F>
h_method method(F *f) {
  return reinterpret_cast<h_method>(f);
}

// The `text` attribute: what the box shows, saved with the patcher.
void add_text_attr(h_class *c, Kind kind, const char *label, const char *category) {
  const h_common_symbols &cs = common();
  h_attr *a = attribute_new("text", kind == Kind::kComment ? cs.s_symbol : cs.s_atom, 0,
                            method(&get_text), method(&set_text));
  class_addattr(c, a);
  class_attr_addattr_parse(c, "text", "save", cs.s_long, 0, "1");
  class_attr_addattr_parse(c, "text", "basic", cs.s_long, 0, "1");
  class_attr_addattr_parse(c, "text", "order", cs.s_long, 0, "1");
  class_attr_addattr_format(c, "text", "label", cs.s_symbol, 0, "s", gensym_tr(label));
  class_attr_addattr_format(c, "text", "category", cs.s_symbol, 0, "s", gensym_tr(category));
}

// A colour of the inspector, bound to the record's field at OFFSET, taking the host's
// style entry STYLE when nothing sets it.
void add_colour_attr(h_class *c, const char *name, size_t offset, const char *label,
                     const char *style) {
  const h_common_symbols &cs = common();
  class_addattr(
      c, attr_offset_array_new(name, cs.s_float64, 4, 0, nullptr, method(&jgraphics_attr_setrgba),
                               0, static_cast<int64_t>(offset)));
  class_attr_addattr_parse(c, name, "style", cs.s_symbol, 0, "rgba");
  class_attr_addattr_parse(c, name, "save", cs.s_long, 0, "1");
  class_attr_addattr_parse(c, name, "paint", cs.s_long, 0, "1");
  class_attr_addattr_format(c, name, "label", cs.s_symbol, 0, "s", gensym_tr(label));
  class_attr_addattr_format(c, name, "category", cs.s_symbol, 0, "s", gensym_tr("Color"));
  class_attr_setstyle(c, name);
  if (std::string(style) != name) class_attr_stylemap(c, name, style);
}

h_class *make_class(const char *name, h_method newfn, Kind kind) {
  h_class *c = class_new(name, newfn, method(&host_box_free), sizeof(HostBox), nullptr, ARG_ATOMS);
  class_addflags(c, CLASS_FLAG_NEWDICTIONARY);
  jbox_initclass(c, BOXCLASS_FLAG_TEXTFIELD | BOXCLASS_FLAG_FONTATTR);
  // Placed without a size, the box fits its text.
  class_attr_addattr_format(c, "patching_rect", "default", common().s_float64, 0, "ffff", 0.0, 0.0,
                            0.0, 0.0);
  class_addmethod(c, method(&host_box_paint), "paint", ARG_DIRECT, 0);
  class_addmethod(c, method(&host_box_oksize), "oksize", ARG_DIRECT, 0);
  class_addmethod(c, method(&host_box_notify), "notify", ARG_DIRECT, 0);
  class_addmethod(c, method(&host_box_enter), "enter", ARG_DIRECT, 0);
  classes[static_cast<int>(kind)] = c;
  return c;
}

}  // namespace
}  // namespace host::detail

namespace host {

void register_host_classes() {
  using namespace detail;
  static bool done = false;
  if (done) return;
  done = true;
  init();
  h_symbol *space = common().s_box;
  // A plug-in's class of the same name keeps it.
  if (!class_findbyname(space, sym("message"))) {
    h_class *c = make_class("message", method(&message_new), Kind::kMessage);
    class_addmethod(c, method(&message_bang), "bang", ARG_NONE, 0);
    class_addmethod(c, method(&message_int), "int", ARG_LONG, 0);
    class_addmethod(c, method(&message_float), "float", ARG_FLOAT, 0);
    class_addmethod(c, method(&message_list), "list", ARG_ATOMS, 0);
    class_addmethod(c, method(&message_set), "set", ARG_ATOMS, 0);
    class_addmethod(c, method(&message_mousedown), "mousedown", ARG_DIRECT, 0);
    class_addmethod(c, method(&message_mouseup), "mouseup", ARG_DIRECT, 0);
    class_addmethod(c, method(&message_assist), "assist", ARG_DIRECT, 0);
    add_text_attr(c, Kind::kMessage, "Message", "Message");
    add_colour_attr(c, "bgcolor", offsetof(HostBox, bgcolor), "Background Color", "bgcolor");
    add_colour_attr(c, "textcolor", offsetof(HostBox, textcolor), "Text Color",
                    "textcolor_inverse");
    class_register(space, c);
  }
  if (!class_findbyname(space, sym("comment"))) {
    h_class *c = make_class("comment", method(&comment_new), Kind::kComment);
    add_text_attr(c, Kind::kComment, "Text", "Comment");
    add_colour_attr(c, "textcolor", offsetof(HostBox, textcolor), "Text Color", "textcolor");
    class_register(space, c);
  }
  if (!class_findbyname(space, sym("uncreated"))) {
    h_class *c = make_class("uncreated", method(&uncreated_new), Kind::kUncreated);
    add_text_attr(c, Kind::kUncreated, "Text", "Object");
    class_register(space, c);
  }
}

}  // namespace host
