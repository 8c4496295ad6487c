// The host half of the Pd external: one host with the number plug-in, one patcher that
// holds a box for every [number] and [floatbox] of the Pd process, and the calls of
// bridge.h that the Pd half makes on them. What the boxes send and their redraw requests
// go back to the Pd half through its nb_pd_calls.
//
// Sections: the host's state, atoms and creation arguments, the table's functions, the
// entry point.
#include <cairo.h>
#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bridge.h"
#include "host/embed.hpp"

static_assert(int{NB_MOD_SHIFT} == int{MOD_SHIFT} && int{NB_MOD_CTRL} == int{MOD_CTRL} &&
                  int{NB_MOD_ALT} == int{MOD_ALT},
              "the bridge's modifier bits are the host's");
static_assert(int{NB_KEY_ESCAPE} == int{KEY_ESC} && int{NB_KEY_RETURN} == int{KEY_RETURN} &&
                  int{NB_KEY_TAB} == int{KEY_TAB} && int{NB_KEY_BACKSPACE} == int{KEY_BACKSPACE} &&
                  int{NB_KEY_DELETE} == int{KEY_DELETE} && int{NB_KEY_UP} == int{KEY_UPARROW} &&
                  int{NB_KEY_DOWN} == int{KEY_DOWNARROW} &&
                  int{NB_KEY_LEFT} == int{KEY_LEFTARROW} &&
                  int{NB_KEY_RIGHT} == int{KEY_RIGHTARROW} && int{NB_KEY_HOME} == int{KEY_HOME} &&
                  int{NB_KEY_END} == int{KEY_END},
              "the bridge's key codes are the host's");

struct nb_box {
  h_box *box = nullptr;
  void *owner = nullptr;  // the Pd object
  bool shown = false;     // drawn on a Pd canvas: only then do redraw requests matter
  std::string id;         // the box's id in the patcher
  h_symbol *classname = nullptr;
  h_point press = {0, 0};        // where the current mouse gesture began
  h_atom number;                 // box_number's atom, when number_by_value
  bool number_by_value = false;  // its class's int and float methods take the number itself
  // The attributes set since the box was made, by their own names (an alias's set counts
  // for the attribute it stands for): a saved patch writes their values, and keeps the
  // typed creation text for the others.
  std::vector<h_symbol *> changed;
};

