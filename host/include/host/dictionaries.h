/** \file
 * Dictionaries: ordered maps from symbol keys to atom arrays, used as creation
 * dictionaries (a box's saved settings) and by the legacy conversion. */
#ifndef HOST_DICTIONARIES_H
#define HOST_DICTIONARIES_H

#include "host/attributes.h"

HOST_BEGIN_DECLS

/** A dictionary: symbol keys in the order appended, each with an array of atoms. */
typedef struct h_dictionary h_dictionary;

/** A new empty dictionary. Never null; the caller owns it and frees it with
 * dictionary_free (a creation dictionary stays its maker's). [main thread] */
HOST_API h_dictionary *dictionary_new(void);
/** Frees D and its atoms. Null or bad D: nothing happens. [main thread] */
HOST_API void dictionary_free(h_dictionary *d);

/** The creation dictionary that the host passes to a dictionary class's creation
 * routine among its arguments, or null when there is none. It stays the host's.
 * Null AV or AC below 1: null. [main thread] */
HOST_API h_dictionary *object_dictionaryarg(int64_t ac, h_atom *av);

/* Getters answer 0 when KEY is found and H_ERR_GENERIC when it is not (the output
 * is then left untouched). A null output only tests for the key. */
/** The first atom of KEY read as a long. Null or bad D, null KEY, no atoms:
 * H_ERR_GENERIC. [main thread] */
HOST_API h_err dictionary_getlong(h_dictionary *d, h_symbol *key, int64_t *value);
/** The first atom read as a float. Null or bad D, null KEY, no atoms: H_ERR_GENERIC.
 * [main thread] */
HOST_API h_err dictionary_getfloat(h_dictionary *d, h_symbol *key, double *value);
/** The first atom read as a symbol, the host's. Null or bad D, null KEY, no atoms:
 * H_ERR_GENERIC. [main thread] */
HOST_API h_err dictionary_getsym(h_dictionary *d, h_symbol *key, h_symbol **value);
/** The first atom's object, not owned by the caller. Null or bad D, null KEY, no object
 * atom: H_ERR_GENERIC. [main thread] */
HOST_API h_err dictionary_getobject(h_dictionary *d, h_symbol *key, void **value);
/** *ac and *av point into the dictionary's own storage; valid until it changes.
 * Null or bad D, null KEY: H_ERR_GENERIC. [main thread] */
HOST_API h_err dictionary_getatoms(h_dictionary *d, h_symbol *key, int64_t *ac, h_atom **av);
/** 1 when D holds KEY. Null or bad D, null KEY: 0. [main thread] */
HOST_API int64_t dictionary_haskey(h_dictionary *d, h_symbol *key);
/** The number of entries. Null or bad D: 0. [main thread] */
HOST_API int64_t dictionary_getentrycount(h_dictionary *d);
/** The KEY of the I-th entry in the order appended. Null past either end, or for a null
 * or bad D. [main thread] */
HOST_API h_symbol *dictionary_getkey(h_dictionary *d, int64_t i);

/* Appenders: a new key goes at the end; an existing key is replaced in place. Each
 * answers H_ERR_INVALID_PTR for a null or bad D or a null KEY, and stores nothing. */
/** AC atoms copied from AV (null AV: none). [main thread] */
HOST_API h_err dictionary_appendatoms(h_dictionary *d, h_symbol *key, int64_t ac, const h_atom *av);
/** One long. Null or bad D, null KEY: H_ERR_INVALID_PTR. [main thread] */
HOST_API h_err dictionary_appendlong(h_dictionary *d, h_symbol *key, int64_t value);
/** One float. Null or bad D, null KEY: H_ERR_INVALID_PTR. [main thread] */
HOST_API h_err dictionary_appendfloat(h_dictionary *d, h_symbol *key, double value);
/** One symbol (null VALUE: the empty symbol). Null or bad D, null KEY: H_ERR_INVALID_PTR.
 * [main thread] */
HOST_API h_err dictionary_appendsym(h_dictionary *d, h_symbol *key, h_symbol *value);
/** One object, kept but not owned: the dictionary never frees it. Null or bad D, null
 * KEY: H_ERR_INVALID_PTR. [main thread] */
HOST_API h_err dictionary_appendobject(h_dictionary *d, h_symbol *key, void *value);
/** A colour as 4 floats. Null C, null or bad D, null KEY: H_ERR_INVALID_PTR. [main thread] */
HOST_API h_err dictionary_appendjrgba(h_dictionary *d, h_symbol *key, const h_rgba *c);

/** Applies the saved attributes of D to X: each attribute of X's class that D holds
 * is set through its filters and setter, in the class's attribute order; each
 * attribute with a "default" meta-attribute that D lacks is set to that default.
 * Style attributes that D lacks take the host's default style.
 * Null or bad X: H_ERR_INVALID_PTR; a null or bad D counts as empty. [main thread] */
HOST_API h_err attr_dictionary_process(void *x, h_dictionary *d);

/** Applies the class's legacy defaults to a box whose dictionary comes from the older
 * saved format: for each attribute named in the class extra "legacydefaults", when
 * D is marked as legacy and lacks that attribute, the attribute is set to its
 * "legacydefault" meta-attribute (and stored into D, so that later processing keeps
 * it). Dictionaries not marked as legacy are left alone. FLAGS is unused.
 * Null or bad X: H_ERR_INVALID_PTR; a null or bad D: nothing happens. [main thread] */
HOST_API h_err jbox_processlegacydefaults(void *x, h_dictionary *d, int64_t flags);
/** Marks D as coming from the older saved format (the host does this on that path).
 * Null or bad D: nothing happens. [main thread] */
HOST_API void dictionary_setlegacy(h_dictionary *d, int64_t legacy);
/** 1 when D is so marked. Null or bad D: 0. [main thread] */
HOST_API int64_t dictionary_islegacy(h_dictionary *d);

HOST_END_DECLS

#endif
