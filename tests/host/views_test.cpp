// The host's views: rectangles per view, painting (surfaces, the text field's text, the
// whole patcher), mouse gestures and drag-delta mode, focus, key routing, and the editor
// with its commit on every end of an edit.
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "host/embed.hpp"
#include "tests/host/probe.hpp"

namespace {

using support::afloat;
using support::along;

class ViewsTest : public probe::ProbeTest {
 protected:
  host::View &v1() { return patcher->view(1); }
  // A probe being edited in view 1 with the text "abc", cursor at the end.
  h_box *editing_abc(const std::string &id = "b") {
    h_box *b = make(id, "probe");
    v1().key(b, 'a', 0, 'a');
    v1().key(b, 'b', 0, 'b');
    v1().key(b, 'c', 0, 'c');
    EXPECT_EQ(v1().editor_text(), "abc");
    take_log();
    return b;
  }
};

// Pixels of a painted surface, read as 0xAARRGGBB.
struct Pixels {
  explicit Pixels(cairo_surface_t *s) : surface(s) { cairo_surface_flush(s); }
  ~Pixels() { cairo_surface_destroy(surface); }
  int width() const { return cairo_image_surface_get_width(surface); }
  int height() const { return cairo_image_surface_get_height(surface); }
  uint32_t at(int x, int y) const {
    const unsigned char *row =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const uint32_t *>(row)[x];
  }
  // The device-pixel box (inclusive) of the pixels of the rectangle that are not pure red;
  // right is -1 when there is none.
  struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  };
  Ink ink(int x0, int y0, int x1, int y1) const {
    Ink k;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        if (at(x, y) == 0xFFFF0000u) continue;
        k.left = std::min(k.left, x);
        k.right = std::max(k.right, x);
        k.top = std::min(k.top, y);
        k.bottom = std::max(k.bottom, y);
      }
    }
    return k;
  }
  // How many pixels of the rectangle are not pure red.
  int not_red(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += at(x, y) != 0xFFFF0000u;
    return n;
  }
  cairo_surface_t *surface;
};

TEST_F(ViewsTest, other_views_copy_the_rectangle_then_keep_their_own) {
  h_box *b =
      make("b", "probe", {{"patching_rect", {afloat(10), afloat(20), afloat(50), afloat(24)}}});
  host::View &v2 = patcher->view(2);
  EXPECT_EQ(v2.rect(b).x, 10);

  const h_rect r2 = v2.propose_rect(b, h_rect{100, 110, 60, 10});
  EXPECT_EQ(take_log(), std::vector<std::string>{"oksize"});
  EXPECT_EQ(r2.height, 30);  // the box's answer is applied
  EXPECT_EQ(v2.rect(b).x, 100);
  EXPECT_EQ(v1().rect(b).x, 10);  // the patching view is untouched

  const h_rect r1 = v1().propose_rect(b, h_rect{1, 2, 40, 50});
  EXPECT_EQ(r1.height, 50);
  std::vector<h_atom> attr;
  std::string error;
  ASSERT_TRUE(host::get_attribute(b, gensym("patching_rect"), attr, error)) << error;
  ASSERT_EQ(attr.size(), 4u);
  EXPECT_EQ(atom_getfloat(&attr[0]), 1);
  EXPECT_EQ(atom_getfloat(&attr[3]), 50);
  EXPECT_EQ(v2.rect(b).x, 100);
  h_rect r;
  ASSERT_EQ(jbox_get_rect_for_view(b, v2.handle(), &r), 0);
  EXPECT_EQ(r.width, 60);

  // What the box answers is kept only where it makes sense: a size below 0 is 0, a part
  // that is not finite stays as it was.
  const h_rect odd = v2.propose_rect(b, h_rect{NAN, 7, -10, HUGE_VAL});
  EXPECT_EQ(odd.x, 100);
  EXPECT_EQ(odd.y, 7);
  EXPECT_EQ(odd.width, 0);
  EXPECT_EQ(odd.height, 30);  // the height was 30, the box keeps it at 30 at least
  EXPECT_EQ(v2.rect(b).width, 0);
}

