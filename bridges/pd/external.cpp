// The Pd half of the external: finding and starting the host half, the class with its
// creator alias, Pd messages into the box, the box's messages out of Pd outlets, and
// the object's line in the patch file.
//
// The host half (number_host.so) and the number plug-in (number.so) sit beside this file
// and are found from its own location. They are loaded into a link namespace of their
// own, because the host's C API and Pd's share function names (gensym, class_new,
// outlet_float, ...): in Pd's namespace the plug-in would bind to Pd's functions.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pd_number.h"

const nb_host *number_host = nullptr;

namespace {

t_class *number_class = nullptr;
constexpr size_t kMessageSize = 512;

// ---- Atoms between Pd and the host half --------------------------------------------

// A double as a Pd float; beyond the float's range it becomes an infinity (a plain
// conversion would be undefined there).
t_float pd_float(double v) {
#if PD_FLOATSIZE == 32
  if (v > FLT_MAX) return INFINITY;
  if (v < -FLT_MAX) return -INFINITY;
#endif
  return static_cast<t_float>(v);
}

// A number as the host reads it: a whole number within 64 bits is a long.
nb_atom bridge_number(double f) {
  nb_atom a{};
  if (f == std::trunc(f) && f >= -9223372036854775808.0 && f < 9223372036854775808.0) {
    a.type = NB_LONG;
    a.w.l = static_cast<int64_t>(f);
  } else {
    a.type = NB_FLOAT;
    a.w.f = f;
  }
  return a;
}

// The number a Pd float in a setting stands for. A setting was typed as text, so a
// fraction means its shortest decimal: 0.1 is the double 0.1, not the float nearest it
// widened. Whole numbers are exact as they are.
double setting_number(t_float f) {
  const double v = f;
  if (!std::isfinite(v) || v == std::trunc(v)) return v;
  char text[64];
  for (int digits = 1; digits < 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, v);
    if (pd_float(std::strtod(text, nullptr)) == f) return std::strtod(text, nullptr);
  }
  return v;
}

// Creation arguments and messages other than a bare number.
std::vector<nb_atom> bridge_atoms(int argc, const t_atom *argv) {
  std::vector<nb_atom> atoms(argc > 0 ? static_cast<size_t>(argc) : 0);
  for (int i = 0; i < argc; ++i) {
    if (argv[i].a_type == A_FLOAT) {
      atoms[i] = bridge_number(setting_number(argv[i].a_w.w_float));
    } else {
      atoms[i].type = NB_SYMBOL;
      atoms[i].w.s = argv[i].a_type == A_SYMBOL ? argv[i].a_w.w_symbol->s_name : "";
    }
  }
  return atoms;
}

// True when a setting V comes back unchanged from Pd's patch text. Pd writes a float
// with "%g" (six significant digits) and reads it into a t_float, which the creation
// arguments then read as above: a fraction of six digits survives that, a whole number
// only when the t_float holds it exactly.
bool pd_text_keeps(double v) {
  // Pd reads "-0" back as 0.
  if (!std::isfinite(v) || (v == 0 && std::signbit(v))) return false;
  char text[64];
  std::snprintf(text, sizeof text, "%g", v);
  if (std::strtod(text, nullptr) != v) return false;
  return v != std::trunc(v) || static_cast<double>(pd_float(v)) == v;
}

// The same for a whole number. Six significant digits never reach 10^15, which keeps the
// conversion back to 64 bits defined.
bool long_kept(int64_t n) {
  const double v = static_cast<double>(n);
  return std::fabs(v) < 1e15 && static_cast<int64_t>(v) == n && pd_text_keeps(v);
}

// The shortest text that reads back as V, as a float: with ".0" when it would read as a
// whole number ("-0.0", "123456789.0"), so that the host half reads a float again.
std::string exact_text(double v) {
  char text[64];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, v);
    if (std::strtod(text, nullptr) == v) break;
  }
  std::string out = text;
  if (std::isfinite(v) && out.find_first_of(".e") == std::string::npos) out += ".0";
  return out;
}

