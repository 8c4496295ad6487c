// One paint of an integer box and of a float box whose text changes between paints and
// always fits the box (the common case), through the real host with the real plug-in
// file; paint_bench.cpp measures texts that outgrow the box. Each case's baseline is a
// surface of the box's size with its background filled and the same text laid out and
// drawn by the host's text layout.
#include <cairo.h>

#include <cstdio>
#include <string>

#include "bench_support.hpp"
#include "text_baseline.hpp"

namespace {

using baseline::kHeight;
using baseline::kWidth;

// Texts a 50-pixel box shows whole: integers of up to four digits, floats of up to
// three digits.
int64_t integer_value(int64_t n) {
  return n % 10000;
}
double float_value(int64_t n) {
  return static_cast<double>(n % 40) * 0.25;
}

void paint_fitting(benchmark::State &state, const char *cls) {
  bench::load_number_plugin();
  static host::Patcher patcher;
  const bool isfloat = std::string(cls) == "floatbox";
  std::string error;
  h_box *b = patcher.create(isfloat ? "f" : "i", gensym(cls),
                            bench::make_dict({{"patching_rect",
                                               {bench::afloat(0), bench::afloat(0),
                                                bench::afloat(kWidth), bench::afloat(kHeight)}}}),
                            error);
  if (!b) {
    state.SkipWithError(error.c_str());
    return;
  }
  host::View &view = patcher.current_view();
  h_symbol *s_set = gensym("set");
  int64_t n = 0;
  for (auto _ : state) {
    ++n;
    h_atom a = isfloat ? bench::afloat(float_value(n)) : bench::along(integer_value(n));
    object_method_typed(b, s_set, 1, &a, nullptr);
    cairo_surface_t *s = view.paint_box(b, 1);
    benchmark::DoNotOptimize(s);
    cairo_surface_destroy(s);
  }
  patcher.remove(isfloat ? "f" : "i");
}

void paint_fitting_baseline(benchmark::State &state, bool isfloat) {
  h_font *font = jfont_create(nullptr, JFONT_SLANT_NORMAL, JFONT_WEIGHT_NORMAL, 12);
  char text[32];
  int64_t n = 0;
  for (auto _ : state) {
    ++n;
    if (isfloat)
      std::snprintf(text, sizeof text, "%g", float_value(n));
    else
      std::snprintf(text, sizeof text, "%lld", static_cast<long long>(integer_value(n)));
    baseline::paint_text(font, text);
  }
  jfont_destroy(font);
}

void integer_fitting(benchmark::State &s) {
  paint_fitting(s, "number");
}
void integer_fitting_baseline(benchmark::State &s) {
  paint_fitting_baseline(s, false);
}
void float_fitting(benchmark::State &s) {
  paint_fitting(s, "floatbox");
}
void float_fitting_baseline(benchmark::State &s) {
  paint_fitting_baseline(s, true);
}

}  // namespace

BENCHMARK(integer_fitting)->Name("paint/integer_fitting")->Unit(benchmark::kMicrosecond);
BENCHMARK(integer_fitting_baseline)
    ->Name("paint/integer_fitting/baseline")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(float_fitting)->Name("paint/float_fitting")->Unit(benchmark::kMicrosecond);
BENCHMARK(float_fitting_baseline)
    ->Name("paint/float_fitting/baseline")
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
