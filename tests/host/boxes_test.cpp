// The host's boxes: creation through a patcher and its failures, the box attributes
// every box class gets, redraw requests, the opaque flag, text fields, patch cords,
// creation from older saved boxes, and removal.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "host/embed.hpp"
#include "tests/host/probe.hpp"

namespace {

using support::afloat;
using support::along;
using support::asym;

// Fixture that listens to the host during a test: redraw requests are counted in redraws, and
// outlet sends are kept in sent as text such as "a.0: int 5", in the order they happen. Neither is
// cleared between the steps of one test, so a test with several phases resets them itself before
// the phase it measures.
class BoxesTest : public probe::ProbeTest {
 protected:
  // The base is set up first. Both lambdas capture this, so the listener must not outlive the
  // fixture; TearDown takes it out again.
  void SetUp() override {
    probe::ProbeTest::SetUp();
    host::Listener l;
    l.redraw = [this](h_box *) { ++redraws; };
    l.outlet = [this](h_box *box, int index, h_symbol *sel, int64_t ac, const h_atom *av) {
      const std::string *id = patcher->id_of(box);
      // A box that the patcher has no id for is written as "?", since id_of may answer null.
      std::string line = (id ? *id : "?") + "." + std::to_string(index) + ": " + sel->s_name;
      // A whole number in first place is the one argument written out. Other types and further
      // arguments leave just the selector, so tests that need the value send a long.
      if (ac > 0 && av[0].a_type == ATOM_LONG) line += " " + std::to_string(av[0].a_w.w_long);
      sent.push_back(line);
    };
    host::set_listener(l);
  }
  void TearDown() override {
    // The listener goes before the base is torn down, because its outlet lambda reads patcher and
    // must not be called while that is being taken apart.
    host::set_listener({});
    probe::ProbeTest::TearDown();
  }
  // Reads the rectangle by way of the attribute, as a program would. An answer that is not four
  // atoms gives -1 in all parts, which no test here expects, so the comparison that follows fails
  // too.
  h_rect rect_attr(h_box *box) {
    std::vector<h_atom> out;
    std::string error;
    EXPECT_TRUE(host::get_attribute(box, gensym("patching_rect"), out, error)) << error;
    if (out.size() != 4) return h_rect{-1, -1, -1, -1};
    return h_rect{atom_getfloat(&out[0]), atom_getfloat(&out[1]), atom_getfloat(&out[2]),
                  atom_getfloat(&out[3])};
  }
  // Sets an attribute that the test expects to be accepted. A failed ASSERT_TRUE leaves just this
  // helper and not the calling test, which goes on with the old value.
  void set(h_box *box, const char *name, std::vector<h_atom> atoms) {
    std::string error;
    ASSERT_TRUE(host::set_attribute(box, gensym(name), static_cast<int64_t>(atoms.size()),
                                    atoms.data(), error))
        << error;
  }
  int redraws = 0;
  std::vector<std::string> sent;
};

// Two box classes of a plug-in's making, without the probe's methods: "plainbox", whose
// attribute `lit` is marked "paint" and which has no "notify" of its own, and "unsetbox",
// whose creation routine forgets jbox_new.
struct Plain {
  h_box box;
  char lit;
};

// Makes and registers a box class whose record is a Plain. The routine passed in must take a
// symbol, an int16_t count and atoms, to match ARG_ATOMS. jbox_initclass has to come before
// class_register, which refuses a class in "box" that was not made ready for it. The class is
// returned so that attributes can still be added.
h_class *plain_class(const char *name, h_method newfn) {
  h_class *c = class_new(name, newfn, nullptr, sizeof(Plain), nullptr, ARG_ATOMS);
  class_addflags(c, CLASS_FLAG_NEWDICTIONARY);
  jbox_initclass(c, 0);
  class_register(common_symbols_gettable()->s_box, c);
  return c;
}

// The usual life of a box's creation: allocate, let jbox_new set up the header from the creation
// arguments, then report it with jbox_ready once its fields are in place. The class is looked up
// at the first creation, when it is already registered, and kept for later ones.
void *plain_new(h_symbol *, int16_t ac, h_atom *av) {
  static h_class *c = class_findbyname(gensym("box"), gensym("plainbox"));
  auto *x = static_cast<Plain *>(object_alloc(c));
  jbox_new(&x->box, 0, ac, av);
  jbox_ready(&x->box);
  return x;
}

// Answers an allocated object with its box header untouched. Patcher::create must notice this and
// refuse the box, which is the last case of the creation failures test.
void *unset_new(h_symbol *, int16_t, h_atom *) {
  return object_alloc(class_findbyname(gensym("box"), gensym("unsetbox")));
}

// Classes stay registered for the whole process and a name can be registered once, so the work
// sits in the initializer of a static. Tests can call this in any order and as often as they like.
void register_plain_classes() {
  static bool done = [] {
    h_class *c = plain_class("plainbox", reinterpret_cast<h_method>(plain_new));
    class_addattr(c, attr_offset_new("lit", common_symbols_gettable()->s_char, 0, nullptr, nullptr,
                                     offsetof(Plain, lit)));
    // The "paint" mark with value 1 is what makes a change of lit leave the box in need of
    // painting.
    class_attr_addattr_parse(c, "lit", "paint", common_symbols_gettable()->s_long, 0, "1");
    plain_class("unsetbox", reinterpret_cast<h_method>(unset_new));
    return true;
  }();
  (void)done;
}

// Compares exactly, without a tolerance: the rectangles in these tests are small whole numbers,
// which a double holds without rounding.
void expect_rect(const h_rect &r, double x, double y, double w, double h) {
  EXPECT_EQ(r.x, x);
  EXPECT_EQ(r.y, y);
  EXPECT_EQ(r.width, w);
  EXPECT_EQ(r.height, h);
}

TEST_F(BoxesTest, creation_failures_name_the_cause_and_create_nothing) {
  register_plain_classes();
  // This box makes the id "a" taken for the second case, and is the one box that may be left at
  // the end.
  make("a", "probe");
  struct Case {
    std::string id;
    const char *classname;
    std::vector<std::pair<std::string, std::vector<h_atom>>> dict;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"b", "nosuchclass", {}, "unknown class nosuchclass"},
      {"a", "probe", {}, "box a exists"},
      {"c", "probe", {{"fail", {along(1)}}}, "probe could not be created"},
      // A box that jbox_new never set up would be drawn as nothing and read as no box.
      {"d",
       "unsetbox",
       {},
       "the class 'unsetbox': its creation routine answered a box that jbox_new did not set up "
       "(call jbox_new(&x->box, flags, ac, av) in it)"},
  };
  for (const Case &c : cases) {
    std::string error;
    EXPECT_EQ(patcher->create(c.id, gensym(c.classname), support::make_dict(c.dict), error),
              nullptr);
    EXPECT_EQ(error, c.message);
  }
  // A failed creation must not keep its id or its box. Had b, c and d stayed behind, the count
  // would be 4, and a second try under one of those ids would be told that the box exists.
  EXPECT_EQ(patcher->boxes().size(), 1u);
}

