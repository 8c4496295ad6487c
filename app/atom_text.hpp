// How boxhost prints atoms so that they read back the same, and the small readers of
// command words built on the host's word rules (host::split_words, host::word_atom:
// quotes, escapes, comments, longs, floats and symbols).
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

// Printing. A float prints in the shortest text that reads back as the same double,
// with ".0" added where it would read as a long; a symbol is quoted when it would not
// read back as itself (empty, white space, '"', '#', or the text of a number).
std::string format_float(double value);
std::string format_symbol(std::string_view text);
std::string format_atom(const h_atom &atom);
// The atoms separated by single spaces.
std::string format_atoms(const h_atom *atoms, size_t count);
std::string format_atoms(const std::vector<h_atom> &atoms);

}  // namespace boxhost