namespace {

// ---- The host's state ----------------------------------------------------------------

// What a Pd patch shows by default: Pd's white boxes with black text in Pd's own font at
// about Pd's own size (bold, as Pd's text looks on its canvas), as tall as Pd's boxes
// allow for that font, and Pd's red for the box being typed into. A new box takes these unless its
// creation arguments say otherwise, so they are also what saving compares against.
struct Default {
  const char *name;
  std::vector<h_atom> value;
};
const std::vector<Default> &pd_defaults() {
  static const std::vector<Default> d = {
      {"bgcolor",
       {host::float_atom(0.988), host::float_atom(0.988), host::float_atom(0.988),
        host::float_atom(1.0)}},
      {"textcolor",
       {host::float_atom(0.0), host::float_atom(0.0), host::float_atom(0.0),
        host::float_atom(1.0)}},
      {"tricolor",
       {host::float_atom(0.0), host::float_atom(0.0), host::float_atom(0.0),
        host::float_atom(1.0)}},
      {"htricolor",
       {host::float_atom(1.0), host::float_atom(0.0), host::float_atom(0.0),
        host::float_atom(1.0)}},
      {"fontname", {host::sym_atom("DejaVu Sans Mono")}},
      {"fontsize", {host::float_atom(11.0)}},
      {"fontface", {host::long_atom(1)}},
      {"patching_rect",
       {host::float_atom(0.0), host::float_atom(0.0), host::float_atom(50.0),
        host::float_atom(21.0)}},
  };
  return d;
}

// What is known of a class once: its attribute names, the attributes saved with a patch,
// and a box made with no arguments, whose values are the defaults.
struct ClassFacts {
  h_class *cls = nullptr;
  std::unordered_map<h_symbol *, host::AttrInfo> attributes;
  std::vector<h_symbol *> saved;  // registration order
  h_box *reference = nullptr;     // in the reference patcher
  bool numbers_by_value = false;  // its int and float methods take their number by value
};

struct Host {
  nb_pd_calls calls{};
  h_symbol *s_int = nullptr, *s_float = nullptr, *s_bang = nullptr;
  nb_host table{};
  host::Patcher patcher;    // the boxes of the Pd objects
  host::Patcher reference;  // one box per class name, never changed
  std::unordered_map<const h_box *, nb_box *> boxes;
  std::unordered_map<h_symbol *, ClassFacts> classes;  // by class name
  // Records found lately, by their box's address, so that what a box sends finds its
  // owner without a hash lookup; the slots of freed records are emptied.
  static constexpr size_t kRecent = 256;
  nb_box *recent[kRecent] = {};
  uint64_t next_id = 1;
  bool creating = false;       // inside box_new: its attribute sets are no changes
  int shown = 0;               // boxes drawn on a Pd canvas now
  std::vector<nb_atom> saved;  // box_saved's answer
  // box_sheet's answer: the rows, and the texts and choice lists they point into.
  std::vector<nb_row> sheet;
  std::vector<std::string> sheet_texts;
  std::vector<std::vector<const char *>> sheet_choices;
  std::string png;                     // box_png's answer
  cairo_surface_t *painted = nullptr;  // box_pixels's picture, until the next
};

// Made by the entry point and kept as long as the process: Pd never unloads externals.
// A plain pointer, because every number that passes a box reads it.
Host *the_host = nullptr;

Host &state() {
  return *the_host;
}

nb_box *&recent_slot(const h_box *box) {
  return state().recent[(reinterpret_cast<uintptr_t>(box) >> 4) & (Host::kRecent - 1)];
}

[[gnu::noinline]] nb_box *find_record(const h_box *box) {
  const Host &h = state();
  auto it = h.boxes.find(box);
  if (it == h.boxes.end()) return nullptr;
  recent_slot(box) = it->second;
  return it->second;
}

// The record of BOX, or null when it is no box of a Pd object.
nb_box *record_of(const h_box *box) {
  nb_box *b = recent_slot(box);
  return b && b->box == box ? b : find_record(box);
}

void write_message(char *out, size_t size, const std::string &text) {
  if (!out || size == 0) return;
  std::snprintf(out, size, "%s", text.c_str());
}

bool is_saved(const host::AttrInfo &info) {
  const std::vector<h_atom> *save = host::attr_meta(info.attr, common_symbols_gettable()->s_save);
  return save && !save->empty() && atom_getlong(&save->front()) != 0;
}

// The facts of the class registered as NAME, gathered on first use; null when there is
// no such class.
ClassFacts *facts_of(h_symbol *name) {
  Host &h = state();
  auto found = h.classes.find(name);
  if (found != h.classes.end()) return &found->second;
  h_class *cls = class_findbyname(common_symbols_gettable()->s_box, name);
  if (!cls) return nullptr;
  ClassFacts &f = h.classes[name];
  f.cls = cls;
  for (const host::AttrInfo &info : host::class_attributes(cls)) {
    f.attributes.emplace(info.name, info);
    if (is_saved(info)) f.saved.push_back(info.name);
  }
  const h_common_symbols *cs = common_symbols_gettable();
  const host::MethodInfo *on_int = host::class_method(cls, cs->s_int);
  const host::MethodInfo *on_float = host::class_method(cls, cs->s_float);
  f.numbers_by_value =
      on_int && on_int->code == ARG_LONG && on_float && on_float->code == ARG_FLOAT;
  return &f;
}

// ---- Atoms and creation arguments -----------------------------------------------------

// A symbol "(TEXT)" whose TEXT reads as a number stands for that number: Pd's patch
// text keeps six significant digits of a float, so the Pd half writes numbers that need
// more in this form, and a user may type it for an exact value.
bool exact_number(const char *text, h_atom &out) {
  const size_t n = std::strlen(text);
  if (n < 3 || text[0] != '(' || text[n - 1] != ')') return false;
  const host::Word word{std::string(text + 1, n - 2), false};
  const h_atom a = host::word_atom(word);
  if (a.a_type != ATOM_LONG && a.a_type != ATOM_FLOAT) return false;
  out = a;
  return true;
}

h_atom host_atom(const nb_atom &a) {
  switch (a.type) {
    case NB_LONG:
      return host::long_atom(a.w.l);
    case NB_FLOAT:
      return host::float_atom(a.w.f);
    default: {
      const char *text = a.w.s ? a.w.s : "";
      h_atom number;
      if (exact_number(text, number)) return number;
      return host::sym_atom(text);
    }
  }
}

std::vector<h_atom> host_atoms(int argc, const nb_atom *argv) {
  std::vector<h_atom> atoms;
  atoms.reserve(argc > 0 ? static_cast<size_t>(argc) : 0);
  for (int i = 0; i < argc; ++i) atoms.push_back(host_atom(argv[i]));
  return atoms;
}

nb_atom bridge_atom(const h_atom &a) {
  nb_atom out{};
  switch (a.a_type) {
    case ATOM_LONG:
      out.type = NB_LONG;
      out.w.l = a.a_w.w_long;
      break;
    case ATOM_FLOAT:
      out.type = NB_FLOAT;
      out.w.f = a.a_w.w_float;
      break;
    case ATOM_SYM:
      out.type = NB_SYMBOL;
      out.w.s = atom_getsym(&a)->s_name;
      break;
    default:  // nothing a Pd atom can carry
      out.type = NB_SYMBOL;
      out.w.s = "";
  }
  return out;
}

bool is_key(const nb_atom &a) {
  return a.type == NB_SYMBOL && a.w.s && a.w.s[0] == '@' && a.w.s[1] != '\0';
}

bool is_number(const h_atom &a) {
  return a.a_type == ATOM_LONG || a.a_type == ATOM_FLOAT;
}

bool has_meta(const host::AttrInfo &info, const char *meta, const char *text) {
  const std::vector<h_atom> *value = host::attr_meta(info.attr, gensym(meta));
  return value && !value->empty() && value->front().a_type == ATOM_SYM &&
         std::strcmp(atom_getsym(&value->front())->s_name, text) == 0;
}

// What is wrong with VALUES as a setting of the attribute INFO, or empty when the
// attribute's setter may have them: numbers where it holds numbers, as many as it holds
// (a colour takes 3 or 4), a limit a number or its "no limit" symbol. A setter handed
// something else would read it as 0 (a colour "foo" would turn black).
std::string setting_problem(const host::AttrInfo &info, const std::vector<h_atom> &values) {
  const h_common_symbols *cs = common_symbols_gettable();
  std::string expected;
  bool ok = true;
  if (info.type == cs->s_char || info.type == cs->s_long || info.type == cs->s_float64) {
    const bool colour = info.size == 4 && has_meta(info, "style", "rgba");
    const size_t n = info.size > 0 ? static_cast<size_t>(info.size) : 1;
    expected = colour ? "3 or 4 numbers" : n == 1 ? "a number" : std::to_string(n) + " numbers";
    ok = colour ? values.size() == 3 || values.size() == 4 : values.size() == n;
    for (const h_atom &a : values) ok = ok && is_number(a);
  } else if (info.type == cs->s_atom) {
    const std::vector<h_atom> *fallback = host::attr_meta(info.attr, cs->s_default);
    h_symbol *none = fallback && fallback->size() == 1 && fallback->front().a_type == ATOM_SYM
                         ? atom_getsym(&fallback->front())
                         : nullptr;
    expected = none ? std::string("a number or ") + none->s_name : "a number";
    ok = values.size() == 1 &&
         (is_number(values.front()) ||
          (none && values.front().a_type == ATOM_SYM && atom_getsym(&values.front()) == none));
  } else if (info.type == cs->s_symbol) {
    expected = "a name";
    ok = values.size() == 1 && values.front().a_type == ATOM_SYM;
  }
  if (ok) return "";
  const std::string given =
      values.empty() ? "nothing" : "'" + host::atoms_text(values.data(), values.size()) + "'";
  return std::string(info.name->s_name) + ": expects " + expected + ", got " + given;
}

void add_problem(std::string &problems, const std::string &problem) {
  problems += (problems.empty() ? "" : "\n") + problem;
}

// The creation dictionary of "@name value ..." arguments, with Pd's defaults for what
// they leave out. Names the class does not have and values it cannot take are left out,
// each named on a line of WARNING.
h_dictionary *attribute_dictionary(const ClassFacts &facts, int argc, const nb_atom *argv,
                                   std::string &warning) {
  h_dictionary *d = dictionary_new();
  std::unordered_set<h_symbol *> given;
  for (int i = 0; i < argc;) {
    h_symbol *key = gensym(argv[i].w.s + 1);
    int end = i + 1;
    while (end < argc && !is_key(argv[end])) ++end;
    const std::vector<h_atom> values = host_atoms(end - i - 1, argv + i + 1);
    const auto info = facts.attributes.find(key);
    std::string problem;
    if (info == facts.attributes.end()) {
      add_problem(warning, std::string("no attribute @") + key->s_name);
    } else if (values.empty()) {
      add_problem(warning, std::string("@") + key->s_name + " needs a value");
    } else if (!(problem = setting_problem(info->second, values)).empty()) {
      add_problem(warning, problem);
    } else {
      dictionary_appendatoms(d, key, static_cast<int64_t>(values.size()), values.data());
      given.insert(key);
    }
    i = end;
  }
  for (const Default &def : pd_defaults()) {
    h_symbol *key = gensym(def.name);
    if (given.count(key) || !facts.attributes.count(key)) continue;
    dictionary_appendatoms(d, key, static_cast<int64_t>(def.value.size()), def.value.data());
  }
  return d;
}

// The defaults' box of a class, made on first use.
h_box *reference_box(ClassFacts &facts, h_symbol *classname) {
  if (facts.reference) return facts.reference;
  std::string warning, error;
  h_dictionary *d = attribute_dictionary(facts, 0, nullptr, warning);
  facts.reference = state().reference.create(classname->s_name, classname, d, error);
  return facts.reference;
}

bool same_atoms(const std::vector<h_atom> &a, const std::vector<h_atom> &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].a_type != b[i].a_type) return false;
    switch (a[i].a_type) {
      case ATOM_LONG:
        if (a[i].a_w.w_long != b[i].a_w.w_long) return false;
        break;
      case ATOM_FLOAT: {
        const double x = a[i].a_w.w_float, y = b[i].a_w.w_float;
        if (!(x == y || (std::isnan(x) && std::isnan(y)))) return false;
        if (x == 0 && y == 0 && std::signbit(x) != std::signbit(y)) return false;
        break;
      }
      case ATOM_SYM:
        if (atom_getsym(&a[i]) != atom_getsym(&b[i])) return false;
        break;
      default:
        break;
    }
  }
  return true;
}