// One saved atom as Pd keeps it. A number Pd's text would round is written as its exact
// text in parentheses, a symbol that the host half reads back as that number.
t_atom pd_saved_atom(const nb_atom &a) {
  t_atom out;
  if (a.type == NB_SYMBOL) {
    SETSYMBOL(&out, gensym(a.w.s ? a.w.s : ""));
    return out;
  }
  if (a.type == NB_LONG ? long_kept(a.w.l) : pd_text_keeps(a.w.f)) {
    SETFLOAT(&out, pd_float(a.type == NB_LONG ? static_cast<double>(a.w.l) : a.w.f));
    return out;
  }
  const std::string text =
      "(" + (a.type == NB_LONG ? std::to_string(a.w.l) : exact_text(a.w.f)) + ")";
  SETSYMBOL(&out, gensym(text.c_str()));
  return out;
}

// ---- What the box sends -----------------------------------------------------------------

t_outlet *outlet_of(void *owner, int outlet) {
  auto *x = static_cast<t_numberobj *>(owner);
  return outlet >= 0 && outlet < 2 ? x->outlets[outlet] : nullptr;
}

// The object's send name, when its left outlet's messages also go there: a name it
// receives from too would feed the box itself without end, so none then.
t_pd *send_target(const t_numberobj *x, int outlet) {
  if (outlet != 0 || !x->send || x->send == x->receive) return nullptr;
  return x->send->s_thing;
}

void send_number(void *owner, int outlet, double value) {
  auto *x = static_cast<t_numberobj *>(owner);
  if (x->send) {
    if (t_pd *to = send_target(x, outlet)) pd_float(to, pd_float(value));
  }
  if (t_outlet *o = outlet_of(owner, outlet)) outlet_float(o, pd_float(value));
}

// The left outlet's numbers, which come here in one call from the host each. A whole
// number becomes the Pd float its double would (the same rounding as send_number's):
// within 2^53 the double is exact, so one conversion gives the same float as two, and
// the number passing a chain of boxes waits for one conversion less in each.
void send_int(void *owner, int64_t n) {
  auto *x = static_cast<t_numberobj *>(owner);
  constexpr int64_t kExact = int64_t{1} << 53;
  if (x->send || n > kExact || n < -kExact) [[unlikely]] {
    send_number(owner, 0, static_cast<double>(n));
    return;
  }
  outlet_float(x->outlets[0], static_cast<t_float>(n));
}

void send_float(void *owner, double f) {
  auto *x = static_cast<t_numberobj *>(owner);
  if (x->send) [[unlikely]] {
    send_number(owner, 0, f);
    return;
  }
  outlet_float(x->outlets[0], pd_float(f));
}

void send_bang(void *owner, int outlet) {
  auto *x = static_cast<t_numberobj *>(owner);
  if (t_pd *to = send_target(x, outlet)) pd_bang(to);
  if (t_outlet *o = outlet_of(owner, outlet)) outlet_bang(o);
}

void send_message(void *owner, int outlet, const char *selector, int argc, const nb_atom *argv) {
  t_outlet *o = outlet_of(owner, outlet);
  if (!o) return;
  std::vector<t_atom> atoms(argc > 0 ? static_cast<size_t>(argc) : 0);
  for (int i = 0; i < argc; ++i) {
    if (argv[i].type == NB_SYMBOL) {
      SETSYMBOL(&atoms[i], gensym(argv[i].w.s));
    } else {
      SETFLOAT(&atoms[i],
               pd_float(argv[i].type == NB_LONG ? static_cast<double>(argv[i].w.l) : argv[i].w.f));
    }
  }
  t_symbol *s = gensym(selector);
  auto *x = static_cast<t_numberobj *>(owner);
  if (t_pd *to = send_target(x, outlet)) {
    if (s == &s_list) {
      pd_list(to, s, argc, atoms.data());
    } else {
      pd_typedmess(to, s, argc, atoms.data());
    }
  }
  if (s == &s_list) {
    outlet_list(o, s, argc, atoms.data());
  } else {
    outlet_anything(o, s, argc, atoms.data());
  }
}

void redraw(void *owner) {
  number_gui_redraw(static_cast<t_numberobj *>(owner));
}

// ---- Pd's own settings ----------------------------------------------------------------