TEST_F(ViewsTest, painted_surface_is_the_box_size_times_the_scale) {
  h_box *b = make("b", "probe");
  const struct {
    double scale;
    int width, height;
  } cases[] = {{1, 50, 24}, {2, 100, 48}, {1.5, 75, 36}, {0, 50, 24}};
  for (const auto &c : cases) {
    Pixels p(v1().paint_box(b, c.scale));
    EXPECT_EQ(p.width(), c.width) << c.scale;
    EXPECT_EQ(p.height(), c.height) << c.scale;
    EXPECT_EQ(p.at(c.width / 2, c.height / 2), 0xFFFF0000u) << c.scale;
  }
  EXPECT_EQ(patcherview_get_jgraphics(v1().handle()), nullptr);  // only during a paint

  // An empty box still gives a picture that can be written; an absurd one stays bounded.
  const struct {
    double size;
    int width, height;
  } odd[] = {{0, 1, 1}, {0.2, 1, 1}, {1e300, 16384, 2048}};
  for (const auto &c : odd) {
    std::string error;
    std::vector<h_atom> r = {afloat(0), afloat(0), afloat(c.size), afloat(c.size)};
    ASSERT_TRUE(host::set_attribute(b, gensym("patching_rect"), 4, r.data(), error));
    Pixels p(v1().paint_box(b, 1));
    EXPECT_EQ(p.width(), c.width) << c.size;
    EXPECT_EQ(p.height(), c.height) << c.size;
  }
}

TEST_F(ViewsTest, host_draws_the_field_text_in_integer_mode_and_the_editor_text_when_editing) {
  h_box *b = make("b", "probe");
  h_textfield *tf = jbox_get_textfield(b);
  textfield_set_textmargins(tf, 4, 4, 4, 4);
  object_method_imp(tf, gensym("settext"), const_cast<char *>("888"), nullptr, nullptr, nullptr);
  h_symbol *integer = common_symbols_gettable()->s_integer;
  const struct {
    char integer_mode;
    bool edit;
    std::string shown;
    bool text_pixels;
  } cases[] = {{1, false, "888", true}, {0, false, "", false}, {0, true, "editing", true}};
  for (const auto &c : cases) {
    object_attr_setchar(tf, integer, c.integer_mode);
    if (c.edit) v1().key(b, 'q', 0, 'q');
    Pixels p(v1().paint_box(b, 1));
    EXPECT_EQ(v1().last_painted_text(b), c.shown);
    EXPECT_EQ(p.not_red(4, 4, 46, 20) > 0, c.text_pixels) << c.shown;
    EXPECT_EQ(p.not_red(1, 1, 49, 4), 0) << "nothing between the frame and the margin";
  }
}

TEST_F(ViewsTest, field_text_sits_at_the_left_and_centred_on_the_text_rectangle) {
  // The text rectangle is 12, 4, 44, 16 in a 60 by 24 box.
  h_box *b =
      make("b", "probe", {{"patching_rect", {afloat(0), afloat(0), afloat(60), afloat(24)}}});
  h_textfield *tf = jbox_get_textfield(b);
  textfield_set_textmargins(tf, 12, 4, 4, 4);
  object_method_imp(tf, gensym("settext"), const_cast<char *>("127"), nullptr, nullptr, nullptr);
  for (double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    Pixels p(v1().paint_box(b, scale));
    // Inside the host's one-pixel frame.
    const int s = static_cast<int>(scale);
    const Pixels::Ink k = p.ink(s, s, p.width() - s, p.height() - s);
    ASSERT_GE(k.right, 0);
    EXPECT_NEAR(k.left / scale, 12, 1.5);
    const double middle = (k.top + k.bottom + 1) / 2.0 / scale;
    EXPECT_NEAR(middle, 4 + 16 / 2, 1.5) << "digits centred on the text rectangle";
  }
}