// ---- The table's functions --------------------------------------------------------------

nb_box *box_new(void *owner, const char *classname, int argc, const nb_atom *argv, char *warning,
                char *error, size_t size) {
  write_message(warning, size, "");
  try {
    Host &h = state();
    h_symbol *name = gensym(classname ? classname : "");
    ClassFacts *facts = facts_of(name);
    if (!facts) {
      write_message(error, size, std::string("no class ") + name->s_name);
      return nullptr;
    }
    auto *b = new nb_box;
    b->owner = owner;
    b->classname = name;
    b->number_by_value = facts->numbers_by_value;
    b->id = "pd" + std::to_string(h.next_id++);
    std::string problem, notes;
    h.creating = true;
    if (argc == 0 || is_key(argv[0])) {
      b->box =
          h.patcher.create(b->id, name, attribute_dictionary(*facts, argc, argv, notes), problem);
    } else {
      std::vector<h_atom> atoms = host_atoms(argc, argv);
      b->box = h.patcher.create_legacy(b->id, name, static_cast<int64_t>(atoms.size()),
                                       atoms.data(), problem);
    }
    h.creating = false;
    if (!b->box) {
      write_message(error, size, problem);
      delete b;
      return nullptr;
    }
    h.boxes[b->box] = b;
    // The numbers of the left outlet go to the Pd half in one call each, the rest through
    // the listener.
    host::NumberTap tap;
    tap.on_int = h.calls.send_int;
    tap.on_float = h.calls.send_float;
    tap.context = owner;
    host::tap_numbers(b->box, 0, &tap);
    write_message(warning, size, notes);
    return b;
  } catch (const std::exception &e) {
    write_message(error, size, e.what());
    return nullptr;
  }
}

