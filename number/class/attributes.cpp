// The number class's attribute table, format included: every saved setting with its
// field, type, default, label, category and meta-attributes, the aliases and obsolete
// names kept for older patchers, the class's legacy defaults, and the accessors that
// belong to the table itself (realclass and the obsolete highlight colours). The
// accessors that act on the value or the drawing live with those subsystems.
#include <cstddef>
#include <utility>

#include "number/class/registration.hpp"
#include "number/text/formats.h"
#include "number/ui/ui.h"
#include "number/value/value.h"

namespace {

// ---- accessors ----

h_err number_getrealclass(t_number *x, h_attr *attr, int64_t *ac, h_atom **av) {
  if (atom_alloc(ac, av, nullptr) != H_ERR_NONE || !*av) return H_ERR_OUT_OF_MEM;
  const h_common_symbols *cs = number_module.common;
  atom_setsym(*av, number_isfloat(x) ? cs->s_floatbox : cs->s_number);
  *ac = 1;
  return H_ERR_NONE;
}

// realclass follows the mode; nothing may set it.
h_err number_setrealclass(t_number *x, h_attr *attr, int64_t ac, h_atom *av) {
  return H_ERR_NONE;
}

// The obsolete highlight colours report the colour the box really uses.
h_err get_color_of(t_number *x, h_symbol *name, int64_t *ac, h_atom **av) {
  if (atom_alloc_array(4, ac, av, nullptr) != H_ERR_NONE || !*av) return H_ERR_OUT_OF_MEM;
  h_rgba c = {0.0, 0.0, 0.0, 0.0};
  object_attr_getjrgba(x, name, &c);
  jrgba_to_atoms(&c, *av);
  *ac = 4;
  return H_ERR_NONE;
}

h_err number_gethbgcolor(t_number *x, h_attr *attr, int64_t *ac, h_atom **av) {
  return get_color_of(x, number_module.common->s_bgcolor, ac, av);
}

h_err number_gethtextcolor(t_number *x, h_attr *attr, int64_t *ac, h_atom **av) {
  return get_color_of(x, number_module.common->s_textcolor, ac, av);
}

// ---- registration helpers ----

h_symbol *sym_sticky_attr() {
  return gensym("sticky_attr");
}
h_symbol *sym_category() {
  return gensym("category");
}

// Installs the getter and setter of attribute NAME; a null routine gives the host's
// own, which reads or writes the bound field.
void set_accessors(h_class *c, const char *name, h_method getter, h_method setter) {
  h_attr *attr = class_attr_get(c, gensym(name));
  if (!attr) return;
  h_symbol *setmethod = gensym("setmethod");
  object_method_imp(attr, setmethod, gensym("get"), reinterpret_cast<void *>(getter), nullptr,
                    nullptr);
  object_method_imp(attr, setmethod, gensym("set"), reinterpret_cast<void *>(setter), nullptr,
                    nullptr);
}

// A meta-attribute of type long ("save", "paint", "basic", "invisible", ...).
void meta_long(h_class *c, const char *name, const char *meta, const char *value) {
  class_attr_addattr_parse(c, name, meta, number_module.common->s_long, 0, value);
}

// A meta-attribute of type symbol given as a word ("style", "preview", "alias").
void meta_word(h_class *c, const char *name, const char *meta, const char *value) {
  class_attr_addattr_parse(c, name, meta, number_module.common->s_symbol, 0, value);
}

// A meta-attribute holding one symbol as it is, so that a localised text with spaces
// stays one symbol (labels, categories, version texts).
void meta_sym(h_class *c, const char *name, const char *meta, h_symbol *value) {
  class_attr_addattr_format(c, name, meta, number_module.common->s_symbol, 0, "s", value);
}

void set_label(h_class *c, const char *name, const char *label) {
  meta_sym(c, name, "label", gensym_tr(label));
}

void sticky_category(h_class *c, const char *category) {
  h_attr *sticky =
      attribute_new_format("category", number_module.common->s_symbol, 0, "s", gensym_tr(category));
  class_sticky(c, sym_sticky_attr(), sym_category(), sticky);
}

void clear_category(h_class *c) {
  class_sticky_clear(c, sym_sticky_attr(), sym_category());
}

void add_clip(h_class *c, const char *name, double min, double max) {
  h_attr *attr = class_attr_get(c, gensym(name));
  if (attr) attr_addfilter_clip(attr, min, max, 1, 1);
}

h_attr *field_attr(h_class *c, const char *name, h_symbol *type, ptrdiff_t offset) {
  h_attr *attr = attr_offset_new(name, type, 0, nullptr, nullptr, offset);
  class_addattr(c, attr);
  return attr;
}

// A colour: a fixed array of 4 float64 bound to OFFSET, stored by the host's colour
// setter.
void color_attr(h_class *c, const char *name, ptrdiff_t offset) {
  class_addattr(c, attr_offset_array_new(name, number_module.common->s_float64, 4, 0, nullptr,
                                         nullptr, 0, offset));
  set_accessors(c, name, nullptr, reinterpret_cast<h_method>(&jgraphics_attr_setrgba));
  meta_long(c, name, "paint", "1");
}

// A colour shown in the inspector: style "rgba", label, style attribute, saved, with
// a preview.
void style_color(h_class *c, const char *name, ptrdiff_t offset, const char *label,
                 const char *preview) {
  color_attr(c, name, offset);
  meta_word(c, name, "style", "rgba");
  set_label(c, name, label);
  class_attr_setstyle(c, name);
  meta_long(c, name, "save", "1");
  meta_word(c, name, "preview", preview);
}

// Another name of a colour, hidden from the inspector; RGB takes three components.
void color_alias(h_class *c, const char *name, const char *alias, bool rgb) {
  class_attr_style_alias(c, name, alias, 0);
  meta_long(c, alias, "invisible", "1");
  meta_long(c, alias, "paint", "1");
  if (rgb)
    set_accessors(c, alias, nullptr, reinterpret_cast<h_method>(&jgraphics_attr_setrgb_alias));
}

// An on/off setting of the inspector: default, saved, style "onoff" and its label.
void onoff_attr(h_class *c, const char *name, ptrdiff_t offset, const char *def,
                const char *label) {
  field_attr(c, name, number_module.common->s_char, offset);
  class_attr_addattr_parse(c, name, "default", nullptr, 0, def);
  meta_long(c, name, "save", "1");
  meta_long(c, name, "paint", "1");
  meta_word(c, name, "style", "onoff");
  set_label(c, name, label);
}

// A limit: an atom, unset by default (the none symbol's text), with its accessors.
void limit_attr(h_class *c, const char *name, ptrdiff_t offset, const char *label, h_method getter,
                h_method setter, const char *order) {
  field_attr(c, name, number_module.common->s_atom, offset);
  meta_long(c, name, "save", "1");
  meta_long(c, name, "paint", "1");
  class_attr_addattr_parse(c, name, "default", nullptr, 0, number_module.none->s_name);
  set_label(c, name, label);
  set_accessors(c, name, getter, setter);
  meta_long(c, name, "order", order);
  meta_long(c, name, "basic", "1");
}

// Marks NAME obsolete and hidden; a name the class lacks becomes an attribute that
// reports nothing and ignores what it is given.
void mark_obsolete(h_class *c, const char *name) {
  if (!class_attr_get(c, gensym(name)))
    class_addattr(c, attribute_new(name, number_module.common->s_atom, 0,
                                   reinterpret_cast<h_method>(&object_attr_obsolete_getter),
                                   reinterpret_cast<h_method>(&object_attr_obsolete_setter)));
  meta_long(c, name, "obsolete", "1");
  meta_long(c, name, "invisible", "1");
}

// The colour a box from an older patcher takes when its saved settings lack it.
void legacy_default(h_class *c, const char *name, const char *value) {
  class_attr_addattr_parse(c, name, "legacydefault", nullptr, 0, value);
  h_symbol *extra = number_module.common->s_legacydefaults;
  h_hashtab *table = static_cast<h_hashtab *>(class_extra_lookup(c, extra));
  if (!table) {
    table = hashtab_new(0);
    hashtab_flags(table, HASHTAB_FLAG_NOFREE);
    class_extra_store(c, extra, table);
  }
  h_symbol *s = gensym(name);
  hashtab_store(table, s, s);
}

void init_colors(h_class *c) {
  sticky_category(c, "Color");
  style_color(c, "bgcolor", offsetof(t_number, bgcolor), "Background Color", "rect_fill");
  meta_long(c, "bgcolor", "basic", "1");
  color_alias(c, "bgcolor", "brgb", true);
  color_alias(c, "bgcolor", "brgba", false);

  style_color(c, "textcolor", offsetof(t_number, textcolor), "Text Color", "text_number");
  meta_long(c, "textcolor", "basic", "1");
  class_attr_stylemap(c, "textcolor", "textcolor_inverse");
  color_alias(c, "textcolor", "frgba", false);
  color_alias(c, "textcolor", "frgb", true);

  style_color(c, "tricolor", offsetof(t_number, tricolor), "Triangle Color", "triangle_fill");
  class_attr_stylemap(c, "tricolor", "accentcolor");
  style_color(c, "htricolor", offsetof(t_number, htricolor), "Highlighted Triangle Color",
              "triangle_fill");
  class_attr_stylemap(c, "htricolor", "selectioncolor");
  clear_category(c);

  // The obsolete highlight colours keep their storage, report the real colours.
  color_attr(c, "hbgcolor", offsetof(t_number, hbgcolor));
  set_accessors(c, "hbgcolor", number_exact<number_gethbgcolor>(), nullptr);
  meta_long(c, "hbgcolor", "invisible", "1");
  color_attr(c, "htextcolor", offsetof(t_number, htextcolor));
  set_accessors(c, "htextcolor", number_exact<number_gethtextcolor>(), nullptr);
  meta_long(c, "htextcolor", "invisible", "1");
}

void init_tracking(h_class *c) {
  const h_common_symbols *cs = number_module.common;
  sticky_category(c, "Tracking");
  // mouseup is the older name of mousefilter: a copy bound to the same field.
  h_attr *mousefilter = field_attr(c, "mousefilter", cs->s_char, offsetof(t_number, mousefilter));
  void *mouseup = object_clone(mousefilter);
  if (mouseup) {
    object_method_imp(mouseup, gensym("setname"), number_module.s_mouseup, nullptr, nullptr,
                      nullptr);
    class_addattr(c, static_cast<h_attr *>(mouseup));
    meta_word(c, "mouseup", "alias", "mousefilter");
  }
  class_attr_addattr_parse(c, "mousefilter", "default", nullptr, 0, "0");
  meta_long(c, "mousefilter", "save", "1");
  meta_long(c, "mousefilter", "paint", "1");
  meta_word(c, "mousefilter", "style", "onoff");
  set_label(c, "mousefilter", "Send Value on Mouse Up");
  meta_long(c, "mousefilter", "basic", "1");
  mark_obsolete(c, "mouseup");
  meta_sym(c, "mousefilter", "introduced", gensym(str_tr("7.2.0")));

  onoff_attr(c, "cantchange", offsetof(t_number, cantchange), "0", "Can't Change");
  meta_long(c, "cantchange", "basic", "1");
  onoff_attr(c, "outputonclick", offsetof(t_number, outputonclick), "0",
             "Send Value on Mouse Click");
  clear_category(c);
}

void init_appearance(h_class *c) {
  const h_common_symbols *cs = number_module.common;
  sticky_category(c, "Appearance");
  onoff_attr(c, "triangle", offsetof(t_number, triangle), "1", "Draw Triangle");
  set_accessors(c, "triangle", nullptr, number_exact<number_settriangle>());

  field_attr(c, "triscale", cs->s_float64, offsetof(t_number, triscale));
  class_attr_addattr_parse(c, "triscale", "default", nullptr, 0, "1");
  meta_long(c, "triscale", "save", "1");
  meta_long(c, "triscale", "paint", "1");
  set_label(c, "triscale", "Triangle Scale Factor");
  set_accessors(c, "triscale", nullptr, number_exact<number_settriscale>());
  add_clip(c, "triscale", 0.0, 2.0);
}

void init_value(h_class *c) {
  sticky_category(c, "Value");
  limit_attr(c, "minimum", offsetof(t_number, minimum), "Minimum",
             number_exact<number_getminimum>(), number_exact<number_setminimum>(), "1");
  limit_attr(c, "maximum", offsetof(t_number, maximum), "Maximum",
             number_exact<number_getmaximum>(), number_exact<number_setmaximum>(), "2");
  clear_category(c);

  const h_common_symbols *cs = number_module.common;
  field_attr(c, "numdecimalplaces", cs->s_long, offsetof(t_number, numdecimalplaces));
  class_attr_addattr_parse(c, "numdecimalplaces", "default", nullptr, 0, "0");
  meta_long(c, "numdecimalplaces", "save", "1");
  meta_long(c, "numdecimalplaces", "paint", "1");
  add_clip(c, "numdecimalplaces", 0.0, 52.0);
  set_label(c, "numdecimalplaces", "Number of Decimal Places");
  meta_sym(c, "numdecimalplaces", "category", gensym(str_tr("Appearance")));

  field_attr(c, "realclass", cs->s_symbol, offsetof(t_number, realclass));
  set_accessors(c, "realclass", number_exact<number_getrealclass>(),
                number_exact<number_setrealclass>());
  meta_long(c, "realclass", "invisible", "1");
}

// The labels of the display formats, in code order, as the format attribute's enumeration:
// one symbol per row of the format table.
template <size_t... Code>
void add_format_labels(h_class *c, std::index_sequence<Code...>) {
  static constexpr char kSymbols[] = {((void)Code, 's')..., '\0'};
  class_attr_addattr_format(c, "format", "enumvals", number_module.common->s_atom, 0, kSymbols,
                            gensym_tr(number_formats[Code].label)...);
}

}  // namespace

