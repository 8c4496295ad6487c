// Mouse editing of number boxes through whole gestures (press, drags, release): integer
// drags with fine mode, carried fractions, limits and the 64-bit ends; float drags by
// the clicked digit; mousefilter, outputonclick and cantchange.
#include <cmath>
#include <limits>

#include "tests/number/number_ui.hpp"

namespace {

using numberui::record;
using support::afloat;
using support::along;

class MouseTest : public numberui::BoxTest {
 protected:
  using Entries = std::vector<std::pair<std::string, std::vector<h_atom>>>;
  h_box *box(const char *cls, Entries more = {}) {
    Entries entries = {{"patching_rect", {afloat(0), afloat(0), afloat(250), afloat(24)}},
                       {"fontname", {support::asym("DejaVu Sans")}},
                       {"fontsize", {afloat(12)}}};
    entries.insert(entries.end(), more.begin(), more.end());
    return make("a", cls, entries);
  }
  void down(h_box *b, double x = 20) { view().mouse_down(b, {x, 12}, 0); }
  void drag(h_box *b, double dy, int64_t mods = 0) { view().mouse_drag(b, {0, dy}, mods); }
  void up(h_box *b) { view().mouse_up(b, {0, 12}, 0); }
  int64_t longvalue(h_box *b) { return record(b)->value.a_w.w_long; }
  double floatvalue(h_box *b) { return record(b)->value.a_w.w_float; }

