// The number class as the host sees it after load, and the boxes it makes.
// Sections:
//   registration: the class names, the message table, the properties resource
//   attribute table: types, meta-attributes, order, enumeration, legacy defaults
//   attributes on boxes: filters, older names, obsolete colours, realclass, margins
//   creation and destruction: modes, text field, initial value, outlets, focus task
#include <elf.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "script/runner.hpp"
#include "tests/support/support.hpp"

namespace {

using support::afloat;
using support::along;
using support::asym;
using support::record;
using support::text;

// ---- registration ----

h_class *number_class() {
  // The plug-in has to be loaded before the lookup, since the class exists only once its ext_main
  // has registered it. The result can be null, so the tests assert on it before using it.
  support::load_number_plugin();
  return class_findbyname(gensym("box"), gensym("number"));
}

TEST(ClassTest, registers_number_and_its_float_alias_as_boxes) {
  h_class *c = number_class();
  ASSERT_NE(c, nullptr);
  std::vector<std::string> names;
  // Entries are picked by class pointer, not by name, so the list shows every name under which
  // this one class is registered, in the order the host returns them. An alias made as a separate
  // class would be left out and fail the comparison.
  for (const host::ClassEntry &e : host::registered_classes())
    if (e.cls == c) names.push_back(std::string(e.name_space->s_name) + " " + e.name->s_name);
  EXPECT_EQ(names, (std::vector<std::string>{"box number", "box floatbox"}));
  EXPECT_EQ(class_findbyname(gensym("box"), gensym("floatbox")), c);
  // Masking first lets the class carry other flags as well.
  EXPECT_EQ(class_getflags(c) & CLASS_FLAG_NEWDICTIONARY, CLASS_FLAG_NEWDICTIONARY);
}

TEST(ClassTest, registers_the_message_table_in_order_with_argument_codes) {
  // clang-format off
  const std::vector<std::pair<std::string, int64_t>> table = {
      {"int", 1},        {"float", 2},           {"bang", 0},         {"enter", 9},
      {"set", 8},        {"select", 0},          {"key", 9},          {"keyfilter", 9},
      {"paint", 9},      {"oksize", 9},          {"tostring", 9},     {"preset", 0},
      {"min", 8},        {"max", 8},             {"flags", 1},        {"mousedown", 9},
      {"mousedragdelta", 9}, {"mouseup", 9},     {"focusgained", 9},  {"focuslost", 9},
      {"assist", 9},     {"notify", 9},          {"getvalueof", 9},   {"setvalueof", 9},
      {"stdargs", 9}};
  // clang-format on
  h_class *c = number_class();
  ASSERT_NE(c, nullptr);
  // The class's own methods, in the order they appear among whatever the host adds.
  std::vector<std::pair<std::string, int64_t>> own;
  // The host's own methods match no row and drop out, while the plug-in's keep their relative
  // order. Names in the table are unique, so a method adds at most one entry, and a message
  // registered twice shows up as an extra element in the comparison.
  for (const host::MethodInfo &m : host::class_methods(c)) {
    for (const auto &[name, code] : table)
      if (name == m.name->s_name) own.emplace_back(name, m.code);
  }
  EXPECT_EQ(own, table);
  // The second pass goes through lookup by name, which the list comparison does not exercise. The
  // assertion on m stops the test before a null entry is dereferenced.
  for (const auto &[name, code] : table) {
    const host::MethodInfo *m = host::class_method(c, gensym(name.c_str()));
    ASSERT_NE(m, nullptr) << name;
    EXPECT_NE(m->fn, nullptr) << name;
  }
}

TEST(ClassTest, marks_only_flags_undocumented) {
  h_class *c = number_class();
  ASSERT_NE(c, nullptr);
  for (const host::MethodInfo &m : host::class_methods(c)) {
    // Pairs are joined without a separator, so the equality check for flags holds only if
    // "undocumented 1" is its sole meta-attribute. The other methods may carry meta-attributes, as
    // long as that word is not among them.
    std::string attrs;
    for (const host::MetaValue &a : m.attrs)
      attrs += std::string(a.name->s_name) + " " + text(a.value);
    if (std::strcmp(m.name->s_name, "flags") == 0)
      EXPECT_EQ(attrs, "undocumented 1");
    else
      EXPECT_EQ(attrs.find("undocumented"), std::string::npos) << m.name->s_name;
  }
}

// Reads section NAME of the ELF64 file at PATH; empty when absent.
std::string elf_section(const char *path, const char *name) {
  std::ifstream in(path, std::ios::binary);
  // The whole file is held in memory so that each offset can be checked against one size. A file
  // that cannot be opened gives an empty string, which the size test below turns into the empty
  // result.
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Elf64_Ehdr eh;
  if (file.size() < sizeof eh) return "";
  std::memcpy(&eh, file.data(), sizeof eh);
  // The entry size must match because header() steps through the table in units of
  // sizeof(Elf64_Shdr). The index test also rejects a file with no section headers, where e_shnum
  // is 0.
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
      eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shstrndx >= eh.e_shnum)
    return "";
  // Copies section header i into sh and returns true only if both the header and the bytes it
  // describes lie inside the file. Each size is subtracted only after the offset is known not to
  // exceed file.size(), so the unsigned difference cannot wrap. The memcpy avoids reading a struct
  // from a possibly misaligned address.
  auto header = [&](size_t i, Elf64_Shdr &sh) {
    const size_t at = eh.e_shoff + i * sizeof sh;
    if (at > file.size() || file.size() - at < sizeof sh) return false;
    std::memcpy(&sh, file.data() + at, sizeof sh);
    return sh.sh_offset <= file.size() && file.size() - sh.sh_offset >= sh.sh_size;
  };
  Elf64_Shdr names;
  if (!header(eh.e_shstrndx, names)) return "";
  for (size_t i = 0; i < eh.e_shnum; ++i) {
    Elf64_Shdr sh;
    // A section that fails the check is skipped and does not end the search: one that takes no
    // space in the file, such as .bss, can claim more bytes than the file has. The name offset
    // must lie inside the name table for the subtraction below to stay positive.
    if (!header(i, sh) || sh.sh_name >= names.sh_size) continue;
    const char *s = file.data() + names.sh_offset + sh.sh_name;
    // strnlen keeps the scan for the terminator within the name table, and only a name of the same
    // length goes on to strcmp.
    if (strnlen(s, names.sh_size - sh.sh_name) == std::strlen(name) && std::strcmp(s, name) == 0)
      return file.substr(sh.sh_offset, sh.sh_size);
  }
  return "";
}

