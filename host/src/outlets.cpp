// Outlets and patch cords: each object's outlet list (newest at the head, index 0),
// cords to inlets, and synchronous delivery: the listener hears every outlet call
// first, then each cord's inlet gets the message. Deep cord loops are cut.
#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core.hpp"

using namespace host::detail;

namespace {

// Every live outlet, so that freeing an object can remove the cords ending at it.
std::unordered_set<h_outlet *> &live_outlets() {
  static auto *s = new std::unordered_set<h_outlet *>;
  return *s;
}

// The common symbols and the listener, fetched once: every outlet call needs them.
const h_common_symbols &symbols() {
  static const h_common_symbols &cs = common();
  return cs;
}
host::Listener &program() {
  static host::Listener &l = listener();
  return l;
}

// For each object, the outlets with cords to it (an outlet once per cord), so that freeing
// an object finds the cords that end at it without looking at every outlet there is.
std::unordered_map<const void *, std::vector<h_outlet *>> &incoming() {
  static auto *m = new std::unordered_map<const void *, std::vector<h_outlet *>>;
  return *m;
}

void forget_incoming(const void *to, h_outlet *o) {
  auto it = incoming().find(to);
  if (it == incoming().end()) return;
  std::vector<h_outlet *> &from = it->second;
  auto at = std::find(from.begin(), from.end(), o);
  if (at != from.end()) from.erase(at);
  if (from.empty()) incoming().erase(it);
}

// Outlets confirmed live recently, by address, as objects.cpp does for objects: every
// outlet call checks its outlet, and a hash lookup each time would dominate a message.
// Freeing an outlet empties its slot first.
constexpr size_t kLiveCacheSize = 256;
const h_outlet *live_cache[kLiveCacheSize] = {};

const h_outlet *&live_slot(const h_outlet *o) {
  return live_cache[(reinterpret_cast<uintptr_t>(o) >> 4) & (kLiveCacheSize - 1)];
}

[[gnu::noinline]] bool is_live_outlet_slow(h_outlet *o) {
  if (!o || live_outlets().count(o) == 0) return false;
  live_slot(o) = o;
  return true;
}

bool is_live_outlet(h_outlet *o) {
  return (o && live_slot(o) == o) || is_live_outlet_slow(o);
}

// Nested deliveries in progress: a message that reaches a box which sends again on a
// cord loop would otherwise recurse until the stack runs out.
constexpr int kMaxDepth = 256;
int depth = 0;
bool overflow_reported = false;

struct DepthGuard {
  DepthGuard() { ++depth; }
  ~DepthGuard() {
    if (--depth == 0) overflow_reported = false;
  }
};

bool too_deep() {
  if (depth < kMaxDepth) return false;
  if (!overflow_reported) {
    std::fputs("boxhost: stack overflow: a cord loop was cut after 256 nested messages\n", stderr);
    overflow_reported = true;
  }
  return true;
}

// The object that receives messages for inlet 0 of TO: a box's first inlet.
void *receiver(h_object *to) {
  if (is_box(to)) {
    void *in = reinterpret_cast<h_box *>(to)->b_firstin;
    if (is_live_object(in)) return in;
  }
  return to;
}

bool has_method(void *x, h_symbol *s) {
  const MethodObject *m = find_method(object_class(x), s);
  return m && m->info.code != ARG_DIRECT;
}

// Delivers one message to inlet INLET of TO. Only inlet 0 exists for the boxes the host
// knows; other inlets receive nothing.
void deliver(const Connection &to, h_symbol *s, int64_t ac, h_atom *av) {
  if (to.inlet != 0 || !is_live_object(to.to)) return;
  void *x = receiver(to.to);
  h_class *cls = object_class(x);
  if (!cls) return;
  if (cls->host_object) {
    object_method_typed(x, s, ac, av, nullptr);
    return;
  }
  // The method is looked up once and called directly: this is every message's path.
  const MethodObject *m = find_method(cls, s);
  if (!m || m->info.code == ARG_DIRECT) {
    // A number reaches "int" or "float", converted when the box has only the other.
    const h_common_symbols &cs = symbols();
    h_symbol *other = s == cs.s_int ? cs.s_float : (s == cs.s_float ? cs.s_int : nullptr);
    if (!other || !has_method(x, other)) return;
    s = other;
    m = find_method(cls, s);
  }
  call_message(x, m, s, ac, av);
}

void *send(h_outlet *o, h_symbol *s, int64_t ac, h_atom *av) {
  if (!is_live_outlet(o) || !s) return nullptr;
  if (program().outlet && is_box(o->owner)) [[unlikely]]
    program().outlet(reinterpret_cast<h_box *>(o->owner), outlet_index(o), s, ac, av);
  if (o->connections.empty() || too_deep()) return nullptr;
  DepthGuard guard;
  // Copy the cords: a receiving box may connect or disconnect while we deliver. A few
  // cords are copied onto the stack, so that a message allocates nothing.
  constexpr size_t kFew = 4;
  const size_t n = o->connections.size();
  Connection few[kFew];
  std::vector<Connection> many;
  const Connection *cords = few;
  if (n <= kFew) {
    for (size_t i = 0; i < n; ++i) few[i] = o->connections[i];
  } else {
    many = o->connections;
    cords = many.data();
  }
  for (size_t i = 0; i < n; ++i) {
    if (!is_live_outlet(o)) break;  // the sender was freed by a receiver
    deliver(cords[i], s, ac, av);
  }
  return nullptr;
}

h_outlet *make_outlet(void *x, const char *type, bool bang_only) {
  if (!is_live_object(x)) return nullptr;
  auto *owner = static_cast<h_object *>(x);
  auto *o = new h_outlet;
  o->owner = owner;
  o->bang_only = bang_only;
  o->type = type ? gensym(type) : nullptr;
  o->next = owner->o_outlet;
  owner->o_outlet = o;
  live_outlets().insert(o);
  live_slot(o) = o;
  return o;
}

}  // namespace

