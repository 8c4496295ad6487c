// Regression tests for faults the fuzz targets found: each test is named after what
// broke and drives the real plug-in through the real host with the input that broke it.
#include "number/number.h"
#include "support.hpp"

namespace {

using support::afloat;
using support::along;
using support::asym;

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

}  // namespace