  // The x of a point inside character INDEX of TEXT as a triangle box lays it out.
  double on_character(const std::string &text, size_t index) {
    h_font *font = jfont_create("DejaVu Sans", JFONT_SLANT_NORMAL, JFONT_WEIGHT_NORMAL, 12);
    double before = 0, after = 0, h = 0;
    jfont_text_measure(font, text.substr(0, index).c_str(), &before, &h);
    jfont_text_measure(font, text.substr(0, index + 1).c_str(), &after, &h);
    jfont_destroy(font);
    return 12 + (before + after) / 2;
  }
};

// ---- integer boxes --------------------------------------------------------------

TEST_F(MouseTest, dragging_up_raises_an_integer_by_one_per_pixel) {
  h_box *b = box("number");
  down(b);
  EXPECT_TRUE(host::box_dragdelta(b));
  drag(b, -3);
  drag(b, 2);
  EXPECT_EQ(sent, (std::vector<std::string>{"0: int 3", "0: int 1"}));
  EXPECT_EQ(shown(b), "1");
  EXPECT_EQ(record(b)->dragging, 1);
  up(b);
  EXPECT_EQ(record(b)->dragging, 0);
  EXPECT_EQ(sent.size(), 2u);
}

TEST_F(MouseTest, fractions_of_a_pixel_add_up) {
  struct Row {
    std::vector<double> moves;
    int64_t mods;
    int64_t value;
  };
  const Row rows[] = {
      {{-5, -5}, MOD_SHIFT, 1},  // fine mode: ten pixels make a unit
      {{-9}, MOD_SHIFT, 0},     {{-0.4, -0.4, -0.4}, 0, 1}, {{-0.6, 0.3, -0.6, -0.6}, 0, 1},
      {{-25}, MOD_SHIFT, 2},    {{2.5, 2.5}, 0, -5},
  };
  for (const Row &row : rows) {
    h_box *b = box("number");
    down(b);
    for (double dy : row.moves) drag(b, dy, row.mods);
    up(b);
    EXPECT_EQ(longvalue(b), row.value) << row.moves.size() << " moves";
    patcher->remove("a");
  }
}

TEST_F(MouseTest, limit_absorbs_movement_so_reversing_moves_at_once) {
  h_box *b = box("number", {{"maximum", {along(5)}}});
  send(b, "set", {along(4)});
  down(b);
  drag(b, -3);
  EXPECT_EQ(longvalue(b), 5);
  EXPECT_EQ(sent, (std::vector<std::string>{"0: int 5"}));
  forget();
  drag(b, -20);
  EXPECT_EQ(modified, 1);
  EXPECT_EQ(redraws, 0);
  EXPECT_TRUE(sent.empty());
  drag(b, 1);
  EXPECT_EQ(longvalue(b), 4);
  EXPECT_EQ(sent, (std::vector<std::string>{"0: int 4"}));
}

TEST_F(MouseTest, integer_drag_holds_at_the_64_bit_ends) {
  h_box *b = box("number");
  send(b, "set", {along(INT64_MAX - 1)});
  down(b);
  drag(b, -10);
  EXPECT_EQ(longvalue(b), INT64_MAX);
  drag(b, 1e300);
  EXPECT_EQ(longvalue(b), INT64_MIN);
  drag(b, 3);
  EXPECT_EQ(longvalue(b), INT64_MIN);
  drag(b, -1e300);
  EXPECT_EQ(longvalue(b), INT64_MAX);
  drag(b, std::numeric_limits<double>::infinity());
  EXPECT_EQ(longvalue(b), INT64_MIN);
  // Nothing is left over from the huge movements.
  drag(b, -1);
  EXPECT_EQ(longvalue(b), INT64_MIN + 1);
  up(b);
}

TEST_F(MouseTest, mousefilter_outputs_once_at_release_when_changed) {
  h_box *b = box("number", {{"mousefilter", {along(1)}}});
  down(b);
  drag(b, -3);
  drag(b, 3);
  up(b);
  EXPECT_TRUE(sent.empty());
  down(b);
  drag(b, -3);
  drag(b, -1);
  EXPECT_TRUE(sent.empty());
  up(b);
  EXPECT_EQ(sent, (std::vector<std::string>{"0: int 4"}));
}

TEST_F(MouseTest, outputonclick_sends_the_value_at_the_press) {
  h_box *b = box("number", {{"outputonclick", {along(1)}}});
  send(b, "set", {along(7)});
  down(b);
  EXPECT_EQ(sent, (std::vector<std::string>{"0: int 7"}));
}

TEST_F(MouseTest, cantchange_refuses_the_drag) {
  for (const char *cls : {"number", "floatbox"}) {
    h_box *b = box(cls, {{"cantchange", {along(1)}},
                         {"outputonclick", {along(1)}},
                         {"mousefilter", {along(1)}},
                         {"numdecimalplaces", {along(3)}}});
    down(b);
    EXPECT_FALSE(host::box_dragdelta(b)) << cls;
    drag(b, -5);
    up(b);
    EXPECT_TRUE(sent.empty()) << cls;
    EXPECT_EQ(record(b)->dragging, 0);
    EXPECT_EQ(record(b)->numdecimalplaces, 3) << cls;
    patcher->remove("a");
  }
}

// ---- float boxes ----------------------------------------------------------------

TEST_F(MouseTest, float_drag_moves_the_clicked_digit) {
  h_box *b = box("floatbox");
  send(b, "set", {afloat(1.25)});
  // The press lays out "1.250000"; the 5 is the second decimal.
  down(b, on_character("1.250000", 3));
  EXPECT_EQ(record(b)->dragstep, 0.1 * 0.1);
  EXPECT_EQ(record(b)->numdecimalplaces, 2);
  EXPECT_EQ(shown(b), "1.25");
  drag(b, -1);
  EXPECT_EQ(floatvalue(b), 126 * (0.1 * 0.1));
  EXPECT_EQ(shown(b), "1.26");
  drag(b, 2);
  EXPECT_EQ(shown(b), "1.24");
  EXPECT_EQ(sent, (std::vector<std::string>{"0: float " + numberui::shortest(126 * (0.1 * 0.1)),
                                            "0: float " + numberui::shortest(124 * (0.1 * 0.1))}));
  up(b);
  EXPECT_EQ(record(b)->numdecimalplaces, 0);
  EXPECT_EQ(shown(b), "1.24");
}

TEST_F(MouseTest, float_step_follows_the_clicked_character) {
  struct Row {
    int32_t places;
    double value;
    const char *text;  // as the press lays it out
    double x;          // < 0: on character -x - 1; else that x
    double step;
    int32_t dragplaces;
  };
  const double step6 = 0.1 * 0.1 * 0.1 * 0.1 * 0.1 * 0.1;
  const Row rows[] = {
      {0, 1.25, "1.250000", -1, 1.0, 0},  // integer part
      {0, 1.25, "1.250000", -2, 1.0, 0},  // the point
      {0, 1.25, "1.250000", -3, 0.1, 1},
      {0, 1.25, "1.250000", 240, step6, 6},             // right of the text: the last digit
      {0, 1.25, "1.250000", 2, 1.0, 0},                 // left of the text
      {3, 2.5, "2.500", -1, 1.0, 0},                    // decimals set: integer part
      {3, 2.5, "2.500", -4, 0.1 * 0.1, 3},              // decimals set: kept
      {3, 2.5, "2.500", -2, 1.0, 0},                    // decimals set: the point
      {20, 2.5, "2.50000000000000000000", 240, 0, 20},  // step checked below
  };
  for (const Row &row : rows) {
    h_box *b = box("floatbox", {{"numdecimalplaces", {along(row.places)}}});
    send(b, "set", {afloat(row.value)});
    const double x = row.x < 0 ? on_character(row.text, static_cast<size_t>(-row.x - 1)) : row.x;
    down(b, x);
    if (row.places == 20) {
      // Far decimals are held just above 1e-15.
      EXPECT_GT(record(b)->dragstep, 2.220446049250313e-16);
      EXPECT_LT(record(b)->dragstep, 2.3e-15);
    } else {
      EXPECT_EQ(record(b)->dragstep, row.step) << row.text << " at " << x;
    }
    EXPECT_EQ(record(b)->numdecimalplaces, row.dragplaces) << row.text << " at " << x;
    up(b);
    EXPECT_EQ(record(b)->numdecimalplaces, row.places);
    patcher->remove("a");
  }
}

TEST_F(MouseTest, float_drag_with_decimals_set_shows_the_drag_form) {
  h_box *b = box("floatbox", {{"numdecimalplaces", {along(3)}}});
  send(b, "set", {afloat(2.5)});
  down(b, on_character("2.500", 0));
  drag(b, -1);
  EXPECT_EQ(floatvalue(b), 4.0);  // 2.5 + 1 rounds half away from zero
  EXPECT_EQ(shown(b), "4.");
  up(b);
  EXPECT_EQ(shown(b), "4.000");
  down(b, on_character("4.000", 3));
  drag(b, -1);
  EXPECT_EQ(shown(b), "4.010");
  up(b);
}

TEST_F(MouseTest, float_drag_from_zero_is_not_snapped) {
  h_box *b = box("floatbox");
  down(b, on_character("0.000000", 3));
  drag(b, -3);
  EXPECT_EQ(floatvalue(b), 3 * (0.1 * 0.1));
}

// A drag whose value rounds to zero steps landed on -0.0 (sent as "-0.0", shown as "-0."):
// the whole number of steps is 0, and 0 steps are +0.0.
TEST_F(MouseTest, float_drag_rounding_to_zero_steps_lands_on_positive_zero) {
  const struct {
    double from;
    const char *text;  // as the press lays it out
    size_t index;      // the character pressed
    double dy;
  } cases[] = {
      {-0.4, "-0.400000", 1, 0},   // on the integer part, no movement
      {-1.2, "-1.200000", 1, -1},  // one step up from below -1
      {-0.04, "-0.040000", 3, 0},  // on the first decimal
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    h_box *b = box("floatbox");
    send(b, "set", {afloat(c.from)});
    down(b, on_character(c.text, c.index));
    drag(b, c.dy);
    EXPECT_EQ(floatvalue(b), 0.0);
    EXPECT_FALSE(std::signbit(floatvalue(b)));
    EXPECT_EQ(sent, (std::vector<std::string>{"0: float 0.0"}));
    up(b);
    EXPECT_EQ(shown(b), "0.");
    sent.clear();
    patcher->remove("a");
  }
}

// A float drag lands on a whole number of steps, a half going away from zero on either
// side of it.
TEST_F(MouseTest, float_drag_rounds_halves_away_from_zero) {
  const struct {
    double from;
    const char *text;  // as the press lays it out
    size_t index;      // the character pressed: on the integer part
    double dy;
    double to;
  } cases[] = {
      {2.5, "2.500000", 0, 0, 3.0},
      {-2.5, "-2.500000", 1, 0, -3.0},
      {-2.5, "-2.500000", 1, -1, -2.0},  // -1.5 steps
      {-7.5, "-7.500000", 1, 1, -9.0},   // -8.5 steps
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    h_box *b = box("floatbox");
    send(b, "set", {afloat(c.from)});
    down(b, on_character(c.text, c.index));
    drag(b, c.dy);
    EXPECT_EQ(floatvalue(b), c.to);
    up(b);
    patcher->remove("a");
  }
}

TEST_F(MouseTest, fine_float_drag_divides_the_step) {
  h_box *b = box("floatbox");
  send(b, "set", {afloat(1.0)});
  down(b, on_character("1.000000", 0));
  drag(b, -1, MOD_SHIFT);
  EXPECT_DOUBLE_EQ(floatvalue(b), 1.1);
}

TEST_F(MouseTest, float_drag_against_a_limit_repeats_the_limit) {
  h_box *b = box("floatbox", {{"maximum", {afloat(2.0)}}});
  send(b, "set", {afloat(1.5)});
  down(b, on_character("1.500000", 0));
  drag(b, -1);
  drag(b, -1);
  drag(b, -1);
  EXPECT_EQ(sent, (std::vector<std::string>{"0: float 2.0", "0: float 2.0", "0: float 2.0"}));
}

TEST_F(MouseTest, float_drag_of_a_huge_value_stays_near_it) {
  h_box *b = box("floatbox");
  send(b, "set", {afloat(1e13)});
  down(b, 245);  // the sixth decimal: steps of a millionth
  ASSERT_LT(record(b)->dragstep, 1.1e-6);
  drag(b, -1);
  EXPECT_NEAR(floatvalue(b), 1e13, 0.01);
  drag(b, -1000000);
  EXPECT_NEAR(floatvalue(b), 1e13 + 1, 0.01);
}

TEST_F(MouseTest, exponent_text_refuses_the_drag) {
  h_box *b = box("floatbox", {{"outputonclick", {along(1)}}});
  send(b, "set", {afloat(1e17)});
  down(b);
  EXPECT_EQ(sent, (std::vector<std::string>{"0: float 1e+17"}));
  EXPECT_FALSE(host::box_dragdelta(b));
  up(b);
  EXPECT_EQ(record(b)->numdecimalplaces, 0);
  EXPECT_EQ(floatvalue(b), 1e17);
}

TEST_F(MouseTest, press_turns_nan_and_infinity_into_zero) {
  for (double v : {std::nan(""), std::numeric_limits<double>::infinity()}) {
    h_box *b = box("floatbox", {{"outputonclick", {along(1)}}});
    send(b, "set", {afloat(v)});
    down(b);
    up(b);
    EXPECT_EQ(floatvalue(b), 0.0);
    patcher->remove("a");
  }
  EXPECT_EQ(sent, (std::vector<std::string>{"0: float 0.0", "0: float 0.0"}));
}

TEST_F(MouseTest, float_mousefilter_outputs_at_release_when_changed) {
  h_box *b = box("floatbox", {{"mousefilter", {along(1)}}});
  send(b, "set", {afloat(1.0)});
  down(b, on_character("1.000000", 0));
  drag(b, -2);
  drag(b, 2);
  up(b);
  EXPECT_TRUE(sent.empty());
  down(b, on_character("1.000000", 0));
  drag(b, -2);
  EXPECT_TRUE(sent.empty());
  up(b);
  EXPECT_EQ(sent, (std::vector<std::string>{"0: float 3.0"}));
}

// The display format may change between the press and the release (a message or the
// inspector): the user's decimal places come back only when the press put them aside.
TEST_F(MouseTest, format_switch_during_a_gesture_keeps_the_users_decimal_places) {
  struct Row {
    const char *cls;
    int32_t places;    // the user's setting
    const char *text;  // as the press lays it out ("" for an integer box)
    size_t character;  // the one pressed
    int32_t format;    // set between press and release
    int32_t pressed;   // the places while the button is held
  };
  const Row rows[] = {
      {"number", 3, "", 0, 6, 3},            // integer press, float release: the 3 stays
      {"floatbox", 0, "1.250000", 7, 0, 6},  // last decimal, integer release: back to 0
      {"floatbox", 3, "1.250", 0, 0, 0},     // integer part, integer release: back to 3
      {"floatbox", 2, "1.25", 3, 6, 2},      // no switch: restored as always
  };
  for (const Row &row : rows) {
    h_box *b = box(row.cls, {{"numdecimalplaces", {along(row.places)}}});
    send(b, "set", {afloat(1.25)});
    down(b, *row.text ? on_character(row.text, row.character) : 20);
    EXPECT_EQ(record(b)->numdecimalplaces, row.pressed) << row.cls << " " << row.places;
    setattr(b, "format", {along(row.format)});
    up(b);
    EXPECT_EQ(record(b)->numdecimalplaces, row.places) << row.cls << " " << row.places;
    // A later gesture in the new mode starts from the user's setting again.
    down(b, 20);
    up(b);
    EXPECT_EQ(record(b)->numdecimalplaces, row.places) << row.cls << " " << row.places;
    patcher->remove("a");
  }
}
}  // namespace
