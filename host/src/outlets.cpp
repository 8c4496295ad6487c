// Outlets and patch cords: each object's outlet list (newest at the head, index 0),
// cords to inlets, and synchronous delivery: the listener hears every outlet call
// first, then each cord's inlet gets the message. Deep cord loops are cut.
#include <cstdio>
#include <unordered_set>

#include "core.hpp"

using namespace host::detail;

namespace {

// Every live outlet, so that freeing an object can remove the cords ending at it.
std::unordered_set<h_outlet *> &live_outlets() {
  static auto *s = new std::unordered_set<h_outlet *>;
  return *s;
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
  const h_common_symbols &cs = common();
  // A number reaches "int" or "float", converted when the box has only the other.
  if (s == cs.s_int && !has_method(x, cs.s_int) && has_method(x, cs.s_float)) s = cs.s_float;
  if (s == cs.s_float && !has_method(x, cs.s_float) && has_method(x, cs.s_int)) s = cs.s_int;
  object_method_typed(x, s, ac, av, nullptr);
}

void *send(h_outlet *o, h_symbol *s, int64_t ac, h_atom *av) {
  if (!o || !live_outlets().count(o) || !s) return nullptr;
  if (is_box(o->owner) && listener().outlet)
    listener().outlet(reinterpret_cast<h_box *>(o->owner), outlet_index(o), s, ac, av);
  if (too_deep()) return nullptr;
  DepthGuard guard;
  // Copy the cords: a receiving box may connect or disconnect while we deliver.
  const std::vector<Connection> cords = o->connections;
  for (const Connection &c : cords) {
    if (!live_outlets().count(o)) break;  // the sender was freed by a receiver
    deliver(c, s, ac, av);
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
  return send(o, common().s_bang, 0, nullptr);
}

void *outlet_int(h_outlet *o, int64_t n) {
  if (o && o->bang_only) return outlet_bang(o);
  h_atom a;
  atom_setlong(&a, n);
  return send(o, common().s_int, 1, &a);
}

void *outlet_float(h_outlet *o, double f) {
  if (o && o->bang_only) return outlet_bang(o);
  h_atom a;
  atom_setfloat(&a, f);
  return send(o, common().s_float, 1, &a);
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
  return true;
}

bool outlet_disconnect(h_outlet *o, void *to, int inlet) {
  if (!o || !live_outlets().count(o)) return false;
  const size_t before = o->connections.size();
  std::erase_if(o->connections,
                [&](const Connection &c) { return c.to == to && c.inlet == inlet; });
  return o->connections.size() != before;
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
  for (h_outlet *o : live_outlets())
    std::erase_if(o->connections, [x](const Connection &c) { return c.to == x; });
  auto *owner = static_cast<h_object *>(x);
  h_outlet *o = owner->o_outlet;
  owner->o_outlet = nullptr;
  while (o) {
    h_outlet *next = o->next;
    live_outlets().erase(o);
    delete o;
    o = next;
  }
}

}  // namespace host::detail
