// The message path: a number sent through the host's message dispatch into a box whose
// left outlet feeds a second box, per message with both boxes' work included, beside the
// same chain of two minimal boxes. scripts/bench pairs each case with its baseline.
#include "bench_support.hpp"

namespace {

struct Chain {
  host::Patcher patcher;
  h_box *first = nullptr;
  h_box *second = nullptr;

  explicit Chain(const char *cls) {
    bench::load_number_plugin();
    bench::register_minbox();
    first = bench::make_box(patcher, "a", cls);
    second = bench::make_box(patcher, "b", cls);
    bench::connect(patcher, first, second);
  }
};

// `int` with a new value every message: both boxes store, notify and ask for a redraw.
void run_int_changing(benchmark::State &state, const char *cls) {
  Chain chain(cls);
  h_symbol *s_int = gensym("int");
  h_atom a = bench::along(0);
  int64_t n = 0;
  for (auto _ : state) {
    a.a_w.w_long = ++n;
    object_method_typed(chain.first, s_int, 1, &a, nullptr);
  }
  state.SetItemsProcessed(state.iterations());
}

// `int` with the same value every message: the boxes store and output, no redraw.
void run_int_same(benchmark::State &state, const char *cls) {
  Chain chain(cls);
  h_symbol *s_int = gensym("int");
  h_atom a = bench::along(5);
  for (auto _ : state) object_method_typed(chain.first, s_int, 1, &a, nullptr);
  state.SetItemsProcessed(state.iterations());
}

// `float` with a new value every message into a chain of float boxes.
void run_float_changing(benchmark::State &state, const char *cls) {
  Chain chain(cls);
  h_symbol *s_float = gensym("float");
  h_atom a = bench::afloat(0);
  double f = 0;
  for (auto _ : state) {
    f += 0.25;
    a.a_w.w_float = f;
    object_method_typed(chain.first, s_float, 1, &a, nullptr);
  }
  state.SetItemsProcessed(state.iterations());
}

void message_int_changing(benchmark::State &s) {
  run_int_changing(s, "number");
}
void message_int_changing_baseline(benchmark::State &s) {
  run_int_changing(s, "benchmin");
}
void message_int_same(benchmark::State &s) {
  run_int_same(s, "number");
}
void message_int_same_baseline(benchmark::State &s) {
  run_int_same(s, "benchmin");
}
void message_float_changing(benchmark::State &s) {
  run_float_changing(s, "floatbox");
}
void message_float_changing_baseline(benchmark::State &s) {
  run_float_changing(s, "benchmin");
}

}  // namespace

BENCHMARK(message_int_changing)->Name("message/int_changing");
BENCHMARK(message_int_changing_baseline)->Name("message/int_changing/baseline");
BENCHMARK(message_int_same)->Name("message/int_same");
BENCHMARK(message_int_same_baseline)->Name("message/int_same/baseline");
BENCHMARK(message_float_changing)->Name("message/float_changing");
BENCHMARK(message_float_changing_baseline)->Name("message/float_changing/baseline");

BENCHMARK_MAIN();
