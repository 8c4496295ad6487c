// Outlets and patch cords: each object's outlet list (newest at the head, index 0),
// cords to inlets, and synchronous delivery: the listener hears every outlet call
// first, then each cord's inlet gets the message. Delivery is bounded for each outside
// event (host::Event): nesting deeper than a cord loop allows, or more deliveries than
// the event's budget, stops it for the rest of the event.
//
// Delivery is a direct call: a cord knows its receiving object and how it delivers from
// when it is made, and the object's class keeps the methods of the common messages in
// slots, so a number reaches its method without a lookup. A send walks its outlet's cords in place
// and stays safe when a receiver frees or disconnects boxes: a cord removed meanwhile is a gap that
// is skipped, and while any delivery is in progress no list is closed up and no outlet deleted
// (an outlet whose owner is freed turns every cord into a gap); that waits until the outermost
// delivery ends. Nothing of this is counted per outlet or looked up per delivery.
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

#include "core/core.hpp"

using namespace host::detail;

namespace {

// Every live outlet, so that freeing an object can remove the cords ending at it.
std::unordered_set<h_outlet *> &live_outlets() {
  static auto *s = new std::unordered_set<h_outlet *>;
  return *s;
}

// The common symbols and the listener, fetched once: every outlet call needs them.
const h_common_symbols &cs = common();
host::Listener &program = listener();

// The cords that end at TO (in its host record).
IncomingList &incoming(const void *to) {
  return object_data(const_cast<void *>(to)).incoming;
}

// The place in O's connections of the cord from O to inlet INLET of TO, or npos.
size_t find_cord(const h_outlet *o, const void *to, int inlet) {
  const IncomingList &in = incoming(to);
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
  IncomingList &list = incoming(to);
  if (place + 1 < list.size()) {
    list[place] = list.back();
    list[place].from->connections[list[place].at_outlet].at_receiver = place;
  }
  list.pop_back();
}

// Closes up the gaps in O's connections (the cords keep their order); their receivers
// learn their new places.
void close_up(h_outlet *o) {
  size_t kept = 0;
  for (const Connection &c : o->connections) {
    if (!c.to) continue;
    incoming(c.to)[c.at_receiver].at_outlet = kept;
    o->connections[kept++] = c;
  }
  o->connections.resize(kept);
  o->gaps = 0;
}

// The bounds of delivery, as plain counters: every message checks them.
struct Bounds {
  int depth = 0;                         // nested deliveries in progress
  int events = 0;                        // host::Event objects alive
  int64_t left = host::kDeliveryBudget;  // deliveries the current event may still make
  const char *stopped = nullptr;         // why the event's delivery was stopped, or null
  bool waiting = false;                  // outlets wait for the outermost delivery's end
};
Bounds bounds;

// The outlets left to delete or to close up when the outermost delivery ends.
std::vector<h_outlet *> &waiting_outlets() {
  static auto *v = new std::vector<h_outlet *>;
  return *v;
}

// Puts O among them (once).
void wait_for_end(h_outlet *o) {
  if (o->pending) return;
  o->pending = true;
  waiting_outlets().push_back(o);
  bounds.waiting = true;
}

// The outermost delivery has ended: freed outlets go, lists with many gaps are closed up.
[[gnu::noinline]] void delivery_ended() {
  std::vector<h_outlet *> &list = waiting_outlets();
  for (h_outlet *o : list) {
    if (o->freed) {
      delete o;
      continue;
    }
    o->pending = false;
    if (o->gaps * 2 > o->connections.size()) close_up(o);
  }
  list.clear();
  bounds.waiting = false;
}

// Leaves a gap at PLACE in O's connections; once gaps outnumber cords the list is closed
// up, when no send may be walking it (else at the end of the outermost delivery).
void drop_connection(h_outlet *o, size_t place) {
  o->connections[place].to = nullptr;
  ++o->gaps;
  if (o->gaps * 2 <= o->connections.size()) return;
  if (bounds.depth == 0)
    close_up(o);
  else
    wait_for_end(o);
}

// Removes the cord at PLACE in O's connections from both its lists.
void remove_cord(h_outlet *o, size_t place) {
  ++layout_edits;
  const Connection &c = o->connections[place];
  drop_incoming(c.to, c.at_receiver);
  drop_connection(o, place);
}

// Outlets confirmed live recently, by address, as objects.cpp does for objects: every
// outlet call checks its outlet, and a hash lookup each time would dominate a message.
// Freeing an outlet empties its slot first. An empty slot is never a null outlet.
constexpr size_t kLiveCacheSize = 256;
constinit std::array<const void *, kLiveCacheSize> live_cache = empty_live_cache<kLiveCacheSize>();

const void *&live_slot(const h_outlet *o) {
  return live_cache[(reinterpret_cast<uintptr_t>(o) >> 4) & (kLiveCacheSize - 1)];
}

[[gnu::noinline]] bool is_live_outlet_slow(h_outlet *o) {
  if (!o || live_outlets().count(o) == 0) return false;
  live_slot(o) = o;
  return true;
}

bool is_live_outlet(h_outlet *o) {
  return live_slot(o) == o || is_live_outlet_slow(o);
}

const char *const kTooDeep = "stack overflow: a cord loop was cut after 256 nested messages";
const char *const kTooMany =
    "too many messages: delivery was stopped after 1000000 messages along cords";
static_assert(host::kMaxNesting == 256 && host::kDeliveryBudget == 1000000,
              "the messages above name the bounds");

void start_event() {
  bounds.left = host::kDeliveryBudget;
  bounds.stopped = nullptr;
}

// Stops delivery for the rest of the event, for REASON (the first reason stays).
[[gnu::noinline]] void stop(const char *reason) {
  if (!bounds.stopped) bounds.stopped = reason;
  bounds.left = 0;
}

// True when an outlet call may deliver along its cords at all (not nested too deep). An
// outermost call made outside any host::Event is an event of its own. A stopped event
// has no budget left: its first delivery stops.
bool may_deliver() {
  if (bounds.depth == 0 && bounds.events == 0) start_event();
  if (bounds.depth >= host::kMaxNesting) [[unlikely]] {
    stop(kTooDeep);
    return false;
  }
  return true;
}

// Takes one delivery from the event's budget; false once delivery has stopped.
bool spend() {
  if (bounds.left == 0) [[unlikely]] {
    stop(kTooMany);
    return false;
  }
  --bounds.left;
  return true;
}

struct DepthGuard {
  DepthGuard() { ++bounds.depth; }
  ~DepthGuard() {
    if (--bounds.depth == 0 && bounds.waiting) [[unlikely]]
      delivery_ended();
  }
};

// Decides how C delivers: inlet 0 of its object, a box's first inlet; other inlets
// receive nothing. A box's first inlet is the box itself (its class sets it so, or leaves
// it null), or a separate object. C's object is live (outlet_connect's caller made sure).
Route route_of(const Connection &c) {
  const h_class *cls = c.to->o_class;
  if (c.inlet != 0 || !cls) return Route::nothing;
  if (cls->is_box) {
    const void *in = reinterpret_cast<const h_box *>(c.to)->b_firstin;
    if (in && in != c.to) return Route::firstin;
  }
  return Route::direct;
}

// A message that BOX (or its first inlet's object) has no method for came along a cord:
// the program hears of it, as a message sent by a command that fails is reported.
[[gnu::noinline]] void unhandled(void *box, h_symbol *s) {
  if (program.unhandled && is_box(box)) program.unhandled(static_cast<h_box *>(box), s);
}

// Delivers message S to X of class CLS by its name (from its slot when it is a common
// message), or to a host object through its own handler; false when X has no method for
// it.
[[gnu::noinline]] bool deliver_by_name(void *x, h_class *cls, h_symbol *s, int64_t ac, h_atom *av) {
  if (cls->host_object) return object_method_typed(x, s, ac, av, nullptr) == H_ERR_NONE;
  if (const Slot *slot = common_slot(cls, s)) return call_slot(x, *slot, ac, av) == H_ERR_NONE;
  if (const MethodObject *m = find_method(cls, s))
    return call_message(x, m, s, ac, av) == H_ERR_NONE;
  return false;
}

// Delivers S through slot M of CLS, when that is no direct call of the message's own type.
[[gnu::noinline]] void deliver_slot(void *x, h_class *cls, const Slot &m, h_symbol *s, int64_t ac,
                                    h_atom *av) {
  const h_err err =
      cls->host_object ? object_method_typed(x, s, ac, av, nullptr) : call_slot(x, m, ac, av);
  if (err != H_ERR_NONE) unhandled(x, s);
}

// Delivers to a box whose first inlet is an object of its own (the box when that is gone).
[[gnu::noinline]] void deliver_to_firstin(void *box, h_symbol *s, int64_t ac, h_atom *av) {
  void *in = static_cast<h_box *>(box)->b_firstin;
  if (!is_live_object(in)) in = box;
  h_class *cls = object_class(in);
  if (cls && !deliver_by_name(in, cls, s, ac, av)) unhandled(box, s);
}

// The messages of the outlet calls, each delivered to X of class CLS the quickest way:
// the method in the class's slot is called directly when it takes the message's own type;
// BY_NAME delivers to a box's own first-inlet object.
// A number: T its type, CODE the argument-type code of a method that takes it as it is,
// WHICH its slot in a class and NAME its selector.
// TAP its routine in a NumberTap.
template <class T, int64_t Code, Slot Slots::*Which, h_symbol *h_common_symbols::*Name,
          void (*host::NumberTap::*Tap)(void *, T)>
struct NumberMessage {
  T value;
  // O's tap of this type, or null.
  static void (*tap(const h_outlet *o))(void *, T) { return o->tap.*Tap; }
  h_atom atom() const {
    h_atom a;  // built here: the exported setters are calls through the PLT
    if constexpr (Code == ARG_LONG) {
      a.a_type = ATOM_LONG;
      a.a_w.w_long = value;
    } else {
      a.a_type = ATOM_FLOAT;
      a.a_w.w_float = value;
    }
    return a;
  }
  void operator()(void *x, h_class *cls) const {
    const Slot &m = cls->slots.*Which;
    if (m.code == Code) [[likely]] {
      reinterpret_cast<void (*)(void *, T)>(m.fn)(x, value);
      return;
    }
    h_atom a = atom();
    deliver_slot(x, cls, m, cs.*Name, 1, &a);
  }
  void by_name(void *x) const {
    h_atom a = atom();
    deliver_to_firstin(x, cs.*Name, 1, &a);
  }
  h_symbol *name() const { return cs.*Name; }
};
using IntMessage = NumberMessage<int64_t, ARG_LONG, &Slots::on_int, &h_common_symbols::s_int,
                                 &host::NumberTap::on_int>;
using FloatMessage = NumberMessage<double, ARG_FLOAT, &Slots::on_float, &h_common_symbols::s_float,
                                   &host::NumberTap::on_float>;

struct BangMessage {
  void operator()(void *x, h_class *cls) const {
    const Slot &m = cls->slots.on_bang;
    if (m.code == ARG_NONE) [[likely]] {
      reinterpret_cast<h_method_none>(m.fn)(x);
      return;
    }
    deliver_slot(x, cls, m, cs.s_bang, 0, nullptr);
  }
  void by_name(void *x) const { deliver_to_firstin(x, cs.s_bang, 0, nullptr); }
};
struct AnyMessage {
  h_symbol *s;
  int64_t ac;
  h_atom *av;
  void operator()(void *x, h_class *cls) const {
    if (!deliver_by_name(x, cls, s, ac, av)) unhandled(x, s);
  }
  void by_name(void *x) const { deliver_to_firstin(x, s, ac, av); }
};

// The listener hears an outlet call of a box.
[[gnu::noinline]] void hear(h_outlet *o, h_symbol *s, int64_t ac, const h_atom *av) {
  program.outlet(reinterpret_cast<h_box *>(o->owner), outlet_index(o), s, ac, av);
}

// True when the program's listener hears O's calls.
bool heard(const h_outlet *o) {
  return hearing_outlets && o->box_owner;
}

// Delivers MESSAGE along cord C; false once the event's delivery has stopped. C is read
// before the delivery: a receiver may connect and so move the list it is in.
template <class Message>
[[gnu::always_inline]] inline bool deliver(const Connection &c, const Message &message) {
  h_object *x = c.to;
  if (!x) return true;  // a removed cord, or one of a freed sender
  const Route route = c.route;
  if (route != Route::direct) [[unlikely]] {
    if (route == Route::nothing) return true;
    if (!spend()) return false;
    message.by_name(x);
  } else {
    if (!spend()) return false;
    message(x, x->o_class);
  }
  return true;
}

// Delivers MESSAGE along the first N cords of O (live, with cords; its send below counts
// the delivery's depth). The list may change meanwhile but is not closed up, nor O
// deleted, before the outermost delivery ends (DepthGuard).
template <class Message>
[[gnu::noinline]] void send_along(h_outlet *o, size_t n, const Message message) {
  for (size_t i = 0; i < n; ++i)
    if (!deliver(o->connections[i], message)) break;
}

// Delivers MESSAGE along the cords of O (live, with cords) and answers null, as the outlet
// calls do. A single cord is taken without the loop: nothing need be kept across it.
template <class Message>
[[gnu::noinline]] void *send(h_outlet *o, const Message message) {
  if (!may_deliver()) return nullptr;
  DepthGuard guard;
  // Cords made during the send get nothing of it.
  const size_t n = o->connections.size();
  if (n == 1) [[likely]]
    deliver(o->connections[0], message);
  else
    send_along(o, n, message);
  return nullptr;
}

// The listener hears a number from O.
template <class Message>
[[gnu::noinline]] void hear_number(h_outlet *o, const Message message) {
  const h_atom a = message.atom();
  hear(o, message.name(), 1, &a);
}

// A number from O (live) to TAP, O's tap of its type, then along O's cords. Only the cords
// there are before the tap's call get the number, and none once the tap has freed O's box.
template <class Message, class Tap>
[[gnu::noinline]] void *send_tapped(h_outlet *o, Tap tap, const Message message) {
  const bool cords = !o->connections.empty();
  tap(o->tap.context, message.value);
  if (!cords || !is_live_outlet(o)) return nullptr;
  return send(o, message);
}

// The outlet call of a number: a bang from a bang outlet.
template <class Message>
[[gnu::noinline]] void *send_number_checked(h_outlet *o, const Message message) {
  if (!is_live_outlet(o)) return nullptr;
  if (o->bang_only) return outlet_bang(o);
  if (const auto tap = Message::tap(o)) return send_tapped(o, tap, message);
  if (heard(o)) hear_number(o, message);
  if (o->connections.empty()) return nullptr;
  return send(o, message);
}

// The same, with the common cases first: a live outlet found in the cache, a number
// outlet, no listener; or a tapped outlet without cords. Each takes a few instructions
// and no stack frame, so that an outlet without cords costs almost nothing.
template <class Message>
void *send_number(h_outlet *o, const Message message) {
  if (live_slot(o) == o) [[likely]] {
    if (o->plain && !hearing_outlets) [[likely]] {
      if (o->connections.empty()) return nullptr;
      return send(o, message);
    }
    const auto tap = Message::tap(o);
    if (tap && o->connections.empty()) [[likely]] {
      tap(o->tap.context, message.value);
      return nullptr;
    }
  }
  return send_number_checked(o, message);
}

h_outlet *make_outlet(void *x, const char *type, bool bang_only) {
  if (!is_live_object(x)) return nullptr;
  auto *owner = static_cast<h_object *>(x);
  auto *o = new h_outlet;
  o->owner = owner;
  o->bang_only = bang_only;
  o->plain = !bang_only;
  o->box_owner = is_box(owner);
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
  if (!is_live_outlet(o)) [[unlikely]]
    return nullptr;
  if (heard(o)) [[unlikely]]
    hear(o, cs.s_bang, 0, nullptr);
  if (o->connections.empty()) return nullptr;
  return send(o, BangMessage{});
}

void *outlet_int(h_outlet *o, int64_t n) {
  return send_number(o, IntMessage{n});
}

void *outlet_float(h_outlet *o, double f) {
  return send_number(o, FloatMessage{f});
}

void *outlet_anything(h_outlet *o, h_symbol *s, int64_t ac, h_atom *av) {
  if (!is_live_outlet(o)) return nullptr;
  if (o->bang_only) return outlet_bang(o);
  if (!s) return nullptr;
  if (ac < 0 || !av) ac = 0;
  av = ac ? av : nullptr;
  if (heard(o)) hear(o, s, ac, av);
  if (o->connections.empty()) return nullptr;
  return send(o, AnyMessage{s, ac, av});
}

h_outlet *outlet_next(const h_outlet *o) {
  return o ? o->next : nullptr;
}

namespace host::detail {

bool outlet_connect(h_outlet *o, void *to, int inlet) {
  if (!o || !to || inlet < 0 || find_cord(o, to, inlet) != std::string::npos) return false;
  static uint64_t last_serial = 0;
  IncomingList &in = incoming(to);
  Connection c{static_cast<h_object *>(to), inlet, Route::direct, ++last_serial, in.size()};
  c.route = route_of(c);
  o->connections.push_back(c);
  in.push_back(Incoming{o, inlet, o->connections.size() - 1});
  ++layout_edits;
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
    IncomingList &in = incoming(x);
    while (!in.empty()) remove_cord(in.back().from, in.back().at_outlet);
  }
  auto *owner = static_cast<h_object *>(x);
  h_outlet *o = owner->o_outlet;
  owner->o_outlet = nullptr;
  while (o) {
    h_outlet *next = o->next;
    if (live_slot(o) == o) live_slot(o) = kEmptySlot;
    live_outlets().erase(o);
    o->owner = nullptr;
    o->next = nullptr;
    // Every cord becomes a gap: a send may be walking them.
    for (Connection &c : o->connections) {
      if (!c.to) continue;
      ++layout_edits;
      drop_incoming(c.to, c.at_receiver);
      c.to = nullptr;
      ++o->gaps;
    }
    if (bounds.depth == 0) {
      delete o;
    } else {
      // It goes at the end of the outermost delivery.
      o->freed = true;
      wait_for_end(o);
    }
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

bool tap_numbers(h_box *box, int index, const NumberTap *tap) {
  if (!is_box(box)) return false;
  h_outlet *o = outlet_at(box, index);
  if (!o || o->bang_only) return false;
  o->tap = tap ? *tap : NumberTap{};
  o->plain = !o->tap.on_int && !o->tap.on_float;
  return true;
}

}  // namespace host
