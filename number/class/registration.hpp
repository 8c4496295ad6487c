// What the number class's registration files share: `number_exact`, which adapts a
// routine that takes the instance record first to the exact C type the host calls it
// through (the instance as `void *`), so that no call goes through a mismatched
// function type; and the registration of the format attribute.
#pragma once

#include "number/number.h"

// Registers the format attribute; called by the class registration right after
// number_initattrs.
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
