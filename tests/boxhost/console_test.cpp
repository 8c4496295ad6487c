// What the window's console and the terminal's prompt share: completion of command
// lines, the history file, and the runner's tap that feeds the console's log; and where
// `new` puts a box made without a rectangle.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "script/completion.hpp"
#include "script/history.hpp"
#include "script/runner.hpp"
#include "tests/support/support.hpp"

namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    support::load_number_plugin();
    runner = std::make_unique<boxhost::Runner>(out, err);
    char pattern[] = "/tmp/console_test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    runner.reset();
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
  }
  void run(std::initializer_list<const char *> lines) {
    for (const char *line : lines) ASSERT_TRUE(runner->run_line(line)) << line << err.str();
  }
  std::vector<std::string> lines_of(const std::string &path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::ostringstream out, err;
  std::unique_ptr<boxhost::Runner> runner;
  std::string dir;
};

using Words = std::vector<std::string>;

bool holds(const Words &words, const std::string &w) {
  return std::find(words.begin(), words.end(), w) != words.end();
}

TEST_F(ConsoleTest, completes_what_the_usage_of_each_command_allows) {
  run({"new a number", "new b floatbox"});
  const struct {
    const char *line;
    Words exactly;  // the whole answer, when given
    Words among;    // words the answer must hold
    size_t start;   // where the completed word begins
  } cases[] = {
      {"se", {"send", "setvalueof"}, {}, 0},
      {"send ", {"a", "b"}, {}, 5},
      {"  send b", {"b"}, {}, 7},
      {"attr a max", {"maximum"}, {}, 7},
      {"attr a ", {}, {"maximum", "format", "bgcolor"}, 7},
      {"new c number @tri", {"@triangle", "@tricolor", "@triscale"}, {}, 13},
      {"meta floatbox numd", {"numdecimalplaces"}, {}, 14},
      {"assist a ", {"inlet", "outlet"}, {}, 9},
      {"focus ", {"a", "b", "none"}, {}, 6},
      {"preset st", {"store"}, {}, 7},
      {"help fo", {"focus"}, {}, 5},
      {"new ", {}, {}, 4},      // a new box needs a new id
      {"attr zz ", {}, {}, 8},  // no box zz, so no attributes
      {"frob ", {}, {}, 5},     // no such command
      {"echo a ", {}, {}, 7},   // free words
  };
  for (const auto &c : cases) {
    const boxhost::Completion got = boxhost::complete_line(*runner, c.line);
    EXPECT_EQ(got.start, c.start) << c.line;
    if (c.among.empty()) {
      EXPECT_EQ(got.words, c.exactly) << c.line;
    }
    for (const std::string &w : c.among) EXPECT_TRUE(holds(got.words, w)) << c.line << ": " << w;
  }
  EXPECT_TRUE(holds(boxhost::complete_line(*runner, "").words, "reference"));
  EXPECT_EQ(boxhost::common_prefix({"tricolor", "triangle", "triscale"}), "tri");
  EXPECT_EQ(boxhost::common_prefix({}), "");
}

TEST_F(ConsoleTest, history_appends_each_new_line_and_keeps_the_last_thousand) {
  const std::string path = dir + "/state/boxhost/history";
  {
    boxhost::History h(path);
    EXPECT_TRUE(h.entries().empty());
    for (const char *line : {"new a number", "  ", "", "send a 5", "send a 5", "get a value"})
      h.add(line);
    EXPECT_EQ(h.entries(), (Words{"new a number", "send a 5", "get a value"}));
    EXPECT_EQ(h.take_warning(), "");
  }
  // Written as typed, one a line, and read back by the next boxhost.
  EXPECT_EQ(lines_of(path), (Words{"new a number", "send a 5", "get a value"}));
  EXPECT_EQ(boxhost::History(path).entries().size(), 3u);

  // A file grown to twice the limit is cut back to the newest entries.
  {
    std::ofstream grow(path, std::ios::trunc);
    for (size_t i = 0; i < 2 * boxhost::History::kLimit; ++i) grow << "echo " << i << '\n';
  }
  boxhost::History big(path);
  ASSERT_EQ(big.entries().size(), boxhost::History::kLimit);
  EXPECT_EQ(big.entries().front(), "echo " + std::to_string(boxhost::History::kLimit));
  EXPECT_EQ(lines_of(path).size(), boxhost::History::kLimit);
}

TEST_F(ConsoleTest, history_goes_on_in_memory_when_its_file_cannot_be_written) {
  const std::string blocked = dir + "/file";
  std::ofstream(blocked) << "x\n";
  boxhost::History h(blocked + "/boxhost/history");  // a folder inside a plain file
  h.add("send a 1");
  h.add("send a 2");
  EXPECT_EQ(h.entries(), (Words{"send a 1", "send a 2"}));
  const std::string warning = h.take_warning();
  EXPECT_NE(warning.find("cannot keep the history in " + blocked), std::string::npos) << warning;
  h.add("send a 3");
  EXPECT_EQ(h.take_warning(), "");  // once
}

