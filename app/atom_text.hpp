// The text form of boxhost's commands: splitting a line into words (quotes, escapes,
// comments), reading a word as an atom (long, float or symbol) and printing atoms so
// that they read back the same.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

namespace boxhost {

// One word of a command line: its text after unquoting, and whether it was quoted
// (a quoted word is always a symbol).
struct Word {
  std::string text;
  bool quoted = false;
};

// Splits LINE into words at white space, ending at a word that begins with '#'.
// False with a message for an unterminated quote or a stray quote.
bool split_words(std::string_view line, std::vector<Word> &words, std::string &error);

// The number readers of unquoted words. A long is an optional sign and decimal digits
// within the signed 64-bit range; a float has a point or an exponent, or is inf, -inf
// or nan.
bool read_long(std::string_view text, int64_t &value);
bool read_float(std::string_view text, double &value);

// The atom a word stands for.
h_atom read_atom(const Word &word);
std::vector<h_atom> read_atoms(const std::vector<Word> &words, size_t first = 0);

// Printing. A float prints in the shortest text that reads back as the same double,
// with ".0" added where it would read as a long; a symbol is quoted when it would not
// read back as itself.
std::string format_float(double value);
std::string format_symbol(std::string_view text);
std::string format_atom(const h_atom &atom);
// The atoms separated by single spaces.
std::string format_atoms(const h_atom *atoms, size_t count);
std::string format_atoms(const std::vector<h_atom> &atoms);

}  // namespace boxhost
