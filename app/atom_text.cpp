// Atoms as boxhost prints them, and its word readers; see atom_text.hpp.
#include "atom_text.hpp"

namespace boxhost {

namespace {

// Builds a Word with its second field false, which marks the text as unquoted, so the host's own
// rules decide whether it is a long, a float or a symbol.
h_atom unquoted_atom(std::string_view text) {
  return host::word_atom(host::Word{std::string(text), false});
}

}  // namespace

bool read_long(std::string_view text, int64_t &value) {
  h_atom atom = unquoted_atom(text);
  // The type must match exactly and nothing is converted: "3" is a long, so read_float refuses it.
  // On false, value keeps what the caller had in it.
  if (atom.a_type != ATOM_LONG) return false;
  value = atom.a_w.w_long;
  return true;
}

bool read_float(std::string_view text, double &value) {
  h_atom atom = unquoted_atom(text);
  if (atom.a_type != ATOM_FLOAT) return false;
  value = atom.a_w.w_float;
  return true;
}

std::vector<h_atom> read_atoms(const std::vector<Word> &words, size_t first) {
  std::vector<h_atom> atoms;
  // A first at or past the end gives an empty vector.
  for (size_t i = first; i < words.size(); ++i) atoms.push_back(host::word_atom(words[i]));
  return atoms;
}

std::string format_float(double value) {
  return host::float_text(value);
}

std::string format_symbol(std::string_view text) {
  return host::symbol_text(text);
}

std::string format_atom(const h_atom &atom) {
  return host::atom_text(atom);
}

std::string format_atoms(const h_atom *atoms, size_t count) {
  return host::atoms_text(atoms, count);
}

std::string format_atoms(const std::vector<h_atom> &atoms) {
  // An empty vector passes a count of 0, and its data() may then be null.
  return format_atoms(atoms.data(), atoms.size());
}

}  // namespace boxhost
