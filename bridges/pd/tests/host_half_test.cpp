// The host half of the Pd external, loaded and driven as the Pd half drives it, with the
// calls back recorded instead of Pd's outlets. A double-precision Pd hands the host half
// the same doubles a single-precision one does, only more of them exact: whole numbers
// up to 2^53 must come back from an integer box unchanged. Usage: pd_host_test FOLDER
// (the folder holding number_host.so and number.so).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge.h"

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
void send_bang(void *, int) {}
void send_message(void *, int, const char *, int, const nb_atom *) {}
void redraw(void *) {}

const nb_host *open_host() {
  static const nb_host *host = [] {
    void *module = dlopen((folder + "/number_host.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) return static_cast<const nb_host *>(nullptr);
    auto open = reinterpret_cast<nb_host_open_fn>(dlsym(module, NB_HOST_OPEN));
    static const nb_pd_calls calls = {send_number, send_bang, send_message, redraw};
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
  for (double v : cases) {
    sent.clear();
    host->box_number(box, v);
    ASSERT_EQ(sent.size(), 1u) << v;
    EXPECT_EQ(sent[0].outlet, 0);
    EXPECT_EQ(sent[0].value, v);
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