TEST(ClassTest, properties_resource_marks_the_plugin_a_factory_external) {
  const std::string props = elf_section(NUMBER_PLUGIN_PATH, "Q7ROBJECTPROPERTIES");
  // The bytes are compared exactly, CRLF line ends included. The 38 checked next are 3 for the
  // opening line, 32 for the entry and 3 for the closing line, which leaves no room for a
  // terminating zero.
  EXPECT_EQ(props, "{\r\n  \"q7rfactoryexternal\" : \"yes\"\r\n}\r\n");
  ASSERT_EQ(props.size(), 38u);
  // The last argument turns exceptions off, so malformed text yields a discarded value that fails
  // the is_object check instead of throwing.
  const nlohmann::json json = nlohmann::json::parse(props, nullptr, false);
  ASSERT_TRUE(json.is_object());
  EXPECT_EQ(json, nlohmann::json({{"q7rfactoryexternal", "yes"}}));
}

// ---- attribute table ----

// One row of the attribute table: the type ("float64 4" for a colour; empty where the
// type is the host's or an alias's), the meta-attributes set ("name=value; ..."), and
// the meta-attributes that must not be set.
struct AttrRow {
  const char *name;
  const char *type;
  // A value may contain blanks but not "; ", because meta_pairs splits there. The first "=" in an
  // item ends its name.
  const char *meta;
  // Names are separated by blanks. An empty string adds no check.
  const char *absent;
};

