// Speed of the number box's texts, per display format: number_tostring writing the text
// of a changing value, and number_parsetext reading the box's own texts back,
// each beside its baseline (the case's name followed by /baseline): the raw C library
// call that writes or reads a text of the same kind. Formats without a C conversion of
// their own are measured beside the nearest one, named at each case.
#include <cstdio>
#include <random>

#include "plugin_direct.hpp"

namespace {

constexpr size_t kValues = 1024;
const char *const kFormatNames[NUMBER_FORMAT_COUNT] = {"decimal", "hex",    "roland", "binary",
                                                       "midi",    "midic4", "float"};

t_number *formatbox(int format) {
  return direct::box(std::string("f") + kFormatNames[format],
                     format == NUMBER_FORMAT_FLOAT ? "floatbox" : "number",
                     {{"format", {direct::along(format)}}});
}

// Values whose texts have every length the format writes.
const std::vector<h_atom> &values(int format) {
  static std::vector<h_atom> table[NUMBER_FORMAT_COUNT];
  std::vector<h_atom> &v = table[format];
  if (!v.empty()) return v;
  std::mt19937_64 rng(42 + static_cast<uint64_t>(format));
  for (size_t i = 0; i < kValues; ++i) {
    const int64_t n = static_cast<int64_t>(rng() >> (rng() % 64));
    if (format == NUMBER_FORMAT_FLOAT) {
      v.push_back(direct::afloat(static_cast<double>(n % 2000000) / 1000.0));
    } else if (format >= NUMBER_FORMAT_MIDI) {
      v.push_back(direct::along(n & 127));
    } else {
      v.push_back(direct::along(i % 2 ? n : -n));
    }
  }
  return v;
}

// The box's own texts of those values.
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
    case NUMBER_FORMAT_HEX:
    case NUMBER_FORMAT_BINARY:  // binary: the hexadecimal text of the same bits
      return std::snprintf(buf, size, "%llX", static_cast<unsigned long long>(n));
    case NUMBER_FORMAT_ROLAND:
      // the same two numbers the box prints: the first cut to a signed 16-bit number
      return std::snprintf(buf, size, "%d%d",
                           static_cast<int>(static_cast<int16_t>(static_cast<uint16_t>(
                               (static_cast<uint64_t>(n >> 3) + 1) & 0xFFFF))),
                           static_cast<int>(n & 7) + 1);
    case NUMBER_FORMAT_MIDI:
    case NUMBER_FORMAT_MIDIC4:  // note names: a name and an octave digit
      return std::snprintf(buf, size, "%s%c", "C#", static_cast<char>('0' + (n & 7)));
    case NUMBER_FORMAT_FLOAT:
      return std::snprintf(buf, size, "%f", a.a_w.w_float);
    default:
      return std::snprintf(buf, size, "%lld", n);
  }
}

double rawscan(const char *text, int format) {
  if (format == NUMBER_FORMAT_FLOAT) {
    double d = 0;
    std::sscanf(text, "%lf", &d);
    return d;
  }
  if (format == NUMBER_FORMAT_HEX || format == NUMBER_FORMAT_BINARY) {
    unsigned long long u = 0;  // binary: scanned as hexadecimal digits
    std::sscanf(text, "%llx", &u);
    return static_cast<double>(u);
  }
  long long n = 0;  // Roland Octal and note names: scanned as decimal digits
  std::sscanf(text, "%lld", &n);
  return static_cast<double>(n);
}

void tostring(benchmark::State &state, int format) {
  t_number *x = formatbox(format);
  const std::vector<h_atom> &v = values(format);
  char text[NUMBER_TEXT_MAX];
  size_t i = 0;
  for (auto _ : state) {
    x->value = v[i++ % kValues];
    number_tostring(x, text, sizeof text);
    benchmark::DoNotOptimize(text);
  }
}

void tostring_baseline(benchmark::State &state, int format) {
  const std::vector<h_atom> &v = values(format);
  char text[NUMBER_TEXT_MAX];
  size_t i = 0;
  for (auto _ : state) {
    rawprint(text, sizeof text, format, v[i++ % kValues]);
    benchmark::DoNotOptimize(text);
  }
}

void parsetext(benchmark::State &state, int format) {
  t_number *x = formatbox(format);
  const std::vector<std::string> &t = texts(format);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(number_parsetext(x, t[i++ % kValues].c_str()));
  }
}

void parsetext_baseline(benchmark::State &state, int format) {
  const std::vector<std::string> &t = texts(format);
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(rawscan(t[i++ % kValues].c_str(), format));
}

const bool registered = [] {
  for (int format = 0; format < NUMBER_FORMAT_COUNT; ++format) {
    const std::string name = kFormatNames[format];
    benchmark::RegisterBenchmark(("text/tostring/" + name).c_str(), tostring, format);
    benchmark::RegisterBenchmark(("text/tostring/" + name + "/baseline").c_str(), tostring_baseline,
                                 format);
    benchmark::RegisterBenchmark(("text/parsetext/" + name).c_str(), parsetext, format);
    benchmark::RegisterBenchmark(("text/parsetext/" + name + "/baseline").c_str(),
                                 parsetext_baseline, format);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
