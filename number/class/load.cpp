// The plug-in's load entry: the module state every box reads, the symbols the box
// interns at load, the registration of the `number` class with its message table,
// and the properties resource that the host reads from the plug-in file.
#include <cstddef>

#include "number/class/registration.hpp"
#include "number/text/text.h"
#include "number/ui/ui.h"
#include "number/value/value.h"

t_number_module number_module;

namespace {

// The properties resource: 38 bytes of JSON in a section of its own, without a
// terminating zero, for the host to read from the file; the code never reads it.
constexpr char kPropertiesText[] = "{\r\n  \"q7rfactoryexternal\" : \"yes\"\r\n}\r\n";
struct Properties {
  char bytes[sizeof(kPropertiesText) - 1];
};
constexpr Properties make_properties() {
  Properties p{};
  for (size_t i = 0; i < sizeof(p.bytes); ++i) p.bytes[i] = kPropertiesText[i];
  return p;
}
static_assert(sizeof(Properties) == 38, "the properties resource is 38 bytes");
__attribute__((section("Q7ROBJECTPROPERTIES"), used)) const Properties number_properties =
    make_properties();

// The patcher words the box reads from creation dictionaries and older saved boxes.
void init_vocabulary() {
  number_module.s_mouseup = gensym("mouseup");
  number_module.s_fontname = gensym("fontname");
  number_module.s_fontsize = gensym("fontsize");
  number_module.s_fontface = gensym("fontface");
  number_module.s_patching_rect = gensym("patching_rect");
}

void number_initsymbols() {
  t_number_module &m = number_module;
  m.s_bordercolor = gensym("bordercolor");
  m.s_cantchange = gensym("cantchange");
  m.s_createfont = gensym("createfont");
  m.s_editview = gensym("editview");
  m.s_endeditbox = gensym("endeditbox");
  m.s_format = gensym("format");
  m.s_getptr = gensym("getptr");
  m.s_hbgcolor = gensym("hbgcolor");
  m.s_htextcolor = gensym("htextcolor");
  m.s_htricolor = gensym("htricolor");
  m.s_maximum = gensym("maximum");
  m.s_minimum = gensym("minimum");
  m.s_numdecimalplaces = gensym("numdecimalplaces");
  m.s_preset = gensym("_preset");
  m.s_settext = gensym("settext");
  m.s_tostring = gensym("tostring");
  m.s_tricolor = gensym("tricolor");
  m.s_triscale = gensym("triscale");
}

struct MethodEntry {
  const char *name;
  h_method fn;
  int64_t code;
  bool undocumented;  // kept for older patchers only, left out of the reference
};

// The message table, in registration order.
const MethodEntry kMethods[] = {
    {"int", reinterpret_cast<h_method>(&number_int_routine), ARG_LONG, false},
    {"float", reinterpret_cast<h_method>(&number_float_routine), ARG_FLOAT, false},
    {"bang", number_exact<number_bang>(), ARG_NONE, false},
    {"enter", number_exact<number_enter>(), ARG_DIRECT, false},
    {"set", number_exact<number_set>(), ARG_ATOMS, false},
    {"select", number_exact<number_select>(), ARG_NONE, false},
    {"key", number_exact<number_key>(), ARG_DIRECT, false},
    {"keyfilter", number_exact<number_keyfilter>(), ARG_DIRECT, false},
    {"paint", number_exact<number_paint>(), ARG_DIRECT, false},
    {"oksize", number_exact<number_oksize>(), ARG_DIRECT, false},
    {"tostring", number_exact<number_tostring>(), ARG_DIRECT, false},
    {"preset", number_exact<number_preset>(), ARG_NONE, false},
    {"min", number_exact<number_min>(), ARG_ATOMS, false},
    {"max", number_exact<number_max>(), ARG_ATOMS, false},
    {"flags", number_exact<number_flags>(), ARG_LONG, true},
    {"mousedown", number_exact<number_mousedown>(), ARG_DIRECT, false},
    {"mousedragdelta", number_exact<number_mousedragdelta>(), ARG_DIRECT, false},
    {"mouseup", number_exact<number_mouseup>(), ARG_DIRECT, false},
    {"focusgained", number_exact<number_focusgained>(), ARG_DIRECT, false},
    {"focuslost", number_exact<number_focuslost>(), ARG_DIRECT, false},
    {"assist", number_exact<number_assist>(), ARG_DIRECT, false},
    {"notify", number_exact<number_notify>(), ARG_DIRECT, false},
    {"getvalueof", number_exact<number_getvalueof>(), ARG_DIRECT, false},
    {"setvalueof", number_exact<number_setvalueof>(), ARG_DIRECT, false},
    {"stdargs", reinterpret_cast<h_method>(&number_stdargs), ARG_DIRECT, false},
};
static_assert(sizeof(kMethods) / sizeof(kMethods[0]) == 25, "the class has 25 methods");

// Marks a method undocumented; skipped when the method table or the entry is missing.
void mark_undocumented(h_class *c, const char *name) {
  void *methods = class_extra_lookup(c, number_module.common->s_methods);
  if (!methods) return;
  void *m = nullptr;
  if (hashtab_lookup(static_cast<h_hashtab *>(methods), gensym(name), &m) != H_ERR_NONE || !m)
    return;
  object_addattr_parse(m, "undocumented", number_module.common->s_long, 0, "1");
}

void number_initclass() {
  const h_common_symbols *cs = number_module.common;
  h_class *c = class_new("number", reinterpret_cast<h_method>(&number_new),
                         number_exact<number_free>(), sizeof(t_number), nullptr, ARG_ATOMS);
  class_addflags(c, CLASS_FLAG_NEWDICTIONARY);
  jbox_initclass(c, BOXCLASS_FLAG_TEXTFIELD | BOXCLASS_FLAG_FONTATTR);
  for (const MethodEntry &m : kMethods) {
    class_addmethod(c, m.fn, m.name, m.code, 0);
    if (m.undocumented) mark_undocumented(c, m.name);
  }
  number_module.none = gensym_tr("<none>");
  number_initattrs(c);
  number_initformat(c);
  class_register(cs->s_box, c);
  number_module.cls = c;
  number_module.empty = gensym("");
  atom_setsym(&number_module.noneatom, number_module.none);
}

}  // namespace

static_assert((BOXCLASS_FLAG_TEXTFIELD | BOXCLASS_FLAG_FONTATTR) == 0x100800,
              "the number class's box-class flags");

extern "C" HOST_API void ext_main(void *r) {
  number_module.common = common_symbols_gettable();
  init_vocabulary();
  number_initsymbols();
  number_initclass();
}
