// The host core: symbols, atoms and the word rules, localisation, dictionaries, hash
// tables, classes and dispatch, attributes (fields, filters, styles, aliases, the
// setting path and its notification), creation-dictionary processing, outlets and
// cords, deferred tasks, presets, the C runtime pieces and the API's null paths.
// Number boxes come from the real plug-in; where only the host's own machinery is
// under test, a small class made through the same API as a plug-in stands in.
//
// Sections: test class / symbols / atoms and words / localisation / dictionaries and
// hash tables / classes and dispatch / attributes / creation-dictionary processing /
// outlets / tasks / presets / C runtime / null and bad arguments.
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

#include "tests/support/support.hpp"

namespace {

using support::afloat;
using support::along;
using support::asym;

// ---- Test class ------------------------------------------------------------------------

// A record with one field of each attribute type, and the routines a plug-in gives.
struct Probe {
  // The header is the first member, so a Probe * can be handed to the host as an object pointer,
  // and object_alloc makes the record at the size given to class_new. The fields after it are
  // reached by byte offset, through the attributes that probe_class registers with offsetof.
  h_object ob;
  char c;
  int32_t l;
  double f;
  h_atom a;
  h_symbol *s;
  double rgba[4];
  double range[3];
  // How many elements of range are in use. The "range" attribute names this field as its count, so
  // the host writes it on a set and reads it on a get: setting two values leaves 2 here. It is 32
  // bits wide and its offset is passed on its own.
  int32_t range_count;
};

// The log that the probe routines write and the tests compare. new_probe replaces it with an empty
// one, so a test sees the calls made since its latest probe was created, and frees counts from
// that moment as well.
struct Heard {
  std::vector<std::string> calls;  // "selector args" as received
  int frees = 0;
};
// One log serves all probes because the registered routines are plain functions with no state of
// their own. They do not record which instance was called, so a test that needs to tell two probes
// apart has to look at their fields.
Heard heard;

// Floats get the suffix ".f" so that the text shows the tag as well as the value: a long 3 reads
// "3" and a float 3.0 reads "3.f", while 0.5 becomes "0.5.f". %g keeps six significant digits,
// which is enough for the values compared in these tests. Quoted and plain symbols look alike, so
// a test that cares about the tag of "3" checks a_type too.
std::string atom_text(const h_atom &a) {
  char buf[64];
  switch (a.a_type) {
    case ATOM_LONG:
      std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(a.a_w.w_long));
      break;
    case ATOM_FLOAT:
      std::snprintf(buf, sizeof buf, "%g.f", a.a_w.w_float);
      break;
    case ATOM_SYM:
      // Returned directly instead of going through buf, since a symbol's text can be longer than
      // 64 characters and would be cut.
      return a.a_w.w_sym->s_name;
    case ATOM_OBJ:
      return "obj";
    default:
      return "nothing";
  }
  return buf;
}

// With a count of 0 the loop does not run and av is not read, so a null array is fine then and the
// result is the empty string. The caller answers for ac not exceeding the array's real length.
std::string atoms_text(int64_t ac, const h_atom *av) {
  std::string out;
  for (int64_t i = 0; i < ac; ++i) out += (i ? " " : "") + atom_text(av[i]);
  return out;
}

// Fills the constructor argument of class_new. The tests make their records with object_alloc,
// which takes the class directly, so the null returned here does not matter to them.
void *probe_new(h_symbol *, int16_t, h_atom *) {
  return nullptr;
}
// Counts frees so that a test can tell that an object was freed once, not twice or not at all. It
// is the free routine of the shared probe class; the small classes that other tests make pass a
// null one.
void probe_free(void *) {
  ++heard.frees;
}
void probe_bang(void *) {
  heard.calls.push_back("bang");
}
void probe_int(void *, int64_t n) {
  heard.calls.push_back("int " + std::to_string(n));
}
// Registered for both "set" and "list", so the selector is logged first to show which one arrived.
// The atoms are turned into text at once, so the log does not depend on the array after the call
// returns.
void probe_anything(void *, h_symbol *s, int64_t ac, h_atom *av) {
  heard.calls.push_back(std::string(s->s_name) + " " + atoms_text(ac, av));
}
// The size covers the terminating zero: with a size of 5 the caller's buffer ends up holding
// "prob". The method is registered as ARG_DIRECT, so its buffer and size come as raw arguments and
// not as atoms.
void probe_tostring(void *, char *text, int64_t size) {
  std::snprintf(text, static_cast<size_t>(size), "%s", "probe text");
}
// Addresses differ from run to run, so the log says just whether sender and data are the same
// pointer. For an attribute change both are expected to be equal, giving for example "notify c
// attrchanged same".
h_err probe_notify(void *, h_symbol *s, h_symbol *msg, void *sender, void *data) {
  heard.calls.push_back(std::string("notify ") + s->s_name + " " + msg->s_name +
                        (sender == data ? " same" : " different"));
  return 0;
}
// Writes the field l whatever attribute it is attached to, and doubles the value, so its effect
// cannot be mistaken for the host's own store. With no atoms it passes null to atom_getlong, which
// reads null as 0, and so stores 0.
h_err probe_doubling_setter(void *x, h_attr *, int64_t ac, h_atom *av) {
  static_cast<Probe *>(x)->l = static_cast<int32_t>(2 * atom_getlong(ac ? av : nullptr));
  return 0;
}

const h_common_symbols &cs() {
  return *common_symbols_gettable();
}

// The probe class: made once, with every kind of attribute.
h_class *probe_class() {
  // The static local makes the class on first use and shares it among the tests. What one test
  // adds to it, such as the clipped attributes, the meta attributes or the attribute on the "int"
  // method object, stays for the tests after it, so they must not depend on those being absent.
  // host::init comes first because a test may run alone, with nothing having started the host yet.
  static h_class *c = [] {
    host::init();
    h_class *k =
        class_new("probe", reinterpret_cast<h_method>(probe_new),
                  reinterpret_cast<h_method>(probe_free), sizeof(Probe), nullptr, ARG_ATOMS);
    // The order and codes of these registrations are compared as a whole in
    // methods_keep_order_codes_and_method_objects, so a method added or moved here must be changed
    // there too. The 0 at the end closes the list of argument codes; "bang" has no codes, so its
    // list is just the 0.
    class_addmethod(k, reinterpret_cast<h_method>(probe_bang), "bang", 0);
    class_addmethod(k, reinterpret_cast<h_method>(probe_int), "int", ARG_LONG, 0);
    class_addmethod(k, reinterpret_cast<h_method>(probe_anything), "set", ARG_ATOMS, 0);
    class_addmethod(k, reinterpret_cast<h_method>(probe_anything), "list", ARG_ATOMS, 0);
    // ARG_DIRECT marks a method that code calls through object_method_imp with raw arguments. A
    // typed message to it is refused, which typed_messages_follow_the_argument_codes checks with
    // "tostring".
    class_addmethod(k, reinterpret_cast<h_method>(probe_tostring), "tostring", ARG_DIRECT, 0);
    class_addmethod(k, reinterpret_cast<h_method>(probe_notify), "notify", ARG_DIRECT, 0);
    // With both accessors null the host itself reads and writes the field at the offset,
    // converting to the type given. The type symbol therefore has to match the C type of the
    // field, or the host would write the wrong number of bytes.
    auto add = [k](const char *name, h_symbol *type, size_t offset) {
      class_addattr(k,
                    attr_offset_new(name, type, 0, nullptr, nullptr, static_cast<int64_t>(offset)));
    };
    add("c", cs().s_char, offsetof(Probe, c));
    add("l", cs().s_long, offsetof(Probe, l));
    add("f", cs().s_float64, offsetof(Probe, f));
    add("a", cs().s_atom, offsetof(Probe, a));
    add("s", cs().s_symbol, offsetof(Probe, s));
    // The count offset is 0, which makes this an array of a fixed four elements. The setter is the
    // host's colour setter, so three values get an alpha of 1 and components are clamped to 0..1
    // before they are stored.
    class_addattr(k, attr_offset_array_new("rgba", cs().s_float64, 4, 0, nullptr,
                                           reinterpret_cast<h_method>(jgraphics_attr_setrgba), 0,
                                           offsetof(Probe, rgba)));
    // Here a count offset is given, so 3 is the room and range_count says how much of it is used.
    // No setter is supplied, so the host's own store is what gets tested.
    class_addattr(k, attr_offset_array_new("range", cs().s_float64, 3, 0, nullptr, nullptr,
                                           offsetof(Probe, range_count), offsetof(Probe, range)));
    return k;
  }();
  return c;
}

// The log is cleared before the allocation, so anything recorded afterwards belongs to this
// probe's time. Making a second probe clears it again. The caller owns the object and ends it with
// object_free, unless it hands it to something that frees it, as the hash table test does.
Probe *new_probe() {
  heard = Heard();
  return static_cast<Probe *>(object_alloc(probe_class()));
}

// Starting from a count of 0 and a null array makes the host allocate the atoms, and the caller
// then has to release them with sysmem_freeptr. A failed read gives the text "error", so it shows
// up as a mismatch in the comparison.
std::string attr_text(void *x, const char *name) {
  int64_t ac = 0;
  h_atom *av = nullptr;
  if (object_attr_getvalueof(x, gensym(name), &ac, &av) != 0) return "error";
  std::string out = atoms_text(ac, av);
  sysmem_freeptr(av);
  return out;
}

// Restores the default (empty) listener when a test ends.
struct ListenerScope {
  explicit ListenerScope(host::Listener l) { host::set_listener(std::move(l)); }
  // A destructor does this so that the listener is taken away even when a failed ASSERT leaves the
  // test early. Declared after the variables its callbacks capture by reference, the scope is
  // destroyed before them, and the host holds no callback to a dead variable.
  ~ListenerScope() { host::set_listener(host::Listener()); }
};

// ---- Symbols -----------------------------------------------------------------------------

TEST(SymbolTest, one_symbol_per_text_for_the_hosts_lifetime) {
  h_symbol *a = gensym("alpha");
  EXPECT_EQ(gensym("alpha"), a);
  EXPECT_STREQ(a->s_name, "alpha");
  EXPECT_NE(gensym("alphA"), a);
  // Null is interned as the empty text, so callers get a usable symbol back and need no test for
  // null.
  EXPECT_EQ(gensym(nullptr), gensym(""));
  EXPECT_STREQ(gensym(nullptr)->s_name, "");
  EXPECT_EQ(gensym("a fresh symbol")->s_thing, nullptr);
  // Both texts are eight characters long, so the assignment needs no more room and normally writes
  // over the same buffer. A symbol that merely pointed at the caller's characters would then read
  // "changed!".
  std::string text = "volatile";
  h_symbol *v = gensym(text.c_str());
  text = "changed!";
  EXPECT_STREQ(v->s_name, "volatile");  // the symbol keeps its own copy
}

