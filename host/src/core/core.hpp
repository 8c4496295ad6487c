// The host core's internal records and calls, shared by the host library's own
// files: classes with their methods, extras and attributes, attributes, outlets and
// cords, the per-object host record, host objects implemented in C++ (text fields,
// views, dictionaries...), the listener and the atom helpers. Nothing here is part
// of the plug-in API; plug-ins see only host/include/host/*.h.
//
// How the other host files use it:
//  - A box class: jbox_initclass sets `is_box` on the class. is_box(x) tells whether
//    an object is a box made from such a class.
//  - A host object made in C++ (text field, view): its record starts with an h_object;
//    make one class for the kind with host_class_new (an HostClassOps with the handlers
//    it needs), create each object with `new`, then init_object(&obj->ob, cls). Free it
//    with object_free(obj): the core drops its host record, then calls ops.destroy
//    (which deletes it). object_method_imp on it calls ops.imp; object_method_typed
//    calls ops.typed; object_attr_getobj calls ops.getobj.
//  - object_attr_setchar(x, NAME, c) on any object whose class has no attribute NAME
//    (ops.setchar may claim it first on host objects) records the flag in the object's
//    host record: char_flag(x, NAME, &c) and char_flags(x) read them back (a box's
//    s_opaque, a text field's s_numeric and s_integer).
//  - Outlets: outlet_connect / outlet_disconnect make and remove cords; outlet_at,
//    outlet_count and outlet_index find them; free_outlets(x) frees an object's outlets
//    and removes every cord that ends at x (jbox_free calls it).
//  - listener() is what the host program set with host::set_listener; call its
//    callbacks only when they are set (notify_redraw and friends do the test).
#pragma once

#include <absl/container/inlined_vector.h>

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/embed.hpp"
#include "host/host.h"

// Marks the private parts of an exported class (Patcher::Impl, View::Impl), whose
// members would otherwise be exported with the class.
#define HOST_PRIVATE __attribute__((visibility("hidden")))

// ---- Classes -------------------------------------------------------------------------

namespace host::detail {

// Handlers of a host object class implemented in C++. Every one is optional.
struct HostClassOps {
  // object_method_imp on the object; answers the method's result or null.
  void *(*imp)(void *self, h_symbol *s, void *a, void *b, void *c, void *d) = nullptr;
  // object_method_typed on the object; H_ERR_GENERIC when it has no such message.
  h_err (*typed)(void *self, h_symbol *s, int64_t ac, h_atom *av) = nullptr;
  // object_attr_getobj on the object; null when it has no such attribute.
  void *(*getobj)(void *self, h_symbol *name) = nullptr;
  // object_attr_setchar on the object; true when it took the flag itself (otherwise the
  // flag is recorded in the object's host record).
  bool (*setchar)(void *self, h_symbol *name, char c) = nullptr;
  // Releases the object (object_free calls it last).
  void (*destroy)(void *self) = nullptr;
};

// A method of a class. The method object is a host object, entered in the class extra
// "methods" (a hash table keyed by name); its attributes (object_addattr_parse) are kept
// in `info.attrs`.
struct MethodObject {
  h_object ob;
  host::MethodInfo info;  // name, argument-type code, routine, attributes in order set
};

// A message method resolved for a direct call: its routine, its argument-type code and
// the selector it is called with. `code` is kNoMethod when the class has no such method.
struct Slot {
  h_method fn = nullptr;
  int64_t code = -1;
  h_symbol *selector = nullptr;
};
inline constexpr int64_t kNoMethod = -1;

// The messages a class resolves once (class_addmethod refreshes them): what reaches
// each along a patch cord, so that delivering one needs no lookup by name.
struct Slots {
  Slot on_int, on_float, on_bang, on_list, on_anything;
  // The methods that object_method_typed calls at once for an int or a float: the class's
  // own method of that name taking the number's own type, else null.
  host::NumberMethods own;
};

}  // namespace host::detail

