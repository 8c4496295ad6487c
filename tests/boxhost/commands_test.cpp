// boxhost: how it prints atoms, how its commands report faults (through a Runner with
// captured streams), patcher files, and the program's options and exit statuses (the
// built executable, run as a child process).
//
// Sections: printing atoms; commands through a Runner (patcher files among them); the
// program.
#include <cairo.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "patcher/document.hpp"
#include "patcher/patcher_file.hpp"
#include "script/reference.hpp"
#include "script/runner.hpp"
#include "script/words.hpp"
#include "tests/support/support.hpp"

namespace {

// ---- printing atoms -----------------------------------------------------------------

TEST(BoxhostAtoms, prints_floats_in_the_shortest_text_that_reads_back) {
  const std::pair<double, const char *> cases[] = {
      {3.0, "3.0"},
      {0.1 * 0.1, "0.010000000000000002"},
      {1e16, "1e+16"},
      {-0.0, "-0.0"},
      {0.5, "0.5"},
      {-2.75, "-2.75"},
      {1e-7, "1e-07"},
      {100.0, "100.0"},
      {1152921504606846976.0, "1152921504606846976.0"},
      {1000.0, "1000.0"},
      {1e-6, "1e-06"},
      {HUGE_VAL, "inf"},
      {-HUGE_VAL, "-inf"},
      {std::nan(""), "nan"},
      {-std::nan(""), "nan"},
  };
  for (const auto &[value, text] : cases) EXPECT_EQ(host::float_text(value), text) << text;
}

TEST(BoxhostAtoms, random_doubles_read_back_bit_for_bit) {
  host::init();
  std::mt19937_64 random(20240611);
  for (int i = 0; i < 20000; ++i) {
    uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    std::string text = host::float_text(value);
    h_atom atom = host::word_atom(host::Word{text, false});
    ASSERT_EQ(atom.a_type, ATOM_FLOAT) << text;
    if (std::isnan(value)) {
      EXPECT_TRUE(std::isnan(atom.a_w.w_float)) << text;
    } else {
      uint64_t back;
      std::memcpy(&back, &atom.a_w.w_float, sizeof back);
      EXPECT_EQ(back, bits) << text;
    }
  }
}

TEST(BoxhostAtoms, quotes_exactly_the_symbols_that_would_not_read_back) {
  host::init();
  const std::pair<const char *, const char *> cases[] = {
      {"", "\"\""},
      {"a b", "\"a b\""},
      {"tab\there", "\"tab\there\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"back\\slash \"", "\"back\\\\slash \\\"\""},
      {"#x", "\"#x\""},
      {"x#", "\"x#\""},
      {"5", "\"5\""},
      {"-2.5", "\"-2.5\""},
      {"1e3", "\"1e3\""},
      {"inf", "\"inf\""},
      {"nan", "\"nan\""},
      {"abc", "abc"},
      {"<none>", "<none>"},
      {"a\\b", "a\\b"},
      {"-", "-"},
      {"1.2.3", "1.2.3"},
      {"99999999999999999999", "99999999999999999999"},  // no long, no float: a symbol
  };
  for (const auto &[symbol, text] : cases) {
    EXPECT_EQ(host::symbol_text(symbol), text) << symbol;
    // Whatever the form, it reads back as one word, the same symbol.
    std::vector<host::Word> words;
    std::string error;
    ASSERT_TRUE(host::split_words(host::symbol_text(symbol), words, error)) << error;
    ASSERT_EQ(words.size(), 1u) << symbol;
    h_atom atom = host::word_atom(words[0]);
    ASSERT_EQ(atom.a_type, ATOM_SYM) << symbol;
    EXPECT_STREQ(atom.a_w.w_sym->s_name, symbol);
  }
}

// ---- commands through a Runner ----------------------------------------------------------

class BoxhostRunner : public ::testing::Test {
 protected:
  void SetUp() override {
    support::load_number_plugin();
    runner = std::make_unique<boxhost::Runner>(out, err);
    runner->set_location("t.bh", 1);
  }
  void TearDown() override { runner.reset(); }