// Four threads intern the same 500 names, so they compete to create each one. Every thread writes
// a vector of its own, allocated before the threads start, which leaves the symbol table as the
// one thing they share. The vectors are compared after the joins, and equal pointers mean that no
// name was interned twice.
TEST(SymbolTest, interning_from_many_threads_agrees) {
  std::vector<std::vector<h_symbol *>> seen(4);
  std::vector<std::thread> threads;
  for (auto &v : seen)
    threads.emplace_back([&v] {
      for (int i = 0; i < 500; ++i) v.push_back(gensym(("thread-" + std::to_string(i)).c_str()));
    });
  for (auto &t : threads) t.join();
  for (const auto &v : seen) EXPECT_EQ(v, seen[0]);
}

TEST(SymbolTest, common_table_holds_the_fixed_texts) {
  const std::vector<std::pair<h_symbol *, const char *>> table = {
      {cs().s_number, "number"},
      {cs().s_floatbox, "floatbox"},
      {cs().s_box, "box"},
      {cs().s_long, "long"},
      {cs().s_float64, "float64"},
      {cs().s_modified, "valuechanged"},
      {cs().s_attr_modified, "attrchanged"},
      {cs().s_parentpatcher, "#parent"},
      {cs().s_opaque, "opaque"},
      {cs().s_empty, ""},
  };
  // The comparison is by pointer: an entry must be the very symbol gensym gives, since code that
  // uses the table tests symbols for identity. The member's name is no guide to its text, as
  // s_modified holds "valuechanged".
  for (const auto &[s, text] : table) EXPECT_EQ(s, gensym(text)) << text;
  EXPECT_EQ(common_symbols_gettable(), common_symbols_gettable());
}

// ---- Atoms and words -----------------------------------------------------------------------

// A float beyond the 64-bit range read as the most negative number, 1e19 and +inf too.
TEST(AtomTest, long_reader_truncates_and_saturates) {
  // 2^63 is exact as a double but one more than INT64_MAX, so it has to saturate. Doubles just
  // below it are 1024 apart, so the neighbour is 2^63 - 1024 = 9223372036854774784 and converts
  // exactly. On the negative side -2^63 is INT64_MIN itself and fits, while the next double down
  // saturates. A NaN of either sign reads as 0.
  const double two63 = 9223372036854775808.0;
  const std::vector<std::pair<double, int64_t>> table = {
      {2.9, 2},
      {-2.9, -2},
      {-0.0, 0},
      {-two63, INT64_MIN},
      {std::nextafter(-two63, -HUGE_VAL), INT64_MIN},
      {std::nextafter(two63, 0.0), 9223372036854774784},
      {two63, INT64_MAX},
      {1e300, INT64_MAX},
      {-1e300, INT64_MIN},
      {HUGE_VAL, INT64_MAX},
      {-HUGE_VAL, INT64_MIN},
      {std::nan(""), 0},
      {-std::nan(""), 0},
  };
  for (const auto &[f, n] : table) {
    const h_atom a = afloat(f);
    EXPECT_EQ(atom_getlong(&a), n) << f;
  }
}

TEST(AtomTest, readers_convert_between_long_and_float_and_read_other_tags_as_zero) {
  const h_atom l = along(-7), s = asym("x");
  // The atom stores its own address simply because a pointer is needed. atom_getobj must give it
  // back unchanged, and must give null for an atom that carries a long.
  h_atom obj;
  atom_setobj(&obj, &obj);
  EXPECT_EQ(atom_getfloat(&l), -7.0);
  EXPECT_EQ(atom_getlong(&s), 0);
  EXPECT_EQ(atom_getfloat(&s), 0.0);
  EXPECT_EQ(atom_getsym(&l), gensym(""));
  EXPECT_EQ(atom_getsym(&s), gensym("x"));
  EXPECT_EQ(atom_getobj(&obj), &obj);
  EXPECT_EQ(atom_getobj(&l), nullptr);
  EXPECT_EQ(atom_gettype(&s), ATOM_SYM);
  // INT64_MAX needs 63 bits and a double holds 53, so the conversion rounds up to 2^63. Turning
  // that back into a long would saturate to INT64_MAX.
  h_atom big = along(INT64_MAX);
  EXPECT_EQ(atom_getfloat(&big), 9223372036854775808.0);  // the nearest double
}

TEST(AtomTest, alloc_uses_the_callers_room_or_allocates_exactly_once) {
  h_atom mine[2];
  int64_t ac = 2;
  h_atom *av = mine;
  // A starting value that is neither 0 nor 1, so the check below shows that the call really wrote
  // the flag. The flag tells the caller whether to free the array: 0 when its own room was used, 1
  // when the host allocated.
  char alloc = 9;
  EXPECT_EQ(atom_alloc(&ac, &av, &alloc), 0);
  EXPECT_EQ(av, mine);
  EXPECT_EQ(ac, 2);
  EXPECT_EQ(alloc, 0);

  ac = 0;
  av = mine;  // an array of no room is not used
  EXPECT_EQ(atom_alloc(&ac, &av, &alloc), 0);
  EXPECT_NE(av, mine);
  EXPECT_EQ(ac, 1);
  EXPECT_EQ(alloc, 1);
  EXPECT_EQ(av[0].a_type, ATOM_NOTHING);  // zero-filled
  sysmem_freeptr(av);

  // The count going in is the room available and the count coming out is the number granted. Two
  // places cannot hold the four asked for, so a new array is made and mine is left alone. The flag
  // pointer may be null; the test knows from the changed av that it must free the array.
  ac = 2;
  av = mine;
  EXPECT_EQ(atom_alloc_array(4, &ac, &av, nullptr), 0);
  EXPECT_NE(av, mine);
  EXPECT_EQ(ac, 4);
  sysmem_freeptr(av);
}

TEST(WordTest, words_read_as_longs_floats_and_symbols) {
  struct Case {
    const char *text;
    int16_t type;
    const char *shown;  // atom_text of the result
  };
  // The edges of the word rules. A whole number that fits 64 bits is a long; one past INT64_MAX is
  // kept as a symbol and not turned into a less exact float. A dot or an exponent makes a float if
  // digits are present, so "2." and ".5" count but "." and "1e" do not. "1e400" overflows to
  // infinity. "inf" and "nan" are numbers, while "infinity" and hexadecimal stay symbols.
  const std::vector<Case> cases = {
      {"42", ATOM_LONG, "42"},
      {"-7", ATOM_LONG, "-7"},
      {"+5", ATOM_LONG, "5"},
      {"9223372036854775807", ATOM_LONG, "9223372036854775807"},
      {"-9223372036854775808", ATOM_LONG, "-9223372036854775808"},
      {"9223372036854775808", ATOM_SYM, "9223372036854775808"},
      {"2.", ATOM_FLOAT, "2.f"},
      {".5", ATOM_FLOAT, "0.5.f"},
      {"-0.25", ATOM_FLOAT, "-0.25.f"},
      {"1e3", ATOM_FLOAT, "1000.f"},
      {"1E-2", ATOM_FLOAT, "0.01.f"},
      {"inf", ATOM_FLOAT, "inf.f"},
      {"-inf", ATOM_FLOAT, "-inf.f"},
      {"nan", ATOM_FLOAT, "nan.f"},
      {"1e400", ATOM_FLOAT, "inf.f"},
      {".", ATOM_SYM, "."},
      {"1e", ATOM_SYM, "1e"},
      {"7.2.0", ATOM_SYM, "7.2.0"},
      {"0x10", ATOM_SYM, "0x10"},
      {"-", ATOM_SYM, "-"},
      {"<none>", ATOM_SYM, "<none>"},
      {"infinity", ATOM_SYM, "infinity"},
  };
  for (const Case &c : cases) {
    const h_atom a = host::word_atom(host::Word{c.text, false});
    EXPECT_EQ(a.a_type, c.type) << c.text;
    EXPECT_EQ(atom_text(a), c.shown) << c.text;
  }
  // The quoted flag overrides the number rules, which is how a user can write a symbol made of
  // digits.
  const h_atom quoted = host::word_atom(host::Word{"42", true});
  EXPECT_EQ(quoted.a_type, ATOM_SYM);
}

TEST(WordTest, lines_split_at_white_space_with_quotes_escapes_and_comments) {
  std::vector<host::Word> words;
  std::string error;
  // The line holds one example of each rule: leading space is skipped, an empty pair of quotes
  // still makes a word, a backslash protects a quote or another backslash, and # starts a comment
  // at the beginning of a word but is an ordinary character inside x#y. The quoted flag is kept
  // with each word because word_atom needs it later.
  ASSERT_TRUE(
      host::split_words("  send a \"two words\" \"\" \"q\\\"\\\\\" x#y # rest", words, error));
  std::vector<std::pair<std::string, bool>> got;
  for (const auto &w : words) got.emplace_back(w.text, w.quoted);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, bool>>{{"send", false},
                                                            {"a", false},
                                                            {"two words", true},
                                                            {"", true},
                                                            {"q\"\\", true},
                                                            {"x#y", false}}));
  EXPECT_FALSE(host::split_words("a \"open", words, error));
  EXPECT_EQ(error, "unterminated quote");
  const std::vector<h_atom> atoms = host::parse_atoms("1 2.5 \"3\" sym");
  EXPECT_EQ(atoms_text(static_cast<int64_t>(atoms.size()), atoms.data()), "1 2.5.f 3 sym");
  // The text form of a long 3 and of a symbol "3" is the same, so the tag is checked separately to
  // show that the quotes survived parsing.
  EXPECT_EQ(atoms[2].a_type, ATOM_SYM);
}

// ---- Localisation ---------------------------------------------------------------------------

struct LanguageScope {
  // The language is a setting of the whole host, so a test that changes it must put English back
  // for the tests that follow, even when an ASSERT ends it early. The error text is of no interest
  // here and is dropped.
  ~LanguageScope() {
    std::string error;
    host::set_language("en", "", error);
  }
};

// Returns the directory and not the file, because set_language takes the language and the
// directory and reads LANG.po in it. The stream is a temporary that is closed at the end of its
// statement, so the file is complete before anyone reads it. A second call for the same language
// replaces the file.
std::string write_catalogue(const std::string &lang, const std::string &text) {
  const std::filesystem::path dir = std::filesystem::path(BINARY_DIR) / "tests" / "core-locale";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / (lang + ".po")) << text;
  return dir.string();
}

