// The host core's classes and dispatch, attributes (fields, filters, styles, aliases,
// the setting path and its notification) and creation-dictionary processing.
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

// ---- Classes and dispatch ------------------------------------------------------------------

TEST(ClassDispatchTest, methods_keep_order_codes_and_method_objects) {
  h_class *c = probe_class();
  std::vector<std::pair<std::string, int64_t>> got;
  // The list must keep the order in which the methods were added, so names and codes are compared
  // as a sequence and not looked up one by one.
  for (const host::MethodInfo &m : host::class_methods(c)) got.emplace_back(m.name->s_name, m.code);
  EXPECT_EQ(got,
            (std::vector<std::pair<std::string, int64_t>>{
                {"bang", 0}, {"int", 1}, {"set", 8}, {"list", 8}, {"tostring", 9}, {"notify", 9}}));
  // The class keeps an object for each method in a table under "methods". An attribute added to
  // such an object must show up in the MethodInfo that the host hands out, which is what the lines
  // below follow for "int".
  auto *methods = static_cast<h_hashtab *>(class_extra_lookup(c, gensym("methods")));
  ASSERT_NE(methods, nullptr);
  void *mo = nullptr;
  ASSERT_EQ(hashtab_lookup(methods, gensym("int"), &mo), 0);
  EXPECT_EQ(object_addattr_parse(mo, "undocumented", cs().s_long, 0, "1"), 0);
  const host::MethodInfo *info = host::class_method(c, gensym("int"));
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(info->attrs.size(), 1u);
  EXPECT_EQ(info->attrs[0].name, gensym("undocumented"));
  EXPECT_EQ(atoms_text(1, info->attrs[0].value.data()), "1");
  EXPECT_EQ(host::class_method(c, gensym("nothing")), nullptr);
}

TEST(ClassDispatchTest, typed_messages_follow_the_argument_codes) {
  Probe *p = new_probe();
  h_atom args[2] = {afloat(-2.7), asym("x")};
  // Starts as a long, so that ATOM_NOTHING after the call shows that the return atom was written
  // even though "bang" has nothing to return.
  h_atom rv = along(5);
  // Surplus arguments are dropped: "bang" takes none and is called all the same.
  EXPECT_EQ(object_method_typed(p, gensym("bang"), 2, args, &rv), 0);
  EXPECT_EQ(rv.a_type, ATOM_NOTHING);
  // The -2.7 is cut towards zero to -2, and the word after it is ignored. With no argument at all,
  // the next call gives the method a 0.
  EXPECT_EQ(object_method_typed(p, gensym("int"), 2, args, nullptr), 0);
  EXPECT_EQ(object_method_typed(p, gensym("int"), 0, nullptr, nullptr), 0);
  EXPECT_EQ(object_method_typed(p, gensym("set"), 2, args, nullptr), 0);
  // The class has no "float": a float reaches "int", as it would along a cord.
  EXPECT_EQ(object_method_typed(p, gensym("float"), 2, args, nullptr), 0);
  // "tostring" exists but takes raw pointers, which atoms cannot supply, so a typed call is
  // refused just like one to a name the class lacks.
  EXPECT_NE(object_method_typed(p, gensym("tostring"), 0, nullptr, nullptr), 0);
  EXPECT_NE(object_method_typed(p, gensym("absent"), 0, nullptr, nullptr), 0);
  // Five entries for seven calls: the two refused ones must not have reached the object.
  EXPECT_EQ(heard.calls,
            (std::vector<std::string>{"bang", "int -2", "int 0", "set -2.7.f x", "int -2"}));
  object_free(p);
  EXPECT_EQ(heard.frees, 1);
}

TEST(ClassDispatchTest, direct_calls_reach_known_shapes_and_answer_null_otherwise) {
  Probe *p = new_probe();
  char buf[32] = "untouched";
  EXPECT_EQ(
      object_method_imp(p, gensym("tostring"), buf, reinterpret_cast<void *>(5), nullptr, nullptr),
      nullptr);
  EXPECT_STREQ(buf, "prob");  // bounded by the size given
  // Without a buffer or a size the method is not called.
  EXPECT_EQ(object_method_imp(p, gensym("tostring"), nullptr, reinterpret_cast<void *>(5), nullptr,
                              nullptr),
            nullptr);
  std::strcpy(buf, "kept");
  object_method_imp(p, gensym("tostring"), buf, nullptr, nullptr, nullptr);
  EXPECT_STREQ(buf, "kept");
  // The cast goes through intptr_t so that the negative value keeps its sign on the way through a
  // pointer argument.
  object_method_imp(p, gensym("int"), reinterpret_cast<void *>(intptr_t{-4}), nullptr, nullptr,
                    nullptr);
  EXPECT_EQ(object_method_imp(p, gensym("absent"), nullptr, nullptr, nullptr, nullptr), nullptr);
  // "tostring" leaves no entry of its own, so its effect is checked through the buffer, and "int"
  // is the one call listed.
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"int -4"}));
  object_free(p);
}

// Uses the plug-in's real number box, which has both ordinary messages and a "paint" method that
// is called directly.
class SendMessageTest : public support::PluginTest {};

