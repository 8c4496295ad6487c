// Speed of drawing number boxes: one paint of an integer box and of a float box into a
// 50 by 24 surface with the text changing between paints, number_floatlayout alone, a
// repaint of a 1000-box patcher, and one box painted again in a 500-box patcher. Each
// paint case has a baseline (its name followed by /baseline): a surface of the same size
// filled with the background, and a line of the same kind of text laid out by the host's
// text layout.
#include <cairo.h>

#include "plugin_direct.hpp"
#include "text_baseline.hpp"

namespace {

using baseline::kHeight;
using baseline::kWidth;

direct::Entries boxentries(double x, double y) {
  return {
      {"patching_rect",
       {direct::afloat(x), direct::afloat(y), direct::afloat(kWidth), direct::afloat(kHeight)}}};
}

host::View &view() {
  return direct::patcher().current_view();
}

// Paints BOX once per iteration, its value changing each time through the "set" path
// that marks its text for rebuilding.
void paint(benchmark::State &state, t_number *x, bool isfloat) {
  h_box *b = &x->box;
  int64_t n = 0;
  for (auto _ : state) {
    ++n;
    if (isfloat) {
      number_setfloat(x, static_cast<double>(n) * 0.125, 0, 0);
    } else {
      number_setlong(x, n, 0, 0);
    }
    cairo_surface_t *s = view().paint_box(b, 1);
    benchmark::DoNotOptimize(s);
    cairo_surface_destroy(s);
  }
}

void paint_integer(benchmark::State &state) {
  paint(state, direct::box("i", "number", boxentries(0, 0)), false);
}

void paint_float(benchmark::State &state) {
  paint(state, direct::box("f", "floatbox", boxentries(0, 40)), true);
}

// The baseline: a surface of the box's size, its background, and a short text laid out.
void paint_baseline(benchmark::State &state) {
  h_font *font = jfont_create(nullptr, JFONT_SLANT_NORMAL, JFONT_WEIGHT_NORMAL, 12);
  int64_t n = 0;
  char text[32];
  for (auto _ : state) {
    host_sprintf(text, sizeof text, "%lld", static_cast<long long>(++n));
    baseline::paint_text(font, text);
  }
  jfont_destroy(font);
}

void floatlayout(benchmark::State &state) {
  t_number *x = direct::box("f", "floatbox", boxentries(0, 40));
  const h_rgba bg = {1, 1, 1, 1};
  int64_t n = 0;
  for (auto _ : state) {
    x->value.a_w.w_float = static_cast<double>(++n) * 0.125;
    h_textlayout *l = number_floatlayout(x, view().handle(), &bg, nullptr);
    benchmark::DoNotOptimize(l);
    if (l) jtextlayout_destroy(l);
  }
}

// A patcher of 1000 boxes, half integer and half float, every value changed before
// each repaint.
void repaint_1000(benchmark::State &state) {
  std::vector<t_number *> boxes;
  for (int i = 0; i < 1000; ++i) {
    const std::string id = "r" + std::to_string(i);
    boxes.push_back(direct::box(id, i % 2 ? "floatbox" : "number",
                                boxentries(10 + (i % 25) * 60, 100 + (i / 25) * 30)));
  }
  int64_t n = 0;
  for (auto _ : state) {
    ++n;
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (i % 2) {
        number_setfloat(boxes[i], static_cast<double>(n) * 0.5, 0, 0);
      } else {
        number_setlong(boxes[i], n, 0, 0);
      }
    }
    cairo_surface_t *s = view().paint_patcher(1, 1600, 1400);
    benchmark::DoNotOptimize(s);
    cairo_surface_destroy(s);
  }
}

// The window's paint of one box that changed, in a patcher of 500 boxes and 715 cords (a
// grid of 25 by 20, each box feeding the one under it and, in every other row, the one at
// its right): the last box's own area painted again into a picture kept between paints.
// Its cost beside paint/integer is what the rest of the patcher adds to it.
void box_in_grid(benchmark::State &state) {
  constexpr int kColumns = 25, kRows = 20;
  direct::patcher().clear();  // the grid alone: no boxes of the other cases
  std::vector<t_number *> boxes;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c)
      boxes.push_back(direct::box("g" + std::to_string(r * kColumns + c), "number",
                                  boxentries(20 + 60 * c, 20 + 36 * r)));
  std::string error;
  const auto cord = [&](int a, int b) {
    direct::patcher().connect(&boxes[a]->box, 0, &boxes[b]->box, 0, error);
  };
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      if (r + 1 < kRows) cord(r * kColumns + c, (r + 1) * kColumns + c);
      if (r % 2 == 0 && c + 1 < kColumns) cord(r * kColumns + c, r * kColumns + c + 1);
    }
  }
  t_number *last = boxes.back();
  const h_rect r = view().footprint(&last->box, view().rect(&last->box));
  cairo_surface_t *picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1600, 800);
  int64_t n = 0;
  for (auto _ : state) {
    number_setlong(last, ++n, 0, 0);
    cairo_t *cr = cairo_create(picture);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_clip(cr);
    view().paint_patcher_into(cr, 1, host::View::PatcherPaint{});
    cairo_destroy(cr);
  }
  cairo_surface_destroy(picture);
  direct::patcher().clear();
}

}  // namespace

BENCHMARK(paint_integer)->Name("paint/integer")->Unit(benchmark::kMicrosecond);
BENCHMARK(paint_baseline)->Name("paint/integer/baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(paint_float)->Name("paint/float")->Unit(benchmark::kMicrosecond);
BENCHMARK(paint_baseline)->Name("paint/float/baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(floatlayout)->Name("paint/floatlayout")->Unit(benchmark::kMicrosecond);
BENCHMARK(repaint_1000)->Name("paint/repaint_1000")->Unit(benchmark::kMillisecond);
BENCHMARK(box_in_grid)->Name("paint/box_in_grid")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
