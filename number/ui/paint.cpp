// What a number box draws and how large it may be: the background, the triangle
// marker and a float box's own text; the text field's margins, which leave room for the
// triangle, and the triangle's attribute setters that move them; the size that fits the
// box's font; and the background-opacity flag that follows the background colour of a
// float box.
#include <cmath>

#include "number/text/text.h"
#include "number/ui/ui.h"
#include "number/value/value.h"

namespace {

// The triangle's left edge, and its unscaled width and height.
constexpr double kTriangleLeft = 4;
constexpr double kTriangleWidth = 6;
constexpr double kTriangleHeight = 12;

bool is_edited(t_number *x) {
  h_textfield *tf = jbox_get_textfield(x);
  return tf && object_attr_getobj(tf, number_module.s_editview) != nullptr;
}

void draw_triangle(t_number *x, h_graphics *g, double height) {
  const double s = x->triscale;
  const double top = (height - kTriangleHeight * s) * 0.5;
  jgraphics_set_line_width(g, 1);
  jgraphics_move_to(g, kTriangleLeft, top);
  jgraphics_line_to(g, kTriangleWidth * s + kTriangleLeft, top + kTriangleHeight * s * 0.5);
  jgraphics_line_to(g, kTriangleLeft, top + kTriangleHeight * s);
  jgraphics_close_path(g);
  h_rgba colour = {0, 0, 0, 0};
  object_attr_getjrgba(x, x->hasfocus ? number_module.s_htricolor : number_module.s_tricolor,
                       &colour);
  jgraphics_set_source_jrgba(g, &colour);
  jgraphics_fill(g);
}

void draw_float_text(t_number *x, h_view *view, h_graphics *g, const h_rgba *bg) {
  // While this view's editor shows the typed text, the value's text stays hidden.
  h_textfield *tf = jbox_get_textfield(x);
  if (tf && object_attr_getobj(tf, number_module.s_editview) == static_cast<void *>(view)) return;
  h_textlayout *layout = number_floatlayout(x, view, bg, nullptr);
  if (!layout) return;
  h_rgba colour = {0, 0, 0, 1};
  object_attr_getjrgba(x, number_module.common->s_textcolor, &colour);
  jtextlayout_settextcolor(layout, &colour);
  jtextlayout_draw(layout, g);
  jtextlayout_destroy(layout);
}

}  // namespace

extern "C" {

// The left margin leaves room for the triangle when it is drawn.
double number_leftmargin(const t_number *x) {
  return 2.0 + (x->triangle ? 6.0 * x->triscale + 4.0 : 2.0);
}

void number_setmargins(t_number *x) {
  textfield_set_textmargins(jbox_get_textfield(x), number_leftmargin(x), 4.0, 4.0, 4.0);
}

h_err number_settriangle(t_number *x, h_attr *attr, int64_t ac, h_atom *av) {
  if (ac < 1 || !av) return H_ERR_NONE;
  x->triangle = number_getlong(av) != 0 ? 1 : 0;
  number_setmargins(x);
  return H_ERR_NONE;
}

// The clip filter keeps triscale within 0 to 2 on the host's path; the setter keeps
// it there too, and ignores a NaN, so that the margins stay finite.
h_err number_settriscale(t_number *x, h_attr *attr, int64_t ac, h_atom *av) {
  if (ac < 1 || !av) return H_ERR_NONE;
  const double f = atom_getfloat(av);
  if (std::isnan(f)) return H_ERR_NONE;
  x->triscale = f < 0.0 ? 0.0 : (f > 2.0 ? 2.0 : f);
  number_setmargins(x);
  return H_ERR_NONE;
}

void number_paint(t_number *x, h_view *view) {
  // The editor edits the text field's own text: while an edit is open the text is the
  // user's, and it is rebuilt at the first paint after the edit has ended.
  if (x->textdirty && !is_edited(x)) {
    number_refreshtext(x);
    x->textdirty = 0;
  }
  h_graphics *g = patcherview_get_jgraphics(view);
  if (!g) return;
  h_rect rect = {0, 0, 0, 0};
  jbox_get_rect_for_view(x, view, &rect);

  h_rgba bg = {0, 0, 0, 0};
  object_attr_getjrgba(x, number_module.common->s_bgcolor, &bg);
  jgraphics_set_source_jrgba(g, &bg);
  jgraphics_rectangle_fill_fast(g, 0, 0, rect.width, rect.height);

  if (x->triangle) draw_triangle(x, g, rect.height);
  if (number_isfloat(x)) draw_float_text(x, view, g, &bg);
}

int64_t number_oksize(t_number *x, h_rect *newrect) {
  h_symbol *family = jbox_get_fontname(x);
  h_font *font = jfont_create(family ? family->s_name : nullptr, jbox_get_font_slant(x),
                              jbox_get_font_weight(x), jbox_get_fontsize(x));
  double width = 0, height = 0;
  if (font) {
    jfont_text_measure(font, "M", &width, &height);
    jfont_destroy(font);
  }
  // A height a hair above a whole number counts as that number.
  newrect->height = std::ceil(height - 0.0001) + 8;
  const double minwidth = number_leftmargin(x) + width + 4;
  if (minwidth > newrect->width) newrect->width = minwidth;
  return 0;
}

h_err number_notify(t_number *x, h_symbol *s, h_symbol *msg, void *sender, void *data) {
  const h_common_symbols *common = number_module.common;
  if (msg == common->s_attr_modified && data) {
    h_symbol *name = static_cast<h_symbol *>(
        object_method_imp(data, common->s_getname, nullptr, nullptr, nullptr, nullptr));
    // Text on a transparent background looks different where the host cannot
    // antialias it as on an opaque one, so the host is told whether it is opaque.
    if (name == common->s_bgcolor && number_isfloat(x) &&
        !jgraphics_system_canantialiastexttotransparentbg()) {
      object_attr_setchar(x, common->s_opaque, x->bgcolor.alpha >= 1 ? 1 : 0);
    }
  }
  return jbox_notify(&x->box, s, msg, sender, data);
}

}  // extern "C"
