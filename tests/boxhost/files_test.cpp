// boxhost's patcher files, pictures and output under hostile conditions: what a save keeps
// and refuses, writes that fail part way, files that are no patcher, strict JSON, values
// JSON has no number for, pictures too large to make, long comments and output that
// cannot be written. Each test is named after what broke. Files go to a fresh folder
// under the build tree.
//
// Sections: file helpers and the fixture; what is saved; what is opened; how files are
// written; pictures; output.
#include <cairo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "patcher/patcher_file.hpp"
#include "script/runner.hpp"
#include "tests/support/support.hpp"

namespace {

namespace fs = std::filesystem;

std::string slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A string literal's bytes, NUL bytes in it included.
template <size_t N>
std::string bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

void spit(const std::string &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string shell_quote(const std::string &s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct Result {
  int status;
  std::string out, err;
};

// Runs COMMAND with /bin/sh, BOXHOST standing for the built boxhost; standard output and
// error are caught in files of DIR unless COMMAND redirects them itself. In the sanitizer
// build the leak checker's summary stays off standard error.
Result shell(const std::string &dir, std::string command) {
  const std::string boxhost =
      "env LSAN_OPTIONS=\"${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0\" " +
      shell_quote(BOXHOST_PATH);
  for (size_t at; (at = command.find("BOXHOST")) != std::string::npos;)
    command.replace(at, 7, boxhost);
  const std::string out = dir + "/.out", err = dir + "/.err";
  const int raw = std::system(("(" + command + ") >" + out + " 2>" + err + " </dev/null").c_str());
  Result r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
  unlink(out.c_str());
  unlink(err.c_str());
  return r;
}

class BoxhostFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    support::load_number_plugin();
    dir = std::string(BINARY_DIR) + "/boxhost_files_test-" + std::to_string(getpid());
    fs::remove_all(dir);
    fs::create_directories(dir);
    runner = std::make_unique<boxhost::Runner>(out, err);
    runner->set_location("t.bh", 1);
  }
  void TearDown() override {
    runner.reset();
    fs::remove_all(dir);
  }

  std::string at(const std::string &name) const { return dir + "/" + name; }
  bool run(const std::string &line) { return runner->run_line(line); }
  void run_all(std::initializer_list<std::string> lines) {
    for (const std::string &line : lines) ASSERT_TRUE(run(line)) << line << ": " << err.str();
  }
  static std::string take(std::ostringstream &s) {
    std::string text = s.str();
    s.str("");
    return text;
  }
  // The names in the folder, sorted.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::ostringstream out, err;
  std::unique_ptr<boxhost::Runner> runner;
  std::string dir;
};

// ---- what is saved --------------------------------------------------------------------

// A float box switched to an integer format was saved as a float box and reopened in
// format 6.
TEST_F(BoxhostFiles, box_that_changed_mode_is_saved_under_its_real_class) {
  const struct {
    const char *make, *change, *format, *realclass;
  } cases[] = {
      {"new a floatbox", "attr a format 1", "1", "number"},
      {"new a number", "attr a format 6", "6", "floatbox"},
  };
  for (const auto &c : cases) {
    run_all({"clear", c.make, c.change, "save " + at("p.json"), "open " + at("p.json")});
    take(out);
    run_all({"get a format", "get a realclass"});
    EXPECT_EQ(take(out),
              std::string("a format ") + c.format + "\na realclass " + c.realclass + "\n")
        << c.make;
    EXPECT_NE(slurp(at("p.json")).find(std::string("\"class\": \"") + c.realclass + "\""),
              std::string::npos)
        << c.make;
  }
}

// A limit of inf or nan made the whole patcher unsavable: JSON has no number for them.
TEST_F(BoxhostFiles, non_finite_floats_are_saved_in_their_own_form_and_read_back) {
  run_all({"new a floatbox @minimum -inf @maximum inf", "new b floatbox @minimum nan",
           "save " + at("p.json"), "clear", "open " + at("p.json")});
  take(out);
  run_all({"get a minimum", "get a maximum", "get b minimum"});
  EXPECT_EQ(take(out), "a minimum -inf\na maximum inf\nb minimum nan\n");
  const std::string saved = slurp(at("p.json"));
  for (const char *form : {R"("minimum": [{"float": "-inf"}])", R"("maximum": [{"float": "inf"}])",
                           R"("minimum": [{"float": "nan"}])"})
    EXPECT_NE(saved.find(form), std::string::npos) << form << "\n" << saved;

  // The same words as strings are symbols, as they always were.
  std::string error;
  host::Patcher &p = runner->patcher();
  p.clear();
  ASSERT_TRUE(boxhost::load_patcher(
      R"({"boxes":[{"id":"a","class":"number","attributes":{"style":["inf"]}}]})", "f.json", p,
      error))
      << error;
  ASSERT_TRUE(run("get a style"));
  EXPECT_EQ(take(out), "a style \"inf\"\n");
  // Any other object is refused.
  for (const char *bad : {R"({"float":"huge"})", R"({"float":"inf","x":1})", R"({"float":1})"}) {
    host::Patcher fresh;
    const std::string text = R"({"boxes":[{"id":"a","class":"number","attributes":{"maximum":[)" +
                             std::string(bad) + "]}}]}";
    EXPECT_FALSE(boxhost::load_patcher(text, "f.json", fresh, error)) << bad;
    EXPECT_EQ(error, "f.json: box 'a': attribute 'maximum': " + std::string(bad) +
                         R"( is none of {"float": "inf"}, {"float": "-inf"}, {"float": "nan"})");
  }
}

// Invalid UTF-8 refused at save named neither the box nor the attribute.
TEST_F(BoxhostFiles, text_that_is_not_utf8_is_refused_at_save_naming_the_box_and_attribute) {
  const struct {
    std::vector<std::string> make;
    const char *comment;  // set on box c when not null
    const char *message;
  } cases[] = {
      {{"new a number", "attr a style \"x\xff\""},
       nullptr,
       "box 'a': attribute 'style' holds text that is not valid UTF-8"},
      {{"new b\xff number"}, nullptr, "box 'b\\xff': the id is not valid UTF-8"},
      // An overlong form of "/" and a UTF-16 surrogate are no UTF-8 either, shown escaped.
      {{"new d\xc0\xaf number"}, nullptr, "box 'd\\xc0\\xaf': the id is not valid UTF-8"},
      {{"new e\xed\xa0\x80\\ number"},
       nullptr,
       "box 'e\\xed\\xa0\\x80\\\\': the id is not valid UTF-8"},
      {{"new c number"}, "caf\xc3", "box 'c': the comment is not valid UTF-8"},
  };
  for (const auto &c : cases) {
    ASSERT_TRUE(run("clear"));
    for (const std::string &line : c.make) ASSERT_TRUE(run(line)) << line;
    if (c.comment) runner->patcher().set_comment("c", c.comment);
    EXPECT_FALSE(run("save " + at("p.json")));
    EXPECT_EQ(take(err), "boxhost: t.bh:1: " + at("p.json") + ": " + c.message + "\n");
    EXPECT_FALSE(fs::exists(at("p.json")));
  }
}

// A patcher saved under German held the translated "<keine>" for a box without limits,
// which in English is no marker at all: the file must be the same in every language.
TEST_F(BoxhostFiles, a_patcher_saved_in_german_is_the_file_saved_in_english) {
  const std::string make = " -e 'new a number' -e 'new m message @text max 5' -e 'connect m 0 a'";
  Result de = shell(dir, "BOXHOST --lang de" + make + " -e 'save " + at("de.json") + "'");
  Result en = shell(dir, "BOXHOST" + make + " -e 'save " + at("en.json") + "'");
  ASSERT_EQ(de.status, 0) << de.err;
  ASSERT_EQ(en.status, 0) << en.err;
  EXPECT_EQ(slurp(at("de.json")), slurp(at("en.json")));
  EXPECT_EQ(slurp(at("de.json")).find("keine"), std::string::npos);
  // Opened under German, the English marker is the German one again: still no limit.
  Result back =
      shell(dir, "BOXHOST --lang de --open " + at("en.json") +
                     " -e 'get a minimum' -e 'send a 99' -e 'save " + at("again.json") + "'");
  EXPECT_EQ(back.out, "a minimum <keine>\na.0: int 99\n") << back.err;
  EXPECT_EQ(slurp(at("again.json")), slurp(at("en.json")));
}

// Pasting adds a file's boxes to a patcher that has some: a taken id gets the next free
// one of its kind, the cords among the boxes come along, and a refused file adds nothing.
TEST_F(BoxhostFiles, boxes_added_from_a_file_take_fresh_ids_and_keep_their_cords) {
  run_all({"new number1 number @patching_rect 10 10 50 24", "new m message @text 5",
           "connect m 0 number1"});
  std::string text, error;
  const std::vector<std::string> ids = {"number1", "m"};
  ASSERT_TRUE(boxhost::patcher_json(runner->patcher(), text, error, &ids)) << error;
  std::vector<std::string> made;
  ASSERT_TRUE(runner->document().add_boxes(text, 10, 20, made, "Paste", error)) << error;
  EXPECT_EQ(made, (std::vector<std::string>{"number2", "m1"}));
  run_all({"get number2 patching_rect", "send m1 bang"});
  EXPECT_EQ(take(out),
            "number2 patching_rect 20.0 30.0 50.0 24.0\nm1.0: int 5\nnumber2.0: int 5\n");
  // One step takes the paste back.
  run_all({"undo"});
  EXPECT_EQ(runner->patcher().boxes().size(), 2u);
  // The cord fails once the boxes are made: they go again.
  const std::string broken = R"({"boxes": [{"id": "x", "class": "number"}],
                                 "lines": [{"from": ["x", 0], "to": ["x", 3]}]})";
  EXPECT_FALSE(runner->document().add_boxes(broken, 0, 0, made, "Paste", error));
  EXPECT_NE(error.find("x has no inlet 3"), std::string::npos) << error;
  EXPECT_EQ(runner->patcher().boxes().size(), 2u);

  // The second box copied has the id the first is given: number1 and number2 copied,
  // number2 deleted, the paste makes number2 of the first and number3 of the second, and
  // the cord between them joins the two new boxes.
  run_all({"clear", "new number1 number @patching_rect 10 10 50 24",
           "new number2 number @patching_rect 10 50 50 24", "connect number1 0 number2"});
  const std::vector<std::string> both = {"number1", "number2"};
  ASSERT_TRUE(boxhost::patcher_json(runner->patcher(), text, error, &both)) << error;
  run_all({"free number2"});
  ASSERT_TRUE(runner->document().add_boxes(text, 0, 100, made, "Paste", error)) << error;
  EXPECT_EQ(made, (std::vector<std::string>{"number2", "number3"}));
  take(out);
  run_all({"send number2 7", "send number1 8", "get number3 patching_rect"});
  EXPECT_EQ(take(out),
            "number2.0: int 7\nnumber3.0: int 7\nnumber1.0: int 8\n"
            "number3 patching_rect 10.0 150.0 50.0 24.0\n");
  EXPECT_EQ(runner->patcher().cords().size(), 1u);
}

