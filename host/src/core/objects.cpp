// Classes and objects: class_new and methods, class extras, allocation and the host
// record of every object, host object classes implemented in C++, dispatch by name
// (object_method_imp, object_method_typed, send_message), notifications and the
// program's listener.
//
// Sections: the host record of objects and the listener; classes; objects; dispatch; the
// C++ interface.
#include <cstdarg>
#include <cstdlib>
#include <unordered_set>

#include "core/core.hpp"

namespace host::detail {
namespace {

std::unordered_set<const void *> &live_objects() {
  static auto *s = new std::unordered_set<const void *>;
  return *s;
}

const void *&live_slot(const void *x) {
  return live_object_cache[live_object_slot(x)];
}

h_class *method_class() {
  static h_class *c = host_class_new("method", HostClassOps{});
  return c;
}

// Every class and host class made, so that none is ever lost (classes live forever).
std::vector<h_class *> &all_classes() {
  static auto *v = new std::vector<h_class *>;
  return *v;
}

}  // namespace

h_class *host_class_new(const char *name, const HostClassOps &ops) {
  auto *c = new h_class;
  c->name = gensym(name);
  c->host_object = true;
  c->ops = ops;
  all_classes().push_back(c);
  return c;
}

void init_object(h_object *o, h_class *c) {
  if (!o) return;
  o->o_class = c;
  o->o_outlet = nullptr;
  o->o_host = new ObjectData;
  live_objects().insert(o);
  live_slot(o) = o;  // a new object is asked about right away
}

ObjectData &object_data(void *x) {
  auto *o = static_cast<h_object *>(x);
  if (!o->o_host) o->o_host = new ObjectData;
  return *static_cast<ObjectData *>(o->o_host);
}

constinit std::array<const void *, kLiveObjectCacheSize> live_object_cache =
    empty_live_cache<kLiveObjectCacheSize>();
constinit std::array<const void *, kLiveObjectCacheSize> live_box_cache =
    empty_live_cache<kLiveObjectCacheSize>();

bool is_live_object_slow(const void *x) {
  if (!x || live_objects().count(x) == 0) return false;
  live_slot(x) = x;
  return true;
}

std::vector<std::pair<h_symbol *, int>> char_flags(const void *x) {
  std::vector<std::pair<h_symbol *, int>> out;
  if (!is_live_object(x)) return out;
  const auto *d = static_cast<const ObjectData *>(static_cast<const h_object *>(x)->o_host);
  if (!d) return out;
  for (const auto &[name, c] : d->char_flags) out.emplace_back(name, c);
  return out;
}

bool char_flag(const void *x, h_symbol *name, char *value) {
  if (!is_live_object(x)) return false;
  const auto *d = static_cast<const ObjectData *>(static_cast<const h_object *>(x)->o_host);
  if (!d) return false;
  for (const auto &[n, c] : d->char_flags) {
    if (n != name) continue;
    if (value) *value = c;
    return true;
  }
  return false;
}

MethodObject *find_method(h_class *c, h_symbol *name) {
  if (!c || !name) return nullptr;
  const auto it = c->by_name.find(name);
  return it == c->by_name.end() ? nullptr : it->second;
}

namespace {

// The symbols of the resolved messages, fetched once: dispatch compares with them (the
// number messages' own copies are read without going through the table).
const h_common_symbols &cs = common();
h_symbol *const s_anything = gensym("anything");
h_symbol *const s_int_message = cs.s_int;
h_symbol *const s_float_message = cs.s_float;
h_symbol *const s_modified_message = cs.s_modified;

// The message method NAME of C as a slot: none when C has none or only a direct one.
Slot method_slot(h_class *c, h_symbol *name) {
  const MethodObject *m = find_method(c, name);
  if (!m || m->info.code == ARG_DIRECT) return Slot{};
  return Slot{m->info.fn, m->info.code, name};
}

// Fills C's slots from its methods. A number reaches "int" or "float", the other one's
// when the class has only that (under that one's name).
void resolve_slots(h_class *c) {
  Slots &s = c->slots;
  s.on_int = method_slot(c, cs.s_int);
  s.on_float = method_slot(c, cs.s_float);
  s.on_bang = method_slot(c, cs.s_bang);
  s.on_list = method_slot(c, cs.s_list);
  s.on_anything = method_slot(c, s_anything);
  s.own.on_int = s.on_int.code == ARG_LONG ? reinterpret_cast<h_method_long>(s.on_int.fn) : nullptr;
  s.own.on_float =
      s.on_float.code == ARG_FLOAT ? reinterpret_cast<h_method_float>(s.on_float.fn) : nullptr;
  if (s.on_int.code == kNoMethod && s.on_float.code != kNoMethod)
    s.on_int = s.on_float;
  else if (s.on_float.code == kNoMethod && s.on_int.code != kNoMethod)
    s.on_float = s.on_int;
}

}  // namespace

const Slot *common_slot(const h_class *c, const h_symbol *s) {
  const Slots &slots = c->slots;
  if (s == cs.s_int) return &slots.on_int;
  if (s == cs.s_float) return &slots.on_float;
  if (s == cs.s_bang) return &slots.on_bang;
  if (s == cs.s_list) return &slots.on_list;
  if (s == s_anything) return &slots.on_anything;
  return nullptr;
}

// The attribute list of object X for object_addattr_parse: a method object keeps its
// own in its MethodInfo, every other object in its host record.
std::vector<host::MetaValue> &object_attrs(void *x) {
  auto *o = static_cast<h_object *>(x);
  if (o->o_class == method_class()) return reinterpret_cast<MethodObject *>(o)->info.attrs;
  return object_data(x).attrs;
}

Listener &listener() {
  static auto *l = new Listener;
  return *l;
}

bool hearing_outlets = false;
bool hearing_modified = false;
bool hearing_redraw = false;

void tell_redraw(h_box *box) {
  listener().redraw(box);
}

void tell_modified(h_box *box) {
  listener().modified(box);
}

}  // namespace host::detail