void listen(bool redraws);

void box_shown(nb_box *b, int shown) {
  if (b->shown == (shown != 0)) return;
  b->shown = shown != 0;
  Host &h = state();
  h.shown += b->shown ? 1 : -1;
  // Redraw requests are heard only while some box is shown, as Pd draws nothing of a
  // canvas that is not: a box marked meanwhile is painted afresh when it is shown.
  if (h.shown == (b->shown ? 1 : 0)) listen(h.shown > 0);
}

void box_free(nb_box *b) {
  if (!b) return;
  Host &h = state();
  if (recent_slot(b->box) == b) recent_slot(b->box) = nullptr;
  box_shown(b, 0);
  h.boxes.erase(b->box);
  h.patcher.remove(b->id);
  delete b;
}

// The atom of a Pd number for the host, in A, and its selector: "int" when it is a whole
// number within 64 bits, else "float".
h_symbol *number_atom(double f, h_atom &a) {
  const Host &h = state();
  // 2^63 is exact as a double; within it the conversion to 64 bits is defined, and a
  // whole number converts back unchanged.
  if (f >= -9223372036854775808.0 && f < 9223372036854775808.0) {
    const auto n = static_cast<int64_t>(f);
    if (static_cast<double>(n) == f) {
      a.a_type = ATOM_LONG;
      a.a_w.w_long = n;
      return h.s_int;
    }
  }
  a.a_type = ATOM_FLOAT;
  a.a_w.w_float = f;
  return h.s_float;
}

