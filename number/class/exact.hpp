// Registration helper of the number class: the host calls every method, accessor and
// task routine through its exact C type, with the instance as `void *`. `number_exact`
// gives, for a routine that takes the instance record first, a routine of that exact
// type, so that no call goes through a mismatched function type.
#pragma once

#include "number/number.h"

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
