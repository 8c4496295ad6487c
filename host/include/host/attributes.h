/** \file
 * Attributes: named, typed settings of a class, bound to instance fields or served
 * by accessors, with meta-attributes (default, label, category, save...) that the
 * host interprets, clip filters, styles and aliases. Registration runs at load. */
#ifndef HOST_ATTRIBUTES_H
#define HOST_ATTRIBUTES_H

#include "host/objects.h"

HOST_BEGIN_DECLS

/** An attribute is a host object: it answers these selectors through
 * object_method_imp:
 *   "getname"   -> the attribute's name (h_symbol *)
 *   "gettype"   -> its type symbol ("char", "long", "float64", "atom", "symbol")
 *   "setname"   a: h_symbol * new name
 *   "setmethod" a: the symbol "get" or "set", b: the accessor (an h_attr_getter or
 *               h_attr_setter cast to void *); a null accessor restores the host's
 *               own, which reads or writes the bound field. */
typedef struct h_attr h_attr;

/** An attribute's getter: fills *AC and *AV with the value of ATTR in instance X and
 * answers H_ERR_NONE. When *AV is null or *AC too small it makes room with atom_alloc or
 * atom_alloc_array (the caller then frees *AV with sysmem_freeptr); otherwise it writes
 * into the caller's array. [main thread] */
typedef h_err (*h_attr_getter)(void *x, h_attr *attr, int64_t *ac, h_atom **av);
/** An attribute's setter: reads the AC atoms AV (the caller's, after the clip filter) into
 * instance X and answers H_ERR_NONE. It decides what to do with atoms it cannot use
 * (keep the value, convert); the host's own setter refuses a symbol for a number.
 * [main thread] */
typedef h_err (*h_attr_setter)(void *x, h_attr *attr, int64_t ac, h_atom *av);

/** An attribute bound to the field at OFFSET of the instance record, of TYPE (the
 * common table's type symbols), whose C type is: "char" char, "long" int32_t (values
 * beyond it stop at its ends), "float64" double, "atom" h_atom, "symbol" h_symbol *,
 * "object" void *. GETTER and SETTER may be null: the host's own read and write the field,
 * and its setter refuses a word that is no number for a char, long or float64 field.
 * Null or empty NAME: null; null TYPE: "atom". The caller's until class_addattr.
 * [main thread] */
HOST_API h_attr *attr_offset_new(const char *name, h_symbol *type, int64_t flags, h_method getter,
                                 h_method setter, int64_t offset);
/** An array attribute of at most SIZE items of TYPE at OFFSET. With COUNTOFFSET 0 the
 * array has a fixed count of SIZE (no count field).
 * Null or empty NAME, SIZE below 1: null. The caller's until class_addattr. [main thread] */
HOST_API h_attr *attr_offset_array_new(const char *name, h_symbol *type, int64_t size,
                                       int64_t flags, h_method getter, h_method setter,
                                       int64_t countoffset, int64_t offset);
/** An attribute without a field: its value lives in the accessors.
 * Null or empty NAME: null. The caller's until class_addattr. [main thread] */
HOST_API h_attr *attribute_new(const char *name, h_symbol *type, int64_t flags, h_method getter,
                               h_method setter);
/** An attribute holding a constant value given by FORMAT ('s' symbol, 'l' int64_t,
 * 'f' double; one letter per value). Used for sticky categories.
 * Null or empty NAME: null; null FORMAT: no value. The caller's until given to a class.
 * [main thread] */
HOST_API h_attr *attribute_new_format(const char *name, h_symbol *type, int64_t flags,
                                      const char *format, ...);
/** The attribute's name. Null ATTR: null. [main thread] */
HOST_API h_symbol *attr_getname(const h_attr *attr);

/** Adds ATTR to class C (a later attribute of the same name replaces it). Applies the
 * class's sticky meta-attributes to it. The class owns ATTR from then on, and keeps a
 * replaced one alive. Null C, null or bad ATTR: H_ERR_INVALID_PTR. [main thread] */
HOST_API h_err class_addattr(h_class *c, h_attr *attr);
/** The attribute NAME of C, or null; the class's. Null C or NAME: null. [main thread] */
HOST_API h_attr *class_attr_get(h_class *c, h_symbol *name);

