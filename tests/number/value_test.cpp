// The number box's value store and messages, driven through the host: clipping,
// notifications and redraws per store, the two modes and the switches between them,
// the limit and format attributes, the inlet messages, presets, the parameter-state
// calls and the help texts.
#include <cmath>
#include <limits>

#include "tests/support/support.hpp"

namespace {

using support::afloat;
using support::along;
using support::asym;
using support::record;
using support::text;

using Entries = std::vector<std::pair<std::string, std::vector<h_atom>>>;

// Test inputs for the conversion tables further down, where converting a float to a 64-bit integer
// cannot simply truncate. An infinity has to saturate at the end of the range that matches its
// sign.
const double kInf = std::numeric_limits<double>::infinity();
// NaN compares unequal even to itself, which is one reason the tests compare values as text: "nan"
// can be matched, and "-0.0" stays distinct from "0.0".
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each test builds boxes with box() or box_from(), drives them with messages, attributes or
// parameter-state calls, then compares the stored value and the recorded sent, modified and
// redraws. Those three accumulate, so a test calls forget() just before the steps it wants to
// measure.
class ValueTest : public support::RecordingTest {
 protected:
  h_box *box(const char *cls, const Entries &entries = {}) {
    // The counter gives every box of a test its own name, "b1", "b2" and so on, so table-driven
    // tests can create many boxes side by side.
    return make("b" + std::to_string(++count_), cls, entries);
  }
  // A box from "CLASS @NAME ATOM ... @NAME ATOM ...".
  h_box *box_from(const std::string &line) {
    const std::vector<h_atom> atoms = host::parse_atoms(line);
    Entries entries;
    // Starts at 1 because atom 0 is the class name. "number @minimum 10 @maximum 5" becomes the
    // class "number" with the entries minimum {10} and maximum {5}. Atoms that come before the
    // first @ word have no entry to join and are dropped.
    for (size_t i = 1; i < atoms.size(); ++i) {
      const std::string word = text(atoms[i]);
      if (atoms[i].a_type == ATOM_SYM && word[0] == '@')
        entries.push_back({word.substr(1), {}});
      else if (!entries.empty())
        entries.back().second.push_back(atoms[i]);
    }
    return box(text(atoms[0]).c_str(), entries);
  }
  // Runs steps separated by "; ": "@NAME ATOM ..." sets an attribute, "setvalueof
  // ATOM ..." makes the parameter-state call, anything else is a message.
  void run(h_box *b, const std::string &steps) {
    size_t start = 0;
    // An empty string makes no pass at all, which is how a case with no preparation is written.
    while (start < steps.size()) {
      size_t end = steps.find("; ", start);
      if (end == std::string::npos) end = steps.size();
      std::vector<h_atom> atoms = host::parse_atoms(steps.substr(start, end - start));
      // Skips the two characters of the separator. After the last step end equals the size, so
      // start lands beyond it and the loop stops.
      start = end + 2;
      // A blank step yields no atoms, so it must be skipped before atoms[0] is read.
      if (atoms.empty()) continue;
      const std::string head = text(atoms[0]);
      // Only the arguments stay behind, so "set" alone becomes a message with an empty atom list.
      atoms.erase(atoms.begin());
      if (head[0] == '@')
        setattr(b, head.c_str() + 1, atoms);
      else if (head == "setvalueof")
        setvalueof(b, atoms);
      else
        send(b, head.c_str(), atoms);
    }
  }
  // Takes the vector by value so that the method gets a pointer to writable atoms without touching
  // the caller's list. An empty list is passed on as a count of 0.
  void setvalueof(h_box *b, std::vector<h_atom> atoms) {
    method<h_box_setvalueof_method>(b, "setvalueof")(b, static_cast<int64_t>(atoms.size()),
                                                     atoms.data());
  }
  std::string getvalueof(h_box *b) {
    // Count and pointer start empty and the method fills them in. The atom array then belongs to
    // the caller, so it is turned into text first and freed afterwards.
    int64_t ac = 0;
    h_atom *av = nullptr;
    EXPECT_EQ(method<h_box_getvalueof_method>(b, "getvalueof")(b, &ac, &av), 0);
    std::string s = text(ac, av);
    sysmem_freeptr(av);
    return s;
  }
  // Reads the field straight from the box's record, so checking a value cannot itself cause a
  // notification, a redraw or output.
  std::string value(h_box *b) { return text(record(b)->value); }
  std::string sent_text() {
    std::string s;
    // Joins the recorded lines with " | ", so an unexpected second output shows up in the
    // comparison, and an empty result means nothing was sent.
    for (const std::string &line : sent) s += (s.empty() ? "" : " | ") + line;
    return s;
  }

