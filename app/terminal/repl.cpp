// The prompt over libedit. Ctrl-C is caught while a line is read (the handler only
// raises a flag; the read it interrupts makes readline return), and the key reader
// notes whether anything was typed, which tells an abandoned line from an empty one.
#include "terminal/repl.hpp"

#include <editline/readline.h>
#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "script/completion.hpp"
#include "script/history.hpp"
#include "script/runner.hpp"
#include "script/words.hpp"

namespace boxhost {

namespace {

volatile sig_atomic_t interrupted = 0;
bool typed = false;            // a key was read since the prompt was shown
Runner *completing = nullptr;  // the runner whose names complete

void on_interrupt(int) {
  interrupted = 1;
}

// Reads one byte of the terminal for libedit; a Ctrl-C makes the read, and so the
// line, end.
int read_key(FILE *in) {
  for (;;) {
    unsigned char c = 0;
    const ssize_t n = read(fileno(in), &c, 1);
    if (n == 1) {
      typed = true;
      return c;
    }
    if (n < 0 && errno == EINTR && !interrupted) continue;
    return EOF;
  }
}

// libedit's completion entry: the words that the line so far allows, one per call.
char *next_completion(const char *, int state) {
  static Completion found;
  static size_t next = 0;
  if (state == 0) {
    const std::string before(rl_line_buffer ? rl_line_buffer : "",
                             static_cast<size_t>(std::max(0, rl_point)));
    found = completing ? complete_line(*completing, before) : Completion{};
    next = 0;
  }
  if (next >= found.words.size()) return nullptr;
  return strdup(found.words[next++].c_str());
}

char **complete(const char *text, int, int) {
  rl_attempted_completion_over = 1;  // no file names unless a word asks for them
  return rl_completion_matches(text, next_completion);
}

// Installs the prompt's handlers and settings and puts the old ones back.
class PromptScope {
 public:
  explicit PromptScope(Runner &runner) {
    completing = &runner;
    struct sigaction sa {};
    sa.sa_handler = on_interrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no restart: the read must end
    sigaction(SIGINT, &sa, &old_);
    rl_readline_name = "boxhost";
    rl_catch_signals = 0;
    // The prompt and the editing show on the terminal: standard error when it is one,
    // else the terminal itself (standard output carries only what commands print).
    terminal_ = isatty(fileno(stderr)) ? nullptr : std::fopen("/dev/tty", "w");
    rl_outstream = terminal_ ? terminal_ : stderr;
    rl_getc_function = read_key;
    rl_attempted_completion_function = complete;
    rl_basic_word_break_characters = const_cast<char *>(" \t");
  }
  ~PromptScope() {
    sigaction(SIGINT, &old_, nullptr);
    completing = nullptr;
    rl_outstream = stderr;
    if (terminal_) std::fclose(terminal_);
  }
  FILE *out() const { return rl_outstream; }
  PromptScope(const PromptScope &) = delete;
  PromptScope &operator=(const PromptScope &) = delete;

 private:
  struct sigaction old_ {};
  FILE *terminal_ = nullptr;
};

}  // namespace

bool run_prompt(Runner &runner, History &history) {
  PromptScope scope(runner);
  using_history();
  for (const std::string &entry : history.entries()) add_history(entry.c_str());
  if (std::string w = history.take_warning(); !w.empty())
    std::fprintf(stderr, "boxhost: %s\n", w.c_str());
  bool ok = true;
  bool warned_of_end = false;  // the last Ctrl-C came on an empty line
  int64_t number = 0;
  for (;;) {
    interrupted = 0;
    typed = false;
    char *line = readline("boxhost> ");
    if (!line && interrupted) {
      // A line being typed is abandoned; on an empty one, a second Ctrl-C ends.
      if (!typed && warned_of_end) {
        std::fputs("^C\n", scope.out());
        break;
      }
      warned_of_end = !typed;
      std::fputs(typed ? "^C\n" : "^C  (Ctrl-C again or Ctrl-D ends boxhost)\n", scope.out());
      continue;
    }
    if (!line) {
      std::fputs("\n", scope.out());
      break;
    }
    warned_of_end = false;
    if (is_quit(line)) {
      std::free(line);
      break;
    }
    if (*line) {
      history.add(line);
      add_history(line);
      if (std::string w = history.take_warning(); !w.empty())
        std::fprintf(stderr, "boxhost: %s\n", w.c_str());
    }
    runner.set_location("<stdin>", ++number);
    ok = runner.run_line(line) && ok;
    std::free(line);
    if (runner.output_lost()) break;  // nothing more can be shown
  }
  return ok;
}

}  // namespace boxhost
