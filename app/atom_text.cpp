// Atoms as boxhost prints them, and its word readers; see atom_text.hpp.
#include "atom_text.hpp"

#include <charconv>
#include <cmath>

namespace boxhost {

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

h_atom unquoted_atom(std::string_view text) {
  return host::word_atom(host::Word{std::string(text), false});
}

}  // namespace

bool read_long(std::string_view text, int64_t &value) {
  h_atom atom = unquoted_atom(text);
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
  for (size_t i = first; i < words.size(); ++i) atoms.push_back(host::word_atom(words[i]));
  return atoms;
}

std::string format_float(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buf[64];
  auto result = std::to_chars(buf, buf + sizeof buf, value);
  std::string text(buf, result.ptr);
  // Without a point or an exponent the text would read back as a whole number.
  if (text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}

std::string format_symbol(std::string_view text) {
  bool quote = text.empty();
  for (char c : text) {
    if (is_space(c) || c == '"' || c == '#') quote = true;
  }
  if (!quote && unquoted_atom(text).a_type != ATOM_SYM) quote = true;
  if (!quote) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

std::string format_atom(const h_atom &atom) {
  switch (atom.a_type) {
    case ATOM_LONG:
      return std::to_string(atom.a_w.w_long);
    case ATOM_FLOAT:
      return format_float(atom.a_w.w_float);
    case ATOM_SYM:
      return format_symbol(atom.a_w.w_sym && atom.a_w.w_sym->s_name ? atom.a_w.w_sym->s_name : "");
    case ATOM_OBJ:
      return "<object>";
    default:
      return "<nothing>";
  }
}

std::string format_atoms(const h_atom *atoms, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    if (i) out += ' ';
    out += format_atom(atoms[i]);
  }
  return out;
}

std::string format_atoms(const std::vector<h_atom> &atoms) {
  return format_atoms(atoms.data(), atoms.size());
}

}  // namespace boxhost
