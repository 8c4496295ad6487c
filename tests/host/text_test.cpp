// The host's graphics, fonts and text layouts, checked through their metrics and the
// pixels they draw. Sections: a canvas to draw into and read back; layout metrics
// (character counts and boxes, ellipsis, measuring at every scale); drawing (paths,
// bad handles, layout pixels, subpixel text); older patchers' font numbers; PNG files.
// How the host draws a text field's text and an editor is in host_views_test.cpp.

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/embed.hpp"
#include "host/host.h"

namespace {

// An ARGB surface of W by H box pixels at SCALE, cleared to a colour, with the graphics
// a paint would draw through.
struct Canvas {
  double scale;
  cairo_surface_t *surface;
  cairo_t *cr;
  host::Graphics graphics;

  Canvas(int w, int h, double s, h_rgba clear = {1, 1, 1, 1})
      : scale(s),
        surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w * s),
                                           static_cast<int>(h * s))),
        cr(cairo_create(surface)),
        graphics(cr, s) {
    cairo_scale(cr, s, s);
    jgraphics_set_source_jrgba(g(), &clear);
    jgraphics_rectangle_fill_fast(g(), 0, 0, w, h);
  }
  ~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  Canvas(const Canvas &) = delete;
  Canvas &operator=(const Canvas &) = delete;

  h_graphics *g() { return graphics.handle(); }
  // The text the layouts drew last, or null when they drew none.
  const std::string *last_text() const {
    const std::vector<std::string> &texts = graphics.drawn_texts();
    return texts.empty() ? nullptr : &texts.back();
  }

  // The pixel at device coordinates as 0xAARRGGBB (premultiplied).
  uint32_t at(int x, int y) {
    cairo_surface_flush(surface);
    const unsigned char *data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    return *reinterpret_cast<const uint32_t *>(data + y * stride + x * 4);
  }
  int width() { return cairo_image_surface_get_width(surface); }
  int height() { return cairo_image_surface_get_height(surface); }

  // The device-pixel box of every pixel that differs from BACKGROUND, within the
  // columns X0..X1 and rows Y0..Y1 (device pixels, exclusive ends; -1: the whole).
  struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
    bool any() const { return right >= 0; }
  };
  Ink ink(uint32_t background, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
    if (x1 < 0) x1 = width();
    if (y1 < 0) y1 = height();
    Ink k;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        if (at(x, y) == background) continue;
        k.left = std::min(k.left, x);
        k.right = std::max(k.right, x);
        k.top = std::min(k.top, y);
        k.bottom = std::max(k.bottom, y);
      }
    }
    return k;
  }
};

constexpr uint32_t kWhite = 0xFFFFFFFF;
const h_rgba kBlack{0, 0, 0, 1};
const h_rgba kOpaqueWhite{1, 1, 1, 1};

// A font and a layout made for G, freed at the end of the test.
struct Layout {
  h_font *font;
  h_textlayout *l;
  explicit Layout(h_graphics *g, double size = 12, const h_rgba &bg = kOpaqueWhite)
      : font(jfont_create(nullptr, JFONT_SLANT_NORMAL, JFONT_WEIGHT_NORMAL, size)),
        l(jtextlayout_withbgcolor(g, &bg)) {}
  ~Layout() {
    jtextlayout_destroy(l);
    jfont_destroy(font);
  }
  Layout(const Layout &) = delete;
  Layout &operator=(const Layout &) = delete;

  h_rect box(int64_t i) {
    h_rect r{};
    EXPECT_EQ(jtextlayout_getcharbox(l, i, &r), H_ERR_NONE) << "character " << i;
    return r;
  }
  double right(int64_t i) { return box(i).x + box(i).width; }
};

int64_t code_points(const std::string &s) {
  return std::count_if(s.begin(), s.end(),
                       [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; });
}

}  // namespace

// ---- Layout metrics -------------------------------------------------------------------

