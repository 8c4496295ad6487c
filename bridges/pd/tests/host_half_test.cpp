// The host half of the Pd external, loaded and driven as the Pd half drives it, with the
// calls back recorded instead of Pd's outlets. A double-precision Pd hands the host half
// the same doubles a single-precision one does, only more of them exact: whole numbers
// up to 2^53 must come back from an integer box unchanged. The properties dialog is made
// from the sheet the host half answers: an attribute the class gains shows up in it.
// Usage: pd_host_test FOLDER (the folder holding number_host.so and number.so). The test
// links the host library that the host half loads, so both use one host.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge.h"
#include "host/host.h"

namespace {

std::string folder;

struct Sent {
  int outlet;
  double value;
};
std::vector<Sent> sent;

void send_number(void *, int outlet, double value) {
  sent.push_back({outlet, value});
}
void send_int(void *, int64_t n) {
  sent.push_back({0, static_cast<double>(n)});
}
void send_float(void *, double f) {
  sent.push_back({0, f});
}
void send_bang(void *, int) {}
void send_message(void *, int, const char *, int, const nb_atom *) {}
void redraw(void *) {}

const nb_host *open_host() {
  static const nb_host *host = [] {
    void *module = dlopen((folder + "/number_host.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) return static_cast<const nb_host *>(nullptr);
    auto open = reinterpret_cast<nb_host_open_fn>(dlsym(module, NB_HOST_OPEN));
    static const nb_pd_calls calls = {send_number, send_bang, send_message,
                                      redraw,      send_int,  send_float};
    char error[256];
    return open ? open((folder + "/number.so").c_str(), &calls, error, sizeof error) : nullptr;
  }();
  return host;
}

nb_atom symbol(const char *s) {
  nb_atom a{};
  a.type = NB_SYMBOL;
  a.w.s = s;
  return a;
}

TEST(HostHalf, WholeNumbersOfADoublePrecisionPdComeBackExact) {
  const nb_host *host = open_host();
  ASSERT_NE(host, nullptr);
  ASSERT_EQ(host->abi, NB_ABI_VERSION);
  char warning[256], error[256];
  int owner = 0;
  nb_box *box = host->box_new(&owner, "number", 0, nullptr, warning, error, sizeof error);
  ASSERT_NE(box, nullptr) << error;
  const double cases[] = {9007199254740991.0, -9007199254740991.0, 9007199254740992.0,
                          16777217.0,         -16777219.0,         1e15 + 1};
  // The Pd half gives a whole number to the box's int routine at once, others to the
  // host half: both ways come back exact.
  void *object = nullptr;
  const nb_numbers numbers = host->box_numbers(box, &object);
  ASSERT_NE(numbers.on_int, nullptr);
  ASSERT_NE(object, nullptr);
  for (double v : cases) {
    sent.clear();
    host->box_number(box, v);
    numbers.on_int(object, static_cast<int64_t>(v));
    ASSERT_EQ(sent.size(), 2u) << v;
    EXPECT_EQ(sent[0].outlet, 0);
    EXPECT_EQ(sent[0].value, v);
    EXPECT_EQ(sent[1].value, v);
  }
  host->box_free(box);
}

TEST(HostHalf, AFloatBoxKeepsEveryDigitOfADouble) {
  const nb_host *host = open_host();
  ASSERT_NE(host, nullptr);
  char warning[256], error[256];
  int owner = 0;
  nb_box *box = host->box_new(&owner, "floatbox", 0, nullptr, warning, error, sizeof error);
  ASSERT_NE(box, nullptr) << error;
  for (double v : {0.1, 1.0 / 3.0, -123456789.123456789, 1e300}) {
    sent.clear();
    host->box_number(box, v);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value, v);
  }
  // A limit given as a 64-bit whole number clips a double exactly.
  const nb_atom limit[] = {{NB_LONG, {9007199254740000}}};
  ASSERT_EQ(host->box_message(box, "maximum", 1, limit, error, sizeof error), 1) << error;
  sent.clear();
  host->box_number(box, 1e300);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].value, 9007199254740000.0);
  const nb_atom bad[] = {symbol("foo")};
  EXPECT_EQ(host->box_message(box, "maximum", 1, bad, error, sizeof error), 0);
  EXPECT_STREQ(error, "maximum: expects a number or <none>, got 'foo'");
  host->box_free(box);
}