void box_number(nb_box *b, double f) {
  if (b->number_by_value) {
    // The box's method gets the number itself, so the atom may live in the record, which
    // lets the call into the host be the last act here and keep no stack frame: a number
    // passing a chain of boxes nests a call per box, and shallower nesting is faster.
    h_symbol *s = number_atom(f, b->number);
    object_method_typed(b->box, s, 1, &b->number, nullptr);
    return;
  }
  h_atom a;
  h_symbol *s = number_atom(f, a);
  object_method_typed(b->box, s, 1, &a, nullptr);
}

nb_numbers box_numbers(nb_box *b, void **object) {
  *object = b->box;
  nb_numbers n{};
  if (const host::NumberMethods *m = host::number_methods(host::box_class(b->box))) {
    n.on_int = m->on_int;
    n.on_float = m->on_float;
  }
  return n;
}

void box_bang(nb_box *b) {
  object_method_typed(b->box, state().s_bang, 0, nullptr, nullptr);
}

int box_message(nb_box *b, const char *selector, int argc, const nb_atom *argv, char *error,
                size_t size) {
  try {
    h_symbol *s = gensym(selector ? selector : "");
    std::vector<h_atom> atoms = host_atoms(argc, argv);
    std::string problem;
    ClassFacts *facts = facts_of(b->classname);
    if (facts && !facts->attributes.count(s) && host::class_method(facts->cls, s) == nullptr) {
      // An attribute the class has gained since its facts were gathered: gathered
      // again, with the defaults' box made before.
      h_box *reference = facts->reference;
      state().classes.erase(b->classname);
      facts = facts_of(b->classname);
      if (facts) facts->reference = reference;
    }
    const host::AttrInfo *info = nullptr;
    if (facts) {
      const auto found = facts->attributes.find(s);
      if (found != facts->attributes.end()) info = &found->second;
    }
    if (info) {
      problem = setting_problem(*info, atoms);
      if (!problem.empty()) {
        write_message(error, size, problem);
        return 0;
      }
      if (host::set_attribute(b->box, s, static_cast<int64_t>(atoms.size()), atoms.data(), problem))
        return 1;
      write_message(error, size, problem);
      return 0;
    }
    const host::MethodInfo *m = host::class_method(host::box_class(b->box), s);
    if (!m || m->code == ARG_DIRECT) {
      write_message(error, size, std::string("no method for '") + s->s_name + "'");
      return 0;
    }
    if (host::send_message(b->box, s, static_cast<int64_t>(atoms.size()), atoms.data(), problem))
      return 1;
    write_message(error, size, problem);
    return 0;
  } catch (const std::exception &e) {
    write_message(error, size, e.what());
    return 0;
  }
}

// "@name value ..." of each attribute of NAMES, in the Host's answer buffer.
void write_settings(nb_box *b, const std::vector<h_symbol *> &names) {
  Host &h = state();
  std::string error;
  for (h_symbol *name : names) {
    std::vector<h_atom> value;
    if (!host::get_attribute(b->box, name, value, error)) continue;
    nb_atom key{};
    key.type = NB_SYMBOL;
    key.w.s = gensym(("@" + std::string(name->s_name)).c_str())->s_name;
    h.saved.push_back(key);
    for (const h_atom &a : value) h.saved.push_back(bridge_atom(a));
  }
}

int box_saved(nb_box *b, const nb_atom **argv) {
  Host &h = state();
  h.saved.clear();
  *argv = nullptr;
  try {
    ClassFacts *facts = facts_of(b->classname);
    h_box *reference = facts ? reference_box(*facts, b->classname) : nullptr;
    if (!reference) return 0;
    std::string error;
    std::vector<h_symbol *> names;
    for (h_symbol *name : facts->saved) {
      std::vector<h_atom> value, standard;
      if (!host::get_attribute(b->box, name, value, error)) continue;
      if (host::get_attribute(reference, name, standard, error) && same_atoms(value, standard))
        continue;
      names.push_back(name);
    }
    write_settings(b, names);
  } catch (const std::exception &) {
    h.saved.clear();
  }
  *argv = h.saved.data();
  return static_cast<int>(h.saved.size());
}

