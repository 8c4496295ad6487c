/** \file
 * Outlets: a box's outputs. Delivery is synchronous: an outlet call reaches the host
 * program's listener and then every inlet connected by a patch cord, before it
 * returns. The host recognises a bad outlet (not a live one) and ignores it. A receiver
 * may free objects and change cords while an outlet call delivers: a cord removed
 * meanwhile delivers nothing, the call stops once the sending object is freed, and a
 * cord made meanwhile gets the next call. */
#ifndef HOST_OUTLETS_H
#define HOST_OUTLETS_H

#include "host/atoms.h"

HOST_BEGIN_DECLS

/** An outlet of an object, made by outlet_new or bangout and freed with its object. */
typedef struct h_outlet h_outlet;

/** A new outlet of object X. TYPE null makes an untyped outlet. The new outlet goes
 * to the head of X's outlet list, so the last one made is the leftmost (index 0).
 * Owned by X; freed with it. Null or bad X: null. [main thread] */
HOST_API h_outlet *outlet_new(void *x, const char *type);
/** A new outlet that sends only bangs. Owned by X. Null or bad X: null. [main thread] */
HOST_API h_outlet *bangout(void *x);

/* The senders answer null. The atoms stay the caller's. */
/** Sends a bang. Null or bad O: nothing is sent. [main thread] */
HOST_API void *outlet_bang(h_outlet *o);
/** Sends an int (a bang from a bang outlet). Null or bad O: nothing is sent. [main thread] */
HOST_API void *outlet_int(h_outlet *o, int64_t n);
/** Sends a float (a bang from a bang outlet). Null or bad O: nothing is sent. [main thread] */
HOST_API void *outlet_float(h_outlet *o, double f);
/** Sends message S with AC atoms (null AV: none). Null or bad O, null S: nothing is sent.
 * [main thread] */
HOST_API void *outlet_anything(h_outlet *o, h_symbol *s, int64_t ac, h_atom *av);

/** The next outlet to the right in the list, or null. Null O: null. [main thread] */
HOST_API h_outlet *outlet_next(const h_outlet *o);

HOST_END_DECLS

#endif
