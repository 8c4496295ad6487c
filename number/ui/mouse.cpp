// Mouse editing: a press, vertical drag movements reported as deltas, and the release.
// An integer box moves one unit per pixel; a float box moves by the power of ten of
// the digit clicked at the press. The modifier bit 2 makes a movement ten times finer.
// Values that would leave the 64-bit range saturate instead of wrapping.
#include <cmath>
#include <cstdint>

#include "number/text/text.h"
#include "number/ui/ui.h"
#include "number/value/value.h"

namespace {

constexpr int64_t kFineModifier = MOD_SHIFT;
// Steps are never left below the spacing of doubles near 1.
constexpr double kSmallestStep = 2.220446049250313e-16;
// 2^64: a movement this large reaches either end of the 64-bit range from anywhere.
constexpr double kTwoTo64 = 18446744073709551616.0;

h_outlet *value_outlet(t_number *x) {
  return x->box.b_ob.o_outlet;
}

// OLD less the whole units of A (toward zero), held at the 64-bit ends. Below 2^64 in
// magnitude the units and the difference are exact in 128 bits.
int64_t moved_value(int64_t old, double a) {
  if (a >= kTwoTo64) return INT64_MIN;
  if (a <= -kTwoTo64) return INT64_MAX;
  const __int128 n = static_cast<__int128>(old) - static_cast<__int128>(a);
  if (n > INT64_MAX) return INT64_MAX;
  if (n < INT64_MIN) return INT64_MIN;
  return static_cast<int64_t>(n);
}

// The value rounded to a whole multiple of STEP after a movement of DY pixels, halves
// going away from zero. The rounding is done on the double: within the 64-bit range
// that is exactly a cut to a 64-bit whole number, and beyond it the value still moves
// instead of collapsing to the range's end. A whole number is never -0: no steps are +0.
double snapped(double v, double step, double dy) {
  if (v == 0) return v - step * dy;
  double t = (1.0 / step) * v - dy;
  t += t >= 0 ? 0.5 : -0.5;
  const double whole = std::trunc(t);
  return whole == 0 ? 0.0 : whole * step;
}

void set_dragging(t_number *x) {
  if (x->dragging) return;
  x->dragging = 1;
  jbox_redraw(&x->box);
}

}  // namespace