using namespace host::detail;

// ---- Classes -------------------------------------------------------------------------

namespace {

// The selectors the host calls on a box directly, each through a shape of its own: a
// method of one of these names registered with another code is never called.
bool is_direct_selector(std::string_view name) {
  static constexpr std::string_view kDirect[] = {
      "paint",  "oksize",     "notify",      "mousedown", "mousedragdelta", "mouseup",
      "key",    "keyfilter",  "focusgained", "focuslost", "enter",          "tostring",
      "assist", "getvalueof", "setvalueof",  "stdargs"};
  for (std::string_view d : kDirect)
    if (d == name) return true;
  return false;
}

const char *code_name(int64_t code) {
  switch (code) {
    case ARG_NONE:
      return "ARG_NONE";
    case ARG_LONG:
      return "ARG_LONG";
    case ARG_FLOAT:
      return "ARG_FLOAT";
    case ARG_ATOMS:
      return "ARG_ATOMS";
    case ARG_DIRECT:
      return "ARG_DIRECT";
    default:
      return nullptr;
  }
}

std::string code_text(int64_t code) {
  const char *known = code_name(code);
  return known ? std::string(known) : std::to_string(code);
}

}  // namespace

h_class *class_new(const char *name, h_method newfn, h_method freefn, int64_t size, h_method menufn,
                   int64_t argcode) {
  if (!name || !*name) {
    warn_misuse("class_new was given no class name; no class is made");
    return nullptr;
  }
  const std::string called = std::string("class_new(\"") + name + "\"): ";
  if (!newfn) {
    warn_misuse(called + "no creation routine; the class is not made");
    return nullptr;
  }
  if (size < static_cast<int64_t>(sizeof(h_object))) {
    warn_misuse(called + "the record size " + std::to_string(size) +
                " is smaller than the object header it starts with (" +
                std::to_string(sizeof(h_object)) + " bytes); the class is not made");
    return nullptr;
  }
  if (argcode != ARG_ATOMS) {
    warn_misuse(called + "the argument code " + code_text(argcode) +
                " is not one class_new takes: the creation routine is called with ARG_ATOMS "
                "(the name, the count and the atoms); the class is not made");
    return nullptr;
  }
  auto *c = new h_class;
  c->file = loading_file();
  c->name = gensym(name);
  c->size = size;
  c->newfn = newfn;
  c->freefn = freefn;
  c->argcode = argcode;
  h_hashtab *methods = hashtab_new(0);
  hashtab_flags(methods, HASHTAB_FLAG_NOFREE);
  class_extra_store(c, common().s_methods, methods);
  all_classes().push_back(c);
  return c;
}