TEST_F(SendMessageTest, refuses_unknown_names_and_direct_methods_with_their_texts) {
  h_box *b = make("a", "number");
  std::string error;
  h_atom five = along(5);
  // A message that works comes first, so the refusals below are due to the names and not to the
  // box.
  EXPECT_TRUE(host::send_message(b, gensym("int"), 1, &five, error)) << error;
  EXPECT_FALSE(host::send_message(b, gensym("frobnicate"), 0, nullptr, error));
  EXPECT_EQ(error, "no method frobnicate");
  // The class has "paint", but it takes pointers and not atoms. The text differs from that for an
  // unknown name, so a user can tell the two apart.
  EXPECT_FALSE(host::send_message(b, gensym("paint"), 0, nullptr, error));
  EXPECT_EQ(error, "paint is not a message");
  std::vector<h_atom> value;
  ASSERT_TRUE(host::get_attribute(b, gensym("minimum"), value, error));
  // Reading and setting an unknown attribute give the same text.
  EXPECT_FALSE(host::get_attribute(b, gensym("nosuch"), value, error));
  EXPECT_EQ(error, "no attribute nosuch");
  EXPECT_FALSE(host::set_attribute(b, gensym("nosuch"), 1, &five, error));
  EXPECT_EQ(error, "no attribute nosuch");
}

void bare_bang(void *) {}

// A number sent by name reaches what it reaches along a cord: the class's own method of
// that name, else the other number's method, converted; a class without either has none.
TEST(ClassDispatchTest, a_number_sent_by_name_reaches_the_other_numbers_method) {
  Probe *p = new_probe();
  std::string error;
  h_atom half = afloat(7.5);
  EXPECT_TRUE(host::send_message(reinterpret_cast<h_box *>(p), gensym("float"), 1, &half, error))
      << error;
  // The probe has "int" and no "float", so 7.5 arrives there cut to 7.
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"int 7"}));
  object_free(p);

  // A class with neither number method.
  static h_class *bare = [] {
    h_class *k = class_new("bare", reinterpret_cast<h_method>(probe_new), nullptr, sizeof(Probe),
                           nullptr, ARG_ATOMS);
    class_addmethod(k, reinterpret_cast<h_method>(bare_bang), "bang", 0);
    return k;
  }();
  void *x = object_alloc(bare);
  EXPECT_NE(object_method_typed(x, gensym("float"), 1, &half, nullptr), 0);
  EXPECT_FALSE(host::send_message(static_cast<h_box *>(x), gensym("int"), 1, &half, error));
  // The text names the message that was asked for, not the other number's method that was tried in
  // its place.
  EXPECT_EQ(error, "no method int");
  object_free(x);
}

// What a plug-in gets wrong in its registration is refused, not taken on to fail later.
TEST(ClassDispatchTest, registration_refuses_what_cannot_work) {
  // This test makes classes without going through probe_class or the plug-in loader, so it starts
  // the host itself.
  host::init();
  const auto newfn = reinterpret_cast<h_method>(probe_new);
  // A creation routine with raw arguments, and a record of 2 bytes that cannot hold even an object
  // header, are both refused with a null class.
  EXPECT_EQ(class_new("direct", newfn, nullptr, sizeof(Probe), nullptr, ARG_DIRECT), nullptr);
  EXPECT_EQ(class_new("tiny", newfn, nullptr, 2, nullptr, ARG_ATOMS), nullptr);
  // A box class whose record cannot hold the box header is never registered.
  h_class *small = class_new("smallbox", newfn, nullptr, sizeof(h_object), nullptr, ARG_ATOMS);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(jbox_initclass(small, 0), H_ERR_GENERIC);
  EXPECT_EQ(class_register(gensym("box"), small), H_ERR_GENERIC);
  EXPECT_EQ(class_findbyname(gensym("box"), gensym("smallbox")), nullptr);
  // A method with an argument code the host has no shape for is not added.
  h_class *c = class_new("codes", newfn, nullptr, sizeof(Probe), nullptr, ARG_ATOMS);
  EXPECT_EQ(class_addmethod(c, reinterpret_cast<h_method>(bare_bang), "odd", 5, 0), H_ERR_GENERIC);
  EXPECT_EQ(host::class_method(c, gensym("odd")), nullptr);
}

TEST(ClassRegistryTest, registering_number_in_box_brings_the_float_alias) {
  support::load_number_plugin();
  h_class *c = class_findbyname(gensym("box"), gensym("number"));
  ASSERT_NE(c, nullptr);
  // The alias leads to the same class object and not to a copy, so what is added to one name is
  // seen under the other.
  EXPECT_EQ(class_findbyname(gensym("box"), gensym("floatbox")), c);
  EXPECT_EQ(class_register(gensym("box"), c), H_ERR_GENERIC);  // the name is taken
  // An alias needs an existing class to stand for.
  EXPECT_EQ(class_alias(gensym("box"), gensym("nosuchclass"), gensym("x")), H_ERR_GENERIC);
  EXPECT_EQ(class_findbyname(gensym("nosuchspace"), gensym("number")), nullptr);
}

// ---- Attributes ----------------------------------------------------------------------------