 private:
  int count_ = 0;
};

// Each case: a new box, unrecorded steps that bring it into shape, then the steps under
// test with what they must notify, redraw, send and leave as the value.
struct StoreCase {
  const char *box;
  const char *before;
  const char *act;
  // Notifications and redraws are exact counts kept apart because they do not go together:
  // repeating "int 7" notifies again but does not redraw, while "setvalueof 9" redraws without
  // notifying.
  int modified;
  int redraws;
  // The outlet index, a colon and the message, as in "0: int 7". An empty string demands silence.
  const char *sent;
  const char *value;
};

// clang-format off
const StoreCase kStoreCases[] = {
  // box, steps before, steps under test, notifications, redraws, sent, value
  {"number",                        "",           "int 7",           1, 1, "0: int 7",      "7"},
  {"number",                        "int 7",      "int 7",           1, 0, "0: int 7",      "7"},
  {"number @minimum 10 @maximum 5", "",           "int 7",           1, 0, "0: int 5",      "5"},
  {"floatbox",                      "",           "int 3",           1, 1, "0: float 3.0",  "3.0"},
  {"number",                        "",           "float -2.7",      1, 1, "0: int -2",     "-2"},
  {"floatbox",                      "",           "float 2.5",       1, 1, "0: float 2.5",  "2.5"},
  {"floatbox",                      "",           "float -0.0",      1, 0, "0: float -0.0", "-0.0"},
  {"floatbox",                      "float inf",  "float inf",       1, 1, "0: float inf",  "inf"},
  {"floatbox",                      "float -inf", "float -inf",      1, 1, "0: float -inf", "-inf"},
  {"floatbox @maximum -1",          "",           "float nan",       1, 1, "0: float nan",  "nan"},
  {"number",                        "",           "set 42",          1, 1, "",              "42"},
  {"number",                        "int 4",      "set",             0, 0, "",              "4"},
  {"floatbox",                      "",           "set 0.5",         1, 1, "",              "0.5"},
  {"number",                        "int 4",      "bang",            0, 0, "0: int 4",      "4"},
  {"number",                        "",           "setvalueof 9",    0, 1, "0: int 9",      "9"},
  {"floatbox",                      "",           "setvalueof 0.5",  0, 1, "0: float 0.5",  "0.5"},
  {"number @maximum 10",            "",           "setvalueof 50",   0, 1, "0: int 10",     "10"},
  {"number",                        "int 4",      "setvalueof",      0, 0, "",              "4"},
  {"number",                        "int 7",      "@maximum 20",     0, 0, "",              "7"},
  {"number",                        "int 7",      "@maximum 5",      1, 1, "",              "5"},
  {"floatbox",                      "float 0.5",  "@minimum 1.5",    1, 1, "",              "1.5"},
  {"number @maximum 5",             "int 5",      "@maximum <none>", 0, 0, "",              "5"},
  {"number @minimum 5",             "",           "@minimum \"\"",   0, 0, "",              "5"},
  {"number",                        "int 7",      "@format 3",       1, 1, "",              "7"},
  {"number",                        "int 7",      "@format 6",       2, 1, "",              "7.0"},
  {"floatbox @minimum 0.5",         "float 2.5",  "@format 0",       2, 1, "",              "2"},
  {"floatbox @minimum -5",          "float nan",  "@format 0",       2, 1, "",              "0"},
  {"number",                        "int 7",      "@format 0",       0, 0, "",              "7"},
};
// clang-format on

TEST_F(ValueTest, stores_notify_redraw_and_send_as_each_routine_decides) {
  // Some rows turn on float comparison: -0.0 equals the initial 0.0, so it is stored and sent
  // without a redraw, yet a repeated infinity is expected to redraw. In the row with minimum 10
  // and maximum 5 the new box already holds 5, so "int 7" brings no redraw. Switching between
  // integer and float mode counts two notifications but one redraw.
  for (const StoreCase &c : kStoreCases) {
    SCOPED_TRACE(std::string(c.box) + " / " + c.before + " / " + c.act);
    h_box *b = box_from(c.box);
    // Stops the whole test if creation fails, because the steps below need a box.
    ASSERT_NE(b, nullptr);
    run(b, c.before);
    // Drops whatever creation and the preparing steps recorded, so the counts below belong to the
    // steps under test alone.
    forget();
    run(b, c.act);
    EXPECT_EQ(modified, c.modified);
    EXPECT_EQ(redraws, c.redraws);
    EXPECT_EQ(sent_text(), c.sent);
    EXPECT_EQ(value(b), c.value);
  }
}

TEST_F(ValueTest, maximum_below_minimum_turns_every_value_into_the_maximum) {
  h_box *b = box("number", {{"minimum", {along(10)}}, {"maximum", {along(5)}}});
  // The expected 5 fixes the order of clipping: minimum first, maximum last. 7 is raised to 10 and
  // then lowered to 5; the other way round it would end at 10.
  for (int64_t n : {INT64_MIN, int64_t{-3}, int64_t{7}, int64_t{12}, INT64_MAX}) {
    send(b, "int", {along(n)});
    EXPECT_EQ(value(b), "5") << n;
  }
}

TEST_F(ValueTest, redraw_marks_the_text_for_the_next_paint_and_records_the_drawn_value) {
  h_box *b = box("number");
  t_number *x = record(b);
  // Cleared by hand so that the 1 expected below can only come from the store. The second clearing
  // does the same for a store of an equal value, which must leave the flag at 0.
  x->textdirty = 0;
  send(b, "set", {along(12)});
  EXPECT_EQ(x->textdirty, 1);
  EXPECT_EQ(text(x->drawnvalue), "12");
  x->textdirty = 0;
  send(b, "set", {along(12)});
  EXPECT_EQ(x->textdirty, 0);
}

// A limit takes the type of the value when it is set and keeps it through mode
// switches; it reads back with that type, and "<none>" when unset.
TEST_F(ValueTest, limit_attributes_store_in_the_value_type_and_unset_on_none_or_empty) {
  struct Case {
    const char *cls;
    std::vector<h_atom> atoms;
    const char *reads;
  };
  const Case cases[] = {
      {"number", {afloat(5.5)}, "5"},
      {"number", {along(-4)}, "-4"},
      {"floatbox", {along(5)}, "5.0"},
      {"floatbox", {afloat(0.25)}, "0.25"},
      {"number", {asym("<none>")}, "<none>"},
      {"number", {asym("")}, "<none>"},
      {"number", {}, "<none>"},
      {"number", {asym("ten")}, "50"},
  };
  for (const char *name : {"minimum", "maximum"}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(name) + " " + c.cls + " " + text(c.atoms));
      h_box *b = box(c.cls);
      setattr(b, name, {along(50)});
      setattr(b, name, c.atoms);
      EXPECT_EQ(get(b, name), c.reads);
    }
  }
}