TEST_F(BoxesTest, box_keeps_the_name_it_was_created_under_and_its_patcher) {
  h_box *a = make("a", "number");
  h_box *f = make("f", "floatbox");
  EXPECT_EQ(host::box_classname(a), gensym("number"));
  EXPECT_EQ(host::box_classname(f), gensym("floatbox"));
  // Both names lead to one class object, so the name a box was made under cannot be read from its
  // class; the box has to keep it.
  EXPECT_EQ(host::box_class(a), host::box_class(f));
  EXPECT_EQ(jbox_get_patcher(a), patcher->handle());
  EXPECT_EQ(patcherview_get_patcher(patcher->view(2).handle()), patcher->handle());
  EXPECT_EQ(*patcher->id_of(f), "f");
  EXPECT_EQ(patcher->find("f"), f);
  // The cord test builds on these counts: with outlets 0 and 1 and inlet 0, outlet 2 and inlet 1
  // are the first that do not exist.
  EXPECT_EQ(host::box_outlet_count(a), 2);
  EXPECT_EQ(host::box_inlet_count(a), 1);
}

TEST_F(BoxesTest, creation_dictionary_gives_rectangle_and_font) {
  // A fontface of 3 is bit 1 for bold plus bit 2 for italic, so both the weight and the slant
  // differ from their defaults.
  h_box *b = make("b", "probe",
                  {{"patching_rect", {afloat(5), afloat(6), afloat(70), afloat(30)}},
                   {"fontname", {asym("DejaVu Serif")}},
                   {"fontsize", {afloat(20)}},
                   {"fontface", {along(3)}}});
  expect_rect(rect_attr(b), 5, 6, 70, 30);
  EXPECT_EQ(jbox_get_fontname(b), gensym("DejaVu Serif"));
  EXPECT_EQ(jbox_get_fontsize(b), 20);
  EXPECT_EQ(jbox_get_font_weight(b), JFONT_WEIGHT_BOLD);
  EXPECT_EQ(jbox_get_font_slant(b), JFONT_SLANT_ITALIC);

  // With nothing in the dictionary, the host's own defaults for a box appear.
  h_box *d = make("d", "probe");
  expect_rect(rect_attr(d), 0, 0, 50, 24);
  EXPECT_EQ(jbox_get_fontname(d), gensym("DejaVu Sans"));
  EXPECT_EQ(jbox_get_fontsize(d), 12);
  EXPECT_EQ(jbox_get_font_weight(d), JFONT_WEIGHT_NORMAL);
  EXPECT_EQ(jbox_get_font_slant(d), JFONT_SLANT_NORMAL);

  // A size that no font has is ignored, as it is in the dictionary so when set later.
  for (double size : {0.0, -3.0, std::nan(""), HUGE_VAL}) {
    set(d, "fontsize", {afloat(size)});
    // The box keeps the 12 it had. As each refused size leaves it alone, the same box serves all
    // four values.
    EXPECT_EQ(jbox_get_fontsize(d), 12) << size;
    // On the first pass there is no z and the call answers false, which does not matter here. On
    // later passes it frees the id, without which make would fail because the box exists.
    patcher->remove("z");
    h_box *z = make("z", "probe", {{"fontsize", {afloat(size)}}});
    // A new box has no earlier size to keep, so a refused one leaves the default of 12.
    EXPECT_EQ(jbox_get_fontsize(z), 12) << size;
  }
}