// Each row is a minimum: a meta-attribute named in neither meta nor absent goes unnoticed. Row
// order does not matter to the test that reads this table, as registration order is checked
// separately against its own list.
const AttrRow kAttributeTable[] = {
    {"patching_rect", "", "default=0.0 0.0 50.0 24.0", ""},
    {"bgcolor", "float64 4",
     "category=Color; label=Background Color; paint=1; style=rgba; save=1; preview=rect_fill; "
     "basic=1; legacydefault=1.0 1.0 1.0 1.0",
     ""},
    {"brgb", "", "invisible=1; paint=1", "save"},
    {"brgba", "", "invisible=1; paint=1", "save"},
    {"textcolor", "float64 4",
     "category=Color; label=Text Color; paint=1; style=rgba; save=1; preview=text_number; "
     "basic=1; legacydefault=0.0 0.0 0.0 1.0",
     ""},
    {"frgba", "", "invisible=1; paint=1", "save"},
    {"frgb", "", "invisible=1; paint=1", "save"},
    {"tricolor", "float64 4",
     "category=Color; label=Triangle Color; paint=1; style=rgba; save=1; "
     "preview=triangle_fill; legacydefault=0.75 0.75 0.75 1.0",
     "basic"},
    {"htricolor", "float64 4",
     "category=Color; label=Highlighted Triangle Color; paint=1; style=rgba; save=1; "
     "preview=triangle_fill; legacydefault=0.87 0.82 0.24 1.0",
     "basic"},
    {"hbgcolor", "float64 4", "paint=1; invisible=1; obsolete=1", "label save category basic"},
    {"htextcolor", "float64 4", "paint=1; invisible=1; obsolete=1", "label save category basic"},
    {"mousefilter", "char",
     "category=Tracking; default=0; save=1; paint=1; style=onoff; "
     "label=Send Value on Mouse Up; basic=1; introduced=7.2.0",
     ""},
    {"mouseup", "char", "alias=mousefilter; obsolete=1; invisible=1", "save label basic"},
    {"cantchange", "char",
     "category=Tracking; default=0; save=1; paint=1; style=onoff; label=Can't Change; basic=1", ""},
    {"outputonclick", "char",
     "category=Tracking; default=0; save=1; paint=1; style=onoff; "
     "label=Send Value on Mouse Click",
     "basic"},
    {"triangle", "char",
     "category=Appearance; default=1; save=1; paint=1; style=onoff; label=Draw Triangle", "basic"},
    {"triscale", "float64",
     "category=Appearance; default=1.0; save=1; paint=1; label=Triangle Scale Factor", "basic"},
    {"minimum", "atom",
     "category=Value; default=<none>; save=1; paint=1; label=Minimum; order=1; basic=1", ""},
    {"maximum", "atom",
     "category=Value; default=<none>; save=1; paint=1; label=Maximum; order=2; basic=1", ""},
    {"numdecimalplaces", "long",
     "category=Appearance; default=0; save=1; paint=1; label=Number of Decimal Places", "basic"},
    {"realclass", "symbol", "invisible=1", "category save label"},
    {"bordercolor", "atom", "obsolete=1; invisible=1", "save label"},
    {"style", "", "introduced=7.0.0", ""},
    {"format", "long",
     "category=Appearance; default=0; save=1; paint=1; style=enumindex; label=Display Format; "
     "basic=1",
     ""},
};

// "a=1; b=x y" as (name, value) pairs.
std::vector<std::pair<std::string, std::string>> meta_pairs(const std::string &text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  size_t start = 0;
  // For "a=1; b=x y" the first separator is at 3, which gives ("a", "1") and moves start to 5. No
  // separator follows, so end becomes the length, 10, giving ("b", "x y"), and start becomes 12,
  // which ends the loop. Empty text gives no pairs.
  while (start < text.size()) {
    size_t end = text.find("; ", start);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(start, end - start);
    const size_t eq = item.find('=');
    pairs.emplace_back(item.substr(0, eq), item.substr(eq + 1));
    start = end + 2;
  }
  return pairs;
}