  // Runs LINES; answers whether every one succeeded.
  bool run(std::initializer_list<const char *> lines) {
    bool ok = true;
    for (const char *line : lines) ok = runner->run_line(line) && ok;
    return ok;
  }
  std::string take_out() {
    std::string s = out.str();
    out.str("");
    return s;
  }
  std::string take_err() {
    std::string s = err.str();
    err.str("");
    return s;
  }

  std::ostringstream out, err;
  std::unique_ptr<boxhost::Runner> runner;
};

TEST_F(BoxhostRunner, reports_each_fault_with_its_location_and_changes_nothing) {
  ASSERT_TRUE(run({"new a number"}));
  const std::pair<const char *, const char *> cases[] = {
      {"frob 1", "unknown command 'frob'"},
      {"send x 1", "no box 'x'"},
      {"attr a foo 1", "a has no attribute 'foo'"},
      {"get a foo", "a has no attribute 'foo'"},
      {"mouse a down x 1", "mouse: X must be a number"},
      {"mouse a down 1 inf", "mouse: Y must be a number"},
      {"mouse a down 1 1 hyper",
       "mouse: unknown modifier 'hyper' (cmd, shift, ctrl, alt or a number)"},
      {"mouse a press 1 1", "mouse: expected down, drag or up, got 'press'"},
      {"echo \"abc", "unterminated quote"},
      {"send a frob", "a: no method frob"},
      {"send a paint", "a: paint is not a message"},
      {"new a number", "box 'a' exists"},
      {"new b frob", "unknown class 'frob'"},
      {"new b number maximum 5", "new: expected @NAME, got maximum"},
      {"new none number", "'none' cannot be a box id"},
      {"free", "usage: free ID"},
      {"connect a x a", "connect: OUTLET must be a whole number"},
      {"key a xyz", "key: KEY must be one character or a key name, got 'xyz'"},
      {"preset store 0", "preset: SLOT must be 1 or more"},
      {"preset keep 1", "preset: expected store, recall or show, got 'keep'"},
      {"png a out.png 0", "png: SCALE must be more than 0 and at most 16"},
      {"assist a side 0", "assist: expected inlet or outlet, got 'side'"},
      {"view 0", "view: N must be 1 or more"},
      {"methods frob", "unknown class 'frob'"},
      {"meta number frob", "number has no attribute 'frob'"},
  };
  for (const auto &[line, message] : cases) {
    EXPECT_FALSE(runner->run_line(line)) << line;
    EXPECT_EQ(take_err(), std::string("boxhost: t.bh:1: ") + message + "\n") << line;
  }
  EXPECT_EQ(take_out(), "");
  // None of the failed "new" commands made a box.
  EXPECT_EQ(runner->patcher().boxes().size(), 1u);
}

TEST_F(BoxhostRunner, run_stream_numbers_lines_and_goes_on_after_a_failure) {
  std::istringstream script("echo one\n\n# a comment\nfrob\necho two # trailing comment\n");
  EXPECT_FALSE(runner->run_stream(script, "s.bh"));
  EXPECT_EQ(take_out(), "one\ntwo\n");
  EXPECT_EQ(take_err(), "boxhost: s.bh:4: unknown command 'frob'\n");
}

TEST_F(BoxhostRunner, echo_prints_each_word_as_its_atom) {
  ASSERT_TRUE(run({"echo 3 3. .5 -0.0 1e16 +7 \"5\" \"\" \"a b\" x\\y \"q\\\"\" inf"}));
  EXPECT_EQ(take_out(), "3 3.0 0.5 -0.0 1e+16 7 \"5\" \"\" \"a b\" x\\y \"q\\\"\" inf\n");
}

TEST_F(BoxhostRunner, numbers_sent_alone_are_int_and_float_messages) {
  ASSERT_TRUE(run({"new a number", "new f floatbox", "send a 5", "send a 2.7", "send f 2",
                   "send f \"int\" 4"}));
  EXPECT_EQ(take_out(), "a.0: int 5\na.0: int 2\nf.0: float 2.0\nf.0: float 4.0\n");
}

// A patcher through a file and back: boxes, classes, saved attributes and cords, message
// boxes and comments among them.
TEST_F(BoxhostRunner, save_then_open_restores_boxes_attributes_and_cords) {
  char dir[] = "/tmp/boxhost_test_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/p.json";
  ASSERT_TRUE(run({"new a number @maximum 100 @format 1", "new f floatbox @numdecimalplaces 2",
                   "connect a 0 f", "new m message @text set \"two words\" 3.0",
                   "new c comment @text \"a, b  and c\" @patching_rect 80 0 60 0"}));
  std::string error;
  ASSERT_TRUE(runner->document().save(path, error)) << error;
  ASSERT_TRUE(run({"clear"}));
  ASSERT_TRUE(runner->document().open(path, error)) << error;
  take_out();
  ASSERT_TRUE(run({"send a 250", "get a format", "get f numdecimalplaces", "tostring f",
                   "get m text", "get c text", "rect c 80 0 60 0"}));
  EXPECT_EQ(take_out(),
            "a.0: int 100\nf.0: float 100.0\na format 1\nf numdecimalplaces 2\n"
            "f tostring \"100.00\"\nm text set \"two words\" 3.0\nc text \"a, b  and c\"\n"
            "c rect 80.0 0.0 60.0 32.0\n");
  // Saving the reopened patcher gives the same file.
  std::ifstream in(path);
  std::stringstream saved;
  saved << in.rdbuf();
  std::string again;
  ASSERT_TRUE(boxhost::patcher_json(runner->patcher(), again, error)) << error;
  EXPECT_EQ(again, saved.str());
  unlink(path.c_str());
  rmdir(dir);
}

// A message, comment or uncreated box given another font or rectangle kept its old
// rectangle while opening the saved file refitted it, so save, open and save differed
// (and a box brought back by undo changed size). Every text box, after every kind of
// change, reopens and comes back by undo at the rectangle it had, and saves the same.
TEST_F(BoxhostRunner, text_boxes_reopen_and_come_back_by_undo_at_the_size_they_had) {
  const char *classes[] = {"message", "comment", "uncreated"};
  const char *longest =
      "\"a fairly long text that a comment wraps over several lines, longer than the widest a "
      "comment grows by itself\"";
  const char *texts[] = {"\"\"", "hi", "set 42", longest};
  const char *widths[] = {"0", "120", "5"};
  const char *changes[] = {"fontsize 40",
                           "fontsize 5",
                           "fontface 1",
                           "fontface 3",
                           "fontname \"DejaVu Serif\"",
                           "patching_rect 10 20 0 0",
                           "patching_rect 10 20 5 5",
                           "patching_rect 10 20 37 3",
                           "patching_rect 10 20 300 90",
                           "patching_rect 10 20 1000 1"};
  auto rect_of = [&] {
    take_out();
    EXPECT_TRUE(run({"get c patching_rect"}));
    return take_out();
  };
  for (const char *cls : classes) {
    for (const char *text : texts) {
      for (const char *width : widths) {
        for (const char *change : changes) {
          const std::string made = std::string("new c ") + cls + " @text " + text +
                                   " @patching_rect 10 20 " + width + " 0";
          const std::string changed = std::string("attr c ") + change;
          const std::string where = made + " | " + changed;
          ASSERT_TRUE(run({"clear"}));
          ASSERT_TRUE(runner->run_line(made)) << where << take_err();
          ASSERT_TRUE(runner->run_line(changed)) << where << take_err();
          const std::string rect = rect_of();
          std::string saved, again, error;
          ASSERT_TRUE(boxhost::patcher_json(runner->patcher(), saved, error)) << error;
          // Opened again.
          host::Patcher reopened;
          ASSERT_TRUE(boxhost::load_patcher(saved, "f.json", reopened, error)) << error;
          ASSERT_TRUE(boxhost::patcher_json(reopened, again, error)) << error;
          EXPECT_EQ(again, saved) << where;
          // Brought back by undo.
          ASSERT_TRUE(run({"free c", "undo"})) << where;
          EXPECT_EQ(rect_of(), rect) << where;
          ASSERT_TRUE(boxhost::patcher_json(runner->patcher(), again, error)) << error;
          EXPECT_EQ(again, saved) << where;
        }
      }
    }
  }
}

// A message box that takes its width from its text follows each new text, however often
// it changes; one given a width keeps it, but never gets narrower than its text, nor does
// an object box.
TEST_F(BoxhostRunner, text_boxes_follow_their_text_and_are_never_narrower_than_it) {
  auto width_of = [&](const std::string &box) {
    take_out();
    EXPECT_TRUE(runner->run_line("get " + box + " patching_rect"));
    std::istringstream words(take_out());
    std::string id, name;
    double x = 0, y = 0, w = -1;
    words >> id >> name >> x >> y >> w;
    return w;
  };
  ASSERT_TRUE(run({"new m message @text a", "new n message @text a @patching_rect 0 40 200 0"}));
  const double narrow = width_of("m");
  ASSERT_TRUE(run({"send m set \"a much longer text than the first\""}));
  const double wide = width_of("m");
  EXPECT_GT(wide, narrow);
  ASSERT_TRUE(run({"send m set a"}));
  EXPECT_EQ(width_of("m"), narrow);
  ASSERT_TRUE(run({"send m set \"a much longer text than the first\""}));
  EXPECT_EQ(width_of("m"), wide);
  // A width of its own: kept, or widened to the text, for a message and an object box.
  EXPECT_EQ(width_of("n"), 200);
  const std::string text = " @text \"a much longer text than the first\"";
  for (const std::string cls : {"message", "uncreated"}) {
    ASSERT_TRUE(runner->run_line("new fit" + cls + " " + cls + text));
    ASSERT_TRUE(runner->run_line("new own" + cls + " " + cls + text));
    ASSERT_TRUE(runner->run_line("attr own" + cls + " patching_rect 0 80 5 0"));
    EXPECT_EQ(width_of("own" + cls), width_of("fit" + cls)) << cls;
  }
}

// A drag in the inspector or arrow keys held down change an attribute many times: while
// the changes merge they are one step, which the first undo takes back whole; sealing, or
// another attribute, starts a new step.
TEST_F(BoxhostRunner, merging_changes_of_one_attribute_are_one_step_until_sealed) {
  ASSERT_TRUE(run({"new a number @triscale 1.0"}));
  h_box *a = runner->patcher().find("a");
  boxhost::EditHistory &edits = runner->document().edits();
  std::string error;
  const auto drag = [&](double to) {
    boxhost::EditHistory::Group group(edits, "Change Triangle Scale Factor", true);
    ASSERT_TRUE(runner->document().set_attr(a, gensym("triscale"), {host::float_atom(to)}, error))
        << error;
  };
  for (double v : {1.2, 1.4, 1.6}) drag(v);
  EXPECT_EQ(edits.depth(), 2u);  // the box, and the drag
  EXPECT_EQ(edits.undo_label(), "Change Triangle Scale Factor");
  edits.seal();
  drag(1.8);
  EXPECT_EQ(edits.depth(), 3u);
  ASSERT_TRUE(run({"attr a triangle 0", "undo", "undo", "get a triscale", "undo", "get a triscale",
                   "redo", "get a triscale"}));
  EXPECT_EQ(take_out(), "a triscale 1.6\na triscale 1.0\na triscale 1.6\n");
}

// What counts as a change for the history is what a file or the text of the value tells
// apart: 0.0 and -0.0 differ, a NaN is the same as a NaN. Merging joins changes of one
// attribute only, and the oldest steps go beyond the thousandth.
TEST_F(BoxhostRunner, history_steps_are_the_changes_a_file_tells_apart) {
  ASSERT_TRUE(run({"new f floatbox @minimum 0.0"}));
  boxhost::EditHistory &edits = runner->document().edits();
  const size_t made = edits.depth();
  ASSERT_TRUE(run({"attr f minimum -0.0"}));
  EXPECT_EQ(edits.depth(), made + 1);
  ASSERT_TRUE(run({"attr f minimum nan", "attr f minimum nan"}));
  EXPECT_EQ(edits.depth(), made + 2);
  take_out();
  ASSERT_TRUE(run({"undo", "get f minimum", "undo", "get f minimum"}));
  EXPECT_EQ(take_out(), "f minimum -0.0\nf minimum 0.0\n");

  // Two merging changes of different attributes are two steps.
  h_box *f = runner->patcher().find("f");
  std::string error;
  const auto merged = [&](const char *name, h_atom value) {
    boxhost::EditHistory::Group group(edits, std::string("Change ") + name, true);
    ASSERT_TRUE(runner->document().set_attr(f, gensym(name), {value}, error)) << error;
  };
  const size_t before = edits.depth();
  merged("triscale", host::float_atom(1.5));
  merged("numdecimalplaces", host::long_atom(3));
  EXPECT_EQ(edits.depth(), before + 2);
  ASSERT_TRUE(run({"undo", "get f triscale"}));
  EXPECT_EQ(take_out(), "f triscale 1.5\n");

  for (int i = 0; i < 1010; ++i)
    ASSERT_TRUE(runner->run_line("attr f numdecimalplaces " + std::to_string(i % 2 + 1)));
  EXPECT_EQ(edits.depth(), boxhost::EditHistory::kMaxSteps);
}

// The note an older file gives a box ("comment") opens as a comment box beside the box,
// centred on its height, and is saved as one.
TEST_F(BoxhostRunner, an_older_files_box_comment_opens_as_a_comment_box_beside_the_box) {
  const char *text =
      R"({ "boxes": [ { "id": "a", "class": "number",)"
      R"( "attributes": { "patching_rect": [10, 10, 50, 24] }, "comment": "limits: 0 to 9" } ] })";
  std::string error;
  host::Patcher &p = runner->patcher();
  ASSERT_TRUE(boxhost::load_patcher(text, "c.json", p, error)) << error;
  EXPECT_EQ(p.comment("a"), "");
  h_box *note = p.find("comment1");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(host::box_classname(note), gensym("comment"));
  std::vector<h_atom> words;
  ASSERT_TRUE(host::get_attribute(note, gensym("text"), words, error)) << error;
  ASSERT_EQ(words.size(), 1u);
  EXPECT_STREQ(atom_getsym(&words[0])->s_name, "limits: 0 to 9");
  const h_rect r = p.current_view().rect(note);
  EXPECT_EQ(r.x, 68);
  EXPECT_NEAR(r.y + r.height / 2, 22, 0.5);
  EXPECT_EQ(host::box_inlet_count(note), 0);
  std::string saved;
  ASSERT_TRUE(boxhost::patcher_json(p, saved, error)) << error;
  EXPECT_NE(saved.find("\"class\": \"comment\""), std::string::npos) << saved;
  EXPECT_EQ(saved.find("\"comment\": "), std::string::npos) << saved;
  cairo_surface_t *picture = p.current_view().paint_patcher(1);
  EXPECT_GT(cairo_image_surface_get_width(picture), 70 + 60);
  cairo_surface_destroy(picture);
}

TEST_F(BoxhostRunner, open_refuses_a_faulty_file_whole_and_names_the_fault) {
  const char *good = R"({ "id": "b", "class": "number" })";
  const std::pair<std::string, const char *> cases[] = {
      {"{\n  \"boxes\": [\n  x ]\n}", "f.json:3:3: syntax error while parsing value"},
      {R"({ "boxes": [ )" + std::string(good) + R"(, { "id": "c", "class": "frob" } ] })",
       "f.json: box 'c': unknown class 'frob'"},
      {R"({ "boxes": [ )" + std::string(good) + ", " + good + " ] }",
       "f.json: box 'b' appears twice"},
      {R"({ "boxes": [ )" + std::string(good) +
           R"( ], "lines": [ { "from": ["b", 0], "to": ["z", 0] } ] })",
       "f.json: line 1: \"to\": no box 'z'"},
      {R"({ "boxes": [ )" + std::string(good) +
           R"( ], "lines": [ { "from": ["b", 7], "to": ["b", 0] } ] })",
       "f.json: line 1: "},
      {R"({ "boxes": [ { "id": "b", "class": "number", "attributes": { "maximum": 5 } } ] })",
       "f.json: box 'b': attribute 'maximum' must be an array"},
      {R"({ "boxes": [ { "id": "b", "class": "number", "attributes": { "maximum": [true] } } ] })",
       "f.json: box 'b': attribute 'maximum' must hold numbers and strings only"},
      {R"({ "boxes": [ { "id": "b", "klass": "number" } ] })",
       "f.json: box 1: unknown key 'klass'"},
      {R"({ "boxes": [ { "id": "b c", "class": "number" } ] })",
       "f.json: box 1: box id 'b c' must be one word without quotes"},
      {"[1, 2]", "f.json: the file must hold a JSON object"},
      {R"({ "boxes": [ { "id": "b", "class": "number", "comment": 5 } ] })",
       "f.json: box 'b': \"comment\" must be a string"},
  };
  ASSERT_TRUE(run({"new a number"}));
  for (const auto &[text, message] : cases) {
    host::Patcher fresh;
    std::string error;
    EXPECT_FALSE(boxhost::load_patcher(text, "f.json", fresh, error)) << text;
    EXPECT_EQ(error.rfind(message, 0), 0u) << error;
  }
  // A refused open leaves the patcher as it was.
  char dir[] = "/tmp/boxhost_test_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/bad.json";
  std::ofstream(path)
      << R"({ "boxes": [ { "id": "b", "class": "number" }, { "id": "c", "class": "frob" } ] })";
  EXPECT_FALSE(runner->run_line("open " + path));
  EXPECT_NE(take_err().find("unknown class 'frob'"), std::string::npos);
  EXPECT_NE(runner->patcher().find("a"), nullptr);
  EXPECT_EQ(runner->patcher().find("b"), nullptr);
  unlink(path.c_str());
  rmdir(dir);
}

// A selection is named by the names its boxes were made under, each once, in order: a
// float box is a number box made under another name.
TEST_F(BoxhostRunner, a_selection_is_named_by_its_boxes_classes_each_once) {
  ASSERT_TRUE(run({"new a number", "new b floatbox", "new c number", "new m message"}));
  host::Patcher &p = runner->document().patcher();
  const struct {
    std::vector<const char *> ids;
    const char *names;
  } cases[] = {
      {{"a"}, "number"},
      {{"a", "c"}, "number"},
      {{"a", "b", "c"}, "number, floatbox"},
      {{"b", "a"}, "floatbox, number"},
      {{"m", "b", "a"}, "message, floatbox, number"},
  };
  for (const auto &c : cases) {
    std::vector<h_box *> boxes;
    for (const char *id : c.ids) boxes.push_back(p.find(id));
    EXPECT_EQ(boxhost::class_names(boxes), c.names);
  }
}

TEST_F(BoxhostRunner, png_of_a_box_has_the_box_size_times_the_scale) {
  char dir[] = "/tmp/boxhost_test_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string one = std::string(dir) + "/one.png", two = std::string(dir) + "/two.png";
  ASSERT_TRUE(run({"new a number @patching_rect 0 0 50 24"}));
  ASSERT_TRUE(runner->run_line("png a " + one));
  ASSERT_TRUE(runner->run_line("png a " + two + " 2"));
  for (const auto &[path, w, h] : {std::tuple{one, 50, 24}, std::tuple{two, 100, 48}}) {
    cairo_surface_t *s = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS) << path;
    EXPECT_EQ(cairo_image_surface_get_width(s), w);
    EXPECT_EQ(cairo_image_surface_get_height(s), h);
    cairo_surface_destroy(s);
    unlink(path.c_str());
  }
  rmdir(dir);
}