int box_changed(nb_box *b, const nb_atom **argv) {
  Host &h = state();
  h.saved.clear();
  *argv = nullptr;
  try {
    ClassFacts *facts = facts_of(b->classname);
    if (!facts) return 0;
    std::vector<h_symbol *> names;
    for (h_symbol *name : facts->saved)
      if (std::find(b->changed.begin(), b->changed.end(), name) != b->changed.end())
        names.push_back(name);
    write_settings(b, names);
  } catch (const std::exception &) {
    h.saved.clear();
  }
  *argv = h.saved.data();
  return static_cast<int>(h.saved.size());
}

// The attribute that a set of NAME sets: NAME's own, or the one an alias stands for.
h_symbol *attribute_set_by(const ClassFacts &facts, h_symbol *name) {
  const auto info = facts.attributes.find(name);
  if (info == facts.attributes.end()) return nullptr;
  for (int hops = 0; hops < 8; ++hops) {
    const std::vector<h_atom> *alias = host::attr_meta(info->second.attr, gensym("alias"));
    if (!alias || alias->empty() || alias->front().a_type != ATOM_SYM) break;
    const auto target = facts.attributes.find(atom_getsym(&alias->front()));
    if (target == facts.attributes.end() || target->first == name) break;
    name = target->first;
  }
  return name;
}

int box_setting_changed(nb_box *b, const char *name) {
  ClassFacts *facts = facts_of(b->classname);
  h_symbol *attr = facts ? attribute_set_by(*facts, gensym(name ? name : "")) : nullptr;
  if (!attr) return -1;
  return std::find(b->changed.begin(), b->changed.end(), attr) != b->changed.end() ? 1 : 0;
}

// The value of ROW as the dialog shows it.
std::string sheet_value(const host::SheetRow &row, const std::vector<h_atom> &value) {
  using Editor = host::SheetRow::Editor;
  if (row.editor == Editor::kMenu || row.editor == Editor::kCheckbox)
    return std::to_string(value.empty() ? 0 : atom_getlong(&value.front()));
  if (row.none && value.size() == 1 && value.front().a_type == ATOM_SYM &&
      atom_getsym(&value.front()) == row.none)
    return "";
  if (value.size() == 1 && value.front().a_type == ATOM_SYM)
    return atom_getsym(&value.front())->s_name;  // a name as it is, unquoted
  return host::atoms_text(value.data(), value.size());
}

int box_sheet(nb_box *b, const nb_row **rows) {
  Host &h = state();
  h.sheet.clear();
  h.sheet_texts.clear();
  h.sheet_choices.clear();
  *rows = nullptr;
  try {
    const std::vector<host::SheetGroup> groups = host::attribute_sheet(host::box_class(b->box));
    size_t n = 0;
    for (const host::SheetGroup &g : groups) n += g.rows.size();
    // Every text the rows point to lives in these, which grow no more once filled.
    h.sheet_texts.reserve(2 * n + groups.size());
    h.sheet_choices.reserve(n);
    std::string error;
    for (const host::SheetGroup &g : groups) {
      h.sheet_texts.push_back(g.category);
      const char *category = h.sheet_texts.back().c_str();
      for (const host::SheetRow &row : g.rows) {
        std::vector<h_atom> value;
        if (!host::get_attribute(b->box, row.info.name, value, error)) continue;
        nb_row out{};
        out.category = category;
        out.name = row.info.name->s_name;
        h.sheet_texts.push_back(row.label);
        out.label = h.sheet_texts.back().c_str();
        h.sheet_texts.push_back(sheet_value(row, value));
        out.value = h.sheet_texts.back().c_str();
        using Editor = host::SheetRow::Editor;
        out.editor = row.editor == Editor::kMenu                                   ? NB_EDIT_MENU
                     : row.editor == Editor::kCheckbox                             ? NB_EDIT_CHECK
                     : row.editor == Editor::kColour                               ? NB_EDIT_COLOUR
                     : row.editor == Editor::kNumbers && value.size() == row.count ? NB_EDIT_NUMBERS
                                                                                   : NB_EDIT_TEXT;
        out.count = static_cast<int>(row.count);
        out.whole = row.whole ? 1 : 0;
        h.sheet_choices.emplace_back();
        for (const std::string &c : row.choices)
          h.sheet_choices.back().push_back(gensym(c.c_str())->s_name);
        out.nchoices = static_cast<int>(row.choices.size());
        out.choices = h.sheet_choices.back().data();
        out.none = row.none ? row.none->s_name : nullptr;
        h.sheet.push_back(out);
      }
    }
  } catch (const std::exception &) {
    h.sheet.clear();
  }
  *rows = h.sheet.data();
  return static_cast<int>(h.sheet.size());
}