TEST_F(ValueTest, new_box_has_no_limits) {
  for (const char *cls : {"number", "floatbox"}) {
    h_box *b = box(cls);
    EXPECT_EQ(get(b, "minimum"), "<none>");
    EXPECT_EQ(get(b, "maximum"), "<none>");
    EXPECT_EQ(record(b)->minimum.a_type, ATOM_NOTHING);
    EXPECT_EQ(record(b)->maximum.a_type, ATOM_NOTHING);
  }
}

TEST_F(ValueTest, float_limit_kept_on_integer_box_clips_as_read_by_integer_reader) {
  h_box *b = box("floatbox", {{"minimum", {afloat(0.5)}}, {"maximum", {afloat(9.75)}}});
  // The limits were stored as floats before this switch and must stay 0.5 and 9.75. They are
  // truncated only when used for clipping, so -3 is raised to 0 and 12 is lowered to 9.
  setattr(b, "format", {along(0)});
  EXPECT_EQ(get(b, "minimum"), "0.5");
  EXPECT_EQ(get(b, "maximum"), "9.75");
  send(b, "int", {along(-3)});
  EXPECT_EQ(value(b), "0");
  send(b, "int", {along(12)});
  EXPECT_EQ(value(b), "9");
}

TEST_F(ValueTest, switching_to_integer_mode_truncates_toward_zero) {
  // The last three rows sit at the edges of the range. -2^63 is exactly representable as a double
  // and converts unchanged. 9223372036854774784 is 2^63 - 1024, the largest double below 2^63, so
  // it also converts exactly. The next double is 2^63 itself, one more than the largest 64-bit
  // integer, and must saturate.
  const struct {
    double from;
    const char *to;
  } cases[] = {
      {2.9, "2"},
      {-2.9, "-2"},
      {kNaN, "0"},
      {kInf, "9223372036854775807"},
      {-kInf, "-9223372036854775808"},
      {1e300, "9223372036854775807"},
      {-1e300, "-9223372036854775808"},
      {-9223372036854775808.0, "-9223372036854775808"},
      {9223372036854774784.0, "9223372036854774784"},
      {9223372036854775808.0, "9223372036854775807"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.from);
    h_box *b = box("floatbox");
    send(b, "float", {afloat(c.from)});
    setattr(b, "format", {along(1)});
    EXPECT_EQ(value(b), c.to);
    EXPECT_EQ(record(b)->isfloat, 0u);
  }
}