void class_addflags(h_class *c, int64_t flags) {
  if (c) c->flags |= flags;
}

int64_t class_getflags(const h_class *c) {
  return c ? c->flags : 0;
}

h_err class_addmethod(h_class *c, h_method m, const char *name, ...) {
  if (!c || !m || !name || !*name) return H_ERR_INVALID_PTR;
  // The code list ends with 0; its first entry is the method's code (ARG_NONE being 0,
  // a code-0 method's list is just the terminator).
  va_list ap;
  va_start(ap, name);
  const int code = va_arg(ap, int);
  va_end(ap);
  if (!code_name(code)) {
    warn_misuse(class_text(c) + ": the method '" + name + "' has the argument code " +
                std::to_string(code) +
                ", none of ARG_NONE, ARG_LONG, ARG_FLOAT, ARG_ATOMS and ARG_DIRECT; it is not "
                "added");
    return H_ERR_GENERIC;
  }
  if (code != ARG_DIRECT && is_direct_selector(name))
    warn_misuse(class_text(c) + ": the method '" + name + "' is registered with " +
                code_text(code) + ", but the host calls '" + name +
                "' directly and only as ARG_DIRECT; it will never be called");
  h_symbol *s = gensym(name);
  if (MethodObject *old = find_method(c, s)) {
    old->info.code = code;
    old->info.fn = m;
    resolve_slots(c);
    return H_ERR_NONE;
  }
  auto *mo = new MethodObject;
  init_object(&mo->ob, method_class());
  mo->info = host::MethodInfo{s, code, m, {}};
  c->methods.push_back(mo);
  c->by_name.emplace(s, mo);
  resolve_slots(c);
  if (auto *table = static_cast<h_hashtab *>(class_extra_lookup(c, common().s_methods)))
    hashtab_store(table, s, mo);
  return H_ERR_NONE;
}

h_symbol *class_nameget(const h_class *c) {
  return c ? c->name : nullptr;
}

void *class_extra_lookup(h_class *c, h_symbol *name) {
  if (!c || !name) return nullptr;
  for (const auto &[n, v] : c->extras)
    if (n == name) return v;
  return nullptr;
}

void class_extra_store(h_class *c, h_symbol *name, void *value) {
  if (!c || !name) return;
  for (auto &[n, v] : c->extras) {
    if (n != name) continue;
    v = value;
    return;
  }
  c->extras.emplace_back(name, value);
}

// ---- Objects -------------------------------------------------------------------------

void *object_alloc(h_class *c) {
  if (!c || c->host_object || c->size < static_cast<int64_t>(sizeof(h_object))) return nullptr;
  void *x = std::calloc(1, static_cast<size_t>(c->size));
  if (!x) return nullptr;
  init_object(static_cast<h_object *>(x), c);
  return x;
}

void object_free(void *x) {
  if (!is_live_object(x)) return;
  auto *o = static_cast<h_object *>(x);
  h_class *c = o->o_class;
  if (c && !c->host_object && c->freefn) reinterpret_cast<h_free_method>(c->freefn)(x);
  free_outlets(x);
  delete static_cast<ObjectData *>(o->o_host);
  o->o_host = nullptr;
  if (live_slot(x) == x) live_slot(x) = kEmptySlot;
  if (live_box_slot(x) == x) live_box_slot(x) = kEmptySlot;
  live_objects().erase(x);
  if (c && c->host_object) {
    if (c->ops.destroy) c->ops.destroy(x);
  } else {
    std::free(x);
  }
}

h_class *object_class(const void *x) {
  return x ? static_cast<const h_object *>(x)->o_class : nullptr;
}

h_symbol *object_classname(const void *x) {
  return class_nameget(object_class(x));
}

h_err object_addattr_parse(void *x, const char *name, h_symbol *type, int64_t flags,
                           const char *text) {
  if (!is_live_object(x) || !name || !*name) return H_ERR_INVALID_PTR;
  std::vector<h_atom> value = parse_typed(text, type);
  std::vector<host::MetaValue> &attrs = object_attrs(x);
  h_symbol *s = gensym(name);
  for (auto &mv : attrs) {
    if (mv.name != s) continue;
    mv.value = std::move(value);
    return H_ERR_NONE;
  }
  attrs.push_back(host::MetaValue{s, std::move(value)});
  return H_ERR_NONE;
}

