// Conversion of the older saved-box format: the dictionary that stdargs builds from an
// older argument list, boxes created from such lists with the class's legacy
// defaults, and the flags message applied to live boxes.
#include <cmath>
#include <limits>

#include "tests/support/support.hpp"

namespace {

using support::afloat;
using support::along;
using support::asym;
using support::record;
using support::text;

// An older argument list: left, top, width, font size, minimum, maximum, flags, font
// number, text colour (3), background colour (3).
std::vector<h_atom> legacy_args(std::initializer_list<double> values) {
  std::vector<h_atom> atoms;
  // A whole number becomes a long atom and anything else a float atom, so 50 gives a long and 0.5
  // a float. A test that needs a whole value as a float, or a value outside the 64-bit range, must
  // build its atom with afloat itself.
  for (double v : values)
    atoms.push_back(v == std::floor(v) ? along(static_cast<int64_t>(v)) : afloat(v));
  return atoms;
}

// The entries of D, one "KEY ATOMS" a line, in the order appended.
std::vector<std::string> entries(h_dictionary *d) {
  std::vector<std::string> lines;
  for (int64_t i = 0; i < dictionary_getentrycount(d); ++i) {
    h_symbol *key = dictionary_getkey(d, i);
    int64_t ac = 0;
    h_atom *av = nullptr;
    dictionary_getatoms(d, key, &ac, &av);
    lines.push_back(std::string(key->s_name) + " " + text(ac, av));
  }
  return lines;
}

// Reaches the conversion by three routes: stdargs() returns the converted dictionary as text
// lines, legacy() creates a box from the same kind of list, and flags() sends the message to a box
// that already exists.
class LegacyTest : public support::RecordingTest {
 protected:
  // What the class's stdargs appends through the host's own path (with the patcher
  // as the parent).
  std::vector<std::string> stdargs(const char *cls, std::vector<h_atom> atoms) {
    // A failed build is reported as a test failure and also returns an empty list, so an empty
    // result alone does not tell failure from a conversion that wrote nothing.
    std::string error;
    h_dictionary *d = patcher->build_legacy_dictionary(
        gensym(cls), static_cast<int64_t>(atoms.size()), atoms.data(), error);
    EXPECT_NE(d, nullptr) << error;
    if (!d) return {};
    std::vector<std::string> lines;
    // The parent patcher's entry is dropped by its key prefix, since it is the input the
    // conversion works from and not part of its result.
    for (const std::string &line : entries(d))
      if (line.rfind(common_symbols_gettable()->s_parentpatcher->s_name, 0) != 0)
        lines.push_back(line);
    // The lines are copies of the text, so they outlast the dictionary freed here.
    dictionary_free(d);
    return lines;
  }
  // The value of KEY among LINES, or "(absent)".
  static std::string key(const std::vector<std::string> &lines, const std::string &k) {
    // The space after the key makes the match a whole word: "format" can't match a longer key that
    // merely starts the same way. The first match wins.
    for (const std::string &line : lines)
      if (line.rfind(k + " ", 0) == 0) return line.substr(k.size() + 1);
    return "(absent)";
  }
  // Can return null after recording a failure, so callers assert on the result before using it.
  h_box *legacy(const char *id, const char *cls, std::vector<h_atom> atoms) {
    std::string error;
    h_box *b = patcher->create_legacy(id, gensym(cls), static_cast<int64_t>(atoms.size()),
                                      atoms.data(), error);
    EXPECT_NE(b, nullptr) << error;
    return b;
  }
  void flags(h_box *b, int64_t n) { send(b, "flags", {along(n)}); }
};

// The whole list is compared, so the order of the entries counts too. The rectangle's height is
// written as 0 because the older list carries only a width, and the flag settings come out as for
// a flags word of 0.
TEST_F(LegacyTest, three_atoms_give_the_rectangle_and_the_flag_defaults_only) {
  EXPECT_EQ(stdargs("number", legacy_args({10, 20, 50})),
            (std::vector<std::string>{"patching_rect 10 20 50 0", "triangle 1", "mousefilter 0",
                                      "cantchange 0", "triscale 0.9", "format 0"}));
  // The position atoms are copied as they are.
  EXPECT_EQ(key(stdargs("number", {afloat(10.5), along(20), afloat(50.0)}), "patching_rect"),
            "10.5 20 50.0 0");
  // A fourth atom is the font size number, read as the older format's sizes are.
  EXPECT_EQ(key(stdargs("number", legacy_args({10, 20, 50, 12})), "fontsize"),
            text(afloat(fontinfo_getsize(12))));
  EXPECT_EQ(key(stdargs("number", legacy_args({10, 20, 50})), "fontsize"), "(absent)");
}

TEST_F(LegacyTest, fewer_than_three_atoms_or_no_dictionary_write_nothing) {
  EXPECT_TRUE(stdargs("number", legacy_args({10, 20})).empty());
  EXPECT_TRUE(stdargs("number", {}).empty());
  // The method is fetched from a live box and called directly, which allows a null dictionary to
  // be passed.
  auto fn = method<h_box_stdargs_method>(make("a", "number"), "stdargs");
  std::vector<h_atom> atoms = legacy_args({10, 20, 50});
  EXPECT_EQ(fn(nullptr, gensym("number"), 3, atoms.data()), 0);
}

// The rows pin the order: 0x10 gives format 1 whatever else is set; then 0x400 gives 3 with 0x800
// and 2 without; then 0x100 gives 5 with 0x1000 and 4 without. So 0x400 | 0x1000 is 2, as 0x1000
// matters only beside 0x100. The bits of the last row select no format.
TEST_F(LegacyTest, format_bits_take_precedence_in_a_fixed_order) {
  const struct {
    int64_t bits;
    const char *format;
  } cases[] = {
      {0, "0"},
      {0x10 | 0x800 | 0x1000, "1"},
      {0x400 | 0x800 | 0x1000, "3"},
      {0x400 | 0x1000, "2"},
      {0x100 | 0x1000, "5"},
      {0x100, "4"},
      {0x10 | 0x100 | 0x400 | 0x800 | 0x1000, "1"},
      {0x200 | 0x8 | 0x4000, "0"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.bits);
    const auto lines =
        stdargs("number", legacy_args({10, 20, 50, 0, 0, 0, static_cast<double>(c.bits)}));
    EXPECT_EQ(key(lines, "format"), c.format);
    // The box starts as format 6, so even the rows that expect 0 show that the message changed the
    // format and cleared isfloat.
    h_box *b = make("b" + std::to_string(c.bits), "number", {{"format", {along(6)}}});
    flags(b, c.bits);
    EXPECT_EQ(get(b, "format"), c.format);
    EXPECT_EQ(record(b)->isfloat, 0u);
  }
}

// Bit 1 keeps the minimum and bit 2 the maximum. The same atoms 2.7 and 99.5 are cut to 2 and 99
// for a number but kept whole for a floatbox. A fractional flags word is cut as well: 3.9 reads as
// 3, which sets both bits.
TEST_F(LegacyTest, limits_follow_their_bits_in_the_type_of_the_saved_class) {
  const struct {
    const char *cls;
    double bits;
    const char *minimum;
    const char *maximum;
  } cases[] = {
      {"number", 1, "2", "(absent)"},        {"floatbox", 1, "2.7", "(absent)"},
      {"number", 2, "(absent)", "99"},       {"floatbox", 3, "2.7", "99.5"},
      {"number", 0, "(absent)", "(absent)"}, {"number", 3.9, "2", "99"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.cls) + " " + std::to_string(c.bits));
    const auto lines = stdargs(c.cls, {along(10), along(20), along(50), along(0), afloat(2.7),
                                       afloat(99.5), afloat(c.bits)});
    EXPECT_EQ(key(lines, "minimum"), c.minimum);
    EXPECT_EQ(key(lines, "maximum"), c.maximum);
  }
}