// ---- what is opened ---------------------------------------------------------------------

// A NUL in a string cut the name short ("number\u0000junk" opened as number), bytes after
// a NUL byte were dropped and of two equal keys the last silently won.
TEST_F(BoxhostFiles, json_that_would_lose_text_or_keys_is_refused_with_its_place) {
  const std::pair<std::string, const char *> cases[] = {
      {R"({"boxes":[{"id":"a","class":"number\u0000junk"}]})",
       "f.json:1:29: a string holds the NUL character \\u0000"},
      {"{\"boxes\": [],\n \"li\\u0000nes\": []}",
       "f.json:2:2: a string holds the NUL character \\u0000"},
      {bytes("{\"boxes\":[]}\0{\"boxes\":[{\"id\":\"x\",\"class\":\"frob\"}]}"),
       "f.json:1:13: bytes after the JSON value (from a NUL byte on)"},
      {bytes("{\"boxes\":[]}\n\0"), "f.json:2:1: bytes after the JSON value (from a NUL byte on)"},
      {R"({"boxes":[{"id":"a","class":"number","class":"floatbox"}]})",
       "f.json:1:38: the key 'class' appears twice in one object"},
      {"{\"boxes\": [],\n \"boxes\": [{\"id\": \"a\", \"class\": \"number\"}]}",
       "f.json:2:2: the key 'boxes' appears twice in one object"},
      {"{\"boxes\": [{\"id\": \"a\", \"class\": \"number\",\n  \"attributes\": {\"maximum\": [5],\n"
       "   \"ma\\\"x\": [1], \"maximum\": [9]}}]}",
       "f.json:3:18: the key 'maximum' appears twice in one object"},
  };
  for (const auto &[text, message] : cases) {
    host::Patcher fresh;
    std::string error;
    EXPECT_FALSE(boxhost::load_patcher(text, "f.json", fresh, error)) << text;
    EXPECT_EQ(error, message);
    EXPECT_TRUE(fresh.boxes().empty()) << text;
  }
  // Equal keys in different objects are fine.
  host::Patcher fresh;
  std::string error;
  EXPECT_TRUE(boxhost::load_patcher(
      R"({"boxes":[{"id":"a","class":"number"},{"id":"b","class":"number"}]})", "f.json", fresh,
      error))
      << error;
}

