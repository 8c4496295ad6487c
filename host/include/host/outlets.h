/* Outlets: a box's outputs. Delivery is synchronous: an outlet call reaches the host
 * program's listener and then every inlet connected by a patch cord, before it
 * returns. Main thread. */
#ifndef HOST_OUTLETS_H
#define HOST_OUTLETS_H

#include "host/atoms.h"

HOST_BEGIN_DECLS

typedef struct h_outlet h_outlet;

/* A new outlet of object X. TYPE null makes an untyped outlet. The new outlet goes
 * to the head of X's outlet list, so the last one made is the leftmost (index 0).
 * Owned by X; freed with it. */
HOST_API h_outlet *outlet_new(void *x, const char *type);
/* A new outlet that sends only bangs. */
HOST_API h_outlet *bangout(void *x);

HOST_API void *outlet_bang(h_outlet *o);
HOST_API void *outlet_int(h_outlet *o, int64_t n);
HOST_API void *outlet_float(h_outlet *o, double f);
HOST_API void *outlet_anything(h_outlet *o, h_symbol *s, int64_t ac, h_atom *av);

/* The next outlet to the right in the list, or null. */
HOST_API h_outlet *outlet_next(const h_outlet *o);

HOST_END_DECLS

#endif