TEST(LocaleTest, catalogue_translates_with_multiline_strings_escapes_and_skips_fuzzy) {
  LanguageScope scope;
  const std::string dir = write_catalogue("xx", R"po(# a comment
msgid ""
msgstr ""
"Language: xx\n"

msgid "Hello"
msgstr "Salut"

msgid ""
"Two "
"lines"
msgstr "Deux "
"lignes"

msgid "Say \"hi\"\t\\"
msgstr "Dis \"salut\"\t\\"

#, fuzzy
msgid "Maybe"
msgstr "Peut-etre"

msgid "Untranslated"
msgstr ""

msgctxt "menu"
msgid "Open"
msgstr "Ouvrir (menu)"
)po");
  std::string error;
  ASSERT_TRUE(host::set_language("xx", dir, error)) << error;
  EXPECT_EQ(host::language(), "xx");
  EXPECT_STREQ(str_tr("Hello"), "Salut");
  EXPECT_EQ(gensym_tr("Hello"), gensym("Salut"));
  EXPECT_STREQ(str_tr("Two lines"), "Deux lignes");
  EXPECT_STREQ(str_tr("Say \"hi\"\t\\"), "Dis \"salut\"\t\\");
  // Three entries that must not translate, each for its own reason: one marked fuzzy, one with an
  // empty msgstr and one that belongs to a context. All fall back to the English text. The empty
  // string must also stay empty and not give the header.
  EXPECT_STREQ(str_tr("Maybe"), "Maybe");
  EXPECT_STREQ(str_tr("Untranslated"), "Untranslated");
  EXPECT_STREQ(str_tr("Open"), "Open");
  EXPECT_STREQ(str_tr(""), "");
  ASSERT_TRUE(host::set_language("en", "", error)) << error;
  EXPECT_STREQ(str_tr("Hello"), "Hello");
}

TEST(LocaleTest, bad_or_missing_catalogue_is_refused_naming_the_file) {
  LanguageScope scope;
  struct Case {
    const char *text;
    const char *message;  // after the path
  };
  const std::vector<Case> cases = {
      {"msgid \"a\"\nmsgstr \"b\n", ":2: unterminated string"},
      {"msgid \"a\"\nmsgid \"b\"\nmsgstr \"c\"\n", ":2: msgid without msgstr"},
      {"msgstr \"b\"\n", ":1: msgstr without msgid"},
      {"\"loose\"\n", ":1: a string continues nothing"},
      {"msgid \"a\"\nmsgstr \"\\q\"\n", ":2: unknown escape \\q"},
      {"msgid \"a\"\nmsgtext \"b\"\n", ":2: unknown keyword msgtext"},
      {"msgid \"a\"\n", ":1: msgid without msgstr at the end"},
  };
  for (const Case &c : cases) {
    // Each case overwrites yy.po, so the path in the expected message is the same throughout and
    // just the part after it varies.
    const std::string dir = write_catalogue("yy", c.text);
    std::string error;
    EXPECT_FALSE(host::set_language("yy", dir, error)) << c.text;
    EXPECT_EQ(error, dir + "/yy.po" + c.message) << c.text;
  }
  std::string error;
  EXPECT_FALSE(host::set_language("zz", "/nonexistent", error));
  EXPECT_EQ(error, "cannot read the catalogue /nonexistent/zz.po");
  // A language name with path parts is refused as well. None of the failed calls in this test may
  // switch the language, which is checked once at the end, after all of them.
  EXPECT_FALSE(host::set_language("../etc", "/tmp", error));
  EXPECT_EQ(host::language(), "en");  // a refused catalogue changes nothing
}

TEST(LocaleTest, shipped_german_catalogue_covers_the_number_box_and_host_box_texts) {
  // Two calls are needed because the classes come from two places, the plug-in and the host. The
  // texts are gathered at registration, before German is set, so the metas hold English and str_tr
  // can be asked about each one afterwards.
  support::load_number_plugin();
  host::register_host_classes();
  LanguageScope scope;
  std::string error;
  ASSERT_TRUE(host::set_language("de", SOURCE_DIR "/locale", error)) << error;
  EXPECT_STREQ(str_tr("<none>"), "<keine>");
  // Every label, category and format name the classes registered (in English, at load)
  // has a German text; these few are the same words in German.
  const std::vector<std::string> same = {"MIDI", "MIDI (C4)", "Minimum", "Maximum", "Box", "Text"};
  // Counts the texts that were looked at. Without it the test would pass if the loops found no
  // metas at all, say after a meta was renamed.
  int checked = 0;
  for (const char *name : {"number", "message", "comment", "uncreated"}) {
    h_class *c = class_findbyname(gensym("box"), gensym(name));
    ASSERT_NE(c, nullptr) << name;
    for (const host::AttrInfo &a : host::class_attributes(c)) {
      for (const char *meta : {"label", "category", "enumvals"}) {
        const std::vector<h_atom> *v = host::attr_meta(a.attr, gensym(meta));
        if (!v) continue;
        for (const h_atom &atom : *v) {
          if (atom.a_type != ATOM_SYM) continue;
          const std::string en = atom.a_w.w_sym->s_name;
          // Counted before the words that are equal in both languages are skipped, so those add to
          // the total too. Atoms that are not symbols have no text to translate and were passed
          // over above.
          ++checked;
          if (std::find(same.begin(), same.end(), en) != same.end()) continue;
          EXPECT_NE(std::string(str_tr(en.c_str())), en) << a.name->s_name << " " << meta;
        }
      }
    }
  }
  EXPECT_GT(checked, 20);
}

// ---- Dictionaries and hash tables -------------------------------------------------------

TEST(DictionaryTest, keeps_append_order_and_replaces_in_place) {
  h_dictionary *d = dictionary_new();
  dictionary_appendlong(d, gensym("b"), 1);
  dictionary_appendsym(d, gensym("a"), gensym("x"));
  dictionary_appendfloat(d, gensym("c"), 2.5);
  dictionary_appendlong(d, gensym("b"), 7);  // replaced where it stands
  // A colour is stored under one key as four float atoms in the order red, green, blue, alpha, so
  // it counts as a single entry, and getatoms below reads it back as four values.
  const h_rgba red{1, 0, 0, 1};
  dictionary_appendjrgba(d, gensym("colour"), &red);
  ASSERT_EQ(dictionary_getentrycount(d), 4);
  std::vector<std::string> keys;
  for (int64_t i = 0; i < 4; ++i) keys.push_back(dictionary_getkey(d, i)->s_name);
  EXPECT_EQ(keys, (std::vector<std::string>{"b", "a", "c", "colour"}));
  EXPECT_EQ(dictionary_getkey(d, 4), nullptr);
  EXPECT_EQ(dictionary_getkey(d, -1), nullptr);

  int64_t n = -1;
  EXPECT_EQ(dictionary_getlong(d, gensym("b"), &n), 0);
  EXPECT_EQ(n, 7);
  // The number readers convert between the two kinds: the float 2.5 read as a long is truncated to
  // 2, and the long 7 read as a float is 7.0. A key may therefore be read by whichever reader
  // suits the caller.
  EXPECT_EQ(dictionary_getlong(d, gensym("c"), &n), 0);
  EXPECT_EQ(n, 2);
  double f = -1;
  EXPECT_EQ(dictionary_getfloat(d, gensym("b"), &f), 0);
  EXPECT_EQ(f, 7.0);
  h_symbol *s = nullptr;
  EXPECT_EQ(dictionary_getsym(d, gensym("a"), &s), 0);
  EXPECT_EQ(s, gensym("x"));
  int64_t ac = 0;
  h_atom *av = nullptr;
  // The atoms are read before the dictionary is freed and, unlike those from
  // object_attr_getvalueof, are not released by the caller.
  EXPECT_EQ(dictionary_getatoms(d, gensym("colour"), &ac, &av), 0);
  EXPECT_EQ(atoms_text(ac, av), "1.f 0.f 0.f 1.f");

  // An absent key answers an error and leaves the output alone.
  n = 99;
  EXPECT_NE(dictionary_getlong(d, gensym("missing"), &n), 0);
  EXPECT_EQ(n, 99);
  // An address that the call must leave in place. The key "b" exists but holds a long, so the
  // object reader answers an error, and the caller's pointer must not be replaced by a number
  // taken for an address.
  void *o = &n;
  EXPECT_NE(dictionary_getobject(d, gensym("b"), &o), 0);  // not an object
  EXPECT_EQ(o, &n);
  EXPECT_EQ(dictionary_haskey(d, gensym("a")), 1);
  EXPECT_EQ(dictionary_haskey(d, gensym("missing")), 0);
  EXPECT_EQ(dictionary_islegacy(d), 0);
  dictionary_setlegacy(d, 1);
  EXPECT_EQ(dictionary_islegacy(d), 1);
  dictionary_free(d);
}

TEST(DictionaryTest, creation_argument_lookup_accepts_only_live_dictionaries) {
  h_dictionary *d = dictionary_new();
  Probe *p = new_probe();
  int local = 0;
  // An atom tagged as an object can carry any pointer, so the lookup has to recognise a live
  // dictionary without trusting the tag. It finds d at index 1 although a long comes first. With a
  // count of 1 it must stop before d, and the two strangers alone give null.
  h_atom args[4];
  atom_setlong(&args[0], 3);
  atom_setobj(&args[1], d);
  atom_setobj(&args[2], p);       // a host object, not a dictionary
  atom_setobj(&args[3], &local);  // not an object at all
  EXPECT_EQ(object_dictionaryarg(4, args), d);
  EXPECT_EQ(object_dictionaryarg(1, args), nullptr);
  EXPECT_EQ(object_dictionaryarg(0, args), nullptr);
  h_atom strangers[2] = {args[2], args[3]};
  EXPECT_EQ(object_dictionaryarg(2, strangers), nullptr);
  dictionary_free(d);
  object_free(p);
}

TEST(HashtabTest, stores_replaces_and_looks_up_by_symbol) {
  h_hashtab *t = hashtab_new(0);
  int one = 1, two = 2;
  EXPECT_EQ(hashtab_store(t, gensym("k"), &one), 0);
  EXPECT_EQ(hashtab_store(t, gensym("k"), &two), 0);
  EXPECT_EQ(hashtab_store(t, gensym("j"), &one), 0);
  // Three stores but two entries: the second store under "k" replaced the first. The lookup
  // therefore gives &two, and the entry "j" can still hold &one.
  EXPECT_EQ(hashtab_getsize(t), 2);
  void *v = nullptr;
  EXPECT_EQ(hashtab_lookup(t, gensym("k"), &v), 0);
  EXPECT_EQ(v, &two);
  v = &one;
  EXPECT_NE(hashtab_lookup(t, gensym("absent"), &v), 0);
  EXPECT_EQ(v, &one);
  // The values here are plain ints on this test's stack, which the table does not own. The flag
  // tells hashtab_free to drop the entries and leave what they point to.
  hashtab_flags(t, HASHTAB_FLAG_NOFREE);
  hashtab_free(t);
}

TEST(HashtabTest, frees_its_object_values_unless_told_not_to) {
  h_hashtab *t = hashtab_new(0);
  Probe *p = new_probe();
  int plain = 0;
  hashtab_store(t, gensym("p"), p);
  hashtab_store(t, gensym("again"), p);       // the same object twice is freed once
  hashtab_store(t, gensym("plain"), &plain);  // not an object: left alone
  // The table frees p, so the test must not. A frees count of 1 shows that p went once in spite of
  // its two keys, and the address of a plain int was recognised as no object and skipped.
  hashtab_free(t);
  EXPECT_EQ(heard.frees, 1);
}