// Stream extraction skips runs of white space, so an empty string gives an empty list and not one
// empty word.
std::vector<std::string> words(const std::string &s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

TEST(ClassTest, attribute_table_types_and_meta_attributes) {
  h_class *c = number_class();
  ASSERT_NE(c, nullptr);
  // The list is kept in a local because info points into it for the length of each row's checks.
  const std::vector<host::AttrInfo> attrs = host::class_attributes(c);
  for (const AttrRow &row : kAttributeTable) {
    SCOPED_TRACE(row.name);
    const host::AttrInfo *info = nullptr;
    for (const host::AttrInfo &a : attrs)
      if (std::strcmp(a.name->s_name, row.name) == 0) info = &a;
    ASSERT_NE(info, nullptr);
    if (*row.type) {
      std::string type = info->type->s_name;
      // The size is added only when positive, so a colour reads "float64 4" while an attribute
      // with size 0 reads as its bare type, such as "long".
      if (info->size > 0) type += " " + std::to_string(info->size);
      EXPECT_EQ(type, row.type);
    }
    for (const auto &[meta, value] : meta_pairs(row.meta)) {
      // A null result means the meta-attribute was not set at all, which is also how the absent
      // names are tested below. Values are compared as printed text, so 0 and 0.0 count as
      // different defaults.
      const std::vector<h_atom> *v = host::attr_meta(info->attr, gensym(meta.c_str()));
      ASSERT_NE(v, nullptr) << meta;
      EXPECT_EQ(text(*v), value) << meta;
    }
    for (const std::string &meta : words(row.absent))
      EXPECT_EQ(host::attr_meta(info->attr, gensym(meta.c_str())), nullptr) << meta;
  }
  // The font attributes are checked for presence only; their types and meta-attributes have no row
  // in the table.
  for (const char *font : {"fontname", "fontsize", "fontface"}) {
    bool found = false;
    for (const host::AttrInfo &a : attrs) found = found || std::strcmp(a.name->s_name, font) == 0;
    EXPECT_TRUE(found) << font;
  }
}

TEST(ClassTest, attributes_are_registered_in_table_order) {
  const std::vector<std::string> expected = {
      "bgcolor",          "brgb",          "brgba",       "textcolor",  "frgba",       "frgb",
      "tricolor",         "htricolor",     "hbgcolor",    "htextcolor", "mousefilter", "mouseup",
      "cantchange",       "outputonclick", "triangle",    "triscale",   "minimum",     "maximum",
      "numdecimalplaces", "realclass",     "bordercolor", "format"};
  h_class *c = number_class();
  ASSERT_NE(c, nullptr);
  // Attributes outside the expected list, such as patching_rect, style and the font attributes,
  // are filtered out, so they may stand anywhere. An expected name registered twice would appear
  // twice here and fail the comparison.
  std::vector<std::string> own;
  for (const host::AttrInfo &a : host::class_attributes(c))
    for (const std::string &name : expected)
      if (name == a.name->s_name) own.push_back(name);
  EXPECT_EQ(own, expected);
}

TEST(ClassTest, format_enumerates_the_seven_display_formats_in_code_order) {
  h_class *c = number_class();
  ASSERT_NE(c, nullptr);
  // The position of a label is the number stored in format, so reordering the labels would change
  // what saved boxes mean. Index 6, the last, is the one that puts a box in float mode in the
  // tests below.
  const std::vector<h_atom> *v =
      host::attr_meta(class_attr_get(c, gensym("format")), gensym("enumvals"));
  ASSERT_NE(v, nullptr);
  std::vector<std::string> labels;
  for (const h_atom &a : *v) {
    // Each label has to be a single symbol, so that one with blanks, such as "MIDI (C4)", counts
    // as one entry and does not shift the codes after it.
    EXPECT_EQ(a.a_type, ATOM_SYM);
    labels.push_back(text(a));
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"Decimal (Integer)", "Hex", "Roland Octal", "Binary",
                                              "MIDI", "MIDI (C4)", "Decimal (Floating-Point)"}));
}

TEST(ClassTest, legacy_defaults_table_names_the_four_colours) {
  h_class *c = number_class();
  ASSERT_NE(c, nullptr);
  // class_extra_lookup returns an untyped pointer, so the cast relies on the plug-in having stored
  // a hash table under this symbol.
  auto *table =
      static_cast<h_hashtab *>(class_extra_lookup(c, common_symbols_gettable()->s_legacydefaults));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(hashtab_getsize(table), 4);
  for (const char *name : {"bgcolor", "textcolor", "tricolor", "htricolor"}) {
    void *v = nullptr;
    EXPECT_EQ(hashtab_lookup(table, gensym(name), &v), 0) << name;
    // Each entry maps a colour's name to the symbol of that same name. Comparing pointers is
    // enough, because gensym returns one symbol for equal strings.
    EXPECT_EQ(v, gensym(name));
  }
}

// ---- attributes on boxes ----

class ClassBoxTest : public support::RecordingTest {};

TEST_F(ClassBoxTest, clip_filters_clamp_to_the_nearer_end) {
  struct Case {
    const char *attr;
    h_atom given;
    const char *reads;
  };
  // Each attribute is tried beyond both ends and once inside its range: 0 to 52 decimal places,
  // 0.0 to 2.0 for the scale, 0 to 6 for the format. The inside values show that the filter leaves
  // a legal value alone.
  const Case cases[] = {
      {"numdecimalplaces", along(60), "52"},
      {"numdecimalplaces", along(-3), "0"},
      {"numdecimalplaces", along(7), "7"},
      {"triscale", afloat(3.0), "2.0"},
      {"triscale", afloat(-1.0), "0.0"},
      {"triscale", afloat(0.5), "0.5"},
      {"format", along(9), "6"},
      {"format", along(-2), "0"},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.attr) + " " + text(c.given));
    // A fresh box for each case keeps an earlier value from passing for the result of this one.
    h_box *b = make("b" + std::to_string(++n), "number");
    setattr(b, c.attr, {c.given});
    EXPECT_EQ(get(b, c.attr), c.reads);
  }
}