// An atom nested 100,000 deep (a 200 KB file) overflowed the stack in the message that
// printed the rejected value whole; a bad 20 MB value made a 20 MB message line, and bytes
// that are not UTF-8 went to the terminal raw. Messages quote a short escaped excerpt.
TEST_F(BoxhostFiles, error_messages_quote_a_short_escaped_excerpt_of_the_input) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::string nested = std::string(50000, '{') + "\"a\":" + std::string(50000, '}');
  auto attribute = [](const std::string &atom) {
    return R"({"boxes":[{"id":"a","class":"number","attributes":{"minimum":[)" + atom + "]}}]}";
  };
  const std::string none = R"( is none of {"float": "inf"}, {"float": "-inf"}, {"float": "nan"})";
  const std::string cut = std::string(60 - 10, 'x');  // what is left of 60 after {"float":"
  const std::pair<std::string, std::string> cases[] = {
      {attribute(R"({"float":)" + deep + "}"), "f.json: box 'a': attribute 'minimum': {\"float\":" +
                                                   std::string(60 - 9, '[') + "..." + none},
      {attribute(R"({"float":")" + std::string(20 << 20, 'x') + "\"}"),
       "f.json: box 'a': attribute 'minimum': {\"float\":\"" + cut + "..." + none},
      {R"({"boxes":[{"id":"a","class":"numb\u00e9)" + std::string(100, 'y') + "\"}]}",
       "f.json: box 'a': unknown class 'numb\xC3\xA9" + std::string(55, 'y') + "...'"},
      {bytes("{\"boxes\":[{\"id\":\"a\",\"class\":\"numb\xff\"}]}"),
       "f.json:1:34: syntax error while parsing value - invalid string: ill-formed UTF-8 byte; "
       "last read: '\"numb\\xff'"},
      {"{\"boxes\":[{\"id\":\"" + std::string(1 << 20, 'z') + "\xfe\"}]}",
       "f.json:1:1048594: syntax error while parsing value - invalid string: ill-formed UTF-8 "
       "byte; last read: '..." +
           std::string(59, 'z') + "\\xfe'"},
      {R"({"boxes":[{"id":")" + std::string(1000, 'i') + "\\tj\",\"class\":\"number\"}]}",
       "f.json: box 1: box id '" + std::string(60, 'i') + "...' must be one word without quotes"},
      {R"({"boxes":[{"id":"a\u0007'b","class":"x"}]})",
       "f.json: box 'a\\x07\\'b': unknown class 'x'"},
      {R"({"boxes":[{"id":"a","attributes":{},"class":"number","k\n":1}]})",
       "f.json: box 1: unknown key 'k\\n'"},
      {R"({"boxes":[{"id":"a","class":"number"}],"lines":[{"from":["a",0],"to":[")" +
           std::string(5000, 'q') + R"(",0]}]})",
       "f.json: line 1: \"to\": no box '" + std::string(60, 'q') + "...'"},
  };
  for (const auto &[text, message] : cases) {
    host::Patcher fresh;
    std::string error;
    EXPECT_FALSE(boxhost::load_patcher(text, "f.json", fresh, error)) << message;
    EXPECT_EQ(error, message);
    EXPECT_TRUE(fresh.boxes().empty()) << message;
  }
  // The same file pasted into a patcher that holds boxes adds nothing and says why.
  run_all({"new a number"});
  boxhost::AddOptions options;
  std::vector<std::string> made;
  std::string error;
  EXPECT_FALSE(boxhost::add_patcher(attribute(R"({"float":)" + deep + "}"), "the clipboard",
                                    runner->patcher(), options, made, error));
  EXPECT_EQ(error.rfind("the clipboard: box 'a", 0), 0u) << error.substr(0, 200);
  EXPECT_LT(error.size(), 300u);
  EXPECT_EQ(runner->patcher().boxes().size(), 1u);
}

