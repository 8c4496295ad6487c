// boxhost's word readers; see words.hpp.
#include "script/words.hpp"

namespace boxhost {

namespace {

h_atom unquoted_atom(std::string_view text) {
  return host::word_atom(host::Word{std::string(text), false});
}

}  // namespace

// VALUE is written only on success, so a caller's default survives a false return.
bool read_long(std::string_view text, int64_t &value) {
  h_atom atom = unquoted_atom(text);
  if (atom.a_type != ATOM_LONG) return false;
  value = atom.a_w.w_long;
  return true;
}

// A word that the host reads as a long fails here, without conversion; a caller that takes either
// kind must try read_long too.
bool read_float(std::string_view text, double &value) {
  h_atom atom = unquoted_atom(text);
  if (atom.a_type != ATOM_FLOAT) return false;
  value = atom.a_w.w_float;
  return true;
}

// FIRST at or past the end gives an empty list.
std::vector<h_atom> read_atoms(const std::vector<Word> &words, size_t first) {
  std::vector<h_atom> atoms;
  for (size_t i = first; i < words.size(); ++i) atoms.push_back(host::word_atom(words[i]));
  return atoms;
}

bool is_quit(std::string_view line) {
  const size_t a = line.find_first_not_of(" \t");
  if (a == std::string_view::npos) return false;
  // A last non-blank must exist once a first was found: in "  quit " they are at 2 and 5, so 4
  // characters remain.
  const std::string_view word = line.substr(a, line.find_last_not_of(" \t") - a + 1);
  return word == "quit" || word == "exit";
}

}  // namespace boxhost
