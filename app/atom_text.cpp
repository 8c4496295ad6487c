// Words and atoms as boxhost reads and prints them; see atom_text.hpp.
#include "atom_text.hpp"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace boxhost {

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

size_t count_digits(std::string_view text, size_t i) {
  size_t n = 0;
  while (i + n < text.size() && is_digit(text[i + n])) ++n;
  return n;
}

// strtod in the "C" locale, whatever locale the process runs in.
double c_strtod(const std::string &text) {
  static locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return strtod_l(text.c_str(), nullptr, c_locale);
}

}  // namespace

bool split_words(std::string_view line, std::vector<Word> &words, std::string &error) {
  words.clear();
  size_t i = 0;
  while (true) {
    while (i < line.size() && is_space(line[i])) ++i;
    if (i >= line.size()) return true;
    if (line[i] == '#') return true;
    Word word;
    if (line[i] == '"') {
      word.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) c = line[i++];
        word.text += c;
      }
      if (!closed) {
        error = "unterminated quote";
        return false;
      }
      if (i < line.size() && !is_space(line[i])) {
        error = "text after closing quote";
        return false;
      }
    } else {
      size_t start = i;
      while (i < line.size() && !is_space(line[i])) ++i;
      word.text = std::string(line.substr(start, i - start));
      if (word.text.find('"') != std::string::npos) {
        error = "stray quote in '" + word.text + "'";
        return false;
      }
    }
    words.push_back(std::move(word));
  }
}

bool read_long(std::string_view text, int64_t &value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  size_t digits = count_digits(text, i);
  if (digits == 0 || i + digits != text.size()) return false;
  // Accumulate the magnitude in uint64_t, which holds -INT64_MIN as well.
  const uint64_t limit = negative ? uint64_t{1} << 63 : uint64_t{INT64_MAX};
  uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    uint64_t digit = static_cast<uint64_t>(text[i] - '0');
    if (magnitude > (limit - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  if (negative) {
    value = magnitude == (uint64_t{1} << 63) ? INT64_MIN : -static_cast<int64_t>(magnitude);
  } else {
    value = static_cast<int64_t>(magnitude);
  }
  return true;
}

bool read_float(std::string_view text, double &value) {
  if (text == "inf") {
    value = std::numeric_limits<double>::infinity();
    return true;
  }
  if (text == "-inf") {
    value = -std::numeric_limits<double>::infinity();
    return true;
  }
  if (text == "nan") {
    value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t whole = count_digits(text, i);
  i += whole;
  size_t fraction = 0;
  bool point = i < text.size() && text[i] == '.';
  if (point) {
    ++i;
    fraction = count_digits(text, i);
    i += fraction;
  }
  if (whole + fraction == 0) return false;
  bool exponent = i < text.size() && (text[i] == 'e' || text[i] == 'E');
  if (exponent) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = count_digits(text, i);
    if (digits == 0) return false;
    i += digits;
  }
  if (i != text.size() || (!point && !exponent)) return false;
  value = c_strtod(std::string(text));
  return true;
}

h_atom read_atom(const Word &word) {
  h_atom atom;
  int64_t n = 0;
  double f = 0;
  if (!word.quoted && read_long(word.text, n)) {
    atom_setlong(&atom, n);
  } else if (!word.quoted && read_float(word.text, f)) {
    atom_setfloat(&atom, f);
  } else {
    atom_setsym(&atom, gensym(word.text.c_str()));
  }
  return atom;
}

std::vector<h_atom> read_atoms(const std::vector<Word> &words, size_t first) {
  std::vector<h_atom> atoms;
  for (size_t i = first; i < words.size(); ++i) atoms.push_back(read_atom(words[i]));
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
  int64_t n = 0;
  double f = 0;
  if (read_long(text, n) || read_float(text, f)) quote = true;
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
      return format_symbol(atom.a_w.w_sym && atom.a_w.w_sym->s_name ? atom.a_w.w_sym->s_name
                                                                     : "");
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