// A clear bold bit leaves fontface out, while the other three settings are written either way. The
// triangle is hidden by 0x20 and also by 0x2000.
TEST_F(LegacyTest, flag_bits_set_triangle_mousefilter_cantchange_and_bold) {
  const struct {
    int64_t bits;
    const char *triangle, *mousefilter, *cantchange, *fontface;
  } cases[] = {
      {0, "1", "0", "0", "(absent)"},    {0x20, "0", "0", "0", "(absent)"},
      {0x40, "1", "1", "0", "(absent)"}, {0x80, "1", "0", "1", "(absent)"},
      {0x4, "1", "0", "0", "1"},         {0x2000, "0", "0", "0", "(absent)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.bits);
    const auto lines =
        stdargs("number", legacy_args({10, 20, 50, 0, 0, 0, static_cast<double>(c.bits)}));
    EXPECT_EQ(key(lines, "triangle"), c.triangle);
    EXPECT_EQ(key(lines, "mousefilter"), c.mousefilter);
    EXPECT_EQ(key(lines, "cantchange"), c.cantchange);
    EXPECT_EQ(key(lines, "fontface"), c.fontface);
  }
}

TEST_F(LegacyTest, a_flags_word_that_is_not_a_number_counts_as_no_flags) {
  for (double bits :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300}) {
    // The limits 5 and 9 are present in the list, so an absent minimum shows that its bit was read
    // as clear. The flags atom is made with afloat because legacy_args would cast 1e300 to a
    // 64-bit integer that can't hold it.
    const auto lines = stdargs(
        "number", {along(10), along(20), along(50), along(0), along(5), along(9), afloat(bits)});
    EXPECT_EQ(key(lines, "minimum"), "(absent)") << bits;
    EXPECT_EQ(key(lines, "format"), "0") << bits;
  }
}