// A float too large for an integer box, or an infinity, turned into the most negative
// number: "number @maximum 1e19" clipped 5 to -9223372036854775808, and "float inf" sent it.
// Every float the box takes as an integer saturates now, and a NaN gives 0.
TEST_F(ValueTest, float_beyond_the_64_bit_range_saturates_instead_of_turning_most_negative) {
  // Limits saturate like values: a maximum of 1e19 becomes the largest integer and lets 5 through,
  // while a NaN maximum becomes 0 and pulls 5 down to 0. The "@format 0" rows cover a float limit
  // or value that already exists when the box turns into an integer box.
  const struct {
    const char *box;
    const char *steps;
    const char *value;
  } cases[] = {
      {"number @maximum 1e19", "int 5", "5"},
      {"number @minimum -1e19", "int -5", "-5"},
      {"number @maximum nan", "int 5", "0"},
      {"number", "float inf", "9223372036854775807"},
      {"number", "float -inf", "-9223372036854775808"},
      {"number", "float nan", "0"},
      {"number", "float 1e300", "9223372036854775807"},
      {"number", "float 9223372036854775808.", "9223372036854775807"},
      {"number", "float -2.9", "-2"},
      // the host's own conversion of a float argument of the int method
      {"number", "int 1e19", "9223372036854775807"},
      {"number", "int -inf", "-9223372036854775808"},
      {"number", "int nan", "0"},
      {"number", "int -2.9", "-2"},
      {"number", "set inf", "9223372036854775807"},
      {"number", "setvalueof -1e300", "-9223372036854775808"},
      {"number", "max 1e19; int 5", "5"},
      {"floatbox @maximum 1e19", "@format 0; int 5", "5"},
      {"floatbox", "float inf; @format 0", "9223372036854775807"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.box) + ": " + c.steps);
    h_box *b = box_from(c.box);
    run(b, c.steps);
    EXPECT_EQ(value(b), c.value);
  }
  // Reads the limits back as well, since a value of 5 shows only that clipping worked, not what
  // was stored as the limit.
  h_box *b = box("number");
  setattr(b, "maximum", {afloat(1e19)});
  setattr(b, "minimum", {afloat(-1e19)});
  EXPECT_EQ(get(b, "maximum"), "9223372036854775807");
  EXPECT_EQ(get(b, "minimum"), "-9223372036854775808");
}