TEST_F(BoxesTest, host_attributes_are_saved_with_the_patcher) {
  h_class *c = host::box_class(make("b", "probe"));
  for (const char *name : {"patching_rect", "fontname", "fontsize", "fontface", "style"}) {
    h_attr *attr = class_attr_get(c, gensym(name));
    ASSERT_NE(attr, nullptr) << name;
    // The mark is kept on the class's attribute and not on the box. A null answer means the
    // attribute has no "save" at all, so it is ruled out before the value is read.
    const std::vector<h_atom> *save = host::attr_meta(attr, gensym("save"));
    ASSERT_NE(save, nullptr) << name;
    EXPECT_EQ(atom_getlong(save->data()), 1) << name;
  }
}

TEST_F(BoxesTest, font_face_bits_give_weight_and_slant) {
  h_box *b = make("b", "probe");
  // The face is read as bits: 7 is 1 + 2 + 4, and the 4 changes nothing. A negative face counts as
  // no bits, although -1 has them all set. It follows 7 on the same box, so a -1 that was merely
  // ignored would still show bold and italic.
  const struct {
    int64_t face;
    int64_t weight, slant;
  } cases[] = {
      {0, JFONT_WEIGHT_NORMAL, JFONT_SLANT_NORMAL}, {1, JFONT_WEIGHT_BOLD, JFONT_SLANT_NORMAL},
      {2, JFONT_WEIGHT_NORMAL, JFONT_SLANT_ITALIC}, {3, JFONT_WEIGHT_BOLD, JFONT_SLANT_ITALIC},
      {7, JFONT_WEIGHT_BOLD, JFONT_SLANT_ITALIC},   {-1, JFONT_WEIGHT_NORMAL, JFONT_SLANT_NORMAL}};
  for (const auto &c : cases) {
    set(b, "fontface", {along(c.face)});
    EXPECT_EQ(jbox_get_font_weight(b), c.weight) << c.face;
    EXPECT_EQ(jbox_get_font_slant(b), c.slant) << c.face;
  }
}

