// The number box's texts: what it shows in each display format, how typed text is read
// back in each format, round trips between the two, hostile typed input, and the fitted
// float text of boxes too narrow for their whole text.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

#include "tests/number/number_ui.hpp"
#include "tests/number/reading_table.hpp"

namespace {

using numberui::record;
using support::afloat;
using support::along;

class TextTest : public numberui::BoxTest {
 protected:
  h_box *intbox(int32_t format) {
    h_box *b = make("a", "number", {{"format", {along(format)}}});
    return b;
  }
  // Shows N in the box's current format.
  std::string show(h_box *b, int64_t n) {
    send(b, "set", {along(n)});
    return tostring(b);
  }
  // Commits TEXT as typed input and answers the stored value.
  int64_t readlong(h_box *b, const std::string &text) {
    view().commit(b, text);
    return record(b)->value.a_w.w_long;
  }
};

TEST_F(TextTest, integer_formats_show_each_value) {
  const std::string ones64(64, '1');
  const std::string minus9 = std::string(60, '1') + "0111";
  struct Row {
    int64_t value;
    const char *texts[6];
  };
  const Row rows[] = {
      {0, {"0", "0", "11", "0", "C-2", "C-1"}},
      {9, {"9", "9", "22", "1001", "A-2", "A-1"}},
      {60, {"60", "3C", "85", "111100", "C3", "C4"}},
      {63, {"63", "3F", "88", "111111", "D#3", "D#4"}},
      {64, {"64", "40", "91", "1000000", "E3", "E4"}},
      {127, {"127", "7F", "168", "1111111", "G8", "G9"}},
      {128, {"128", "80", "171", "10000000", "+", "+"}},
      {-1, {"-1", "FFFFFFFFFFFFFFFF", "08", ones64.c_str(), "-", "-"}},
      {-9, {"-9", "FFFFFFFFFFFFFFF7", "-18", minus9.c_str(), "-", "-"}},
  };
  for (int32_t format = 0; format < 6; ++format) {
    h_box *b = intbox(format);
    for (const Row &row : rows)
      EXPECT_EQ(show(b, row.value), row.texts[format]) << "format " << format << " " << row.value;
    patcher->remove("a");
  }
}

TEST_F(TextTest, integer_formats_at_the_64_bit_ends) {
  struct Row {
    int32_t format;
    int64_t value;
    std::string text;
  };
  const Row rows[] = {
      {0, INT64_MIN, "-9223372036854775808"},
      {0, INT64_MAX, "9223372036854775807"},
      {1, INT64_MIN, "8000000000000000"},
      {2, 80, "111"},
      // The first number is cut to 16 bits: 8 * 32767 gives 32767 + 1, which wraps.
      {2, 8 * 32767, "-327681"},
      {2, INT64_MAX, "08"},
      {2, INT64_MIN, "11"},
      {3, INT64_MIN, "1" + std::string(63, '0')},
  };
  for (const Row &row : rows) {
    h_box *b = intbox(row.format);
    EXPECT_EQ(show(b, row.value), row.text) << row.format << " " << row.value;
    patcher->remove("a");
  }
}

TEST_F(TextTest, float_format_follows_decimal_places) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    double value;
    const char *texts[4];  // numdecimalplaces 0 to 3
  };
  const Row rows[] = {
      {0.0, {"0.", "0.0", "0.00", "0.000"}},
      {2.0, {"2.", "2.0", "2.00", "2.000"}},
      {0.5, {"0.5", "0.5", "0.50", "0.500"}},
      {0.37, {"0.37", "0.4", "0.37", "0.370"}},
      {1e-7, {"0.", "0.0", "0.00", "0.000"}},
      {-1e-7, {"-0.", "-0.0", "-0.00", "-0.000"}},
      {1e15,
       {"1000000000000000.", "1000000000000000.0", "1000000000000000.00", "1000000000000000.000"}},
      {1e16, {"1.000000E+16", "1.0E+16", "1.00E+16", "1.000E+16"}},
      {-1e16, {"-1.000000E+16", "-1.0E+16", "-1.00E+16", "-1.000E+16"}},
      {inf, {"inf", "inf", "inf", "inf"}},
      {-inf, {"-inf", "-inf", "-inf", "-inf"}},
      {std::nan(""), {"nan", "nan", "nan", "nan"}},
      {-std::nan(""), {"nan", "nan", "nan", "nan"}},
  };
  h_box *b = make("f", "floatbox");
  for (int32_t places = 0; places < 4; ++places) {
    setattr(b, "numdecimalplaces", {along(places)});
    for (const Row &row : rows) {
      send(b, "set", {afloat(row.value)});
      EXPECT_EQ(tostring(b), row.texts[places]) << row.value << " places " << places;
    }
  }
}

