// The value store of a number box: clipping to the limits, storing, the
// value-modified notification and the redraw decision; the integer and float modes
// and the switches between them; the accessors of minimum, maximum and format, whose
// changes act on the value. Nothing here outputs or draws.
#include "number/value/store.hpp"

#include <cmath>
#include <cstring>

namespace {

using number_store::clip_float;
using number_store::clip_long;
using number_store::is_set;
using number_store::notify_modified;
using number_store::payload_float;
using number_store::payload_long;
using number_store::redraw;

}  // namespace

// Lower limit first, then the upper one: a maximum below the minimum wins.
int64_t number_store::clip_long_to_limits(const t_number *x, int64_t n) {
  if (is_set(&x->minimum)) {
    const int64_t lo = number_getlong(&x->minimum);
    if (n < lo) n = lo;
  }
  if (is_set(&x->maximum)) {
    const int64_t hi = number_getlong(&x->maximum);
    if (n > hi) n = hi;
  }
  return n;
}

// Ordered comparisons: a NaN value passes both limits, a NaN limit clips nothing.
double number_store::clip_float_to_limits(const t_number *x, double f) {
  if (is_set(&x->minimum)) {
    const double lo = atom_getfloat(&x->minimum);
    if (lo > f) f = lo;
  }
  if (is_set(&x->maximum)) {
    const double hi = atom_getfloat(&x->maximum);
    if (f > hi) f = hi;
  }
  return f;
}

namespace {

void unset(h_atom *a) {
  a->a_type = ATOM_NOTHING;
  a->a_w.w_long = 0;
}

// Sets the mode flag and the text field's settings of the mode: an integer box's text
// is drawn by the text field with an ellipsis, a float box fits its own text.
void set_mode(t_number *x, bool isfloat) {
  h_textfield *tf = jbox_get_textfield(x);
  x->isfloat = isfloat ? 1 : 0;
  textfield_set_useellipsis(tf, isfloat ? 0 : 1);
  object_attr_setchar(tf, number_module.common->s_integer, isfloat ? 0 : 1);
}

// Whether a new limit is stored as a long (else as a float). A limit takes the type of
// the value as it stands, not of the mode: creation sets the value's type before the
// saved limits are applied and before it sets the mode.
bool value_holds_long(const t_number *x) {
  return x->value.a_type == ATOM_LONG;
}

// Sets a limit from an attribute value; UPPER tells maximum from minimum.
void set_limit(t_number *x, h_atom *limit, bool upper, int64_t ac, const h_atom *av) {
  if (ac < 1 || !av) {
    unset(limit);
    return;
  }
  switch (av->a_type) {
    case ATOM_SYM: {
      const h_symbol *s = atom_getsym(av);
      if (s == number_module.none || s == number_module.empty) unset(limit);
      return;
    }
    case ATOM_LONG:
    case ATOM_FLOAT:
      break;
    default:
      return;
  }
  // The limit keeps its type from now on, also through a change of mode.
  bool beyond;
  if (value_holds_long(x)) {
    atom_setlong(limit, number_getlong(av));
    const int64_t v = number_getlong(&x->value), l = atom_getlong(limit);
    beyond = upper ? v > l : v < l;
  } else {
    atom_setfloat(limit, atom_getfloat(av));
    const double v = atom_getfloat(&x->value), l = atom_getfloat(limit);
    beyond = upper ? v > l : v < l;
  }
  if (beyond) number_reclip(x);
}

h_err get_limit(const h_atom *limit, int64_t *ac, h_atom **av) {
  if (atom_alloc(ac, av, nullptr) != H_ERR_NONE || !*av) return H_ERR_OUT_OF_MEM;
  if (is_set(limit))
    **av = *limit;
  else
    atom_setsym(*av, number_module.none);
  *ac = 1;
  return H_ERR_NONE;
}

}  // namespace