TEST_F(ViewsTest, editor_scrolls_a_long_text_so_the_cursor_stays_inside) {
  // The text rectangle is 4, 4, 40, 16 in a 48 by 24 box.
  h_box *b =
      make("b", "probe", {{"patching_rect", {afloat(0), afloat(0), afloat(48), afloat(24)}}});
  h_textfield *tf = jbox_get_textfield(b);
  textfield_set_textmargins(tf, 4, 4, 4, 4);
  v1().key(b, 'a', 0, 'a');
  ASSERT_EQ(v1().editing(), b);
  const char *text = "3.14159265358979323846";
  object_method_imp(tf, gensym("settext"), const_cast<char *>(text), nullptr, nullptr, nullptr);
  struct Case {
    int key;  // moves the cursor before the paint
    double near_x;
  };
  // At the end the cursor is at the right edge of the rectangle; at the start, at the left.
  for (const Case k : {Case{KEY_END, 4 + 40 - 1}, Case{KEY_HOME, 4}}) {
    SCOPED_TRACE(k.key);
    v1().key(b, k.key, 0, 0);
    Pixels p(v1().paint_box(b, 1));
    EXPECT_EQ(p.not_red(44, 1, 47, 23), 0) << "nothing right of the rectangle";
    EXPECT_EQ(p.not_red(1, 1, 4, 23), 0) << "nothing left of the rectangle";
    // The cursor: a column of solid text-coloured pixels as tall as the line.
    int column = -1;
    for (int x = 4; x < 44 && column < 0; ++x) {
      int solid = 0;
      for (int y = 4; y < 20; ++y) solid += p.at(x, y) == 0xFF000000u ? 1 : 0;
      if (solid >= 13) column = x;
    }
    EXPECT_NEAR(column, k.near_x, 1);
  }
}

TEST_F(ViewsTest, float_box_shows_its_own_text_except_where_it_is_edited) {
  h_box *f = make("f", "floatbox");
  std::string error;
  h_atom v = afloat(2.5);
  ASSERT_TRUE(host::send_message(f, gensym("float"), 1, &v, error)) << error;
  cairo_surface_destroy(v1().paint_box(f, 1));
  EXPECT_EQ(v1().last_painted_text(f), "2.5");
  v1().key(f, '7', 0, '7');
  ASSERT_EQ(v1().editing(), f);
  cairo_surface_destroy(v1().paint_box(f, 1));
  EXPECT_EQ(v1().last_painted_text(f), "editing");
  cairo_surface_destroy(patcher->view(2).paint_box(f, 1));
  EXPECT_EQ(patcher->view(2).last_painted_text(f), "2.5");
}

TEST_F(ViewsTest, patcher_picture_holds_the_boxes_their_marks_and_their_cords) {
  h_box *a =
      make("a", "probe", {{"patching_rect", {afloat(10), afloat(10), afloat(50), afloat(24)}}});
  h_box *b =
      make("b", "probe", {{"patching_rect", {afloat(10), afloat(80), afloat(50), afloat(24)}}});
  std::string error;
  ASSERT_TRUE(patcher->connect(a, 0, b, 0, error)) << error;
  Pixels p(v1().paint_patcher(1));
  EXPECT_EQ(p.width(), 70);
  EXPECT_EQ(p.height(), 114);
  EXPECT_EQ(p.at(35, 22), 0xFFFF0000u);
  EXPECT_EQ(p.at(35, 92), 0xFFFF0000u);
  const uint32_t background = p.at(40, 57);
  const uint32_t cord = p.at(13, 57);  // straight down from a's left outlet
  EXPECT_NE(cord, background);
  EXPECT_LT(cord & 0xFF, background & 0xFF);  // darker
  // The host's inlet and outlet marks straddle the box's edges; a picture of one box
  // is the box's own painting alone.
  const uint32_t inlet = p.at(12, 10), outlet = p.at(12, 33);
  EXPECT_EQ(inlet, outlet);
  EXPECT_NE(inlet, 0xFFFF0000u);
  EXPECT_EQ(p.at(12, 9), inlet);         // a pixel outside the box
  EXPECT_EQ(p.at(57, 33), outlet);       // the last outlet at the right edge
  EXPECT_EQ(p.at(35, 32), 0xFFFF0000u);  // nothing between the two
  Pixels alone(v1().paint_box(a, 1));
  EXPECT_EQ(alone.width(), 50);
  EXPECT_EQ(alone.at(2, 1), 0xFFFF0000u);  // where the picture of the patcher has the mark
  Pixels wide(v1().paint_patcher(2, 200, 150));
  EXPECT_EQ(wide.width(), 400);
  EXPECT_EQ(wide.height(), 300);
}