// docs/number.md starts with what `reference number` prints (regenerate that part with
// `build/boxhost -e "reference number"`), and its hand-written part after the marker
// explains every message the page lists.
TEST_F(BoxhostRunner, reference_page_matches_the_shipped_documentation) {
  std::ifstream in(SOURCE_DIR "/docs/number.md");
  ASSERT_TRUE(in) << "docs/number.md is missing";
  std::stringstream shipped;
  shipped << in.rdbuf();
  const std::string marker = "\n<!-- Everything above is what `boxhost -e \"reference number\"`";
  const size_t end = shipped.str().find(marker);
  ASSERT_NE(end, std::string::npos) << "docs/number.md lost its marker";
  ASSERT_TRUE(run({"reference number"}));
  EXPECT_EQ(take_out(), shipped.str().substr(0, end));
  const std::string by_hand = shipped.str().substr(end);
  for (const host::MethodInfo &m :
       host::class_methods(class_findbyname(gensym("box"), gensym("number")))) {
    const bool undocumented = std::any_of(m.attrs.begin(), m.attrs.end(), [](const auto &a) {
      return a.name == gensym("undocumented");
    });
    if (m.code == ARG_DIRECT || undocumented) continue;
    const std::string item = std::string("\n- `") + m.name->s_name + "`: ";
    EXPECT_NE(by_hand.find(item), std::string::npos) << m.name->s_name << " is not explained";
  }
}

