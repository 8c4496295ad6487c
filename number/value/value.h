/* What the value subsystem offers the rest of the box: the value store with its
 * clipping and redraw decision, the integer and float modes, the box's number
 * conversions, the one routine that sends the value out, and the message handlers and
 * attribute accessors that the class registers. Nothing here draws or formats. */
#ifndef NUMBER_VALUE_VALUE_H
#define NUMBER_VALUE_VALUE_H

#include "number/number.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- the mode ---- */

/* Whether the box is in float mode (else integer mode). After creation this is the one
 * question for the mode: a float box also holds a float value and shows format 6. */
static inline int number_isfloat(const t_number *x) {
  return x->isfloat != 0;
}
void number_tofloatmode(t_number *x);
void number_tointmode(t_number *x);
/* Enables the numdecimalplaces attribute in float mode only. */
void number_enabledecimalplaces(t_number *x);

/* ---- the store ---- */

/* The force argument of the store routines: redraw only when the shown value changes,
 * or in every case. */
enum { NUMBER_REDRAW_IF_CHANGED = 0, NUMBER_REDRAW_ALWAYS = 1 };
/* The notify argument: whether the box's dependents are told of the store. */
enum { NUMBER_SILENT = 0, NUMBER_NOTIFY = 1 };

/* Clip F to the limits and store it (float mode only). */
void number_setfloat(t_number *x, double f, int32_t force, int32_t notify);
/* Clip N to the limits and store it (integer mode only: the value's tag is kept). */
void number_setlong(t_number *x, int64_t n, int32_t force, int32_t notify);
/* Stores the number in A in the box's mode. */
void number_setatom(t_number *x, const h_atom *a, int32_t force, int32_t notify);
/* Stores an integer that arrives from outside, in either mode, telling dependents. */
void number_setvalue(t_number *x, int64_t n);
/* Clips the current value again; tells dependents and redraws in every case. */
void number_reclip(t_number *x);
/* F clipped to the box's limits read as floats (lower first); stores nothing. Used where
 * a value is replaced without a store, so that it still respects the limits. */
double number_clipfloat(const t_number *x, double f);

/* ---- conversions ---- */

/* Float to integer, the one conversion every float the box takes as an integer goes
 * through: truncation toward zero within the 64-bit range; below it INT64_MIN, above it
 * INT64_MAX (infinities included), and a NaN gives 0. */
int64_t number_truncate(double f);
/* The number in A as an integer: a float through number_truncate, anything else as the
 * host reads it (a long as it is, other atoms as 0). */
int64_t number_getlong(const h_atom *a);

/* ---- output ---- */

/* Sends the value out of the left outlet: a float in float mode, else an integer. */
void number_output(t_number *x);

/* ---- attribute accessors (bound by the class) ---- */
h_err number_getminimum(t_number *x, h_attr *attr, int64_t *ac, h_atom **av);
h_err number_setminimum(t_number *x, h_attr *attr, int64_t ac, h_atom *av);
h_err number_getmaximum(t_number *x, h_attr *attr, int64_t *ac, h_atom **av);
h_err number_setmaximum(t_number *x, h_attr *attr, int64_t ac, h_atom *av);
h_err number_setformat(t_number *x, h_attr *attr, int64_t ac, h_atom *av);

/* ---- message handlers (registered by the class, called by the host) ---- */
void number_int(t_number *x, int64_t n);
void number_float(t_number *x, double f);
void number_bang(t_number *x); /* the same as number_output */
/* number_int and number_float as the host calls them, the instance as void *: the
 * class's int and float methods, which every number passing the box enters. */
void number_int_routine(void *x, int64_t n);
void number_float_routine(void *x, double f);
void number_set(t_number *x, h_symbol *s, int64_t ac, h_atom *av);
void number_min(t_number *x, h_symbol *s, int64_t ac, h_atom *av);
void number_max(t_number *x, h_symbol *s, int64_t ac, h_atom *av);
void number_preset(t_number *x);
h_err number_getvalueof(t_number *x, int64_t *ac, h_atom **av);
h_err number_setvalueof(t_number *x, int64_t ac, h_atom *av);
void number_assist(t_number *x, void *b, int64_t kind, int64_t index, char *text);
/* Older saved settings: the argument list of an older saved box, and its flags word. */
h_err number_stdargs(h_dictionary *d, h_symbol *s, int64_t ac, h_atom *av);
void number_flags(t_number *x, int64_t n);

#ifdef __cplusplus
}
#endif

#endif