TEST_F(ViewsTest, drags_reach_the_box_only_in_drag_delta_mode) {
  const struct {
    int64_t boxflags;
    char on_press;
    std::vector<std::string> log;
  } cases[] = {
      {BOX_FLAG_MOUSEDRAGDELTA, 1, {"down 3 4 2", "drag 0 -5", "up", "down 3 4 2", "up"}},
      {BOX_FLAG_MOUSEDRAGDELTA, 0, {"down 3 4 2", "up", "down 3 4 2", "up"}},
      {0, 1, {"down 3 4 2", "up", "down 3 4 2", "up"}},
  };
  int n = 0;
  for (const auto &c : cases) {
    auto *b = make_probe("b" + std::to_string(n++), {{"boxflags", {along(c.boxflags)}}});
    take_log();
    b->drag_on_press = c.on_press;
    h_box *box = &b->box;
    v1().mouse_down(box, h_point{3, 4}, MOD_SHIFT);
    EXPECT_EQ(host::box_dragdelta(box), c.on_press && c.boxflags != 0);
    v1().mouse_drag(box, h_point{0, -5}, 0);
    v1().mouse_up(box, h_point{3, 4}, 0);
    EXPECT_FALSE(host::box_dragdelta(box));
    // The next gesture starts without the mode until the box turns it on again.
    b->drag_on_press = 0;
    v1().mouse_down(box, h_point{3, 4}, MOD_SHIFT);
    v1().mouse_drag(box, h_point{0, -5}, 0);
    v1().mouse_up(box, h_point{3, 4}, 0);
    EXPECT_EQ(take_log(), c.log);
  }
}

TEST_F(ViewsTest, focus_moves_with_lost_before_gained) {
  h_box *a = make("a", "probe");
  h_box *b = make("b", "probe");
  v1().focus(a);
  v1().focus(a);  // already there: nothing
  v1().focus(b);
  EXPECT_EQ(v1().focused(), b);
  EXPECT_EQ(patcher->view(2).focused(), nullptr);  // each view has its own
  v1().focus(nullptr);
  EXPECT_EQ(v1().focused(), nullptr);
  EXPECT_EQ(take_log(), (std::vector<std::string>{"gained", "lost", "gained", "lost"}));
}

TEST_F(ViewsTest, grabfocus_goes_to_the_view_the_box_was_last_used_in) {
  h_box *a = make("a", "probe");
  h_box *b = make("b", "probe");
  jbox_grabfocus(a);  // never used: the patching view
  EXPECT_EQ(v1().focused(), a);
  patcher->view(2).mouse_down(b, h_point{1, 1}, 0);
  patcher->view(2).mouse_up(b, h_point{1, 1}, 0);
  jbox_grabfocus(b);
  EXPECT_EQ(patcher->view(2).focused(), b);
  EXPECT_EQ(v1().focused(), a);
}

TEST_F(ViewsTest, keys_go_to_the_box_until_an_edit_opens_then_through_its_filter) {
  h_box *b = make("b", "probe");
  v1().key(b, KEY_UPARROW, 0, 0);
  EXPECT_EQ(v1().editing(), nullptr);
  v1().key(b, 'q', 0, 'q');  // the probe opens an edit with its letter
  EXPECT_EQ(v1().editing(), b);
  EXPECT_EQ(patcher->view(2).editing(), nullptr);
  v1().key(b, 'r', 0, 'r');
  EXPECT_EQ(take_log(), (std::vector<std::string>{"key -9", "key 113", "filter 114"}));
  EXPECT_EQ(v1().editor_text(), "qr");
  EXPECT_EQ(object_attr_getobj(v1().handle(), common_symbols_gettable()->s_editbox), b);
  EXPECT_EQ(object_attr_getobj(jbox_get_textfield(b), gensym("editview")), v1().handle());
}