// A setting that only this test gives the class.
int64_t test_setting = 0;
h_err get_test_setting(void *, h_attr *, int64_t *ac, h_atom **av) {
  if (atom_alloc(ac, av, nullptr) != H_ERR_NONE) return H_ERR_OUT_OF_MEM;
  atom_setlong(*av, test_setting);
  *ac = 1;
  return H_ERR_NONE;
}
h_err set_test_setting(void *, h_attr *, int64_t ac, h_atom *av) {
  if (ac > 0) test_setting = atom_getlong(av);
  return H_ERR_NONE;
}

TEST(HostHalf, TheDialogsSheetShowsWhatTheClassRegistered) {
  const nb_host *host = open_host();
  ASSERT_NE(host, nullptr);
  char warning[256], error[256];
  int owner = 0;
  nb_box *box = host->box_new(&owner, "number", 0, nullptr, warning, error, sizeof error);
  ASSERT_NE(box, nullptr) << error;
  const nb_row *rows = nullptr;
  int n = host->box_sheet(box, &rows);
  ASSERT_GT(n, 0);
  // The box's own groups first, in the class's order, the limits by their order.
  EXPECT_STREQ(rows[0].category, "Color");
  EXPECT_STREQ(rows[0].name, "bgcolor");
  EXPECT_STREQ(rows[0].label, "Background Color");
  EXPECT_EQ(rows[0].editor, NB_EDIT_COLOUR);
  const nb_row *format = nullptr, *minimum = nullptr, *maximum = nullptr, *mouseup = nullptr;
  for (int i = 0; i < n; ++i) {
    const std::string name = rows[i].name;
    if (name == "format") format = &rows[i];
    if (name == "minimum") minimum = &rows[i];
    if (name == "maximum") maximum = &rows[i];
    if (name == "mouseup" || name == "hbgcolor") mouseup = &rows[i];
  }
  EXPECT_EQ(mouseup, nullptr) << "invisible and obsolete attributes are left out";
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->editor, NB_EDIT_MENU);
  ASSERT_EQ(format->nchoices, 7);
  EXPECT_STREQ(format->choices[1], "Hex");
  EXPECT_STREQ(format->value, "0");
  ASSERT_NE(minimum, nullptr);
  ASSERT_NE(maximum, nullptr);
  EXPECT_LT(minimum, maximum);
  EXPECT_EQ(minimum->editor, NB_EDIT_TEXT);
  EXPECT_STREQ(minimum->none, "<none>");
  EXPECT_STREQ(minimum->value, "");

  // A new setting appears by itself, in its own group, with its label and editor, and
  // takes what the dialog sends.
  h_class *cls = class_findbyname(gensym("box"), gensym("number"));
  ASSERT_NE(cls, nullptr);
  h_attr *attr =
      attribute_new("testsetting", gensym("long"), 0, reinterpret_cast<h_method>(get_test_setting),
                    reinterpret_cast<h_method>(set_test_setting));
  ASSERT_EQ(class_addattr(cls, attr), H_ERR_NONE);
  class_attr_addattr_format(cls, "testsetting", "label", gensym("symbol"), 0, "s",
                            gensym("A Test Setting"));
  class_attr_addattr_format(cls, "testsetting", "category", gensym("symbol"), 0, "s",
                            gensym("Testing"));
  class_attr_addattr_format(cls, "testsetting", "style", gensym("symbol"), 0, "s", gensym("onoff"));
  n = host->box_sheet(box, &rows);
  const nb_row *added = nullptr;
  for (int i = 0; i < n; ++i)
    if (std::string(rows[i].name) == "testsetting") added = &rows[i];
  ASSERT_NE(added, nullptr);
  EXPECT_STREQ(added->category, "Testing");
  EXPECT_STREQ(added->label, "A Test Setting");
  EXPECT_EQ(added->editor, NB_EDIT_CHECK);
  const nb_atom on[] = {{NB_LONG, {1}}};
  ASSERT_EQ(host->box_message(box, "testsetting", 1, on, error, sizeof error), 1) << error;
  EXPECT_EQ(test_setting, 1);
  EXPECT_EQ(host->box_setting_changed(box, "testsetting"), 1);
  host->box_free(box);
}

}  // namespace

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: pd_host_test FOLDER\n");
    return 2;
  }
  folder = argv[1];
  return RUN_ALL_TESTS();
}
