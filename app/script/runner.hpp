// The command interpreter of boxhost: a Runner owns one document (a patcher, its file
// and its edits), reads command lines, runs each through its command table and prints
// what the commands and the boxes report. Output goes to injected streams so that tests can capture
// it.
#pragma once

#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/embed.hpp"
#include "patcher/document.hpp"
#include "script/words.hpp"

namespace boxhost {

// A command's failure: thrown by the argument readers and the commands, caught by
// run_line, which reports it. Commands check everything before they change anything.
struct Failure {
  std::string message;
};

// A name as messages show it: 'frob'.
inline std::string named(std::string_view name) {
  return "'" + std::string(name) + "'";
}

class Runner;

// One command of boxhost: its name, its arguments as "help" and usage errors show
// them, what it does in one line (for the manual page) and its body.
struct Command {
  const char *name;
  const char *usage;
  const char *summary;
  void (*run)(Runner &r, const std::vector<Word> &args);
};

class Runner {
 public:
  // OUT receives the printed lines, ERR the error reports. Installs the host listener
  // (one Runner listens at a time: the last one made).
  Runner(std::ostream &out, std::ostream &err);
  ~Runner();
  Runner(const Runner &) = delete;
  Runner &operator=(const Runner &) = delete;

  // Runs one command line. Blank lines and comments succeed. A failure is reported as
  // "boxhost: FILE:LINE: MESSAGE" with the current location. A line with a NUL byte is
  // refused, and so is the line during which the output could no longer be written.
  bool run_line(std::string_view line);
  // Runs every line of IN, named NAME in error reports. With a PROMPT, it is written to
  // the error stream before each line (the interactive terminal). False when any
  // command failed.
  bool run_stream(std::istream &in, const std::string &name, const char *prompt = nullptr);

  // Where the next line comes from, for error reports.
  void set_location(const std::string &file, int64_t line);

  // Where a printed line went: standard output, standard error, or standard output as
  // the echo of a command typed in the window's console.
  enum class Channel { kOutput, kError, kEcho };
  // Called with each line after it is printed, without the newline (the window's
  // console listens).
  std::function<void(Channel channel, const std::string &line)> tap;
  // Called with "ID: no method NAME" when a message along a cord found no method in box
  // ID (the window reports it as its own); unset, it is reported at the current location.
  std::function<void(const std::string &message)> unhandled;

  // The document the commands work on: the patcher, its file and its edits.
  Document &document() { return document_; }
  host::Patcher &patcher() { return document_.patcher(); }

  // Reports MESSAGE as an error at the current location.
  void report(const std::string &message);
  // Prints one line on the output stream and flushes it.
  void print(const std::string &line, Channel channel = Channel::kOutput);
  // Whether the output stream failed (standard output is a full disk, a closed pipe...):
  // nothing more can be shown, so no more lines should run.
  bool output_lost() const { return !output_error_.empty(); }
  // Reports a failure of the output stream that no line has reported (outlet messages
  // printed while the window ran), without a location.
  void report_lost_output();

  // Argument readers shared by the commands; each throws a Failure naming the
  // command and the argument.
  void need(const std::vector<Word> &args, size_t min, size_t max) const;
  h_box *box_arg(const Word &word) const;
  int64_t long_arg(const Word &word, const char *what) const;
  double number_arg(const Word &word, const char *what) const;
  int64_t mods_arg(const Word &word) const;
  h_class *class_arg(const Word &word) const;
  h_attr *attr_arg(h_box *box, const Word &word) const;
  // The box's id in the patcher (or the one being opened); empty when it has none.
  std::string box_id(h_box *box) const { return document_.box_id(box); }
  // Direct (host-called) methods of a box, null when the class lacks them.
  h_method direct_method(h_box *box, const char *name) const;

 private:
  void install_listener();
  bool run_command(std::string_view line);

  std::ostream &out_;
  std::ostream &err_;
  Document document_;
  std::string file_ = "-e";
  int64_t line_ = 0;
  // The command running, for messages of the argument readers.
  const Command *command_ = nullptr;
  // Why the output stream failed (empty while it works), and whether that was reported.
  std::string output_error_;
  bool output_reported_ = false;
};

// Adds a command to the table. Each command registers itself right after its body,
// in the commands_*.cpp files:
//
//   void cmd_echo(Runner &r, const std::vector<Word> &args) { ... }
//   const CommandRegistration echo{{"echo", "WORD ...", "Print the words.", cmd_echo}};
//
// Registrations run while the program starts; two commands of one name stop it.
struct CommandRegistration {
  explicit CommandRegistration(const Command &command);
};

// Every registered command, in the order of their names.
const std::vector<Command> &commands();
// The command called NAME, or null.
const Command *find_command(std::string_view name);

}  // namespace boxhost