void box_follow_font(nb_box *b, double size) {
  const std::vector<h_symbol *> changed = b->changed;
  std::vector<h_atom> now;
  std::string error;
  h_symbol *s_fontsize = gensym("fontsize");
  if (host::get_attribute(b->box, s_fontsize, now, error) && now.size() == 1 &&
      atom_getfloat(&now.front()) == size)
    return;
  h_atom a = host::float_atom(size);
  host::set_attribute(b->box, s_fontsize, 1, &a, error);
  host::View &view = state().patcher.current_view();
  view.propose_rect(b->box, view.rect(b->box));
  b->changed = changed;
}

void box_size(nb_box *b, double *width, double *height) {
  const h_rect r = state().patcher.current_view().rect(b->box);
  *width = r.width;
  *height = r.height;
}

void box_resize(nb_box *b, double width) {
  host::View &view = state().patcher.current_view();
  h_rect r = view.rect(b->box);
  r.width = width;
  view.propose_rect(b->box, r);
}

int box_needs_paint(nb_box *b) {
  return host::box_needs_paint(b->box) ? 1 : 0;
}

cairo_status_t append_png(void *closure, const unsigned char *data, unsigned int length) {
  static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// SURFACE as PNG in base64, in the Host's answer; null when it cannot be written.
const char *png_of(cairo_surface_t *surface) {
  Host &h = state();
  std::string bytes;
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_write_to_png_stream(surface, append_png, &bytes) != CAIRO_STATUS_SUCCESS)
    return nullptr;
  gchar *text = g_base64_encode(reinterpret_cast<const guchar *>(bytes.data()), bytes.size());
  h.png = text;
  g_free(text);
  return h.png.c_str();
}

const char *box_png(nb_box *b, double scale, int *width, int *height) {
  Host &h = state();
  try {
    cairo_surface_t *surface = h.patcher.current_view().paint_box(b->box, scale);
    if (!surface) return nullptr;
    *width = cairo_image_surface_get_width(surface);
    *height = cairo_image_surface_get_height(surface);
    const char *png = png_of(surface);
    cairo_surface_destroy(surface);
    return png;
  } catch (const std::exception &) {
    return nullptr;
  }
}