// ---- Dispatch ----------------------------------------------------------------------------

namespace {

int64_t as_int(void *p) {
  return static_cast<int64_t>(reinterpret_cast<intptr_t>(p));
}
void *as_ptr(int64_t n) {
  return reinterpret_cast<void *>(static_cast<intptr_t>(n));
}

// Direct (code 9) methods whose shapes the host knows, called through their exact types.
void *call_direct(void *x, const host::MethodInfo &m, void *a, void *b, void *c, void *d) {
  const std::string_view name = m.name->s_name;
  if (name == "tostring") {
    // a: the buffer, b: its size. Nothing is written without a buffer.
    if (!a || as_int(b) <= 0) return nullptr;
    reinterpret_cast<h_box_tostring_method>(m.fn)(x, static_cast<char *>(a), as_int(b));
  } else if (name == "enter") {
    reinterpret_cast<h_box_enter_method>(m.fn)(x);
  } else if (name == "focusgained" || name == "focuslost") {
    reinterpret_cast<h_box_focus_method>(m.fn)(x, static_cast<h_view *>(a));
  } else if (name == "assist") {
    // a: the box, b: the kind, c: the index, d: a buffer of ASSIST_TEXT_MAX bytes.
    if (!d) return nullptr;
    reinterpret_cast<h_box_assist_method>(m.fn)(x, a, as_int(b), as_int(c), static_cast<char *>(d));
  } else if (name == "getvalueof") {
    if (!a || !b) return nullptr;
    return as_ptr(reinterpret_cast<h_box_getvalueof_method>(m.fn)(x, static_cast<int64_t *>(a),
                                                                  static_cast<h_atom **>(b)));
  } else if (name == "setvalueof") {
    return as_ptr(
        reinterpret_cast<h_box_setvalueof_method>(m.fn)(x, as_int(a), static_cast<h_atom *>(b)));
  } else if (name == "oksize") {
    if (!a) return nullptr;
    return as_ptr(reinterpret_cast<h_box_oksize_method>(m.fn)(x, static_cast<h_rect *>(a)));
  } else if (name == "notify") {
    return as_ptr(reinterpret_cast<h_box_notify_method>(m.fn)(x, static_cast<h_symbol *>(a),
                                                              static_cast<h_symbol *>(b), c, d));
  }
  return nullptr;
}

}  // namespace

void *object_method_imp(void *x, h_symbol *s, void *a, void *b, void *c, void *d) {
  if (!is_live_object(x) || !s) return nullptr;
  h_class *cls = static_cast<h_object *>(x)->o_class;
  if (!cls) return nullptr;
  if (cls->host_object) return cls->ops.imp ? cls->ops.imp(x, s, a, b, c, d) : nullptr;
  const MethodObject *m = find_method(cls, s);
  if (!m) return nullptr;
  const host::MethodInfo &info = m->info;
  switch (info.code) {
    case ARG_NONE:
      reinterpret_cast<h_method_none>(info.fn)(x);
      return nullptr;
    case ARG_LONG:  // a: the integer
      reinterpret_cast<h_method_long>(info.fn)(x, as_int(a));
      return nullptr;
    case ARG_FLOAT:  // a: points to the double
      if (a) reinterpret_cast<h_method_float>(info.fn)(x, *static_cast<const double *>(a));
      return nullptr;
    case ARG_ATOMS:  // a: the count, b: the atoms
      reinterpret_cast<h_method_atoms>(info.fn)(x, s, b ? as_int(a) : 0, static_cast<h_atom *>(b));
      return nullptr;
    case ARG_DIRECT:
      return call_direct(x, info, a, b, c, d);
    default:
      return nullptr;
  }
}

