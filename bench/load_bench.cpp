// Loading and creating: ext_main in a fresh process, creating 10,000 boxes from
// dictionaries (with the memory each box takes, measured through the allocator), and
// opening and saving a 10,000-box patcher file, each beside its baseline; and the paths
// whose cost must grow no faster than the patcher (recalling a preset, freeing boxes in
// creation order, removing cords, one outlet to every box) at 10,000 and 80,000 boxes.
#include <dlfcn.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "bench_support.hpp"
#include "patcher/patcher_file.hpp"

namespace {

constexpr int kBoxes = 10000;

// ---- ext_main ---------------------------------------------------------------------------

// Runs WORK in a child process, which answers how many nanoseconds the part it times
// took; the parent never loads the plug-in, so every child loads it afresh.
int64_t time_in_child(int64_t (*work)()) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const int64_t ns = work();
    ssize_t written = write(fds[1], &ns, sizeof ns);
    _exit(written == sizeof ns ? 0 : 1);
  }
  close(fds[1]);
  int64_t ns = -1;
  if (pid < 0 || read(fds[0], &ns, sizeof ns) != sizeof ns) ns = -1;
  close(fds[0]);
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  return ns;
}

int64_t nanoseconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0)
      .count();
}

// The plug-in's entry alone: the file is opened first, outside the measured part.
int64_t child_ext_main() {
  void *lib = dlopen(NUMBER_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  if (!lib) return -1;
  auto entry = reinterpret_cast<h_plugin_entry>(dlsym(lib, "ext_main"));
  if (!entry) return -1;
  const auto t0 = std::chrono::steady_clock::now();
  entry(nullptr);
  return nanoseconds_since(t0);
}

// Baseline: opening the plug-in file, the raw call the load wraps.
int64_t child_dlopen() {
  const auto t0 = std::chrono::steady_clock::now();
  void *lib = dlopen(NUMBER_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  if (!lib || !dlsym(lib, "ext_main")) return -1;
  return nanoseconds_since(t0);
}

void run_in_children(benchmark::State &state, int64_t (*work)()) {
  host::init();
  // A child inherits what this process has loaded: the plug-in must not be loaded yet.
  if (class_findbyname(gensym("box"), gensym("number"))) {
    state.SkipWithError("the plug-in is loaded already; run the load cases first");
    return;
  }
  for (auto _ : state) {
    const int64_t ns = time_in_child(work);
    if (ns < 0) {
      state.SkipWithError("the child could not load the plug-in");
      break;
    }
    state.SetIterationTime(static_cast<double>(ns) * 1e-9);
  }
}

void load_ext_main(benchmark::State &s) {
  run_in_children(s, child_ext_main);
}
void load_ext_main_baseline(benchmark::State &s) {
  run_in_children(s, child_dlopen);
}

// ---- creating boxes --------------------------------------------------------------------

// What a saved patcher file gives a box: every saved attribute.
bench::Entries saved_entries(int i) {
  using bench::afloat, bench::along, bench::asym;
  const double x = 20.0 + (i % 100) * 60.0, y = 20.0 + (i / 100) * 30.0;
  return {{"patching_rect", {afloat(x), afloat(y), afloat(50), afloat(24)}},
          {"bgcolor", {afloat(1), afloat(1), afloat(1), afloat(1)}},
          {"textcolor", {afloat(0), afloat(0), afloat(0), afloat(1)}},
          {"tricolor", {afloat(0.75), afloat(0.75), afloat(0.75), afloat(1)}},
          {"htricolor", {afloat(0.87), afloat(0.82), afloat(0.24), afloat(1)}},
          {"fontname", {asym("DejaVu Sans")}},
          {"fontsize", {afloat(12)}},
          {"fontface", {along(0)}},
          {"mousefilter", {along(0)}},
          {"cantchange", {along(0)}},
          {"outputonclick", {along(0)}},
          {"triangle", {along(1)}},
          {"triscale", {afloat(1)}},
          {"minimum", {asym("<none>")}},
          {"maximum", {along(1000)}},
          {"numdecimalplaces", {along(0)}},
          {"format", {along(i % 6)}}};
}

size_t heap_in_use() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// Creates kBoxes boxes of CLS, each from its saved dictionary; reports the heap growth
// per box (the box, its host state, text field and kept dictionary together).
void run_create(benchmark::State &state, const char *cls, bool saved) {
  bench::load_number_plugin();
  bench::register_minbox();
  h_symbol *classname = gensym(cls);
  double bytes_per_box = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<h_dictionary *> dicts;
    dicts.reserve(kBoxes);
    std::vector<std::string> ids;
    ids.reserve(kBoxes);
    auto patcher = std::make_unique<host::Patcher>();
    const size_t before = heap_in_use();
    for (int i = 0; i < kBoxes; ++i) {
      dicts.push_back(bench::make_dict(saved ? saved_entries(i) : bench::Entries{}));
      ids.push_back("b" + std::to_string(i));
    }
    state.ResumeTiming();
    std::string error;
    for (int i = 0; i < kBoxes; ++i) {
      if (!patcher->create(ids[i], classname, dicts[i], error)) {
        state.SkipWithError(error.c_str());
        break;
      }
    }
    state.PauseTiming();
    bytes_per_box = static_cast<double>(heap_in_use() - before) / kBoxes;
    patcher.reset();
    state.ResumeTiming();
  }
  state.counters["bytes_per_box"] = bytes_per_box;
}

void create_saved(benchmark::State &s) {
  run_create(s, "number", true);
}
void create_saved_baseline(benchmark::State &s) {
  run_create(s, "benchmin", true);
}
void create_defaults(benchmark::State &s) {
  run_create(s, "number", false);
}
void create_defaults_baseline(benchmark::State &s) {
  run_create(s, "benchmin", false);
}

// ---- patcher files ---------------------------------------------------------------------

// A 10,000-box patcher file: every box with its saved attributes, and a cord from each
// box to the next one in its row.
const std::string &file_text() {
  static const std::string text = [] {
    nlohmann::ordered_json boxes = nlohmann::ordered_json::array();
    nlohmann::ordered_json lines = nlohmann::ordered_json::array();
    for (int i = 0; i < kBoxes; ++i) {
      nlohmann::ordered_json attrs = nlohmann::ordered_json::object();
      const double x = 20.0 + (i % 100) * 60.0, y = 20.0 + (i / 100) * 30.0;
      attrs["patching_rect"] = {x, y, 50.0, 24.0};
      attrs["bgcolor"] = {1.0, 1.0, 1.0, 1.0};
      attrs["textcolor"] = {0.0, 0.0, 0.0, 1.0};
      attrs["triangle"] = {1};
      attrs["maximum"] = {1000};
      attrs["format"] = {i % 6};
      boxes.push_back(
          {{"id", "b" + std::to_string(i)}, {"class", "number"}, {"attributes", attrs}});
      if (i % 100 != 99)
        lines.push_back(
            {{"from", {"b" + std::to_string(i), 0}}, {"to", {"b" + std::to_string(i + 1), 0}}});
    }
    nlohmann::ordered_json file = {{"boxes", boxes}, {"lines", lines}};
    return file.dump(2);
  }();
  return text;
}

// A folder of this run's files, removed when the run ends.
struct ScratchDir {
  std::filesystem::path path;
  ScratchDir() {
    char name[] = "/tmp/load_bench.XXXXXX";
    if (const char *made = mkdtemp(name)) path = made;
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

std::filesystem::path scratch_dir() {
  static const ScratchDir dir;
  if (dir.path.empty()) {
    std::fprintf(stderr, "bench: cannot make a folder in /tmp\n");
    std::exit(2);
  }
  return dir.path;
}

std::filesystem::path patcher_file() {
  static const std::filesystem::path path = [] {
    std::filesystem::path p = scratch_dir() / "patcher.json";
    std::ofstream(p) << file_text();
    return p;
  }();
  return path;
}

std::string read_file(const std::filesystem::path &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void file_open(benchmark::State &state) {
  bench::load_number_plugin();
  const std::string path = patcher_file();
  for (auto _ : state) {
    auto patcher = std::make_unique<host::Patcher>();
    std::string error;
    if (!boxhost::read_patcher_file(path, *patcher, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    state.PauseTiming();
    patcher.reset();
    state.ResumeTiming();
  }
}

// Baseline: reading the same file and parsing its JSON.
void file_open_baseline(benchmark::State &state) {
  const std::filesystem::path path = patcher_file();
  for (auto _ : state) {
    nlohmann::ordered_json file = nlohmann::ordered_json::parse(read_file(path));
    benchmark::DoNotOptimize(file);
  }
}

void file_save(benchmark::State &state) {
  bench::load_number_plugin();
  host::Patcher patcher;
  std::string error;
  if (!boxhost::read_patcher_file(patcher_file(), patcher, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::string out = scratch_dir() / "saved.json";
  for (auto _ : state) {
    if (!boxhost::write_patcher_file(patcher, out, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
}

// Baseline: writing the same JSON (already built) to a file the same way.
void file_save_baseline(benchmark::State &state) {
  const nlohmann::ordered_json file = nlohmann::ordered_json::parse(file_text());
  const std::string out = scratch_dir() / "saved-baseline.json";
  for (auto _ : state) {
    std::string error;
    if (!host::write_file_atomically(out, file.dump(2), error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
}

// ---- growth with the patcher ---------------------------------------------------------

// Each path runs at both sizes of bench::run_grown; a path that is linear in the work it
// does grows about 2x per doubling of the patcher.

// A patcher of N number boxes "b0", "b1", ... and the boxes in creation order.
struct Grown {
  std::unique_ptr<host::Patcher> patcher;
  std::vector<h_box *> boxes;
  // The patcher goes before the list of its boxes, so that the next iteration's boxes
  // are made in the memory these boxes had, in the same order: with the list freed first
  // they lay scattered, and recalling a preset of 80,000 took twice as long.
  ~Grown() { patcher.reset(); }
  Grown() = default;
  Grown(Grown &&) = default;
  Grown &operator=(Grown &&) = default;
};

Grown grown_patcher(int n) {
  Grown g;
  g.patcher = std::make_unique<host::Patcher>();
  g.boxes.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    g.boxes.push_back(bench::make_box(*g.patcher, ("b" + std::to_string(i)).c_str(), "number"));
  return g;
}

// Every box holds a value and a preset of them all is stored; the recall is timed.
void grow_preset_recall(benchmark::State &state) {
  bench::run_grown(
      state, "recall",
      [](int n) {
        Grown g = grown_patcher(n);
        std::string error;
        for (size_t i = 0; i < g.boxes.size(); ++i) {
          h_atom v = bench::along(static_cast<int64_t>(i));
          host::send_message(g.boxes[i], gensym("int"), 1, &v, error);
        }
        host::preset_store(*g.patcher, 1);
        return g;
      },
      [](Grown &g, int) {
        std::string error;
        if (!host::preset_recall(*g.patcher, 1, error)) std::exit(2);
      });
}

void grow_free_in_creation_order(benchmark::State &state) {
  bench::run_grown(state, "free", grown_patcher, [](Grown &g, int) {
    for (size_t i = 0; i < g.boxes.size(); ++i) g.patcher->remove("b" + std::to_string(i));
  });
}

// A cord from each box to the next; every cord is removed in the order made.
void grow_disconnect(benchmark::State &state) {
  bench::run_grown(
      state, "disconnect",
      [](int n) {
        Grown g = grown_patcher(n);
        for (size_t i = 0; i + 1 < g.boxes.size(); ++i)
          bench::connect(*g.patcher, g.boxes[i], g.boxes[i + 1]);
        return g;
      },
      [](Grown &g, int) {
        std::string error;
        for (size_t i = 0; i + 1 < g.boxes.size(); ++i)
          if (!g.patcher->disconnect(g.boxes[i], 0, g.boxes[i + 1], 0, error)) std::exit(2);
      });
}

// The first box's left outlet gets a cord to every other box.
void grow_connect_one_to_all(benchmark::State &state) {
  bench::run_grown(state, "connect", grown_patcher, [](Grown &g, int) {
    for (size_t i = 1; i < g.boxes.size(); ++i) bench::connect(*g.patcher, g.boxes[0], g.boxes[i]);
  });
}

}  // namespace

BENCHMARK(load_ext_main)
    ->Name("load/ext_main")
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(load_ext_main_baseline)
    ->Name("load/ext_main/baseline")
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(create_saved)->Name("create/10000_saved")->Unit(benchmark::kMillisecond);
BENCHMARK(create_saved_baseline)
    ->Name("create/10000_saved/baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(create_defaults)->Name("create/10000_defaults")->Unit(benchmark::kMillisecond);
BENCHMARK(create_defaults_baseline)
    ->Name("create/10000_defaults/baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(file_open)->Name("file/open_10000")->Unit(benchmark::kMillisecond);
BENCHMARK(file_open_baseline)->Name("file/open_10000/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(file_save)->Name("file/save_10000")->Unit(benchmark::kMillisecond);
BENCHMARK(file_save_baseline)->Name("file/save_10000/baseline")->Unit(benchmark::kMillisecond);

// Each growth case at both sizes, with few iterations: every one builds a large patcher.
#define GROWN(fn, name)                \
  BENCHMARK(fn)                        \
      ->Name(name)                     \
      ->Arg(bench::kGrowSmall)         \
      ->Iterations(30)                 \
      ->UseManualTime()                \
      ->Unit(benchmark::kMillisecond); \
  BENCHMARK(fn)                        \
      ->Name(name)                     \
      ->Arg(bench::kGrowLarge)         \
      ->Iterations(5)                  \
      ->UseManualTime()                \
      ->Unit(benchmark::kMillisecond)
GROWN(grow_preset_recall, "grow/preset_recall");
GROWN(grow_free_in_creation_order, "grow/free_in_creation_order");
GROWN(grow_disconnect, "grow/disconnect");
GROWN(grow_connect_one_to_all, "grow/connect_one_to_all");

BENCHMARK_MAIN();
