/* Dictionaries: ordered maps from symbol keys to atom arrays, used as creation
 * dictionaries (a box's saved settings) and by the legacy conversion. */
#ifndef HOST_DICTIONARIES_H
#define HOST_DICTIONARIES_H

#include "host/attributes.h"

HOST_BEGIN_DECLS

typedef struct h_dictionary h_dictionary;

HOST_API h_dictionary *dictionary_new(void);
HOST_API void dictionary_free(h_dictionary *d);

/* The creation dictionary that the host passes to a dictionary class's creation
 * routine among its arguments, or null when there is none. */
HOST_API h_dictionary *object_dictionaryarg(int64_t ac, h_atom *av);

/* Getters answer 0 when KEY is found and H_ERR_GENERIC when it is not (the output
 * is then left untouched). */
HOST_API h_err dictionary_getlong(h_dictionary *d, h_symbol *key, int64_t *value);
HOST_API h_err dictionary_getfloat(h_dictionary *d, h_symbol *key, double *value);
HOST_API h_err dictionary_getsym(h_dictionary *d, h_symbol *key, h_symbol **value);
HOST_API h_err dictionary_getobject(h_dictionary *d, h_symbol *key, void **value);
/* *ac and *av point into the dictionary's own storage; valid until it changes. */
HOST_API h_err dictionary_getatoms(h_dictionary *d, h_symbol *key, int64_t *ac, h_atom **av);
HOST_API int64_t dictionary_haskey(h_dictionary *d, h_symbol *key);
HOST_API int64_t dictionary_getentrycount(h_dictionary *d);
/* The KEY of the I-th entry in the order appended. Null past the end. */
HOST_API h_symbol *dictionary_getkey(h_dictionary *d, int64_t i);

/* Appenders: a new key goes at the end; an existing key is replaced in place. */
HOST_API h_err dictionary_appendatoms(h_dictionary *d, h_symbol *key, int64_t ac, const h_atom *av);
HOST_API h_err dictionary_appendlong(h_dictionary *d, h_symbol *key, int64_t value);
HOST_API h_err dictionary_appendfloat(h_dictionary *d, h_symbol *key, double value);
HOST_API h_err dictionary_appendsym(h_dictionary *d, h_symbol *key, h_symbol *value);
HOST_API h_err dictionary_appendobject(h_dictionary *d, h_symbol *key, void *value);
HOST_API h_err dictionary_appendjrgba(h_dictionary *d, h_symbol *key, const h_rgba *c);

/* Applies the saved attributes of D to X: each attribute of X's class that D holds
 * is set through its filters and setter, in the class's attribute order; each
 * attribute with a "default" meta-attribute that D lacks is set to that default.
 * Style attributes that D lacks take the host's default style. */
HOST_API h_err attr_dictionary_process(void *x, h_dictionary *d);

/* Applies the class's legacy defaults to a box whose dictionary comes from the older
 * saved format: for each attribute named in the class extra "legacydefaults", when
 * D is marked as legacy and lacks that attribute, the attribute is set to its
 * "legacydefault" meta-attribute (and stored into D, so that later processing keeps
 * it). Dictionaries not marked as legacy are left alone. FLAGS is unused. */
HOST_API h_err jbox_processlegacydefaults(void *x, h_dictionary *d, int64_t flags);
/* Marks D as coming from the older saved format (the host does this on that path). */
HOST_API void dictionary_setlegacy(h_dictionary *d, int64_t legacy);
HOST_API int64_t dictionary_islegacy(h_dictionary *d);

HOST_END_DECLS

#endif
