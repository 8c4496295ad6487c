// Completion of a command line, for the terminal's prompt and the window's console:
// command names, box ids, class names, attribute names and the fixed words of a
// command's arguments, read from the command table's usage texts.
#pragma once

#include <string>
#include <vector>

namespace boxhost {

class Runner;

struct Completion {
  size_t start = 0;                // where the word being completed begins in the line
  std::vector<std::string> words;  // what it may become, sorted, without repeats
};

// The completions of the word that ends LINE (the text before the cursor).
Completion complete_line(Runner &runner, const std::string &line);

// The longest text every one of WORDS begins with.
std::string common_prefix(const std::vector<std::string> &words);

}  // namespace boxhost
