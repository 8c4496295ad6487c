// Regression tests for faults the fuzz targets found: each test is named after what
// broke and drives the real plug-in through the real host with the input that broke it.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "number/number.h"
#include "patcher/patcher_file.hpp"
#include "script/runner.hpp"
#include "tests/support/support.hpp"

namespace {

using support::afloat;
using support::along;

const t_number *record(h_box *box) {
  return reinterpret_cast<const t_number *>(box);
}

class Regression : public support::PluginTest {};

// Creation decided the mode from the saved "format" as given, while applying the
// attribute clipped it to 6: a number box came out in integer mode with format 6. Its
// limits must be floats too, or saving and opening the box again changes them.
TEST_F(Regression, saved_format_above_six_makes_a_float_box) {
  for (const h_atom format : {along(7), along(516565359857998747), afloat(9.5), afloat(7.3e223)}) {
    h_box *b = make("x", "number", {{"maximum", {afloat(5.5)}}, {"format", {format}}});
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(record(b)->format, 6);
    EXPECT_NE(record(b)->isfloat, 0u);
    EXPECT_EQ(record(b)->value.a_type, ATOM_FLOAT);
    EXPECT_EQ(record(b)->maximum.a_type, ATOM_FLOAT);
    EXPECT_EQ(record(b)->maximum.a_w.w_float, 5.5);
    patcher->remove("x");
  }
}

// A press on a float box holding a NaN or an infinity restarts the value from 0, which
// was written without clipping: with a minimum of 5 the box held and sent 0.
TEST_F(Regression, press_on_nan_or_infinite_float_restarts_within_limits) {
  for (const double start :
       {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    h_box *b = make("x", "floatbox", {{"minimum", {afloat(5)}}, {"outputonclick", {along(1)}}});
    ASSERT_NE(b, nullptr);
    std::vector<double> sent;
    host::Listener l;
    l.outlet = [&](h_box *, int, h_symbol *, int64_t ac, const h_atom *av) {
      if (ac == 1) sent.push_back(atom_getfloat(av));
    };
    host::set_listener(l);
    h_atom a = afloat(start);
    std::string error;
    ASSERT_TRUE(host::send_message(b, gensym("set"), 1, &a, error)) << error;
    patcher->current_view().mouse_down(b, {20, 12}, 0);
    patcher->current_view().mouse_up(b, {20, 12}, 0);
    host::set_listener({});
    EXPECT_EQ(record(b)->value.a_w.w_float, 5.0) << start;
    EXPECT_EQ(sent, std::vector<double>{5.0}) << start;
    patcher->remove("x");
  }
}

// A box given an absurd size made a paint ask for a picture of gigabytes; the picture
// is now cut down to a bounded size (at most 128 MB of pixels), and the box still paints.
TEST_F(Regression, box_of_absurd_size_paints_into_a_bounded_picture) {
  for (const h_atom height : {afloat(24), afloat(4.4e18)}) {
    h_box *b =
        make("x", "number", {{"patching_rect", {afloat(0), afloat(0), afloat(1e15), height}}});
    ASSERT_NE(b, nullptr);
    cairo_surface_t *s = patcher->current_view().paint_box(b, 2);
    ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
    const int64_t w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    EXPECT_GT(w, 1000);
    EXPECT_LE(w * h * 4, int64_t{128} << 20);
    cairo_surface_destroy(s);
    patcher->remove("x");
  }
}

// A patcher file holding a number too large for a double made the JSON reader throw an
// error that was not caught, which ended the program.
TEST_F(Regression, patcher_file_with_a_number_beyond_double_is_refused) {
  std::string error;
  EXPECT_FALSE(boxhost::load_patcher(
      R"({"boxes":[{"id":"a","class":"number","attributes":{"maximum":[1e400]}}],"lines":[]})",
      "big.json", *patcher, error));
  EXPECT_NE(error.find("big.json"), std::string::npos) << error;
  EXPECT_NE(error.find("1e400"), std::string::npos) << error;
}

// Bad input of every kind gives a clear error naming what is wrong, and loses nothing:
// the patcher keeps its box and the box its value.
TEST_F(Regression, bad_input_is_refused_and_loses_nothing) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("regression-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::pair<const char *, const char *> files[] = {
      {"cut.json", R"({"boxes":[{"id":"b","class":"number","attributes":{"patching_rect":[20,)"},
      {"big.json", R"({"boxes":[{"id":"b","class":"number","attributes":{"maximum":[1e400]}}]})"},
      {"notjson.json", "boxes: b\n"},
      {"plugin.so", "this is not a plug-in\n"}};
  for (const auto &[name, text] : files) std::ofstream(dir / name) << text;

  std::ostringstream out, err;
  boxhost::Runner runner(out, err);
  ASSERT_TRUE(runner.run_line("new a number @maximum 100"));
  ASSERT_TRUE(runner.run_line("send a 42"));
  const struct {
    std::string line;
    const char *message;  // a part of the error report
  } cases[] = {
      {"open " + (dir / "cut.json").string(), "cut.json"},
      {"open " + (dir / "big.json").string(), "big.json"},
      {"open " + (dir / "notjson.json").string(), "notjson.json"},
      {"open " + (dir / "missing.json").string(), "missing.json"},
      {"mouse a down left 5", "must be a number"},
      {"rect a 0 0 wide 24", "must be a number"},
      {"key a nonsense", "KEY"},
      {"send a", "send"},
      {"attr a frobnicate 1", "frobnicate"},
      {"send nobody 5", "nobody"},
      {"connect a 0 nobody", "nobody"},
  };
  for (const auto &c : cases) {
    err.str("");
    EXPECT_FALSE(runner.run_line(c.line)) << c.line;
    EXPECT_NE(err.str().find("boxhost: "), std::string::npos) << c.line << ": " << err.str();
    EXPECT_NE(err.str().find(c.message), std::string::npos) << c.line << ": " << err.str();
    h_box *a = runner.patcher().find("a");
    ASSERT_NE(a, nullptr) << c.line;
    EXPECT_EQ(record(a)->value.a_w.w_long, 42) << c.line;
  }

  std::string error;
  EXPECT_FALSE(host::load_plugin((dir / "plugin.so").string(), error));
  EXPECT_NE(error.find("plugin.so"), std::string::npos) << error;
  std::filesystem::remove_all(dir);
}

}  // namespace
