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

void send_number(void *owner, int outlet, double value) {
  if (t_outlet *o = outlet_of(owner, outlet)) outlet_float(o, pd_float(value));
}

void send_bang(void *owner, int outlet) {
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
  if (s == &s_list) {
    outlet_list(o, s, argc, atoms.data());
  } else {
    outlet_anything(o, s, argc, atoms.data());
  }
}

void redraw(void *owner) {
  number_gui_redraw(static_cast<t_numberobj *>(owner));
}

// ---- The class -----------------------------------------------------------------------------

void *number_new(t_symbol *s, int argc, t_atom *argv) {
  if (!number_host) return nullptr;
  auto *x = reinterpret_cast<t_numberobj *>(pd_new(number_class));
  x->classname = s;
  x->glist = canvas_getcurrent();
  std::snprintf(x->tag, sizeof x->tag, "nb%lx", reinterpret_cast<unsigned long>(x));
  std::snprintf(x->image, sizeof x->image, "nbimage%lx", reinterpret_cast<unsigned long>(x));
  x->outlets[0] = outlet_new(&x->ob, nullptr);
  x->outlets[1] = outlet_new(&x->ob, &s_bang);
  const std::vector<nb_atom> atoms = bridge_atoms(argc, argv);
  char warning[kMessageSize], error[kMessageSize];
  x->box = number_host->box_new(x, s->s_name, argc, atoms.data(), warning, error, kMessageSize);
  if (!x->box) {
    pd_error(nullptr, "%s: %s", s->s_name, error);
    pd_free(&x->ob.ob_pd);
    return nullptr;
  }
  if (warning[0]) pd_error(x, "%s: %s", s->s_name, warning);
  return x;
}

void number_free(t_numberobj *x) {
  number_gui_free(x);
  if (x->box) number_host->box_free(x->box);
  x->box = nullptr;
}

void number_float(t_numberobj *x, t_floatarg f) {
  number_host->box_number(x->box, f);
}

void number_bang(t_numberobj *x) {
  number_host->box_bang(x->box);
}

// Every other message, symbol and list: an attribute name sets the attribute, anything
// else goes to the box's method of that name.
void number_anything(t_numberobj *x, t_symbol *s, int argc, t_atom *argv) {
  const std::vector<nb_atom> atoms = bridge_atoms(argc, argv);
  char error[kMessageSize];
  if (!number_host->box_message(x->box, s->s_name, argc, atoms.data(), error, kMessageSize))
    pd_error(x, "%s: %s", x->classname->s_name, error);
  number_gui_changed(x);
  number_gui_service_soon();
}

// The object's line: "#X obj X Y number @name value ...;" with every saved attribute that
// differs from a new box's.
void number_save(t_gobj *z, t_binbuf *b) {
  auto *x = reinterpret_cast<t_numberobj *>(z);
  binbuf_addv(b, "ssii", gensym("#X"), gensym("obj"), static_cast<int>(x->ob.te_xpix),
              static_cast<int>(x->ob.te_ypix));
  binbuf_addv(b, "s", x->classname);
  const nb_atom *saved = nullptr;
  const int n = number_host->box_saved(x->box, &saved);
  for (int i = 0; i < n; ++i) {
    t_atom a = pd_saved_atom(saved[i]);
    binbuf_add(b, 1, &a);
  }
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

bool load_host() {
  static const nb_pd_calls calls = {send_number, send_bang, send_message, redraw};
  const std::string folder = own_folder();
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
  if (number_class || !load_host()) return;
  number_class =
      class_new(gensym("number"), pd_fn<t_newmethod>(number_new), pd_fn<t_method>(number_free),
                sizeof(t_numberobj), CLASS_DEFAULT, A_GIMME, 0);
  class_addcreator(pd_fn<t_newmethod>(number_new), gensym("floatbox"), A_GIMME, 0);
  class_addfloat(number_class, pd_fn<t_method>(number_float));
  class_addbang(number_class, pd_fn<t_method>(number_bang));
  class_addanything(number_class, pd_fn<t_method>(number_anything));
  class_setsavefn(number_class, number_save);
  class_sethelpsymbol(number_class, gensym("number"));
  number_gui_setup(number_class);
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