TEST_F(ClassBoxTest, older_names_set_the_attributes_they_stand_for) {
  h_box *b = make("a", "number");
  setattr(b, "mouseup", {along(1)});
  EXPECT_EQ(record(b)->mousefilter, 1);
  EXPECT_EQ(get(b, "mousefilter"), "1");
  setattr(b, "mouseup", {along(0)});
  EXPECT_EQ(record(b)->mousefilter, 0);
  // In a saved box's settings the older name wins over the new one.
  for (int64_t older : {0, 1}) {
    // The two keys always get opposite values, so the result tells which one won: with older at 0
    // the box is given mousefilter 1 and mouseup 0, and must end up with 0.
    h_box *saved = make("s" + std::to_string(older), "number",
                        {{"mousefilter", {along(1 - older)}}, {"mouseup", {along(older)}}});
    EXPECT_EQ(record(saved)->mousefilter, older);
  }

  // The three-number form counts from 0 to 255 and supplies an alpha of 1.0: 51 / 255 reads back
  // as 0.2. The brgba call further down gives fractions and its own alpha, which come back
  // unchanged.
  setattr(b, "brgb", {along(255), along(0), along(51)});
  EXPECT_EQ(get(b, "bgcolor"), "1.0 0.0 0.2 1.0");
  setattr(b, "frgb", {along(0), along(255), along(0)});
  EXPECT_EQ(get(b, "textcolor"), "0.0 1.0 0.0 1.0");
  setattr(b, "brgba", {afloat(0.5), afloat(0.25), afloat(0.0), afloat(0.5)});
  EXPECT_EQ(get(b, "bgcolor"), "0.5 0.25 0.0 0.5");
}

TEST_F(ClassBoxTest, obsolete_highlight_colours_report_the_real_colours) {
  h_box *b = make("a", "number",
                  {{"bgcolor", {afloat(0.1), afloat(0.2), afloat(0.3), afloat(1)}},
                   {"textcolor", {afloat(0.9), afloat(0.8), afloat(0.7), afloat(1)}}});
  // Red and blue differ from the colours the box was made with, so a getter that returned the
  // stored highlight values would be caught.
  setattr(b, "hbgcolor", {afloat(1), afloat(0), afloat(0), afloat(1)});
  setattr(b, "htextcolor", {afloat(0), afloat(0), afloat(1), afloat(1)});
  EXPECT_EQ(get(b, "hbgcolor"), "0.1 0.2 0.3 1.0");
  EXPECT_EQ(get(b, "htextcolor"), "0.9 0.8 0.7 1.0");
  // The values given are stored but never reported.
  EXPECT_EQ(record(b)->hbgcolor.red, 1.0);
  EXPECT_EQ(record(b)->htextcolor.blue, 1.0);
  // Changing bgcolor afterwards shows that hbgcolor is answered from the current background, alpha
  // included, and not from a copy taken when the box was made.
  setattr(b, "bgcolor", {afloat(0.5), afloat(0.5), afloat(0.5), afloat(0.5)});
  EXPECT_EQ(get(b, "hbgcolor"), "0.5 0.5 0.5 0.5");
}

TEST_F(ClassBoxTest, bordercolor_reports_nothing_and_ignores_what_it_is_given) {
  h_box *b = make("a", "number");
  setattr(b, "bordercolor", {afloat(1), afloat(0), afloat(0), afloat(1)});
  // An empty text means that the getter returns no atoms, even right after a set.
  EXPECT_EQ(get(b, "bordercolor"), "");
}

TEST_F(ClassBoxTest, realclass_follows_the_mode_and_cannot_be_set) {
  h_box *i = make("i", "number");
  h_box *f = make("f", "floatbox");
  // Both a floatbox and a number box saved with format 6 report "floatbox", so the answer depends
  // on the mode and not on the name used to create the box.
  h_box *g = make("g", "number", {{"format", {along(6)}}});
  EXPECT_EQ(get(i, "realclass"), "number");
  EXPECT_EQ(get(f, "realclass"), "floatbox");
  EXPECT_EQ(get(g, "realclass"), "floatbox");
  setattr(i, "realclass", {asym("floatbox")});
  EXPECT_EQ(get(i, "realclass"), "number");
  // The record's field stays null after the set: the reported name is worked out on reading and is
  // not kept there.
  EXPECT_EQ(record(i)->realclass, nullptr);
  // Leaving format 6 on a box created as floatbox switches it to integer mode, and the reported
  // name follows.
  setattr(f, "format", {along(2)});
  EXPECT_EQ(get(f, "realclass"), "number");
}