// 99999999999999999999 became the float 1e+20 while 18446744073709551615 was refused: a
// whole number beyond the signed 64-bit range is refused by one rule, with its place.
TEST_F(BoxhostFiles, whole_numbers_beyond_64_bits_are_refused_by_one_rule) {
  const struct {
    const char *number;
    const char *read;  // as get prints it, or null when refused
    const char *as_float;
  } cases[] = {
      {"9223372036854775807", "9223372036854775807", nullptr},
      {"-9223372036854775808", "-9223372036854775808", nullptr},
      {"9223372036854775808", nullptr, "9223372036854775808.0"},
      {"-9223372036854775809", nullptr, "-9223372036854775808.0"},
      {"18446744073709551615", nullptr, "18446744073709551616.0"},
      {"99999999999999999999", nullptr, "1e+20"},
      {"-99999999999999999999", nullptr, "-1e+20"},
      {"1e20", "1e+20", nullptr},
      {"1E20", "1e+20", nullptr},
      {"99999999999999999999.0", "1e+20", nullptr},
  };
  for (const auto &c : cases) {
    const std::string text = R"({"boxes":[{"id":"a","class":"number","attributes":{"maximum":[)" +
                             std::string(c.number) + "]}}]}";
    runner->patcher().clear();
    std::string error;
    const bool opened = boxhost::load_patcher(text, "f.json", runner->patcher(), error);
    if (!c.read) {
      EXPECT_FALSE(opened) << c.number;
      EXPECT_EQ(error, "f.json:1:63: the whole number " + std::string(c.number) +
                           " is beyond the 64-bit range of a long (as a float, with a point or "
                           "an exponent, it is " +
                           c.as_float + ")");
      EXPECT_TRUE(runner->patcher().boxes().empty()) << c.number;
      continue;
    }
    ASSERT_TRUE(opened) << error;
    ASSERT_TRUE(run("get a maximum"));
    EXPECT_EQ(take(out), std::string("a maximum ") + c.read + "\n");
  }
}