namespace {

[[gnu::noinline]] h_err method_typed_checked(void *x, h_symbol *s, int64_t ac, h_atom *av,
                                             h_atom *rv) {
  if (rv) rv->a_type = ATOM_NOTHING;
  if (!is_live_object(x) || !s) return H_ERR_INVALID_PTR;
  if (ac < 0 || !av) ac = 0;
  h_class *cls = static_cast<h_object *>(x)->o_class;
  if (!cls) return H_ERR_GENERIC;
  if (cls->host_object) return cls->ops.typed ? cls->ops.typed(x, s, ac, av) : h_err{H_ERR_GENERIC};
  // The common messages are called from their slots, as along a cord: a number reaches the
  // other number's method when the class has only that one.
  if (const Slot *slot = common_slot(cls, s)) {
    if (slot->code == kNoMethod) return H_ERR_GENERIC;
    return call_slot(x, *slot, ac, av);
  }
  return host::detail::call_message(x, find_method(cls, s), s, ac, av);
}

}  // namespace

h_err object_method_typed(void *x, h_symbol *s, int64_t ac, h_atom *av, h_atom *rv) {
  // The common case first, in a few instructions and without a stack frame of its own: a
  // number into a live object found in the cache whose class has a method of the number's
  // own type for it. An int's way takes no jump, a float's one.
  if (!is_cached_live(x)) [[unlikely]]
    return method_typed_checked(x, s, ac, av, rv);
  const h_class *cls = static_cast<h_object *>(x)->o_class;
  if (rv || ac <= 0 || !av || !cls) [[unlikely]]
    return method_typed_checked(x, s, ac, av, rv);
  if (s != s_int_message || av->a_type != ATOM_LONG) [[unlikely]] {
    const h_method_float m = cls->slots.own.on_float;
    if (s != s_float_message || av->a_type != ATOM_FLOAT || !m) [[unlikely]]
      return method_typed_checked(x, s, ac, av, rv);
    m(x, av->a_w.w_float);
    return H_ERR_NONE;
  }
  const h_method_long m = cls->slots.own.on_int;
  if (!m) [[unlikely]]
    return method_typed_checked(x, s, ac, av, rv);
  m(x, av->a_w.w_long);
  return H_ERR_NONE;
}

namespace host::detail {

h_err call_message(void *x, const MethodObject *m, h_symbol *s, int64_t ac, h_atom *av) {
  if (!m) return H_ERR_GENERIC;
  if (ac < 0 || !av) ac = 0;
  return call_slot(x, Slot{m->info.fn, m->info.code, s}, ac, av);
}

}  // namespace host::detail

namespace {

[[gnu::noinline]] h_err notify_checked(void *x, h_symbol *msg) {
  if (!is_live_object(x) || !msg) return H_ERR_INVALID_PTR;
  // The host program is every box's one dependent.
  const h_class *c = static_cast<const h_object *>(x)->o_class;
  if (msg == s_modified_message && c && c->is_box) notify_modified(static_cast<h_box *>(x));
  return H_ERR_NONE;
}

}  // namespace

h_err object_notify(void *x, h_symbol *msg, void *data) {
  // Nobody to tell: a live object found in the cache costs a few instructions.
  if (is_cached_live(x)) [[likely]] {
    if (msg && !hearing_modified) [[likely]]
      return H_ERR_NONE;
  }
  return notify_checked(x, msg);
}

// ---- The C++ interface ---------------------------------------------------------------

namespace host {

void set_listener(Listener l) {
  detail::listener() = std::move(l);
  detail::hearing_outlets = static_cast<bool>(detail::listener().outlet);
  detail::hearing_modified = static_cast<bool>(detail::listener().modified);
  detail::hearing_redraw = static_cast<bool>(detail::listener().redraw);
}

const NumberMethods *number_methods(h_class *c) {
  return c && !c->host_object ? &c->slots.own : nullptr;
}

bool send_message(h_box *box, h_symbol *selector, int64_t ac, h_atom *av, std::string &error) {
  if (!is_live_object(box) || !selector) {
    error = "no such box";
    return false;
  }
  h_class *cls = object_class(box);
  const MethodObject *m = find_method(cls, selector);
  const Slot *slot = cls && !cls->host_object ? common_slot(cls, selector) : nullptr;
  if (!m && !(slot && slot->code != kNoMethod)) {  // a number may reach the other number's
    error = std::string("no method ") + selector->s_name;
    return false;
  }
  if (m && m->info.code == ARG_DIRECT) {
    error = std::string(selector->s_name) + " is not a message";
    return false;
  }
  if (object_method_typed(box, selector, ac, av, nullptr) != H_ERR_NONE) {
    error = std::string(selector->s_name) + " is not a message";
    return false;
  }
  return true;
}

}  // namespace host