TEST_F(ClassBoxTest, left_margin_follows_triangle_and_its_scale) {
  struct Case {
    int64_t triangle;
    double triscale;
    double left;
  };
  // Without the triangle the left margin is 4 whatever the scale. With it the margin is 6 + 6 *
  // triscale: a scale of 0.5 gives 9, 1.0 gives 12 and 2.0 gives 18. The other three margins stay
  // at 4.
  const Case cases[] = {{0, 1.0, 4.0},  {0, 2.0, 4.0},  {1, 0.0, 6.0},
                        {1, 1.0, 12.0}, {1, 2.0, 18.0}, {1, 0.5, 9.0}};
  // One box goes through all the cases, so every setting has to replace the margin left by the one
  // before.
  h_box *b = make("a", "number");
  h_textfield *tf = host::box_textfield(b);
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.triangle) + " " + std::to_string(c.triscale));
    setattr(b, "triscale", {afloat(c.triscale)});
    setattr(b, "triangle", {along(c.triangle)});
    double l = 0, t = 0, r = 0, bottom = 0;
    textfield_get_textmargins(tf, &l, &t, &r, &bottom);
    EXPECT_EQ(l, c.left);
    EXPECT_EQ(t, 4.0);
    EXPECT_EQ(r, 4.0);
    EXPECT_EQ(bottom, 4.0);
  }
  // Any nonzero number counts as on and is stored as 1.
  setattr(b, "triangle", {along(5)});
  EXPECT_EQ(record(b)->triangle, 1);
}

// ---- creation and destruction ----

TEST_F(ClassBoxTest, new_integer_box_and_its_text_field) {
  h_box *b = make("a", "number");
  t_number *x = record(b);
  EXPECT_EQ(x->isfloat, 0u);
  EXPECT_EQ(text(x->value), "0");
  EXPECT_EQ(x->format, 0);
  // b_firstin must hold the box's own address.
  EXPECT_EQ(x->box.b_firstin, b);
  // These three values come from the class defaults, as nothing was saved with the box.
  EXPECT_EQ(get(b, "patching_rect"), "0.0 0.0 50.0 24.0");
  EXPECT_EQ(get(b, "triangle"), "1");
  EXPECT_EQ(get(b, "triscale"), "1.0");

  h_textfield *tf = host::box_textfield(b);
  ASSERT_NE(tf, nullptr);
  EXPECT_EQ(host::textfield_text(tf), "0");
  EXPECT_EQ(textfield_get_noactivate(tf), 1);
  EXPECT_EQ(textfield_get_editonclick(tf), 0);
  EXPECT_EQ(textfield_get_wordwrap(tf), 0);
  EXPECT_EQ(textfield_get_useellipsis(tf), 1);
  EXPECT_EQ(textfield_get_wantsreturn(tf), 0);
  EXPECT_EQ(textfield_get_wantstab(tf), 0);
  EXPECT_EQ(textfield_get_autoscroll(tf), 1);
  const h_common_symbols *cs = common_symbols_gettable();
  // An integer box sets both flags on its text field, numeric and integer, in this order.
  EXPECT_EQ(host::textfield_flags(tf),
            (std::vector<std::pair<h_symbol *, int>>{{cs->s_numeric, 1}, {cs->s_integer, 1}}));
  double l = 0, t = 0, r = 0, bottom = 0;
  textfield_get_textmargins(tf, &l, &t, &r, &bottom);
  // The defaults, triangle on at scale 1.0, give 6 + 6 * 1.0 = 12, so the margin is already right
  // before any attribute is set.
  EXPECT_EQ(l, 12.0);
}