TEST(AttributeTest, fields_of_each_type_store_with_saturation) {
  Probe *p = new_probe();
  struct Case {
    const char *attr;
    h_atom value;
    const char *reads;
  };
  // Values are brought into the field's range and do not wrap: 300 in a char becomes 127, 1 << 40
  // in a 32-bit long becomes 2147483647. Fractions are cut, so 5.9 reads 5. A whole number in a
  // float64 field reads back as a float, and an atom field keeps the type it was given.
  const std::vector<Case> cases = {
      {"c", along(1), "1"},
      {"c", along(-128), "-128"},
      {"c", along(300), "127"},
      {"c", along(-1000), "-128"},
      {"c", afloat(5.9), "5"},
      {"l", along(70000), "70000"},
      {"l", along(int64_t{1} << 40), "2147483647"},
      {"l", along(INT64_MIN), "-2147483648"},
      {"l", afloat(1e300), "2147483647"},
      {"l", afloat(-1e300), "-2147483648"},
      {"f", along(3), "3.f"},
      {"f", afloat(-0.5), "-0.5.f"},
      {"a", asym("<none>"), "<none>"},
      {"a", afloat(1.5), "1.5.f"},
      {"s", asym("hello"), "hello"},
      {"s", along(4), ""},  // a number is no symbol
  };
  // The cases share one object, so each must also overwrite what the one before it stored in the
  // same field.
  for (const Case &c : cases) {
    h_atom v = c.value;
    EXPECT_EQ(object_attr_setvalueof(p, gensym(c.attr), 1, &v), 0) << c.attr;
    EXPECT_EQ(attr_text(p, c.attr), c.reads) << c.attr << " " << atom_text(c.value);
  }
  // The last "l" case, -1e300, left the smallest 32-bit value. It is written as a subtraction
  // because 2147483648 does not fit an int.
  EXPECT_EQ(p->l, -2147483647 - 1);
  // An atom field given no atoms becomes empty, and does not keep its old value.
  object_attr_setvalueof(p, gensym("a"), 0, nullptr);
  EXPECT_EQ(p->a.a_type, ATOM_NOTHING);
  // The convenience readers.
  object_attr_setlong(p, gensym("l"), 12);
  EXPECT_EQ(object_attr_getlong(p, gensym("l")), 12);
  EXPECT_EQ(object_attr_getfloat(p, gensym("l")), 12.0);
  object_attr_setfloat(p, gensym("f"), 0.25);
  EXPECT_EQ(object_attr_getfloat(p, gensym("f")), 0.25);
  EXPECT_EQ(object_attr_getsym(p, gensym("s")), gensym(""));
  object_free(p);
}

// A word that is no number, given to a number field that the host stores itself, would
// read as 0: it is refused and the field keeps its value. A setter of the class's own
// decides for itself.
TEST(AttributeTest, number_fields_refuse_words_and_keep_their_value) {
  Probe *p = new_probe();
  // The fields are written directly and not through their attributes, so no notification is sent
  // and the check for an empty call list below stays meaningful.
  p->c = 3;
  p->l = 70;
  p->f = 0.5;
  p->range[0] = 9;
  p->range_count = 1;
  const struct {
    const char *attr;
    std::vector<h_atom> value;
    const char *reads;
    const char *message;
  } cases[] = {
      {"c", {asym("abc")}, "3", "c takes a number (char), not abc"},
      {"l", {asym("abc")}, "70", "l takes a number (long), not abc"},
      {"f", {asym("1.5x")}, "0.5.f", "f takes a number (float64), not 1.5x"},
      {"range", {along(1), asym("two"), along(3)}, "9.f", "range takes numbers (float64), not two"},
  };
  for (const auto &c : cases) {
    std::vector<h_atom> v = c.value;
    // Both ways in are tried: the object call answers an error code, and host::set_attribute
    // answers the text for a user. The field is read after each, since either could have stored
    // something.
    EXPECT_EQ(object_attr_setvalueof(p, gensym(c.attr), static_cast<int64_t>(v.size()), v.data()),
              H_ERR_GENERIC)
        << c.attr;
    EXPECT_EQ(attr_text(p, c.attr), c.reads) << c.attr;
    std::string error;
    EXPECT_FALSE(host::set_attribute(reinterpret_cast<h_box *>(p), gensym(c.attr),
                                     static_cast<int64_t>(v.size()), v.data(), error));
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(attr_text(p, c.attr), c.reads) << c.attr;
  }
  EXPECT_TRUE(heard.calls.empty());  // nobody was told of a change
  object_free(p);
  // A setter of its own (this one doubles) takes the word, and reads it as 0.
  h_class *k = class_new("ownsetter", reinterpret_cast<h_method>(probe_new), nullptr, sizeof(Probe),
                         nullptr, ARG_ATOMS);
  class_addattr(
      k, attr_offset_new("l", cs().s_long, 0, nullptr,
                         reinterpret_cast<h_method>(probe_doubling_setter), offsetof(Probe, l)));
  auto *q = static_cast<Probe *>(object_alloc(k));
  // Set to 70 first, so that the 0 afterwards can come from nothing but the setter having run: the
  // word reads as 0, and twice 0 is 0.
  q->l = 70;
  h_atom word = asym("abc");
  EXPECT_EQ(object_attr_setvalueof(q, gensym("l"), 1, &word), 0);
  EXPECT_EQ(q->l, 0);
  object_free(q);
}

