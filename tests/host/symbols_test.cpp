// The host core's symbols, atoms and word rules: one symbol per text, the common
// table, the atom readers and their saturation, and how lines split into words and words
// read as atoms.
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

// ---- Symbols -----------------------------------------------------------------------------

TEST(SymbolTest, one_symbol_per_text_for_the_hosts_lifetime) {
  h_symbol *a = gensym("alpha");
  EXPECT_EQ(gensym("alpha"), a);
  EXPECT_STREQ(a->s_name, "alpha");
  EXPECT_NE(gensym("alphA"), a);
  // Null and the empty text share one symbol, so a caller that passes null still gets a symbol
  // with a readable name.
  EXPECT_EQ(gensym(nullptr), gensym(""));
  EXPECT_STREQ(gensym(nullptr)->s_name, "");
  EXPECT_EQ(gensym("a fresh symbol")->s_thing, nullptr);
  std::string text = "volatile";
  h_symbol *v = gensym(text.c_str());
  // "changed!" is as long as "volatile", so the string can overwrite its buffer in place; a symbol
  // that had kept the c_str() pointer would now read "changed!".
  text = "changed!";
  EXPECT_STREQ(v->s_name, "volatile");  // the symbol keeps its own copy
}

TEST(SymbolTest, interning_from_many_threads_agrees) {
  // The four inner vectors exist before any thread starts and each thread appends to its own, so
  // gensym is the only thing the threads contend for.
  std::vector<std::vector<h_symbol *>> seen(4);
  std::vector<std::thread> threads;
  for (auto &v : seen)
    threads.emplace_back([&v] {
      for (int i = 0; i < 500; ++i) v.push_back(gensym(("thread-" + std::to_string(i)).c_str()));
    });
  for (auto &t : threads) t.join();
  // Every thread interned the same 500 texts in the same order, so equal vectors mean equal
  // pointers; two symbols made for one text would show up here as a mismatch.
  for (const auto &v : seen) EXPECT_EQ(v, seen[0]);
}

TEST(SymbolTest, common_table_holds_the_fixed_texts) {
  // A field's name is not always its text: s_modified is "valuechanged" and s_parentpatcher is
  // "#parent". The check compares pointers, so each entry must be the very symbol gensym returns.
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
  for (const auto &[s, text] : table) EXPECT_EQ(s, gensym(text)) << text;
  EXPECT_EQ(common_symbols_gettable(), common_symbols_gettable());
}

// ---- Atoms and words -----------------------------------------------------------------------

// A float beyond the 64-bit range read as the most negative number, 1e19 and +inf too.
TEST(AtomTest, long_reader_truncates_and_saturates) {
  // 2^63 is exact as a double but one more than INT64_MAX. Just below it doubles lie 1024 apart,
  // so the largest one that fits is 9223372036854774784; -2^63 fits exactly, and the next double
  // down saturates. NaN of either sign reads as 0.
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
  h_atom obj;
  atom_setobj(&obj, &obj);
  EXPECT_EQ(atom_getfloat(&l), -7.0);
  EXPECT_EQ(atom_getlong(&s), 0);
  EXPECT_EQ(atom_getfloat(&s), 0.0);
  // An atom that holds no symbol reads as the empty symbol, not as null.
  EXPECT_EQ(atom_getsym(&l), gensym(""));
  EXPECT_EQ(atom_getsym(&s), gensym("x"));
  EXPECT_EQ(atom_getobj(&obj), &obj);
  EXPECT_EQ(atom_getobj(&l), nullptr);
  EXPECT_EQ(atom_gettype(&s), ATOM_SYM);
  // INT64_MAX is 2^63 - 1, which a double cannot hold, so it rounds up to 2^63.
  h_atom big = along(INT64_MAX);
  EXPECT_EQ(atom_getfloat(&big), 9223372036854775808.0);  // the nearest double
}

TEST(AtomTest, alloc_uses_the_callers_room_or_allocates_exactly_once) {
  h_atom mine[2];
  int64_t ac = 2;
  h_atom *av = mine;
  // The 9 is neither answer, so the check for 0 proves that the call wrote the flag.
  char alloc = 9;
  EXPECT_EQ(atom_alloc(&ac, &av, &alloc), 0);
  EXPECT_EQ(av, mine);
  EXPECT_EQ(ac, 2);
  EXPECT_EQ(alloc, 0);

  // The count goes in as the room available and comes back as the number of atoms granted, so it
  // has to be set again before each call.
  ac = 0;
  av = mine;  // an array of no room is not used
  EXPECT_EQ(atom_alloc(&ac, &av, &alloc), 0);
  EXPECT_NE(av, mine);
  EXPECT_EQ(ac, 1);
  EXPECT_EQ(alloc, 1);
  EXPECT_EQ(av[0].a_type, ATOM_NOTHING);  // zero-filled
  // A flag of 1 means the caller now owns the block and must free it.
  sysmem_freeptr(av);

  // Room for two cannot hold four atoms, so a new block is made. With a null flag, only comparing
  // av with the caller's own array tells whether to free it.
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
  // An integer one past the 64-bit range stays a symbol with its digits intact, whereas 1e400
  // overflows to inf. Floats print with a ".f" ending, so 2.0 shows as "2.f" and cannot be
  // mistaken for the long 2.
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
  // The quoted flag rules out reading the text as a number.
  const h_atom quoted = host::word_atom(host::Word{"42", true});
  EXPECT_EQ(quoted.a_type, ATOM_SYM);
}

TEST(WordTest, lines_split_at_white_space_with_quotes_escapes_and_comments) {
  std::vector<host::Word> words;
  std::string error;
  // Unescaped, the line ends in "q\"\\" x#y # rest: inside quotes a backslash keeps the next quote
  // or backslash as text, and # opens a comment only where a word would start, so x#y stays whole.
  // The quoted flag is what marks "" as a real, empty word.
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
  // The symbol 3 prints just like the long 3, so the joined text cannot tell them apart and the
  // type is checked as well.
  EXPECT_EQ(atoms[2].a_type, ATOM_SYM);
}

}  // namespace
}  // namespace coretest