// The settings the Pd half keeps, rather than the box: Pd's names and label.
struct PdSetting {
  const char *name;
  int bit;
};
constexpr PdSetting kPdSettings[] = {
    {"send", PD_SEND}, {"receive", PD_RECEIVE}, {"label", PD_LABEL}, {"labelpos", PD_LABELPOS}};
constexpr const char *kLabelPositions[] = {"left", "right", "top", "bottom"};

const PdSetting *pd_setting_named(const char *name) {
  for (const PdSetting &p : kPdSettings)
    if (!std::strcmp(p.name, name)) return &p;
  return nullptr;
}

bool is_key(const t_atom &a) {
  return a.a_type == A_SYMBOL && a.a_w.w_symbol->s_name[0] == '@' &&
         a.a_w.w_symbol->s_name[1] != '\0';
}

std::string atoms_string(int argc, const t_atom *argv) {
  std::string text;
  for (int i = 0; i < argc; ++i) {
    char word[MAXPDSTRING];
    atom_string(&argv[i], word, sizeof word);
    text += (i ? " " : "") + std::string(word);
  }
  return text;
}

void set_receive(t_numberobj *x, t_symbol *name) {
  if (x->receive) pd_unbind(&x->ob.ob_pd, x->receive);
  x->receive = name;
  if (x->receive) pd_bind(&x->ob.ob_pd, x->receive);
}

// Sets the Pd setting P from a message or creation arguments: a name (none without one,
// or with Pd's words for none, "empty" and "-"), or a label position by its word or
// number. False with the reason in PROBLEM when the value does not fit.
bool set_pd_setting(t_numberobj *x, const PdSetting &p, int argc, const t_atom *argv,
                    std::string &problem) {
  if (p.bit == PD_LABELPOS) {
    int pos = -1;
    if (argc == 1 && argv[0].a_type == A_SYMBOL) {
      for (int i = 0; i < 4; ++i)
        if (!std::strcmp(argv[0].a_w.w_symbol->s_name, kLabelPositions[i])) pos = i;
    } else if (argc == 1 && argv[0].a_type == A_FLOAT) {
      const t_float f = argv[0].a_w.w_float;
      if (f == 0 || f == 1 || f == 2 || f == 3) pos = static_cast<int>(f);
    }
    if (pos < 0) {
      problem = "labelpos: expects left, right, top or bottom, got " +
                (argc ? "'" + atoms_string(argc, argv) + "'" : std::string("nothing"));
      return false;
    }
    x->labelpos = pos;
    return true;
  }
  t_symbol *name = nullptr;
  if (argc == 1 && (p.bit == PD_LABEL || argv[0].a_type == A_SYMBOL)) {
    name = gensym(atoms_string(1, argv).c_str());
    if (!std::strcmp(name->s_name, "empty") || !std::strcmp(name->s_name, "-")) name = nullptr;
  } else if (argc != 0) {
    problem = std::string(p.name) + ": expects a name, got '" + atoms_string(argc, argv) + "'";
    return false;
  }
  if (p.bit == PD_SEND) x->send = name;
  if (p.bit == PD_RECEIVE) set_receive(x, name);
  if (p.bit == PD_LABEL) x->label = name;
  return true;
}

// ---- The class -----------------------------------------------------------------------------

void report(t_numberobj *x, const char *problems) {
  // One console line a problem.
  const char *line = problems;
  while (line && *line) {
    const char *end = std::strchr(line, '\n');
    const int n = static_cast<int>(end ? end - line : std::strlen(line));
    pd_error(x, "%s: %.*s", x->classname->s_name, n, line);
    line = end ? end + 1 : nullptr;
  }
}

