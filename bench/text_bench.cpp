// Speed of the number box's texts, per display format: number_tostring and
// number_parsetext, each beside the raw C library call that writes or reads a text of
// the same kind. The counter x_raw is the box's time over the raw call's. Formats
// without a C conversion of their own (Roland Octal, binary, note names) are compared
// with the nearest one, named at each case.
#include <cstdio>
#include <random>

#include "bench_support.hpp"

namespace {

constexpr size_t kValues = 1024;
constexpr size_t kCompareCalls = 20000;

t_number *formatbox(int format) {
  const std::string id = "f" + std::to_string(format);
  return benchsupport::box(id, format == 6 ? "floatbox" : "number",
                           {{"format", {benchsupport::along(format)}}});
}

// Values that give texts of every length the format writes.
const std::vector<h_atom> &values(int format) {
  static std::vector<h_atom> table[NUMBER_FORMAT_COUNT];
  std::vector<h_atom> &v = table[format];
  if (!v.empty()) return v;
  std::mt19937_64 rng(42 + static_cast<uint64_t>(format));
  for (size_t i = 0; i < kValues; ++i) {
    const int64_t n = static_cast<int64_t>(rng() >> (rng() % 64));
    if (format == 6) {
      v.push_back(benchsupport::afloat(static_cast<double>(n % 2000000) / 1000.0));
    } else if (format >= 4) {
      v.push_back(benchsupport::along(n & 127));
    } else {
      v.push_back(benchsupport::along(i % 2 ? n : -n));
    }
  }
  return v;
}

// The box's texts of the values, for the reading benchmarks.
const std::vector<std::string> &texts(int format) {
  static std::vector<std::string> table[NUMBER_FORMAT_COUNT];
  std::vector<std::string> &t = table[format];
  if (!t.empty()) return t;
  t_number *x = formatbox(format);
  char text[NUMBER_TEXT_MAX];
  for (const h_atom &a : values(format)) {
    x->value = a;
    number_tostring(x, text, sizeof text);
    t.push_back(text);
  }
  return t;
}

int rawprint(char *buf, size_t size, int format, const h_atom &a) {
  const long long n = a.a_w.w_long;
  switch (format) {
    case 1:
    case 3:  // binary: the hexadecimal text of the same bits
      return std::snprintf(buf, size, "%llX", static_cast<unsigned long long>(n));
    case 2:
      return std::snprintf(buf, size, "%d%d", static_cast<int>((n >> 3) & 0x7FFF) + 1,
                           static_cast<int>(n & 7) + 1);
    case 4:
    case 5:  // note names: a name and an octave digit
      return std::snprintf(buf, size, "%s%c", "C#", static_cast<char>('0' + (n & 7)));
    case 6:
      return std::snprintf(buf, size, "%f", a.a_w.w_float);
    default:
      return std::snprintf(buf, size, "%lld", n);
  }
}

double rawscan(const char *text, int format) {
  if (format == 6) {
    double d = 0;
    std::sscanf(text, "%lf", &d);
    return d;
  }
  if (format == 1 || format == 3) {  // binary: scanned as hexadecimal digits
    unsigned long long u = 0;
    std::sscanf(text, "%llx", &u);
    return static_cast<double>(u);
  }
  long long n = 0;  // Roland Octal and note names: scanned as decimal digits
  std::sscanf(text, "%lld", &n);
  return static_cast<double>(n);
}

void BM_tostring(benchmark::State &state) {
  const int format = static_cast<int>(state.range(0));
  t_number *x = formatbox(format);
  const std::vector<h_atom> &v = values(format);
  char text[NUMBER_TEXT_MAX];
  size_t i = 0;
  for (auto _ : state) {
    x->value = v[i++ % kValues];
    number_tostring(x, text, sizeof text);
    benchmark::DoNotOptimize(text);
  }
  benchsupport::compare(
      state, kCompareCalls,
      [&](size_t k) {
        x->value = v[k % kValues];
        number_tostring(x, text, sizeof text);
        benchmark::DoNotOptimize(text);
      },
      [&](size_t k) {
        rawprint(text, sizeof text, format, v[k % kValues]);
        benchmark::DoNotOptimize(text);
      });
}

void BM_parsetext(benchmark::State &state) {
  const int format = static_cast<int>(state.range(0));
  t_number *x = formatbox(format);
  const std::vector<std::string> &t = texts(format);
  size_t i = 0;
  for (auto _ : state) {
    number_parsetext(x, t[i++ % kValues].c_str(), 0);
    benchmark::DoNotOptimize(x->value);
  }
  benchsupport::compare(
      state, kCompareCalls,
      [&](size_t k) {
        number_parsetext(x, t[k % kValues].c_str(), 0);
        benchmark::DoNotOptimize(x->value);
      },
      [&](size_t k) { benchmark::DoNotOptimize(rawscan(t[k % kValues].c_str(), format)); });
}

}  // namespace

BENCHMARK(BM_tostring)->DenseRange(0, 6)->ArgName("format");
BENCHMARK(BM_parsetext)->DenseRange(0, 6)->ArgName("format");

BENCHMARK_MAIN();