/** Sets meta-attribute META of attribute ATTRNAME, its value parsed from TEXT in TYPE
 * (a TYPE of null means the attribute's own type, asked with "gettype").
 * Null C, unknown ATTRNAME, null or empty META: H_ERR_GENERIC; null TEXT: an empty
 * value. [main thread] */
HOST_API h_err class_attr_addattr_parse(h_class *c, const char *attrname, const char *meta,
                                        h_symbol *type, int64_t flags, const char *text);
/** The same with a value built from FORMAT (see attribute_new_format).
 * Null C, unknown ATTRNAME, null or empty META: H_ERR_GENERIC. [main thread] */
HOST_API h_err class_attr_addattr_format(h_class *c, const char *attrname, const char *meta,
                                         h_symbol *type, int64_t flags, const char *format, ...);
/** Sticky meta-attributes: from class_sticky on, every attribute added gets the
 * meta-attribute named by the sticky attribute STICKY (its name and value), until
 * class_sticky_clear or another class_sticky of the same name. KIND is
 * "sticky_attr". The class keeps STICKY alive.
 * Null C or NAME, null or bad STICKY: H_ERR_INVALID_PTR. [main thread] */
HOST_API h_err class_sticky(h_class *c, h_symbol *kind, h_symbol *name, h_attr *sticky);
/** Ends the sticky meta-attribute NAME. Null C: H_ERR_INVALID_PTR; null NAME ends every
 * one. [main thread] */
HOST_API h_err class_sticky_clear(h_class *c, h_symbol *kind, h_symbol *name);

/** Clip filter: numbers set on ATTR are clamped to MIN (when USEMIN) and MAX (when
 * USEMAX). Null or bad ATTR: H_ERR_INVALID_PTR. [main thread] */
HOST_API h_err attr_addfilter_clip(h_attr *attr, double min, double max, int64_t usemin,
                                   int64_t usemax);

/* Styles: a style attribute takes its value from the host's default style when the
 * creation dictionary does not set it; a style map names the style entry it takes
 * ("textcolor_inverse", "accentcolor", "selectioncolor", else the attribute's own
 * name); a style alias is another name for a style attribute. */
/** Null C or unknown ATTRNAME: H_ERR_GENERIC. [main thread] */
HOST_API h_err class_attr_setstyle(h_class *c, const char *attrname);
/** Null C, unknown ATTRNAME or null MAPNAME: H_ERR_GENERIC. [main thread] */
HOST_API h_err class_attr_stylemap(h_class *c, const char *attrname, const char *mapname);
/** The alias is the class's. Null C, unknown ATTRNAME, null or empty ALIASNAME:
 * H_ERR_GENERIC. [main thread] */
HOST_API h_err class_attr_style_alias(h_class *c, const char *attrname, const char *aliasname,
                                      int64_t flags);

/** A copy of object X (attributes are the objects cloned). Owned by the caller until
 * added to a class. Null X or X not an attribute: null. [main thread] */
HOST_API void *object_clone(void *x);

/* Accessors of obsolete attributes. */
/** Reports nothing: *AC becomes 0. Answers 0 with any argument null. [main thread] */
HOST_API h_err object_attr_obsolete_getter(void *x, h_attr *attr, int64_t *ac, h_atom **av);
/** Ignores its atoms. Answers 0 with any argument null. [main thread] */
HOST_API h_err object_attr_obsolete_setter(void *x, h_attr *attr, int64_t ac, h_atom *av);

/* Instance calls. Setting runs the attribute's filters, then its setter, then tells
 * the box that the attribute changed (the attribute-changed notification, received
 * by the box's "notify" method, and by the host). */
/** Reads attribute NAME through its getter into *ac and *av (room made as for
 * getters; the caller frees an allocated array with sysmem_freeptr).
 * Null AC or AV: H_ERR_INVALID_PTR; null or bad X, unknown NAME: H_ERR_GENERIC.
 * [main thread] */
HOST_API h_err object_attr_getvalueof(void *x, h_symbol *name, int64_t *ac, h_atom **av);
/** Sets attribute NAME from AC atoms (copied; they stay the caller's).
 * Null or bad X, unknown NAME, or a word that is no number for a number field that the
 * host's own setter writes: H_ERR_GENERIC, nothing set; null AV sets nothing given.
 * [main thread] */