int64_t number_truncate(double f) {
  // The bounds are exact doubles: -2^63 is in range, 2^63 is not.
  if (std::isnan(f)) return 0;
  if (f < -9223372036854775808.0) return INT64_MIN;
  if (f >= 9223372036854775808.0) return INT64_MAX;
  return static_cast<int64_t>(f);
}

int64_t number_getlong(const h_atom *a) {
  if (a && a->a_type == ATOM_FLOAT) return number_truncate(a->a_w.w_float);
  return atom_getlong(a);
}

void number_setfloat(t_number *x, double f, int32_t force, int32_t notify) {
  number_store::set_float(x, f, force, notify);
}

void number_setlong(t_number *x, int64_t n, int32_t force, int32_t notify) {
  number_store::set_long(x, n, force, notify);
}

void number_setatom(t_number *x, const h_atom *a, int32_t force, int32_t notify) {
  if (number_isfloat(x))
    number_setfloat(x, atom_getfloat(a), force, notify);
  else
    number_setlong(x, number_getlong(a), force, notify);
}

void number_setvalue(t_number *x, int64_t n) {
  number_store::set_value(x, n);
}

double number_clipfloat(const t_number *x, double f) {
  return clip_float(x, f);
}

void number_reclip(t_number *x) {
  if (number_isfloat(x))
    atom_setfloat(&x->value, clip_float(x, payload_float(&x->value)));
  else
    x->value.a_w.w_long = clip_long(x, payload_long(&x->value));
  notify_modified(x);
  redraw(x);
}

void number_tofloatmode(t_number *x) {
  set_mode(x, true);
  const double f = static_cast<double>(number_getlong(&x->value));
  atom_setfloat(&x->drawnvalue, f);
  atom_setfloat(&x->value, f);
  number_setfloat(x, f, NUMBER_REDRAW_IF_CHANGED, NUMBER_NOTIFY);
}

void number_tointmode(t_number *x) {
  set_mode(x, false);
  const int64_t n = number_getlong(&x->value);
  atom_setlong(&x->drawnvalue, n);
  atom_setlong(&x->value, n);
  number_setlong(x, n, NUMBER_REDRAW_IF_CHANGED, NUMBER_NOTIFY);
}

void number_enabledecimalplaces(t_number *x) {
  object_attr_setdisabled(x, number_module.s_numdecimalplaces, number_isfloat(x) ? 0 : 1);
}

h_err number_getminimum(t_number *x, h_attr *attr, int64_t *ac, h_atom **av) {
  return get_limit(&x->minimum, ac, av);
}

h_err number_setminimum(t_number *x, h_attr *attr, int64_t ac, h_atom *av) {
  set_limit(x, &x->minimum, false, ac, av);
  return H_ERR_NONE;
}

h_err number_getmaximum(t_number *x, h_attr *attr, int64_t *ac, h_atom **av) {
  return get_limit(&x->maximum, ac, av);
}

h_err number_setmaximum(t_number *x, h_attr *attr, int64_t ac, h_atom *av) {
  set_limit(x, &x->maximum, true, ac, av);
  return H_ERR_NONE;
}

h_err number_setformat(t_number *x, h_attr *attr, int64_t ac, h_atom *av) {
  const int32_t old = x->format;
  if (ac >= 1 && av) {
    // The clip filter keeps the code in range on the host's path; the field is
    // 32 bits, so the range is kept here as well.
    const int64_t n = number_getlong(av);
    x->format =
        n < 0 ? 0 : (n > NUMBER_FORMAT_FLOAT ? NUMBER_FORMAT_FLOAT : static_cast<int32_t>(n));
  }
  if (x->format != old) {
    if (old == NUMBER_FORMAT_FLOAT)
      number_tointmode(x);
    else if (x->format == NUMBER_FORMAT_FLOAT)
      number_tofloatmode(x);
    number_reclip(x);
  }
  number_enabledecimalplaces(x);
  return H_ERR_NONE;
}