const unsigned char *box_pixels(nb_box *b, double scale, int *width, int *height, int *stride) {
  Host &h = state();
  if (h.painted) cairo_surface_destroy(h.painted);
  h.painted = nullptr;
  try {
    h.painted = h.patcher.current_view().paint_box(b->box, scale);
    if (!h.painted || cairo_surface_status(h.painted) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_surface_flush(h.painted);
    *width = cairo_image_surface_get_width(h.painted);
    *height = cairo_image_surface_get_height(h.painted);
    *stride = cairo_image_surface_get_stride(h.painted);
    return cairo_image_surface_get_data(h.painted);
  } catch (const std::exception &) {
    return nullptr;
  }
}

const char *last_png() {
  Host &h = state();
  return h.painted ? png_of(h.painted) : nullptr;
}

void box_press(nb_box *b, double x, double y, int mods) {
  host::View &view = state().patcher.current_view();
  if (view.focused() != b->box) view.focus(b->box);
  b->press = {x, y};
  view.mouse_down(b->box, b->press, mods);
}

void box_drag(nb_box *b, double dx, double dy, int mods) {
  state().patcher.current_view().mouse_drag(b->box, {dx, dy}, mods);
}

void box_release(nb_box *b, int mods) {
  state().patcher.current_view().mouse_up(b->box, b->press, mods);
}

void focus(nb_box *b) {
  state().patcher.current_view().focus(b ? b->box : nullptr);
}

nb_box *focused() {
  h_box *box = state().patcher.current_view().focused();
  return box ? record_of(box) : nullptr;
}

void *owner(nb_box *b) {
  return b ? b->owner : nullptr;
}

void box_key(nb_box *b, int key, int mods, int textchar) {
  state().patcher.current_view().key(b->box, key, mods, textchar);
}

void service() {
  host::service_tasks();
}

// What BOX sent, any message: converted for the Pd half.
[[gnu::noinline]] void send_any(const h_box *box, int index, h_symbol *selector, int64_t ac,
                                const h_atom *av) {
  const nb_box *b = record_of(box);
  if (!b) return;
  const Host &h = state();
  const nb_pd_calls &calls = h.calls;
  if (selector == h.s_int && ac > 0) {
    // A Pd float carries a whole number exactly only up to its mantissa's width.
    calls.send_number(b->owner, index, static_cast<double>(atom_getlong(av)));
  } else if (selector == h.s_float && ac > 0) {
    calls.send_number(b->owner, index, atom_getfloat(av));
  } else if (selector == h.s_bang) {
    calls.send_bang(b->owner, index);
  } else {
    std::vector<nb_atom> atoms;
    for (int64_t i = 0; i < ac; ++i) atoms.push_back(bridge_atom(av[i]));
    calls.send_message(b->owner, index, selector->s_name, static_cast<int>(atoms.size()),
                       atoms.data());
  }
}

// What the boxes send, to their owners in Pd, and their redraw requests when REDRAWS.
// Every number a box sends passes here first: a number of a box found among the recent
// records goes straight to the Pd half, in a few instructions and no stack frame of its
// own; everything else takes the general way.
void listen(bool redraws) {
  host::Listener l;
  l.outlet = [](h_box *box, int index, h_symbol *selector, int64_t ac, const h_atom *av) {
    const Host &h = state();
    const nb_box *b = recent_slot(box);
    if (b && b->box == box && ac > 0) {
      if (selector == h.s_int && av->a_type == ATOM_LONG) {
        h.calls.send_number(b->owner, index, static_cast<double>(av->a_w.w_long));
        return;
      }
      if (selector == h.s_float && av->a_type == ATOM_FLOAT) {
        h.calls.send_number(b->owner, index, av->a_w.w_float);
        return;
      }
    }
    send_any(box, index, selector, ac, av);
  };
  l.attr_changed = [](h_box *box, h_symbol *name) {
    if (state().creating) return;
    nb_box *b = record_of(box);
    if (b && std::find(b->changed.begin(), b->changed.end(), name) == b->changed.end())
      b->changed.push_back(name);
  };
  if (redraws) {
    l.redraw = [](h_box *box) {
      nb_box *b = record_of(box);
      if (b && b->shown) state().calls.redraw(b->owner);
    };
  }
  host::set_listener(std::move(l));
}

}  // namespace

// ---- The entry point ----------------------------------------------------------------------

extern "C" __attribute__((visibility("default"))) const nb_host *number_host_open(
    const char *plugin_path, const nb_pd_calls *calls, char *error, size_t size) {
  host::init();
  if (!the_host) the_host = new Host;
  Host &h = state();
  if (h.table.abi == NB_ABI_VERSION) return &h.table;
  if (!calls || !calls->send_number || !calls->send_bang || !calls->send_message ||
      !calls->redraw || !calls->send_int || !calls->send_float) {
    write_message(error, size, "the Pd half gave no calls");
    return nullptr;
  }
  try {
    std::string problem;
    if (!host::load_plugin(plugin_path ? plugin_path : "", problem)) {
      write_message(error, size, problem);
      return nullptr;
    }
    if (!facts_of(gensym("number"))) {
      write_message(error, size, std::string(plugin_path) + " registers no class 'number'");
      return nullptr;
    }
  } catch (const std::exception &e) {
    write_message(error, size, e.what());
    return nullptr;
  }
  h.calls = *calls;
  const h_common_symbols *cs = common_symbols_gettable();
  h.s_int = cs->s_int;
  h.s_float = cs->s_float;
  h.s_bang = cs->s_bang;
  listen(false);
  nb_host &t = h.table;
  t.box_new = box_new;
  t.box_free = box_free;
  t.box_shown = box_shown;
  t.box_number = box_number;
  t.box_numbers = box_numbers;
  t.box_bang = box_bang;
  t.box_message = box_message;
  t.box_saved = box_saved;
  t.box_changed = box_changed;
  t.box_setting_changed = box_setting_changed;
  t.box_follow_font = box_follow_font;
  t.box_sheet = box_sheet;
  t.box_size = box_size;
  t.box_resize = box_resize;
  t.box_needs_paint = box_needs_paint;
  t.box_png = box_png;
  t.box_pixels = box_pixels;
  t.last_png = last_png;
  t.box_press = box_press;
  t.box_drag = box_drag;
  t.box_release = box_release;
  t.focus = focus;
  t.focused = focused;
  t.owner = owner;
  t.box_key = box_key;
  t.service = service;
  t.abi = NB_ABI_VERSION;
  return &t;
}