TEST_F(ViewsTest, editor_keys_edit_the_text_and_keep_the_cursor_in_it) {
  const struct {
    std::vector<std::pair<int32_t, int32_t>> keys;  // key code, character
    std::string text;
    size_t cursor;
  } cases[] = {
      {{{KEY_LEFTARROW, 0}, {KEY_LEFTARROW, 0}, {'z', 'z'}}, "azbc", 2},
      {{{KEY_HOME, 0}, {KEY_DELETE, 0}}, "bc", 0},
      {{{KEY_BACKSPACE, 0}}, "ab", 2},
      {{{KEY_LEFTARROW, 0}, {KEY_BACKSPACE, 0}}, "ac", 1},
      {{{KEY_HOME, 0}, {KEY_LEFTARROW, 0}, {KEY_BACKSPACE, 0}}, "abc", 0},
      {{{KEY_END, 0}, {KEY_RIGHTARROW, 0}, {KEY_DELETE, 0}}, "abc", 3},
      {{{'x', 'x'}}, "abc", 3},  // refused by the box's filter
      {{{KEY_UPARROW, 0}, {KEY_ESC, 0}, {1, 1}}, "abc", 3},
      {{{0xE9, 0xE9}}, "abc\xC3\xA9", 5},
      {{{0xE9, 0xE9}, {KEY_LEFTARROW, 0}}, "abc\xC3\xA9", 3},
      {{{0xE9, 0xE9}, {KEY_BACKSPACE, 0}}, "abc", 3},
  };
  for (const auto &c : cases) {
    h_box *b = editing_abc();
    for (const auto &[code, ch] : c.keys) v1().key(b, code, 0, ch);
    EXPECT_EQ(v1().editor_text(), c.text);
    EXPECT_EQ(v1().editor_cursor(), c.cursor) << c.text;
    EXPECT_EQ(host::textfield_text(jbox_get_textfield(b)), c.text);
    patcher->clear();
  }
}

// Shift with the cursor keys selects from where the cursor was; a key without Shift
// closes the selection, typing replaces it, Backspace and Delete take it out.
TEST_F(ViewsTest, editor_selection_is_made_with_shift_and_replaced_by_what_is_typed) {
  const struct {
    std::vector<std::pair<int32_t, int32_t>> keys;  // key code, modifiers
    std::string text;
    size_t cursor, anchor;
  } cases[] = {
      {{{KEY_LEFTARROW, MOD_SHIFT}, {KEY_LEFTARROW, MOD_SHIFT}}, "abc", 1, 3},
      {{{KEY_LEFTARROW, MOD_SHIFT}, {KEY_LEFTARROW, MOD_SHIFT}, {'z', 0}}, "az", 2, 2},
      {{{KEY_HOME, MOD_SHIFT}, {KEY_BACKSPACE, 0}}, "", 0, 0},
      {{{KEY_LEFTARROW, MOD_SHIFT}, {KEY_DELETE, 0}}, "ab", 2, 2},
      {{{KEY_LEFTARROW, MOD_SHIFT}, {KEY_LEFTARROW, 0}}, "abc", 2, 2},
      {{{KEY_HOME, MOD_SHIFT}, {KEY_RIGHTARROW, 0}}, "abc", 3, 3},
      {{{KEY_HOME, 0}, {KEY_END, MOD_SHIFT}, {KEY_HOME, 0}}, "abc", 0, 0},
      {{{KEY_HOME, MOD_SHIFT}, {'x', 0}}, "abc", 0, 3},  // refused: the selection stays
  };
  for (const auto &c : cases) {
    h_box *b = editing_abc();
    for (const auto &[code, mods] : c.keys) v1().key(b, code, mods, code < 0x80 ? code : 0);
    EXPECT_EQ(v1().editor_text(), c.text);
    EXPECT_EQ(v1().editor_cursor(), c.cursor) << c.text;
    EXPECT_EQ(v1().editor_anchor(), c.anchor) << c.text;
    patcher->clear();
  }
}