// open of /dev/zero read without end (2.4 GB after 3 s), a FIFO blocked the open, and a
// file of any size was read whole. (/dev/null stands for the devices here: read, it
// would end at once, so a regression fails this test without eating memory.)
TEST_F(BoxhostFiles, open_refuses_what_is_not_a_regular_file_or_is_too_large) {
  fs::create_directory(at("folder.json"));
  const int fd = open(at("huge.json").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, boxhost::kMaxPatcherFileBytes + 1), 0);  // sparse: takes no room
  close(fd);
  fs::create_symlink("/dev/null", at("null.json"));
  const std::pair<std::string, const char *> cases[] = {
      {"/dev/null", "not a regular file"},
      {at("null.json"), "not a regular file"},
      {at("folder.json"), "Is a directory"},
      {at("huge.json"), "the file is larger than the limit of 1 GiB"},
  };
  run_all({"new a number"});
  for (const auto &[path, reason] : cases) {
    EXPECT_FALSE(run("open " + path));
    EXPECT_EQ(take(err), "boxhost: t.bh:1: " + path + ": cannot read: " + reason + "\n");
    EXPECT_NE(runner->patcher().find("a"), nullptr) << path;
  }
  // A FIFO without a writer, in a boxhost of its own that a regression leaves blocked
  // until the timeout ends it.
  ASSERT_EQ(mkfifo(at("fifo.json").c_str(), 0644), 0);
  const Result r = shell(dir, "timeout 20 BOXHOST --open " + shell_quote(at("fifo.json")));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "boxhost: " + at("fifo.json") + ": cannot read: not a regular file\n");
}