TEST_F(BoxesTest, patching_rect_keeps_finite_parts_and_sizes_not_negative) {
  h_box *b =
      make("b", "probe", {{"patching_rect", {afloat(1), afloat(2), afloat(30), afloat(40)}}});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Parts are judged one by one. A part that is missing, not finite or a word keeps its old value,
  // while a negative size becomes 0: from 1 2 30 40, the pair 9 8 gives 9 8 30 40, and a width of
  // -5 gives 1 2 0 40.
  const struct {
    std::vector<h_atom> given;
    h_rect expected;
  } cases[] = {
      {{along(5), along(6), along(70), along(80)}, {5, 6, 70, 80}},
      {{afloat(9), afloat(8)}, {9, 8, 30, 40}},
      {{afloat(nan), afloat(2), afloat(inf), afloat(4)}, {1, 2, 30, 4}},
      {{afloat(1), afloat(2), afloat(-5), afloat(40)}, {1, 2, 0, 40}},
      {{asym("wide"), afloat(2), afloat(30), afloat(40)}, {1, 2, 30, 40}},
  };
  // Each case starts again from 1 2 30 40, so that a kept part can be told from one left over by
  // the case before.
  for (const auto &c : cases) {
    set(b, "patching_rect", {along(1), along(2), along(30), along(40)});
    set(b, "patching_rect", c.given);
    // The attribute, the view and jbox_get_rect_for_view are three ways to one rectangle. They
    // must agree, or a box would be drawn in one place and answer for another.
    const h_rect r = rect_attr(b);
    expect_rect(r, c.expected.x, c.expected.y, c.expected.width, c.expected.height);
    expect_rect(patcher->view(1).rect(b), r.x, r.y, r.width, r.height);
    // Not initialized, so the call must succeed before its parts are compared; hence the ASSERT.
    h_rect for_view;
    ASSERT_EQ(jbox_get_rect_for_view(b, patcher->view(1).handle(), &for_view), 0);
    expect_rect(for_view, r.x, r.y, r.width, r.height);
  }
}

TEST_F(BoxesTest, every_redraw_request_is_heard_and_one_paint_serves_them) {
  h_box *a = make("a", "probe");
  h_box *b = make("b", "probe");
  cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100);
  cairo_t *cr = cairo_create(s);
  patcher->view(1).paint_into(cr, 1);  // both new boxes are drawn once
  EXPECT_EQ(take_log(), (std::vector<std::string>{"paint", "paint"}));

  // Requests made while the boxes were created or drawn do not count towards the three below.
  redraws = 0;
  jbox_redraw(a);
  jbox_redraw(a);
  jbox_redraw(a);
  // The listener hears all three requests, but the box holds a mark and not a count, so the first
  // of the two paints below serves them together and the second finds nothing to do.
  EXPECT_EQ(redraws, 3);
  patcher->view(1).paint_into(cr, 1);
  patcher->view(1).paint_into(cr, 1);
  EXPECT_EQ(take_log(), std::vector<std::string>{"paint"});  // a once, b not at all

  jbox_redraw(b);
  // paint_box hands its surface to the caller, which must destroy it even when, as here, just the
  // side effect is wanted.
  cairo_surface_destroy(patcher->view(1).paint_box(b, 1));  // painting serves the request
  // Drops the entry that paint_box itself logged, so that the check below sees paint_into alone.
  take_log();
  patcher->view(1).paint_into(cr, 1);
  EXPECT_TRUE(take_log().empty());
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

// With nobody listening, a request only marks the box: the next paint draws it once. A
// box whose host state jbox_free dropped, or that was freed, is asked in vain.
TEST_F(BoxesTest, an_unheard_redraw_request_marks_the_box_until_its_state_goes) {
  // Replaces the fixture's listener with an empty one, so the marks are followed by painting
  // alone.
  host::set_listener({});
  h_box *a = make("a", "probe");
  h_box *b = make("b", "probe");
  cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100);
  cairo_t *cr = cairo_create(s);
  patcher->view(1).paint_into(cr, 1);
  take_log();
  for (int i = 0; i < 3; ++i) jbox_redraw(a);
  patcher->view(1).paint_into(cr, 1);
  EXPECT_EQ(take_log(), std::vector<std::string>{"paint"});
  patcher->view(1).paint_into(cr, 1);
  EXPECT_TRUE(take_log().empty());
  // Shows that b can be marked and painted while it has its state, to set against the same request
  // after jbox_free.
  jbox_redraw(b);
  patcher->view(1).paint_into(cr, 1);
  EXPECT_EQ(take_log(), std::vector<std::string>{"paint"});
  jbox_free(b);  // the state goes before the object, as in a box's free routine
  EXPECT_EQ(b->b_state, nullptr);
  jbox_redraw(b);
  ASSERT_TRUE(patcher->remove("a"));
  jbox_redraw(a);  // freed: nothing happens (the sanitizer build checks nothing is read)
  // b is still in the patcher though its state is gone. The paint must pass over it as well as
  // over the removed a.
  patcher->view(1).paint_into(cr, 1);
  EXPECT_TRUE(take_log().empty());
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

