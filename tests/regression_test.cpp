// Regression tests for faults the fuzz targets found: each test is named after what
// broke and drives the real plug-in through the real host with the input that broke it.
#include <limits>

#include "number/number.h"
#include "support.hpp"

namespace {

using support::afloat;
using support::along;

const t_number *record(h_box *box) { return reinterpret_cast<const t_number *>(box); }

class Regression : public support::PluginTest {};

// Creation decided the mode from the saved "format" as given, while applying the
// attribute clipped it to 6: a number box came out in integer mode with format 6.
TEST_F(Regression, saved_format_above_six_makes_a_float_box) {
  for (const h_atom format : {along(7), along(516565359857998747), afloat(9.5)}) {
    h_box *b = make("x", "number", {{"format", {format}}});
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(record(b)->format, 6);
    EXPECT_NE(record(b)->isfloat, 0u);
    EXPECT_EQ(record(b)->value.a_type, ATOM_FLOAT);
    patcher->remove("x");
  }
}

// A press on a float box holding a NaN or an infinity restarts the value from 0, which
// was written without clipping: with a minimum of 5 the box held and sent 0.
TEST_F(Regression, press_on_nan_or_infinite_float_restarts_within_limits) {
  for (const double start : {std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()}) {
    h_box *b = make("x", "floatbox", {{"minimum", {afloat(5)}}, {"outputonclick", {along(1)}}});
    ASSERT_NE(b, nullptr);
    std::vector<double> sent;
    host::Listener l;
    l.outlet = [&](h_box *, int, h_symbol *, int64_t ac, const h_atom *av) {
      if (ac == 1) sent.push_back(atom_getfloat(av));
    };
    host::set_listener(l);
    h_atom a = afloat(start);
    std::string error;
    ASSERT_TRUE(host::send_message(b, gensym("set"), 1, &a, error)) << error;
    patcher->current_view().mouse_down(b, {20, 12}, 0);
    patcher->current_view().mouse_up(b, {20, 12}, 0);
    host::set_listener({});
    EXPECT_EQ(record(b)->value.a_w.w_float, 5.0) << start;
    EXPECT_EQ(sent, std::vector<double>{5.0}) << start;
    patcher->remove("x");
  }
}

}  // namespace
