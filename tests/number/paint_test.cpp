// What the number box draws (background, triangle marker with its focus colour, float
// text and its hiding while edited), the sizes it accepts, and the opaque-background
// flag that follows a float box's background colour.
#include <cairo.h>

#include <cmath>
#include <cstring>

#include "tests/number/number_ui.hpp"

namespace {

using numberui::record;
using support::afloat;
using support::along;

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Rgb &c) {
  return os << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

const Rgb kRed = {255, 0, 0};
const Rgb kBlue = {0, 0, 255};
const Rgb kGreen = {0, 255, 0};

class PaintTest : public numberui::BoxTest {
 protected:
  // A 50 by 24 box with a red background, a blue triangle and a green one with focus.
  // Its text is red too, so that only the background and the triangle show.
  h_box *coloured(const char *cls,
                  std::vector<std::pair<std::string, std::vector<h_atom>>> more = {}) {
    std::vector<std::pair<std::string, std::vector<h_atom>>> entries = {
        {"patching_rect", {afloat(0), afloat(0), afloat(50), afloat(24)}},
        {"bgcolor", {afloat(1), afloat(0), afloat(0), afloat(1)}},
        {"tricolor", {afloat(0), afloat(0), afloat(1), afloat(1)}},
        {"htricolor", {afloat(0), afloat(1), afloat(0), afloat(1)}},
        {"textcolor", {afloat(1), afloat(0), afloat(0), afloat(1)}}};
    for (auto &entry : more) {
      std::erase_if(entries, [&](const auto &e) { return e.first == entry.first; });
      entries.push_back(entry);
    }
    return make("a", cls, entries);
  }
  // Paints the box and answers the colour of the pixel at (X, Y).
  Rgb pixel(h_box *b, int x, int y) {
    cairo_surface_t *s = view().paint_box(b, 1);
    cairo_surface_flush(s);
    const unsigned char *data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    uint32_t p = 0;
    std::memcpy(&p, data + y * stride + x * 4, 4);
    cairo_surface_destroy(s);
    return {static_cast<int>(p >> 16 & 255), static_cast<int>(p >> 8 & 255),
            static_cast<int>(p & 255)};
  }
};

TEST_F(PaintTest, background_fills_the_box) {
  h_box *b = coloured("number", {{"triangle", {along(0)}}});
  for (auto [x, y] : {std::pair{0, 0}, {49, 0}, {0, 23}, {49, 23}, {5, 12}})
    EXPECT_EQ(pixel(b, x, y), kRed) << x << "," << y;
}

TEST_F(PaintTest, triangle_geometry_follows_triscale) {
  // Pixels (x, y) and whether the triangle covers them, per triscale. At scale 1 the
  // triangle spans x 4 to 10 and y 6 to 18; at 2, x 4 to 16 and the whole height.
  struct Row {
    double triscale;
    int x, y;
    bool covered;
  };
  const Row rows[] = {
      {1, 5, 12, true},    {1, 8, 12, true},   {1, 4, 8, true},   {1, 4, 15, true},
      {1, 3, 12, false},   {1, 11, 12, false}, {1, 5, 4, false},  {1, 5, 19, false},
      {1, 9, 7, false},    {2, 14, 12, true},  {2, 4, 2, true},   {2, 4, 21, true},
      {2, 17, 12, false},  {0, 4, 12, false},  {0, 5, 12, false}, {0.5, 5, 12, true},
      {0.5, 8, 12, false},
  };
  h_box *b = coloured("number");
  for (const Row &row : rows) {
    setattr(b, "triscale", {afloat(row.triscale)});
    EXPECT_EQ(pixel(b, row.x, row.y), row.covered ? kBlue : kRed)
        << "triscale " << row.triscale << " at " << row.x << "," << row.y;
  }
  setattr(b, "triscale", {afloat(1)});
  setattr(b, "triangle", {along(0)});
  EXPECT_EQ(pixel(b, 5, 12), kRed);
}

TEST_F(PaintTest, focus_changes_only_the_triangle_colour) {
  h_box *b = coloured("number");
  EXPECT_EQ(pixel(b, 5, 12), kBlue);
  view().focus(b);
  EXPECT_EQ(record(b)->hasfocus, 1u);
  EXPECT_EQ(pixel(b, 5, 12), kGreen);
  EXPECT_EQ(pixel(b, 30, 2), kRed);
  view().focus(nullptr);
  EXPECT_EQ(pixel(b, 5, 12), kBlue);
}

TEST_F(PaintTest, cantchange_box_never_shows_focus) {
  h_box *b = coloured("number", {{"cantchange", {along(1)}}});
  forget();
  view().focus(b);
  EXPECT_EQ(record(b)->hasfocus, 0u);
  EXPECT_EQ(redraws, 0);
  EXPECT_EQ(pixel(b, 5, 12), kBlue);
}

TEST_F(PaintTest, float_text_is_drawn_in_the_text_colour) {
  h_box *b = coloured("floatbox", {{"textcolor", {afloat(0), afloat(0), afloat(0), afloat(1)}}});
  send(b, "set", {afloat(8.25)});
  EXPECT_EQ(shown(b), "8.25");
  // Some pixel of the text area is darker than the background.
  cairo_surface_t *s = view().paint_box(b, 1);
  cairo_surface_flush(s);
  const unsigned char *data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  int darkest = 255;
  for (int y = 4; y < 20; ++y)
    for (int x = 12; x < 46; ++x) darkest = std::min<int>(darkest, data[y * stride + x * 4 + 2]);
  cairo_surface_destroy(s);
  EXPECT_LT(darkest, 128);
}

TEST_F(PaintTest, text_is_rebuilt_only_after_a_change) {
  h_box *b = make("a", "number");
  send(b, "set", {along(42)});
  EXPECT_EQ(record(b)->textdirty, 1);
  EXPECT_EQ(shown(b), "42");
  EXPECT_EQ(record(b)->textdirty, 0);
  // A text put into the field is kept until the value changes.
  object_method_imp(host::box_textfield(b), gensym("settext"), const_cast<char *>("x"), nullptr,
                    nullptr, nullptr);
  EXPECT_EQ(shown(b), "x");
  send(b, "set", {along(43)});
  EXPECT_EQ(shown(b), "43");
}

// A window paints again the boxes the patcher lists as changed: a change is listed once,
// and the paint that shows it (which puts the new text into the field) lists nothing
// more, or every step of a drag would be painted twice. Text put into the field from
// outside a paint is listed.
TEST_F(PaintTest, paint_that_shows_a_change_asks_for_no_paint_again) {
  h_box *b = make("a", "number");
  (void)patcher->take_changes();
  send(b, "set", {along(42)});
  EXPECT_EQ(patcher->take_changes().boxes, std::vector<h_box *>{b});
  EXPECT_EQ(shown(b), "42");
  EXPECT_TRUE(patcher->take_changes().boxes.empty());
  object_method_imp(host::box_textfield(b), gensym("settext"), const_cast<char *>("x"), nullptr,
                    nullptr, nullptr);
  EXPECT_EQ(patcher->take_changes().boxes, std::vector<h_box *>{b});
}

TEST_F(PaintTest, edited_float_box_hides_its_text_in_that_view_only) {
  h_box *b = coloured("floatbox");
  send(b, "set", {afloat(2.5)});
  view().key(b, '7', 0, '7');
  ASSERT_EQ(view().editing(), b);
  EXPECT_EQ(shown(b), "editing");
  patcher->set_current_view(2);
  EXPECT_EQ(shown(b), "2.5");
}

class SizeTest : public numberui::BoxTest {
 protected:
  void SetUp() override {
    numberui::BoxTest::SetUp();
    h_font *font = jfont_create("DejaVu Sans", JFONT_SLANT_NORMAL, JFONT_WEIGHT_NORMAL, 12);
    jfont_text_measure(font, "M", &mwidth, &mheight);
    jfont_destroy(font);
  }
  h_box *box(std::vector<std::pair<std::string, std::vector<h_atom>>> entries) {
    entries.push_back({"fontname", {support::asym("DejaVu Sans")}});
    entries.push_back({"fontsize", {afloat(12)}});
    return make("a", "number", entries);
  }
  double mwidth = 0, mheight = 0;
};

TEST_F(SizeTest, height_follows_the_font_and_width_keeps_room_for_one_letter) {
  const double height = std::ceil(mheight - 0.0001) + 8;
  ASSERT_GT(mwidth, 0);
  struct Row {
    bool triangle;
    double triscale;
    double leftmargin;
  };
  const Row rows[] = {{false, 1, 4}, {true, 0, 6}, {true, 1, 12}, {true, 2, 18}};
  for (const Row &row : rows) {
    h_box *b = box({{"triangle", {along(row.triangle)}}, {"triscale", {afloat(row.triscale)}}});
    const double minwidth = row.leftmargin + mwidth + 4;
    // Wider than the minimum: kept. Narrower: raised. The height always follows the font.
    h_rect r = view().propose_rect(b, {5, 6, 100, 3});
    EXPECT_EQ(r.width, 100);
    EXPECT_EQ(r.height, height);
    EXPECT_EQ(r.x, 5);
    EXPECT_EQ(r.y, 6);
    r = view().propose_rect(b, {5, 6, 1, 200});
    EXPECT_DOUBLE_EQ(r.width, minwidth) << row.leftmargin;
    EXPECT_EQ(r.height, height);
    patcher->remove("a");
  }
}

TEST_F(SizeTest, larger_font_gives_a_taller_box) {
  h_box *b = make("a", "number", {{"fontsize", {afloat(24)}}});
  h_rect r = view().propose_rect(b, {0, 0, 100, 10});
  EXPECT_GT(r.height, std::ceil(mheight - 0.0001) + 8);
}

class OpaqueTest : public numberui::BoxTest {
 protected:
  void SetUp() override {
    numberui::BoxTest::SetUp();
    host::set_subpixel_text(true);
  }
  void TearDown() override {
    host::set_subpixel_text(false);
    numberui::BoxTest::TearDown();
  }
  void background(h_box *b, double alpha) {
    setattr(b, "bgcolor", {afloat(1), afloat(1), afloat(1), afloat(alpha)});
  }
};

TEST_F(OpaqueTest, float_box_background_alpha_sets_the_opaque_flag) {
  ASSERT_EQ(jgraphics_system_canantialiastexttotransparentbg(), 0);
  h_box *b = make("f", "floatbox");
  background(b, 1);
  EXPECT_TRUE(host::box_opaque(b));
  background(b, 0.99);
  EXPECT_FALSE(host::box_opaque(b));
  background(b, 1);
  EXPECT_TRUE(host::box_opaque(b));
  // Another attribute leaves the flag as it is.
  record(b)->bgcolor.alpha = 0.5;
  setattr(b, "textcolor", {afloat(0), afloat(0), afloat(0), afloat(1)});
  EXPECT_TRUE(host::box_opaque(b));
}

TEST_F(OpaqueTest, integer_box_and_capable_host_leave_the_flag) {
  h_box *i = make("i", "number");
  const bool before = host::box_opaque(i);
  background(i, before ? 0.5 : 1);
  EXPECT_EQ(host::box_opaque(i), before);

  host::set_subpixel_text(false);
  h_box *f = make("f", "floatbox");
  const bool floatbefore = host::box_opaque(f);
  background(f, floatbefore ? 0.5 : 1);
  EXPECT_EQ(host::box_opaque(f), floatbefore);
}

}  // namespace