void *number_new(t_symbol *s, int argc, t_atom *argv) {
  if (!number_host) return nullptr;
  auto *x = reinterpret_cast<t_numberobj *>(pd_new(number_class));
  x->classname = s;
  x->glist = canvas_getcurrent();
  std::snprintf(x->tag, sizeof x->tag, "nb%lx", reinterpret_cast<unsigned long>(x));
  x->outlets[0] = outlet_new(&x->ob, nullptr);
  x->outlets[1] = outlet_new(&x->ob, &s_bang);
  // Pd's own settings are taken out of "@name value ..." arguments; the rest are the box's.
  std::vector<t_atom> rest;
  std::string problems;
  const bool pairs = argc == 0 || is_key(argv[0]);
  x->follows_font = pairs;
  for (int i = 0; i < argc;) {
    int end = i + 1;
    while (pairs && end < argc && !is_key(argv[end])) ++end;
    const PdSetting *p = pairs ? pd_setting_named(argv[i].a_w.w_symbol->s_name + 1) : nullptr;
    std::string problem;
    if (p && !set_pd_setting(x, *p, end - i - 1, argv + i + 1, problem)) {
      problems += (problems.empty() ? "" : "\n") + problem;
    } else if (!p) {
      if (pairs && !std::strcmp(argv[i].a_w.w_symbol->s_name, "@fontsize")) x->follows_font = 0;
      rest.insert(rest.end(), argv + i, argv + end);
    }
    i = end;
  }
  const std::vector<nb_atom> atoms = bridge_atoms(static_cast<int>(rest.size()), rest.data());
  char warning[kMessageSize], error[kMessageSize];
  x->box = number_host->box_new(x, s->s_name, static_cast<int>(atoms.size()), atoms.data(), warning,
                                error, kMessageSize);
  if (!x->box) {
    pd_error(nullptr, "%s: %s", s->s_name, error);
    set_receive(x, nullptr);
    pd_free(&x->ob.ob_pd);
    return nullptr;
  }
  if (warning[0]) problems = warning + (problems.empty() ? "" : "\n" + problems);
  report(x, problems.c_str());
  x->numbers = number_host->box_numbers(x->box, &x->object);
  if (x->follows_font) number_host->box_follow_font(x->box, number_font_of(x->glist));
  return x;
}

void number_free(t_numberobj *x) {
  number_gui_free(x);
  if (x->dialog_open) number_dialog_free(x);
  set_receive(x, nullptr);
  if (x->box) number_host->box_free(x->box);
  x->box = nullptr;
}

// A number goes to the box's routine for it at once: a whole number within 64 bits (2^63
// is exact as a Pd float, and within it the conversion is defined) to the int routine,
// every other to the float one; to the host half when the box has no such routine. The
// whole number is taken from the Pd float itself, without a double between.
void number_float(t_numberobj *x, t_floatarg f) {
  constexpr auto kLimit = static_cast<t_float>(9223372036854775808.0);
  if (f >= -kLimit && f < kLimit) {
    const auto n = static_cast<int64_t>(f);
    if (static_cast<t_float>(n) == f) {
      if (x->numbers.on_int) [[likely]] {
        x->numbers.on_int(x->object, n);
        return;
      }
      number_host->box_number(x->box, f);
      return;
    }
  }
  if (x->numbers.on_float) [[likely]] {
    x->numbers.on_float(x->object, f);
    return;
  }
  number_host->box_number(x->box, f);
}

void number_bang(t_numberobj *x) {
  number_host->box_bang(x->box);
}

void number_anything(t_numberobj *x, t_symbol *s, int argc, t_atom *argv);

// A list, as Pd's number boxes take one: its first element. An empty list is a bang.
void number_list(t_numberobj *x, t_symbol *, int argc, t_atom *argv) {
  if (argc == 0) {
    number_host->box_bang(x->box);
  } else if (argv[0].a_type == A_FLOAT) {
    number_float(x, argv[0].a_w.w_float);
  } else {
    pd_error(x, "%s: list: expects a number first, got '%s'", x->classname->s_name,
             atoms_string(argc, argv).c_str());
    return;
  }
  number_gui_changed(x);
}

// A symbol: the box has no such method, which Pd's list handling would not say.
void number_symbol(t_numberobj *x, t_symbol *s) {
  t_atom a;
  SETSYMBOL(&a, s);
  number_anything(x, &s_symbol, 1, &a);
}

// Every other message: Pd's own settings, then the box's attributes by name, then the
// box's methods.
void number_anything(t_numberobj *x, t_symbol *s, int argc, t_atom *argv) {
  number_apply_setting(x, s, argc, argv);
  if (pd_setting_named(s->s_name)) {
    number_gui_refresh(x);
    return;
  }
  number_gui_changed(x);
  number_gui_service_soon();
}