// Atoms 9 to 11 are the text colour and 12 to 14 the background, and an alpha of 1.0 is added to
// both: 51 / 255 gives 0.2. A list that ends after the text colour writes no bgcolor.
TEST_F(LegacyTest, colours_come_from_components_of_255) {
  const std::string half = text(afloat(128.0 / 255.0));
  const auto lines =
      stdargs("number", legacy_args({10, 20, 50, 0, 0, 0, 0, 0, 255, 128, 0, 0, 51, 255}));
  EXPECT_EQ(key(lines, "textcolor"), "1.0 " + half + " 0.0 1.0");
  EXPECT_EQ(key(lines, "bgcolor"), "0.0 0.2 1.0 1.0");
  // Out-of-range components are divided as they are.
  const auto wide = stdargs("number", legacy_args({10, 20, 50, 0, 0, 0, 0, 0, 510, -255, 0}));
  EXPECT_EQ(key(wide, "textcolor"), "2.0 -1.0 0.0 1.0");
  EXPECT_EQ(key(wide, "bgcolor"), "(absent)");
}

// The list asks for a red background (255 0 0), yet the background, its highlighted form and the
// border all become white with alpha 0. The text colour is still converted from the list.
TEST_F(LegacyTest, transparent_bit_ignores_the_saved_background_and_hides_the_triangle) {
  const auto lines =
      stdargs("number", legacy_args({10, 20, 50, 0, 0, 0, 0x2000, 0, 0, 0, 0, 255, 0, 0}));
  EXPECT_EQ(key(lines, "bgcolor"), "1.0 1.0 1.0 0.0");
  EXPECT_EQ(key(lines, "hbgcolor"), "1.0 1.0 1.0 0.0");
  EXPECT_EQ(key(lines, "bordercolor"), "1.0 1.0 1.0 0.0");
  EXPECT_EQ(key(lines, "triangle"), "0");
  EXPECT_EQ(key(lines, "textcolor"), "0.0 0.0 0.0 1.0");
}

