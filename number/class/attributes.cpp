// The number class's attribute table, format included: every saved setting with its
// field, type, default, label, category and meta-attributes, the aliases and obsolete
// names kept for older patchers, the class's legacy defaults, and the accessors of the
// table itself (realclass, the obsolete highlight colours, and the triangle and its
// scale, which set the text field's left margin).
#include <cmath>
#include <cstddef>

#include "number/class/registration.hpp"
#include "number/routines.h"

namespace {

// ---- accessors ----

h_err number_getrealclass(t_number *x, h_attr *attr, int64_t *ac, h_atom **av) {
  if (atom_alloc(ac, av, nullptr) != H_ERR_NONE || !*av) return H_ERR_OUT_OF_MEM;
  const h_common_symbols *cs = number_module.common;
  atom_setsym(*av, x->isfloat ? cs->s_floatbox : cs->s_number);
  *ac = 1;
  return H_ERR_NONE;
}

// realclass follows the mode; nothing may set it.
h_err number_setrealclass(t_number *x, h_attr *attr, int64_t ac, h_atom *av) {
  return H_ERR_NONE;
}

// The obsolete highlight colours report the colour the box really uses.
h_err number_getcolorof(t_number *x, h_symbol *name, int64_t *ac, h_atom **av) {
  if (atom_alloc_array(4, ac, av, nullptr) != H_ERR_NONE || !*av) return H_ERR_OUT_OF_MEM;
  h_rgba c = {0.0, 0.0, 0.0, 0.0};
  object_attr_getjrgba(x, name, &c);
  jrgba_to_atoms(&c, *av);
  *ac = 4;
  return H_ERR_NONE;
}

h_err number_gethbgcolor(t_number *x, h_attr *attr, int64_t *ac, h_atom **av) {
  return number_getcolorof(x, number_module.common->s_bgcolor, ac, av);
}

h_err number_gethtextcolor(t_number *x, h_attr *attr, int64_t *ac, h_atom **av) {
  return number_getcolorof(x, number_module.common->s_textcolor, ac, av);
}

h_err number_settriangle(t_number *x, h_attr *attr, int64_t ac, h_atom *av) {
  if (ac < 1 || !av) return H_ERR_NONE;
  x->triangle = atom_getlong(av) != 0 ? 1 : 0;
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

// ---- registration helpers ----

h_symbol *sym_sticky_attr() {
  return gensym("sticky_attr");
}
h_symbol *sym_category() {
  return gensym("category");
}

// Installs the getter and setter of attribute NAME; a null routine gives the host's
// own, which reads or writes the bound field.
void number_setaccessors(h_class *c, const char *name, h_method getter, h_method setter) {
  h_attr *attr = class_attr_get(c, gensym(name));
  if (!attr) return;
  h_symbol *setmethod = gensym("setmethod");
  object_method_imp(attr, setmethod, gensym("get"), reinterpret_cast<void *>(getter), nullptr,
                    nullptr);
  object_method_imp(attr, setmethod, gensym("set"), reinterpret_cast<void *>(setter), nullptr,
                    nullptr);
}

// A meta-attribute of type long ("save", "paint", "basic", "invisible", ...).
void number_metalong(h_class *c, const char *name, const char *meta, const char *value) {
  class_attr_addattr_parse(c, name, meta, number_module.common->s_long, 0, value);
}

// A meta-attribute of type symbol given as a word ("style", "preview", "alias").
void number_metaword(h_class *c, const char *name, const char *meta, const char *value) {
  class_attr_addattr_parse(c, name, meta, number_module.common->s_symbol, 0, value);
}

// A meta-attribute holding one symbol as it is, so that a localised text with spaces
// stays one symbol (labels, categories, version texts).
void number_metasym(h_class *c, const char *name, const char *meta, h_symbol *value) {
  class_attr_addattr_format(c, name, meta, number_module.common->s_symbol, 0, "s", value);
}

void number_label(h_class *c, const char *name, const char *label) {
  number_metasym(c, name, "label", gensym_tr(label));
}

void number_stickycategory(h_class *c, const char *category) {
  h_attr *sticky =
      attribute_new_format("category", number_module.common->s_symbol, 0, "s", gensym_tr(category));
  class_sticky(c, sym_sticky_attr(), sym_category(), sticky);
}

void number_clearcategory(h_class *c) {
  class_sticky_clear(c, sym_sticky_attr(), sym_category());
}

void number_clip(h_class *c, const char *name, double min, double max) {
  h_attr *attr = class_attr_get(c, gensym(name));
  if (attr) attr_addfilter_clip(attr, min, max, 1, 1);
}

h_attr *number_fieldattr(h_class *c, const char *name, h_symbol *type, ptrdiff_t offset) {
  h_attr *attr = attr_offset_new(name, type, 0, nullptr, nullptr, offset);
  class_addattr(c, attr);
  return attr;
}

// A colour: a fixed array of 4 float64 bound to OFFSET, stored by the host's colour
// setter.
void number_colorattr(h_class *c, const char *name, ptrdiff_t offset) {
  class_addattr(c, attr_offset_array_new(name, number_module.common->s_float64, 4, 0, nullptr,
                                         nullptr, 0, offset));
  number_setaccessors(c, name, nullptr, reinterpret_cast<h_method>(&jgraphics_attr_setrgba));
  number_metalong(c, name, "paint", "1");
}

// A colour shown in the inspector: style "rgba", label, style attribute, saved, with
// a preview.
void number_stylecolor(h_class *c, const char *name, ptrdiff_t offset, const char *label,
                       const char *preview) {
  number_colorattr(c, name, offset);
  number_metaword(c, name, "style", "rgba");
  number_label(c, name, label);
  class_attr_setstyle(c, name);
  number_metalong(c, name, "save", "1");
  number_metaword(c, name, "preview", preview);
}

// Another name of a colour, hidden from the inspector; RGB takes three components.
void number_coloralias(h_class *c, const char *name, const char *alias, bool rgb) {
  class_attr_style_alias(c, name, alias, 0);
  number_metalong(c, alias, "invisible", "1");
  number_metalong(c, alias, "paint", "1");
  if (rgb)
    number_setaccessors(c, alias, nullptr,
                        reinterpret_cast<h_method>(&jgraphics_attr_setrgb_alias));
}

// An on/off setting of the inspector: default, saved, style "onoff" and its label.
void number_onoff(h_class *c, const char *name, ptrdiff_t offset, const char *def,
                  const char *label) {
  number_fieldattr(c, name, number_module.common->s_char, offset);
  class_attr_addattr_parse(c, name, "default", nullptr, 0, def);
  number_metalong(c, name, "save", "1");
  number_metalong(c, name, "paint", "1");
  number_metaword(c, name, "style", "onoff");
  number_label(c, name, label);
}

// A limit: an atom, unset by default (the none symbol's text), with its accessors.
void number_limitattr(h_class *c, const char *name, ptrdiff_t offset, const char *label,
                      h_method getter, h_method setter, const char *order) {
  number_fieldattr(c, name, number_module.common->s_atom, offset);
  number_metalong(c, name, "save", "1");
  number_metalong(c, name, "paint", "1");
  class_attr_addattr_parse(c, name, "default", nullptr, 0, number_module.none->s_name);
  number_label(c, name, label);
  number_setaccessors(c, name, getter, setter);
  number_metalong(c, name, "order", order);
  number_metalong(c, name, "basic", "1");
}

// Marks NAME obsolete and hidden; a name the class lacks becomes an attribute that
// reports nothing and ignores what it is given.
void number_obsolete(h_class *c, const char *name) {
  if (!class_attr_get(c, gensym(name)))
    class_addattr(c, attribute_new(name, number_module.common->s_atom, 0,
                                   reinterpret_cast<h_method>(&object_attr_obsolete_getter),
                                   reinterpret_cast<h_method>(&object_attr_obsolete_setter)));
  number_metalong(c, name, "obsolete", "1");
  number_metalong(c, name, "invisible", "1");
}

// The colour a box from an older patcher takes when its saved settings lack it.
void number_legacydefault(h_class *c, const char *name, const char *value) {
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

void number_initcolors(h_class *c) {
  number_stickycategory(c, "Color");
  number_stylecolor(c, "bgcolor", offsetof(t_number, bgcolor), "Background Color", "rect_fill");
  number_metalong(c, "bgcolor", "basic", "1");
  number_coloralias(c, "bgcolor", "brgb", true);
  number_coloralias(c, "bgcolor", "brgba", false);

  number_stylecolor(c, "textcolor", offsetof(t_number, textcolor), "Text Color", "text_number");
  number_metalong(c, "textcolor", "basic", "1");
  class_attr_stylemap(c, "textcolor", "textcolor_inverse");
  number_coloralias(c, "textcolor", "frgba", false);
  number_coloralias(c, "textcolor", "frgb", true);

  number_stylecolor(c, "tricolor", offsetof(t_number, tricolor), "Triangle Color", "triangle_fill");
  class_attr_stylemap(c, "tricolor", "accentcolor");
  number_stylecolor(c, "htricolor", offsetof(t_number, htricolor), "Highlighted Triangle Color",
                    "triangle_fill");
  class_attr_stylemap(c, "htricolor", "selectioncolor");
  number_clearcategory(c);

  // The obsolete highlight colours keep their storage, report the real colours.
  number_colorattr(c, "hbgcolor", offsetof(t_number, hbgcolor));
  number_setaccessors(c, "hbgcolor", number_exact<number_gethbgcolor>(), nullptr);
  number_metalong(c, "hbgcolor", "invisible", "1");
  number_colorattr(c, "htextcolor", offsetof(t_number, htextcolor));
  number_setaccessors(c, "htextcolor", number_exact<number_gethtextcolor>(), nullptr);
  number_metalong(c, "htextcolor", "invisible", "1");
}

void number_inittracking(h_class *c) {
  const h_common_symbols *cs = number_module.common;
  number_stickycategory(c, "Tracking");
  // mouseup is the older name of mousefilter: a copy bound to the same field.
  h_attr *mousefilter =
      number_fieldattr(c, "mousefilter", cs->s_char, offsetof(t_number, mousefilter));
  void *mouseup = object_clone(mousefilter);
  if (mouseup) {
    object_method_imp(mouseup, gensym("setname"), number_module.s_mouseup, nullptr, nullptr,
                      nullptr);
    class_addattr(c, static_cast<h_attr *>(mouseup));
    number_metaword(c, "mouseup", "alias", "mousefilter");
  }
  class_attr_addattr_parse(c, "mousefilter", "default", nullptr, 0, "0");
  number_metalong(c, "mousefilter", "save", "1");
  number_metalong(c, "mousefilter", "paint", "1");
  number_metaword(c, "mousefilter", "style", "onoff");
  number_label(c, "mousefilter", "Send Value on Mouse Up");
  number_metalong(c, "mousefilter", "basic", "1");
  number_obsolete(c, "mouseup");
  number_metasym(c, "mousefilter", "introduced", gensym(str_tr("7.2.0")));

  number_onoff(c, "cantchange", offsetof(t_number, cantchange), "0", "Can't Change");
  number_metalong(c, "cantchange", "basic", "1");
  number_onoff(c, "outputonclick", offsetof(t_number, outputonclick), "0",
               "Send Value on Mouse Click");
  number_clearcategory(c);
}

void number_initappearance(h_class *c) {
  const h_common_symbols *cs = number_module.common;
  number_stickycategory(c, "Appearance");
  number_onoff(c, "triangle", offsetof(t_number, triangle), "1", "Draw Triangle");
  number_setaccessors(c, "triangle", nullptr, number_exact<number_settriangle>());

  number_fieldattr(c, "triscale", cs->s_float64, offsetof(t_number, triscale));
  class_attr_addattr_parse(c, "triscale", "default", nullptr, 0, "1");
  number_metalong(c, "triscale", "save", "1");
  number_metalong(c, "triscale", "paint", "1");
  number_label(c, "triscale", "Triangle Scale Factor");
  number_setaccessors(c, "triscale", nullptr, number_exact<number_settriscale>());
  number_clip(c, "triscale", 0.0, 2.0);
}

void number_initvalue(h_class *c) {
  number_stickycategory(c, "Value");
  number_limitattr(c, "minimum", offsetof(t_number, minimum), "Minimum",
                   number_exact<number_getminimum>(), number_exact<number_setminimum>(), "1");
  number_limitattr(c, "maximum", offsetof(t_number, maximum), "Maximum",
                   number_exact<number_getmaximum>(), number_exact<number_setmaximum>(), "2");
  number_clearcategory(c);

  const h_common_symbols *cs = number_module.common;
  number_fieldattr(c, "numdecimalplaces", cs->s_long, offsetof(t_number, numdecimalplaces));
  class_attr_addattr_parse(c, "numdecimalplaces", "default", nullptr, 0, "0");
  number_metalong(c, "numdecimalplaces", "save", "1");
  number_metalong(c, "numdecimalplaces", "paint", "1");
  number_clip(c, "numdecimalplaces", 0.0, 52.0);
  number_label(c, "numdecimalplaces", "Number of Decimal Places");
  number_metasym(c, "numdecimalplaces", "category", gensym(str_tr("Appearance")));

  number_fieldattr(c, "realclass", cs->s_symbol, offsetof(t_number, realclass));
  number_setaccessors(c, "realclass", number_exact<number_getrealclass>(),
                      number_exact<number_setrealclass>());
  number_metalong(c, "realclass", "invisible", "1");
}

}  // namespace

double number_leftmargin(const t_number *x) {
  return 2.0 + (x->triangle ? 6.0 * x->triscale + 4.0 : 2.0);
}

void number_setmargins(t_number *x) {
  textfield_set_textmargins(jbox_get_textfield(x), number_leftmargin(x), 4.0, 4.0, 4.0);
}

void number_initattrs(h_class *c) {
  class_attr_addattr_parse(c, "patching_rect", "default", nullptr, 0, "0 0 50 24");
  number_initcolors(c);
  const h_common_symbols *cs = number_module.common;
  class_attr_setstyle(c, cs->s_fontname->s_name);
  class_attr_setstyle(c, cs->s_fontsize->s_name);
  class_attr_setstyle(c, cs->s_fontface->s_name);
  number_inittracking(c);
  number_initappearance(c);
  number_initvalue(c);

  number_legacydefault(c, "bgcolor", "1. 1. 1. 1.");
  number_legacydefault(c, "textcolor", "0. 0. 0. 1.");
  number_legacydefault(c, "tricolor", "0.75 0.75 0.75 1.");
  number_legacydefault(c, "htricolor", "0.87 0.82 0.24 1.");

  number_obsolete(c, "bordercolor");
  number_obsolete(c, "hbgcolor");
  number_obsolete(c, "htextcolor");

  number_metasym(c, cs->s_style->s_name, "introduced", gensym(str_tr("7.0.0")));
}

// The display format code, whose setter switches between the integer and float modes.
void number_initformat(h_class *c) {
  const h_common_symbols *cs = number_module.common;
  number_fieldattr(c, "format", cs->s_long, offsetof(t_number, format));
  class_attr_addattr_parse(c, "format", "default", nullptr, 0, "0");
  number_metalong(c, "format", "save", "1");
  number_metalong(c, "format", "paint", "1");
  number_metaword(c, "format", "style", "enumindex");
  class_attr_addattr_format(c, "format", "enumvals", cs->s_atom, 0, "sssssss",
                            gensym_tr("Decimal (Integer)"), gensym_tr("Hex"),
                            gensym_tr("Roland Octal"), gensym_tr("Binary"), gensym_tr("MIDI"),
                            gensym_tr("MIDI (C4)"), gensym_tr("Decimal (Floating-Point)"));
  number_clip(c, "format", 0.0, 6.0);
  number_label(c, "format", "Display Format");
  number_metasym(c, "format", "category", gensym(str_tr("Appearance")));
  number_setaccessors(c, "format", nullptr, number_exact<number_setformat>());
  number_metalong(c, "format", "basic", "1");
}