extern "C" {

void number_mousedown(t_number *x, h_view *view, h_point pt, int64_t modifiers) {
  if (number_isfloat(x)) {
    number_floatmousedown(x, view, pt);
    return;
  }
  if (x->cantchange) {
    jbox_set_mousedragdelta(x, 0);
    return;
  }
  if (x->outputonclick && value_outlet(x)) outlet_int(value_outlet(x), x->value.a_w.w_long);
  jbox_set_mousedragdelta(x, 1);
  x->dragaccum = 0;
  x->dragstep = 1.0;
  x->clickvalue = x->value;
}

void number_floatmousedown(t_number *x, h_view *view, h_point pt) {
  // The release restores these places, also after a press that changed nothing, and
  // also when the box has left float mode by then.
  x->savedplaces = x->numdecimalplaces;
  x->placessaved = 1;
  if (x->cantchange) {
    jbox_set_mousedragdelta(x, 0);
    return;
  }
  // A value that cannot be dragged starts again from 0, kept within the limits.
  if (_fpclass(x->value.a_w.w_float) & (FPCLASS_SNAN | FPCLASS_QNAN | FPCLASS_NINF | FPCLASS_PINF))
    x->value.a_w.w_float = number_clipfloat(x, 0.0);
  if (x->outputonclick && value_outlet(x)) outlet_float(value_outlet(x), x->value.a_w.w_float);
  jbox_set_mousedragdelta(x, 1);

  // Lay the value out with decimals, so that the clicked digit can be found.
  if (x->numdecimalplaces == 0) x->numdecimalplaces = 6;
  const h_rgba black = {0, 0, 0, 1};
  char exponent = 0;
  h_textlayout *layout = number_floatlayout(x, view, &black, &exponent);
  if (exponent) {
    // No digit of an exponent text stands for a fixed power of ten.
    if (layout) jtextlayout_destroy(layout);
    jbox_set_mousedragdelta(x, 0);
    return;
  }
  if (!layout) {
    x->dragstep = 1.0;
    x->clickvalue = x->value;
    return;
  }

  double step = 1.0;
  const int64_t count = jtextlayout_getnumchars(layout);
  if (count <= 0) {
    x->numdecimalplaces = 0;
  } else {
    int64_t point = 0;  // 0: no point met
    int64_t clicked = count - 1;
    for (int64_t i = 0; i < count; ++i) {
      int64_t ch = 0;
      if (jtextlayout_getchar(layout, i, &ch) == 0 && ch == '.') point = i;
      h_rect box = {0, 0, 0, 0};
      if (jtextlayout_getcharbox(layout, i, &box) == 0 && box.x + box.width >= pt.x) {
        clicked = i;
        break;
      }
    }
    if (point == 0 || clicked <= point) {
      x->numdecimalplaces = 0;
    } else {
      const int64_t k = clicked - point;
      for (int64_t i = 0; i < k; ++i) step *= 0.1;
      if (x->savedplaces == 0) x->numdecimalplaces = static_cast<int32_t>(k);
    }
  }
  jtextlayout_destroy(layout);
  while (step < kSmallestStep) step *= 10;
  x->dragstep = step;
  x->clickvalue = x->value;
}

void number_mousedragdelta(t_number *x, h_view *view, h_point delta, int64_t modifiers) {
  if (number_isfloat(x)) {
    number_floatdrag(x, view, delta, modifiers);
    return;
  }
  set_dragging(x);
  double dy = delta.y;
  if (modifiers & kFineModifier) dy /= 10;
  const double accum = x->dragaccum + dy;
  // The whole units are used up, also when a limit or the 64-bit end absorbed them.
  x->dragaccum = std::isfinite(accum) ? accum - std::trunc(accum) : 0.0;
  if (std::isnan(accum) || std::fabs(accum) < 1) return;

  const int64_t old = x->value.a_w.w_long;
  number_setlong(x, moved_value(old, accum), NUMBER_REDRAW_IF_CHANGED, NUMBER_NOTIFY);
  if (x->value.a_w.w_long == old) return;
  if (!x->mousefilter) number_output(x);
  jbox_redraw(&x->box);
}

void number_floatdrag(t_number *x, h_view *view, h_point delta, int64_t modifiers) {
  double step = x->dragstep;
  set_dragging(x);
  if (modifiers & kFineModifier) step /= 10;
  number_setfloat(x, snapped(x->value.a_w.w_float, step, delta.y), NUMBER_REDRAW_IF_CHANGED,
                  NUMBER_NOTIFY);
  if (!x->mousefilter && value_outlet(x)) outlet_float(value_outlet(x), x->value.a_w.w_float);
  jbox_redraw(&x->box);
}

void number_mouseup(t_number *x, h_view *view, h_point pt, int64_t modifiers) {
  x->dragging = 0;
  if (number_isfloat(x)) {
    const double now = x->value.a_w.w_float;
    const bool changed = !(now == x->clickvalue.a_w.w_float);
    if (x->mousefilter && changed && value_outlet(x)) outlet_float(value_outlet(x), now);
  } else {
    const int64_t now = x->value.a_w.w_long;
    if (x->mousefilter && now != x->clickvalue.a_w.w_long && value_outlet(x))
      outlet_int(value_outlet(x), now);
  }
  // Only a float press saved the user's places: a press made in integer mode leaves
  // them alone, whatever the mode is at the release.
  if (x->placessaved) {
    x->numdecimalplaces = x->savedplaces;
    x->placessaved = 0;
  }
  jbox_redraw(&x->box);
}

}  // extern "C"
