// The probe class of the host core's tests; see object_probe.hpp.
#include "tests/host/object_probe.hpp"

#include <cstddef>
#include <cstdio>

namespace coretest {

// Collects what the host passes to the probes in one log that all of them share. The host reaches
// the routines below through the pointers registered in probe_class, and the tests then compare
// the recorded lines. Since new_probe empties the log, a test creates its probes before it sends
// anything it wants to check. Atoms become text through the same routine for messages and for
// attribute values, so expected strings are written alike for both.
Heard heard;

std::string atom_text(const h_atom &a) {
  char buf[64];
  switch (a.a_type) {
    case ATOM_LONG:
      std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(a.a_w.w_long));
      break;
    case ATOM_FLOAT:
      // The suffix keeps floats apart from longs: 5.0 gives "5.f" and the long 5 gives "5". "%g"
      // keeps six significant digits, so close values can look equal.
      std::snprintf(buf, sizeof buf, "%g.f", a.a_w.w_float);
      break;
    case ATOM_SYM:
      return a.a_w.w_sym->s_name;
    case ATOM_OBJ:
      return "obj";
    default:
      return "nothing";
  }
  return buf;
}

std::string atoms_text(int64_t ac, const h_atom *av) {
  std::string out;
  for (int64_t i = 0; i < ac; ++i) out += (i ? " " : "") + atom_text(av[i]);
  return out;
}

// Gives class_new a constructor to register. Probes are allocated by object_alloc in new_probe, so
// the null result is not used there.
void *probe_new(h_symbol *, int16_t, h_atom *) {
  return nullptr;
}

namespace {

void probe_free(void *) {
  ++heard.frees;
}
void probe_bang(void *) {
  heard.calls.push_back("bang");
}
void probe_int(void *, int64_t n) {
  heard.calls.push_back("int " + std::to_string(n));
}
void probe_anything(void *, h_symbol *s, int64_t ac, h_atom *av) {
  heard.calls.push_back(std::string(s->s_name) + " " + atoms_text(ac, av));
}
void probe_tostring(void *, char *text, int64_t size) {
  std::snprintf(text, static_cast<size_t>(size), "%s", "probe text");
}
h_err probe_notify(void *, h_symbol *s, h_symbol *msg, void *sender, void *data) {
  heard.calls.push_back(std::string("notify ") + s->s_name + " " + msg->s_name +
                        (sender == data ? " same" : " different"));
  return 0;
}

}  // namespace

h_err probe_doubling_setter(void *x, h_attr *, int64_t ac, h_atom *av) {
  // Without arguments atom_getlong receives null and gives 0, so the field becomes 0.
  static_cast<Probe *>(x)->l = static_cast<int32_t>(2 * atom_getlong(ac ? av : nullptr));
  return 0;
}

const h_common_symbols &cs() {
  return *common_symbols_gettable();
}

h_class *probe_class() {
  // The static initialiser runs once, so the methods and attributes are not added twice.
  static h_class *c = [] {
    host::init();
    h_class *k =
        class_new("probe", reinterpret_cast<h_method>(probe_new),
                  reinterpret_cast<h_method>(probe_free), sizeof(Probe), nullptr, ARG_ATOMS);
    class_addmethod(k, reinterpret_cast<h_method>(probe_bang), "bang", 0);
    class_addmethod(k, reinterpret_cast<h_method>(probe_int), "int", ARG_LONG, 0);
    class_addmethod(k, reinterpret_cast<h_method>(probe_anything), "set", ARG_ATOMS, 0);
    class_addmethod(k, reinterpret_cast<h_method>(probe_anything), "list", ARG_ATOMS, 0);
    class_addmethod(k, reinterpret_cast<h_method>(probe_tostring), "tostring", ARG_DIRECT, 0);
    class_addmethod(k, reinterpret_cast<h_method>(probe_notify), "notify", ARG_DIRECT, 0);
    auto add = [k](const char *name, h_symbol *type, size_t offset) {
      class_addattr(k,
                    attr_offset_new(name, type, 0, nullptr, nullptr, static_cast<int64_t>(offset)));
    };
    add("c", cs().s_char, offsetof(Probe, c));
    add("l", cs().s_long, offsetof(Probe, l));
    add("f", cs().s_float64, offsetof(Probe, f));
    add("a", cs().s_atom, offsetof(Probe, a));
    add("s", cs().s_symbol, offsetof(Probe, s));
    class_addattr(k, attr_offset_array_new("rgba", cs().s_float64, 4, 0, nullptr,
                                           reinterpret_cast<h_method>(jgraphics_attr_setrgba), 0,
                                           offsetof(Probe, rgba)));
    // The offset of range_count lets the length vary up to 3, whereas "rgba" passes 0 there.
    class_addattr(k, attr_offset_array_new("range", cs().s_float64, 3, 0, nullptr, nullptr,
                                           offsetof(Probe, range_count), offsetof(Probe, range)));
    return k;
  }();
  return c;
}

Probe *new_probe() {
  heard = Heard();
  return static_cast<Probe *>(object_alloc(probe_class()));
}

std::string attr_text(void *x, const char *name) {
  int64_t ac = 0;
  h_atom *av = nullptr;
  if (object_attr_getvalueof(x, gensym(name), &ac, &av) != 0) return "error";
  std::string out = atoms_text(ac, av);
  // The getter allocated the atoms, and the caller has to free them.
  sysmem_freeptr(av);
  return out;
}

}  // namespace coretest