// A click in the edited text puts the cursor there; a double click selects the word
// under the pointer (or the run of blanks and separators), which the paint shows on a
// band of its own and which what is typed next replaces.
TEST_F(ViewsTest, double_click_in_the_edited_text_selects_the_word_under_the_pointer) {
  h_box *b =
      make("b", "probe", {{"patching_rect", {afloat(0), afloat(0), afloat(200), afloat(24)}}});
  h_textfield *tf = jbox_get_textfield(b);
  textfield_set_textmargins(tf, 4, 4, 4, 4);
  EXPECT_FALSE(v1().editor_click(b, h_point{10, 12}, 2)) << "not being edited";
  v1().key(b, 'a', 0, 'a');
  ASSERT_EQ(v1().editing(), b);
  object_method_imp(tf, gensym("settext"), const_cast<char *>("set 55, bang"), nullptr, nullptr,
                    nullptr);
  // Where the characters lie, from where single clicks put the cursor: past the middle
  // of character K a click puts it after K, so middle[K] is the first x that does.
  const std::string text = "set 55, bang";
  std::vector<double> middle;
  for (double x = 0; x < 200 && middle.size() < text.size(); x += 0.25) {
    ASSERT_TRUE(v1().editor_click(b, h_point{x, 12}, 1));
    EXPECT_EQ(v1().editor_anchor(), v1().editor_cursor()) << "a click selects nothing";
    while (middle.size() < v1().editor_cursor()) middle.push_back(x);
  }
  ASSERT_EQ(middle.size(), text.size());
  ASSERT_GT(middle[0], 4);
  const auto band = [&] {  // pixels of the selection's band (light blue) in the paint
    Pixels p(v1().paint_box(b, 1));
    int n = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 200; ++x)
        n += (p.at(x, y) & 0xFF) > 0xC0 && (p.at(x, y) >> 16 & 0xFF) < 0xC0;
    return n;
  };
  EXPECT_EQ(band(), 0);
  const struct {
    double x;
    size_t from, to;
  } cases[] = {
      {middle[4] - 1, 4, 6},    // on "55"
      {middle[1], 0, 3},        // on "set"
      {190, 8, 12},             // past the end: the last word
      {middle[6] - 0.5, 6, 8},  // on ", "
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.x);
    ASSERT_TRUE(v1().editor_click(b, h_point{c.x, 12}, 2));
    EXPECT_EQ(std::min(v1().editor_anchor(), v1().editor_cursor()), c.from);
    EXPECT_EQ(std::max(v1().editor_anchor(), v1().editor_cursor()), c.to);
    EXPECT_GT(band(), 20);
  }
  v1().editor_click(b, h_point{middle[5], 12}, 2);
  v1().key(b, '7', 0, '7');
  EXPECT_EQ(v1().editor_text(), "set 7, bang");
  EXPECT_EQ(v1().editor_cursor(), 5u);
  v1().editor_click(b, h_point{middle[1], 12}, 2);
  v1().key(b, KEY_BACKSPACE, 0, 0);
  EXPECT_EQ(v1().editor_text(), " 7, bang");
}