// A class: made by class_new for plug-ins, by host_class_new for host objects.
struct h_class {
  h_symbol *name = nullptr;
  int64_t size = 0;                // instance size in bytes (plug-in classes)
  h_method newfn = nullptr;        // creation routine (an h_new_method)
  h_method freefn = nullptr;       // free routine (an h_free_method), may be null
  int64_t argcode = 0;             // argument-type code of the creation routine
  int64_t flags = 0;               // the class's flags word (class_addflags)
  bool is_box = false;             // set by jbox_initclass
  bool registered = false;         // class_register has run
  bool refused = false;            // a misuse was found in it: class_register refuses it
  std::string file;                // the plug-in file whose ext_main made it; empty: the program
  bool host_object = false;        // a class of host objects (host_class_new)
  host::detail::HostClassOps ops;  // handlers of host object classes
  host::detail::Slots slots;       // "int", "float", "bang", "list", "anything"
  std::vector<host::detail::MethodObject *> methods;  // registration order; owned
  std::unordered_map<h_symbol *, host::detail::MethodObject *> by_name;  // the same
  std::vector<h_attr *> attrs;                          // registration order; owned
  std::vector<std::pair<h_symbol *, void *>> extras;    // class extras in order stored
  std::vector<std::pair<h_symbol *, h_attr *>> sticky;  // meta name -> sticky attribute
};

// ---- Attributes ----------------------------------------------------------------------

// An attribute: a host object (object_method_imp answers getname, gettype, setname,
// setmethod). Fields of the instance record are read and written through `offset`:
// char -> char, long -> int32_t (saturated), float64 -> double, atom -> h_atom,
// symbol -> h_symbol *, object -> void *. An array attribute has `size` items there;
// with a count field (`countoffset` > 0, an int32_t) the items in use are counted.
struct h_attr {
  h_object ob;
  h_symbol *name = nullptr;
  h_symbol *type = nullptr;  // one of the common table's type symbols
  int64_t flags = 0;
  int64_t offset = -1;                // field offset; -1 for an attribute without field
  int64_t size = 0;                   // array items; 0 for a scalar
  int64_t countoffset = 0;            // offset of the array's int32_t count field, 0 fixed
  h_attr_getter getter = nullptr;     // null: read the field (or the constant)
  h_attr_setter setter = nullptr;     // null: write the field
  std::vector<host::MetaValue> meta;  // meta-attributes in the order first set
  std::vector<h_atom> constant;       // the value of an attribute_new_format attribute
  bool clip = false;                  // clip filter (attr_addfilter_clip)
  bool clip_usemin = false, clip_usemax = false;
  double clip_min = 0, clip_max = 0;
  h_attr *alias_of = nullptr;    // style alias: the attribute it stands for
  bool style = false;            // a style attribute (class_attr_setstyle)
  h_symbol *stylemap = nullptr;  // the style entry it takes; null: its own name
  h_class *owner = nullptr;      // the class it was added to
};

