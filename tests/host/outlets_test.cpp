// The host core's outlets and cords: the listener, cord loops and the delivery budget,
// and boxes and cords removed while a message travels.
// Number boxes come from the real plug-in; where only the host's own machinery is under
// test, the probe class of object_probe.hpp stands in.
#include <cinttypes>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <thread>

#include "tests/host/object_probe.hpp"
#include "tests/support/support.hpp"

namespace coretest {
namespace {

using support::afloat;
using support::along;
using support::asym;

// ---- Outlets -----------------------------------------------------------------------------

TEST(OutletTest, newest_outlet_is_the_head_of_the_list) {
  Probe *p = new_probe();
  h_outlet *right = bangout(p);
  h_outlet *left = outlet_new(p, nullptr);
  EXPECT_EQ(p->ob.o_outlet, left);
  EXPECT_EQ(outlet_next(left), right);
  EXPECT_EQ(outlet_next(right), nullptr);
  outlet_int(left, 1);  // no cords: nothing happens
  object_free(p);       // frees its outlets too
}

class CordTest : public support::PluginTest {
 protected:
  void SetUp() override {
    support::PluginTest::SetUp();
    host::set_listener(
        host::Listener{[this](h_box *box, int index, h_symbol *sel, int64_t ac, const h_atom *av) {
                         const std::string *id = patcher->id_of(box);
                         lines.push_back((id ? *id : "?") + "." + std::to_string(index) + " " +
                                         sel->s_name + (ac ? " " : "") + atoms_text(ac, av));
                       },
                       nullptr, nullptr, nullptr, nullptr});
  }
  void TearDown() override {
    host::set_listener(host::Listener());
    support::PluginTest::TearDown();
  }
  void connect(h_box *from, int outlet, h_box *to) {
    std::string error;
    ASSERT_TRUE(patcher->connect(from, outlet, to, 0, error)) << error;
  }
  void send_int(h_box *b, int64_t n) {
    std::string error;
    h_atom a = along(n);
    ASSERT_TRUE(host::send_message(b, gensym("int"), 1, &a, error)) << error;
  }
  std::vector<std::string> lines;
};

TEST_F(CordTest, listener_hears_each_outlet_before_its_cords_deliver) {
  h_box *a = make("a", "number");
  h_box *b = make("b", "number");
  h_box *f = make("f", "floatbox");
  connect(a, 0, b);
  connect(a, 0, f);
  connect(a, 1, b);  // the tab outlet: bangs
  send_int(a, 5);
  outlet_float(a->b_ob.o_outlet, 2.5);
  outlet_int(outlet_next(a->b_ob.o_outlet), 9);  // a bang outlet sends only bangs
  EXPECT_EQ(lines,
            (std::vector<std::string>{"a.0 int 5", "b.0 int 5", "f.0 float 5.f", "a.0 float 2.5.f",
                                      "b.0 int 2", "f.0 float 2.5.f", "a.1 bang", "b.0 int 2"}));
  // Removing a receiver takes its cords along.
  ASSERT_TRUE(patcher->remove("b"));
  lines.clear();
  send_int(a, 1);
  EXPECT_EQ(lines, (std::vector<std::string>{"a.0 int 1", "f.0 float 1.f"}));
}

// What a tap heard, and an action it runs on each number.
struct TapLog {
  std::vector<std::string> *lines;
  std::function<void()> action;
};
void tap_int(void *context, int64_t n) {
  auto *log = static_cast<TapLog *>(context);
  log->lines->push_back("tap int " + std::to_string(n));
  if (log->action) log->action();
}
void tap_float(void *context, double f) {
  auto *log = static_cast<TapLog *>(context);
  log->lines->push_back("tap float " + atoms_text(1, std::vector<h_atom>{afloat(f)}.data()));
  if (log->action) log->action();
}

TEST_F(CordTest, a_tapped_outlet_gives_its_numbers_to_the_tap_before_its_cords) {
  h_box *a = make("a", "number");
  h_box *b = make("b", "number");
  connect(a, 0, b);
  TapLog log{&lines, nullptr};
  const host::NumberTap tap{tap_int, tap_float, &log};
  ASSERT_TRUE(host::tap_numbers(a, 0, &tap));
  // Only number outlets of live boxes are tapped.
  EXPECT_FALSE(host::tap_numbers(a, 1, &tap));  // the Tab outlet sends bangs only
  EXPECT_FALSE(host::tap_numbers(a, 2, &tap));
  EXPECT_FALSE(host::tap_numbers(nullptr, 0, &tap));
  send_int(a, 5);
  outlet_float(a->b_ob.o_outlet, 2.5);
  outlet_bang(a->b_ob.o_outlet);  // not a number: the listener hears it
  EXPECT_EQ(lines, (std::vector<std::string>{"tap int 5", "b.0 int 5", "tap float 2.5.f",
                                             "b.0 int 2", "a.0 bang", "b.0 int 2"}));
  // A tap with one routine: the other number goes to the listener.
  const host::NumberTap floats_only{nullptr, tap_float, &log};
  ASSERT_TRUE(host::tap_numbers(a, 0, &floats_only));
  lines.clear();
  outlet_int(a->b_ob.o_outlet, 3);
  outlet_float(a->b_ob.o_outlet, 0.5);
  EXPECT_EQ(lines,
            (std::vector<std::string>{"a.0 int 3", "b.0 int 3", "tap float 0.5.f", "b.0 int 0"}));
  // Taken away, the listener hears every number again.
  ASSERT_TRUE(host::tap_numbers(a, 0, nullptr));
  lines.clear();
  send_int(a, 7);
  EXPECT_EQ(lines, (std::vector<std::string>{"a.0 int 7", "b.0 int 7"}));
}

TEST_F(CordTest, a_tap_that_changes_cords_or_frees_its_box_is_safe) {
  h_box *a = make("a", "number");
  h_box *b = make("b", "number");
  TapLog log{&lines, nullptr};
  const host::NumberTap tap{tap_int, tap_float, &log};
  ASSERT_TRUE(host::tap_numbers(a, 0, &tap));
  // A cord made during the tap's call gets the next number, not this one.
  log.action = [&] { connect(a, 0, b); };
  send_int(a, 1);
  EXPECT_EQ(lines, (std::vector<std::string>{"tap int 1"}));
  log.action = nullptr;
  lines.clear();
  send_int(a, 2);
  EXPECT_EQ(lines, (std::vector<std::string>{"tap int 2", "b.0 int 2"}));
  // A tap that frees the box: its cords deliver nothing more.
  log.action = [&] { ASSERT_TRUE(patcher->remove("a")); };
  lines.clear();
  send_int(a, 3);
  EXPECT_EQ(lines, (std::vector<std::string>{"tap int 3"}));
}

TEST_F(CordTest, number_methods_take_numbers_as_the_typed_message_does) {
  h_box *a = make("a", "number");
  h_box *f = make("f", "floatbox");
  connect(a, 0, f);
  const host::NumberMethods *m = host::number_methods(host::box_class(a));
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->on_int, nullptr);
  ASSERT_NE(m->on_float, nullptr);
  m->on_int(a, 12);
  m->on_float(a, 3.75);  // an integer box truncates
  EXPECT_EQ(lines, (std::vector<std::string>{"a.0 int 12", "f.0 float 12.f", "a.0 int 3",
                                             "f.0 float 3.f"}));
  EXPECT_EQ(host::number_methods(host::box_class(f))->on_float, m->on_float);  // one class
  EXPECT_EQ(host::number_methods(nullptr), nullptr);
  // A class of the host's own objects has none.
  EXPECT_EQ(host::number_methods(object_class(jbox_get_textfield(a))), nullptr);
}

TEST_F(CordTest, cord_loop_is_cut_and_reported_by_the_event_instead_of_overflowing) {
  h_box *a = make("a", "number");
  h_box *b = make("b", "number");
  connect(a, 0, b);
  connect(b, 0, a);
  testing::internal::CaptureStderr();
  for (int64_t n : {1, 2}) {  // each event starts afresh
    host::Event event;
    send_int(a, n);
    EXPECT_EQ(event.stopped(), "stack overflow: a cord loop was cut after 256 nested messages");
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // the host program reports it
  ASSERT_EQ(lines.size(), 2u * 257u);
  EXPECT_EQ(lines.front(), "a.0 int 1");
  EXPECT_EQ(lines.back(), "a.0 int 2");
  // Outside any event, the outermost outlet call is one: the loop is cut all the same.
  lines.clear();
  send_int(a, 3);
  EXPECT_EQ(lines.size(), 257u);
}

// The depth cut bounds nesting only: a loop that fans out, or a web of cords whose paths
// multiply, ran on for ever (or for millions of messages) within the depth. One event's
// deliveries are bounded in all, the event reports it, and the next event runs in full.
TEST_F(CordTest, deliveries_of_one_event_stop_at_the_budget) {
  // Twenty-one layers of two boxes, each box feeding both of the next layer: 2^22
  // deliveries for one message into the first layer, no deeper than 22.
  std::vector<std::pair<h_box *, h_box *>> layers;
  for (int i = 0; i < 21; ++i) {
    const std::string n = std::to_string(i);
    layers.emplace_back(make("l" + n + "a", "number"), make("l" + n + "b", "number"));
    if (i == 0) continue;
    for (h_box *from : {layers[i - 1].first, layers[i - 1].second})
      for (h_box *to : {layers[i].first, layers[i].second}) connect(from, 0, to);
  }
  h_box *top = make("top", "number");
  connect(top, 0, layers[0].first);
  connect(top, 0, layers[0].second);
  {
    host::Event event;
    send_int(top, 1);
    EXPECT_EQ(event.stopped(),
              "too many messages: delivery was stopped after 1000000 messages along cords");
  }
  // Each delivery made the receiving box send once; the top box sent the first message.
  EXPECT_EQ(lines.size(), static_cast<size_t>(host::kDeliveryBudget) + 1);
  // The next event is not cut short: a message into the last layer delivers nothing more.
  lines.clear();
  host::Event next;
  send_int(layers[20].first, 2);
  EXPECT_EQ(next.stopped(), "");
  EXPECT_EQ(lines, std::vector<std::string>{"l20a.0 int 2"});
}

// The budget running out on the very last delivery of an event, whose receiver then
// sends on: that send is cut like any other, and the event says so (it once reported
// nothing, as if the event had run in full).
TEST_F(CordTest, a_send_after_the_budget_is_spent_is_reported) {
  // TOP feeds ladders of two-box layers (a ladder of K layers takes 2^(K+1) - 2
  // deliveries), then a chain, then Z, whose delivery is the budget's last; Z feeds W.
  h_box *top = make("top", "number");
  int64_t deliveries = 0;
  int made = 0;
  for (int layers : {18, 17, 16, 15, 13, 8}) {
    h_box *a = nullptr, *b = nullptr;
    for (int i = 0; i < layers; ++i) {
      h_box *na = make("d" + std::to_string(made++), "number");
      h_box *nb = make("d" + std::to_string(made++), "number");
      for (h_box *from : i == 0 ? std::vector<h_box *>{top} : std::vector<h_box *>{a, b})
        for (h_box *to : {na, nb}) connect(from, 0, to);
      a = na;
      b = nb;
    }
    deliveries += (int64_t{1} << (layers + 1)) - 2;
  }
  const int64_t chain = host::kDeliveryBudget - 1 - deliveries;
  ASSERT_LT(chain, host::kMaxNesting);
  h_box *link = top;
  for (int64_t i = 0; i < chain; ++i) {
    h_box *next = make("c" + std::to_string(i), "number");
    connect(link, 0, next);
    link = next;
  }
  h_box *z = make("z", "number");
  h_box *w = make("w", "number");
  connect(top, 0, z);
  connect(z, 0, w);
  host::Event event;
  send_int(top, 1);
  EXPECT_EQ(event.stopped(),
            "too many messages: delivery was stopped after 1000000 messages along cords");
  EXPECT_EQ(lines.back(), "z.0 int 1");  // W got nothing
}

// ---- One number method --------------------------------------------------------------------

// "onlyint" and "onlyfloat": boxes with one number method each, which log what they get.
std::vector<std::string> number_log;

template <const char *Name>
void *one_method_new(h_symbol *, int16_t ac, h_atom *av) {
  h_box *x = static_cast<h_box *>(
      object_alloc(class_findbyname(common_symbols_gettable()->s_box, gensym(Name))));
  jbox_new(x, 0, ac, av);
  x->b_firstin = x;
  jbox_ready(x);
  return x;
}
void one_method_free(void *x) {
  jbox_free(static_cast<h_box *>(x));
}
void only_int(void *, int64_t n) {
  number_log.push_back("int " + std::to_string(n));
}
void only_float(void *, double f) {
  number_log.push_back("float " + host::float_text(f));
}
constexpr char kOnlyInt[] = "onlyint";
constexpr char kOnlyFloat[] = "onlyfloat";

template <const char *Name>
bool register_one_method(h_method fn, const char *selector, int64_t code) {
  h_class *c =
      class_new(Name, reinterpret_cast<h_method>(one_method_new<Name>),
                reinterpret_cast<h_method>(one_method_free), sizeof(h_box), nullptr, ARG_ATOMS);
  class_addflags(c, CLASS_FLAG_NEWDICTIONARY);
  jbox_initclass(c, 0);
  class_addmethod(c, fn, selector, code, 0);
  return class_register(common_symbols_gettable()->s_box, c) == 0;
}

// A class with only an int method gets the floats that arrive along a cord as whole
// numbers (toward zero, held at the 64-bit ends, NaN as 0), and one with only a float
// method gets the ints as floats; the method of the number's own type is called as it is.
TEST_F(CordTest, a_number_reaches_the_one_number_method_a_class_has) {
  static const bool registered =
      register_one_method<kOnlyInt>(reinterpret_cast<h_method>(only_int), "int", ARG_LONG) &&
      register_one_method<kOnlyFloat>(reinterpret_cast<h_method>(only_float), "float", ARG_FLOAT);
  ASSERT_TRUE(registered);
  h_box *ints = make("i", "number");
  h_box *floats = make("f", "floatbox");
  h_box *to_int = make("ti", kOnlyInt);
  h_box *to_float = make("tf", kOnlyFloat);
  for (h_box *from : {ints, floats})
    for (h_box *to : {to_int, to_float}) connect(from, 0, to);
  const struct {
    h_box *from;
    h_atom value;
    std::vector<std::string> got;  // by onlyint, then onlyfloat
  } rows[] = {
      {ints, along(7), {"int 7", "float 7.0"}},
      {ints, along(-9007199254740993), {"int -9007199254740993", "float -9007199254740992.0"}},
      {floats, afloat(2.75), {"int 2", "float 2.75"}},
      {floats, afloat(-2.75), {"int -2", "float -2.75"}},
      {floats, afloat(-1e30), {"int -9223372036854775808", "float -1e+30"}},
      {floats, afloat(NAN), {"int 0", "float nan"}},
  };
  for (const auto &row : rows) {
    number_log.clear();
    std::string error;
    h_atom value = row.value;
    ASSERT_TRUE(host::send_message(row.from, gensym(value.a_type == ATOM_LONG ? "int" : "float"), 1,
                                   &value, error))
        << error;
    EXPECT_EQ(number_log, row.got) << atoms_text(1, &value);
  }
}

// ---- Freeing during delivery ---------------------------------------------------------------

// "relay", a box that logs the number it receives as "ID N", runs the action set for it
// (which may remove boxes or change cords), then sends the number on. The sanitizer build
// checks that delivery touches nothing freed meanwhile, and that nothing is left behind.
std::map<const void *, std::function<void()>> relay_actions;
std::vector<std::string> relay_log;
host::Patcher *relay_patcher = nullptr;

void *relay_new(h_symbol *, int16_t ac, h_atom *av) {
  h_box *x = static_cast<h_box *>(
      object_alloc(class_findbyname(common_symbols_gettable()->s_box, gensym("relay"))));
  jbox_new(x, 0, ac, av);
  x->b_firstin = x;
  outlet_new(x, nullptr);
  jbox_ready(x);
  return x;
}

void relay_free(void *x) {
  relay_actions.erase(x);
  jbox_free(static_cast<h_box *>(x));
}

void relay_int(void *x, int64_t n) {
  // The outlet is taken first: the action may free this very box, and a freed outlet is
  // one that the host ignores.
  h_outlet *out = static_cast<h_object *>(x)->o_outlet;
  const std::string *id = relay_patcher->id_of(static_cast<h_box *>(x));
  relay_log.push_back((id ? *id : "?") + " " + std::to_string(n));
  if (auto it = relay_actions.find(x); it != relay_actions.end()) {
    const std::function<void()> action = it->second;  // freeing the box erases it
    action();
  }
  outlet_int(out, n);
}

class FreeingTest : public support::PluginTest {
 protected:
  void SetUp() override {
    static const bool registered = [] {
      support::load_number_plugin();
      h_class *c =
          class_new("relay", reinterpret_cast<h_method>(relay_new),
                    reinterpret_cast<h_method>(relay_free), sizeof(h_box), nullptr, ARG_ATOMS);
      class_addflags(c, CLASS_FLAG_NEWDICTIONARY);
      jbox_initclass(c, 0);
      class_addmethod(c, reinterpret_cast<h_method>(relay_int), "int", ARG_LONG, 0);
      return class_register(common_symbols_gettable()->s_box, c) == 0;
    }();
    ASSERT_TRUE(registered);
    support::PluginTest::SetUp();
    relay_patcher = patcher.get();
    relay_log.clear();
    relay_actions.clear();
  }
  h_box *relay(const std::string &id) { return make(id, "relay"); }
  void connect(h_box *from, h_box *to) {
    std::string error;
    ASSERT_TRUE(patcher->connect(from, 0, to, 0, error)) << error;
  }
  void disconnect(h_box *from, h_box *to) {
    std::string error;
    ASSERT_TRUE(patcher->disconnect(from, 0, to, 0, error)) << error;
  }
  // When BOX receives a number, it removes the boxes IDS first.
  void removes(h_box *box, std::vector<std::string> ids) {
    relay_actions[box] = [this, ids] {
      for (const std::string &id : ids) patcher->remove(id);
    };
  }
  std::vector<std::string> send(h_box *box, int64_t n) {
    relay_log.clear();
    std::string error;
    h_atom a = along(n);
    EXPECT_TRUE(host::send_message(box, gensym("int"), 1, &a, error)) << error;
    return relay_log;
  }
  using Log = std::vector<std::string>;
};

// A receiver frees the box that sent to it: its outlet delivers no more, neither in that
// send nor in the one it was nested in.
TEST_F(FreeingTest, a_receiver_frees_its_sender) {
  h_box *n = make("n", "number");
  h_box *a = relay("a"), *b = relay("b"), *c = relay("c"), *d = relay("d");
  connect(n, a);
  connect(n, b);
  removes(a, {"n"});
  EXPECT_EQ(send(n, 5), (Log{"a 5"}));
  EXPECT_EQ(patcher->find("n"), nullptr);
  // Nested: c frees a and b, whose outlets are both sending; a's second cord gets nothing.
  connect(a, b);
  connect(b, c);
  connect(a, d);
  removes(c, {"a", "b"});
  EXPECT_EQ(send(a, 6), (Log{"a 6", "b 6", "c 6"}));
  EXPECT_EQ(patcher->find("a"), nullptr);
  EXPECT_EQ(send(d, 7), (Log{"d 7"}));
}

// A receiver frees itself: the sender goes on with its other cords, and the receiver's own
// outlet, freed with it, sends nothing.
TEST_F(FreeingTest, a_receiver_frees_itself) {
  h_box *n = make("n", "number");
  h_box *a = relay("a"), *b = relay("b"), *c = relay("c");
  connect(n, a);
  connect(n, b);
  connect(a, c);
  removes(a, {"a"});
  EXPECT_EQ(send(n, 5), (Log{"a 5", "b 5"}));
  EXPECT_EQ(send(n, 6), (Log{"b 6"}));
}

// A receiver frees a box that the sender was about to reach, or boxes by the dozen: their
// cords are skipped, the rest still deliver, and the outlet's list is whole afterwards.
TEST_F(FreeingTest, a_receiver_frees_boxes_the_sender_was_about_to_reach) {
  h_box *n = make("n", "number");
  std::vector<h_box *> r;
  std::vector<std::string> ids;
  for (int i = 0; i < 12; ++i) {
    r.push_back(relay("r" + std::to_string(i)));
    connect(n, r.back());
    if (i > 0 && i < 11) ids.push_back("r" + std::to_string(i));
  }
  removes(r[0], ids);
  EXPECT_EQ(send(n, 5), (Log{"r0 5", "r11 5"}));
  EXPECT_EQ(send(n, 6), (Log{"r0 6", "r11 6"}));
  EXPECT_EQ(patcher->cords().size(), 2u);
}

// A receiver changes the cords of the outlet that is sending to it: a removed cord
// delivers nothing, a cord made during the send gets the next message.
TEST_F(FreeingTest, a_receiver_changes_the_cords_of_the_sending_outlet) {
  h_box *n = make("n", "number");
  h_box *a = relay("a"), *b = relay("b"), *c = relay("c"), *d = relay("d");
  connect(n, a);
  connect(n, b);
  connect(n, c);
  relay_actions[a] = [&] {
    disconnect(n, a);
    disconnect(n, b);
    connect(n, d);
    connect(n, b);
  };
  EXPECT_EQ(send(n, 5), (Log{"a 5", "c 5"}));
  EXPECT_EQ(send(n, 6), (Log{"c 6", "d 6", "b 6"}));
}

// A receiver removes most cords of a box that is not sending: the list is closed up only
// once the delivery has ended, and the cord left keeps working, as do new ones.
TEST_F(FreeingTest, a_receiver_removes_the_cords_of_another_outlet) {
  h_box *n = make("n", "number");
  h_box *a = relay("a"), *b = relay("b"), *c = relay("c"), *d = relay("d"), *e = relay("e");
  connect(n, a);
  connect(b, c);
  connect(b, d);
  connect(b, e);
  relay_actions[a] = [&] {
    disconnect(b, c);
    disconnect(b, e);
  };
  EXPECT_EQ(send(n, 5), (Log{"a 5"}));
  EXPECT_EQ(send(b, 6), (Log{"b 6", "d 6"}));
  connect(b, c);
  disconnect(b, d);
  EXPECT_EQ(send(b, 7), (Log{"b 7", "c 7"}));
  EXPECT_EQ(patcher->cords().size(), 2u);
}

// Cords from several senders into one box: removing one moves another within the
// receiver's list, and each of the rest is still found, delivers, and goes with its box.
TEST_F(FreeingTest, cords_into_one_box_are_removed_in_any_order) {
  h_box *r = relay("r");
  std::vector<h_box *> s;
  for (int i = 0; i < 4; ++i) {
    s.push_back(relay("s" + std::to_string(i)));
    connect(s.back(), r);
  }
  disconnect(s[0], r);  // the last of r's cords takes its place
  disconnect(s[3], r);  // found at that place
  EXPECT_EQ(send(s[1], 5), (Log{"s1 5", "r 5"}));
  EXPECT_EQ(send(s[0], 6), (Log{"s0 6"}));
  EXPECT_EQ(send(s[3], 7), (Log{"s3 7"}));
  EXPECT_TRUE(patcher->remove("s1"));
  EXPECT_EQ(send(s[2], 8), (Log{"s2 8", "r 8"}));
  connect(s[0], r);
  EXPECT_EQ(patcher->cords().size(), 2u);
  EXPECT_TRUE(patcher->remove("r"));
  EXPECT_TRUE(patcher->cords().empty());
  EXPECT_EQ(send(s[0], 9), (Log{"s0 9"}));
}

}  // namespace
}  // namespace coretest
