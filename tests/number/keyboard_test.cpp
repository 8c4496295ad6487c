// Keyboard entry and focus through the host's view and editor: the characters that
// start and continue typing in each display format, committing typed text, the step
// keys, Tab, the cancel key, focus and its loss during an edit, and select.
#include "tests/number/number_ui.hpp"

namespace {

using numberui::record;
using support::afloat;
using support::along;

class KeyboardTest : public numberui::BoxTest {
 protected:
  // An integer box in FORMAT, or a float box for format 6.
  h_box *box(int32_t format, const char *id = "a") {
    if (format == NUMBER_FORMAT_FLOAT) return make(id, "floatbox");
    return make(id, "number", {{"format", {along(format)}}});
  }
  void press(h_box *b, int32_t keycode) { view().key(b, keycode, 0, 0); }
  void type(h_box *b, const std::string &text) {
    for (char c : text) view().key(b, c, 0, c);
  }
};

TEST_F(KeyboardTest, first_character_starts_an_edit_by_format) {
  struct Row {
    int32_t format;
    char c;
    bool starts;
  };
  const Row rows[] = {
      {0, '5', true},  {0, '-', true},  {0, 'a', false}, {0, '.', false}, {1, 'E', true},
      {1, 'f', true},  {1, 'g', false}, {1, '-', true},  {1, '.', false}, {2, '-', false},
      {2, '0', false}, {2, '9', false}, {2, '1', true},  {2, '8', true},  {3, '1', true},
      {3, '0', true},  {3, '2', false}, {4, 'g', true},  {4, 'H', false}, {4, 'C', true},
      {5, 'a', true},  {5, '-', true},  {6, '.', true},  {6, 'e', true},  {6, 'E', true},
      {6, '-', true},  {6, '7', true},  {6, 'a', false}, {0, ' ', false}, {4, '#', false},
  };
  for (const Row &row : rows) {
    h_box *b = box(row.format);
    forget();
    EXPECT_EQ(key(b, row.c, row.c), row.starts ? 1 : 0) << row.format << " '" << row.c << "'";
    if (row.starts) {
      EXPECT_EQ(view().editing(), b);
      EXPECT_EQ(view().editor_text(), std::string(1, row.c));
      EXPECT_GT(redraws, 0);
    } else {
      EXPECT_EQ(view().editing(), nullptr) << row.format << " '" << row.c << "'";
    }
    view().end_edit();
    patcher->remove("a");
  }
}

TEST_F(KeyboardTest, editor_takes_only_the_characters_of_the_format) {
  struct Row {
    int32_t format;
    const char *typed;
    const char *text;
  };
  const Row rows[] = {
      {0, "12.5a-", "125-"}, {1, "1g#F.e", "1Fe"}, {2, "1-0982", "182"},      {3, "10-12", "10-1"},
      {4, "C#3.h", "C#3"},   {5, "g#-1x", "g#-1"}, {6, "1.5e-3x#", "1.5e-3"},
  };
  for (const Row &row : rows) {
    h_box *b = box(row.format);
    type(b, row.typed);
    EXPECT_EQ(view().editor_text(), row.text) << row.format << " " << row.typed;
    view().end_edit();
    patcher->remove("a");
  }
  // A character beyond ASCII is none of a format's, whatever its low byte reads as.
  h_box *b = box(0);
  type(b, "1");
  for (int32_t c : {256 + '5', 0xE9, 0x10000 + '7', -'5'}) view().key(b, c, 0, c);
  EXPECT_EQ(view().editor_text(), "1");
  view().end_edit();
}

TEST_F(KeyboardTest, return_commits_the_typed_text) {
  h_box *b = box(NUMBER_FORMAT_FLOAT);
  type(b, "1.5e-3");
  press(b, KEY_RETURN);
  EXPECT_EQ(view().editing(), nullptr);
  EXPECT_EQ(record(b)->value.a_w.w_float, 1.5e-3);
  EXPECT_EQ(sent, (std::vector<std::string>{"0: float 0.0015"}));
  EXPECT_EQ(tostring(b), "0.0015");

  h_box *m = box(NUMBER_FORMAT_MIDI, "m");
  type(m, "C#4");
  press(m, KEY_RETURN);
  EXPECT_EQ(record(m)->value.a_w.w_long, 73);
  EXPECT_EQ(shown(m), "C#4");
}

// The editor edits the text field's own text; a paint while the box's text waits to be
// rebuilt must not replace what is being typed.
TEST_F(KeyboardTest, typing_survives_paints_during_the_edit) {
  h_box *b = box(2);
  send(b, "set", {along(30)});
  type(b, "1");
  EXPECT_EQ(shown(b), "editing");
  type(b, "2");
  send(b, "set", {along(40)});
  EXPECT_EQ(shown(b), "editing");
  EXPECT_EQ(view().editor_text(), "12");
  press(b, KEY_RETURN);
  EXPECT_EQ(record(b)->value.a_w.w_long, 1);
  EXPECT_EQ(shown(b), "12");
}

TEST_F(KeyboardTest, editing_keys_reach_the_editor) {
  h_box *b = box(0);
  type(b, "123");
  press(b, KEY_LEFTARROW);
  press(b, KEY_BACKSPACE);
  EXPECT_EQ(view().editor_text(), "13");
  press(b, KEY_HOME);
  type(b, "9");
  press(b, KEY_END);
  type(b, "0");
  EXPECT_EQ(view().editor_text(), "9130");
  press(b, KEY_RETURN);
  EXPECT_EQ(record(b)->value.a_w.w_long, 9130);
}

TEST_F(KeyboardTest, enter_with_unchanged_text_still_redraws_and_outputs) {
  h_box *b = box(0);
  send(b, "set", {along(5)});
  shown(b);
  forget();
  view().commit(b, "5");
  EXPECT_GT(redraws, 0);
  EXPECT_EQ(record(b)->textdirty, 1);
  EXPECT_EQ(sent, (std::vector<std::string>{"0: int 5"}));
}

TEST_F(KeyboardTest, cantchange_and_dragging_ignore_keys) {
  h_box *b = make("a", "number", {{"cantchange", {along(1)}}});
  for (int32_t kc : {int32_t{'5'}, int32_t{KEY_UPARROW}, int32_t{KEY_TAB}})
    EXPECT_EQ(key(b, kc, kc > 0 ? kc : 0), 0) << kc;
  EXPECT_EQ(view().editing(), nullptr);
  EXPECT_TRUE(sent.empty());

  h_box *d = box(0, "d");
  view().mouse_down(d, {20, 12}, 0);
  view().mouse_drag(d, {0, -1}, 0);
  forget();
  EXPECT_EQ(key(d, '5', '5'), 0);
  EXPECT_EQ(key(d, KEY_TAB, 0), 0);
  EXPECT_TRUE(sent.empty());
  view().mouse_up(d, {20, 12}, 0);
  EXPECT_EQ(key(d, KEY_TAB, 0), 1);
}

TEST_F(KeyboardTest, step_keys_go_through_the_int_message) {
  h_box *b = make("a", "number", {{"maximum", {along(10)}}});
  send(b, "set", {along(9)});
  EXPECT_EQ(key(b, KEY_UPARROW, 0), 1);
  EXPECT_EQ(key(b, KEY_UPARROW, 0), 1);  // at the maximum the value is sent again
  EXPECT_EQ(key(b, KEY_DOWNARROW, 0), 1);
  EXPECT_EQ(sent, (std::vector<std::string>{"0: int 10", "0: int 10", "0: int 9"}));
}

TEST_F(KeyboardTest, step_keys_hold_at_the_64_bit_ends) {
  h_box *b = box(0);
  send(b, "set", {along(INT64_MAX)});
  key(b, KEY_UPARROW, 0);
  EXPECT_EQ(record(b)->value.a_w.w_long, INT64_MAX);
  send(b, "set", {along(INT64_MIN)});
  key(b, KEY_DOWNARROW, 0);
  EXPECT_EQ(record(b)->value.a_w.w_long, INT64_MIN);
  EXPECT_EQ(sent, (std::vector<std::string>{"0: int 9223372036854775807",
                                            "0: int -9223372036854775808"}));
}

TEST_F(KeyboardTest, float_box_leaves_step_keys_to_the_host) {
  h_box *b = box(NUMBER_FORMAT_FLOAT);
  send(b, "set", {afloat(2.5)});
  forget();
  EXPECT_EQ(key(b, KEY_UPARROW, 0), 0);
  EXPECT_EQ(key(b, KEY_DOWNARROW, 0), 0);
  EXPECT_EQ(record(b)->value.a_w.w_float, 2.5);
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(modified, 0);
}

TEST_F(KeyboardTest, tab_bangs_the_right_outlet) {
  h_box *b = box(0);
  EXPECT_EQ(key(b, KEY_TAB, 0), 1);
  EXPECT_EQ(sent, (std::vector<std::string>{"1: bang"}));
  forget();
  // While typing, Tab commits the edit first.
  type(b, "7");
  press(b, KEY_TAB);
  EXPECT_EQ(view().editing(), nullptr);
  EXPECT_EQ(sent, (std::vector<std::string>{"0: int 7", "1: bang"}));
}

TEST_F(KeyboardTest, cancel_puts_the_value_text_back) {
  h_box *b = box(1);
  send(b, "set", {along(255)});
  type(b, "12");
  ASSERT_EQ(view().editor_text(), "12");
  press(b, KEY_ESC);
  EXPECT_EQ(view().editing(), nullptr);
  EXPECT_EQ(fieldtext(b), "FF");
  EXPECT_EQ(record(b)->value.a_w.w_long, 255);
  EXPECT_EQ(shown(b), "FF");
}

// Cancelling committed the text it put back, and so stored and sent what that text reads
// as: a MIDI box holding 200 became 0, Roland Octal 64 became 0, a third lost digits.
TEST_F(KeyboardTest, cancel_leaves_a_value_its_text_cannot_hold_and_sends_nothing) {
  struct Row {
    int32_t format;
    h_atom value;
    const char *typed;
  };
  const Row rows[] = {{4, along(200), "c"}, {2, along(64), "1"}, {6, afloat(1.0 / 3), "5"}};
  for (const Row &row : rows) {
    h_box *b = box(row.format);
    view().focus(b);
    send(b, "set", {row.value});
    type(b, row.typed);
    ASSERT_EQ(view().editing(), b) << row.format;
    forget();
    press(b, KEY_ESC);
    EXPECT_EQ(view().editing(), nullptr);
    EXPECT_EQ(support::text(record(b)->value), support::text(row.value)) << row.format;
    EXPECT_TRUE(sent.empty()) << row.format;
    view().focus(nullptr);
    patcher->remove("a");
  }
}

// The host's rule behind the cancel key: an edit whose text the box itself set last
// ("settext" on its text field) ends without a commit; text typed after it commits.
TEST_F(KeyboardTest, edit_whose_text_the_box_set_last_ends_without_a_commit) {
  for (const bool typed_after : {false, true}) {
    h_box *b = box(0);
    type(b, "1");
    object_method_imp(host::box_textfield(b), gensym("settext"), const_cast<char *>("5"), nullptr,
                      nullptr, nullptr);
    ASSERT_EQ(view().editor_text(), "5");
    if (typed_after) type(b, "2");
    forget();
    press(b, KEY_RETURN);
    EXPECT_EQ(view().editing(), nullptr);
    EXPECT_EQ(record(b)->value.a_w.w_long, typed_after ? 52 : 0);
    EXPECT_EQ(sent,
              typed_after ? std::vector<std::string>{"0: int 52"} : std::vector<std::string>{});
    patcher->remove("a");
  }
}

TEST_F(KeyboardTest, focus_sets_the_highlight_and_its_loss_ends_only_this_edit) {
  h_box *a = box(0, "a");
  h_box *b = box(0, "b");
  view().focus(a);
  EXPECT_EQ(record(a)->hasfocus, 1u);
  // b is being edited while a has focus: a's loss of focus leaves b's edit open.
  type(b, "3");
  ASSERT_EQ(view().editing(), b);
  view().focus(nullptr);
  EXPECT_EQ(record(a)->hasfocus, 0u);
  EXPECT_EQ(view().editing(), b);
  view().end_edit();
  // The edited box's own loss of focus ends and commits its edit.
  view().focus(b);
  type(b, "4");
  view().focus(nullptr);
  EXPECT_EQ(view().editing(), nullptr);
  EXPECT_EQ(record(b)->value.a_w.w_long, 4);
}

TEST_F(KeyboardTest, select_grabs_focus_when_the_host_runs_its_tasks) {
  h_box *b = box(0);
  send(b, "select");
  EXPECT_EQ(view().focused(), nullptr);
  EXPECT_EQ(record(b)->hasfocus, 0u);
  host::service_tasks();
  EXPECT_EQ(view().focused(), b);
  EXPECT_EQ(record(b)->hasfocus, 1u);
}

}  // namespace
