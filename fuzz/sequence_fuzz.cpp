// Random sequences of messages, attribute settings, mouse gestures, keystrokes, paints
// and resizes against one number box, made with random saved settings. After every step
// the box must keep its promises (fuzz_support.hpp: the value store's rules from step to
// step, the mode, the text); after a paint, an integer box's text field must show the
// text of its value.
#include "fuzz_support.hpp"

namespace {

using fuzz::pick_atom;
using fuzz::pick_atoms;
using fuzz::pick_double;
using fuzz::pick_long;

// Names drawn both for the creation dictionary and for the attribute step, so a name added here is
// tried as a saved setting and on a live box.
const char *const kAttributes[] = {
    "format",     "minimum",       "maximum",       "numdecimalplaces", "triangle",  "triscale",
    "cantchange", "mousefilter",   "outputonclick", "bgcolor",          "textcolor", "fontsize",
    "fontname",   "patching_rect", "mouseup",       "realclass",        "hbgcolor",  "brgb",
    "frgb",       "bordercolor"};

// Makes a creation dictionary of zero to six entries. Names are drawn independently, so one may
// come up twice, and the atoms are drawn without regard to the type the attribute expects.
h_dictionary *saved_settings(FuzzedDataProvider &in) {
  h_dictionary *d = dictionary_new();
  const int count = in.ConsumeIntegralInRange(0, 6);
  for (int i = 0; i < count; ++i) {
    const char *name = in.PickValueInArray(kAttributes);
    std::vector<h_atom> atoms = pick_atoms(in, 4);
    fuzz::trace(std::string("saved @") + name, atoms);
    dictionary_appendatoms(d, gensym(name), static_cast<int64_t>(atoms.size()), atoms.data());
  }
  return d;
}

// Gives the key code and, through textchar, the character typed. A special key has textchar 0; for
// a character both values are the same.
int32_t pick_key(FuzzedDataProvider &in, int32_t &textchar) {
  static const int32_t codes[] = {KEY_ESC,        KEY_RETURN,  KEY_TAB,       KEY_BACKSPACE,
                                  KEY_DELETE,     KEY_UPARROW, KEY_DOWNARROW, KEY_LEFTARROW,
                                  KEY_RIGHTARROW, KEY_HOME,    KEY_END};
  static const char chars[] = "0123456789abcdefgABCDEFGhxz#-.eE +";
  if (in.ConsumeBool()) {
    textchar = 0;
    return in.PickValueInArray(codes);
  }
  // sizeof counts the terminating NUL and the range includes both ends, hence the 2: with 34
  // characters sizeof is 35 and the last index drawn is 33, the '+'.
  textchar =
      static_cast<unsigned char>(chars[in.ConsumeIntegralInRange<size_t>(0, sizeof chars - 2)]);
  return textchar;
}

double pick_coordinate(FuzzedDataProvider &in) {
  static const double odd[] = {0.0,
                               -1.0,
                               1e9,
                               -1e9,
                               0.5,
                               std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity()};
  // One value in eight picks from the odd list. When the input has run out the provider gives the
  // lowest value of a range, so the draw is 0 and the coordinate becomes odd[0], 0.0.
  if (in.ConsumeIntegralInRange(0, 7) == 0) return in.PickValueInArray(odd);
  return in.ConsumeFloatingPointInRange(-10.0, 80.0);
}

double pick_movement(FuzzedDataProvider &in) {
  static const double odd[] = {1e6,
                               -1e6,
                               1e300,
                               -1e300,
                               0.1,
                               -0.1,
                               std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity()};
  // One value in six takes an extreme or non-finite movement; the rest are whole steps from -12 to
  // 12.
  if (in.ConsumeIntegralInRange(0, 5) == 0) return in.PickValueInArray(odd);
  return static_cast<double>(in.ConsumeIntegralInRange(-12, 12));
}

// The error text is dropped on purpose: a refused message is an acceptable outcome here, and the
// caller's checks after the step judge the box.
void send(h_box *box, const char *msg, std::vector<h_atom> atoms) {
  fuzz::trace(std::string("send ") + msg, atoms);
  std::string error;
  host::send_message(box, gensym(msg), static_cast<int64_t>(atoms.size()), atoms.data(), error);
}

void check_getvalueof(h_box *box) {
  const host::MethodInfo *m = host::class_method(host::box_class(box), gensym("getvalueof"));
  // m is dereferenced just below, so this relies on fail not returning.
  if (!m) fuzz::fail("the box has no getvalueof");
  // Starting with no array asks the method to make room itself, by the atom_alloc convention; that
  // is why the result is freed with sysmem_freeptr at the end.
  int64_t ac = 0;
  h_atom *av = nullptr;
  reinterpret_cast<h_box_getvalueof_method>(m->fn)(box, &ac, &av);
  const h_atom &v = fuzz::record(box)->value;
  // Payloads are compared as 64-bit patterns, whatever the tag. A float NaN therefore matches
  // itself, which a comparison of doubles would deny, while 0.0 and -0.0 count as different.
  if (ac < 1 || !av || av[0].a_type != v.a_type || av[0].a_w.w_long != v.a_w.w_long)
    fuzz::fail("getvalueof does not give the value: " + fuzz::describe(fuzz::record(box)));
  sysmem_freeptr(av);
}

// After a paint, an integer box's text field shows the text of its value, unless a view
// is editing it (then it holds the typed text) or the paint did not reach the box.
void check_painted(host::Patcher &patcher, h_box *box) {
  const t_number *x = fuzz::record(box);
  if (x->isfloat || x->textdirty) return;
  // The text field is looked up from the box alone, not per view, so an edit in either view
  // excuses it, even when the other view was painted.
  if (patcher.view(1).editing() == box || patcher.view(2).editing() == box) return;
  const std::string field = host::textfield_text(host::box_textfield(box));
  const std::string text = fuzz::box_text(box);
  if (field != text)
    fuzz::fail("after a paint the text field shows '" + field + "' for '" + text + "'");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::start_host();
  fuzz::new_input();
  FuzzedDataProvider in(data, size);
  host::Patcher patcher;
  std::string error;
  const char *cls = in.ConsumeBool() ? "number" : "floatbox";
  fuzz::trace(std::string("new x ") + cls);
  h_box *box = patcher.create("x", gensym(cls), saved_settings(in), error);
  // Creation has to succeed whatever the saved settings hold, so a null box is a failure and not a
  // reason to skip the input.
  if (!box) fuzz::fail(std::string("cannot create a ") + cls + ": " + error);
  fuzz::check_box(box, "creation");
  fuzz::StoreWatch watch;
  watch.after(box, "creation");

  // Choosing a step uses up input, so short inputs end before 64 steps. A step begun on the last
  // byte still completes, its remaining draws giving the lowest values of their ranges.
  for (int step = 0; step < 64 && in.remaining_bytes() > 0; ++step) {
    // Fetched anew for each step because the view step below changes which view is current.
    host::View &view = patcher.current_view();
    const char *what = "";
    bool stored = false;  // the step stores without a notification
    watch.before(box);
    // Kinds with two case labels come up about twice as often as the others. Of the 25 values only
    // 24 reaches the default, which ends an edit.
    switch (in.ConsumeIntegralInRange(0, 24)) {
      case 0:
        what = "int";
        // Half the time the argument is any atom, so the int message also meets types other than a
        // long.
        if (in.ConsumeBool()) {
          send(box, "int", {pick_atom(in)});
        } else {
          h_atom a;
          atom_setlong(&a, pick_long(in));
          send(box, "int", {a});
        }
        break;
      case 1: {
        what = "float";
        h_atom a;
        atom_setfloat(&a, pick_double(in));
        send(box, "float", {a});
        break;
      }
      case 2:
        what = "bang";
        send(box, "bang", {});
        break;
      case 3:
        what = "set";
        send(box, "set", pick_atoms(in, 2));
        break;
      case 4:
        what = "min";
        send(box, "min", pick_atoms(in, 2));
        break;
      case 5:
        what = "max";
        send(box, "max", pick_atoms(in, 2));
        break;
      case 6: {
        what = "setvalueof";
        std::vector<h_atom> atoms = pick_atoms(in, 2);
        // Passed to watch.after at the end of the step, so that a store without a notification is
        // not taken for a broken promise.
        stored = !atoms.empty();  // without atoms it does nothing
        fuzz::trace("setvalueof", atoms);
        const host::MethodInfo *m = host::class_method(host::box_class(box), gensym("setvalueof"));
        if (m)
          reinterpret_cast<h_box_setvalueof_method>(m->fn)(box, static_cast<int64_t>(atoms.size()),
                                                           atoms.empty() ? nullptr : atoms.data());
        break;
      }
      case 7:
        what = "getvalueof";
        fuzz::trace("getvalueof");
        check_getvalueof(box);
        break;
      case 8:
      case 9: {
        what = "attribute";
        std::vector<h_atom> atoms = pick_atoms(in, 4);
        // Drawn after the atoms, unlike in saved_settings. The order of draws decides how input
        // bytes are read, so changing it gives existing inputs another meaning.
        const char *name = in.PickValueInArray(kAttributes);
        fuzz::trace(std::string("attr ") + name, atoms);
        host::set_attribute(box, gensym(name), static_cast<int64_t>(atoms.size()), atoms.data(),
                            error);
        break;
      }
      case 10: {
        what = "flags";
        h_atom a;
        // Half the draws stay within the low 14 bits (0x3fff is 16383), giving plausible flag
        // words; the others may be any long pick_long makes.
        atom_setlong(
            &a, in.ConsumeBool() ? in.ConsumeIntegralInRange<int64_t>(0, 0x3fff) : pick_long(in));
        send(box, "flags", {a});
        break;
      }
      case 11:
      case 12: {
        what = "mouse gesture";
        const double x = pick_coordinate(in), y = pick_coordinate(in);
        fuzz::trace("mouse down", {fuzz::afloat(x), fuzz::afloat(y)});
        view.mouse_down(box, {x, y}, in.ConsumeIntegralInRange(0, 15));
        // Closes the watch opened at the top of the step, so the press is judged by itself. Each
        // drag then gets its own before and after, and the last before pairs with the after that
        // follows the switch. With two moves that makes four checked intervals.
        watch.after(box, "mouse down");
        const int moves = in.ConsumeIntegralInRange(0, 6);
        for (int i = 0; i < moves; ++i) {
          const double dx = pick_movement(in), dy = pick_movement(in);
          // Drawn for each drag, so shift can be pressed or released in the middle of a gesture.
          const int64_t mods = in.ConsumeBool() ? MOD_SHIFT : 0;
          fuzz::trace("mouse drag", {fuzz::afloat(dx), fuzz::afloat(dy), fuzz::along(mods)});
          watch.before(box);
          view.mouse_drag(box, {dx, dy}, mods);
          watch.after(box, "mouse drag");
        }
        watch.before(box);
        // One value in six leaves out the release, so later steps can run with the gesture
        // unfinished. The release otherwise uses the press position, not the sum of the movements.
        if (in.ConsumeIntegralInRange(0, 5) != 0) {
          fuzz::trace("mouse up");
          view.mouse_up(box, {x, y}, 0);
        }
        break;
      }
      case 13:
        what = "mouse up";
        fuzz::trace("mouse up");
        // Braces evaluate their items from left to right, so x is drawn before y with any
        // compiler; plain function arguments would not promise that.
        view.mouse_up(box, {pick_coordinate(in), pick_coordinate(in)}, 0);
        break;
      case 14:
      case 15: {
        what = "keystroke";
        int32_t textchar = 0;
        const int32_t keycode = pick_key(in, textchar);
        fuzz::trace("key", {fuzz::along(keycode), fuzz::along(textchar)});
        // Shift is drawn independently of the character, so pairs such as 'A' without shift occur.
        view.key(box, keycode, in.ConsumeBool() ? MOD_SHIFT : 0, textchar);
        break;
      }
      case 16:
        what = "commit";
        {
          // Up to 24 arbitrary bytes, which may include NUL and unprintable ones.
          const std::string text = in.ConsumeRandomLengthString(24);
          fuzz::trace("commit \"" + text + "\"");
          view.commit(box, text);
        }
        break;
      case 17:
        what = "focus";
        {
          const bool on = in.ConsumeBool();
          fuzz::trace(on ? "focus x" : "focus none");
          view.focus(on ? box : nullptr);
        }
        break;
      case 18:
        what = "select";
        send(box, "select", {});
        // Tasks are serviced only on some of these steps, so later steps can also run before
        // anything still queued.
        if (in.ConsumeBool()) {
          fuzz::trace("idle");
          host::service_tasks();
        }
        break;
      case 19:
      case 20: {
        what = "paint";
        fuzz::trace("paint");
        // The surface belongs to the caller and is destroyed at once; only what painting does to
        // the box matters here.
        cairo_surface_destroy(view.paint_box(box, in.ConsumeBool() ? 1.0 : 2.0));
        check_painted(patcher, box);
        break;
      }
      case 21: {
        what = "resize";
        const h_rect r = view.rect(box);
        // Widths and heights start at -5, so zero and negative sizes are proposed too, while the
        // position stays as the view reports it.
        const auto w = static_cast<double>(in.ConsumeIntegralInRange(-5, 300));
        const auto h = static_cast<double>(in.ConsumeIntegralInRange(-5, 60));
        fuzz::trace("rect",
                    {fuzz::afloat(r.x), fuzz::afloat(r.y), fuzz::afloat(w), fuzz::afloat(h)});
        view.propose_rect(box, {r.x, r.y, w, h});
        break;
      }
      case 22: {
        what = "preset";
        // Recall may pick a slot that no earlier step has stored; its result is ignored and the
        // box is checked as usual.
        const int slot = in.ConsumeIntegralInRange(1, 2);
        const bool store = in.ConsumeBool();
        fuzz::trace(std::string(store ? "preset store " : "preset recall ") + std::to_string(slot));
        if (store)
          host::preset_store(patcher, slot);
        else
          host::preset_recall(patcher, slot, error);
        break;
      }
      case 23:
        what = "view";
        {
          const int n = in.ConsumeIntegralInRange(1, 2);
          fuzz::trace("view " + std::to_string(n));
          // The reference view still names the previous view until the next step begins.
          patcher.set_current_view(n);
        }
        break;
      default:
        what = "end of edit";
        fuzz::trace("(end of edit)");
        view.end_edit();
        break;
    }
    watch.after(box, what, stored);
    // Runs once per step, so a whole mouse gesture gets a single text check, while the store is
    // checked after each of its events.
    fuzz::check_text(box, what);
  }
  return 0;
}
