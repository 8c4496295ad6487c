// The host core's dictionaries and hash tables: order, replacement, lookup and who owns
// the values.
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

// ---- Dictionaries and hash tables -------------------------------------------------------

TEST(DictionaryTest, keeps_append_order_and_replaces_in_place) {
  h_dictionary *d = dictionary_new();
  dictionary_appendlong(d, gensym("b"), 1);
  dictionary_appendsym(d, gensym("a"), gensym("x"));
  dictionary_appendfloat(d, gensym("c"), 2.5);
  dictionary_appendlong(d, gensym("b"), 7);  // replaced where it stands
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
  EXPECT_EQ(dictionary_getatoms(d, gensym("colour"), &ac, &av), 0);
  EXPECT_EQ(atoms_text(ac, av), "1.f 0.f 0.f 1.f");

  // An absent key answers an error and leaves the output alone.
  n = 99;
  EXPECT_NE(dictionary_getlong(d, gensym("missing"), &n), 0);
  EXPECT_EQ(n, 99);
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
  EXPECT_EQ(hashtab_getsize(t), 2);
  void *v = nullptr;
  EXPECT_EQ(hashtab_lookup(t, gensym("k"), &v), 0);
  EXPECT_EQ(v, &two);
  v = &one;
  EXPECT_NE(hashtab_lookup(t, gensym("absent"), &v), 0);
  EXPECT_EQ(v, &one);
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
  hashtab_free(t);
  EXPECT_EQ(heard.frees, 1);
}

}  // namespace
}  // namespace coretest