namespace host::detail {

// ---- Objects ---------------------------------------------------------------------------

// A patch cord that ends at an object, as the object's host record keeps it.
struct Incoming {
  h_outlet *from;
  int inlet;
  size_t at_outlet;  // its place in the outlet's connections
};

// The cords to one object. Most objects have one at most: it lies in the record itself,
// so making a cord allocates nothing and reads nothing far from the record.
using IncomingList = absl::InlinedVector<Incoming, 1>;

// The host's record of every object (o_host): made by object_alloc and init_object,
// dropped by object_free.
struct ObjectData {
  std::vector<h_symbol *> disabled;                     // attributes disabled here
  std::vector<std::pair<h_symbol *, char>> char_flags;  // flags without an attribute
  std::vector<host::MetaValue> attrs;                   // object_addattr_parse
  IncomingList incoming;                                // the cords to it, in no order
};

// A class of host objects named NAME (for messages only) with OPS. Owned by the host.
h_class *host_class_new(const char *name, const HostClassOps &ops);
// Sets up the header of a host object made in C++ and gives it its host record.
void init_object(h_object *o, h_class *c);
// The host record of X (made on first use for objects that have none). X non-null.
ObjectData &object_data(void *x);
// The attributes X itself carries (object_addattr_parse): a method object's are its
// MethodInfo's. X must be live.
std::vector<host::MetaValue> &object_attrs(void *x);
// Objects confirmed live recently, each in a slot chosen by its address: the message
// path asks about the same few objects again and again, and a hash lookup each time
// would cost more than the message itself. object_free empties an object's slot first.
// An empty slot holds kEmptySlot, an address that is no object's and no null pointer, so
// that a null X needs no test of its own.
inline constexpr char kNoObject = 0;
inline constexpr const void *kEmptySlot = &kNoObject;
template <size_t N>
constexpr std::array<const void *, N> empty_live_cache() {
  std::array<const void *, N> slots{};
  for (const void *&slot : slots) slot = kEmptySlot;
  return slots;
}
inline constexpr size_t kLiveObjectCacheSize = 1024;
extern std::array<const void *, kLiveObjectCacheSize> live_object_cache;
inline size_t live_object_slot(const void *x) {
  return (reinterpret_cast<uintptr_t>(x) >> 4) & (kLiveObjectCacheSize - 1);
}
// Whether X is live, for an X not in the cache (it enters the cache when it is).
[[gnu::noinline]] bool is_live_object_slow(const void *x);

// True when X is a live object found in the cache (false says nothing).
inline bool is_cached_live(const void *x) {
  return live_object_cache[live_object_slot(x)] == x;
}
// True when X is a live object made by object_alloc or init_object.
inline bool is_live_object(const void *x) {
  return is_cached_live(x) || is_live_object_slow(x);
}
// Boxes confirmed live and holding their host state, in slots as the cache above: each
// box asks for a redraw at every change of what it shows. A box enters at its first
// request and leaves when jbox_free drops its state or object_free frees it.
extern std::array<const void *, kLiveObjectCacheSize> live_box_cache;
inline const void *&live_box_slot(const void *x) {
  return live_box_cache[live_object_slot(x)];
}
// True when X is a box made from a box class (jbox_initclass).
inline bool is_box(const void *x) {
  if (!is_live_object(x)) return false;
  const h_class *c = static_cast<const h_object *>(x)->o_class;
  return c && c->is_box;
}

// Char flags recorded on X (not class attributes), in the order first set.
std::vector<std::pair<h_symbol *, int>> char_flags(const void *x);
// True and *value set when flag NAME was recorded on X.
bool char_flag(const void *x, h_symbol *name, char *value);

// The method NAME of class C, or null.
MethodObject *find_method(h_class *c, h_symbol *name);
// The slot of C for message S when S is one of the resolved messages, else null.
const Slot *common_slot(const h_class *c, const h_symbol *s);
// The method M of X (found on X's class) called with message S as object_method_typed
// does. H_ERR_GENERIC when M is null or a direct method.
h_err call_message(void *x, const MethodObject *m, h_symbol *s, int64_t ac, h_atom *av);

// Calls the resolved method M of X with AC atoms AV (a missing first atom reads as 0; a
// number is converted to the method's type). H_ERR_GENERIC when there is none.
inline h_err call_slot(void *x, const Slot &m, int64_t ac, h_atom *av) {
  const h_atom *first = ac > 0 ? av : nullptr;
  switch (m.code) {
    case ARG_NONE:
      reinterpret_cast<h_method_none>(m.fn)(x);
      return H_ERR_NONE;
    case ARG_LONG:  // an atom of the method's own type is read here, without a call
      reinterpret_cast<h_method_long>(m.fn)(
          x, first && first->a_type == ATOM_LONG ? first->a_w.w_long : atom_getlong(first));
      return H_ERR_NONE;
    case ARG_FLOAT:
      reinterpret_cast<h_method_float>(m.fn)(
          x, first && first->a_type == ATOM_FLOAT ? first->a_w.w_float : atom_getfloat(first));
      return H_ERR_NONE;
    case ARG_ATOMS:
      reinterpret_cast<h_method_atoms>(m.fn)(x, m.selector, ac, ac > 0 ? av : nullptr);
      return H_ERR_NONE;
    default:  // no method, or a direct one: direct methods are not messages
      return H_ERR_GENERIC;
  }
}
// The attribute NAME of C, or null.
h_attr *find_attr(h_class *c, h_symbol *name);
// The attribute whose value ATTR stands for (its style alias or "alias" meta target),
// ATTR itself when it stands for itself.
h_attr *resolve_alias(h_attr *attr);
// The meta-attribute META of ATTR, or null.
host::MetaValue *find_meta(h_attr *attr, h_symbol *meta);
// Sets META of ATTR (replacing in place, else appending).
void set_meta(h_attr *attr, h_symbol *meta, std::vector<h_atom> value);

// Reads ATTR of X through its getter (or the field) into OUT.
h_err attr_get(void *x, h_attr *attr, std::vector<h_atom> &out);
// Sets ATTR of X as patchers do: clip filter, setter (or the field), then the
// attribute-changed notification (listener and the class's "notify" method).
h_err attr_set(void *x, h_attr *attr, int64_t ac, const h_atom *av);

// The host's default style: the entry ENTRY (e.g. "bgcolor"), or null.
const std::vector<h_atom> *default_style(h_symbol *entry);

// True when D is a live dictionary made by dictionary_new.
bool is_dictionary(const void *d);

// ---- Outlets and cords ---------------------------------------------------------------

// How a cord delivers, decided when it is made: to its object's methods through the
// slots of the object's class, not at all (an inlet other than the first), or to the
// box's first-inlet object, an object of its own that is found at each delivery.
enum class Route : uint8_t { direct, nothing, firstin };

struct Connection {
  h_object *to;  // null: a removed cord, a gap until the list is closed up
  int inlet;
  Route route;
  uint64_t serial;     // cords are numbered in the order made, across all outlets
  size_t at_receiver;  // its place in the receiver's incoming list
};

}  // namespace host::detail