// The host repaints a box whose rectangle or font changed on its own account: the box
// did not ask, so the program hears no redraw request.
TEST_F(BoxesTest, rectangle_and_font_changes_mark_the_box_for_painting) {
  h_box *b = make("b", "probe");
  host::View &v = patcher->view(1);
  // The table says whether setting the attribute marks the box. The style row is the
  // counter-example: it shows that the mark comes from certain attributes and not from any change.
  const struct {
    const char *name;
    std::vector<h_atom> value;
    bool paints;
  } cases[] = {{"fontsize", {afloat(20)}, true},
               {"fontname", {asym("DejaVu Serif")}, true},
               {"fontface", {along(1)}, true},
               {"patching_rect", {along(1), along(2), along(3), along(4)}, true},
               {"style", {asym("blue")}, false}};
  for (const auto &c : cases) {
    // Painting clears the mark left by creation or by the case before. Without this the check
    // after the change would pass whatever the change did.
    cairo_surface_destroy(v.paint_box(b, 1));
    ASSERT_FALSE(host::box_needs_paint(b));
    redraws = 0;
    set(b, c.name, c.value);
    EXPECT_EQ(host::box_needs_paint(b), c.paints) << c.name;
    EXPECT_EQ(redraws, 0) << c.name;
  }
}

// A box class without a "notify" of its own is repainted after an attribute it marks
// "paint" changes, as one that hands its notifications to jbox_notify is.
TEST_F(BoxesTest, paint_attributes_of_a_class_without_notify_mark_the_box) {
  register_plain_classes();
  h_box *b = make("b", "plainbox");
  // Serves the mark a new box starts with. plainbox adds no paint method of its own, and painting
  // it still clears the mark.
  cairo_surface_destroy(patcher->view(1).paint_box(b, 1));
  ASSERT_FALSE(host::box_needs_paint(b));
  set(b, "lit", {along(1)});
  EXPECT_TRUE(host::box_needs_paint(b));
}

TEST_F(BoxesTest, opaque_flag_is_set_on_the_box) {
  // The box starts without the flag, so the checks below see it go on and come off again through
  // the setter.
  h_box *b = make("b", "number");
  EXPECT_FALSE(host::box_opaque(b));
  object_attr_setchar(b, common_symbols_gettable()->s_opaque, 1);
  EXPECT_TRUE(host::box_opaque(b));
  object_attr_setchar(b, common_symbols_gettable()->s_opaque, 0);
  EXPECT_FALSE(host::box_opaque(b));
}

