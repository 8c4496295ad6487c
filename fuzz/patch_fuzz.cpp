// Several number boxes joined by cords, driven at random: boxes made and freed, cords
// made and removed, messages, keystrokes and edits, presets stored and recalled, the
// patcher saved and opened again. Each step is one outside event. After every step each
// box keeps the value store's rules (fuzz_support.hpp), and besides:
//  - a preset recall reaches only boxes that were there when it was stored: a box made
//    since, with no cord into it, stores nothing while the recall runs (even when it was
//    given a freed box's address, which this target lets the allocator hand out again);
//  - the cancel key during an edit leaves the value alone and sends nothing;
//  - whatever the cords do, the step ends; a step whose delivery was stopped says why,
//    and delivers no more than the budget allows;
//  - saving the patcher, opening what was saved and saving again gives the same text.
#include <algorithm>

#include "fuzz_support.hpp"

// Freed memory is handed out again at once, as the allocator of a release build does:
// faults that hang on a reused address (a preset record kept by address) stay reachable.
// A use of freed memory that has not been handed out again is still caught.
extern "C" const char *__asan_default_options() {
  return "quarantine_size_mb=0";
}

namespace {

using fuzz::pick_atom;
using fuzz::pick_atoms;

constexpr size_t kMostBoxes = 6;

const char *const kAttributes[] = {"format",     "minimum",       "maximum",  "numdecimalplaces",
                                   "cantchange", "outputonclick", "triangle", "mousefilter"};

struct Box {
  std::string id;
  h_box *box;
  int made_at;  // the step that made it
};

struct Patch {
  host::Patcher patcher;
  std::vector<Box> boxes;
  int made = 0;                     // boxes made so far, for fresh ids
  int stored_at[3] = {-1, -1, -1};  // the step that last stored preset 1 and 2, -1 none
  fuzz::StoreWatch watch;
  int64_t outlet_calls = 0;  // outlet calls heard in the current step
};

Patch *current = nullptr;

void heard(h_box *, int, h_symbol *, int64_t, const h_atom *) {
  if (current) ++current->outlet_calls;
}

h_box *make_box(Patch &p, FuzzedDataProvider &in, int step) {
  h_dictionary *d = dictionary_new();
  const int count = in.ConsumeIntegralInRange(0, 3);
  for (int i = 0; i < count; ++i) {
    const char *name = in.PickValueInArray(kAttributes);
    std::vector<h_atom> atoms = pick_atoms(in, 2);
    dictionary_appendatoms(d, gensym(name), static_cast<int64_t>(atoms.size()), atoms.data());
  }
  const char *cls = in.ConsumeBool() ? "number" : "floatbox";
  const std::string id = "b" + std::to_string(p.made++);
  fuzz::trace("new " + id + " " + cls);
  std::string error;
  h_box *box = p.patcher.create(id, gensym(cls), d, error);
  if (!box) fuzz::fail("cannot create a " + std::string(cls) + ": " + error);
  p.boxes.push_back(Box{id, box, step});
  fuzz::check_box(box, "creation");
  return box;
}

Box &pick_box(Patch &p, FuzzedDataProvider &in) {
  return p.boxes[in.ConsumeIntegralInRange<size_t>(0, p.boxes.size() - 1)];
}

bool fed_by_a_cord(Patch &p, const h_box *box) {
  for (const host::Patcher::Cord &c : p.patcher.cords())
    if (c.to == box) return true;
  return false;
}

// A recall of SLOT stored at step STORED_AT: no box made since with no cord into it
// may store (notify) while it runs.
void recall(Patch &p, int slot, int step) {
  std::vector<std::pair<const h_box *, int64_t>> later;
  for (const Box &b : p.boxes)
    if (b.made_at > p.stored_at[slot] && !fed_by_a_cord(p, b.box))
      later.emplace_back(b.box, fuzz::notifications(b.box));
  std::string error;
  // Slots outlive the input: one this input never stored may hold an earlier input's
  // records, whose boxes are all gone.
  const bool ok = host::preset_recall(p.patcher, slot, error);
  if (!ok && p.stored_at[slot] >= 0) fuzz::fail("preset recall: " + error);
  for (const auto &[box, before] : later)
    if (fuzz::notifications(box) != before)
      fuzz::fail("a box made after preset " + std::to_string(slot) + " was stored (step " +
                 std::to_string(p.stored_at[slot]) + ") received a record at step " +
                 std::to_string(step));
}

void send(h_box *box, const std::string &id, const char *msg, std::vector<h_atom> atoms) {
  fuzz::trace("send " + id + " " + msg, atoms);
  std::string error;
  host::send_message(box, gensym(msg), static_cast<int64_t>(atoms.size()), atoms.data(), error);
}

// One step: what it does to the patch, as one outside event.
void step(Patch &p, FuzzedDataProvider &in, int n) {
  host::View &view = p.patcher.current_view();
  Box &b = pick_box(p, in);
  h_box *box = b.box;
  switch (in.ConsumeIntegralInRange(0, 15)) {
    case 0:
      if (p.boxes.size() < kMostBoxes) make_box(p, in, n);
      break;
    case 1: {
      if (p.boxes.size() < 2) break;
      fuzz::trace("free " + b.id);
      p.watch.forget(box);
      const std::string id = b.id;
      p.boxes.erase(
          std::find_if(p.boxes.begin(), p.boxes.end(), [&](const Box &x) { return x.box == box; }));
      p.patcher.remove(id);
      break;
    }
    case 2:
    case 3: {
      Box &to = pick_box(p, in);
      const int outlet = in.ConsumeIntegralInRange(0, 1);
      const bool add = in.ConsumeIntegralInRange(0, 3) != 0;
      fuzz::trace((add ? "connect " : "disconnect ") + b.id + " " + std::to_string(outlet) + " " +
                  to.id);
      std::string error;
      if (add)
        p.patcher.connect(box, outlet, to.box, 0, error);
      else
        p.patcher.disconnect(box, outlet, to.box, 0, error);
      break;
    }
    case 4:
    case 5:
      send(box, b.id, "int", {pick_atom(in)});
      break;
    case 6:
      send(box, b.id, "float", {fuzz::afloat(fuzz::pick_double(in))});
      break;
    case 7:
      send(box, b.id, in.PickValueInArray({"bang", "set", "min", "max"}), pick_atoms(in, 1));
      break;
    case 8: {
      const char *name = in.PickValueInArray(kAttributes);
      std::vector<h_atom> atoms = pick_atoms(in, 2);
      fuzz::trace("attr " + b.id + " " + name, atoms);
      std::string error;
      host::set_attribute(box, gensym(name), static_cast<int64_t>(atoms.size()), atoms.data(),
                          error);
      break;
    }
    case 9: {
      const int slot = in.ConsumeIntegralInRange(1, 2);
      fuzz::trace("preset store " + std::to_string(slot));
      host::preset_store(p.patcher, slot);
      p.stored_at[slot] = n;
      break;
    }
    case 10: {
      const int slot = in.ConsumeIntegralInRange(1, 2);
      fuzz::trace("preset recall " + std::to_string(slot));
      recall(p, slot, n);
      break;
    }
    case 11: {
      // Typing a few characters, then Return or the cancel key.
      static const char chars[] = "0123456789-.eEabcdefgABCDEFG#";
      const int count = in.ConsumeIntegralInRange(1, 4);
      for (int i = 0; i < count; ++i) {
        const int32_t c = static_cast<unsigned char>(
            chars[in.ConsumeIntegralInRange<size_t>(0, sizeof chars - 2)]);
        fuzz::trace("key " + b.id, {fuzz::along(c)});
        view.key(box, c, 0, c);
      }
      if (in.ConsumeBool()) {
        fuzz::trace("key " + b.id + " return");
        view.key(box, KEY_RETURN, 0, 0);
      } else if (view.editing() == box) {
        const h_atom before = fuzz::record(box)->value;
        const int64_t calls = p.outlet_calls;
        fuzz::trace("key " + b.id + " escape");
        view.key(box, KEY_ESC, 0, 0);
        if (!fuzz::same_atom(before, fuzz::record(box)->value) || p.outlet_calls != calls)
          fuzz::fail("the cancel key changed or sent the value: " +
                     fuzz::describe(fuzz::record(box)));
      }
      break;
    }
    case 12: {
      const std::string text = in.ConsumeRandomLengthString(12);
      fuzz::trace("commit " + b.id + " \"" + text + "\"");
      view.commit(box, text);
      break;
    }
    case 13:
      fuzz::trace(std::string("mouse ") + b.id);
      view.mouse_down(box, {20, 12}, 0);
      view.mouse_drag(box, {0, static_cast<double>(in.ConsumeIntegralInRange(-20, 20))},
                      in.ConsumeBool() ? MOD_SHIFT : 0);
      view.mouse_up(box, {20, 12}, 0);
      break;
    case 14:
      fuzz::trace("key " + b.id + " tab");
      view.key(box, KEY_TAB, 0, 0);
      break;
    default:
      fuzz::trace("save and open");
      fuzz::check_saving(p.patcher);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::start_host();
  fuzz::new_input();
  FuzzedDataProvider in(data, size);
  Patch p;
  current = &p;
  fuzz::listen(heard);
  for (int i = 0; i < 2; ++i) p.watch.after(make_box(p, in, 0), "creation");

  for (int n = 1; n <= 48 && in.remaining_bytes() > 0; ++n) {
    for (const Box &b : p.boxes) p.watch.before(b.box);
    p.outlet_calls = 0;
    std::string stopped;
    {
      host::Event event;
      step(p, in, n);
      stopped = event.stopped();
    }
    // Each delivery makes a box send a message or two; a step that sent far more than the
    // budget ran on without bound, and one cut short said so.
    if (p.outlet_calls > 4 * host::kDeliveryBudget)
      fuzz::fail("one step sent " + std::to_string(p.outlet_calls) + " messages");
    if (!stopped.empty()) fuzz::trace("stopped: " + stopped);
    for (const Box &b : p.boxes) {
      p.watch.after(b.box, "a step");
      fuzz::check_text(b.box, "a step");
    }
  }
  current = nullptr;
  fuzz::listen(nullptr);
  return 0;
}