TEST_F(ValueTest, modes_set_the_text_field_and_the_decimal_places_setting) {
  h_box *b = box("number");
  h_textfield *tf = host::box_textfield(b);
  // Looks the flag up afresh on each call, so it can be asked again after every mode switch. A
  // flag that was never set gives -1, which fails against both 0 and 1.
  auto integer_flag = [&] {
    for (auto &[name, v] : host::textfield_flags(tf))
      if (name == common_symbols_gettable()->s_integer) return v;
    return -1;
  };
  h_symbol *places = gensym("numdecimalplaces");
  EXPECT_EQ(textfield_get_useellipsis(tf), 1);
  EXPECT_EQ(integer_flag(), 1);
  EXPECT_EQ(object_attr_getdisabled(b, places), 1);

  // Format 3 is still an integer format, so the mode and the disabled decimal places setting stay
  // as they were. Format 6 below is the one that switches to float.
  setattr(b, "format", {along(3)});
  EXPECT_EQ(record(b)->isfloat, 0u);
  EXPECT_EQ(object_attr_getdisabled(b, places), 1);

  send(b, "int", {along(7)});
  setattr(b, "format", {along(6)});
  EXPECT_EQ(record(b)->isfloat, 1u);
  EXPECT_EQ(value(b), "7.0");
  EXPECT_EQ(textfield_get_useellipsis(tf), 0);
  EXPECT_EQ(integer_flag(), 0);
  EXPECT_EQ(object_attr_getdisabled(b, places), 0);

  // Going back must undo every effect of float mode: the value turns from 7.0 into 7, the ellipsis
  // and integer flag return, and the decimal places setting is disabled again.
  setattr(b, "format", {along(4)});
  EXPECT_EQ(record(b)->isfloat, 0u);
  EXPECT_EQ(value(b), "7");
  EXPECT_EQ(textfield_get_useellipsis(tf), 1);
  EXPECT_EQ(integer_flag(), 1);
  EXPECT_EQ(object_attr_getdisabled(b, places), 1);
}

TEST_F(ValueTest, int_output_carries_the_clipped_value_every_time) {
  h_box *b = box("number", {{"maximum", {along(100)}}});
  forget();
  // 250 is clipped to 100 and redrawn. The 100 that follows equals the stored value, so it is sent
  // again without a second redraw.
  send(b, "int", {along(250)});
  send(b, "int", {along(100)});
  EXPECT_EQ(sent, (std::vector<std::string>{"0: int 100", "0: int 100"}));
  EXPECT_EQ(redraws, 1);
}

TEST_F(ValueTest, set_then_bang_outputs_once_at_the_bang) {
  h_box *b = box("number");
  forget();
  send(b, "set", {along(42)});
  EXPECT_TRUE(sent.empty());
  send(b, "bang");
  EXPECT_EQ(sent, std::vector<std::string>{"0: int 42"});
}

// min and max convert a number to the box's mode themselves and accept only the none
// symbol to unset; anything else leaves the limit alone.
TEST_F(ValueTest, min_and_max_messages_accept_numbers_and_the_none_symbol) {
  struct Case {
    const char *cls;
    std::vector<h_atom> atoms;
    const char *reads;
  };
  // The empty symbol is where these messages differ from the attributes: here it keeps the limit,
  // there it unsets it. The float box then reads "50.0" because the earlier 50 was converted when
  // it was set.
  const Case cases[] = {
      {"number", {}, "<none>"},         {"number", {asym("<none>")}, "<none>"},
      {"number", {asym("")}, "50"},     {"number", {asym("loud")}, "50"},
      {"number", {afloat(5.5)}, "5"},   {"number", {along(-7)}, "-7"},
      {"floatbox", {along(5)}, "5.0"},  {"floatbox", {afloat(5.5)}, "5.5"},
      {"floatbox", {asym("")}, "50.0"},
  };
  const std::pair<const char *, const char *> messages[] = {{"min", "minimum"}, {"max", "maximum"}};
  for (const auto &[msg, name] : messages) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(msg) + " " + c.cls + " " + text(c.atoms));
      h_box *b = box(c.cls);
      send(b, msg, {along(50)});
      send(b, msg, c.atoms);
      EXPECT_EQ(get(b, name), c.reads);
    }
  }
}