TEST_F(BoxhostRunner, shipped_example_patchers_open) {
  for (const char *name : {"demo.json", "number-help.json"}) {
    std::string error;
    EXPECT_TRUE(runner->document().open(std::string(SOURCE_DIR "/examples/") + name, error))
        << error;
    EXPECT_GE(runner->patcher().boxes().size(), 5u) << name;
  }
}

// ---- the program ------------------------------------------------------------------------

struct Result {
  int status;
  std::string out, err;
};

std::string slurp(const std::string &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the built boxhost with ARGS, standard input INPUT and the environment's
// variables set as in ENV ("NAME=VALUE").
Result boxhost_run(const std::vector<std::string> &args, const std::string &input = "",
                   const std::vector<std::string> &env = {}) {
  char dir[] = "/tmp/boxhost_run_XXXXXX";
  if (!mkdtemp(dir)) return {-1, "", "mkdtemp failed"};
  std::string d = dir;
  std::ofstream(d + "/in") << input;
  auto quote = [](const std::string &s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  };
  std::string command = "env";
  for (const std::string &e : env) command += " " + quote(e);
  command += " " + quote(BOXHOST_PATH);
  for (const std::string &a : args) command += " " + quote(a);
  command += " < " + d + "/in > " + d + "/out 2> " + d + "/err";
  int raw = std::system(command.c_str());
  Result r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(d + "/out"), slurp(d + "/err")};
  for (const char *f : {"/in", "/out", "/err"}) unlink((d + f).c_str());
  rmdir(dir);
  return r;
}

