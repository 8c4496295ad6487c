/* What the interaction and drawing subsystem offers the rest of the box: the mouse, key
 * and focus handlers, painting and sizing, the text field's margins that follow the
 * triangle, and the accessors of the triangle's attributes. The class registers them;
 * creation sets the margins. */
#ifndef NUMBER_UI_UI_H
#define NUMBER_UI_UI_H

#include "number/number.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- the text field's margins ---- */

/* The left text margin for the box's current triangle and triscale. */
double number_leftmargin(const t_number *x);
/* Sets the text field's margins by the left-margin rule. */
void number_setmargins(t_number *x);

/* ---- attribute accessors (bound by the class) ---- */
h_err number_settriangle(t_number *x, h_attr *attr, int64_t ac, h_atom *av);
h_err number_settriscale(t_number *x, h_attr *attr, int64_t ac, h_atom *av);

/* ---- message handlers (registered by the class, called by the host) ---- */
void number_mousedown(t_number *x, h_view *view, h_point pt, int64_t modifiers);
void number_mousedragdelta(t_number *x, h_view *view, h_point delta, int64_t modifiers);
void number_mouseup(t_number *x, h_view *view, h_point pt, int64_t modifiers);
void number_floatmousedown(t_number *x, h_view *view, h_point pt);
void number_floatdrag(t_number *x, h_view *view, h_point delta, int64_t modifiers);
int64_t number_key(t_number *x, h_view *view, int32_t keycode, int32_t modifiers, int32_t textchar);
int64_t number_keyfilter(t_number *x, h_view *view, int32_t *keycode, int32_t *modifiers,
                         int32_t *textchar);
void number_enter(t_number *x);
void number_select(t_number *x);
void number_focusgained(t_number *x, h_view *view);
void number_focuslost(t_number *x, h_view *view);
void number_paint(t_number *x, h_view *view);
int64_t number_oksize(t_number *x, h_rect *newrect);
h_err number_notify(t_number *x, h_symbol *s, h_symbol *msg, void *sender, void *data);

#ifdef __cplusplus
}
#endif

#endif