TEST(AttributeTest, arrays_keep_a_fixed_count_or_their_count_field) {
  Probe *p = new_probe();
  // Three atoms for four fields. The 2 is clamped to 1 and the -1 to 0, and the missing alpha
  // becomes 1.
  h_atom three[3] = {afloat(0.5), along(2), afloat(-1)};
  object_attr_setvalueof(p, gensym("rgba"), 3, three);  // colour setter: alpha 1, clamped
  EXPECT_EQ(attr_text(p, "rgba"), "0.5.f 1.f 0.f 1.f");
  h_rgba c{};
  EXPECT_EQ(object_attr_getjrgba(p, gensym("rgba"), &c), 0);
  EXPECT_EQ(c.red, 0.5);
  EXPECT_EQ(c.alpha, 1.0);
  const h_rgba blue{0, 0, 1, 0.5};
  object_attr_setjrgba(p, gensym("rgba"), &blue);
  EXPECT_EQ(attr_text(p, "rgba"), "0.f 0.f 1.f 0.5.f");
  object_attr_setvalueof(p, gensym("rgba"), 0, nullptr);  // nothing given: unchanged
  EXPECT_EQ(attr_text(p, "rgba"), "0.f 0.f 1.f 0.5.f");

  h_atom many[5] = {afloat(1), afloat(2), afloat(3), afloat(4), afloat(5)};
  // range has room for three values and a count field beside it. Setting two stores 2 in
  // range_count, and reading returns that many.
  object_attr_setvalueof(p, gensym("range"), 2, many);
  EXPECT_EQ(p->range_count, 2);
  EXPECT_EQ(attr_text(p, "range"), "1.f 2.f");
  object_attr_setvalueof(p, gensym("range"), 5, many);  // at most its room
  EXPECT_EQ(attr_text(p, "range"), "1.f 2.f 3.f");
  p->range_count = 1000;  // a bad count field never reads past the array
  EXPECT_EQ(attr_text(p, "range"), "1.f 2.f 3.f");
  object_free(p);
}

TEST(AttributeTest, clip_filter_clamps_before_the_setter_and_longs_stay_longs) {
  h_class *c = probe_class();
  // The probe class is shared by the tests in this process, so the two attributes are added in the
  // initializer of a static and not again on a later run. They use the same fields as "l" and "f".
  static bool once = [c] {
    class_addattr(
        c, attr_offset_new("clipped_l", cs().s_long, 0, nullptr,
                           reinterpret_cast<h_method>(probe_doubling_setter), offsetof(Probe, l)));
    attr_addfilter_clip(class_attr_get(c, gensym("clipped_l")), 0, 52, 1, 1);
    class_addattr(
        c, attr_offset_new("clipped_f", cs().s_float64, 0, nullptr, nullptr, offsetof(Probe, f)));
    attr_addfilter_clip(class_attr_get(c, gensym("clipped_f")), 0.0, 2.0, 1, 1);
    return true;
  }();
  ASSERT_TRUE(once);
  Probe *p = new_probe();
  // The order of filter and setter shows in the result: 60 is clamped to 52 and then doubled to
  // 104. The other way round it would be doubled to 120 and clamped to 52. The 100.5 also ends as
  // 104, a whole number.
  const std::vector<std::pair<h_atom, int32_t>> longs = {
      {along(60), 104}, {along(-5), 0}, {along(7), 14}, {afloat(100.5), 104}};
  for (const auto &[v, stored] : longs) {
    h_atom a = v;
    object_attr_setvalueof(p, gensym("clipped_l"), 1, &a);
    EXPECT_EQ(p->l, stored) << atom_text(v);  // the setter doubles what passed the filter
  }
  // A NaN compares false with both bounds, so it needs a rule of its own: it becomes the lower
  // bound, 0. The long 9 is clamped to 2 like a float.
  const std::vector<std::pair<h_atom, double>> floats = {{afloat(3), 2.0},
                                                         {afloat(-1), 0.0},
                                                         {afloat(1.25), 1.25},
                                                         {along(9), 2.0},
                                                         {afloat(std::nan("")), 0.0}};
  for (const auto &[v, stored] : floats) {
    h_atom a = v;
    object_attr_setvalueof(p, gensym("clipped_f"), 1, &a);
    EXPECT_EQ(p->f, stored) << atom_text(v);
  }
  object_free(p);
}

TEST(AttributeTest, setting_notifies_the_class_notify_method_with_the_attribute) {
  Probe *p = new_probe();
  h_atom v = along(1);
  object_attr_setvalueof(p, gensym("c"), 1, &v);
  // One change gives one notification, which carries the name of the attribute that was set.
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"notify c attrchanged same"}));
  object_free(p);
}

