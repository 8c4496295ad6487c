// boxhost's documentation made from its own tables at build time, so that it cannot
// drift from the program:
//
//   boxhost_docgen manual OUTPUT PLUGIN_DIR LOCALE_DIR EXAMPLES_DIR
//     writes to OUTPUT the sections of the manual page that help2man does not make from --help:
//     every command of the command table with its arguments and summary, the plug-in folders, the
//     environment and the installed files (help2man's --include format);
//   boxhost_docgen completion OUTPUT LOCALE_DIR
//     writes to OUTPUT the bash completion of boxhost's options (read from --help), their arguments
//     (files by kind, languages by the catalogues of LOCALE_DIR, commands of -e by the
//     command table) and script files.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "program/program.hpp"
#include "script/runner.hpp"

namespace {

// Text as roff shows it literally: backslashes and hyphens escaped, and a line never
// starting with a control character.
std::string roff(const std::string &text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

void manual(std::ostream &out, const std::string &plugin_dir, const std::string &locale_dir,
            const std::string &examples_dir) {
  out << "[COMMANDS]\n"
         "A script holds one command a line. A line is split into words at white space;\n"
         "a word in double quotes is one word, and # starts a comment. The words after\n"
         "a command are its arguments: ID names a box, CLASS a registered class, and\n"
         "ATOM a long, a float or a symbol.\n";
  for (const boxhost::Command &c : boxhost::commands()) {
    out << ".TP\n.BI \"" << roff(c.name) << (*c.usage ? " " : "") << "\" \"" << roff(c.usage)
        << "\"\n"
        << roff(c.summary) << "\n";
  }
  out << "[PLUG-IN FOLDERS]\n"
         "boxhost loads every plug-in file (a file whose name ends in .so) of its plug-in\n"
         "folder, then of each folder in\n.BR BOXHOST_PLUGIN_PATH ,\n"
         "then each\n.B \\-\\-plugin\n"
         "file or folder, in that order. A plug-in file in a folder that cannot be loaded,\n"
         "and a class name that a second file registers (the first file keeps it), are\n"
         "reported as warnings naming the files. The command\n.B classes\n"
         "lists each class with the plug-in file it came from.\n"
         "[ENVIRONMENT]\n"
         ".TP\n.B BOXHOST_PLUGIN_PATH\n"
         "Folders of plug-ins to load after boxhost's own, separated by colons.\n"
         ".TP\n.B BOXHOST_LOCALE_DIR\n"
         "The folder of the catalogues for\n.BR \\-\\-lang ,\n"
         "in place of the installed one.\n"
         "[FILES]\n"
         ".TP\n.I "
      << roff(plugin_dir) << "\nThe plug-in folder (found from boxhost's own folder, so that an "
      << "installed tree may move).\n"
         ".TP\n.I "
      << roff(locale_dir) << "\nThe catalogues.\n.TP\n.I " << roff(examples_dir)
      << "\nExample scripts and patcher files.\n"
         "[SEE ALSO]\n"
         "The reference of a class, made from what it registers:\n"
         ".B \"boxhost \\-e \\(dqreference number\\(dq\"\n";
}

// An option of --help: its name and the name of its argument (empty for none).
struct Option {
  std::string name, argument;
};

std::vector<Option> help_options() {
  std::vector<Option> options;
  std::istringstream lines(boxhost::usage_text());
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("  -", 0) != 0) continue;
    std::istringstream words(line);
    Option o;
    words >> o.name;
    std::string next;
    if (words >> next && std::all_of(next.begin(), next.end(),
                                     [](unsigned char c) { return std::isupper(c) != 0; })) {
      o.argument = next;
    }
    options.push_back(o);
  }
  return options;
}

// The languages --lang takes: English, and each catalogue of LOCALE_DIR.
std::string languages(const std::string &locale_dir) {
  std::vector<std::string> codes = {"en"};
  std::error_code ec;
  for (const auto &entry : std::filesystem::directory_iterator(locale_dir, ec)) {
    if (entry.path().extension() == ".po") codes.push_back(entry.path().stem());
  }
  std::sort(codes.begin() + 1, codes.end());
  std::string words;
  for (const std::string &code : codes) words += (words.empty() ? "" : " ") + code;
  return words;
}

// The shell code that completes OPTION's argument.
std::string complete_argument(const Option &option, const std::string &locale_dir) {
  if (option.argument == "COMMAND") {
    std::string names;
    for (const boxhost::Command &c : boxhost::commands()) {
      names += (names.empty() ? "" : " ") + std::string(c.name);
    }
    return "COMPREPLY=($(compgen -W '" + names + "' -- \"$cur\"))";
  }
  if (option.argument == "CODE") {
    return "COMPREPLY=($(compgen -W '" + languages(locale_dir) + "' -- \"$cur\"))";
  }
  if (option.argument == "PATH") return "_filedir so";  // a plug-in file or folder
  if (option.name == "--open") return "_filedir json";
  if (option.name == "--png") return "_filedir png";
  return "_filedir";
}

void completion(std::ostream &out, const std::string &locale_dir) {
  const std::vector<Option> options = help_options();
  out << "# bash completion for boxhost: its options, their arguments, the commands of -e\n"
         "# and script files. Made by boxhost_docgen from boxhost's --help and its\n"
         "# command table.\n"
         "_boxhost()\n{\n"
         "    local cur prev words cword split\n"
         "    _init_completion -s || return\n\n"
         "    case $prev in\n";
  for (const Option &o : options) {
    if (o.argument.empty()) continue;
    out << "        " << o.name << ")\n            " << complete_argument(o, locale_dir)
        << "\n            return\n            ;;\n";
  }
  std::string names;
  for (const Option &o : options) names += (names.empty() ? "" : " ") + o.name;
  out << "    esac\n"
         "    $split && return\n\n"
         "    if [[ $cur == -* ]]; then\n"
         "        COMPREPLY=($(compgen -W '"
      << names
      << "' -- \"$cur\"))\n"
         "        return\n"
         "    fi\n"
         "    _filedir bh\n"
         "} &&\n"
         "    complete -F _boxhost boxhost\n";
}

}  // namespace

int main(int argc, char **argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const bool is_manual = args.size() == 5 && args[0] == "manual";
  const bool is_completion = args.size() == 3 && args[0] == "completion";
  if (!is_manual && !is_completion) {
    std::cerr << "usage: boxhost_docgen manual OUTPUT PLUGIN_DIR LOCALE_DIR EXAMPLES_DIR\n"
                 "       boxhost_docgen completion OUTPUT LOCALE_DIR\n";
    return 2;
  }
  std::ofstream out(args[1]);
  if (is_manual) {
    manual(out, args[2], args[3], args[4]);
  } else {
    completion(out, args[2]);
  }
  out.close();
  if (!out) {
    std::cerr << "boxhost_docgen: cannot write " << args[1] << "\n";
    return 1;
  }
  return 0;
}