TEST(HostTextLayout, one_line_layout_counts_whole_characters_within_the_width) {
  struct Case {
    const char *text;
    double width;
  };
  const Case cases[] = {
      {"1234567890.123456", 40}, {"-0.000001", 25}, {"\u221212.5\u00e9", 20},
      {"WWWWWWWW", 31},          {"3.25", 2},       {"1.5", 200},
  };
  Canvas c(300, 30, 1);
  for (const Case &k : cases) {
    SCOPED_TRACE(k.text);
    Layout t(c.g());
    const double x = 7;
    jtextlayout_set(t.l, k.text, t.font, x, 3, k.width, 20, JTEXT_LEFT, JTEXT_NOWRAP);
    const int64_t n = jtextlayout_getnumchars(t.l);
    const int64_t total = code_points(k.text);
    ASSERT_GE(n, 0);
    ASSERT_LE(n, total);
    // Every counted character ends within the width; the next one does not.
    if (n > 0) {
      EXPECT_LE(t.right(n - 1), x + k.width + 1e-6);
    }
    if (n < total) {
      EXPECT_GT(t.right(n), x + k.width);
    }
    // The layout stays one line: all boxes on the same row.
    for (int64_t i = 1; i < total; ++i) EXPECT_DOUBLE_EQ(t.box(i).y, t.box(0).y);
  }
}

TEST(HostTextLayout, character_boxes_advance_and_follow_the_justification) {
  struct Case {
    int64_t justification;
    const char *name;
  };
  const Case cases[] = {{JTEXT_LEFT, "left"},
                        {JTEXT_RIGHT, "right"},
                        {JTEXT_HCENTER, "centre"},
                        {JTEXT_LEFT | JTEXT_TOP, "top"},
                        {JTEXT_LEFT | JTEXT_BOTTOM, "bottom"}};
  const h_rect r{11, 5, 80, 30};
  const char *text = "-12.75e3";
  Canvas c(120, 40, 1);
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Layout t(c.g());
    jtextlayout_set(t.l, text, t.font, r.x, r.y, r.width, r.height, k.justification, JTEXT_NOWRAP);
    const int64_t n = jtextlayout_getnumchars(t.l);
    ASSERT_EQ(n, code_points(text));
    for (int64_t i = 0; i < n; ++i) {
      const h_rect b = t.box(i);
      EXPECT_GT(b.width, 0);
      EXPECT_GE(b.x, r.x - 1e-6);
      EXPECT_LE(b.x + b.width, r.x + r.width + 1e-6);
      EXPECT_GE(b.y, r.y - 1e-6);
      EXPECT_LE(b.y + b.height, r.y + r.height + 1e-6);
      if (i > 0) {
        EXPECT_NEAR(b.x, t.right(i - 1), 1e-6) << "boxes touch, left to right";
      }
    }
    const double left = t.box(0).x, right = t.right(n - 1), top = t.box(0).y;
    const double bottom = top + t.box(0).height;
    const int64_t j = k.justification;
    if (j & JTEXT_RIGHT) {
      EXPECT_NEAR(right, r.x + r.width, 1e-6);
    }
    if (j & JTEXT_HCENTER) {
      EXPECT_NEAR(left - r.x, r.x + r.width - right, 1e-6);
    }
    if (j & JTEXT_LEFT) {
      EXPECT_NEAR(left, r.x, 1e-6);
    }
    if (j & JTEXT_TOP) {
      EXPECT_NEAR(top, r.y, 1e-6);
    }
    if (j & JTEXT_BOTTOM) {
      EXPECT_NEAR(bottom, r.y + r.height, 1e-6);
    }
    if (!(j & (JTEXT_TOP | JTEXT_BOTTOM))) {
      EXPECT_NEAR(top - r.y, r.y + r.height - bottom, 1e-6) << "centred vertically";
    }
  }
}

TEST(HostTextLayout, getchar_answers_code_points_and_refuses_indices_outside_the_text) {
  Canvas c(100, 30, 1);
  Layout t(c.g());
  // "a", the euro sign, a musical symbol outside the basic plane, and a broken byte.
  jtextlayout_set(t.l, "a\xE2\x82\xAC\xF0\x9D\x84\x9E\xFF", t.font, 0, 0, 100, 30, JTEXT_LEFT,
                  JTEXT_NOWRAP);
  const int64_t expected[] = {'a', 0x20AC, 0x1D11E, 0xFFFD};
  ASSERT_EQ(jtextlayout_getnumchars(t.l), 4);
  for (int64_t i = 0; i < 4; ++i) {
    int64_t u = -1;
    EXPECT_EQ(jtextlayout_getchar(t.l, i, &u), H_ERR_NONE);
    EXPECT_EQ(u, expected[i]);
  }
  int64_t u = 0;
  h_rect r;
  for (int64_t bad : {int64_t{-1}, int64_t{4}, int64_t{1} << 40}) {
    EXPECT_NE(jtextlayout_getchar(t.l, bad, &u), H_ERR_NONE) << bad;
    EXPECT_NE(jtextlayout_getcharbox(t.l, bad, &r), H_ERR_NONE) << bad;
  }
}