TEST_F(TextTest, longest_float_text_is_whole) {
  h_box *b = make("f", "floatbox", {{"numdecimalplaces", {along(52)}}});
  send(b, "set", {afloat(-9999999999999998.0)});
  const std::string text = tostring(b);
  EXPECT_EQ(text.size(), 70u);
  EXPECT_EQ(text.substr(0, 18), "-9999999999999998.");
}

// The texts are documented as the C formats write them; the box writes them without
// printf, so every value is checked against snprintf of the documented format: random bit
// patterns, numbers of every length, and the ends of each range, in float mode with every
// number of decimal places.
TEST_F(TextTest, texts_are_those_of_the_documented_c_formats) {
  std::mt19937_64 rng(15);
  std::vector<int64_t> longs = {0,
                                1,
                                -1,
                                7,
                                8,
                                -8,
                                INT64_MIN,
                                INT64_MAX,
                                INT64_MIN + 1,
                                INT64_MAX - 1,
                                8 * 32767,
                                -8 * 32768,
                                -8 * 32768 - 1};
  for (int i = 0; i < 300; ++i) {
    const auto n = static_cast<int64_t>(rng() >> (rng() % 64));
    longs.push_back(i % 2 ? n : -n);
  }
  auto c_text = [](int32_t format, int64_t v) {
    char t[64];
    if (format == 0) std::snprintf(t, sizeof t, "%lld", static_cast<long long>(v));
    if (format == 1) std::snprintf(t, sizeof t, "%llX", static_cast<unsigned long long>(v));
    if (format == 2) {
      // (value >> 3) + 1 cut to 16 bits (the shift's sign bits fall outside them), then
      // the last three bits + 1
      const auto first = static_cast<uint16_t>((static_cast<uint64_t>(v) >> 3) + 1);
      std::snprintf(t, sizeof t, "%d%d", static_cast<int>(static_cast<int16_t>(first)),
                    static_cast<int>(v & 7) + 1);
    }
    return std::string(t);
  };
  for (int32_t format : {0, 1, 2}) {
    h_box *b = intbox(format);
    for (int64_t v : longs) ASSERT_EQ(show(b, v), c_text(format, v)) << format << " " << v;
    patcher->remove("a");
  }

  const double big = 1e16;
  std::vector<double> floats = {
      0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.125, 0.375, 1e-7, -1e-7, 5e-324, -5e-324,
      2.2250738585072014e-308, 1.7976931348623157e308, -1.7976931348623157e308, big, -big,
      std::nextafter(big, 0.0), -std::nextafter(big, 0.0), 9999999999999998.0, 0.1, 1e15,
      // carries into the whole part, the largest fractions, tiny ones
      0.9999995, 9.9999995, 99.5, -0.5, 9007199254740991.5, 4503599627370495.5, 1e-30, -1e-300};
  for (int i = 0; i < 200; ++i) {
    const uint64_t bits = rng();
    double f;
    std::memcpy(&f, &bits, sizeof f);
    if (std::isfinite(f)) floats.push_back(f);
    const auto n = static_cast<int64_t>(rng() >> (rng() % 64));
    floats.push_back(static_cast<double>(n) / static_cast<double>(uint64_t{1} << (rng() % 40)));
  }
  auto c_float = [](double v, int32_t places) {
    char t[512];
    const bool e = std::fabs(v) >= 1e16;
    if (places == 0) {
      std::snprintf(t, sizeof t, e ? "%E" : "%f", v);
      std::string s = t;
      // with no places set, trailing zeros go, the point stays
      if (!e) s.erase(s.find_last_not_of('0') + 1);
      return s;
    }
    std::snprintf(t, sizeof t, e ? "%.*E" : "%.*f", static_cast<int>(places), v);
    return std::string(t);
  };
  h_box *f = make("f", "floatbox");
  for (int32_t places = 0; places <= 52; ++places) {
    setattr(f, "numdecimalplaces", {along(places)});
    for (double v : floats) {
      send(f, "set", {afloat(v)});
      ASSERT_EQ(tostring(f), c_float(v, places)) << std::hexfloat << v << " places " << places;
    }
  }
}

