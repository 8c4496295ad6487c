/** \file
 * Atoms: 16-byte tagged values (a 16-bit tag, an 8-byte payload) that carry message
 * arguments and attribute values. */
#ifndef HOST_ATOMS_H
#define HOST_ATOMS_H

#include "host/symbols.h"

HOST_BEGIN_DECLS

/** Atom type tags. */
enum { ATOM_NOTHING = 0, ATOM_LONG = 1, ATOM_FLOAT = 2, ATOM_SYM = 3, ATOM_OBJ = 4 };

/** The payload of an atom: which member holds the value is told by the atom's tag. */
typedef union h_word {
  int64_t w_long;  /**< ATOM_LONG */
  double w_float;  /**< ATOM_FLOAT */
  h_symbol *w_sym; /**< ATOM_SYM */
  void *w_obj;     /**< ATOM_OBJ */
} h_word;

/** One value: a tag and its payload. Set and read atoms with the calls below rather than
 * through the members, which keeps the tag and the payload in step. */
typedef struct h_atom {
  int16_t a_type; /**< ATOM_NOTHING, ATOM_LONG, ATOM_FLOAT, ATOM_SYM or ATOM_OBJ */
  h_word a_w;     /**< the value */
} h_atom;

#ifdef __cplusplus
static_assert(sizeof(h_atom) == 16, "an atom is 16 bytes");
static_assert(sizeof(h_word) == 8, "an atom payload is 8 bytes");
#else
_Static_assert(sizeof(h_atom) == 16, "an atom is 16 bytes");
_Static_assert(sizeof(h_word) == 8, "an atom payload is 8 bytes");
#endif

/** Setters: the tag and the payload of *A. The atom is the caller's memory.
 * Null A: nothing is written, answers H_ERR_INVALID_PTR. [any thread] */
HOST_API h_err atom_setlong(h_atom *a, int64_t n);
/** Null A: nothing is written, answers H_ERR_INVALID_PTR. [any thread] */
HOST_API h_err atom_setfloat(h_atom *a, double f);
/** Null A: nothing written, H_ERR_INVALID_PTR; null S stores the empty symbol. [any thread] */
HOST_API h_err atom_setsym(h_atom *a, h_symbol *s);
/** O is stored as it is, not owned. Null A: nothing is written, H_ERR_INVALID_PTR. [any thread] */
HOST_API h_err atom_setobj(h_atom *a, void *o);

/** Readers. A long reads a float atom truncated toward zero; beyond the 64-bit range it
 * stops at the nearer end, INT64_MIN or INT64_MAX (infinities too), and NaN reads as 0.
 * The host converts a float argument of an integer method the same way. A float reads a
 * long atom as the nearest double. Other tags read as 0.
 * Null A: 0. [any thread] */
HOST_API int64_t atom_getlong(const h_atom *a);
/** Null A: 0.0. [any thread] */
HOST_API double atom_getfloat(const h_atom *a);
/** The symbol of a symbol atom, else the empty symbol.
 * Null A: the empty symbol. [any thread] */
HOST_API h_symbol *atom_getsym(const h_atom *a);
/** The object of an object atom, else null; not owned by the atom.
 * Null A: null. [any thread] */
HOST_API void *atom_getobj(const h_atom *a);
/** The tag. Null A: ATOM_NOTHING. [any thread] */
HOST_API int64_t atom_gettype(const h_atom *a);

/** Make sure there is room for one atom. If *av is non-null and *ac is at least 1,
 * the caller's array is used as it is and *alloc is set to 0. Otherwise an array
 * of one atom is allocated with sysmem_newptr, *av and *ac are set to it and
 * *alloc to 1; the caller then owns it and frees it with sysmem_freeptr.
 * Null AC or AV: H_ERR_INVALID_PTR, nothing allocated; ALLOC may be null. [any thread] */
HOST_API h_err atom_alloc(int64_t *ac, h_atom **av, char *alloc);
/** The same for MINSIZE atoms.
 * Null AC or AV, or a negative MINSIZE: H_ERR_INVALID_PTR, nothing allocated. [any thread] */
HOST_API h_err atom_alloc_array(int64_t minsize, int64_t *ac, h_atom **av, char *alloc);

/** Host memory: SIZE zero-filled bytes (at least one), or null when memory is short.
 * The caller owns it and frees it with sysmem_freeptr alone. [any thread] */
HOST_API void *sysmem_newptr(size_t size);
/** Frees memory from sysmem_newptr. Null P: nothing happens. [any thread] */
HOST_API void sysmem_freeptr(void *p);

HOST_END_DECLS

#endif