TEST_F(ViewsTest, every_end_of_an_edit_commits_at_once_and_only_once) {
  const struct {
    const char *how;
    void (*end)(host::View &v, h_box *b);
    bool enter_ends_again;
  } cases[] = {
      {"return", [](host::View &v, h_box *b) { v.key(b, KEY_RETURN, 0, 0); }, false},
      {"endeditbox",
       [](host::View &v, h_box *) {
         object_method_typed(v.handle(), common_symbols_gettable()->s_endeditbox, 0, nullptr,
                             nullptr);
       },
       false},
      {"tab in the filter", [](host::View &v, h_box *b) { v.key(b, KEY_TAB, 0, 0); }, false},
      {"end_edit", [](host::View &v, h_box *) { v.end_edit(); }, false},
      {"focus moving away", [](host::View &v, h_box *) { v.focus(nullptr); }, false},
      {"enter ending again", [](host::View &v, h_box *b) { v.key(b, KEY_RETURN, 0, 0); }, true},
  };
  for (const auto &c : cases) {
    h_box *b = editing_abc();
    v1().focus(b);
    auto *p = reinterpret_cast<probe::Box *>(b);
    p->enter_ends = c.enter_ends_again;
    take_log();
    c.end(v1(), b);
    EXPECT_EQ(p->enters, 1) << c.how;
    EXPECT_EQ(v1().editing(), nullptr) << c.how;
    EXPECT_EQ(object_attr_getobj(jbox_get_textfield(b), gensym("editview")), nullptr) << c.how;
    const auto lines = take_log();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "enter abc"), lines.end()) << c.how;
    v1().end_edit();
    EXPECT_EQ(p->enters, 1) << c.how;
    patcher->clear();
  }
}

TEST_F(ViewsTest, inserted_and_set_text_change_what_is_edited) {
  h_box *b = editing_abc();
  h_symbol *insert = common_symbols_gettable()->s_inserttext;
  v1().key(b, KEY_LEFTARROW, 0, 0);
  object_method_imp(v1().handle(), insert, b, const_cast<char *>("12"), nullptr, nullptr);
  EXPECT_EQ(v1().editor_text(), "ab12c");
  EXPECT_EQ(v1().editor_cursor(), 4u);

  object_method_imp(jbox_get_textfield(b), gensym("settext"), const_cast<char *>("z"), nullptr,
                    nullptr, nullptr);
  EXPECT_EQ(v1().editor_text(), "z");
  EXPECT_EQ(v1().editor_cursor(), 1u);
  v1().key(b, 'y', 0, 'y');
  EXPECT_EQ(v1().editor_text(), "zy");

  // The same text field edited from another view: the first edit is committed first.
  take_log();
  host::View &v2 = patcher->view(2);
  object_method_imp(v2.handle(), insert, b, const_cast<char *>("9"), nullptr, nullptr);
  EXPECT_EQ(take_log(), std::vector<std::string>{"enter zy"});
  EXPECT_EQ(v1().editing(), nullptr);
  EXPECT_EQ(v2.editing(), b);
  EXPECT_EQ(v2.editor_text(), "9");
  EXPECT_EQ(object_attr_getobj(jbox_get_textfield(b), gensym("editview")), v2.handle());
}

TEST_F(ViewsTest, commit_replaces_the_text_without_the_filter) {
  h_box *c = make("c", "probe");
  v1().commit(c, "xyz");
  EXPECT_EQ(take_log(), std::vector<std::string>{"enter xyz"});
  editing_abc();
  v1().commit(c, "x2");  // another box's edit is committed first
  EXPECT_EQ(take_log(), (std::vector<std::string>{"enter abc", "enter x2"}));
  EXPECT_EQ(v1().editing(), nullptr);
}

TEST_F(ViewsTest, typed_number_goes_out_when_committed) {
  h_box *a = make("a", "number");
  std::vector<std::string> sent;
  host::Listener l;
  l.outlet = [&](h_box *, int index, h_symbol *sel, int64_t ac, const h_atom *av) {
    sent.push_back(std::to_string(index) + " " + sel->s_name + " " +
                   (ac > 0 ? std::to_string(atom_getlong(av)) : ""));
  };
  host::set_listener(l);
  v1().focus(a);
  v1().key(a, '4', 0, '4');
  v1().key(a, '2', 0, '2');
  v1().key(a, KEY_RETURN, 0, 0);
  host::set_listener({});
  EXPECT_EQ(sent, std::vector<std::string>{"0 int 42"});
  cairo_surface_destroy(v1().paint_box(a, 1));
  EXPECT_EQ(v1().last_painted_text(a), "42");
}

}  // namespace