// A NUL byte in a script line cut the word short: "echo a\0b c" printed "a c".
TEST_F(BoxhostFiles, script_line_with_a_nul_byte_is_refused) {
  std::istringstream script(bytes("echo a\0b c\necho d\n"));
  EXPECT_FALSE(runner->run_stream(script, "s.bh"));
  EXPECT_EQ(take(out), "d\n");
  EXPECT_EQ(take(err), "boxhost: s.bh:1: the line holds a NUL byte\n");
}

// ---- how files are written ---------------------------------------------------------------

// save replaced a 0600 file with a 0644 one, replaced read-only files, devices and FIFOs,
// and replaced a symbolic link with a plain file.
TEST_F(BoxhostFiles,
       save_keeps_the_mode_writes_through_links_and_refuses_what_it_must_not_replace) {
  run_all({"new a number"});
  // Temporary files an earlier crash left behind, one of them a link to another file.
  spit(at("p.json.tmp-AAAAAA"), "stale");
  spit(at("other"), "other");
  fs::create_symlink("other", at("p.json.tmp-BBBBBB"));
  for (const mode_t mode : {0600, 0640, 0755}) {
    spit(at("p.json"), "old");
    ASSERT_EQ(chmod(at("p.json").c_str(), mode), 0);
    ASSERT_TRUE(run("save " + at("p.json"))) << take(err);
    struct stat st;
    ASSERT_EQ(stat(at("p.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(slurp(at("p.json")).rfind("{\n  \"boxes\"", 0), 0u);
  }
  // Links, relative ones from another folder too, are written through; a dangling link
  // makes its target.
  fs::create_directory(at("sub"));
  fs::create_symlink("../p.json", at("sub/link.json"));
  fs::create_symlink("made.json", at("dangling.json"));
  spit(at("p.json"), "old");
  for (const char *link : {"sub/link.json", "dangling.json"}) {
    ASSERT_TRUE(run("save " + at(link))) << take(err);
    EXPECT_TRUE(fs::is_symlink(at(link))) << link;
  }
  EXPECT_EQ(slurp(at("p.json")).rfind("{\n", 0), 0u);
  EXPECT_EQ(slurp(at("made.json")), slurp(at("p.json")));

  // What must not be replaced is refused and left as it was.
  spit(at("readonly.json"), "old");
  ASSERT_EQ(chmod(at("readonly.json").c_str(), 0444), 0);
  ASSERT_EQ(mkfifo(at("fifo.json").c_str(), 0644), 0);
  fs::create_directory(at("folder.json"));
  std::vector<std::pair<std::string, const char *>> refused = {
      {"readonly.json", "the file is read-only"},
      {"fifo.json", "not a regular file"},
      {"folder.json", "Is a directory"},
  };
  // A device of our own, where the system lets us make one (root outside a container).
  if (mknod(at("null.json").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
    refused.emplace_back("null.json", "not a regular file");
  for (const auto &[name, reason] : refused) {
    EXPECT_FALSE(run("save " + at(name)));
    EXPECT_EQ(take(err), "boxhost: t.bh:1: " + at(name) + ": cannot write: " + reason + "\n");
  }
  EXPECT_EQ(slurp(at("readonly.json")), "old");
  EXPECT_TRUE(fs::is_fifo(at("fifo.json")));
  EXPECT_TRUE(fs::is_directory(at("folder.json")));
  if (fs::exists(at("null.json"))) {
    EXPECT_TRUE(fs::is_character_file(at("null.json")));
  }

  // The stale temporary files are untouched, and no new one is left.
  EXPECT_EQ(slurp(at("p.json.tmp-AAAAAA")), "stale");
  EXPECT_EQ(slurp(at("other")), "other");
  std::vector<std::string> expected = {
      "dangling.json", "fifo.json",         "folder.json",       "made.json",     "other",
      "p.json",        "p.json.tmp-AAAAAA", "p.json.tmp-BBBBBB", "readonly.json", "sub"};
  if (fs::exists(at("null.json"))) expected.push_back("null.json");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries(), expected);
}

TEST_F(BoxhostFiles, save_keeps_the_owner_and_group_of_the_file) {
  if (geteuid() != 0) GTEST_SKIP() << "making a file owned by another user needs root";
  run_all({"new a number"});
  spit(at("p.json"), "old");
  ASSERT_EQ(chown(at("p.json").c_str(), 65534, 65534), 0);
  ASSERT_TRUE(run("save " + at("p.json"))) << take(err);
  struct stat st;
  ASSERT_EQ(stat(at("p.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
}

// A save or a picture past the file size limit (ulimit -f) killed boxhost with SIGXFSZ
// and left its temporary file beside the old one.
TEST_F(BoxhostFiles, write_that_fails_part_way_keeps_the_old_file_and_the_script_goes_on) {
  spit(at("p.json"), "old patcher");
  spit(at("p.png"), "old picture");
  spit(at("s.bh"),
       "new a number\nnew b number\nnew c number\nnew d number\nnew e number\n"
       "save p.json\npng p.png 16\necho goes on\n");
  // The limit is in blocks of 512 or 1024 bytes, depending on the shell: either is less
  // than the patcher file and the picture.
  const Result r = shell(dir, "ulimit -f 1 && cd " + shell_quote(dir) + " && BOXHOST s.bh");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "goes on\n");
  EXPECT_EQ(r.err,
            "boxhost: s.bh:6: p.json: cannot write: File too large\n"
            "boxhost: s.bh:7: p.png: cannot write: File too large\n");
  EXPECT_EQ(slurp(at("p.json")), "old patcher");
  EXPECT_EQ(slurp(at("p.png")), "old picture");
  EXPECT_EQ(entries(), (std::vector<std::string>{"p.json", "p.png", "s.bh"}));
}

// ---- pictures -------------------------------------------------------------------------------

// png of a whole patcher never drew boxes at negative coordinates.
TEST_F(BoxhostFiles, png_of_the_whole_patcher_holds_boxes_before_the_origin) {
  run_all({"new a number @patching_rect -40 -30 50 24", "new b number @patching_rect 100 60 50 24",
           "png " + at("p.png")});
  const h_rect extent = runner->patcher().current_view().patcher_extent();
  EXPECT_EQ(support::text({support::afloat(extent.x), support::afloat(extent.y),
                           support::afloat(extent.width), support::afloat(extent.height)}),
            "-50.0 -40.0 210.0 134.0");
  cairo_surface_t *s = cairo_image_surface_create_from_png(at("p.png").c_str());
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(s), 210);
  EXPECT_EQ(cairo_image_surface_get_height(s), 134);
  // The red channel (RGB24 pixels) of a point: box a's dark body at patcher (-5, -10), the
  // light page at the corner.
  auto red = [&](int x, int y) {
    const unsigned char *row = cairo_image_surface_get_data(s) +
                               static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(s);
    return (reinterpret_cast<const uint32_t *>(row)[x] >> 16) & 0xFF;
  };
  EXPECT_LT(red(-5 + 50, -10 + 40), 100u);
  EXPECT_GT(red(2, 2), 200u);
  cairo_surface_destroy(s);
}

// A 100 MB comment made png take 22 s and 7.1 GB: the whole text was laid out.
TEST_F(BoxhostFiles, long_comment_is_drawn_as_a_bounded_prefix_and_saved_whole) {
  std::string text;
  for (int i = 0; i < 40000; ++i) text += "word ";
  run_all({"new a number @patching_rect 10 10 50 24"});
  host::Patcher &p = runner->patcher();
  auto picture_width = [&](const std::string &comment) {
    p.set_comment("a", comment);
    cairo_surface_t *s = p.current_view().paint_patcher(1);
    const int width = cairo_image_surface_get_width(s);
    cairo_surface_destroy(s);
    return width;
  };
  const int whole = picture_width(text);
  EXPECT_EQ(whole, picture_width(text.substr(0, 1000) + "\u2026"));
  EXPECT_LT(whole, host::kPictureMaxSide);
  EXPECT_GT(whole, 2000);
  // Saved with the box, it opens as a comment box that keeps the whole text and is laid
  // out no wider than a comment grows by itself.
  p.set_comment("a", text);
  run_all({"save " + at("p.json"), "open " + at("p.json")});
  h_box *note = runner->patcher().find("comment1");
  ASSERT_NE(note, nullptr);
  std::vector<h_atom> words;
  std::string error;
  ASSERT_TRUE(host::get_attribute(note, gensym("text"), words, error)) << error;
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(atom_getsym(&words[0])->s_name, text);
  EXPECT_LE(runner->patcher().current_view().rect(note).width, 400);
  cairo_surface_t *s = runner->patcher().current_view().paint_patcher(1);
  EXPECT_LT(cairo_image_surface_get_height(s), 1000);
  cairo_surface_destroy(s);
}

// ---- output ------------------------------------------------------------------------------

// With standard output on a full disk or closed, boxhost ran every command and exited 0.
TEST_F(BoxhostFiles, output_that_cannot_be_written_ends_boxhost_with_a_message) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "needs the device /dev/full";
  const struct {
    const char *command, *err;
  } cases[] = {
      {"BOXHOST -e 'echo a' -e 'echo b' -e frob >/dev/full",
       "boxhost: -e:1: cannot write standard output: No space left on device\n"},
      {"BOXHOST --help >/dev/full",
       "boxhost: cannot write standard output: No space left on device\n"},
      {"BOXHOST -e 'echo a' >&-",
       "boxhost: -e:1: cannot write standard output: Bad file descriptor\n"},
  };
  for (const auto &c : cases) {
    // Standard error goes to the caught file; standard output where the case puts it.
    const Result r = shell(dir, std::string(c.command) + " 2>" + shell_quote(at("err")));
    EXPECT_EQ(r.status, 1) << c.command;
    EXPECT_EQ(slurp(at("err")), c.err) << c.command;
  }
}

}  // namespace
