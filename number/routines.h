/* The routines the number box's subsystems share: value store and modes, output,
 * display text, reading typed text and the float text layout. Every routine takes
 * the box first. */
#ifndef NUMBER_ROUTINES_H
#define NUMBER_ROUTINES_H

#include "number/number.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- value store and modes ---- */
void number_setfloat(t_number *x, double f, int32_t force, int32_t notify);
void number_setlong(t_number *x, int64_t n, int32_t force, int32_t notify);
void number_setvalue(t_number *x, int64_t n);
void number_reclip(t_number *x);
void number_tofloatmode(t_number *x);
void number_tointmode(t_number *x);
/* Float to integer: truncation toward zero; NaN, infinities and values outside the
 * 64-bit range give INT64_MIN. */
int64_t number_truncate(double f);
/* F clipped to the box's limits read as floats (lower first); stores nothing. Used where a
 * value is replaced without a store, so that it still respects the limits. */
double number_clipfloat(const t_number *x, double f);
/* The left text margin for the box's current triangle and triscale. */
double number_leftmargin(const t_number *x);
/* Sets the text field's margins by the left-margin rule. */
void number_setmargins(t_number *x);

h_err number_getminimum(t_number *x, h_attr *attr, int64_t *ac, h_atom **av);
h_err number_setminimum(t_number *x, h_attr *attr, int64_t ac, h_atom *av);
h_err number_getmaximum(t_number *x, h_attr *attr, int64_t *ac, h_atom **av);
h_err number_setmaximum(t_number *x, h_attr *attr, int64_t ac, h_atom *av);
h_err number_setformat(t_number *x, h_attr *attr, int64_t ac, h_atom *av);

/* ---- output ---- */
void number_output(t_number *x);

/* ---- display text ---- */
/* The output buffers of the text routines below hold at least NUMBER_TEXT_MAX bytes;
 * no text is longer than 70 characters. tostring writes at most SIZE bytes. */
enum { NUMBER_TEXT_MAX = 80 };
void number_tostring(t_number *x, char *text, int64_t size);
void number_formatfloat(double f, char *out, int32_t precision);
void number_floattext(t_number *x, char *out);
void number_binarystring(uint64_t v, char *out);
void number_notename(int32_t note, char *out);
void number_refreshtext(t_number *x);

/* ---- reading typed text ---- */
void number_parsetext(t_number *x, const char *text, int32_t force);

/* ---- float text layout ---- */
h_textlayout *number_floatlayout(t_number *x, h_view *view, const h_rgba *bg, char *exponent);

/* ---- message handlers (registered by the class, called by the host) ---- */
void *number_new(h_symbol *s, int16_t ac, h_atom *av);
void number_free(t_number *x);
void number_focustask(t_number *x);
void number_int(t_number *x, int64_t n);
void number_float(t_number *x, double f);
void number_bang(t_number *x); /* the same as number_output */
void number_set(t_number *x, h_symbol *s, int64_t ac, h_atom *av);
void number_min(t_number *x, h_symbol *s, int64_t ac, h_atom *av);
void number_max(t_number *x, h_symbol *s, int64_t ac, h_atom *av);
void number_preset(t_number *x);
void number_flags(t_number *x, int64_t n);
h_err number_getvalueof(t_number *x, int64_t *ac, h_atom **av);
h_err number_setvalueof(t_number *x, int64_t ac, h_atom *av);
void number_assist(t_number *x, void *b, int64_t kind, int64_t index, char *text);
h_err number_stdargs(h_dictionary *d, h_symbol *s, int64_t ac, h_atom *av);
void number_enter(t_number *x);
void number_select(t_number *x);
int64_t number_key(t_number *x, h_view *view, int32_t keycode, int32_t modifiers, int32_t textchar);
int64_t number_keyfilter(t_number *x, h_view *view, int32_t *keycode, int32_t *modifiers,
                         int32_t *textchar);
void number_focusgained(t_number *x, h_view *view);
void number_focuslost(t_number *x, h_view *view);
void number_mousedown(t_number *x, h_view *view, h_point pt, int64_t modifiers);
void number_mousedragdelta(t_number *x, h_view *view, h_point delta, int64_t modifiers);
void number_mouseup(t_number *x, h_view *view, h_point pt, int64_t modifiers);
void number_floatmousedown(t_number *x, h_view *view, h_point pt);
void number_floatdrag(t_number *x, h_view *view, h_point delta, int64_t modifiers);
void number_paint(t_number *x, h_view *view);
int64_t number_oksize(t_number *x, h_rect *newrect);
h_err number_notify(t_number *x, h_symbol *s, h_symbol *msg, void *sender, void *data);
void number_initattrs(h_class *c);

#ifdef __cplusplus
}
#endif

#endif
