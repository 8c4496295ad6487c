// The core of the value store, inline: store.cpp builds the store routines on it, and the
// number messages, which every number passing the box takes, store without a call of
// their own. The routines here are those of value.h by their short names.
#pragma once

#include <cstring>

#include "number/value/value.h"

namespace number_store {

// The payload of an atom read as the mode's type, whatever the atom's tag.
inline double payload_float(const h_atom *a) {
  double f;
  std::memcpy(&f, &a->a_w, sizeof f);
  return f;
}

inline int64_t payload_long(const h_atom *a) {
  int64_t n;
  std::memcpy(&n, &a->a_w, sizeof n);
  return n;
}

inline bool is_set(const h_atom *a) {
  return a->a_type != ATOM_NOTHING;
}

// The value N or F clipped to the limits, of which one or both are set (store.cpp): the
// common case, a box without limits, takes no call.
int64_t clip_long_to_limits(const t_number *x, int64_t n);
double clip_float_to_limits(const t_number *x, double f);

inline int64_t clip_long(const t_number *x, int64_t n) {
  if (is_set(&x->minimum) || is_set(&x->maximum)) [[unlikely]]
    return clip_long_to_limits(x, n);
  return n;
}

inline double clip_float(const t_number *x, double f) {
  if (is_set(&x->minimum) || is_set(&x->maximum)) [[unlikely]]
    return clip_float_to_limits(x, f);
  return f;
}

inline void notify_modified(t_number *x) {
  object_notify(x, number_module.common->s_modified, nullptr);
}

// The text is rebuilt at the next paint, not here.
inline void redraw(t_number *x) {
  x->textdirty = 1;
  x->drawnvalue.a_w = x->value.a_w;
  jbox_redraw(&x->box);
}

// number_setfloat.
inline void set_float(t_number *x, double f, int32_t force, int32_t notify) {
  x->value.a_type = ATOM_FLOAT;
  x->value.a_w.w_float = clip_float(x, f);
  if (notify) [[likely]]
    notify_modified(x);
  const double v = payload_float(&x->value);
  bool changed = force != 0 || v != payload_float(&x->drawnvalue);  // true for a NaN
  if (!changed) {
    // An infinity is shown anew at every store.
    const int32_t k = _fpclass(v);
    changed = k == FPCLASS_NINF || k == FPCLASS_PINF;
  }
  if (changed) redraw(x);
}

// number_setlong.
inline void set_long(t_number *x, int64_t n, int32_t force, int32_t notify) {
  x->value.a_w.w_long = clip_long(x, n);
  if (notify) [[likely]]
    notify_modified(x);
  if (force || payload_long(&x->value) != payload_long(&x->drawnvalue)) redraw(x);
}

// number_setvalue.
inline void set_value(t_number *x, int64_t n) {
  if (number_isfloat(x)) [[unlikely]]
    set_float(x, static_cast<double>(n), NUMBER_REDRAW_IF_CHANGED, NUMBER_NOTIFY);
  else
    set_long(x, n, NUMBER_REDRAW_IF_CHANGED, NUMBER_NOTIFY);
}

}  // namespace number_store
