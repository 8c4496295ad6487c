// What the number class's files share: creation and destruction, the registration of
// the attribute table, and `number_exact`, which adapts a routine that takes the instance
// record first to the exact C type the host calls it through (the instance as `void *`),
// so that no call goes through a mismatched function type.
#pragma once

#include "number/number.h"

// Creation under the class name or the float-box alias, from the creation dictionary
// among the arguments; null when there is none.
void *number_new(h_symbol *s, int16_t ac, h_atom *av);
void number_free(t_number *x);
// The deferred focus task that select schedules.
void number_focustask(t_number *x);

// Registers the attribute table; then the format attribute, right after it.
void number_initattrs(h_class *c);
void number_initformat(h_class *c);

template <auto F>
struct number_exact_routine;

template <typename R, typename... A, R (*F)(t_number *, A...)>
struct number_exact_routine<F> {
  static R call(void *x, A... a) { return F(static_cast<t_number *>(x), a...); }
};

// The routine F with the instance as `void *`, as the host's generic routine pointer.
template <auto F>
h_method number_exact() {
  return reinterpret_cast<h_method>(&number_exact_routine<F>::call);
}