struct h_outlet {
  h_object *owner = nullptr;
  h_outlet *next = nullptr;  // the next outlet to the right
  bool bang_only = false;    // made by bangout
  bool box_owner = false;    // its owner is a box: the listener hears it
  // Neither a bang outlet nor tapped: with nobody listening, a number goes straight to
  // the cords.
  bool plain = true;
  // Whether its owner was freed while a delivery was in progress (the outlet is then
  // deleted when the outermost one ends), and whether it waits for that end (to be deleted,
  // or to have its gaps closed up: no list is closed up while a send may be walking it).
  bool freed = false;
  bool pending = false;
  h_symbol *type = nullptr;                           // the type given to outlet_new, null untyped
  std::vector<host::detail::Connection> connections;  // in the order connected, with gaps
  size_t gaps = 0;                                    // removed cords among the connections
  // The program's tap of its numbers (tap_numbers), after what every outlet call reads.
  host::NumberTap tap;
};

namespace host::detail {

// How many times cords were made or removed, or boxes left a patcher, in this run: a
// window that repaints only what changed repaints everything when it moves on.
inline uint64_t layout_edits = 0;

// Adds a cord from O (an outlet of a live object, or null) to inlet INLET of the live
// object TO; false when it exists already.
bool outlet_connect(h_outlet *o, void *to, int inlet);
// Removes that cord; false when there was none.
bool outlet_disconnect(h_outlet *o, void *to, int inlet);
// The index of O among its owner's outlets (0 the leftmost), or -1.
int outlet_index(const h_outlet *o);
// The outlet INDEX of X, or null.
h_outlet *outlet_at(void *x, int index);
int outlet_count(void *x);
// Frees every outlet of X and removes every cord that ends at X.
void free_outlets(void *x);

// ---- Plug-in files ----------------------------------------------------------------------

// The plug-in file whose ext_main is running, set by load_plugin for the call: the
// classes registered meanwhile are recorded as the file's own, and each name the file
// could not take (another file registered it first, or the file itself) and each misuse
// of the API found meanwhile becomes a warning.
struct PluginLoad {
  std::string file;  // the real path
  std::vector<std::string> warnings;
  int registrations = 0;  // its calls of class_register with a class that may be registered
  bool misused = false;
};
// The load in progress, or null outside ext_main.
PluginLoad *&plugin_load();
// The file whose ext_main is running, or empty.
std::string loading_file();
// A misuse of the API by the plug-in file being loaded: a warning of its load, "FILE:
// WHAT". Outside a load (a host program's own classes) the call's result code is all.
void warn_misuse(const std::string &what);
// How a class is named in messages: "the class 'NAME'", and with WITH_FILE the plug-in
// file that made it after it ("the class 'NAME' of FILE").
std::string class_text(const h_class *c, bool with_file = false);

// ---- Listener ------------------------------------------------------------------------

// The program's listener (host::set_listener).
host::Listener &listener();
// Whether the listener hears outlet calls: outlets look at this one flag.
extern bool hearing_outlets;
// Whether the listener hears each kind of news (set_listener keeps them): the callers
// look at one flag.
extern bool hearing_modified, hearing_redraw;
void tell_redraw(h_box *box);
void tell_modified(h_box *box);
inline void notify_redraw(h_box *box) {  // listener().redraw when set
  if (hearing_redraw) [[unlikely]]
    tell_redraw(box);
}
inline void notify_modified(h_box *box) {  // listener().modified when set
  if (hearing_modified) [[unlikely]]
    tell_modified(box);
}

// ---- Symbols and text ------------------------------------------------------------------

// The common table, filled in (host::init does it).
h_common_symbols &common();
// The symbol of a message or attribute name written by a host file.
inline h_symbol *sym(const char *text) {
  return gensym(text);
}

// Atoms of TEXT read for an attribute of TYPE (null: generic words): float64 makes every
// number a float, char and long make every number a long, symbol makes every word a
// symbol; other words follow the word rules.
std::vector<h_atom> parse_typed(const char *text, h_symbol *type);

// ---- Numbers ---------------------------------------------------------------------------

// F as a 64-bit integer, as every float the host takes as an integer (atom_getlong, a
// float argument of an integer method): truncated toward zero, beyond the range the
// nearer end (infinities too), NaN 0.
int64_t to_long(double f);

}  // namespace host::detail
