// The Runner's frame: the command table, reading and running lines, error reports,
// the host listener that prints outlet messages and watched events, and the argument
// readers the commands share. The commands themselves live in commands_*.cpp.
#include "script/runner.hpp"

#include <errno.h>
#include <string.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "patcher/patcher_file.hpp"

namespace boxhost {

namespace {

// The table is a local static, built on first use, so a CommandRegistration constructed during
// static initialisation in another source file finds it ready whatever the order of the files.
std::vector<Command> &command_table() {
  static std::vector<Command> table;
  return table;
}

}  // namespace

// Inserting at the lower bound keeps the table sorted by name, whatever order the commands
// register in. An insertion may move the elements, so pointers from find_command hold only while
// no further command is registered.
CommandRegistration::CommandRegistration(const Command &command) {
  std::vector<Command> &table = command_table();
  auto at =
      std::lower_bound(table.begin(), table.end(), command, [](const Command &a, const Command &b) {
        return std::string_view(a.name) < std::string_view(b.name);
      });
  // lower_bound stops at the first name not less than the new one, so a duplicate can only be at
  // this position.
  if (at != table.end() && std::string_view(at->name) == command.name) {
    std::fprintf(stderr, "boxhost: the command %s is registered twice\n", command.name);
    std::abort();
  }
  table.insert(at, command);
}

const std::vector<Command> &commands() {
  return command_table();
}

const Command *find_command(std::string_view name) {
  for (const Command &c : commands()) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

Runner::Runner(std::ostream &out, std::ostream &err) : out_(out), err_(err) {
  host::register_host_classes();
  install_listener();
}

Runner::~Runner() {
  // Boxes freed with the patcher may still report; nobody listens any more.
  host::set_listener(host::Listener{});
}

// The callbacks capture this Runner, so it must stay at the same address while they are installed;
// the destructor replaces them with an empty listener. Boxes for which box_id gives no id are
// passed over in all of them.
void Runner::install_listener() {
  host::Listener listener;
  listener.outlet = [this](h_box *box, int index, h_symbol *selector, int64_t ac,
                           const h_atom *av) {
    std::string id = box_id(box);
    if (id.empty()) return;
    std::string line = id + "." + std::to_string(index) + ": " +
                       host::symbol_text(selector ? selector->s_name : "");
    if (ac > 0 && av) line += " " + host::atoms_text(av, static_cast<size_t>(ac));
    print(line);
  };
  // The three watchers below each hold their own copy of this lambda, so they do not depend on
  // this local after the function returns. Only boxes the document marks as watched print
  // anything.
  auto event = [this](h_box *box, const std::string &what) {
    if (!document_.watched(box)) return;
    std::string id = box_id(box);
    if (!id.empty()) print(id + " ~ " + what);
  };
  listener.modified = [event](h_box *box) { event(box, "modified"); };
  listener.redraw = [event](h_box *box) { event(box, "redraw"); };
  listener.attr_changed = [event](h_box *box, h_symbol *name) {
    event(box, "attr " + host::symbol_text(name ? name->s_name : ""));
  };
  // A message that a box does not understand, sent along a cord by whatever sent it,
  // is reported as `send` reports one: the box and the message.
  listener.unhandled = [this](h_box *box, h_symbol *selector) {
    const std::string id = box_id(box);
    if (id.empty()) return;
    const std::string message =
        id + ": no method " + host::symbol_text(selector ? selector->s_name : "");
    // A callback set in unhandled replaces the report entirely, so the message then goes out
    // without the file and line that report puts before it.
    if (unhandled)
      unhandled(message);
    else
      report(message);
  };
  host::set_listener(std::move(listener));
}

void Runner::print(const std::string &line, Channel channel) {
  // errno is cleared first so that an old value is not taken for the cause of this failure. The
  // stream need not set it, hence the fallback text. The flush makes a failed write show up here,
  // and only the first error is kept.
  errno = 0;
  out_ << line << '\n';
  out_.flush();
  if (!out_ && output_error_.empty()) output_error_ = errno != 0 ? strerror(errno) : "write error";
  if (tap) tap(channel, line);
}

void Runner::report(const std::string &message) {
  const std::string line = "boxhost: " + file_ + ":" + std::to_string(line_) + ": " + message;
  err_ << line << '\n';
  err_.flush();
  if (tap) tap(Channel::kError, line);
}

void Runner::set_location(const std::string &file, int64_t line) {
  file_ = file;
  line_ = line;
}

bool Runner::run_line(std::string_view line) {
  const bool ok = run_command(line);
  // What a command printed is its result: when it cannot be written, the command failed,
  // and nothing after it can show anything either (run_stream and the program stop).
  if (output_lost() && !output_reported_) {
    report("cannot write standard output: " + output_error_);
    output_reported_ = true;
    return false;
  }
  return ok;
}

// Covers a loss found outside run_line, so no file or line is named. Both share output_reported_,
// so the loss is told once, by whichever comes first.
void Runner::report_lost_output() {
  if (!output_lost() || output_reported_) return;
  err_ << "boxhost: cannot write standard output: " << output_error_ << '\n';
  err_.flush();
  output_reported_ = true;
}

bool Runner::run_command(std::string_view line) {
  // Names and symbols end at a NUL byte, so a word holding one would be cut short.
  if (line.find('\0') != std::string_view::npos) {
    report("the line holds a NUL byte");
    return false;
  }
  std::vector<Word> words;
  std::string error;
  if (!host::split_words(std::string(line), words, error)) {
    report(error);
    return false;
  }
  if (words.empty()) return true;
  const Command *command = find_command(words[0].text);
  if (!command) {
    report("unknown command " + named(words[0].text));
    return false;
  }
  // This must be set before the command runs: need, long_arg, number_arg and mods_arg read
  // command_ to name the command in their messages.
  command_ = command;
  std::vector<Word> args(words.begin() + 1, words.end());
  // The command is one outside event: what it sets off along cords shares one budget,
  // and a delivery stopped by a cord loop fails the command.
  host::Event event;
  bool ok = true;
  // Exceptions end here as reports, so a failing command costs its own line and the caller can go
  // on to the next. A Failure already holds its finished message; other exceptions get the
  // command's name put before them.
  try {
    command->run(*this, args);
  } catch (const Failure &failure) {
    report(failure.message);
    ok = false;
  } catch (const std::exception &e) {
    report(std::string(command->name) + ": " + e.what());
    ok = false;
  }
  // This is asked after the catches, so a command that threw and also had a delivery stopped gives
  // two reports.
  if (const std::string why = event.stopped(); !why.empty()) {
    report(why);
    ok = false;
  }
  return ok;
}

// Runs every line until the input ends or the output is lost, and returns true only if all of them
// succeeded. The prompt goes to the error stream, which keeps it out of the commands' printed
// results.
bool Runner::run_stream(std::istream &in, const std::string &name, const char *prompt) {
  bool ok = true;
  int64_t number = 0;
  std::string line;
  while (!output_lost()) {
    if (prompt) {
      err_ << prompt;
      err_.flush();
    }
    if (!std::getline(in, line)) break;
    // The number is raised before the line runs, so the first line is 1, and blank lines count as
    // well.
    set_location(name, ++number);
    // run_line stands on the left so that it is called even after an earlier failure; with the
    // operands swapped, the first failure would skip all later lines.
    ok = run_line(line) && ok;
  }
  if (prompt) {
    err_ << '\n';
    err_.flush();
  }
  return ok;
}

// ---- argument readers -------------------------------------------------------------

void Runner::need(const std::vector<Word> &args, size_t min, size_t max) const {
  // Both bounds are inclusive. The message is built from the command table, and the space after
  // the name is left out when the usage text is empty.
  if (args.size() >= min && args.size() <= max) return;
  throw Failure{std::string("usage: ") + command_->name + (*command_->usage ? " " : "") +
                command_->usage};
}

h_box *Runner::box_arg(const Word &word) const {
  h_box *box = document_.patcher().find(word.text);
  if (!box) throw Failure{"no box " + named(word.text)};
  return box;
}

// A quoted word is text even when it holds only digits, so it is refused here, as it is in
// number_arg.
int64_t Runner::long_arg(const Word &word, const char *what) const {
  int64_t n = 0;
  if (word.quoted || !read_long(word.text, n)) {
    throw Failure{std::string(command_->name) + ": " + what + " must be a whole number"};
  }
  return n;
}

double Runner::number_arg(const Word &word, const char *what) const {
  int64_t n = 0;
  double f = 0;
  // Whole numbers are tried first and widened to double; only then is the word read as a float.
  // Infinities and NaN are refused, so callers get a finite value.
  if (!word.quoted && read_long(word.text, n)) return static_cast<double>(n);
  if (word.quoted || !read_float(word.text, f) || !std::isfinite(f)) {
    throw Failure{std::string(command_->name) + ": " + what + " must be a number"};
  }
  return f;
}

int64_t Runner::mods_arg(const Word &word) const {
  int64_t n = 0;
  if (!word.quoted && read_long(word.text, n)) {
    // Out of range numbers are refused instead of being cut to 32 bits; 2147483647 is the largest
    // accepted.
    if (n < 0 || n > INT32_MAX) {
      throw Failure{std::string(command_->name) + ": MODS must be from 0 to " +
                    std::to_string(INT32_MAX)};
    }
    return n;
  }
  static const std::pair<const char *, int64_t> names[] = {
      {"cmd", MOD_CMD}, {"shift", MOD_SHIFT}, {"ctrl", MOD_CTRL}, {"alt", MOD_ALT}};
  int64_t mods = 0;
  size_t start = 0;
  // For shift+alt, start goes 0, 6, 10 and the loop ends past size 9. The comparison includes
  // equality so that the empty part after a trailing plus is examined too: cmd+ is refused as an
  // unknown modifier. Repeating a name changes nothing, since the bits are combined with OR.
  while (start <= word.text.size()) {
    size_t end = word.text.find('+', start);
    if (end == std::string::npos) end = word.text.size();
    std::string part = word.text.substr(start, end - start);
    bool found = false;
    for (const auto &[name, bit] : names) {
      if (part == name) {
        mods |= bit;
        found = true;
      }
    }
    if (!found) {
      throw Failure{std::string(command_->name) + ": unknown modifier " + named(part) +
                    " (cmd, shift, ctrl, alt or a number)"};
    }
    start = end + 1;
  }
  return mods;
}

h_class *Runner::class_arg(const Word &word) const {
  if (h_class *found = Document::find_class(word.text)) return found;
  throw Failure{"unknown class " + named(word.text)};
}

h_attr *Runner::attr_arg(h_box *box, const Word &word) const {
  h_attr *attr = class_attr_get(host::box_class(box), gensym(word.text.c_str()));
  if (!attr) {
    throw Failure{box_id(box) + " has no attribute " + named(word.text)};
  }
  return attr;
}

// Unlike the argument readers, this returns null instead of throwing, so the caller decides what a
// missing method means. Methods with any other argument code count as missing, because a caller
// will cast the result to a direct signature.
h_method Runner::direct_method(h_box *box, const char *name) const {
  const host::MethodInfo *method = host::class_method(host::box_class(box), gensym(name));
  if (!method || method->code != ARG_DIRECT || !method->fn) return nullptr;
  return method->fn;
}

}  // namespace boxhost