void number_initattrs(h_class *c) {
  class_attr_addattr_parse(c, "patching_rect", "default", nullptr, 0, "0 0 50 24");
  init_colors(c);
  const h_common_symbols *cs = number_module.common;
  class_attr_setstyle(c, cs->s_fontname->s_name);
  class_attr_setstyle(c, cs->s_fontsize->s_name);
  class_attr_setstyle(c, cs->s_fontface->s_name);
  init_tracking(c);
  init_appearance(c);
  init_value(c);

  legacy_default(c, "bgcolor", "1. 1. 1. 1.");
  legacy_default(c, "textcolor", "0. 0. 0. 1.");
  legacy_default(c, "tricolor", "0.75 0.75 0.75 1.");
  legacy_default(c, "htricolor", "0.87 0.82 0.24 1.");

  mark_obsolete(c, "bordercolor");
  mark_obsolete(c, "hbgcolor");
  mark_obsolete(c, "htextcolor");

  meta_sym(c, cs->s_style->s_name, "introduced", gensym(str_tr("7.0.0")));
}

// The display format code, whose setter switches between the integer and float modes.
void number_initformat(h_class *c) {
  const h_common_symbols *cs = number_module.common;
  field_attr(c, "format", cs->s_long, offsetof(t_number, format));
  class_attr_addattr_parse(c, "format", "default", nullptr, 0, "0");
  meta_long(c, "format", "save", "1");
  meta_long(c, "format", "paint", "1");
  meta_word(c, "format", "style", "enumindex");
  add_format_labels(c, std::make_index_sequence<NUMBER_FORMAT_COUNT>());
  add_clip(c, "format", 0.0, 6.0);
  set_label(c, "format", "Display Format");
  meta_sym(c, "format", "category", gensym(str_tr("Appearance")));
  set_accessors(c, "format", nullptr, number_exact<number_setformat>());
  meta_long(c, "format", "basic", "1");
}