// ---- Classes and dispatch ------------------------------------------------------------------

TEST(ClassDispatchTest, methods_keep_order_codes_and_method_objects) {
  h_class *c = probe_class();
  std::vector<std::pair<std::string, int64_t>> got;
  for (const host::MethodInfo &m : host::class_methods(c)) got.emplace_back(m.name->s_name, m.code);
  EXPECT_EQ(got,
            (std::vector<std::pair<std::string, int64_t>>{
                {"bang", 0}, {"int", 1}, {"set", 8}, {"list", 8}, {"tostring", 9}, {"notify", 9}}));
  // A class keeps a table from method name to method object under the key "methods". Such an
  // object takes attributes through object_addattr_parse just as others do, and what is added
  // there shows up in the MethodInfo of the class, which is how the second half of this test finds
  // it.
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
  // Preset to a value, so the check after the call shows that the host resets the result to
  // nothing when the method returns none.
  h_atom rv = along(5);
  EXPECT_EQ(object_method_typed(p, gensym("bang"), 2, args, &rv), 0);
  EXPECT_EQ(rv.a_type, ATOM_NOTHING);
  // The argument code decides what the method receives. ARG_LONG takes the first atom as a long,
  // so -2.7 arrives as -2 and the extra symbol is dropped; with no atoms it gets 0. "bang" has no
  // codes and ignores both atoms, while ARG_ATOMS passes on the whole list.
  EXPECT_EQ(object_method_typed(p, gensym("int"), 2, args, nullptr), 0);
  EXPECT_EQ(object_method_typed(p, gensym("int"), 0, nullptr, nullptr), 0);
  EXPECT_EQ(object_method_typed(p, gensym("set"), 2, args, nullptr), 0);
  // The class has no "float": a float reaches "int", as it would along a cord.
  EXPECT_EQ(object_method_typed(p, gensym("float"), 2, args, nullptr), 0);
  EXPECT_NE(object_method_typed(p, gensym("tostring"), 0, nullptr, nullptr), 0);
  EXPECT_NE(object_method_typed(p, gensym("absent"), 0, nullptr, nullptr), 0);
  // Five entries for seven sends: the direct method and the unknown name answered an error and
  // called nothing.
  EXPECT_EQ(heard.calls,
            (std::vector<std::string>{"bang", "int -2", "int 0", "set -2.7.f x", "int -2"}));
  object_free(p);
  EXPECT_EQ(heard.frees, 1);
}

TEST(ClassDispatchTest, direct_calls_reach_known_shapes_and_answer_null_otherwise) {
  Probe *p = new_probe();
  char buf[32] = "untouched";
  // Direct calls pass up to four pointer-sized arguments, so the size 5 travels cast to a pointer
  // and comes out as an integer in the method. The host has to know the shape of a selector's
  // arguments to make such a call, and the result is null for a method that returns nothing.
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
  // A negative number goes through intptr_t so that it keeps its sign when the pointer is read
  // back as an int64_t; the log then shows "int -4".
  object_method_imp(p, gensym("int"), reinterpret_cast<void *>(intptr_t{-4}), nullptr, nullptr,
                    nullptr);
  EXPECT_EQ(object_method_imp(p, gensym("absent"), nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"int -4"}));
  object_free(p);
}

class SendMessageTest : public support::PluginTest {};

TEST_F(SendMessageTest, refuses_unknown_names_and_direct_methods_with_their_texts) {
  h_box *b = make("a", "number");
  std::string error;
  h_atom five = along(5);
  EXPECT_TRUE(host::send_message(b, gensym("int"), 1, &five, error)) << error;
  EXPECT_FALSE(host::send_message(b, gensym("frobnicate"), 0, nullptr, error));
  EXPECT_EQ(error, "no method frobnicate");
  // The class does have a "paint" method, but it is a direct one, so the text differs from that
  // for an unknown name: the user learns that the word exists but cannot be sent.
  EXPECT_FALSE(host::send_message(b, gensym("paint"), 0, nullptr, error));
  EXPECT_EQ(error, "paint is not a message");
  std::vector<h_atom> value;
  ASSERT_TRUE(host::get_attribute(b, gensym("minimum"), value, error));
  EXPECT_FALSE(host::get_attribute(b, gensym("nosuch"), value, error));
  EXPECT_EQ(error, "no attribute nosuch");
  EXPECT_FALSE(host::set_attribute(b, gensym("nosuch"), 1, &five, error));
  EXPECT_EQ(error, "no attribute nosuch");
}

// A number sent by name reaches what it reaches along a cord: the class's own method of
// that name, else the other number's method, converted; a class without either has none.
TEST(ClassDispatchTest, a_number_sent_by_name_reaches_the_other_numbers_method) {
  Probe *p = new_probe();
  std::string error;
  h_atom half = afloat(7.5);
  // A Probe has no box header. The cast meets the parameter type, and it is enough because the
  // dispatch tested here needs just the object part.
  EXPECT_TRUE(host::send_message(reinterpret_cast<h_box *>(p), gensym("float"), 1, &half, error))
      << error;
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"int 7"}));
  object_free(p);

  // A class with neither number method.
  static h_class *bare = [] {
    h_class *k = class_new("bare", reinterpret_cast<h_method>(probe_new), nullptr, sizeof(Probe),
                           nullptr, ARG_ATOMS);
    class_addmethod(k, reinterpret_cast<h_method>(probe_bang), "bang", 0);
    return k;
  }();
  // Even a float offered as "int" finds nothing here: the fallback goes from one number method to
  // the other and not to "bang". The name in the error is the one the caller sent.
  void *x = object_alloc(bare);
  EXPECT_NE(object_method_typed(x, gensym("float"), 1, &half, nullptr), 0);
  EXPECT_FALSE(host::send_message(static_cast<h_box *>(x), gensym("int"), 1, &half, error));
  EXPECT_EQ(error, "no method int");
  object_free(x);
}

// What a plug-in gets wrong in its registration is refused, not taken on to fail later.
TEST(ClassDispatchTest, registration_refuses_what_cannot_work) {
  host::init();
  const auto newfn = reinterpret_cast<h_method>(probe_new);
  // Two refusals at the very start: a constructor whose arguments are ARG_DIRECT, and a record of
  // 2 bytes, too small for the object header that every instance begins with.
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
  // 5 is the argument code the host has no shape for, and the 0 after it closes the list. The
  // method is left out altogether, so the name cannot be sent later with arguments the host does
  // not know how to pass.
  EXPECT_EQ(class_addmethod(c, reinterpret_cast<h_method>(probe_bang), "odd", 5, 0), H_ERR_GENERIC);
  EXPECT_EQ(host::class_method(c, gensym("odd")), nullptr);
}

TEST(ClassRegistryTest, registering_number_in_box_brings_the_float_alias) {
  support::load_number_plugin();
  h_class *c = class_findbyname(gensym("box"), gensym("number"));
  ASSERT_NE(c, nullptr);
  // The alias leads to the same class record, not a copy, so anything added to the class is seen
  // under both names.
  EXPECT_EQ(class_findbyname(gensym("box"), gensym("floatbox")), c);
  EXPECT_EQ(class_register(gensym("box"), c), H_ERR_GENERIC);  // the name is taken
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
  // Values beyond a field's range stop at its limit instead of wrapping: 300 stored in a char
  // would wrap to 44, but the field holds 127, and 2^40 in a 32-bit field holds 2147483647. Floats
  // are truncated first, so 5.9 gives 5. An atom field keeps whatever tag it is given.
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
  for (const Case &c : cases) {
    // The setter takes atoms that are not const, so it works on a copy and the case table stays
    // usable for the message below.
    h_atom v = c.value;
    EXPECT_EQ(object_attr_setvalueof(p, gensym(c.attr), 1, &v), 0) << c.attr;
    EXPECT_EQ(attr_text(p, c.attr), c.reads) << c.attr << " " << atom_text(c.value);
  }
  // INT32_MIN is written as a subtraction because 2147483648 does not fit an int, and so its
  // negative is not an int literal. The value is left over from the last "l" case, -1e300.
  EXPECT_EQ(p->l, -2147483647 - 1);
  // Setting an atom field with no atoms empties it, where a number field would have to invent a
  // value.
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
  // Each field starts with a value other than 0, so a word wrongly read as 0 would be noticed.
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
    // Both ways in are tried: the plug-in call, which gives an error code, and the host call,
    // which gives a text for the user. Neither may change the field.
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
  q->l = 70;
  h_atom word = asym("abc");
  EXPECT_EQ(object_attr_setvalueof(q, gensym("l"), 1, &word), 0);
  EXPECT_EQ(q->l, 0);
  object_free(q);
}

TEST(AttributeTest, arrays_keep_a_fixed_count_or_their_count_field) {
  Probe *p = new_probe();
  h_atom three[3] = {afloat(0.5), along(2), afloat(-1)};
  // The three values become 0.5, then 2 clamped to 1, then -1 clamped to 0, and the missing fourth
  // becomes an alpha of 1.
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
  object_attr_setvalueof(p, gensym("range"), 2, many);
  EXPECT_EQ(p->range_count, 2);
  EXPECT_EQ(attr_text(p, "range"), "1.f 2.f");
  object_attr_setvalueof(p, gensym("range"), 5, many);  // at most its room
  EXPECT_EQ(attr_text(p, "range"), "1.f 2.f 3.f");
  // Written straight into the record, as a faulty plug-in might do. The host limits the count to
  // the array's room of 3 on reading, so the result is the same three values.
  p->range_count = 1000;  // a bad count field never reads past the array
  EXPECT_EQ(attr_text(p, "range"), "1.f 2.f 3.f");
  object_free(p);
}

TEST(AttributeTest, clip_filter_clamps_before_the_setter_and_longs_stay_longs) {
  h_class *c = probe_class();
  // The class is shared and lives on, so the two attributes are added through a static initialiser
  // that runs once even if the test body runs again. They use the fields of "l" and "f" under
  // other names, which leaves the plain attributes without a filter.
  static bool once = [c] {
    class_addattr(
        c, attr_offset_new("clipped_l", cs().s_long, 0, nullptr,
                           reinterpret_cast<h_method>(probe_doubling_setter), offsetof(Probe, l)));
    // Clips to 0..52, with the last two arguments turning on the lower and the upper limit.
    attr_addfilter_clip(class_attr_get(c, gensym("clipped_l")), 0, 52, 1, 1);
    class_addattr(
        c, attr_offset_new("clipped_f", cs().s_float64, 0, nullptr, nullptr, offsetof(Probe, f)));
    attr_addfilter_clip(class_attr_get(c, gensym("clipped_f")), 0.0, 2.0, 1, 1);
    return true;
  }();
  ASSERT_TRUE(once);
  Probe *p = new_probe();
  // What is stored tells the order of the steps. 60 is clipped to 52 and then doubled to 104; had
  // the setter run first, 120 would have been clipped to 52. 100.5 takes the same way and also
  // ends as 104, and 7 is inside the range and gives 14.
  const std::vector<std::pair<h_atom, int32_t>> longs = {
      {along(60), 104}, {along(-5), 0}, {along(7), 14}, {afloat(100.5), 104}};
  for (const auto &[v, stored] : longs) {
    h_atom a = v;
    object_attr_setvalueof(p, gensym("clipped_l"), 1, &a);
    EXPECT_EQ(p->l, stored) << atom_text(v);  // the setter doubles what passed the filter
  }
  // A long is accepted by the float attribute and clipped like a float, so 9 gives 2.0. NaN is
  // neither below nor above a limit, so it needs a rule of its own and ends as the lower limit,
  // 0.0.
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
  // Comparing the whole log shows that one set gives one notification, with the attribute's own
  // name.
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"notify c attrchanged same"}));
  object_free(p);
}