TEST_F(BoxesTest, text_field_answers_its_messages) {
  // Starts at 24 so that the later change to 12 gives a clearly smaller font to measure.
  h_box *b = make("b", "probe", {{"fontsize", {afloat(24)}}});
  h_textfield *tf = jbox_get_textfield(b);
  ASSERT_NE(tf, nullptr);
  EXPECT_EQ(textfield_get_owner(tf), b);
  EXPECT_EQ(object_attr_getobj(tf, gensym("editview")), nullptr);

  // object_method_imp passes its arguments as untyped pointers, which is why the text loses its
  // const here and the answer of "getptr" is cast back.
  object_method_imp(tf, gensym("settext"), const_cast<char *>("12.5"), nullptr, nullptr, nullptr);
  EXPECT_STREQ(static_cast<const char *>(
                   object_method_imp(tf, gensym("getptr"), nullptr, nullptr, nullptr, nullptr)),
               "12.5");
  EXPECT_EQ(host::textfield_text(tf), "12.5");

  // The font follows the box's font attributes.
  auto measure = [&] {
    auto *font = static_cast<h_font *>(
        object_method_imp(tf, gensym("createfont"), nullptr, nullptr, nullptr, nullptr));
    EXPECT_NE(font, nullptr);
    double w = 0, h = 0;
    jfont_text_measure(font, "M", &w, &h);
    jfont_destroy(font);
    return h;
  };
  const double tall = measure();
  set(b, "fontsize", {afloat(12)});
  EXPECT_LT(measure(), tall);

  // Flags in the order first set; margins never negative.
  object_attr_setchar(tf, common_symbols_gettable()->s_numeric, 1);
  object_attr_setchar(tf, common_symbols_gettable()->s_integer, 0);
  const auto flags = host::textfield_flags(tf);
  // A flag set to 0 stays in the list with its value, so there are two entries and not one.
  // integer comes out ahead of numeric although numeric is set first here.
  ASSERT_EQ(flags.size(), 2u);
  EXPECT_EQ(flags[0], std::make_pair(common_symbols_gettable()->s_integer, 0));
  EXPECT_EQ(flags[1], std::make_pair(common_symbols_gettable()->s_numeric, 1));
  // The margins are given as left, top, right, bottom. The -1 and the NaN are both stored as 0,
  // while the valid 3 and 5 beside them are kept.
  textfield_set_textmargins(tf, 3, -1, std::nan(""), 5);
  double l, t, r, bottom;
  textfield_get_textmargins(tf, &l, &t, &r, &bottom);
  EXPECT_EQ(l, 3);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(bottom, 5);
  textfield_set_textmargins(tf, 1, 2, 3, 4);  // each side its own
  textfield_get_textmargins(tf, &l, &t, &r, &bottom);
  EXPECT_EQ((std::vector<double>{l, t, r, bottom}), (std::vector<double>{1, 2, 3, 4}));

  // Each flag's setter sets that flag alone.
  const struct {
    const char *name;
    void (*set)(h_textfield *, int64_t);
    int64_t (*get)(h_textfield *);
  } flag_calls[] = {
      {"noactivate", textfield_set_noactivate, textfield_get_noactivate},
      {"editonclick", textfield_set_editonclick, textfield_get_editonclick},
      {"wordwrap", textfield_set_wordwrap, textfield_get_wordwrap},
      {"useellipsis", textfield_set_useellipsis, textfield_get_useellipsis},
      {"wantsreturn", textfield_set_wantsreturn, textfield_get_wantsreturn},
      {"wantstab", textfield_set_wantstab, textfield_get_wantstab},
      {"autoscroll", textfield_set_autoscroll, textfield_get_autoscroll},
  };
  // All flags are cleared, one is set and all are read back, so a setter that wrote to a
  // neighbour's flag would be caught. The loops must run by reference: the expected value is found
  // by comparing the addresses of table rows, which copies would not share.
  for (const auto &on : flag_calls) {
    for (const auto &f : flag_calls) f.set(tf, 0);
    on.set(tf, 1);
    for (const auto &f : flag_calls)
      EXPECT_EQ(f.get(tf), &f == &on ? 1 : 0) << on.name << " set, " << f.name << " read";
  }
  // The setters store a truth value and not the number given: 5 reads back as 1.
  textfield_set_useellipsis(tf, 5);
  EXPECT_EQ(textfield_get_useellipsis(tf), 1);

  // A box made without BOX_FLAG_TEXTFIELD has none.
  EXPECT_EQ(jbox_get_textfield(make("n", "probe", {{"boxflags", {along(0)}}})), nullptr);
}

