// The baseline of the paint benchmarks: what a box paint costs at the least — a fresh
// 50 by 24 surface, a background fill and one line of text laid out in the box font.
#pragma once

#include <benchmark/benchmark.h>
#include <cairo.h>

#include "host/host.h"

namespace baseline {

inline constexpr int kWidth = 50;
inline constexpr int kHeight = 24;

// One baseline paint of TEXT in FONT.
inline void paint_text(h_font *font, const char *text) {
  const h_rgba white = {1, 1, 1, 1}, black = {0, 0, 0, 1};
  cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t *cr = cairo_create(s);
  cairo_set_source_rgba(cr, white.red, white.green, white.blue, white.alpha);
  cairo_rectangle(cr, 0, 0, kWidth, kHeight);
  cairo_fill(cr);
  h_textlayout *l = jtextlayout_withbgcolor(nullptr, &white);
  jtextlayout_set(l, text, font, 12, 4, kWidth - 16, kHeight - 8, JTEXT_LEFT, JTEXT_NOWRAP);
  jtextlayout_settextcolor(l, &black);
  benchmark::DoNotOptimize(jtextlayout_getnumchars(l));
  jtextlayout_destroy(l);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

}  // namespace baseline