TEST_F(TextTest, tostring_never_writes_past_the_size_it_is_given) {
  h_box *b = intbox(3);
  send(b, "set", {along(-1)});
  char text[16];
  std::memset(text, 'x', sizeof text);
  object_method_imp(b, gensym("tostring"), text, reinterpret_cast<void *>(intptr_t{8}), nullptr,
                    nullptr);
  EXPECT_STREQ(text, "1111111");
  EXPECT_EQ(text[8], 'x');
}

TEST_F(TextTest, typed_text_reads_by_format) {
  for (const reading::Row &row : reading::kIntegerRows) {
    h_box *b = intbox(row.format);
    send(b, "set", {along(777)});
    EXPECT_EQ(readlong(b, row.text), row.value) << row.format << " '" << row.text << "'";
    patcher->remove("a");
  }
}

TEST_F(TextTest, typed_float_text_reads_as_c_literal) {
  struct Row {
    const char *text;
    double value;
  };
  const Row rows[] = {{"-2.5", -2.5}, {"5e1", 50.0}, {"abc", 0.0}, {"", 0.0}, {" 1.5x", 1.5}};
  h_box *b = make("f", "floatbox");
  for (const Row &row : rows) {
    send(b, "set", {afloat(7.0)});
    view().commit(b, row.text);
    EXPECT_EQ(record(b)->value.a_w.w_float, row.value) << row.text;
  }
}

TEST_F(TextTest, typed_text_is_clipped_and_output) {
  h_box *b = make("a", "number", {{"maximum", {along(100)}}});
  forget();
  EXPECT_EQ(readlong(b, "250"), 100);
  EXPECT_EQ(sent, (std::vector<std::string>{"0: int 100"}));
  EXPECT_EQ(shown(b), "100");
}

TEST_F(TextTest, digit_runs_wrap_modulo_2_to_the_64) {
  h_box *b = intbox(3);
  EXPECT_EQ(readlong(b, std::string(64, '1')), -1);
  EXPECT_EQ(readlong(b, std::string(200, '1')), -1);
  EXPECT_EQ(readlong(b, "1" + std::string(64, '0')), 0);
  patcher->remove("a");
  b = intbox(2);
  EXPECT_EQ(readlong(b, std::string(30, '8')), -1);
  EXPECT_EQ(readlong(b, "2" + std::string(21, '1')), INT64_MIN);
  EXPECT_EQ(readlong(b, "-2" + std::string(21, '1')), INT64_MIN);
}

// A second minus before a number too large for 64 bits read as the most negative number:
// "--9223372036854775808" gave -9223372036854775808 in Decimal and the MIDI formats, though
// "--5" reads as 5. Both signs apply before the number stops at an end of the range.
TEST_F(TextTest, second_minus_before_a_huge_number_gives_the_largest_not_the_most_negative) {
  const struct {
    const char *text;
    int64_t value;
  } rows[] = {
      {"--9223372036854775808", INT64_MAX},
      {"--99999999999999999999", INT64_MAX},
      {"--9223372036854775807", INT64_MAX},
      {"--5", 5},
      {"-+9223372036854775808", INT64_MIN},
      {"-+99999999999999999999", INT64_MIN},
      {"- 9223372036854775809", INT64_MIN},
      {"-\t-9223372036854775809", INT64_MAX},
      {"-- 5", 0},
      {"99999999999999999999", INT64_MAX},
      {" -99999999999999999999", INT64_MIN},
  };
  for (int32_t format : {0, 4, 5}) {
    h_box *b = intbox(format);
    for (const auto &row : rows)
      EXPECT_EQ(readlong(b, row.text), row.value) << "format " << format << " '" << row.text << "'";
    patcher->remove("a");
  }
}

