// The host's C runtime pieces, and the whole API's null and bad-argument paths.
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

// ---- C runtime ---------------------------------------------------------------------------------

TEST(CRuntimeTest, fpclass_tells_every_class) {
  // The rows run from the NaNs through the negative values up to positive infinity. 4.9e-324
  // rounds to the smallest denormal double, so it is non-zero yet below the normal range, and
  // HUGE_VAL is infinity for a double.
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
  // The comparison is between class codes, since the values themselves could not tell the rows
  // apart: a NaN is unequal even to itself, and -0.0 equals 0.0.
  for (const auto &[x, cls] : table) EXPECT_EQ(_fpclass(x), cls) << x;
}

TEST(CRuntimeTest, sprintf_is_bounded_and_sscanf_counts_items) {
  // Six bytes hold five characters and the terminator. The full text "1234-abc" has eight
  // characters, so the call returns 8 while the buffer keeps "1234-". A caller detects truncation
  // by a result that is not less than the buffer size.
  char buf[6] = "xxxxx";
  EXPECT_EQ(host_sprintf(buf, sizeof buf, "%d-%s", 1234, "abc"), 8);
  EXPECT_STREQ(buf, "1234-");
  // A null buffer with size 0 is a way to measure: nothing is stored, and the result is still the
  // length of "42", which is 2.
  EXPECT_EQ(host_sprintf(nullptr, 0, "%d", 42), 2);
  EXPECT_EQ(host_sprintf(buf, 0, "%d", 42), 2);
  EXPECT_STREQ(buf, "1234-");  // a size of 0 writes nothing
  int64_t n = 0;
  double f = 0;
  // SCNd64 supplies the length modifier that fits int64_t on the platform, and "%lf" is the form
  // for a double. A mismatch would make the scan write the wrong number of bytes through the
  // pointer. The result counts the items converted, here both.
  EXPECT_EQ(host_sscanf("12 2.5", "%" SCNd64 " %lf", &n, &f), 2);
  EXPECT_EQ(n, 12);
  EXPECT_EQ(f, 2.5);
  EXPECT_EQ(host_sscanf("x", "%" SCNd64, &n), 0);
  // The standard sscanf returns EOF, a negative number, when the input ends before the first
  // conversion. This one is expected to return 0, so a caller may treat the result as a plain
  // count. Null text gives 0 as well.
  EXPECT_EQ(host_sscanf("", "%" SCNd64, &n), 0);
  EXPECT_EQ(host_sscanf(nullptr, "%" SCNd64, &n), 0);
}

// ---- Null and bad arguments ----------------------------------------------------------------

TEST(NullPathTest, every_call_survives_null_and_bad_arguments) {
  // probe_class also calls host::init when it first builds its class, so within one process init
  // runs more than once and has to tolerate that.
  host::init();
  // The address of a local int is not null and is no host object either. It tells a call that
  // merely tests for null from one that checks whether the pointer belongs to an object. The int
  // is also small and lives on the stack, so reading an object header from it would run past its
  // end, and releasing it would corrupt memory.
  int not_an_object = 0;
  void *stranger = &not_an_object;
  h_symbol *name = gensym("name");
  // These outputs are shared by the cases that capture by reference. The calls that receive them
  // are expected to fail, so no case relies on a value left here by an earlier one.
  int64_t ac = 0;
  h_atom *av = nullptr;
  h_rgba rgba{};
  // Each row pairs a label with a check that returns true when the call behaved as expected. Calls
  // that return an error code are mostly expected to give non-zero, calls that return a pointer to
  // give null, and getters to give zero or the empty symbol. Where a call has no result to test,
  // the comma expression yields true, so such a row passes simply by returning. The lambdas hold
  // references to the locals above, which is valid because they run before this test returns.
  const std::vector<std::pair<const char *, std::function<bool()>>> cases = {
      {"gensym_tr null", [] { return gensym_tr(nullptr) == gensym(""); }},
      {"str_tr null", [] { return std::string(str_tr(nullptr)).empty(); }},
      {"atom_setlong null", [] { return atom_setlong(nullptr, 1) != 0; }},
      {"atom_setsym null symbol",
       [] {
         // The atom is left uninitialised on purpose of the check: atom_setsym has to write both
         // its type and its value. A null symbol is stored as the empty one, so code that later
         // reads the name does not meet a null pointer.
         h_atom a;
         atom_setsym(&a, nullptr);
         // Symbols are interned, so one name gives one address and comparing pointers is enough.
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
         // Name and constructor are valid here, which leaves the record size as the reason to
         // refuse. Four bytes cannot hold the h_object that a record such as Probe starts with.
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
         // The selector is a real symbol, so the null result has to come from the receiver. The
         // caller gets no function pointer that it could call on something that is not an object.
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
         // The third argument is the number of elements, 4 for the probe's "rgba" attribute. With
         // 0 there would be no element to read or write, and no attribute is made.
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
         // This row expects success: null text counts as an empty value, not as an error. The call
         // works on the one probe class that the process shares, so whatever it adds for "empty"
         // remains there for tests that run later.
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
         // A live dictionary is used so that the refusals come from the null colour and the null
         // key, not from a null dictionary.
         h_dictionary *d = dictionary_new();
         // Both results are kept in variables so that the dictionary can be freed before the check
         // returns. Returning at the first failure would leak it.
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
         // Allocated directly and not with new_probe, so the shared log is left as it was. The
         // object is real, which makes the dictionary the only bad argument.
         Probe *p = static_cast<Probe *>(object_alloc(probe_class()));
         // Zero is expected, unlike in the row where both arguments are null: for a valid object,
         // a pointer that is no dictionary is treated as having nothing to apply.
         const bool ok = attr_dictionary_process(p, static_cast<h_dictionary *>(stranger)) == 0;
         // Freed before the result is returned, whatever it was. This runs the probe's free
         // routine and so adds one to heard.frees, which the next new_probe resets.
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
  // The checks run in table order. EXPECT lets the rest go on after a failure, and the label names
  // the row that failed. A crash inside a call ends the program before its label is printed, so
  // finding that row takes a debugger or a narrower table.
  for (const auto &[what, check] : cases) EXPECT_TRUE(check()) << what;
}

}  // namespace
}  // namespace coretest