TEST_F(ValueTest, max_message_reclips_without_output) {
  h_box *b = box("number");
  send(b, "int", {along(30)});
  forget();
  // The new maximum lies below the stored 30, so the value is lowered to 20 at once and reported
  // as one modification, but nothing leaves the outlet.
  send(b, "max", {along(20)});
  EXPECT_EQ(value(b), "20");
  EXPECT_EQ(modified, 1);
  EXPECT_TRUE(sent.empty());
}

TEST_F(ValueTest, getvalueof_yields_an_atom_of_the_mode) {
  h_box *i = box("number", {{"maximum", {along(10)}}});
  // 50 is clipped on the way in, so the state read back is 10. The float box likewise returns 2.0
  // for an integer 2, because the atom follows the box's mode and not the type that was passed in.
  setvalueof(i, {along(50)});
  EXPECT_EQ(getvalueof(i), "10");
  h_box *f = box("floatbox");
  setvalueof(f, {along(2)});
  EXPECT_EQ(getvalueof(f), "2.0");
}

TEST_F(ValueTest, preset_records_the_value_in_the_mode) {
  h_box *i = box("number");
  send(i, "int", {along(5)});
  h_box *f = box("floatbox");
  send(f, "float", {afloat(0.25)});
  host::preset_store(*patcher, 1);
  std::vector<std::string> records;
  // Tags each record with the box it belongs to, so a record stored for the wrong box, or for an
  // unknown one marked "?", fails the comparison.
  for (const host::PresetRecord &r : host::preset_records(1))
    records.push_back((r.box == i ? "i " : r.box == f ? "f " : "? ") + text(r.items));
  EXPECT_EQ(records, (std::vector<std::string>{"i number int 5", "f floatbox float 0.25"}));

  // Moves both boxes away from the stored values so that the recall has something to restore. Its
  // output is then checked too: recalling must send each restored value.
  send(i, "int", {along(9)});
  send(f, "float", {afloat(3.5)});
  forget();
  std::string error;
  ASSERT_TRUE(host::preset_recall(*patcher, 1, error)) << error;
  EXPECT_EQ(sent, (std::vector<std::string>{"0: int 5", "0: float 0.25"}));
}

TEST_F(ValueTest, assist_texts_for_the_inlet_and_both_outlets_only) {
  struct Case {
    int64_t kind;
    int64_t index;
    const char *text;
  };
  // There is one inlet and there are two outlets, so inlet 1 and outlets 2 and -1 are out of range
  // and must leave the buffer as it was.
  const Case cases[] = {
      {ASSIST_INLET, 0, "Set Displayed Number and Repeat to Output"},
      {ASSIST_OUTLET, 0, "Output Incoming or Entered Number"},
      {ASSIST_OUTLET, 1, "bang When Tab Key Pressed"},
      {ASSIST_INLET, 1, "untouched"},
      {ASSIST_OUTLET, 2, "untouched"},
      {ASSIST_OUTLET, -1, "untouched"},
  };
  h_box *b = box("number");
  auto assist = method<h_box_assist_method>(b, "assist");
  for (const Case &c : cases) {
    // Refilled for every case, so that text left by an earlier call cannot hide a call that wrote
    // nothing.
    char buf[ASSIST_TEXT_MAX] = "untouched";
    assist(b, nullptr, c.kind, c.index, buf);
    EXPECT_STREQ(buf, c.text) << c.kind << " " << c.index;
  }
}

}  // namespace
