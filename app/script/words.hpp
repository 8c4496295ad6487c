// The words of a command line as boxhost reads them, built on the host's word rules
// (host::split_words, host::word_atom: quotes, escapes, comments, longs, floats and
// symbols). Atoms are printed by the host's own text functions (host::atom_text).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/embed.hpp"

namespace boxhost {

using host::Word;

// The number readers of an unquoted word, by the host's word rules.
bool read_long(std::string_view text, int64_t &value);
bool read_float(std::string_view text, double &value);

// The atoms of WORDS from index FIRST on.
std::vector<h_atom> read_atoms(const std::vector<Word> &words, size_t first = 0);

// Whether LINE is one of the words that end the prompt and the window ("quit", "exit"),
// alone on the line but for white space.
bool is_quit(std::string_view line);

}  // namespace boxhost