void add_saved(t_binbuf *b, int n, const nb_atom *saved) {
  for (int i = 0; i < n; ++i) {
    t_atom a = pd_saved_atom(saved[i]);
    binbuf_add(b, 1, &a);
  }
}

// Typed atoms as Pd's own boxes save their text: through a binbuf of their own, which
// writes the $ arguments as "\$1", so that they stay arguments when the file is read.
void add_typed(t_binbuf *b, int argc, const t_atom *argv) {
  t_binbuf *typed = binbuf_new();
  binbuf_add(typed, argc, argv);
  binbuf_addbinbuf(b, typed);
  binbuf_free(typed);
}

// Pd's settings that differ from a new object's, or (ALL false) that changed since it was
// made, as "@name value" pairs.
void add_pd_settings(t_numberobj *x, t_binbuf *b, bool all) {
  for (const PdSetting &p : kPdSettings) {
    if (!all && !(x->pd_changed & p.bit)) continue;
    t_symbol *name = p.bit == PD_SEND      ? x->send
                     : p.bit == PD_RECEIVE ? x->receive
                     : p.bit == PD_LABEL   ? x->label
                                           : nullptr;
    if (p.bit == PD_LABELPOS ? x->labelpos == LABEL_LEFT : !name) continue;
    binbuf_addv(b, "s", gensym(("@" + std::string(p.name)).c_str()));
    binbuf_addv(b, "s", p.bit == PD_LABELPOS ? gensym(kLabelPositions[x->labelpos]) : name);
  }
}

// The object's line: "#X obj X Y number ...;" with the text it was typed with (its $
// arguments unexpanded) for every setting not changed since, and the current value of
// every setting changed later, so that each instance of an abstraction reopens from its
// own arguments. A box typed with older saved-box arguments and changed since is written
// in the "@name value" form, with every setting that differs from a new box's.
void number_save(t_gobj *z, t_binbuf *b) {
  auto *x = reinterpret_cast<t_numberobj *>(z);
  binbuf_addv(b, "ssii", gensym("#X"), gensym("obj"), static_cast<int>(x->ob.te_xpix),
              static_cast<int>(x->ob.te_ypix));
  const int typed_n = x->ob.te_binbuf ? binbuf_getnatom(x->ob.te_binbuf) : 0;
  const t_atom *typed = typed_n ? binbuf_getvec(x->ob.te_binbuf) : nullptr;
  if (typed_n > 0) {
    add_typed(b, 1, typed);
  } else {
    binbuf_addv(b, "s", x->classname);
  }
  const int argc = typed_n > 0 ? typed_n - 1 : 0;
  const t_atom *argv = typed ? typed + 1 : nullptr;
  const nb_atom *changed = nullptr;
  const int changes = number_host->box_changed(x->box, &changed);
  if (argc > 0 && !is_key(argv[0])) {
    if (changes == 0 && x->pd_changed == 0) {
      add_typed(b, argc, argv);
    } else {
      const nb_atom *saved = nullptr;
      const int n = number_host->box_saved(x->box, &saved);
      add_saved(b, n, saved);
      add_pd_settings(x, b, true);
    }
    binbuf_addsemi(b);
    return;
  }
  // Typed "@name value ..." groups stay unless their setting changed.
  std::vector<t_atom> kept;
  for (int i = 0; i < argc;) {
    int end = i + 1;
    while (end < argc && !is_key(argv[end])) ++end;
    const char *name = argv[i].a_type == A_SYMBOL ? argv[i].a_w.w_symbol->s_name + 1 : "";
    const PdSetting *p = pd_setting_named(name);
    const bool changed_since =
        p ? (x->pd_changed & p->bit) != 0 : number_host->box_setting_changed(x->box, name) == 1;
    if (!changed_since) kept.insert(kept.end(), argv + i, argv + end);
    i = end;
  }
  add_typed(b, static_cast<int>(kept.size()), kept.data());
  add_pd_settings(x, b, false);
  // The answer of the first call was spent by the calls since.
  const int n = number_host->box_changed(x->box, &changed);
  add_saved(b, n, changed);
  binbuf_addsemi(b);
}

// ---- Loading ------------------------------------------------------------------------------

