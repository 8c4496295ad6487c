// Older saved-box argument lists: random atom lists go through the class's stdargs, as
// the host does when it loads a box saved in the older format. The dictionary must hold
// the keys the list asks for, in their order, with the settings its flags word gives;
// the box made from it must keep its promises and paint.
#include "fuzz_support.hpp"

namespace {

struct Expected {
  bool known = false;  // the flags word is an ordinary number, so its bits are known
  int format = 0;
  int triangle = 1;
  int mousefilter = 0;
  int cantchange = 0;
};

// The settings the flags word (position 6) gives.
Expected expected_from(int64_t ac, const h_atom *av) {
  Expected e;
  double word = ac >= 7 ? atom_getfloat(&av[6]) : 0.0;
  if (!(word > -2147483649.0 && word < 2147483648.0)) return e;
  const auto flags = static_cast<int32_t>(word);
  e.known = true;
  if (flags & 0x10)
    e.format = 1;
  else if (flags & 0x800)
    e.format = 3;
  else if (flags & 0x400)
    e.format = 2;
  else if (flags & 0x1000)
    e.format = 5;
  else if (flags & 0x100)
    e.format = 4;
  e.triangle = (flags & 0x20) || (flags & 0x2000) ? 0 : 1;
  e.mousefilter = (flags & 0x40) ? 1 : 0;
  e.cantchange = (flags & 0x80) ? 1 : 0;
  return e;
}

int64_t dict_long(h_dictionary *d, const char *key) {
  int64_t n = -99;
  dictionary_getlong(d, gensym(key), &n);
  return n;
}

void check_dictionary(h_dictionary *d, h_symbol *cls, int64_t ac, const h_atom *av) {
  // The host puts the parent patcher in before stdargs runs.
  h_symbol *parent = common_symbols_gettable()->s_parentpatcher;
  const int64_t n = dictionary_getentrycount(d);
  const int64_t written = n - (dictionary_haskey(d, parent) ? 1 : 0);
  if (ac < 3) {
    if (written != 0)
      fuzz::fail("stdargs wrote keys for a list of " + std::to_string(ac) + " atoms");
    return;
  }
  static const char *const allowed[] = {"patching_rect", "fontname", "fontsize",    "fontface",
                                        "minimum",       "maximum",  "bgcolor",     "hbgcolor",
                                        "bordercolor",   "triangle", "mousefilter", "cantchange",
                                        "triscale",      "format",   "textcolor"};
  for (int64_t i = 0; i < n; ++i) {
    h_symbol *key = dictionary_getkey(d, i);
    if (key == parent) continue;
    bool ok = false;
    for (const char *a : allowed) ok = ok || key == gensym(a);
    if (!ok)
      fuzz::fail(std::string("stdargs wrote an unknown key ") + (key ? key->s_name : "(null)"));
  }
  const int64_t first = dictionary_getkey(d, 0) == parent ? 1 : 0;
  if (dictionary_getkey(d, first) != gensym("patching_rect"))
    fuzz::fail("patching_rect is not the first key stdargs writes");
  int64_t rc = 0;
  h_atom *rv = nullptr;
  if (dictionary_getatoms(d, gensym("patching_rect"), &rc, &rv) != 0 || rc != 4)
    fuzz::fail("patching_rect does not hold 4 atoms");
  for (int i = 0; i < 3; ++i)
    if (rv[i].a_type != av[i].a_type || rv[i].a_w.w_long != av[i].a_w.w_long)
      fuzz::fail("patching_rect does not copy position " + std::to_string(i));
  if (rv[3].a_type != ATOM_LONG || rv[3].a_w.w_long != 0)
    fuzz::fail("patching_rect height is not 0");

  const Expected e = expected_from(ac, av);
  if (!e.known) return;
  const int flags = static_cast<int32_t>(ac >= 7 ? atom_getfloat(&av[6]) : 0.0);
  if (dict_long(d, "format") != e.format) fuzz::fail("stdargs wrote the wrong format");
  if (dict_long(d, "triangle") != e.triangle) fuzz::fail("stdargs wrote the wrong triangle");
  if (dict_long(d, "mousefilter") != e.mousefilter)
    fuzz::fail("stdargs wrote the wrong mousefilter");
  if (dict_long(d, "cantchange") != e.cantchange) fuzz::fail("stdargs wrote the wrong cantchange");
  if ((dictionary_haskey(d, gensym("minimum")) != 0) != ((flags & 1) != 0))
    fuzz::fail("minimum key does not follow bit 0");
  if ((dictionary_haskey(d, gensym("maximum")) != 0) != ((flags & 2) != 0))
    fuzz::fail("maximum key does not follow bit 1");
  if ((dictionary_haskey(d, gensym("fontface")) != 0) != ((flags & 4) != 0))
    fuzz::fail("fontface key does not follow bit 2");
  const bool integer_class = cls == gensym("number");
  for (const char *limit : {"minimum", "maximum"}) {
    int64_t lc = 0;
    h_atom *lv = nullptr;
    if (dictionary_getatoms(d, gensym(limit), &lc, &lv) != 0) continue;
    if (lc != 1 || lv[0].a_type != (integer_class ? ATOM_LONG : ATOM_FLOAT))
      fuzz::fail(std::string(limit) + " has the wrong type for the class");
  }
  if ((dictionary_haskey(d, gensym("textcolor")) != 0) != (ac >= 11))
    fuzz::fail("textcolor key does not follow the list's length");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::start_host();
  FuzzedDataProvider in(data, size);
  h_symbol *cls = gensym(in.ConsumeBool() ? "number" : "floatbox");
  std::vector<h_atom> atoms(in.ConsumeIntegralInRange(0, 16));
  for (size_t i = 0; i < atoms.size(); ++i) {
    // The flags word as a plausible bit pattern more often than not.
    if (i == 6 && in.ConsumeBool()) {
      atom_setlong(&atoms[i], in.ConsumeIntegralInRange<int64_t>(0, 0x3fff));
    } else {
      atoms[i] = fuzz::pick_atom(in);
    }
  }
  const auto ac = static_cast<int64_t>(atoms.size());
  h_atom *av = atoms.empty() ? nullptr : atoms.data();

  host::Patcher patcher;
  std::string error;
  h_dictionary *d = patcher.build_legacy_dictionary(cls, ac, av, error);
  if (!d) fuzz::fail("no dictionary from stdargs: " + error);
  check_dictionary(d, cls, ac, av);
  dictionary_free(d);

  h_box *box = patcher.create_legacy("x", cls, ac, av, error);
  if (!box) return 0;  // a list too short to make a box from
  fuzz::check_box(box, "creation from a legacy list");
  const Expected e = expected_from(ac, av);
  const t_number *x = fuzz::record(box);
  if (ac >= 3 && e.known && cls == gensym("number") && x->format != e.format)
    fuzz::fail("the legacy box has format " + std::to_string(x->format));
  cairo_surface_destroy(patcher.current_view().paint_box(box, 1));
  fuzz::check_box(box, "a paint");
  return 0;
}
