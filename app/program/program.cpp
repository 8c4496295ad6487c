// The boxhost program; see program.hpp. Options are read first, then the language and
// the plug-ins are set up, the script files are read, and only then does anything run,
// so that a bad option or an unreadable file stops boxhost before any command.
#include "program/program.hpp"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "patcher/patcher_file.hpp"
#include "program/plugin_folders.hpp"
#include "script/history.hpp"
#include "script/runner.hpp"
#include "terminal/repl.hpp"
#include "window/window.hpp"

namespace boxhost {

namespace {

// One source of commands, in the order given on the command line.
struct Source {
  enum Kind { kCommand, kFile, kStdin } kind;
  std::string text;     // the command, or the file name
  int64_t number;       // the -e's number, for error reports
  std::string content;  // a file's lines, read before anything runs
};

struct Options {
  std::vector<Source> sources;
  std::vector<std::string> plugins;
  std::string lang;
  std::string open;
  std::string png;
  bool window = false;
  bool help = false;
  bool version = false;
};

// A bad command line; reported with a pointer to --help.
struct BadOption {
  std::string message;
};

Options parse_options(int argc, const char *const *argv) {
  Options o;
  int64_t commands = 0;
  bool only_scripts = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (only_scripts || arg == "-" || arg.empty() || arg[0] != '-') {
      o.sources.push_back({arg == "-" ? Source::kStdin : Source::kFile, arg, 0, ""});
      continue;
    }
    if (arg == "--") {
      only_scripts = true;
      continue;
    }
    std::string name = arg;
    std::string value;
    bool has_value = false;
    size_t eq = arg.find('=');
    if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      has_value = true;
    }
    auto take = [&]() {
      if (has_value) return value;
      if (i + 1 >= argc) throw BadOption{"option '" + name + "' needs a value"};
      return std::string(argv[++i]);
    };
    auto flag = [&](bool &target) {
      if (has_value) throw BadOption{"option '" + name + "' takes no value"};
      target = true;
    };
    if (name == "-e") {
      o.sources.push_back({Source::kCommand, take(), ++commands, ""});
    } else if (name == "--plugin") {
      o.plugins.push_back(take());
    } else if (name == "--lang") {
      o.lang = take();
    } else if (name == "--open") {
      o.open = take();
    } else if (name == "--png") {
      o.png = take();
    } else if (name == "--window") {
      flag(o.window);
    } else if (name == "--help" || name == "-h") {
      flag(o.help);
    } else if (name == "--version") {
      flag(o.version);
    } else {
      throw BadOption{"unknown option '" + name + "'"};
    }
  }
  return o;
}

bool exists(const std::string &path) {
  return access(path.c_str(), F_OK) == 0;
}

// The catalogues: $BOXHOST_LOCALE_DIR, those installed with this boxhost, else the
// host's own default (the configured install folder or the source tree).
std::string locale_dir() {
  if (const char *env = std::getenv("BOXHOST_LOCALE_DIR"); env && *env) return env;
  const std::string installed = program_dir() + "/" BOXHOST_RELATIVE_LOCALE_DIR;
  if (exists(installed + "/de.po")) return installed;
  return host::default_locale_dir();
}

// Standard input as a script, or typed at the prompt when it is a terminal.
bool read_stdin(Runner &runner, std::istream &in, bool in_is_terminal) {
  if (!in_is_terminal) return runner.run_stream(in, "<stdin>");
  History history;
  return run_prompt(runner, history);
}

}  // namespace

