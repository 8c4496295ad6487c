/** \file
 * Presets: while the host stores a preset it binds the preset's buffer to the
 * symbol "_preset" (its s_thing) and asks every box for its record. */
#ifndef HOST_PRESETS_H
#define HOST_PRESETS_H

#include "host/atoms.h"

HOST_BEGIN_DECLS

/** The buffer a preset is stored into, bound to the symbol "_preset" while it is. */
typedef struct h_binbuf h_binbuf;

/** Adds the record X CLASSNAME "int" N to the preset being stored (nothing when no
 * preset is being stored). Null or bad X: nothing. [main thread] */
HOST_API void preset_int(void *x, int64_t n);

/** Appends one record to B, its items given by TYPES, one letter an item:
 * 'o' an object (void *), 's' a symbol (h_symbol *), 'l' an int64_t, 'f' a double,
 * 'i' an int. An unknown letter ends the record. The objects are recorded, not owned.
 * Null B, a B that is no preset buffer of the host's, null TYPES: nothing. [main thread] */
HOST_API void binbuf_vinsert(void *b, const char *types, ...);

HOST_END_DECLS

#endif