TEST_F(BoxesTest, cords_are_checked_delivered_and_removed_with_their_boxes) {
  h_box *a = make("a", "number");
  h_box *b = make("b", "number");
  const struct {
    int outlet, inlet;
    const char *message;
  } bad[] = {
      {2, 0, "a has no outlet 2"}, {-1, 0, "a has no outlet -1"}, {0, 1, "b has no inlet 1"}};
  // Both ends are checked before a cord is made, and the text names the box by its id together
  // with the number that does not exist. The size check further down shows that no refused cord
  // was kept.
  for (const auto &c : bad) {
    std::string error;
    EXPECT_FALSE(patcher->connect(a, c.outlet, b, c.inlet, error));
    EXPECT_EQ(error, c.message);
  }
  std::string error;
  ASSERT_TRUE(patcher->connect(a, 0, b, 0, error)) << error;
  // A cord is known by its two boxes, its outlet and its inlet; a second one with the same four is
  // refused, so a message is not delivered twice.
  EXPECT_FALSE(patcher->connect(a, 0, b, 0, error));
  EXPECT_EQ(error, "cord a.0 -> b.0 exists");
  ASSERT_EQ(patcher->cords().size(), 1u);

  std::string ignored;
  h_atom five = along(5);
  ASSERT_TRUE(host::send_message(a, gensym("int"), 1, &five, ignored));
  // The number box passes the 5 on through outlet 0. The listener is told of a's send before the
  // cord delivers it to b, whose own send follows.
  EXPECT_EQ(sent, (std::vector<std::string>{"a.0: int 5", "b.0: int 5"}));

  EXPECT_TRUE(patcher->disconnect(a, 0, b, 0, error)) << error;
  EXPECT_FALSE(patcher->disconnect(a, 0, b, 0, error));
  EXPECT_EQ(error, "no cord a.0 -> b.0");
  ASSERT_TRUE(patcher->connect(a, 0, b, 0, error));
  // Removing a box takes its cords along, so a's next send has nowhere to go and b is not touched.
  EXPECT_TRUE(patcher->remove("b"));
  EXPECT_TRUE(patcher->cords().empty());
  sent.clear();
  ASSERT_TRUE(host::send_message(a, gensym("int"), 1, &five, ignored));
  EXPECT_EQ(sent, std::vector<std::string>{"a.0: int 5"});
  EXPECT_FALSE(patcher->remove("b"));
}

// What an edit of a few boxes reads of a large patcher: their cords, the boxes among
// some ids, the box made before one. Each answers as the whole patcher's lists would.
TEST_F(BoxesTest, cords_and_boxes_of_a_few_are_those_of_the_whole_patcher) {
  // The index in this list stands for the box from here on: 0 is a, and 4 is e.
  std::vector<h_box *> boxes;
  for (const char *id : {"a", "b", "c", "d", "e"}) boxes.push_back(make(id, "number"));
  std::string error;
  // Made out of box order, with a box feeding itself and two outlets of one box.
  const std::vector<std::array<int, 4>> made = {{3, 0, 1, 0}, {0, 0, 1, 0}, {1, 1, 2, 0},
                                                {2, 0, 2, 0}, {4, 0, 0, 0}, {0, 1, 3, 0}};
  for (const auto &[from, outlet, to, inlet] : made)
    ASSERT_TRUE(patcher->connect(boxes[from], outlet, boxes[to], inlet, error)) << error;
  ASSERT_TRUE(patcher->disconnect(boxes[0], 0, boxes[1], 0, error)) << error;  // a gap
  // Writes a cord as "d.0>b ". The inlet is left out because the cords made here all enter inlet
  // 0.
  const auto text = [&](const std::vector<host::Patcher::Cord> &cords) {
    std::string out;
    for (const auto &c : cords)
      out += *patcher->id_of(c.from) + "." + std::to_string(c.outlet) + ">" +
             *patcher->id_of(c.to) + " ";
    return out;
  };
  // The choices cover no box, a box with a cord to itself, a cord with both ends chosen, and a box
  // named twice. In all of them a cord may appear once at most.
  const std::vector<std::vector<size_t>> choices = {
      {}, {0}, {1}, {2}, {3, 1}, {4, 0, 4}, {0, 1, 2, 3, 4}};
  for (const auto &choice : choices) {
    std::vector<h_box *> some;
    for (size_t i : choice) some.push_back(boxes[i]);
    // The expected list is found the slow way, by going through all the cords. For d and b it is
    // "d.0>b b.1>c a.1>d ", in the order the cords were made and not in the order of the choice.
    std::vector<host::Patcher::Cord> expected;
    for (const auto &c : patcher->cords())
      if (std::count(some.begin(), some.end(), c.from) ||
          std::count(some.begin(), some.end(), c.to))
        expected.push_back(c);
    EXPECT_EQ(text(patcher->cords_of(some)), text(expected)) << choice.size();
  }
  // The boxes among ids, in creation order, each once; unknown ids left out.
  const auto ids = [](const std::vector<std::pair<std::string, h_box *>> &found) {
    std::string out;
    for (const auto &entry : found) out += entry.first;
    return out;
  };
  EXPECT_EQ(ids(patcher->boxes({"e", "x", "b", "e", "a"})), "abe");
  EXPECT_EQ(ids(patcher->boxes({})), "");
  EXPECT_EQ(patcher->box_before(boxes[0]), nullptr);
  EXPECT_EQ(patcher->box_before(boxes[3]), boxes[2]);
  ASSERT_TRUE(patcher->remove("c"));
  // With c gone, the box before d is b: the order closes up over a removed box.
  EXPECT_EQ(patcher->box_before(boxes[3]), boxes[1]);
  EXPECT_EQ(text(patcher->cords_of(std::vector<h_box *>{boxes[3]})), "d.0>b a.1>d ");
}