TEST_F(ClassBoxTest, mode_at_creation_follows_the_name_and_a_saved_float_format) {
  struct Case {
    const char *cls;
    std::vector<std::pair<std::string, std::vector<h_atom>>> entries;
    uint32_t isfloat;
    int32_t format;
  };
  // A saved format of 6 turns a number box into a float one, while any other format leaves it in
  // integer mode. A floatbox is always float here: a saved format of 3 or 0 is replaced by 6.
  const Case cases[] = {
      {"number", {}, 0, 0},
      {"number", {{"format", {along(6)}}}, 1, 6},
      {"number", {{"format", {along(3)}}}, 0, 3},
      {"floatbox", {}, 1, 6},
      {"floatbox", {{"format", {along(3)}}}, 1, 6},
      {"floatbox", {{"format", {along(0)}}, {"numdecimalplaces", {along(2)}}}, 1, 6},
  };
  int n = 0;
  for (const Case &c : cases) {
    h_box *b = make("b" + std::to_string(++n), c.cls, c.entries);
    SCOPED_TRACE(std::to_string(n));
    t_number *x = record(b);
    EXPECT_EQ(x->isfloat, c.isfloat);
    // The value's atom type has to agree with the mode from the start, and so does the ellipsis
    // setting, which is on only in integer mode.
    EXPECT_EQ(x->value.a_type, c.isfloat ? ATOM_FLOAT : ATOM_LONG);
    EXPECT_EQ(x->format, c.format);
    EXPECT_EQ(get(b, "format"), std::to_string(c.format));
    EXPECT_EQ(textfield_get_useellipsis(host::box_textfield(b)), c.isfloat ? 0 : 1);
    // Decimal places mean something only in format 6, so the attribute is disabled for the others.
    EXPECT_EQ(object_attr_getdisabled(b, gensym("numdecimalplaces")), c.format == 6 ? 0 : 1);
  }
}

TEST_F(ClassBoxTest, decimal_places_are_disabled_for_every_integer_format) {
  // The loop stops short of 6, the one format that leaves the attribute enabled.
  for (int64_t format = 0; format < 6; ++format) {
    h_box *b = make("b" + std::to_string(format), "number", {{"format", {along(format)}}});
    EXPECT_EQ(object_attr_getdisabled(b, gensym("numdecimalplaces")), 1) << format;
  }
}

TEST_F(ClassBoxTest, initial_value_is_zero_clipped_to_the_saved_limits) {
  // The starting 0 lies below the saved minimum and is raised to 5. The float box ends at the same
  // limit but holds it as a float, hence "5.0".
  h_box *i = make("i", "number", {{"minimum", {along(5)}}});
  EXPECT_EQ(text(record(i)->value), "5");
  h_box *f = make("f", "floatbox", {{"minimum", {along(5)}}});
  EXPECT_EQ(text(record(f)->value), "5.0");
  // A saved limit keeps its type: a long in a float box clips as the float reads it, and
  // a float in an integer box as the integer reads it.
  EXPECT_EQ(get(f, "minimum"), "5");
  // Read as an integer, -2.5 is cut toward zero, so the maximum acts as -2 and pulls the starting
  // 0 down to it. The attribute itself still reports -2.5.
  h_box *m = make("m", "number", {{"maximum", {afloat(-2.5)}}});
  EXPECT_EQ(text(record(m)->value), "-2");
  EXPECT_EQ(get(m, "maximum"), "-2.5");
}

// A float limit set in float mode and kept through the switch to integer mode came back
// as 0 from a saved file: the limit setters of an integer box store a long, so opening the
// file cut the saved 0.5 to 0. The opened box now holds what the saved box held.
TEST_F(ClassBoxTest, float_limit_kept_through_a_switch_to_integer_mode_survives_save_and_open) {
  // The process id in the name keeps test processes running at the same time from sharing a file.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("float-limit-" + std::to_string(getpid()) + ".json"))
                               .string();
  std::ostringstream out, err;
  boxhost::Runner runner(out, err);
  // The limits are read once before saving and once after opening, and must match. The sends then
  // show them at work: in integer mode 12 is cut to 9, the maximum 9.75 read as an integer; back
  // in float mode 0.25 is raised to the minimum 0.5, which a limit cut to 0 would have let
  // through.
  for (const std::string &line : std::vector<std::string>{
           "new a number", "attr a format 6", "attr a minimum 0.5", "attr a maximum 9.75",
           "attr a format 0", "get a minimum", "get a maximum", "save " + path, "open " + path,
           "get a minimum", "get a maximum", "send a 12", "attr a format 6", "send a 0.25"})
    ASSERT_TRUE(runner.run_line(line)) << line << ": " << err.str();
  std::filesystem::remove(path);
  EXPECT_EQ(out.str(),
            "a minimum 0.5\na maximum 9.75\n"
            "a minimum 0.5\na maximum 9.75\n"
            "a.0: int 9\na.0: float 0.5\n");
}