TEST(AttributeTest, meta_attributes_parse_in_the_attribute_type_and_keep_order) {
  h_class *c = probe_class();
  // With no type given, the text is read in the attribute's own type: "1." and later "0" both
  // become floats for rgba, and "2.7" becomes the long 2.
  EXPECT_EQ(class_attr_addattr_parse(c, "rgba", "default", nullptr, 0, "1. 1. 1. 1."), 0);
  EXPECT_EQ(class_attr_addattr_parse(c, "rgba", "save", cs().s_long, 0, "1"), 0);
  EXPECT_EQ(class_attr_addattr_parse(c, "c", "default", nullptr, 0, "0"), 0);
  EXPECT_EQ(class_attr_addattr_parse(c, "a", "default", nullptr, 0, "<none>"), 0);
  EXPECT_EQ(class_attr_addattr_parse(c, "l", "default", nullptr, 0, "2.7"), 0);
  EXPECT_EQ(class_attr_addattr_parse(c, "f", "default", nullptr, 0, "3"), 0);
  // A type that is given overrides the attribute's own. As symbols, the text splits at the space
  // and the 12 stays a word.
  EXPECT_EQ(class_attr_addattr_parse(c, "s", "style", cs().s_symbol, 0, "onoff 12"), 0);
  // The format call takes the symbol whole, so a label with a space stays one atom.
  EXPECT_EQ(class_attr_addattr_format(c, "s", "label", cs().s_symbol, 0, "s", gensym("A Label")),
            0);
  // Sets the same name a second time, after "save" was added. The value is replaced where it
  // stands, so the order checked at the end is still default, then save.
  EXPECT_EQ(class_attr_addattr_parse(c, "rgba", "default", nullptr, 0, "0 0 0 1"), 0);
  EXPECT_NE(class_attr_addattr_parse(c, "nosuch", "default", nullptr, 0, "0"), 0);
  // Writes each atom with its type number in front, so that a long 0 ("1:0"), a float 0 ("2:0.f")
  // and a word ("3:12") can be told apart even where their values look alike.
  auto meta = [c](const char *attr, const char *name) {
    const std::vector<h_atom> *v = host::attr_meta(class_attr_get(c, gensym(attr)), gensym(name));
    if (!v) return std::string("absent");
    std::string out;
    for (const h_atom &a : *v)
      out += (out.empty() ? "" : " ") + std::to_string(a.a_type) + ":" + atom_text(a);
    return out;
  };
  EXPECT_EQ(meta("rgba", "default"), "2:0.f 2:0.f 2:0.f 2:1.f");  // replaced, still floats
  EXPECT_EQ(meta("c", "default"), "1:0");
  EXPECT_EQ(meta("a", "default"), "3:<none>");
  EXPECT_EQ(meta("l", "default"), "1:2");
  EXPECT_EQ(meta("f", "default"), "2:3.f");
  EXPECT_EQ(meta("s", "style"), "3:onoff 3:12");
  EXPECT_EQ(meta("s", "label"), "3:A Label");
  std::vector<std::string> order;
  for (const host::AttrInfo &a : host::class_attributes(c))
    if (a.name == gensym("rgba"))
      for (const host::MetaValue &m : a.meta) order.push_back(m.name->s_name);
  EXPECT_EQ(order, (std::vector<std::string>{"default", "save"}));
}

TEST(AttributeTest, sticky_meta_attributes_apply_until_cleared) {
  // Has a class of its own, so the sticky values do not reach attributes of the shared probe
  // class.
  h_class *c = class_new("stickyprobe", reinterpret_cast<h_method>(probe_new), nullptr,
                         sizeof(Probe), nullptr, ARG_ATOMS);
  // All four attributes use the same field, since nothing is stored here and just what is declared
  // about them matters.
  auto add = [c](const char *name) {
    class_addattr(c, attr_offset_new(name, cs().s_char, 0, nullptr, nullptr, offsetof(Probe, c)));
  };
  add("before");
  class_sticky(c, gensym("sticky_attr"), gensym("category"),
               attribute_new_format("category", cs().s_symbol, 0, "s", gensym("Color")));
  add("first");
  // A second sticky value under the same name takes the place of the first for attributes added
  // from here on. "first" keeps Color: an attribute takes the value in force when it is added.
  class_sticky(c, gensym("sticky_attr"), gensym("category"),
               attribute_new_format("category", cs().s_symbol, 0, "s", gensym("Value")));
  add("second");
  class_sticky_clear(c, gensym("sticky_attr"), gensym("category"));
  add("after");
  std::vector<std::string> got;
  for (const host::AttrInfo &a : host::class_attributes(c)) {
    const std::vector<h_atom> *v = host::attr_meta(a.attr, gensym("category"));
    got.push_back(std::string(a.name->s_name) + "=" + (v ? atom_text((*v)[0]) : "-"));
  }
  EXPECT_EQ(got, (std::vector<std::string>{"before=-", "first=Color", "second=Value", "after=-"}));
}