TEST(HostTextLayout, ellipsis_ends_a_text_that_does_not_fit_and_only_then) {
  Canvas c(200, 24, 1);
  const h_rect r{4, 4, 40, 16};
  {
    Layout t(c.g());
    jtextlayout_set(t.l, "0.000012345", t.font, r.x, r.y, r.width, r.height, JTEXT_LEFT,
                    JTEXT_NOWRAP | JTEXT_USEELLIPSIS);
    const int64_t n = jtextlayout_getnumchars(t.l);
    EXPECT_GT(n, 0);
    EXPECT_LT(n, 11);
    jtextlayout_settextcolor(t.l, &kBlack);
    jtextlayout_draw(t.l, c.g());
    const std::string *shown = c.last_text();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(*shown, std::string("0.000012345").substr(0, static_cast<size_t>(n)) + "\u2026");
    // The count is the longest start of the text that fits with the ellipsis after it.
    double fits = 0, one_more = 0;
    jfont_text_measure(t.font, shown->c_str(), &fits, nullptr);
    const std::string longer =
        std::string("0.000012345").substr(0, static_cast<size_t>(n) + 1) + "\u2026";
    jfont_text_measure(t.font, longer.c_str(), &one_more, nullptr);
    EXPECT_LE(fits, r.width);
    EXPECT_GT(one_more, r.width);
    // The ellipsis sits on the baseline: in the last few pixels of the rectangle there
    // is ink low in the line, none as high as the digits reach.
    const Canvas::Ink digits = c.ink(kWhite, 4, 0, 12, 24);
    const Canvas::Ink tail = c.ink(kWhite, 36, 0, 44, 24);
    ASSERT_TRUE(digits.any());
    ASSERT_TRUE(tail.any());
    EXPECT_GT(tail.top, digits.top + 4);
    EXPECT_FALSE(c.ink(kWhite, 44, 0, 200, 24).any()) << "clipped to the rectangle";
  }
  {
    Layout t(c.g());
    jtextlayout_set(t.l, "0.5", t.font, r.x, r.y, r.width, r.height, JTEXT_LEFT,
                    JTEXT_NOWRAP | JTEXT_USEELLIPSIS);
    EXPECT_EQ(jtextlayout_getnumchars(t.l), 3);
    jtextlayout_draw(t.l, c.g());
    EXPECT_EQ(*c.last_text(), "0.5");
  }
}

TEST(HostTextLayout, measure_of_M_is_positive_and_the_same_at_every_scale) {
  h_font *f = jfont_create("DejaVu Sans", JFONT_SLANT_NORMAL, JFONT_WEIGHT_NORMAL, 12);
  ASSERT_NE(f, nullptr);
  double w = 0, h = 0;
  jfont_text_measure(f, "M", &w, &h);
  EXPECT_GT(w, 5);
  EXPECT_LT(w, 16);
  EXPECT_GT(h, 10);
  EXPECT_LT(h, 20);
  // The same answer again, and the same boxes from layouts made for 1x and 2x paints.
  double w2 = 0, h2 = 0;
  jfont_text_measure(f, "M", &w2, &h2);
  EXPECT_EQ(w, w2);
  EXPECT_EQ(h, h2);
  Canvas one(60, 24, 1), two(60, 24, 2);
  h_textlayout *a = jtextlayout_withbgcolor(one.g(), &kOpaqueWhite);
  h_textlayout *b = jtextlayout_withbgcolor(two.g(), &kOpaqueWhite);
  for (h_textlayout *l : {a, b}) jtextlayout_set(l, "M1.5", f, 3, 4, 50, 16, JTEXT_LEFT, 1);
  for (int64_t i = 0; i < 4; ++i) {
    h_rect ra, rb;
    ASSERT_EQ(jtextlayout_getcharbox(a, i, &ra), H_ERR_NONE);
    ASSERT_EQ(jtextlayout_getcharbox(b, i, &rb), H_ERR_NONE);
    EXPECT_EQ(ra.x, rb.x);
    EXPECT_EQ(ra.width, rb.width);
    EXPECT_EQ(ra.y, rb.y);
    if (i == 0) {
      EXPECT_DOUBLE_EQ(ra.width, w) << "a layout's M is the measured M";
    }
  }
  // Drawn, the 2x ink is twice the 1x ink (to a device pixel or two).
  for (auto [l, c] : {std::pair{a, &one}, std::pair{b, &two}}) jtextlayout_draw(l, c->g());
  const Canvas::Ink i1 = one.ink(kWhite), i2 = two.ink(kWhite);
  ASSERT_TRUE(i1.any());
  EXPECT_NEAR(i2.left, 2 * i1.left, 2);
  EXPECT_NEAR(i2.right, 2 * i1.right + 1, 3);
  EXPECT_NEAR(i2.bottom, 2 * i1.bottom + 1, 3);
  jtextlayout_destroy(a);
  jtextlayout_destroy(b);
  jfont_destroy(f);
}