TEST(BoxhostProgram, runs_commands_and_scripts_in_command_line_order) {
  char path[] = "/tmp/boxhost_script_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "echo 2\n", 7), 7);
  close(fd);
  Result r = boxhost_run({"-e", "echo 1", path, "-e", "echo 3", "-"}, "echo 4\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "1\n2\n3\n4\n");
  unlink(path);
}

TEST(BoxhostProgram, reads_standard_input_without_scripts) {
  Result r = boxhost_run({}, "new a number\nsend a 7\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "a.0: int 7\n");
}

TEST(BoxhostProgram, exit_status_tells_failed_commands_from_unusable_input) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char *err;  // the start of standard error
  };
  const Case cases[] = {
      {{"-e", "echo ok"}, 0, ""},
      {{"-e", "echo ok", "-e", "frob"}, 1, "boxhost: -e:2: unknown command 'frob'\n"},
      {{"--frob"}, 2, "boxhost: unknown option '--frob'\nTry 'boxhost --help'.\n"},
      {{"-e"}, 2, "boxhost: option '-e' needs a value\n"},
      {{"-e", "echo ran", "/nonexistent/s.bh"}, 2, "boxhost: /nonexistent/s.bh: cannot read: "},
      {{"-e", "echo ran", "/"}, 2, "boxhost: /: cannot read: "},  // a folder opens, not reads
      {{"--plugin", "/nonexistent/p.so", "-e", "echo ran"}, 2, "boxhost: "},
      {{"--open", "/nonexistent/p.json", "-e", "echo ran"},
       2,
       "boxhost: /nonexistent/p.json: cannot read: "},
      {{"--lang", "xx", "-e", "echo ran"}, 2, "boxhost: --lang xx: "},
      {{"--png", "/nonexistent/p.png", "-e", "echo ran"}, 1, "boxhost: --png: "},
  };
  for (const Case &c : cases) {
    Result r = boxhost_run(c.args);
    std::string line;
    for (const std::string &a : c.args) line += a + " ";
    EXPECT_EQ(r.status, c.status) << line << r.err;
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << line << r.err;
    // Unusable input stops boxhost before any command runs.
    if (c.status == 2) {
      EXPECT_EQ(r.out, "") << line;
    }
  }
}