// The other way round: a long limit set in integer mode and kept through the switch to
// float mode came back as a float, rounded beyond 2^53, and the file saved again differed.
TEST_F(ClassBoxTest, long_limit_kept_through_a_switch_to_float_mode_survives_save_and_open) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("long-limit-" + std::to_string(getpid()) + ".json"))
                               .string();
  std::ostringstream out, err;
  boxhost::Runner runner(out, err);
  // 9007199254740993 is 2^53 + 1, the first positive integer a double cannot represent, so any
  // detour through a float would return a number ending in 992. The file is saved in float mode,
  // and the 0 sent after the return to integer mode is raised to the minimum, showing that the
  // exact limit is the one used for clipping.
  for (const std::string &line : std::vector<std::string>{
           "new a number", "attr a minimum 9007199254740993", "attr a format 6", "save " + path,
           "open " + path, "get a minimum", "attr a format 0", "send a 0"})
    ASSERT_TRUE(runner.run_line(line)) << line << ": " << err.str();
  std::filesystem::remove(path);
  EXPECT_EQ(out.str(), "a minimum 9007199254740993\na.0: int 9007199254740993\n");
}

TEST_F(ClassBoxTest, legacy_mouseup_key_wins_over_mousefilter) {
  // The second case lists mouseup first and it still wins, so precedence does not come from the
  // order of the keys. A 7 is stored as 1, mousefilter counts when it is alone, and with neither
  // key the filter is off.
  const struct {
    std::vector<std::pair<std::string, std::vector<h_atom>>> entries;
    char mousefilter;
  } cases[] = {
      {{{"mousefilter", {along(0)}}, {"mouseup", {along(1)}}}, 1},
      {{{"mouseup", {along(0)}}, {"mousefilter", {along(1)}}}, 0},
      {{{"mouseup", {along(7)}}}, 1},
      {{{"mousefilter", {along(1)}}}, 1},
      {{}, 0},
  };
  int n = 0;
  for (const auto &c : cases) {
    h_box *b = make("b" + std::to_string(++n), "number", c.entries);
    EXPECT_EQ(record(b)->mousefilter, c.mousefilter) << n;
  }
}

TEST_F(ClassBoxTest, left_outlet_sends_the_value_and_right_outlet_is_the_tab_bang) {
  h_box *b = make("a", "number");
  t_number *x = record(b);
  EXPECT_EQ(host::box_outlet_count(b), 2);
  EXPECT_EQ(host::box_inlet_count(b), 1);
  // The box header's o_outlet is the head of the outlet list, and outlet_next walks it from left
  // to right. The null after taboutlet confirms that it is the last one.
  h_outlet *left = x->box.b_ob.o_outlet;
  ASSERT_NE(left, nullptr);
  EXPECT_NE(left, x->taboutlet);
  EXPECT_EQ(outlet_next(left), x->taboutlet);
  EXPECT_EQ(outlet_next(x->taboutlet), nullptr);
  // The comparison below is with the full list of recorded messages, so it must hold nothing but
  // the two sent from here on.
  forget();
  send(b, "int", {along(3)});
  // The bang is sent straight through the outlet pointer, which ties taboutlet to index 1 without
  // needing a Tab key press.
  outlet_bang(x->taboutlet);
  EXPECT_EQ(sent, (std::vector<std::string>{"0: int 3", "1: bang"}));
}

TEST_F(ClassBoxTest, select_gives_focus_when_the_host_runs_its_deferred_tasks) {
  h_box *b = make("a", "number");
  send(b, "select");
  // The select message only schedules the focus change. Nothing has the focus until the host
  // services its tasks.
  EXPECT_EQ(patcher->current_view().focused(), nullptr);
  host::service_tasks();
  EXPECT_EQ(patcher->current_view().focused(), b);
}

TEST_F(ClassBoxTest, freeing_a_box_drops_its_scheduled_focus_task) {
  h_box *a = make("a", "number");
  h_box *b = make("b", "number");
  send(a, "select");
  send(b, "select");
  // The box goes away while its focus task is still waiting. Freeing it has to cancel that task,
  // or the task would run later with a pointer to a freed box. The task of b must survive, so the
  // cancelling has to be limited to the box being freed.
  ASSERT_TRUE(patcher->remove("a"));
  host::service_tasks();
  EXPECT_EQ(patcher->current_view().focused(), b);
}

}  // namespace