TEST_F(TextTest, decimal_hex_and_binary_read_back_every_value) {
  std::mt19937_64 rng(20240611);
  std::vector<int64_t> values = {0, 1, -1, INT64_MIN, INT64_MAX, INT64_MIN + 1, INT64_MAX - 1};
  for (int i = 0; i < 300; ++i) values.push_back(static_cast<int64_t>(rng()));
  for (int i = 0; i < 100; ++i) values.push_back(static_cast<int64_t>(rng() >> (rng() % 64)));
  for (int32_t format : {0, 1, 3}) {
    h_box *b = intbox(format);
    for (int64_t v : values) {
      const std::string text = show(b, v);
      send(b, "set", {along(0)});
      ASSERT_EQ(readlong(b, text), v) << "format " << format << " text " << text;
    }
    patcher->remove("a");
  }
}

TEST_F(TextTest, roland_octal_reads_back_0_to_63) {
  h_box *b = intbox(2);
  for (int64_t v = 0; v < 64; ++v) {
    const std::string text = show(b, v);
    send(b, "set", {along(-100)});
    EXPECT_EQ(readlong(b, text), v) << text;
  }
  // Beyond that range the display does not read back.
  EXPECT_EQ(readlong(b, show(b, 64)), 0);
  EXPECT_EQ(readlong(b, show(b, -1)), 7);
}

TEST_F(TextTest, midi_formats_read_back_0_to_127) {
  for (int32_t format : {4, 5}) {
    h_box *b = intbox(format);
    for (int64_t v = 0; v < 128; ++v) {
      const std::string text = show(b, v);
      send(b, "set", {along(-100)});
      EXPECT_EQ(readlong(b, text), v) << text;
    }
    EXPECT_EQ(readlong(b, show(b, 128)), 0);
    EXPECT_EQ(readlong(b, show(b, -3)), 0);
    patcher->remove("a");
  }
}

// Whatever the user types or pastes is read without a crash (the sanitizer build
// checks the reading for out-of-bounds access and undefined arithmetic).
TEST_F(TextTest, hostile_typed_text_is_read_safely) {
  std::mt19937 rng(7);
  std::vector<std::string> texts = {"-",
                                    "--",
                                    "+",
                                    "-+-",
                                    "#",
                                    "C#-",
                                    "C#-\xff",
                                    "\xc3\xa9\xc3\xa8",
                                    "\x80",
                                    "\xff\xfe",
                                    std::string(5000, '9'),
                                    "-" + std::string(5000, '9'),
                                    std::string(5000, 'f'),
                                    "0x" + std::string(300, 'F'),
                                    std::string(4000, '8'),
                                    "1e999999",
                                    "-1e-999999",
                                    "nan(123)",
                                    "infinity",
                                    std::string(3000, '.')};
  for (int i = 0; i < 200; ++i) {
    std::string s(rng() % 40, ' ');
    for (char &c : s) c = static_cast<char>(1 + rng() % 255);
    texts.push_back(s);
  }
  for (int32_t format = 0; format < 7; ++format) {
    h_box *b = format == 6 ? make("a", "floatbox") : intbox(format);
    for (const std::string &text : texts) {
      view().commit(b, text);
      EXPECT_FALSE(tostring(b).empty());
    }
    patcher->remove("a");
  }
}

// ---- Fitted float text --------------------------------------------------------

// Float boxes without the triangle (text margins 4 all round) whose text area is
// just wide enough for the first N characters of a text.
class FloatLayoutTest : public numberui::BoxTest {
 protected:
  double measure(const std::string &text) {
    h_font *font = jfont_create("DejaVu Sans", JFONT_SLANT_NORMAL, JFONT_WEIGHT_NORMAL, 12);
    double w = 0, h = 0;
    jfont_text_measure(font, text.c_str(), &w, &h);
    jfont_destroy(font);
    return w;
  }
  // A box showing VALUE whose text area holds the first N characters of FULL.
  h_box *narrow(double value, const std::string &full, size_t n, int32_t places = 0) {
    const double area = measure(full.substr(0, n)) + 0.5;
    h_box *b = make("f", "floatbox",
                    {{"patching_rect", {afloat(10), afloat(10), afloat(area + 8), afloat(24)}},
                     {"triangle", {along(0)}},
                     {"fontname", {support::asym("DejaVu Sans")}},
                     {"fontsize", {afloat(12)}},
                     {"numdecimalplaces", {along(places)}}});
    send(b, "set", {afloat(value)});
    return b;
  }
};