// The folder this file was loaded from, with links resolved (floatbox.pd_linux may be a
// link to number.pd_linux in the number folder).
std::string own_folder() {
  Dl_info info;
  if (!dladdr(reinterpret_cast<void *>(&number_new), &info) || !info.dli_fname) return ".";
  char real[PATH_MAX];
  std::string path = realpath(info.dli_fname, real) ? real : info.dli_fname;
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The number folder: the one holding the host half, the plug-in and the help patch.
// It is this file's own, or, for a copy of the file in the floatbox folder (made where
// links do not survive: a copy with links resolved, a zip, a FAT drive), the number
// folder beside it.
std::string number_folder() {
  const std::string own = own_folder();
  if (access((own + "/number_host.so").c_str(), R_OK) == 0) return own;
  const size_t slash = own.rfind('/');
  const std::string beside = (slash == std::string::npos ? "." : own.substr(0, slash)) + "/number";
  if (access((beside + "/number_host.so").c_str(), R_OK) == 0) return beside;
  return own;
}

bool load_host(const std::string &folder) {
  static const nb_pd_calls calls = {send_number, send_bang, send_message,
                                    redraw,      send_int,  send_float};
  const std::string module = folder + "/number_host.so";
  void *handle = dlmopen(LM_ID_NEWLM, module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    pd_error(nullptr, "number: cannot load %s: %s", module.c_str(), dlerror());
    return false;
  }
  auto open = reinterpret_cast<nb_host_open_fn>(dlsym(handle, NB_HOST_OPEN));
  if (!open) {
    pd_error(nullptr, "number: %s has no %s", module.c_str(), NB_HOST_OPEN);
    return false;
  }
  char error[kMessageSize];
  const nb_host *h = open((folder + "/number.so").c_str(), &calls, error, sizeof error);
  if (!h || h->abi != NB_ABI_VERSION) {
    pd_error(nullptr, "number: %s", h ? "the host module is of another version" : error);
    return false;
  }
  number_host = h;
  return true;
}

void setup() {
  if (number_class) return;
  const std::string folder = number_folder();
  if (!load_host(folder)) return;
  // The class's help patch lies in the number folder whichever name loaded this file.
  class_set_extern_dir(gensym(folder.c_str()));
  number_class =
      class_new(gensym("number"), pd_fn<t_newmethod>(number_new), pd_fn<t_method>(number_free),
                sizeof(t_numberobj), CLASS_DEFAULT, A_GIMME, 0);
  class_set_extern_dir(&s_);
  class_addcreator(pd_fn<t_newmethod>(number_new), gensym("floatbox"), A_GIMME, 0);
  class_addfloat(number_class, pd_fn<t_method>(number_float));
  class_addbang(number_class, pd_fn<t_method>(number_bang));
  class_addlist(number_class, pd_fn<t_method>(number_list));
  class_addsymbol(number_class, pd_fn<t_method>(number_symbol));
  class_addanything(number_class, pd_fn<t_method>(number_anything));
  class_setsavefn(number_class, number_save);
  class_sethelpsymbol(number_class, gensym("number"));
  number_gui_setup(number_class);
  number_dialog_setup(number_class);
}

}  // namespace

// Pd looks for NAME_setup in NAME.pd_linux: [number] loads number.pd_linux, and a
// [floatbox] typed first loads the same file through floatbox/floatbox.pd_linux.
extern "C" __attribute__((visibility("default"))) void number_setup(void) {
  setup();
}
extern "C" __attribute__((visibility("default"))) void floatbox_setup(void) {
  setup();
}

void number_apply_setting(t_numberobj *x, t_symbol *s, int argc, t_atom *argv) {
  if (const PdSetting *p = pd_setting_named(s->s_name)) {
    std::string problem;
    if (set_pd_setting(x, *p, argc, argv, problem)) {
      x->pd_changed |= p->bit;
    } else {
      pd_error(x, "%s: %s", x->classname->s_name, problem.c_str());
    }
    return;
  }
  const std::vector<nb_atom> atoms = bridge_atoms(argc, argv);
  char error[kMessageSize];
  if (!number_host->box_message(x->box, s->s_name, argc, atoms.data(), error, kMessageSize))
    pd_error(x, "%s: %s", x->classname->s_name, error);
}