TEST(AttributeTest, clone_setname_and_obsolete_accessors) {
  h_class *c = class_new("cloneprobe", reinterpret_cast<h_method>(probe_new), nullptr,
                         sizeof(Probe), nullptr, ARG_ATOMS);
  h_attr *orig = attr_offset_new("orig", cs().s_char, 0, nullptr, nullptr, offsetof(Probe, c));
  class_addattr(c, orig);
  auto *copy = static_cast<h_attr *>(object_clone(orig));
  ASSERT_NE(copy, nullptr);
  // The copy is renamed before it is added, so the class gets two names for one field. The
  // original's name must not follow, which is checked below.
  object_method_imp(copy, gensym("setname"), gensym("copy"), nullptr, nullptr, nullptr);
  EXPECT_EQ(object_method_imp(copy, gensym("getname"), nullptr, nullptr, nullptr, nullptr),
            gensym("copy"));
  EXPECT_EQ(object_method_imp(copy, gensym("gettype"), nullptr, nullptr, nullptr, nullptr),
            cs().s_char);
  EXPECT_EQ(attr_getname(orig), gensym("orig"));
  class_addattr(c, copy);
  // An attribute without a field: the two accessors stand in for storage. They accept a value and
  // drop it, and report an empty list.
  h_attr *old =
      attribute_new("old", cs().s_atom, 0, reinterpret_cast<h_method>(object_attr_obsolete_getter),
                    reinterpret_cast<h_method>(object_attr_obsolete_setter));
  class_addattr(c, old);
  EXPECT_EQ(object_clone(nullptr), nullptr);

  auto *p = static_cast<Probe *>(object_alloc(c));
  h_atom one = along(1);
  object_attr_setvalueof(p, gensym("copy"), 1, &one);  // the clone shares the field
  EXPECT_EQ(p->c, 1);
  EXPECT_EQ(object_attr_setvalueof(p, gensym("old"), 1, &one), 0);  // ignored
  // Starts at 5, so that a 0 afterwards shows the getter wrote the count.
  int64_t ac = 5;
  h_atom *av = nullptr;
  EXPECT_EQ(object_attr_getvalueof(p, gensym("old"), &ac, &av), 0);
  EXPECT_EQ(ac, 0);  // reports nothing
  EXPECT_EQ(av, nullptr);
  // setmethod with null restores the host's own accessor.
  object_method_imp(copy, gensym("setmethod"), gensym("set"),
                    reinterpret_cast<void *>(probe_doubling_setter), nullptr, nullptr);
  object_attr_setvalueof(p, gensym("copy"), 1, &one);
  // The replaced setter doubles into l whatever field the attribute was made for, so l becomes 2
  // and shows that it ran.
  EXPECT_EQ(p->l, 2);
  object_method_imp(copy, gensym("setmethod"), gensym("set"), nullptr, nullptr, nullptr);
  h_atom zero = along(0);
  // c still holds the 1 from before, so it can turn to 0 only if the host's own setter is back.
  object_attr_setvalueof(p, gensym("copy"), 1, &zero);
  EXPECT_EQ(p->c, 0);
  object_free(p);
}

TEST(AttributeTest, disabled_is_kept_per_instance) {
  // Two objects of one class: the flag set on p must not be seen on q, so it cannot be kept on the
  // class's attribute.
  Probe *p = new_probe(), *q = new_probe();
  EXPECT_EQ(object_attr_setdisabled(p, gensym("l"), 1), 0);
  EXPECT_EQ(object_attr_getdisabled(p, gensym("l")), 1);
  EXPECT_EQ(object_attr_getdisabled(q, gensym("l")), 0);
  EXPECT_EQ(object_attr_setdisabled(p, gensym("l"), 0), 0);
  EXPECT_EQ(object_attr_getdisabled(p, gensym("l")), 0);
  // Disabling an unknown attribute is an error, while asking about one simply answers 0.
  EXPECT_NE(object_attr_setdisabled(p, gensym("nosuch"), 1), 0);
  EXPECT_EQ(object_attr_getdisabled(p, gensym("nosuch")), 0);
  object_free(p);
  object_free(q);
}

TEST(AttributeTest, char_flags_without_an_attribute_are_recorded_on_the_object) {
  Probe *p = new_probe();
  // The class declares neither name, so both values are kept with the object under their names,
  // and each can be read back on its own.
  EXPECT_EQ(object_attr_setchar(p, gensym("opaque"), 1), 0);
  EXPECT_EQ(object_attr_setchar(p, gensym("numeric"), 1), 0);
  EXPECT_EQ(object_attr_setchar(p, gensym("opaque"), 0), 0);  // replaced in place
  EXPECT_EQ(object_attr_getlong(p, gensym("opaque")), 0);
  EXPECT_EQ(object_attr_getlong(p, gensym("numeric")), 1);
  // A name the class does declare goes to its field and not to the object's own list. As it holds
  // a number, asking for it as an object gives null.
  object_attr_setchar(p, gensym("c"), 5);  // a class attribute is set as such
  EXPECT_EQ(p->c, 5);
  EXPECT_EQ(object_attr_getobj(p, gensym("c")), nullptr);
  object_free(p);
}