// A FIFO at the history's place hung the prompt and the window at start (only Ctrl-C got
// out); a link there became a plain file when the history was cut back, through a
// temporary file of a fixed name.
TEST_F(ConsoleTest, history_is_kept_only_in_a_regular_file_and_cut_back_through_links) {
  namespace fs = std::filesystem;
  // Each kind of place, in a child that a regression leaves blocked until it is killed.
  const std::string fifo = dir + "/fifo", folder = dir + "/folder";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(folder);
  fs::create_symlink(fifo, dir + "/to-fifo");
  for (const std::string &path : {fifo, folder, dir + "/to-fifo", std::string("/dev/null")}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      boxhost::History h(path);
      const std::string warning = h.take_warning();
      h.add("send a 1");
      const bool kept = h.entries().size() == 1 && h.take_warning().empty();
      _exit(warning.find("cannot keep the history in " + path) == 0 && kept ? 0 : 1);
    }
    int status = -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(child, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < until)
      usleep(10000);
    if (waitpid(child, &status, WNOHANG) == 0) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      ADD_FAILURE() << path << ": the history blocked";
      continue;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << path;
  }

  // A link to the history elsewhere stays a link when the file is cut back, and a file
  // left at the old temporary name (here a link to a file of the user's) is left alone.
  const std::string real = dir + "/real-history", path = dir + "/history";
  {
    std::ofstream grow(real);
    for (size_t i = 0; i < 2 * boxhost::History::kLimit; ++i) grow << "echo " << i << '\n';
  }
  chmod(real.c_str(), 0600);
  fs::create_symlink(real, path);
  std::ofstream(dir + "/precious") << "keep me\n";
  fs::create_symlink(dir + "/precious", path + ".tmp");
  boxhost::History h(path);
  EXPECT_EQ(h.take_warning(), "");
  EXPECT_TRUE(fs::is_symlink(path));
  EXPECT_EQ(lines_of(real).size(), boxhost::History::kLimit);
  EXPECT_EQ(lines_of(dir + "/precious"), (Words{"keep me"}));
  EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  h.add("send a 2");
  EXPECT_EQ(lines_of(real).back(), "send a 2");
  EXPECT_TRUE(fs::is_symlink(path));
}

TEST_F(ConsoleTest, history_lives_in_the_state_folder) {
  const char *state = std::getenv("XDG_STATE_HOME");
  const std::string saved = state ? state : "";
  setenv("XDG_STATE_HOME", "/x/state", 1);
  EXPECT_EQ(boxhost::History::default_path(), "/x/state/boxhost/history");
  setenv("XDG_STATE_HOME", "relative", 1);  // not an absolute path: ignored
  const char *home = std::getenv("HOME");
  if (home) {
    EXPECT_EQ(boxhost::History::default_path(),
              std::string(home) + "/.local/state/boxhost/history");
  }
  if (state)
    setenv("XDG_STATE_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_STATE_HOME");
}

TEST_F(ConsoleTest, the_tap_sees_every_line_in_the_words_printed) {
  std::vector<std::pair<boxhost::Runner::Channel, std::string>> seen;
  runner->tap = [&](boxhost::Runner::Channel c, const std::string &line) {
    seen.emplace_back(c, line);
  };
  runner->set_location("<console>", 3);
  runner->print("boxhost> send a 5", boxhost::Runner::Channel::kEcho);
  run({"new a number", "send a 5"});
  EXPECT_FALSE(runner->run_line("frob"));
  using C = boxhost::Runner::Channel;
  const decltype(seen) expected = {{C::kEcho, "boxhost> send a 5"},
                                   {C::kOutput, "a.0: int 5"},
                                   {C::kError, "boxhost: <console>:3: unknown command 'frob'"}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(out.str(), "boxhost> send a 5\na.0: int 5\n");
}

TEST_F(ConsoleTest, new_without_a_rectangle_never_lands_on_another_box) {
  const auto expect_apart = [&](const std::string &where) {
    std::vector<h_rect> all;
    for (const auto &[id, box] : runner->patcher().boxes())
      all.push_back(runner->patcher().view(1).rect(box));
    for (size_t i = 0; i < all.size(); ++i)
      for (size_t j = i + 1; j < all.size(); ++j) {
        const h_rect &a = all[i], &b = all[j];
        const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                           b.y + b.height <= a.y;
        EXPECT_TRUE(apart) << where << ": " << i << " and " << j;
      }
  };
  run({"new a number", "new b floatbox", "new c number @patching_rect 0 68 50 24", "new d number",
       "new e number @patching_rect 300 300 40 20", "new f number"});
  host::Patcher &p = runner->patcher();
  std::vector<h_rect> rects;
  for (const auto &[id, box] : p.boxes()) rects.push_back(p.view(1).rect(box));
  // b goes below a; d finds c below b and takes the first free place; f goes below e.
  EXPECT_EQ(rects[1].y, 34);
  EXPECT_EQ(rects[5].x, 300);
  EXPECT_EQ(rects[5].y, 330);
  expect_apart("");

  // Boxes that came to the next place since the last `new`, in every way a box moves:
  // set, fitted to a longer text, pasted, brought back by undo.
  const std::vector<std::vector<std::string>> moved = {
      {"new m number @patching_rect 200 0 50 24", "new a number @patching_rect 0 0 50 24",
       "new b number", "attr m patching_rect 0 68 50 24", "new c number"},
      {"new m message @text hi @patching_rect -200 68 0 0", "new a number @patching_rect 0 0 50 24",
       "new b number", "send m set \"a much longer text that reaches the place below b\"",
       "new c number"},
      {"new m number @patching_rect 0 68 50 24", "new a number @patching_rect 0 0 50 24",
       "new b number", "free m", "new c number", "free c", "undo", "undo", "new d number"},
  };
  for (const auto &script : moved) {
    run({"clear"});
    for (const std::string &line : script) ASSERT_TRUE(runner->run_line(line)) << line << err.str();
    expect_apart(script.back());
  }
  // A paste between two `new`s.
  run({"clear", "new a number", "new b number"});
  std::vector<std::string> made;
  std::string error;
  ASSERT_TRUE(runner->document().add_boxes(
      R"({"boxes":[{"id":"p","class":"number","attributes":{"patching_rect":[0,68,50,24]}}]})", 0,
      0, made, "Paste", error))
      << error;
  run({"new c number"});
  expect_apart("after a paste");
}

}  // namespace