TEST(BoxhostProgram, png_option_renders_the_patcher_after_the_scripts) {
  char dir[] = "/tmp/boxhost_png_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/p.png";
  Result r = boxhost_run({"--png", path, "-e", "new a number @patching_rect 10 10 50 24"});
  EXPECT_EQ(r.status, 0) << r.err;
  cairo_surface_t *s = cairo_image_surface_create_from_png(path.c_str());
  EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  EXPECT_GE(cairo_image_surface_get_width(s), 60);
  cairo_surface_destroy(s);
  unlink(path.c_str());
  rmdir(dir);
}

// Plug-in folders: every plug-in file of a folder in BOXHOST_PLUGIN_PATH or named with
// --plugin loads after the default folder's; a file that cannot load and a class name
// taken already are warnings naming the files, and classes names each class's file.
TEST(BoxhostProgram, loads_every_plugin_of_its_folders_and_warns_of_what_it_cannot) {
  char dir[] = "/tmp/boxhost_plugins_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  // Files are named by their real paths.
  auto real = [](const std::string &path) {
    char *r = realpath(path.c_str(), nullptr);
    std::string out = r ? r : path;
    free(r);
    return out;
  };
  const std::string d = real(dir);
  const std::string number = real(NUMBER_PLUGIN_PATH);
  auto copy = [&](const std::string &from, const std::string &name) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream(d + "/" + name, std::ios::binary) << in.rdbuf();
  };
  copy(EXTRA_PLUGIN_PATH, "extra.so");
  copy(NOT_A_LIBRARY_PATH, "broken.so");
  copy(NOENTRY_PLUGIN_PATH, "noentry.so");
  copy(EXTRA_PLUGIN_PATH, ".hidden.so");  // hidden, and would warn a second time
  copy(NOT_A_LIBRARY_PATH, "notes.txt");  // not a plug-in file
  const std::string classes = "class box number " + number + "\n" + "class box floatbox " + number +
                              "\n" + "class box extra " + d + "/extra.so\n" +
                              "class box message\nclass box comment\nclass box uncreated\n";
  // In the order of the files' names; the loader's own words end the first line.
  const std::vector<std::string> warnings = {
      "boxhost: warning: cannot load " + d + "/broken.so: ",
      "boxhost: warning: " + d + "/extra.so: the class name 'number' in 'box' is registered " +
          "already by " + number + "; the first one is kept\n",
      "boxhost: warning: cannot load " + d + "/noentry.so: no ext_main entry point\n"};
  for (const auto &[args, env] :
       {std::pair<std::vector<std::string>, std::vector<std::string>>{
            {"-e", "classes"}, {"BOXHOST_PLUGIN_PATH=/nonexistent::" + d}},
        {{"--plugin", d, "-e", "classes"}, {"BOXHOST_PLUGIN_PATH="}}}) {
    Result r = boxhost_run(args, "", env);
    SCOPED_TRACE(args[1]);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, classes);
    std::vector<std::string> lines;
    std::istringstream err(r.err);
    for (std::string line; std::getline(err, line);) lines.push_back(line + "\n");
    ASSERT_EQ(lines.size(), warnings.size()) << r.err;
    for (size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(lines[i].rfind(warnings[i], 0), 0u) << r.err;
  }
  // A file named with --plugin must load.
  Result r =
      boxhost_run({"--plugin", d + "/broken.so", "-e", "echo ran"}, "", {"BOXHOST_PLUGIN_PATH="});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("boxhost: cannot load " + d + "/broken.so: ", 0), 0u) << r.err;
  for (const char *name : {"extra.so", "broken.so", "noentry.so", ".hidden.so", "notes.txt"})
    unlink((d + "/" + name).c_str());
  rmdir(d.c_str());
}

}  // namespace