TEST(HostTextLayout, fonts_need_a_positive_size_and_follow_weight_and_size) {
  for (double bad : {0.0, -3.0, std::nan("")}) {
    EXPECT_EQ(jfont_create(nullptr, 0, 0, bad), nullptr) << bad;
  }
  auto width = [](const char *family, int64_t weight, double size) {
    h_font *f = jfont_create(family, JFONT_SLANT_NORMAL, weight, size);
    double w = -1;
    jfont_text_measure(f, "0123456789", &w, nullptr);
    jfont_destroy(f);
    return w;
  };
  const double normal = width(nullptr, JFONT_WEIGHT_NORMAL, 12);
  EXPECT_EQ(width("", JFONT_WEIGHT_NORMAL, 12), normal) << "empty family: the default";
  EXPECT_EQ(width("DejaVu Sans", JFONT_WEIGHT_NORMAL, 12), normal);
  EXPECT_GT(width(nullptr, JFONT_WEIGHT_BOLD, 12), normal);
  EXPECT_NEAR(width(nullptr, JFONT_WEIGHT_NORMAL, 24), 2 * normal, 0.01);
  double w = -1, h = -1;
  jfont_text_measure(nullptr, "x", &w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

// ---- Drawing ----------------------------------------------------------------------------

TEST(HostGraphics, rectangle_fill_fast_keeps_the_path_being_built) {
  Canvas c(40, 20, 1);
  const h_rgba red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  jgraphics_move_to(c.g(), 2, 2);
  jgraphics_line_to(c.g(), 12, 2);
  jgraphics_line_to(c.g(), 12, 12);
  jgraphics_line_to(c.g(), 2, 12);
  jgraphics_set_source_jrgba(c.g(), &red);
  jgraphics_rectangle_fill_fast(c.g(), 20, 2, 10, 10);
  jgraphics_close_path(c.g());
  jgraphics_set_source_jrgba(c.g(), &blue);
  jgraphics_fill(c.g());
  EXPECT_EQ(c.at(25, 7), 0xFFFF0000u);
  EXPECT_EQ(c.at(7, 7), 0xFF0000FFu) << "the square built before the fast fill";
  // The fill cleared the path: a stroke now draws nothing.
  jgraphics_set_line_width(c.g(), 4);
  jgraphics_stroke(c.g());
  EXPECT_EQ(c.at(2, 2), 0xFF0000FFu);
  EXPECT_EQ(c.at(35, 15), kWhite);
}

TEST(HostGraphics, every_call_on_a_null_or_unset_handle_does_nothing) {
  host::Graphics unset(nullptr, 1);  // no Cairo context
  const h_rgba red{1, 0, 0, 1};
  h_rect r{};
  int64_t u = 0;
  double w = 0, h = 0;
  for (h_graphics *g : {static_cast<h_graphics *>(nullptr), unset.handle()}) {
    jgraphics_set_source_jrgba(g, &red);
    jgraphics_rectangle_fill_fast(g, 0, 0, 1, 1);
    jgraphics_rectangle(g, 0, 0, 1, 1);
    jgraphics_set_line_width(g, 1);
    jgraphics_move_to(g, 0, 0);
    jgraphics_line_to(g, 1, 1);
    jgraphics_close_path(g);
    jgraphics_fill(g);
    jgraphics_stroke(g);
    h_textlayout *l = jtextlayout_withbgcolor(g, nullptr);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(jtextlayout_getnumchars(l), 0);
    EXPECT_NE(jtextlayout_getchar(l, 0, &u), H_ERR_NONE);
    jtextlayout_draw(l, g);  // never set
    jtextlayout_set(l, nullptr, nullptr, 0, 0, -5, std::nan(""), 0, 0);
    EXPECT_EQ(jtextlayout_getnumchars(l), 0);
    jtextlayout_set(l, "12", nullptr, 0, 0, 50, 20, 0, JTEXT_NOWRAP);
    EXPECT_EQ(jtextlayout_getnumchars(l), 2) << "a null font is the default font";
    jtextlayout_settextcolor(l, nullptr);
    jtextlayout_draw(l, g);
    jtextlayout_destroy(l);
  }
  EXPECT_TRUE(unset.drawn_texts().empty());
  jgraphics_set_source_jrgba(nullptr, nullptr);
  EXPECT_EQ(jtextlayout_getnumchars(nullptr), 0);
  EXPECT_EQ(jtextlayout_getchar(nullptr, 0, &u), H_ERR_INVALID_PTR);
  EXPECT_EQ(jtextlayout_getcharbox(nullptr, 0, &r), H_ERR_INVALID_PTR);
  jtextlayout_set(nullptr, "1", nullptr, 0, 0, 1, 1, 0, 0);
  jtextlayout_settextcolor(nullptr, &red);
  jtextlayout_draw(nullptr, nullptr);
  jtextlayout_destroy(nullptr);
  jfont_text_measure(nullptr, nullptr, &w, &h);
  jfont_destroy(nullptr);
}

TEST(HostGraphics, layout_draws_in_its_colour_clipped_to_its_rectangle) {
  Canvas c(120, 30, 1);
  Layout t(c.g());
  const h_rgba red{1, 0, 0, 1};
  jtextlayout_set(t.l, "88888888888888888888", t.font, 10, 5, 50, 20, JTEXT_LEFT, JTEXT_NOWRAP);
  jtextlayout_settextcolor(t.l, &red);
  jtextlayout_draw(t.l, nullptr);  // the graphics the layout was made for
  EXPECT_FALSE(c.ink(kWhite, 0, 0, 10, 30).any());
  EXPECT_FALSE(c.ink(kWhite, 60, 0, 120, 30).any());
  const Canvas::Ink k = c.ink(kWhite);
  ASSERT_TRUE(k.any());
  EXPECT_EQ(k.right, 59);
  // Some pixel is pure text colour, and none has more green or blue than red.
  bool solid = false;
  for (int y = k.top; y <= k.bottom; ++y) {
    for (int x = k.left; x <= k.right; ++x) {
      const uint32_t p = c.at(x, y);
      solid = solid || p == 0xFFFF0000u;
      EXPECT_GE((p >> 16) & 0xFF, (p >> 8) & 0xFF);
    }
  }
  EXPECT_TRUE(solid);
  ASSERT_EQ(c.graphics.drawn_texts().size(), 1u);
  EXPECT_EQ(c.graphics.drawn_texts()[0], "88888888888888888888");
}

TEST(HostGraphics, subpixel_text_only_on_opaque_backgrounds_and_only_when_on) {
  // Subpixel antialiasing leaves coloured fringes (red, green and blue differ) on
  // black text; grey antialiasing never does.
  auto fringed = [](bool subpixel, const h_rgba &bg) {
    host::set_subpixel_text(subpixel);
    Canvas c(80, 24, 1);
    Layout t(c.g(), 12, bg);
    jtextlayout_set(t.l, "W0.1/x", t.font, 2, 2, 76, 20, JTEXT_LEFT, JTEXT_NOWRAP);
    jtextlayout_draw(t.l, c.g());
    host::set_subpixel_text(false);
    for (int y = 0; y < c.height(); ++y) {
      for (int x = 0; x < c.width(); ++x) {
        const uint32_t p = c.at(x, y);
        if (((p >> 16) & 0xFF) != (p & 0xFF)) return true;
      }
    }
    return false;
  };
  EXPECT_FALSE(fringed(false, kOpaqueWhite));
  EXPECT_TRUE(fringed(true, kOpaqueWhite));
  EXPECT_FALSE(fringed(true, h_rgba{1, 1, 1, 0.5}));

  EXPECT_EQ(jgraphics_system_canantialiastexttotransparentbg(), 1);
  host::set_subpixel_text(true);
  EXPECT_TRUE(host::subpixel_text());
  EXPECT_EQ(jgraphics_system_canantialiastexttotransparentbg(), 0);
  host::set_subpixel_text(false);
  EXPECT_EQ(jgraphics_system_canantialiastexttotransparentbg(), 1);
}

// ---- Older patchers' font numbers -------------------------------------------------------

TEST(HostFonts, legacy_sizes_are_points_within_the_usable_range) {
  const std::pair<int64_t, double> cases[] = {{0, 0},   {-4, 0},  {1, 6},   {9, 9},
                                              {10, 10}, {12, 12}, {96, 96}, {400, 96}};
  for (auto [legacy, points] : cases) EXPECT_EQ(fontinfo_getsize(legacy), points) << legacy;
}

TEST(HostFonts, legacy_font_numbers_name_distinct_faces_this_machine_has) {
  host::init();
  auto lookup = [](int16_t n, double *size) {
    h_symbol *name = nullptr;
    jpatcher_getboxfont(nullptr, n, size, &name);
    return name;
  };
  auto width = [](h_symbol *family, const char *text) {
    h_font *f = jfont_create(family->s_name, 0, 0, 12);
    double w = 0;
    jfont_text_measure(f, text, &w, nullptr);
    jfont_destroy(f);
    return w;
  };
  for (int16_t n : {0, 1, 2, 3, 4, 20, 21, 22, 7, -1, 999}) {
    double size = 10;
    ASSERT_NE(lookup(n, &size), nullptr) << n;
    EXPECT_EQ(size, 10) << n << ": a given size is kept";
    double missing = 0;
    lookup(n, &missing);
    EXPECT_EQ(missing, 12) << n << ": a missing size becomes the usual 12 points";
  }
  EXPECT_EQ(lookup(21, nullptr), lookup(999, nullptr)) << "unknown numbers: the sans face";
  // Sans, serif and monospaced faces are really installed: they measure differently,
  // and the monospaced one gives narrow and wide letters the same width.
  const char *sample = "Hamburgefonstiv 0123";
  const double sans = width(lookup(21, nullptr), sample);
  const double serif = width(lookup(20, nullptr), sample);
  const double mono = width(lookup(22, nullptr), sample);
  EXPECT_NE(sans, serif);
  EXPECT_NE(sans, mono);
  EXPECT_NE(serif, mono);
  EXPECT_EQ(width(lookup(4, nullptr), "i"), width(lookup(4, nullptr), "M"));
  EXPECT_NE(width(lookup(1, nullptr), "i"), width(lookup(1, nullptr), "M"));
}

// ---- PNG files ----------------------------------------------------------------------

namespace {

namespace fs = std::filesystem;

// A fresh folder under the build tree for one test, removed afterwards.
struct Folder {
  std::string path;
  explicit Folder(const char *name) {
    path = std::string(BINARY_DIR) + "/host_text_test-" + name + "-" + std::to_string(getpid());
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Folder() { fs::remove_all(path); }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(path)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

std::string slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(HostPng, write_png_replaces_the_file_whole_and_leaves_nothing_else) {
  Folder dir("replace");
  const std::string file = dir.path + "/box.png";
  { std::ofstream(file) << "an older picture"; }
  Canvas c(50, 24, 2, h_rgba{0.2, 0.4, 0.6, 1});
  std::string error;
  ASSERT_TRUE(host::write_png(c.surface, file, error)) << error;
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"box.png"});
  cairo_surface_t *back = cairo_image_surface_create_from_png(file.c_str());
  ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(back), 100);
  EXPECT_EQ(cairo_image_surface_get_height(back), 48);
  cairo_surface_destroy(back);
}

TEST(HostPng, failed_write_names_the_file_and_leaves_the_old_one) {
  Canvas c(10, 10, 1);
  std::string error;
  // A folder that does not exist, and a place that is no folder.
  for (const std::string &bad :
       {std::string("/nonexistent-folder/x.png"), std::string("/proc/self/status/x.png")}) {
    error.clear();
    EXPECT_FALSE(host::write_png(c.surface, bad, error));
    EXPECT_NE(error.find(bad), std::string::npos) << error;
  }
  // The target is a folder: the picture is written beside it, the rename fails, and
  // neither the folder nor a temporary file is left changed.
  Folder dir("fail");
  const std::string target = dir.path + "/pic.png";
  fs::create_directory(target);
  { std::ofstream(target + "/keep") << "kept"; }
  error.clear();
  EXPECT_FALSE(host::write_png(c.surface, target, error));
  EXPECT_NE(error.find(target), std::string::npos) << error;
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"pic.png"});
  EXPECT_EQ(slurp(target + "/keep"), "kept");
  // A surface in an error state writes nothing.
  cairo_surface_t *broken = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, -1, -1);
  error.clear();
  EXPECT_FALSE(host::write_png(broken, dir.path + "/b.png", error));
  EXPECT_NE(error.find("b.png"), std::string::npos) << error;
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"pic.png"});
  cairo_surface_destroy(broken);
}
