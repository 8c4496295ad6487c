// The host's localisation: reading catalogues (multi-line strings, escapes, fuzzy
// entries), refusing bad ones by name, and the shipped German catalogue.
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

// ---- Localisation ---------------------------------------------------------------------------

struct LanguageScope {
  // Restoring English in a destructor covers an early return from a failed ASSERT as well. The
  // language belongs to the whole process, so without this a later test would read its texts
  // through the catalogue left in place.
  ~LanguageScope() {
    std::string error;
    host::set_language("en", "", error);
  }
};

// Writes the text as "<lang>.po", replacing what an earlier call wrote under that name, and
// returns the directory, which is what set_language takes. The temporary stream closes at the end
// of its statement, so the file is complete before it is read.
std::string write_catalogue(const std::string &lang, const std::string &text) {
  const std::filesystem::path dir = std::filesystem::path(BINARY_DIR) / "tests" / "core-locale";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / (lang + ".po")) << text;
  return dir.string();
}

TEST(LocaleTest, catalogue_translates_with_multiline_strings_escapes_and_skips_fuzzy) {
  LanguageScope scope;
  // The "po" delimiter is needed because "Ouvrir (menu)" contains a parenthesis followed by a
  // quote, which would end a plain raw string. Backslashes reach the file as written, leaving the
  // escapes for the catalogue reader to decode.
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
  // Here the compiler decodes the escapes, so the key holds real quotes, a tab and one backslash.
  // It matches only if the reader decoded the msgid in the same way.
  EXPECT_STREQ(str_tr("Say \"hi\"\t\\"), "Dis \"salut\"\t\\");
  // A fuzzy entry, an empty msgstr and an entry under a msgctxt each fall back to the text that
  // was asked for.
  EXPECT_STREQ(str_tr("Maybe"), "Maybe");
  EXPECT_STREQ(str_tr("Untranslated"), "Untranslated");
  EXPECT_STREQ(str_tr("Open"), "Open");
  // The header entry has an empty msgid, so a plain lookup of "" would return "Language: xx" and a
  // newline.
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
    const std::string dir = write_catalogue("yy", c.text);
    std::string error;
    EXPECT_FALSE(host::set_language("yy", dir, error)) << c.text;
    EXPECT_EQ(error, dir + "/yy.po" + c.message) << c.text;
  }
  std::string error;
  EXPECT_FALSE(host::set_language("zz", "/nonexistent", error));
  EXPECT_EQ(error, "cannot read the catalogue /nonexistent/zz.po");
  EXPECT_FALSE(host::set_language("../etc", "/tmp", error));
  EXPECT_EQ(host::language(), "en");  // a refused catalogue changes nothing
}

TEST(LocaleTest, shipped_german_catalogue_covers_the_number_box_and_host_box_texts) {
  support::load_number_plugin();
  host::register_host_classes();
  LanguageScope scope;
  std::string error;
  ASSERT_TRUE(host::set_language("de", SOURCE_DIR "/locale", error)) << error;
  EXPECT_STREQ(str_tr("<none>"), "<keine>");
  // Every label, category and format name the classes registered (in English, at load)
  // has a German text; these few are the same words in German.
  const std::vector<std::string> same = {"MIDI", "MIDI (C4)", "Minimum", "Maximum", "Box", "Text"};
  int checked = 0;
  for (const char *name : {"number", "message", "comment", "uncreated"}) {
    h_class *c = class_findbyname(gensym("box"), gensym(name));
    ASSERT_NE(c, nullptr) << name;
    for (const host::AttrInfo &a : host::class_attributes(c)) {
      for (const char *meta : {"label", "category", "enumvals"}) {
        // An attribute without this meta entry gives null and is passed over.
        const std::vector<h_atom> *v = host::attr_meta(a.attr, gensym(meta));
        if (!v) continue;
        for (const h_atom &atom : *v) {
          if (atom.a_type != ATOM_SYM) continue;
          const std::string en = atom.a_w.w_sym->s_name;
          ++checked;
          if (std::find(same.begin(), same.end(), en) != same.end()) continue;
          // A text with no translation comes back unchanged, so equality with the English reveals
          // a gap in the catalogue.
          EXPECT_NE(std::string(str_tr(en.c_str())), en) << a.name->s_name << " " << meta;
        }
      }
    }
  }
  // Without a minimum count, the loops could find no texts at all and the test would still pass.
  EXPECT_GT(checked, 20);
}

}  // namespace
}  // namespace coretest