std::string usage_text() {
  std::string text =
      "Usage: boxhost [OPTIONS] [SCRIPT ...]\n"
      "\n"
      "Loads box plug-ins, builds a patcher of boxes and patch cords, runs commands on\n"
      "it from scripts, prints what the boxes send, and renders the patcher to PNG.\n"
      "With no SCRIPT and no -e, commands are read from standard input: typed at a\n"
      "prompt on a terminal (line editing, history, Tab completes; quit, exit or\n"
      "Ctrl-D ends it), or as a script. With --window, a terminal is left alone and\n"
      "the window opens at once.\n"
      "\n"
      "  SCRIPT           a file of commands, run in order; - reads standard input\n"
      "  -e COMMAND       run one command (repeatable, in order with the scripts)\n"
      "  --plugin PATH    load this plug-in file, or every plug-in of this folder,\n"
      "                   as well (repeatable)\n"
      "  --lang CODE      the language of localised texts: en (default) or de\n"
      "  --open FILE      open a patcher file before the scripts run\n"
      "  --png FILE       after the scripts, render the whole patcher to FILE\n"
      "  --window         after the scripts, open the interactive window\n"
      "  --help           show this text\n"
      "  --version        show the version\n"
      "\n"
      "Plug-ins load from boxhost's plug-in folder, then from each folder in\n"
      "BOXHOST_PLUGIN_PATH (separated by colons), then from each --plugin.\n"
      "\n"
      "Exit status: 0 when every command succeeded, 1 when one failed, 2 for bad\n"
      "options, a plug-in that cannot be loaded or a file that cannot be read.\n"
      "The command 'help' lists the commands.\n"
      "\n"
      "In the window, typed commands go to its console (Ctrl+R shows or hides it):\n";
  text += shortcuts_help();
  text +=
      "  Wheel            Scroll (Shift: sideways; Ctrl: zoom about the pointer)\n"
      "  Arrow keys       Scroll, while no box has the keyboard\n";
  return text;
}

int run_program(int argc, const char *const *argv, std::istream &in, std::ostream &out,
                std::ostream &err, bool in_is_terminal) {
  Options options;
  try {
    options = parse_options(argc, argv);
  } catch (const BadOption &bad) {
    err << "boxhost: " << bad.message << "\nTry 'boxhost --help'.\n";
    return 2;
  }
  if (options.help || options.version) {
    errno = 0;
    if (options.help) {
      out << usage_text();
    } else {
      out << "boxhost " << BOXHOST_VERSION << "\n";
    }
    out.flush();
    if (out) return 0;
    err << "boxhost: cannot write standard output: "
        << (errno != 0 ? strerror(errno) : "write error") << "\n";
    return 1;
  }

  host::init();
  std::string error;
  if (!options.lang.empty() && !host::set_language(options.lang, locale_dir(), error)) {
    err << "boxhost: --lang " << options.lang << ": " << error << "\n";
    return 2;
  }
  const char *plugin_path = std::getenv("BOXHOST_PLUGIN_PATH");
  if (!load_plugins(options.plugins, plugin_path ? plugin_path : "", err)) return 2;
  // Standard input is a script when named; unnamed, it is one only when nothing else
  // is, and with the window only when it is not a terminal (which the window leaves
  // alone, so that it opens at once).
  const bool use_stdin = options.sources.empty() && !(options.window && in_is_terminal);
  for (Source &source : options.sources) {
    if (source.kind != Source::kFile) continue;
    if (!read_text_file(source.text, source.content, error)) {
      err << "boxhost: " << error << "\n";
      return 2;
    }
  }

  Runner runner(out, err);
  if (!options.open.empty() && !runner.document().open(options.open, error)) {
    err << "boxhost: " << error << "\n";
    return 2;
  }
  bool ok = true;
  for (const Source &source : options.sources) {
    if (runner.output_lost()) break;
    if (source.kind == Source::kCommand) {
      runner.set_location("-e", source.number);
      ok = runner.run_line(source.text) && ok;
    } else if (source.kind == Source::kFile) {
      std::istringstream lines(source.content);
      ok = runner.run_stream(lines, source.text) && ok;
    } else {
      ok = read_stdin(runner, in, in_is_terminal) && ok;
    }
  }
  if (use_stdin && !runner.output_lost()) ok = read_stdin(runner, in, in_is_terminal) && ok;
  if (runner.output_lost()) return 1;
  if (!options.png.empty() && !runner.document().write_picture(options.png, 1, error)) {
    err << "boxhost: --png: " << error << "\n";
    ok = false;
  }
  if (options.window && run_window(runner, WindowOptions{}, err) != 0) ok = false;
  if (runner.output_lost()) {
    runner.report_lost_output();
    ok = false;
  }
  return ok ? 0 : 1;
}

}  // namespace boxhost