HOST_API h_err object_attr_setvalueof(void *x, h_symbol *name, int64_t ac, h_atom *av);
/** Sets a char attribute; on an object without attribute NAME the flag is recorded on
 * the object. Null or bad X, null NAME: H_ERR_INVALID_PTR. [main thread] */
HOST_API h_err object_attr_setchar(void *x, h_symbol *name, char c);
/** Sets attribute NAME to one long. Null or bad X, unknown NAME: H_ERR_GENERIC. [main thread] */
HOST_API h_err object_attr_setlong(void *x, h_symbol *name, int64_t n);
/** The first value of NAME as a long (a recorded char flag reads as its value).
 * Null or bad X, unknown NAME, no value: 0. [main thread] */
HOST_API int64_t object_attr_getlong(void *x, h_symbol *name);
/** Sets attribute NAME to one float. Null or bad X, unknown NAME: H_ERR_GENERIC. [main thread] */
HOST_API h_err object_attr_setfloat(void *x, h_symbol *name, double f);
/** The first value of NAME as a float. Null or bad X, unknown NAME, no value: 0.0.
 * [main thread] */
HOST_API double object_attr_getfloat(void *x, h_symbol *name);
/** The first value of NAME as a symbol, the host's. Null or bad X, unknown NAME, no value:
 * the empty symbol. [main thread] */
HOST_API h_symbol *object_attr_getsym(void *x, h_symbol *name);
/* Colours: 4 float atoms read into or written from an h_rgba. */
/** Null or bad X, unknown NAME, null C or no value: H_ERR_GENERIC, *C untouched.
 * [main thread] */
HOST_API h_err object_attr_getjrgba(void *x, h_symbol *name, h_rgba *c);
/** Null C: H_ERR_INVALID_PTR; null or bad X, unknown NAME: H_ERR_GENERIC. [main thread] */
HOST_API h_err object_attr_setjrgba(void *x, h_symbol *name, const h_rgba *c);
/* The same as object_attr_getjrgba / setjrgba (the name the legacy paths use). */
/** As object_attr_getjrgba. [main thread] */
HOST_API h_err object_attr_getcolor(void *x, h_symbol *name, h_rgba *c);
/** As object_attr_setjrgba. [main thread] */
HOST_API h_err object_attr_setcolor(void *x, h_symbol *name, const h_rgba *c);
/** Marks attribute NAME of instance X disabled (1) or enabled (0) in the inspector.
 * Null or bad X, unknown NAME: H_ERR_GENERIC. [main thread] */
HOST_API h_err object_attr_setdisabled(void *x, h_symbol *name, int64_t disabled);
/** 1 when NAME is disabled in X. Null or bad X, unknown NAME: 0. [main thread] */
HOST_API int64_t object_attr_getdisabled(void *x, h_symbol *name);
/** The object held by an object-valued attribute of X (a view's "editbox", a text
 * field's "editview"), or null; not owned by the caller.
 * Null or bad X, null or unknown NAME: null. [main thread] */
HOST_API void *object_attr_getobj(void *x, h_symbol *name);

/* Colour accessors for 4-component float64 colour attributes: setrgba stores the
 * atoms (missing components 0, alpha 1 when only three are given); setrgb_alias
 * takes three components 0 to 255 (or 0 to 1 floats) and sets the aliased colour
 * with alpha 1. */
/** Null or bad X, null ATTR: H_ERR_INVALID_PTR; no atoms: the colour stays. [main thread] */
HOST_API h_err jgraphics_attr_setrgba(void *x, h_attr *attr, int64_t ac, h_atom *av);
/** Null or bad X, null ATTR: H_ERR_INVALID_PTR; no atoms: the colour stays. [main thread] */
HOST_API h_err jgraphics_attr_setrgb_alias(void *x, h_attr *attr, int64_t ac, h_atom *av);
/** Writes C as 4 float atoms into AV (room for 4, the caller's).
 * Null C or AV: H_ERR_INVALID_PTR, nothing written. [any thread] */
HOST_API h_err jrgba_to_atoms(const h_rgba *c, h_atom *av);

HOST_END_DECLS

#endif
