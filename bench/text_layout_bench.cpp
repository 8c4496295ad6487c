// Speed of the host's text layouts on the float box's paths: measuring "M" on every
// resize, laying out a float text and counting what fits on every paint, and walking
// the character boxes on a mouse press.

#include <benchmark/benchmark.h>

#include "host/host.h"

namespace {

void measure_M(benchmark::State &state) {
  h_font *f = jfont_create(nullptr, JFONT_SLANT_NORMAL, JFONT_WEIGHT_NORMAL, 12);
  double w = 0, h = 0;
  for (auto _ : state) {
    jfont_text_measure(f, "M", &w, &h);
    benchmark::DoNotOptimize(w);
  }
  jfont_destroy(f);
}
BENCHMARK(measure_M);

// The float box's two passes: one line to count what fits, then with the ellipsis.
void layout_two_passes(benchmark::State &state) {
  const h_rgba bg{1, 1, 1, 1};
  const char *text = state.range(0) != 0 ? "-1234567.123456" : "0.5";
  for (auto _ : state) {
    h_font *f = jfont_create(nullptr, JFONT_SLANT_NORMAL, JFONT_WEIGHT_NORMAL, 12);
    h_textlayout *l = jtextlayout_withbgcolor(nullptr, &bg);
    jtextlayout_set(l, text, f, 12, 4, 34, 16, JTEXT_LEFT, JTEXT_NOWRAP);
    benchmark::DoNotOptimize(jtextlayout_getnumchars(l));
    jtextlayout_set(l, text, f, 12, 4, 34, 16, JTEXT_LEFT, JTEXT_NOWRAP | JTEXT_USEELLIPSIS);
    jtextlayout_destroy(l);
    jfont_destroy(f);
  }
}
BENCHMARK(layout_two_passes)->Arg(0)->Arg(1);

void walk_character_boxes(benchmark::State &state) {
  const h_rgba bg{0, 0, 0, 1};
  h_font *f = jfont_create(nullptr, JFONT_SLANT_NORMAL, JFONT_WEIGHT_NORMAL, 12);
  h_textlayout *l = jtextlayout_withbgcolor(nullptr, &bg);
  jtextlayout_set(l, "123.456789", f, 12, 4, 200, 16, JTEXT_LEFT, JTEXT_NOWRAP);
  for (auto _ : state) {
    const int64_t n = jtextlayout_getnumchars(l);
    for (int64_t i = 0; i < n; ++i) {
      int64_t u = 0;
      h_rect r;
      jtextlayout_getchar(l, i, &u);
      jtextlayout_getcharbox(l, i, &r);
      benchmark::DoNotOptimize(r);
    }
  }
  jtextlayout_destroy(l);
  jfont_destroy(f);
}
BENCHMARK(walk_character_boxes);

}  // namespace

BENCHMARK_MAIN();