h_outlet *outlet_new(void *x, const char *type) {
  return make_outlet(x, type, false);
}

h_outlet *bangout(void *x) {
  return make_outlet(x, "bang", true);
}

void *outlet_bang(h_outlet *o) {
  return send(o, symbols().s_bang, 0, nullptr);
}

void *outlet_int(h_outlet *o, int64_t n) {
  if (o && o->bang_only) return outlet_bang(o);
  h_atom a;
  a.a_type = ATOM_LONG;  // built here: the exported setter is a call through the PLT
  a.a_w.w_long = n;
  return send(o, symbols().s_int, 1, &a);
}

void *outlet_float(h_outlet *o, double f) {
  if (o && o->bang_only) return outlet_bang(o);
  h_atom a;
  a.a_type = ATOM_FLOAT;
  a.a_w.w_float = f;
  return send(o, symbols().s_float, 1, &a);
}

void *outlet_anything(h_outlet *o, h_symbol *s, int64_t ac, h_atom *av) {
  if (o && o->bang_only) return outlet_bang(o);
  if (ac < 0 || !av) ac = 0;
  return send(o, s, ac, ac ? av : nullptr);
}

h_outlet *outlet_next(const h_outlet *o) {
  return o ? o->next : nullptr;
}

namespace host::detail {

bool outlet_connect(h_outlet *o, void *to, int inlet) {
  if (!o || !live_outlets().count(o) || !is_live_object(to) || inlet < 0) return false;
  for (const Connection &c : o->connections)
    if (c.to == to && c.inlet == inlet) return false;
  o->connections.push_back(Connection{static_cast<h_object *>(to), inlet});
  incoming()[to].push_back(o);
  return true;
}

bool outlet_disconnect(h_outlet *o, void *to, int inlet) {
  if (!o || !live_outlets().count(o)) return false;
  const size_t before = o->connections.size();
  std::erase_if(o->connections,
                [&](const Connection &c) { return c.to == to && c.inlet == inlet; });
  if (o->connections.size() == before) return false;
  forget_incoming(to, o);
  return true;
}

int outlet_index(const h_outlet *o) {
  if (!o || !o->owner) return -1;
  int i = 0;
  for (const h_outlet *p = o->owner->o_outlet; p; p = p->next, ++i)
    if (p == o) return i;
  return -1;
}

h_outlet *outlet_at(void *x, int index) {
  if (!is_live_object(x) || index < 0) return nullptr;
  h_outlet *o = static_cast<h_object *>(x)->o_outlet;
  for (int i = 0; o && i < index; ++i) o = o->next;
  return o;
}

int outlet_count(void *x) {
  if (!is_live_object(x)) return 0;
  int n = 0;
  for (const h_outlet *o = static_cast<h_object *>(x)->o_outlet; o; o = o->next) ++n;
  return n;
}

void free_outlets(void *x) {
  if (!x) return;
  // The cords that end at X.
  if (auto it = incoming().find(x); it != incoming().end()) {
    for (h_outlet *o : it->second)
      std::erase_if(o->connections, [x](const Connection &c) { return c.to == x; });
    incoming().erase(it);
  }
  auto *owner = static_cast<h_object *>(x);
  h_outlet *o = owner->o_outlet;
  owner->o_outlet = nullptr;
  while (o) {
    h_outlet *next = o->next;
    for (const Connection &c : o->connections) forget_incoming(c.to, o);
    if (live_slot(o) == o) live_slot(o) = nullptr;
    live_outlets().erase(o);
    delete o;
    o = next;
  }
}

}  // namespace host::detail