// A class of its own for what a class declares beyond its fields: hidden and obsolete
// attributes, an order, a default the obsolete one must not take.
h_class *declared_class() {
  // Built once and shared by the two tests that use it, which change objects of the class but not
  // the class. "old" shares c's field and "hidden" shares l's, so a value arriving under the
  // second name can be seen in the first.
  static h_class *c = [] {
    h_class *k = class_new("declaredprobe", reinterpret_cast<h_method>(probe_new), nullptr,
                           sizeof(Probe), nullptr, ARG_ATOMS);
    const auto add = [k](const char *name, h_symbol *type, size_t offset) {
      class_addattr(k,
                    attr_offset_new(name, type, 0, nullptr, nullptr, static_cast<int64_t>(offset)));
    };
    add("c", cs().s_char, offsetof(Probe, c));
    add("l", cs().s_long, offsetof(Probe, l));
    add("f", cs().s_float64, offsetof(Probe, f));
    add("old", cs().s_char, offsetof(Probe, c));  // an older name, kept for old files
    add("hidden", cs().s_long, offsetof(Probe, l));
    class_attr_addattr_parse(k, "f", "order", cs().s_long, 0, "1");
    class_attr_addattr_parse(k, "l", "order", cs().s_long, 0, "2");
    class_attr_addattr_parse(k, "l", "label", cs().s_symbol, 0, "Whole");
    class_attr_addattr_parse(k, "l", "default", nullptr, 0, "7");
    class_attr_addattr_parse(k, "old", "obsolete", cs().s_long, 0, "1");
    class_attr_addattr_parse(k, "old", "default", nullptr, 0, "1");
    class_attr_addattr_parse(k, "hidden", "invisible", cs().s_long, 0, "1");
    return k;
  }();
  return c;
}

TEST(AttributeTest, sheet_leaves_out_hidden_and_obsolete_and_edits_by_type_in_order) {
  std::vector<std::string> rows;
  // Each row is written as category, label, editor and count. The l attribute shows its label
  // "Whole", while those without one show their name, and an attribute with no category falls
  // under "Other".
  for (const host::SheetGroup &g : host::attribute_sheet(declared_class()))
    for (const host::SheetRow &r : g.rows)
      rows.push_back(
          g.category + " " + r.label + " " +
          (r.editor == host::SheetRow::Editor::kNumbers
               ? (r.whole ? "whole" : "fraction") + std::string(" x") + std::to_string(r.count)
               : "other"));
  // The ordered ones by their order, then the char field (whole numbers like a long).
  EXPECT_EQ(rows, (std::vector<std::string>{"Other f fraction x1", "Other Whole whole x1",
                                            "Other c whole x1"}));
}

TEST(AttributeTest, defaults_skip_obsolete_attributes_but_saved_values_reach_them) {
  h_class *c = declared_class();
  auto *p = static_cast<Probe *>(object_alloc(c));
  // Cleared by hand, so that the obsolete attribute's default of 1 would be noticed if it were
  // applied to the shared field.
  p->c = 0;
  h_dictionary *empty = dictionary_new();
  EXPECT_EQ(attr_dictionary_process(p, empty), 0);
  EXPECT_EQ(p->l, 7);  // its default
  EXPECT_EQ(p->c, 0);  // the obsolete name's default is not applied
  h_dictionary *saved = dictionary_new();
  // Holds just the old name, so the 1 that turns up in c can have come by no other way.
  dictionary_appendlong(saved, gensym("old"), 1);
  EXPECT_EQ(attr_dictionary_process(p, saved), 0);
  EXPECT_EQ(p->c, 1);  // an older file's value under the old name still arrives
  // Processing does not take the dictionaries over; the test made them and frees them after use.
  dictionary_free(empty);
  dictionary_free(saved);
  object_free(p);
}

class BoxAttributeTest : public support::PluginTest {};

TEST_F(BoxAttributeTest, alias_sets_the_attribute_it_stands_for_and_notifies_that_one) {
  // Declared before the listener scope and therefore destroyed after it, as the listener holds a
  // reference to it.
  std::vector<std::string> changed;
  ListenerScope scope(
      host::Listener{nullptr, nullptr, nullptr,
                     [&](h_box *, h_symbol *name) { changed.push_back(name->s_name); }, nullptr});
  h_box *b = make("a", "number");
  // Creating the box may itself report attribute changes, which are not what this test counts.
  changed.clear();
  std::string error;
  // Three parts given under the alias fill a colour of four: 255 comes out as 1, the 0.5 stays,
  // and alpha becomes 1.
  h_atom rgb[3] = {along(255), along(0), afloat(0.5)};
  ASSERT_TRUE(host::set_attribute(b, gensym("brgb"), 3, rgb, error)) << error;
  std::vector<h_atom> value;
  ASSERT_TRUE(host::get_attribute(b, gensym("bgcolor"), value, error));
  EXPECT_EQ(atoms_text(4, value.data()), "1.f 0.f 0.5.f 1.f");
  h_atom one = along(1);
  ASSERT_TRUE(host::set_attribute(b, gensym("mouseup"), 1, &one, error)) << error;
  EXPECT_EQ(object_attr_getlong(b, gensym("mousefilter")), 1);
  // One report for each setting, under the name of the real attribute. A listener that keeps
  // values by name would miss the change if it were told the alias.
  EXPECT_EQ(changed, (std::vector<std::string>{"bgcolor", "mousefilter"}));
}

TEST_F(BoxAttributeTest, attribute_change_reaches_the_box_notify_method) {
  // A float box whose background loses its alpha clears its opaque flag through its
  // notify method, when text cannot be antialiased onto a transparent background.
  host::set_subpixel_text(true);
  // Made after subpixel text is switched on, the condition under which the background's alpha
  // decides the opaque flag.
  h_box *b = make("f", "floatbox");
  std::string error;
  h_atom translucent[4] = {afloat(1), afloat(1), afloat(1), afloat(0.5)};
  ASSERT_TRUE(host::set_attribute(b, gensym("bgcolor"), 4, translucent, error));
  EXPECT_FALSE(host::box_opaque(b));
  // Giving the alpha back must set the flag again, so the notify method has to work in both
  // directions.
  h_atom solid[4] = {afloat(1), afloat(1), afloat(1), afloat(1)};
  ASSERT_TRUE(host::set_attribute(b, gensym("bgcolor"), 4, solid, error));
  EXPECT_TRUE(host::box_opaque(b));
  host::set_subpixel_text(false);
}