TEST_F(LegacyTest, font_name_comes_from_the_parent_patcher) {
  // Font number 2 names the serif face in every patcher of this host.
  std::vector<h_atom> atoms = legacy_args({10, 20, 50, 9, 0, 0, 0, 2});
  // The box "x" serves only to look up the method. The dictionary is then built by hand, so that
  // the parent patcher can be put in for one call and left out for the next.
  auto stdargs_of = method<h_box_stdargs_method>(make("x", "number"), "stdargs");
  h_dictionary *d = dictionary_new();
  dictionary_appendobject(d, common_symbols_gettable()->s_parentpatcher, patcher->handle());
  stdargs_of(d, gensym("number"), 8, atoms.data());
  const auto with = entries(d);
  dictionary_free(d);
  h_symbol *serif = nullptr;
  double size = fontinfo_getsize(9);
  // The size is passed by address and may be changed by the lookup, so the expected fontsize is
  // taken from it after the call.
  jpatcher_getboxfont(patcher->handle(), 2, &size, &serif);
  ASSERT_NE(serif, nullptr);
  EXPECT_EQ(key(with, "fontname"), serif->s_name);
  EXPECT_EQ(key(with, "fontsize"), text(afloat(size)));

  // Without a parent patcher the font name is left out and the size rests on the
  // font size number alone.
  d = dictionary_new();
  stdargs_of(d, gensym("number"), 8, atoms.data());
  const auto without = entries(d);
  dictionary_free(d);
  EXPECT_EQ(key(without, "fontname"), "(absent)");
  EXPECT_EQ(key(without, "fontsize"), text(afloat(fontinfo_getsize(9))));

  h_box *b = legacy("a", "number", atoms);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(get(b, "fontname"), serif->s_name);
}

TEST_F(LegacyTest, legacy_box_takes_its_settings_and_the_legacy_colours) {
  // The list stops at the flags word, so the colours checked below come from the legacy defaults
  // of the class. The starting value is the minimum, 3, where a box without limits starts at 0.
  h_box *b = legacy("a", "number", legacy_args({10, 20, 60, 9, 3, 50, 0x1 | 0x2 | 0x40 | 0x10}));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(get(b, "minimum"), "3");
  EXPECT_EQ(get(b, "maximum"), "50");
  EXPECT_EQ(text(record(b)->value), "3");
  EXPECT_EQ(get(b, "mousefilter"), "1");
  EXPECT_EQ(get(b, "format"), "1");
  EXPECT_EQ(get(b, "triscale"), "0.9");
  EXPECT_EQ(get(b, "bgcolor"), "1.0 1.0 1.0 1.0");
  EXPECT_EQ(get(b, "textcolor"), "0.0 0.0 0.0 1.0");
  EXPECT_EQ(get(b, "tricolor"), "0.75 0.75 0.75 1.0");
  EXPECT_EQ(get(b, "htricolor"), "0.87 0.82 0.24 1.0");

  h_box *f = legacy("f", "floatbox", legacy_args({10, 20, 60, 9, 0.5, 0, 0x1}));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(get(f, "minimum"), "0.5");
  EXPECT_EQ(text(record(f)->value), "0.5");
  // Creation leaves a floatbox at format 6 even though its flags word has no format bit. The flags
  // message differs: on a live float box the same word selects format 0.
  EXPECT_EQ(get(f, "format"), "6");
}