TEST_F(BoxesTest, older_saved_boxes_are_built_through_stdargs) {
  // An older saved box has its arguments by position; the first two become the left and top of the
  // rectangle, 7 and 8.
  h_atom args[] = {along(7), along(8)};
  std::string error;
  // The caller owns this dictionary and frees it below. create_legacy is given the same arguments
  // and not the dictionary.
  h_dictionary *d = patcher->build_legacy_dictionary(gensym("probe"), 2, args, error);
  ASSERT_NE(d, nullptr) << error;
  EXPECT_EQ(dictionary_islegacy(d), 1);
  EXPECT_EQ(dictionary_haskey(d, common_symbols_gettable()->s_parentpatcher), 1)
      << "the class finds fonts through the patcher";
  EXPECT_EQ(dictionary_haskey(d, common_symbols_gettable()->s_patching_rect), 1);
  dictionary_free(d);

  h_box *b = patcher->create_legacy("b", gensym("probe"), 2, args, error);
  ASSERT_NE(b, nullptr) << error;
  expect_rect(rect_attr(b), 7, 8, 40, 30);  // fitted by the box's oksize: no height was saved
  EXPECT_EQ(jbox_get_patcher(b), patcher->handle());
  // The older way in refuses an unknown class and a taken id with the same texts as create.
  EXPECT_EQ(patcher->create_legacy("c", gensym("nosuchclass"), 2, args, error), nullptr);
  EXPECT_EQ(error, "unknown class nosuchclass");
  EXPECT_EQ(patcher->create_legacy("b", gensym("probe"), 2, args, error), nullptr);
  EXPECT_EQ(error, "box b exists");
}

TEST_F(BoxesTest, removed_box_leaves_no_focus_or_edit_behind) {
  h_box *b = make("b", "probe");
  host::View &v = patcher->view(1);
  // Focus and then a key put the box under edit, so the view now refers to it as its focus, as its
  // edited box and through its editbox attribute. All three must be gone after the removal, or
  // they would point at freed memory.
  v.focus(b);
  v.key(b, 'q', 0, 'q');
  ASSERT_EQ(v.editing(), b);
  // Focusing and typing have logged their own calls. Dropping them lets the check after the
  // removal show that the removal added none.
  take_log();
  EXPECT_TRUE(patcher->remove("b"));
  EXPECT_EQ(v.editing(), nullptr);
  EXPECT_EQ(v.focused(), nullptr);
  EXPECT_EQ(object_attr_getobj(v.handle(), common_symbols_gettable()->s_editbox), nullptr);
  EXPECT_TRUE(take_log().empty());  // neither focuslost nor enter reach a box going away
  EXPECT_EQ(patcher->find("b"), nullptr);

  // A box freed directly leaves its patcher and the views of other patchers too.
  h_box *c = make("c", "probe");
  // This view belongs to another patcher, so the box's own patcher does not know of the focus.
  // Freeing the box without remove must still clear both.
  host::Patcher other;
  other.view(1).focus(c);
  object_free(c);
  EXPECT_TRUE(patcher->boxes().empty());
  EXPECT_EQ(other.view(1).focused(), nullptr);
}

}  // namespace
