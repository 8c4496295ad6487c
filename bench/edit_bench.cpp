// Edits above the host, as boxhost's commands and window make them through a Document,
// each at 10,000 and 80,000 boxes: the larger case reports how much its time grows per
// doubling of the patcher ("per_doubling", the cube root of the ratio of the two sizes'
// fastest iterations). Each must cost in proportion to what it touches: pasting boxes
// whose ids are all taken (each gets a fresh one), duplicating every box, freeing every
// box one at a time (each free an undo step with its snapshot), clearing the patcher,
// and making boxes without a rectangle (each placed below the one before, never on
// another).
#include <memory>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "patcher/document.hpp"
#include "patcher/patcher_file.hpp"

namespace {

// A document of N number boxes "number1", "number2", ..., each given its rectangle (a
// grid of them), each made as `new` makes it.
std::unique_ptr<boxhost::Document> document_of(int n) {
  auto doc = std::make_unique<boxhost::Document>();
  std::string error;
  for (int i = 1; i <= n; ++i) {
    const h_point at{static_cast<double>(i % 100) * 60, static_cast<double>(i / 100) * 30};
    if (!doc->create_box("number" + std::to_string(i), {host::Word{"number", false}}, error, &at)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::exit(2);
    }
  }
  return doc;
}

std::vector<std::string> ids_of(boxhost::Document &doc) {
  std::vector<std::string> ids;
  for (const auto &[id, box] : doc.patcher().boxes()) ids.push_back(id);
  return ids;
}

void fail_on(bool ok, const std::string &error) {
  if (ok) return;
  std::fprintf(stderr, "%s\n", error.c_str());
  std::exit(2);
}

// bench::run_grown with EDIT given the document SETUP made.
template <typename Setup, typename Edit>
void run_edit(benchmark::State &state, const std::string &name, Setup setup, Edit edit) {
  bench::run_grown(state, name, setup,
                   [&](std::unique_ptr<boxhost::Document> &doc, int n) { edit(*doc, n); });
}

// The clipboard holds every box of the patcher; pasted, each takes a fresh id.
void grow_paste_taken_ids(benchmark::State &state) {
  run_edit(state, "paste", document_of, [](boxhost::Document &doc, int n) {
    std::string text, error;
    std::vector<std::string> made;
    static std::string clipboard;
    static int clipboard_of = 0;
    if (clipboard_of != n) {  // what was copied, made once per size
      fail_on(boxhost::patcher_json(doc.patcher(), clipboard, error), error);
      clipboard_of = n;
    }
    fail_on(doc.add_boxes(clipboard, 20, 20, made, "Paste", error), error);
    if (static_cast<int>(made.size()) != n) std::exit(2);
  });
}

// Every box selected and duplicated: the selection's snapshot, then the paste.
void grow_duplicate_all(benchmark::State &state) {
  run_edit(state, "duplicate", document_of, [](boxhost::Document &doc, int n) {
    std::string text, error;
    std::vector<std::string> ids = ids_of(doc), made;
    fail_on(boxhost::patcher_json(doc.patcher(), text, error, &ids), error);
    fail_on(doc.add_boxes(text, 10, 10, made, "Duplicate", error), error);
    if (static_cast<int>(made.size()) != n) std::exit(2);
  });
}

// `free` of each box in turn, each an undo step of its own.
void grow_free_one_by_one(benchmark::State &state) {
  run_edit(state, "free", document_of, [](boxhost::Document &doc, int n) {
    for (int i = 1; i <= n; ++i) doc.remove_boxes({"number" + std::to_string(i)}, "Delete");
    if (!doc.patcher().boxes().empty()) std::exit(2);
  });
}

// `clear` (and Delete of everything): one step that removes every box.
void grow_clear(benchmark::State &state) {
  run_edit(state, "clear", document_of, [](boxhost::Document &doc, int) {
    doc.remove_boxes(ids_of(doc), "Clear");
    doc.clear();
  });
}

// `new` without a rectangle, N times into an empty patcher.
void grow_new_without_rectangle(benchmark::State &state) {
  run_edit(
      state, "new", [](int) { return std::make_unique<boxhost::Document>(); },
      [](boxhost::Document &doc, int n) {
        std::string error;
        for (int i = 1; i <= n; ++i)
          fail_on(doc.create_box("n" + std::to_string(i), {host::Word{"number", false}}, error) !=
                      nullptr,
                  error);
      });
}

}  // namespace

// Each case at both sizes, with few iterations: every one builds a large patcher.
#define GROWN(fn, name)                \
  BENCHMARK(fn)                        \
      ->Name(name)                     \
      ->Arg(bench::kGrowSmall)         \
      ->Iterations(10)                 \
      ->UseManualTime()                \
      ->Unit(benchmark::kMillisecond); \
  BENCHMARK(fn)                        \
      ->Name(name)                     \
      ->Arg(bench::kGrowLarge)         \
      ->Iterations(3)                  \
      ->UseManualTime()                \
      ->Unit(benchmark::kMillisecond)
GROWN(grow_paste_taken_ids, "grow/edit_paste_taken_ids");
GROWN(grow_duplicate_all, "grow/edit_duplicate_all");
GROWN(grow_free_one_by_one, "grow/edit_free_one_by_one");
GROWN(grow_clear, "grow/edit_clear");
GROWN(grow_new_without_rectangle, "grow/edit_new_without_rectangle");

BENCHMARK_MAIN();
