// Outlets and patch cords: each object's outlet list (newest at the head, index 0),
// cords to inlets, and synchronous delivery: the listener hears every outlet call
// first, then each cord's inlet gets the message. Delivery is bounded for each outside
// event (host::Event): nesting deeper than a cord loop allows, or more deliveries than
// the event's budget, stops it for the rest of the event.
//
// Cords are kept so that making, removing and freeing them cost the same in a large
// patcher as in a small one. Each cord is in two lists: its outlet's connections (in the
// order made; a removed cord leaves a gap until gaps outnumber cords) and its receiver's
// incoming list (in no order: the last entry fills a hole). Each entry knows the other's
// place, so a cord found in either list is removed from both at once, and a cord is found
// by walking the shorter of the two lists.
#include <algorithm>
#include <string>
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

// The cords that end at TO (in its host record).
std::vector<Incoming> &incoming(const void *to) {
  return object_data(const_cast<void *>(to)).incoming;
}

// The place in O's connections of the cord from O to inlet INLET of TO, or npos.
size_t find_cord(const h_outlet *o, const void *to, int inlet) {
  const std::vector<Incoming> &in = incoming(to);
  if (o->connections.size() - o->gaps <= in.size()) {
    for (size_t i = 0; i < o->connections.size(); ++i)
      if (o->connections[i].to == to && o->connections[i].inlet == inlet) return i;
  } else {
    for (const Incoming &c : in)
      if (c.from == o && c.inlet == inlet) return c.at_outlet;
  }
  return std::string::npos;
}

// Takes the cord at PLACE out of TO's incoming list: the last entry takes its place.
void drop_incoming(const void *to, size_t place) {
  std::vector<Incoming> &list = incoming(to);
  if (place + 1 < list.size()) {
    list[place] = list.back();
    list[place].from->connections[list[place].at_outlet].at_receiver = place;
  }
  list.pop_back();
}

// Leaves a gap at PLACE in O's connections; once gaps outnumber cords the list is closed
// up (the cords keep their order) and their receivers learn their new places.
void drop_connection(h_outlet *o, size_t place) {
  o->connections[place].to = nullptr;
  ++o->gaps;
  if (o->gaps * 2 <= o->connections.size()) return;
  size_t kept = 0;
  for (const Connection &c : o->connections) {
    if (!c.to) continue;
    incoming(c.to)[c.at_receiver].at_outlet = kept;
    o->connections[kept++] = c;
  }
  o->connections.resize(kept);
  o->gaps = 0;
}

// Removes the cord at PLACE in O's connections from both its lists.
void remove_cord(h_outlet *o, size_t place) {
  const Connection &c = o->connections[place];
  drop_incoming(c.to, c.at_receiver);
  drop_connection(o, place);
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

// The bounds of delivery, as plain counters: every message checks them.
struct Bounds {
  int depth = 0;                         // nested deliveries in progress
  int events = 0;                        // host::Event objects alive
  int64_t left = host::kDeliveryBudget;  // deliveries the current event may still make
  const char *stopped = nullptr;         // why the event's delivery was stopped, or null
};
Bounds bounds;

const char *const kTooDeep = "stack overflow: a cord loop was cut after 256 nested messages";
const char *const kTooMany =
    "too many messages: delivery was stopped after 1000000 messages along cords";
static_assert(host::kMaxNesting == 256 && host::kDeliveryBudget == 1000000,
              "the messages above name the bounds");

void start_event() {
  bounds.left = host::kDeliveryBudget;
  bounds.stopped = nullptr;
}

// True when an outlet call may deliver along its cords at all. An outermost call made
// outside any host::Event is an event of its own.
bool may_deliver() {
  if (bounds.depth == 0 && bounds.events == 0) start_event();
  if (bounds.stopped) [[unlikely]]
    return false;
  if (bounds.depth >= host::kMaxNesting) [[unlikely]] {
    bounds.stopped = kTooDeep;
    return false;
  }
  return true;
}

// Takes one delivery from the event's budget; false once delivery has stopped.
bool spend() {
  if (bounds.stopped) [[unlikely]]
    return false;
  if (bounds.left == 0) [[unlikely]] {
    bounds.stopped = kTooMany;
    return false;
  }
  --bounds.left;
  return true;
}

struct DepthGuard {
  DepthGuard() { ++bounds.depth; }
  ~DepthGuard() { --bounds.depth; }
};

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
  if (o->connections.empty() || !may_deliver()) return nullptr;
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
    if (!cords[i].to) continue;     // a removed cord
    if (!is_live_outlet(o)) break;  // the sender was freed by a receiver
    if (!spend()) break;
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
  if (!o || !to || inlet < 0 || find_cord(o, to, inlet) != std::string::npos) return false;
  static uint64_t last_serial = 0;
  std::vector<Incoming> &in = incoming(to);
  o->connections.push_back(
      Connection{static_cast<h_object *>(to), inlet, ++last_serial, in.size()});
  in.push_back(Incoming{o, inlet, o->connections.size() - 1});
  return true;
}

bool outlet_disconnect(h_outlet *o, void *to, int inlet) {
  if (!o || !to) return false;
  const size_t place = find_cord(o, to, inlet);
  if (place == std::string::npos) return false;
  remove_cord(o, place);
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
  // The cords that end at X, the last first (that leaves the others in place).
  if (static_cast<h_object *>(x)->o_host) {
    std::vector<Incoming> &in = incoming(x);
    while (!in.empty()) remove_cord(in.back().from, in.back().at_outlet);
  }
  auto *owner = static_cast<h_object *>(x);
  h_outlet *o = owner->o_outlet;
  owner->o_outlet = nullptr;
  while (o) {
    h_outlet *next = o->next;
    for (const Connection &c : o->connections)
      if (c.to) drop_incoming(c.to, c.at_receiver);
    if (live_slot(o) == o) live_slot(o) = nullptr;
    live_outlets().erase(o);
    delete o;
    o = next;
  }
}

}  // namespace host::detail

// ---- Outside events --------------------------------------------------------------------

namespace host {

Event::Event() {
  if (bounds.events++ == 0 && bounds.depth == 0) start_event();
}

Event::~Event() {
  --bounds.events;
}

std::string Event::stopped() const {
  return bounds.stopped ? bounds.stopped : "";
}

}  // namespace host