// What a box shows for the text it lays out: that text, or, where that text is still
// wider than the box, the host's ellipsis after as much of it as fits.
::testing::AssertionResult shows_laid_out(const std::string &shown, const std::string &text) {
  static const std::string ellipsis = "\xe2\x80\xa6";
  if (shown == text) return ::testing::AssertionSuccess();
  if (shown.size() >= ellipsis.size() && shown.ends_with(ellipsis) &&
      text.starts_with(shown.substr(0, shown.size() - ellipsis.size())) &&
      shown.size() - ellipsis.size() < text.size())
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "shows '" << shown << "' for '" << text << "'";
}

TEST_F(FloatLayoutTest, narrow_boxes_shorten_their_text) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    double value;
    int32_t places;
    const char *full;  // the text the box would show with room enough
    size_t fitting;    // how many of its characters the box has room for
    const char *text;  // what the box lays out instead
  };
  const Row rows[] = {
      {123.456789, 0, "123.456789", 7, "123.457"},  // fewer decimals, rounded
      {8.25, 0, "8.25", 2, "8."},                   // the point is the last to fit
      {12.75, 0, "12.75", 3, "13."},
      {98.5, 0, "98.5", 2, "9..."},  // the whole part does not fit
      {9.75, 0, "9.75", 2, "10."},   // carrying makes it longer
      {9.96, 0, "9.96", 3, "10.0"},
      {2.5, 0, "2.5", 2, "2."},  // a half rounds to the even neighbour
      {3.5, 0, "3.5", 2, "4."},
      {3.14159, 2, "3.14", 4, "3.14"},  // fits with decimals set
      {3.14159, 3, "3.142", 4, "3.14"},
      {1.5, 0, "1.5", 3, "1.5"},  // fits whole
      {inf, 0, "inf", 2, "in"},   // cut without dots
      {-inf, 0, "-inf", 3, "-in"},
      {std::nan(""), 0, "nan", 1, "n"},
      {1.5e17, 0, "1.500000E+17", 6, "1.500..."},  // exponent texts are cut
      {1.5e17, 0, "1.500000E+17", 12, "1.500000E+17"},
      {1.5e17, 2, "1.50E+17", 8, "1.50E+17"},      // shown whole when it fits
      {1.5e17, 2, "1.50E+17+++", 11, "1.50E+17"},  // and with room to spare
      {1.5e17, 2, "1.50E+17", 5, "1.50..."},
  };
  for (const Row &row : rows) {
    h_box *b = narrow(row.value, row.full, row.fitting, row.places);
    EXPECT_TRUE(shows_laid_out(shown(b), row.text)) << row.full << " with " << row.fitting;
    patcher->remove("f");
  }
}

TEST_F(FloatLayoutTest, no_room_at_all_leaves_only_dots) {
  h_box *b = make("f", "floatbox",
                  {{"patching_rect", {afloat(0), afloat(0), afloat(8.2), afloat(24)}},
                   {"triangle", {along(0)}}});
  send(b, "set", {afloat(12.5)});
  EXPECT_TRUE(shows_laid_out(shown(b), "..."));
}

TEST_F(FloatLayoutTest, box_without_area_draws_no_text) {
  h_box *b =
      make("f", "floatbox", {{"patching_rect", {afloat(0), afloat(0), afloat(0), afloat(24)}}});
  send(b, "set", {afloat(2.5)});
  EXPECT_EQ(shown(b), "");
  // An integer box's text is its text field's, drawn whatever the layout.
  h_box *i = make("i", "number");
  send(i, "set", {along(5)});
  EXPECT_EQ(shown(i), "5");
}

}  // namespace