// ---- Creation-dictionary processing ---------------------------------------------------------

class ProcessTest : public support::PluginTest {};

// Gives an attribute's value as text. If it cannot be read, the error text is returned in its
// place, so a failed comparison shows the reason.
std::string get(h_box *b, const char *name) {
  std::vector<h_atom> v;
  std::string error;
  if (!host::get_attribute(b, gensym(name), v, error)) return error;
  return atoms_text(static_cast<int64_t>(v.size()), v.data());
}

TEST_F(ProcessTest, missing_attributes_take_the_style_then_their_default) {
  // textcolor is given and must win over style and default. A key that belongs to no attribute is
  // passed over and does not stop the creation.
  h_box *b = make(
      "a", "number",
      {{"textcolor", {afloat(0), afloat(1), afloat(0), afloat(1)}}, {"nosuchkey", {along(3)}}});
  EXPECT_EQ(get(b, "textcolor"), "0.f 1.f 0.f 1.f");          // from the dictionary
  EXPECT_EQ(get(b, "bgcolor"), "0.2.f 0.2.f 0.2.f 1.f");      // the style's bgcolor
  EXPECT_EQ(get(b, "tricolor"), "0.55.f 0.55.f 0.55.f 1.f");  // its style map entry
  EXPECT_EQ(get(b, "htricolor"), "0.96.f 0.78.f 0.24.f 1.f");
  EXPECT_EQ(get(b, "triangle"), "1");  // its default
  EXPECT_EQ(get(b, "triscale"), "1.f");
  EXPECT_EQ(get(b, "patching_rect"), "0.f 0.f 50.f 24.f");
}

TEST_F(ProcessTest, dictionary_values_pass_the_filters_and_aliases_only_when_given) {
  // Values from a dictionary go through the same filters as values set later: 60 decimal places
  // are clamped to 52, and a scale of -1 becomes 0.
  h_box *b = make(
      "a", "number",
      {{"numdecimalplaces", {along(60)}}, {"triscale", {afloat(-1)}}, {"mousefilter", {along(1)}}});
  EXPECT_EQ(get(b, "numdecimalplaces"), "52");
  EXPECT_EQ(get(b, "triscale"), "0.f");
  // mouseup, an alias of mousefilter that the dictionary lacks, did not reset it.
  EXPECT_EQ(get(b, "mousefilter"), "1");
}

TEST_F(ProcessTest, legacy_defaults_fill_only_legacy_dictionaries_and_are_kept) {
  h_class *c = class_findbyname(gensym("box"), gensym("number"));
  ASSERT_NE(c, nullptr);
  // The box to compare with: made without the legacy mark, it takes its background from the style,
  // 0.2 grey, where the legacy one turns out white.
  h_box *modern = make("m", "number");
  EXPECT_EQ(get(modern, "bgcolor"), "0.2.f 0.2.f 0.2.f 1.f");

  h_dictionary *d =
      support::make_dict({{"textcolor", {afloat(0), afloat(0), afloat(1), afloat(1)}}});
  // The mark must be on the dictionary before create, which processes it. Without it this box
  // would get the style's colours like the one above.
  dictionary_setlegacy(d, 1);
  std::string error;
  h_box *old = patcher->create("o", gensym("number"), d, error);
  ASSERT_NE(old, nullptr) << error;
  EXPECT_EQ(get(old, "bgcolor"), "1.f 1.f 1.f 1.f");
  EXPECT_EQ(get(old, "textcolor"), "0.f 0.f 1.f 1.f");  // the dictionary's own wins
  EXPECT_EQ(get(old, "tricolor"), "0.75.f 0.75.f 0.75.f 1.f");

  // The legacy values went into the dictionary, so later processing keeps them.
  h_dictionary *again = support::make_dict({});
  dictionary_setlegacy(again, 1);
  // Run by hand on the box made earlier, this shows the two results of one call: the legacy values
  // are written into the dictionary and also set on the box, whose htricolor had come from
  // elsewhere.
  EXPECT_EQ(jbox_processlegacydefaults(modern, again, 0), 0);
  int64_t ac = 0;
  h_atom *av = nullptr;
  ASSERT_EQ(dictionary_getatoms(again, gensym("htricolor"), &ac, &av), 0);
  EXPECT_EQ(atoms_text(ac, av), "0.87.f 0.82.f 0.24.f 1.f");
  EXPECT_EQ(get(modern, "htricolor"), "0.87.f 0.82.f 0.24.f 1.f");
  // Just attributes that declare a legacy default are filled in. One that has an ordinary default
  // alone stays out of the dictionary.
  EXPECT_EQ(dictionary_haskey(again, gensym("triangle")), 0);  // no legacy default
  dictionary_free(again);
}

}  // namespace
}  // namespace coretest