// Starts with the opposite of each plain setting, so that a word of 0 has something to undo. The
// maximum goes because its bit is clear, and the background keeps its three components while its
// alpha returns to 1.0.
TEST_F(LegacyTest, flags_zero_resets_a_float_box_to_plain_integer_settings) {
  h_box *b = make("a", "floatbox",
                  {{"maximum", {afloat(9.5)}},
                   {"triangle", {along(0)}},
                   {"mousefilter", {along(1)}},
                   {"cantchange", {along(1)}},
                   {"fontface", {along(1)}},
                   {"bgcolor", {afloat(0.2), afloat(0.3), afloat(0.4), afloat(0.0)}}});
  flags(b, 0);
  EXPECT_EQ(get(b, "minimum"), "<none>");
  EXPECT_EQ(get(b, "maximum"), "<none>");
  EXPECT_EQ(get(b, "triangle"), "1");
  EXPECT_EQ(get(b, "mousefilter"), "0");
  EXPECT_EQ(get(b, "cantchange"), "0");
  EXPECT_EQ(get(b, "fontface"), "0");
  EXPECT_EQ(get(b, "bgcolor"), "0.2 0.3 0.4 1.0");
  EXPECT_EQ(get(b, "format"), "0");
  EXPECT_EQ(record(b)->isfloat, 0u);
}

TEST_F(LegacyTest, flags_keep_limits_stored_anew_in_the_type_of_the_value) {
  h_box *i = make("i", "number", {{"minimum", {along(2)}}, {"maximum", {along(8)}}});
  flags(i, 3);
  EXPECT_EQ(get(i, "minimum"), "2");
  EXPECT_EQ(get(i, "maximum"), "8");

  // A float box's kept limits are stored as floats before the format makes it an
  // integer box.
  h_box *f = make("f", "floatbox", {{"minimum", {afloat(0.5)}}, {"maximum", {afloat(9.5)}}});
  flags(f, 3);
  EXPECT_EQ(get(f, "minimum"), "0.5");
  EXPECT_EQ(get(f, "maximum"), "9.5");
  EXPECT_EQ(record(f)->isfloat, 0u);

  // A long limit of a box turned float is stored again as a float.
  h_box *g = make("g", "number", {{"minimum", {along(3)}}});
  // Changing the format alone leaves the stored limit a long, so it still reads "3". The flags
  // message then rewrites it while the value is still a float, giving "3.0".
  setattr(g, "format", {along(6)});
  EXPECT_EQ(get(g, "minimum"), "3");
  flags(g, 1);
  EXPECT_EQ(get(g, "minimum"), "3.0");

  h_box *n = make("n", "number", {{"maximum", {along(8)}}});
  // A limit bit keeps a limit that exists but doesn't create one: the minimum stays unset although
  // its bit is on, and the maximum is dropped because its bit is off.
  flags(n, 1);
  EXPECT_EQ(get(n, "minimum"), "<none>");
  EXPECT_EQ(get(n, "maximum"), "<none>");
}

TEST_F(LegacyTest, flags_transparent_bit_clears_only_the_background_alpha) {
  h_box *b = make("a", "number", {{"bgcolor", {afloat(0.2), afloat(0.3), afloat(0.4), afloat(1)}}});
  flags(b, 0x2000 | 0x4);
  EXPECT_EQ(get(b, "bgcolor"), "0.2 0.3 0.4 0.0");
  EXPECT_EQ(get(b, "triangle"), "0");
  EXPECT_EQ(get(b, "fontface"), "1");
  // The second word lacks 0x2000, so the alpha returns to 1.0 with the colour intact. The triangle
  // stays hidden through its own bit, 0x20.
  flags(b, 0x20);
  EXPECT_EQ(get(b, "bgcolor"), "0.2 0.3 0.4 1.0");
  EXPECT_EQ(get(b, "triangle"), "0");
}

TEST_F(LegacyTest, flags_output_nothing) {
  h_box *b = make("a", "floatbox", {{"maximum", {afloat(9.5)}}});
  send(b, "float", {afloat(2.5)});
  // Clears what the float message sent, so that only output from the flags message could fail the
  // check.
  forget();
  flags(b, 0x40);
  EXPECT_TRUE(sent.empty());
  // The word has no format bit, so the box turns integer and its value is cut from 2.5 to 2
  // without being sent.
  EXPECT_EQ(text(record(b)->value), "2");
}

}  // namespace