TEST(AttributeTest, meta_attributes_parse_in_the_attribute_type_and_keep_order) {
  h_class *c = probe_class();
  // With a null type the text is read in the type of the attribute itself, so "2.7" for the long
  // "l" is kept as 2 and "3" for the float "f" as 3.0. With a type given, that one counts: as
  // symbols, "onoff 12" becomes two symbols, the second being the text 12.
  EXPECT_EQ(class_attr_addattr_parse(c, "rgba", "default", nullptr, 0, "1. 1. 1. 1."), 0);
  EXPECT_EQ(class_attr_addattr_parse(c, "rgba", "save", cs().s_long, 0, "1"), 0);
  EXPECT_EQ(class_attr_addattr_parse(c, "c", "default", nullptr, 0, "0"), 0);
  EXPECT_EQ(class_attr_addattr_parse(c, "a", "default", nullptr, 0, "<none>"), 0);
  EXPECT_EQ(class_attr_addattr_parse(c, "l", "default", nullptr, 0, "2.7"), 0);
  EXPECT_EQ(class_attr_addattr_parse(c, "f", "default", nullptr, 0, "3"), 0);
  EXPECT_EQ(class_attr_addattr_parse(c, "s", "style", cs().s_symbol, 0, "onoff 12"), 0);
  EXPECT_EQ(class_attr_addattr_format(c, "s", "label", cs().s_symbol, 0, "s", gensym("A Label")),
            0);
  EXPECT_EQ(class_attr_addattr_parse(c, "rgba", "default", nullptr, 0, "0 0 0 1"), 0);
  EXPECT_NE(class_attr_addattr_parse(c, "nosuch", "default", nullptr, 0, "0"), 0);
  auto meta = [c](const char *attr, const char *name) {
    const std::vector<h_atom> *v = host::attr_meta(class_attr_get(c, gensym(attr)), gensym(name));
    if (!v) return std::string("absent");
    std::string out;
    // Each atom is written as tag:text, for example 2:0.f, where 1 is a long, 2 a float and 3 a
    // symbol. The tag matters because code reading the defaults goes by it.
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
  // "default" was set a second time after "save" was added, yet it still stands first: the value
  // is replaced where it is and not added again at the end.
  EXPECT_EQ(order, (std::vector<std::string>{"default", "save"}));
}

TEST(AttributeTest, sticky_meta_attributes_apply_until_cleared) {
  h_class *c = class_new("stickyprobe", reinterpret_cast<h_method>(probe_new), nullptr,
                         sizeof(Probe), nullptr, ARG_ATOMS);
  auto add = [c](const char *name) {
    class_addattr(c, attr_offset_new(name, cs().s_char, 0, nullptr, nullptr, offsetof(Probe, c)));
  };
  // A sticky meta is applied when an attribute is added, not looked up later, so the position of
  // the calls is what counts. "before" gets nothing, a second class_sticky with the same name
  // replaces the value for the attributes after it, and clearing it leaves those already added as
  // they are.
  add("before");
  class_sticky(c, gensym("sticky_attr"), gensym("category"),
               attribute_new_format("category", cs().s_symbol, 0, "s", gensym("Color")));
  add("first");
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
  // The clone is an attribute of its own with the same type, accessors and field offset. Renaming
  // it must not rename orig, and it has to be renamed before class_addattr, since it would
  // otherwise join the class under the name "orig".
  auto *copy = static_cast<h_attr *>(object_clone(orig));
  ASSERT_NE(copy, nullptr);
  object_method_imp(copy, gensym("setname"), gensym("copy"), nullptr, nullptr, nullptr);
  EXPECT_EQ(object_method_imp(copy, gensym("getname"), nullptr, nullptr, nullptr, nullptr),
            gensym("copy"));
  EXPECT_EQ(object_method_imp(copy, gensym("gettype"), nullptr, nullptr, nullptr, nullptr),
            cs().s_char);
  EXPECT_EQ(attr_getname(orig), gensym("orig"));
  class_addattr(c, copy);
  // An attribute with no field behind it. Its setter accepts a value and drops it, and its getter
  // reports success with nothing, so old files that mention the name still load without an error.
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
  // Starts at 5 to show that the getter sets the count to 0 itself.
  int64_t ac = 5;
  h_atom *av = nullptr;
  EXPECT_EQ(object_attr_getvalueof(p, gensym("old"), &ac, &av), 0);
  EXPECT_EQ(ac, 0);  // reports nothing
  EXPECT_EQ(av, nullptr);
  // setmethod with null restores the host's own accessor.
  object_method_imp(copy, gensym("setmethod"), gensym("set"),
                    reinterpret_cast<void *>(probe_doubling_setter), nullptr, nullptr);
  object_attr_setvalueof(p, gensym("copy"), 1, &one);
  EXPECT_EQ(p->l, 2);
  object_method_imp(copy, gensym("setmethod"), gensym("set"), nullptr, nullptr, nullptr);
  h_atom zero = along(0);
  object_attr_setvalueof(p, gensym("copy"), 1, &zero);
  EXPECT_EQ(p->c, 0);
  object_free(p);
}

TEST(AttributeTest, disabled_is_kept_per_instance) {
  Probe *p = new_probe(), *q = new_probe();
  // The attribute belongs to the class, so a flag kept there would disable it for every probe. q
  // is asked in order to show that the flag is held by the instance. An unknown name is an error
  // to set but simply reads as not disabled.
  EXPECT_EQ(object_attr_setdisabled(p, gensym("l"), 1), 0);
  EXPECT_EQ(object_attr_getdisabled(p, gensym("l")), 1);
  EXPECT_EQ(object_attr_getdisabled(q, gensym("l")), 0);
  EXPECT_EQ(object_attr_setdisabled(p, gensym("l"), 0), 0);
  EXPECT_EQ(object_attr_getdisabled(p, gensym("l")), 0);
  EXPECT_NE(object_attr_setdisabled(p, gensym("nosuch"), 1), 0);
  EXPECT_EQ(object_attr_getdisabled(p, gensym("nosuch")), 0);
  object_free(p);
  object_free(q);
}

TEST(AttributeTest, char_flags_without_an_attribute_are_recorded_on_the_object) {
  Probe *p = new_probe();
  // The class has no attributes of these names. The values are kept with the object itself and
  // found again by the ordinary reader, and setting "opaque" twice leaves one value, the later
  // one.
  EXPECT_EQ(object_attr_setchar(p, gensym("opaque"), 1), 0);
  EXPECT_EQ(object_attr_setchar(p, gensym("numeric"), 1), 0);
  EXPECT_EQ(object_attr_setchar(p, gensym("opaque"), 0), 0);  // replaced in place
  EXPECT_EQ(object_attr_getlong(p, gensym("opaque")), 0);
  EXPECT_EQ(object_attr_getlong(p, gensym("numeric")), 1);
  object_attr_setchar(p, gensym("c"), 5);  // a class attribute is set as such
  EXPECT_EQ(p->c, 5);
  EXPECT_EQ(object_attr_getobj(p, gensym("c")), nullptr);
  object_free(p);
}

class BoxAttributeTest : public support::PluginTest {};

TEST_F(BoxAttributeTest, alias_sets_the_attribute_it_stands_for_and_notifies_that_one) {
  std::vector<std::string> changed;
  ListenerScope scope(host::Listener{nullptr, nullptr, nullptr, [&](h_box *, h_symbol *name) {
                                       changed.push_back(name->s_name);
                                     }});
  h_box *b = make("a", "number");
  // Creating the box sets attributes too, and the listener hears those, so the list is emptied
  // before the part under test.
  changed.clear();
  std::string error;
  // The old colour form takes longs on a scale of 0 to 255 and floats on a scale of 0 to 1: 255
  // becomes 1.0, 0 stays 0 and the float 0.5 is kept. There is no alpha in it, so bgcolor gets 1.
  h_atom rgb[3] = {along(255), along(0), afloat(0.5)};
  ASSERT_TRUE(host::set_attribute(b, gensym("brgb"), 3, rgb, error)) << error;
  std::vector<h_atom> value;
  ASSERT_TRUE(host::get_attribute(b, gensym("bgcolor"), value, error));
  EXPECT_EQ(atoms_text(4, value.data()), "1.f 0.f 0.5.f 1.f");
  h_atom one = along(1);
  ASSERT_TRUE(host::set_attribute(b, gensym("mouseup"), 1, &one, error)) << error;
  EXPECT_EQ(object_attr_getlong(b, gensym("mousefilter")), 1);
  EXPECT_EQ(changed, (std::vector<std::string>{"bgcolor", "mousefilter"}));
}

TEST_F(BoxAttributeTest, attribute_change_reaches_the_box_notify_method) {
  // A float box whose background loses its alpha clears its opaque flag through its
  // notify method, when text cannot be antialiased onto a transparent background.
  host::set_subpixel_text(true);
  h_box *b = make("f", "floatbox");
  std::string error;
  h_atom translucent[4] = {afloat(1), afloat(1), afloat(1), afloat(0.5)};
  ASSERT_TRUE(host::set_attribute(b, gensym("bgcolor"), 4, translucent, error));
  EXPECT_FALSE(host::box_opaque(b));
  h_atom solid[4] = {afloat(1), afloat(1), afloat(1), afloat(1)};
  ASSERT_TRUE(host::set_attribute(b, gensym("bgcolor"), 4, solid, error));
  EXPECT_TRUE(host::box_opaque(b));
  // The setting belongs to the host and not to the box, so it is switched off again for the tests
  // that follow.
  host::set_subpixel_text(false);
}

// ---- Creation-dictionary processing ---------------------------------------------------------

class ProcessTest : public support::PluginTest {};

// Gives the error text in place of a value when the read fails, so the comparison fails with a
// message that says why.
std::string get(h_box *b, const char *name) {
  std::vector<h_atom> v;
  std::string error;
  if (!host::get_attribute(b, gensym(name), v, error)) return error;
  return atoms_text(static_cast<int64_t>(v.size()), v.data());
}

TEST_F(ProcessTest, missing_attributes_take_the_style_then_their_default) {
  // The dictionary gives one real attribute and one unknown key, which must be ignored without
  // stopping the creation. Everything else has to be filled in: first from the style, and where
  // the style has nothing to say from the attribute's default.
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
  // Values from a dictionary take the same path as a later set, so the clip filters apply: 60
  // decimal places become 52 and a scale of -1 becomes 0.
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
  // Made without the legacy mark as a comparison: the same missing bgcolor comes from the style
  // here and from the legacy default in the marked dictionary below.
  h_box *modern = make("m", "number");
  EXPECT_EQ(get(modern, "bgcolor"), "0.2.f 0.2.f 0.2.f 1.f");

  h_dictionary *d =
      support::make_dict({{"textcolor", {afloat(0), afloat(0), afloat(1), afloat(1)}}});
  dictionary_setlegacy(d, 1);
  std::string error;
  // d is handed over to create and is not freed here, whereas the dictionary again below stays
  // with the test and is freed by it.
  h_box *old = patcher->create("o", gensym("number"), d, error);
  ASSERT_NE(old, nullptr) << error;
  EXPECT_EQ(get(old, "bgcolor"), "1.f 1.f 1.f 1.f");
  EXPECT_EQ(get(old, "textcolor"), "0.f 0.f 1.f 1.f");  // the dictionary's own wins
  EXPECT_EQ(get(old, "tricolor"), "0.75.f 0.75.f 0.75.f 1.f");

  // The legacy values went into the dictionary, so later processing keeps them.
  h_dictionary *again = support::make_dict({});
  dictionary_setlegacy(again, 1);
  // Called directly on a box that already has its modern colours, with an empty dictionary. The
  // call writes each legacy default both into the dictionary and into the box, and adds no key for
  // an attribute without one.
  EXPECT_EQ(jbox_processlegacydefaults(modern, again, 0), 0);
  int64_t ac = 0;
  h_atom *av = nullptr;
  ASSERT_EQ(dictionary_getatoms(again, gensym("htricolor"), &ac, &av), 0);
  EXPECT_EQ(atoms_text(ac, av), "0.87.f 0.82.f 0.24.f 1.f");
  EXPECT_EQ(get(modern, "htricolor"), "0.87.f 0.82.f 0.24.f 1.f");
  EXPECT_EQ(dictionary_haskey(again, gensym("triangle")), 0);  // no legacy default
  dictionary_free(again);
}

// ---- Outlets -----------------------------------------------------------------------------

TEST(OutletTest, newest_outlet_is_the_head_of_the_list) {
  Probe *p = new_probe();
  // Each new outlet goes to the front of the list, so a plug-in creates its outlets from right to
  // left and the leftmost, created last, is what o_outlet points to.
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
  // The listener is set after the base class has made the patcher, because its callback uses the
  // patcher to turn a box into its id. TearDown goes the other way and removes the callback, which
  // holds this, before the fixture comes apart.
  void SetUp() override {
    support::PluginTest::SetUp();
    host::set_listener(
        host::Listener{[this](h_box *box, int index, h_symbol *sel, int64_t ac, const h_atom *av) {
                         const std::string *id = patcher->id_of(box);
                         // A line reads ID.OUTLET SELECTOR ARGUMENTS, such as "a.0 int 5". A box
                         // the patcher does not know is written as "?", so the test fails on the
                         // text and not on a null pointer.
                         lines.push_back((id ? *id : "?") + "." + std::to_string(index) + " " +
                                         sel->s_name + (ac ? " " : "") + atoms_text(ac, av));
                       },
                       nullptr, nullptr, nullptr});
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
  // The 5 leaves a, then b and f in the order of their cords, each sending on what it got in its
  // own number type. The float 2.5 is truncated to 2 in b and kept in f. The second outlet turns
  // the int 9 into a bang, on which b sends its stored 2 again.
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

TEST_F(CordTest, cord_loop_is_cut_and_reported_by_the_event_instead_of_overflowing) {
  h_box *a = make("a", "number");
  h_box *b = make("b", "number");
  connect(a, 0, b);
  connect(b, 0, a);
  testing::internal::CaptureStderr();
  // The event lives inside the loop body, so its counters end with each pass and the second
  // message gets the full depth again.
  for (int64_t n : {1, 2}) {  // each event starts afresh
    host::Event event;
    send_int(a, n);
    EXPECT_EQ(event.stopped(), "stack overflow: a cord loop was cut after 256 nested messages");
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // the host program reports it
  // The first send is not nested and 256 more follow, so each event gives 257 lines. The boxes
  // take turns and 257 is odd, so the last line comes from a again.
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
    // Layer i receives 2^(i+1) deliveries, since both boxes of the layer before send to both of
    // its boxes. Over 21 layers that is 2 + 4 + ... + 2^21 = 4194302, well above the budget, while
    // the nesting stays far below the depth limit, so it is the budget that stops this event.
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
  // The event above ended with its block, so this one starts with a fresh count. The box is in the
  // last layer and has no cords of its own, so one line is all it can produce.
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
  // The ladder sizes are chosen to come close to the budget without passing it: 524286 + 262142 +
  // 131070 + 65534 + 16382 + 510 = 999924 deliveries. A ladder of 8 layers, for example, takes 2^9
  // - 2 = 510.
  for (int layers : {18, 17, 16, 15, 13, 8}) {
    h_box *a = nullptr, *b = nullptr;
    for (int i = 0; i < layers; ++i) {
      h_box *na = make("d" + std::to_string(made++), "number");
      h_box *nb = make("d" + std::to_string(made++), "number");
      // The first layer of a ladder hangs on top; later ones hang on both boxes of the layer
      // before, which a and b hold from the previous pass.
      for (h_box *from : i == 0 ? std::vector<h_box *>{top} : std::vector<h_box *>{a, b})
        for (h_box *to : {na, nb}) connect(from, 0, to);
      a = na;
      b = nb;
    }
    deliveries += (int64_t{1} << (layers + 1)) - 2;
  }
  // The chain uses up what is left except for one: 1000000 - 1 - 999924 = 75 boxes, with one
  // delivery each. It has to stay shorter than the nesting limit, or the depth cut would end the
  // event first, and the check guards that if either constant is changed.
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
  // Connected last, and cords deliver in the order they were made, so z receives after all ladders
  // and the chain and takes the final delivery. Its send to w would be one too many.
  connect(top, 0, z);
  connect(z, 0, w);
  host::Event event;
  send_int(top, 1);
  EXPECT_EQ(event.stopped(),
            "too many messages: delivery was stopped after 1000000 messages along cords");
  EXPECT_EQ(lines.back(), "z.0 int 1");  // W got nothing
}

// ---- Freeing during delivery ---------------------------------------------------------------

// "relay", a box that logs the number it receives as "ID N", runs the action set for it
// (which may remove boxes or change cords), then sends the number on. The sanitizer build
// checks that delivery touches nothing freed meanwhile, and that nothing is left behind.
std::map<const void *, std::function<void()>> relay_actions;
std::vector<std::string> relay_log;
host::Patcher *relay_patcher = nullptr;

// The class is looked up by name because this routine is a plain function that is not told its
// class; FreeingTest registers it before any relay is made. The box is marked ready as the last
// step, when its outlet exists.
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
  // The map is keyed by address, so the entry has to go with the box. Otherwise a later relay
  // given the same memory would inherit the action.
  relay_actions.erase(x);
  jbox_free(static_cast<h_box *>(x));
}

void relay_int(void *x, int64_t n) {
  // The outlet is taken first: the action may free this very box, and a freed outlet is
  // one that the host ignores.
  h_outlet *out = static_cast<h_object *>(x)->o_outlet;
  // The id is looked up before the action runs, since the action may remove this box from the
  // patcher.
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
    // Classes outlive a test, and registering a taken name is refused, so this is done once for
    // the whole program and the result is remembered. relay_patcher is set anew for every test,
    // after the base SetUp, because each fixture has its own patcher.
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
    // The ids are captured by value because the action runs later, when the argument is gone. They
    // are ids and not pointers, so removing a box that has already gone does no harm.
    relay_actions[box] = [this, ids] {
      for (const std::string &id : ids) patcher->remove(id);
    };
  }
  std::vector<std::string> send(h_box *box, int64_t n) {
    // The log is emptied first, so what is returned covers this one message and can be compared
    // whole.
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
  // The action set on a earlier is still there and runs again; n is gone by now, so it changes
  // nothing. When c has freed both senders, control returns through two outlets that no longer
  // exist, and a's cord to d must not be followed.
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
  // a went with its cord from n, so the second message reaches b alone. c is in neither log,
  // because the cord from a was the one way to reach it.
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
    // n gets twelve cords, r0 to r11, and the first receiver removes the ten in the middle while n
    // is still sending. r11 comes after all of them, so it shows that the loop finds its way past
    // the removed cords.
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
  // The action cuts the cord it is being called through and the one to b, then adds cords to d and
  // b. During this send the old cord to b is dead and the new ones do not count yet, so after a
  // comes just c. From the next message on, the order is c, d, b: the new cord to b stands at the
  // end and not in its old place.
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
    // b's outlet is idle while this runs, but the delivery from n is in progress, so the first and
    // the last of b's three cords are marked as removed and the one in the middle has to survive
    // the closing up. The later connect and disconnect then work on the tidied list.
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
  // Two cords into r are left, from s1 and s2. The two sends after this one show the cut senders:
  // each logs itself and reaches nobody.
  EXPECT_EQ(send(s[1], 5), (Log{"s1 5", "r 5"}));
  EXPECT_EQ(send(s[0], 6), (Log{"s0 6"}));
  EXPECT_EQ(send(s[3], 7), (Log{"s3 7"}));
  EXPECT_TRUE(patcher->remove("s1"));
  EXPECT_EQ(send(s[2], 8), (Log{"s2 8", "r 8"}));
  connect(s[0], r);
  EXPECT_EQ(patcher->cords().size(), 2u);
  // Removing the receiver takes the cords of s2 and s0 along, so the patcher has none left, and s0
  // can still send without touching the freed box.
  EXPECT_TRUE(patcher->remove("r"));
  EXPECT_TRUE(patcher->cords().empty());
  EXPECT_EQ(send(s[0], 9), (Log{"s0 9"}));
}

// ---- Tasks ------------------------------------------------------------------------------------

std::vector<std::string> ran;
void task_a(void *) {
  ran.push_back("a");
}
// The argument is another task or null. A task that sets a second one while the queue is being
// worked through is what tells "runs at the next service" from "runs at the end of this one".
void task_b(void *x) {
  ran.push_back("b");
  if (x) qelem_set(static_cast<h_qelem *>(x));  // sets a task while servicing
}

TEST(TaskTest, a_task_runs_once_per_setting_in_order_at_the_next_service) {
  ran.clear();
  h_qelem *a = qelem_new(nullptr, reinterpret_cast<h_method>(task_a));
  // b gets the task a as its argument, so it sets a whenever it runs. In the first service a is
  // already waiting behind b; setting it again adds nothing, so a runs once and the service after
  // it has nothing to do.
  h_qelem *b = qelem_new(a, reinterpret_cast<h_method>(task_b));
  qelem_set(b);
  qelem_set(a);
  qelem_set(b);              // already scheduled: keeps its place
  EXPECT_TRUE(ran.empty());  // nothing runs before the service
  host::service_tasks();
  EXPECT_EQ(ran, (std::vector<std::string>{"b", "a"}));
  ran.clear();
  host::service_tasks();  // nothing due
  EXPECT_TRUE(ran.empty());
  qelem_set(b);  // b sets a while the queue is serviced: a waits for the next service
  host::service_tasks();
  EXPECT_EQ(ran, (std::vector<std::string>{"b"}));
  host::service_tasks();
  EXPECT_EQ(ran, (std::vector<std::string>{"b", "a"}));
  ran.clear();
  // Two ways to take back a scheduled task: a is unset and stays usable, b is freed while waiting.
  // Neither may run, and the service must not touch the freed b.
  qelem_set(a);
  qelem_unset(a);
  qelem_set(b);
  qelem_free(b);  // freeing unschedules
  host::service_tasks();
  EXPECT_TRUE(ran.empty());
  qelem_free(a);
}

// ---- Presets -----------------------------------------------------------------------------------

class PresetTest : public support::PluginTest {};

// Writes each record as ID followed by its atoms, in the order the slot keeps them. The id is
// looked up afresh from the box, with "?" for one this patcher does not know.
std::vector<std::string> records_text(host::Patcher &p, int slot) {
  std::vector<std::string> out;
  for (const host::PresetRecord &r : host::preset_records(slot)) {
    const std::string *id = p.id_of(r.box);
    out.push_back((id ? *id : "?") + " " +
                  atoms_text(static_cast<int64_t>(r.items.size()), r.items.data()));
  }
  return out;
}

TEST_F(PresetTest, store_collects_records_in_creation_order_and_recall_sends_them) {
  h_box *a = make("a", "number");
  h_box *f = make("f", "floatbox");
  std::string error;
  h_atom five = along(5), quarter = afloat(0.25);
  host::send_message(a, gensym("int"), 1, &five, error);
  host::send_message(f, gensym("float"), 1, &quarter, error);
  host::preset_store(*patcher, 3);
  EXPECT_EQ(gensym("_preset")->s_thing, nullptr);  // bound only while storing
  EXPECT_EQ(records_text(*patcher, 3),
            (std::vector<std::string>{"a number int 5", "f floatbox float 0.25.f"}));
  // Both boxes are set to 0 after the store, so the values read below can come from the recall
  // alone.
  h_atom zero = along(0);
  host::send_message(a, gensym("int"), 1, &zero, error);
  host::send_message(f, gensym("int"), 1, &zero, error);
  ASSERT_TRUE(host::preset_recall(*patcher, 3, error)) << error;
  int64_t ac = 0;
  h_atom *av = nullptr;
  // getvalueof allocates the atoms and the caller frees them. The pointer and the count are
  // cleared afterwards, because both calls of this lambda share them and the next one would
  // otherwise be offered freed memory as room.
  auto value = [&](h_box *b) {
    object_method_imp(b, gensym("getvalueof"), &ac, &av, nullptr, nullptr);
    std::string out = atoms_text(ac, av);
    sysmem_freeptr(av);
    av = nullptr;
    ac = 0;
    return out;
  };
  EXPECT_EQ(value(a), "5");
  EXPECT_EQ(value(f), "0.25.f");
  // A box freed since the store is skipped; an empty slot is refused.
  ASSERT_TRUE(patcher->remove("a"));
  EXPECT_TRUE(host::preset_recall(*patcher, 3, error));
  EXPECT_FALSE(host::preset_recall(*patcher, 99, error));
  EXPECT_EQ(error, "no preset 99");
  // Outside a store "_preset" is bound to nothing, so the box's preset_int has nowhere to write
  // and the direct binbuf_vinsert gets a null pointer. Both must simply return.
  preset_int(f, 1);  // outside a store: nothing recorded anywhere
  binbuf_vinsert(gensym("_preset")->s_thing, "l", int64_t{1});
}

// Records were kept by the box's address: a box made after the store at a freed box's
// address received the freed box's record (and "preset show" named it).
TEST_F(PresetTest, record_of_a_freed_box_never_reaches_a_box_made_at_its_address) {
  h_box *a = make("a", "number");
  std::string error;
  h_atom five = along(5);
  host::send_message(a, gensym("int"), 1, &five, error);
  host::preset_store(*patcher, 1);
  // Kept as an address to compare with; it is not followed after the box has been removed.
  const void *freed = a;
  ASSERT_TRUE(patcher->remove("a"));
  // The allocator hands the freed memory out again soon (a sanitizer may hold it back).
  std::vector<h_box *> later;
  // Makes boxes until one lands on the freed address, and gives up after 64. If the address does
  // not come back, the checks below still hold but say less.
  for (int i = 0; i < 64 && (later.empty() || later.back() != freed); ++i)
    later.push_back(make("n" + std::to_string(i), "number"));
  ASSERT_TRUE(host::preset_recall(*patcher, 1, error)) << error;
  // The record held 5 and a new box starts at 0, so a value of 0 in all of them shows that the
  // recall skipped the record.
  for (h_box *b : later) EXPECT_EQ(support::record(b)->value.a_w.w_long, 0);
  EXPECT_TRUE(records_text(*patcher, 1).empty());
}

// ---- C runtime ---------------------------------------------------------------------------------

TEST(CRuntimeTest, fpclass_tells_every_class) {
  // Covers each class at its edge: 4.9e-324 is the smallest positive double and therefore
  // denormal, and the two zeros differ in the sign bit alone, so a comparison with 0 could not
  // tell them apart.
  const std::vector<std::pair<double, int32_t>> table = {
      {std::nan(""), FPCLASS_QNAN},
      {std::numeric_limits<double>::signaling_NaN(), FPCLASS_SNAN},
      {-HUGE_VAL, FPCLASS_NINF},
      {-1.5, FPCLASS_NN},
      {-4.9e-324, FPCLASS_ND},
      {-0.0, FPCLASS_NZ},
      {0.0, FPCLASS_PZ},
      {4.9e-324, FPCLASS_PD},
      {1.5, FPCLASS_PN},
      {HUGE_VAL, FPCLASS_PINF},
  };
  for (const auto &[x, cls] : table) EXPECT_EQ(_fpclass(x), cls) << x;
}

TEST(CRuntimeTest, sprintf_is_bounded_and_sscanf_counts_items) {
  char buf[6] = "xxxxx";
  // The result is the length the whole text would have: "1234-abc" is 8 characters, of which five
  // and the terminating zero fit in buf. A caller sees that text was cut when the result is not
  // less than the size. With a size of 0 the call just measures, and a null buffer is allowed.
  EXPECT_EQ(host_sprintf(buf, sizeof buf, "%d-%s", 1234, "abc"), 8);
  EXPECT_STREQ(buf, "1234-");
  EXPECT_EQ(host_sprintf(nullptr, 0, "%d", 42), 2);
  EXPECT_EQ(host_sprintf(buf, 0, "%d", 42), 2);
  EXPECT_STREQ(buf, "1234-");  // a size of 0 writes nothing
  int64_t n = 0;
  double f = 0;
  EXPECT_EQ(host_sscanf("12 2.5", "%" SCNd64 " %lf", &n, &f), 2);
  EXPECT_EQ(n, 12);
  EXPECT_EQ(f, 2.5);
  EXPECT_EQ(host_sscanf("x", "%" SCNd64, &n), 0);
  // The C library's sscanf gives EOF, which is negative, when the input ends before the first
  // item. This one gives 0, so callers can treat the result as a plain count.
  EXPECT_EQ(host_sscanf("", "%" SCNd64, &n), 0);
  EXPECT_EQ(host_sscanf(nullptr, "%" SCNd64, &n), 0);
}

// ---- Null and bad arguments ----------------------------------------------------------------

TEST(NullPathTest, every_call_survives_null_and_bad_arguments) {
  host::init();
  int not_an_object = 0;
  // A readable address that is not one of the host's objects. It stands for the pointers a plug-in
  // might pass by mistake, which the host must recognise as foreign instead of reading a header
  // from them.
  void *stranger = &not_an_object;
  h_symbol *name = gensym("name");
  int64_t ac = 0;
  h_atom *av = nullptr;
  h_rgba rgba{};
  // Each case has a name and a check that is true when the call gave its neutral answer: an error
  // code, null, 0 or the empty symbol. Calls that return nothing are written as "call, true", so
  // getting back from them is the whole test.
  const std::vector<std::pair<const char *, std::function<bool()>>> cases = {
      {"gensym_tr null", [] { return gensym_tr(nullptr) == gensym(""); }},
      {"str_tr null", [] { return std::string(str_tr(nullptr)).empty(); }},
      {"atom_setlong null", [] { return atom_setlong(nullptr, 1) != 0; }},
      {"atom_setsym null symbol",
       [] {
         h_atom a;
         atom_setsym(&a, nullptr);
         return atom_getsym(&a) == gensym("");
       }},
      {"atom_getlong null", [] { return atom_getlong(nullptr) == 0; }},
      {"atom_getfloat null", [] { return atom_getfloat(nullptr) == 0.0; }},
      {"atom_getsym null", [] { return atom_getsym(nullptr) == gensym(""); }},
      {"atom_getobj null", [] { return atom_getobj(nullptr) == nullptr; }},
      {"atom_gettype null", [] { return atom_gettype(nullptr) == ATOM_NOTHING; }},
      {"atom_alloc null", [] { return atom_alloc(nullptr, nullptr, nullptr) != 0; }},
      {"atom_alloc_array negative", [&] { return atom_alloc_array(-1, &ac, &av, nullptr) != 0; }},
      {"sysmem_freeptr null", [] { return sysmem_freeptr(nullptr), true; }},
      {"class_new null name",
       [] { return class_new(nullptr, nullptr, nullptr, 64, nullptr, ARG_ATOMS) == nullptr; }},
      {"class_new too small",
       [] {
         return class_new("tiny", reinterpret_cast<h_method>(probe_new), nullptr, 4, nullptr,
                          ARG_ATOMS) == nullptr;
       }},
      {"class_addflags null", [] { return class_addflags(nullptr, 4), true; }},
      {"class_getflags null", [] { return class_getflags(nullptr) == 0; }},
      {"class_addmethod null", [] { return class_addmethod(nullptr, nullptr, "x", 0) != 0; }},
      {"class_register null", [] { return class_register(nullptr, nullptr) != 0; }},
      {"class_alias null", [] { return class_alias(nullptr, nullptr, nullptr) != 0; }},
      {"class_findbyname null", [] { return class_findbyname(nullptr, nullptr) == nullptr; }},
      {"class_nameget null", [] { return class_nameget(nullptr) == nullptr; }},
      {"class_extra_lookup null", [&] { return class_extra_lookup(nullptr, name) == nullptr; }},
      {"class_extra_store null", [&] { return class_extra_store(nullptr, name, nullptr), true; }},
      {"object_alloc null", [] { return object_alloc(nullptr) == nullptr; }},
      {"object_free null", [] { return object_free(nullptr), true; }},
      {"object_free stranger", [&] { return object_free(stranger), true; }},
      {"object_class null", [] { return object_class(nullptr) == nullptr; }},
      {"object_classname null", [] { return object_classname(nullptr) == nullptr; }},
      {"object_method_imp null",
       [&] {
         return object_method_imp(nullptr, name, nullptr, nullptr, nullptr, nullptr) == nullptr;
       }},
      {"object_method_imp stranger",
       [&] {
         return object_method_imp(stranger, name, nullptr, nullptr, nullptr, nullptr) == nullptr;
       }},
      {"object_method_typed null",
       [&] { return object_method_typed(nullptr, name, 0, nullptr, nullptr) != 0; }},
      {"object_method_typed stranger",
       [&] { return object_method_typed(stranger, name, 0, nullptr, nullptr) != 0; }},
      {"object_notify null", [&] { return object_notify(nullptr, name, nullptr) != 0; }},
      {"object_addattr_parse stranger",
       [&] { return object_addattr_parse(stranger, "x", nullptr, 0, "1") != 0; }},
      {"hashtab_store null", [&] { return hashtab_store(nullptr, name, nullptr) != 0; }},
      {"hashtab_lookup null", [&] { return hashtab_lookup(nullptr, name, nullptr) != 0; }},
      {"hashtab_getsize null", [] { return hashtab_getsize(nullptr) == 0; }},
      {"hashtab_flags null", [] { return hashtab_flags(nullptr, 2), true; }},
      {"hashtab_free null", [] { return hashtab_free(nullptr), true; }},
      {"attr_offset_new null name",
       [] { return attr_offset_new(nullptr, nullptr, 0, nullptr, nullptr, 16) == nullptr; }},
      {"attr_offset_array_new no size",
       [] {
         return attr_offset_array_new("x", nullptr, 0, 0, nullptr, nullptr, 0, 16) == nullptr;
       }},
      {"attr_getname null", [] { return attr_getname(nullptr) == nullptr; }},
      {"class_addattr null", [] { return class_addattr(nullptr, nullptr) != 0; }},
      {"class_addattr stranger",
       [&] { return class_addattr(probe_class(), static_cast<h_attr *>(stranger)) != 0; }},
      {"class_attr_get null", [&] { return class_attr_get(nullptr, name) == nullptr; }},
      {"class_attr_addattr_parse null",
       [] { return class_attr_addattr_parse(nullptr, "x", "y", nullptr, 0, "1") != 0; }},
      {"class_attr_addattr_parse null text",
       [] {
         // The one registration here that must succeed: a null text stands for an empty value. It
         // leaves a meta named "empty" on the shared class, so other tests must not use that name
         // for "c".
         return class_attr_addattr_parse(probe_class(), "c", "empty", nullptr, 0, nullptr) == 0;
       }},
      {"class_sticky null", [&] { return class_sticky(nullptr, name, name, nullptr) != 0; }},
      {"class_sticky_clear null", [&] { return class_sticky_clear(nullptr, name, name) != 0; }},
      {"attr_addfilter_clip null", [] { return attr_addfilter_clip(nullptr, 0, 1, 1, 1) != 0; }},
      {"class_attr_setstyle unknown",
       [] { return class_attr_setstyle(probe_class(), "nosuch") != 0; }},
      {"class_attr_stylemap null", [] { return class_attr_stylemap(nullptr, "x", "y") != 0; }},
      {"class_attr_style_alias unknown",
       [] { return class_attr_style_alias(probe_class(), "nosuch", "alias", 0) != 0; }},
      {"object_clone stranger", [&] { return object_clone(stranger) == nullptr; }},
      {"object_attr_getvalueof null",
       [&] { return object_attr_getvalueof(nullptr, name, &ac, &av) != 0; }},
      {"object_attr_getvalueof null out",
       [&] { return object_attr_getvalueof(nullptr, name, nullptr, nullptr) != 0; }},
      {"object_attr_setvalueof stranger",
       [&] { return object_attr_setvalueof(stranger, name, 0, nullptr) != 0; }},
      {"object_attr_setchar null", [&] { return object_attr_setchar(nullptr, name, 1) != 0; }},
      {"object_attr_setlong null", [&] { return object_attr_setlong(nullptr, name, 1) != 0; }},
      {"object_attr_getlong null", [&] { return object_attr_getlong(nullptr, name) == 0; }},
      {"object_attr_getfloat null", [&] { return object_attr_getfloat(nullptr, name) == 0.0; }},
      {"object_attr_getsym null", [&] { return object_attr_getsym(nullptr, name) == gensym(""); }},
      {"object_attr_getjrgba null",
       [&] { return object_attr_getjrgba(nullptr, name, &rgba) != 0; }},
      {"object_attr_setjrgba null",
       [&] { return object_attr_setjrgba(nullptr, name, nullptr) != 0; }},
      {"object_attr_getcolor null",
       [&] { return object_attr_getcolor(nullptr, name, nullptr) != 0; }},
      {"object_attr_setcolor null",
       [&] { return object_attr_setcolor(nullptr, name, &rgba) != 0; }},
      {"object_attr_setdisabled null",
       [&] { return object_attr_setdisabled(nullptr, name, 1) != 0; }},
      {"object_attr_getdisabled null", [&] { return object_attr_getdisabled(nullptr, name) == 0; }},
      {"object_attr_getobj null", [&] { return object_attr_getobj(nullptr, name) == nullptr; }},
      {"jgraphics_attr_setrgba null",
       [] { return jgraphics_attr_setrgba(nullptr, nullptr, 0, nullptr) != 0; }},
      {"jgraphics_attr_setrgb_alias null",
       [] { return jgraphics_attr_setrgb_alias(nullptr, nullptr, 0, nullptr) != 0; }},
      {"jrgba_to_atoms null", [] { return jrgba_to_atoms(nullptr, nullptr) != 0; }},
      {"object_attr_obsolete_getter null",
       [] { return object_attr_obsolete_getter(nullptr, nullptr, nullptr, nullptr) == 0; }},
      {"dictionary_free null", [] { return dictionary_free(nullptr), true; }},
      {"dictionary_free stranger",
       [&] { return dictionary_free(static_cast<h_dictionary *>(stranger)), true; }},
      {"object_dictionaryarg null", [] { return object_dictionaryarg(3, nullptr) == nullptr; }},
      {"dictionary_getlong null", [&] { return dictionary_getlong(nullptr, name, nullptr) != 0; }},
      {"dictionary_getfloat null",
       [&] { return dictionary_getfloat(nullptr, name, nullptr) != 0; }},
      {"dictionary_getsym null", [&] { return dictionary_getsym(nullptr, name, nullptr) != 0; }},
      {"dictionary_getobject null",
       [&] { return dictionary_getobject(nullptr, name, nullptr) != 0; }},
      {"dictionary_getatoms null",
       [&] { return dictionary_getatoms(nullptr, name, nullptr, nullptr) != 0; }},
      {"dictionary_haskey null", [&] { return dictionary_haskey(nullptr, name) == 0; }},
      {"dictionary_getentrycount null", [] { return dictionary_getentrycount(nullptr) == 0; }},
      {"dictionary_getkey null", [] { return dictionary_getkey(nullptr, 0) == nullptr; }},
      {"dictionary_appendatoms null",
       [&] { return dictionary_appendatoms(nullptr, name, 0, nullptr) != 0; }},
      {"dictionary_appendjrgba null colour",
       [&] {
         h_dictionary *d = dictionary_new();
         // Both results are taken before the dictionary is freed and combined afterwards, so a
         // failing check does not leave it behind.
         const bool refused = dictionary_appendjrgba(d, name, nullptr) != 0;
         const bool nullkey = dictionary_appendlong(d, nullptr, 1) != 0;
         dictionary_free(d);
         return refused && nullkey;
       }},
      {"dictionary_setlegacy null", [] { return dictionary_setlegacy(nullptr, 1), true; }},
      {"dictionary_islegacy null", [] { return dictionary_islegacy(nullptr) == 0; }},
      {"attr_dictionary_process null",
       [] { return attr_dictionary_process(nullptr, nullptr) != 0; }},
      {"attr_dictionary_process stranger dictionary",
       [&] {
         Probe *p = static_cast<Probe *>(object_alloc(probe_class()));
         // A pointer that is no dictionary counts as having none: the object is valid, so the call
         // succeeds, unlike the case above it with a null object.
         const bool ok = attr_dictionary_process(p, static_cast<h_dictionary *>(stranger)) == 0;
         object_free(p);
         return ok;
       }},
      {"jbox_processlegacydefaults null",
       [] { return jbox_processlegacydefaults(nullptr, nullptr, 0) != 0; }},
      {"outlet_new null", [] { return outlet_new(nullptr, nullptr) == nullptr; }},
      {"outlet_new stranger", [&] { return outlet_new(stranger, nullptr) == nullptr; }},
      {"outlet_bang null", [] { return outlet_bang(nullptr) == nullptr; }},
      {"outlet_int null", [] { return outlet_int(nullptr, 1) == nullptr; }},
      {"outlet_float null", [] { return outlet_float(nullptr, 1) == nullptr; }},
      {"outlet_anything null",
       [&] { return outlet_anything(nullptr, name, 0, nullptr) == nullptr; }},
      {"outlet_next null", [] { return outlet_next(nullptr) == nullptr; }},
      {"qelem_new null", [] { return qelem_new(nullptr, nullptr) == nullptr; }},
      {"qelem_set null", [] { return qelem_set(nullptr), true; }},
      {"qelem_unset null", [] { return qelem_unset(nullptr), true; }},
      {"qelem_free null", [] { return qelem_free(nullptr), true; }},
      {"preset_int null", [] { return preset_int(nullptr, 1), true; }},
      {"binbuf_vinsert stranger", [&] { return binbuf_vinsert(stranger, "l", int64_t{1}), true; }},
      {"host_sprintf null", [] { return host_sprintf(nullptr, 10, "%s", "x") == 1; }},
      {"host_sscanf null format", [] { return host_sscanf("1", nullptr) == 0; }},
  };
  // EXPECT and not ASSERT, so one failing case does not hide the rest, and the name printed with
  // it says which call was at fault.
  for (const auto &[what, check] : cases) EXPECT_TRUE(check()) << what;
}

}  // namespace
