// Atoms and host memory: setters and converting readers, room-making for accessors,
// and the word rules that turn text into atoms (shared by boxhost, meta-attribute
// texts and the tests).
#include <locale.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/core.hpp"

// ---- Host memory -------------------------------------------------------------------

void *sysmem_newptr(size_t size) {
  return std::calloc(1, size ? size : 1);
}

void sysmem_freeptr(void *p) {
  std::free(p);
}

// ---- Atoms ---------------------------------------------------------------------------

h_err atom_setlong(h_atom *a, int64_t n) {
  if (!a) return H_ERR_INVALID_PTR;
  a->a_type = ATOM_LONG;
  a->a_w.w_long = n;
  return H_ERR_NONE;
}

h_err atom_setfloat(h_atom *a, double f) {
  if (!a) return H_ERR_INVALID_PTR;
  a->a_type = ATOM_FLOAT;
  a->a_w.w_float = f;
  return H_ERR_NONE;
}

h_err atom_setsym(h_atom *a, h_symbol *s) {
  if (!a) return H_ERR_INVALID_PTR;
  a->a_type = ATOM_SYM;
  a->a_w.w_sym = s ? s : host::detail::common().s_empty;
  return H_ERR_NONE;
}

h_err atom_setobj(h_atom *a, void *o) {
  if (!a) return H_ERR_INVALID_PTR;
  a->a_type = ATOM_OBJ;
  a->a_w.w_obj = o;
  return H_ERR_NONE;
}

int64_t atom_getlong(const h_atom *a) {
  if (!a) return 0;
  if (a->a_type == ATOM_LONG) return a->a_w.w_long;
  if (a->a_type != ATOM_FLOAT) return 0;
  return host::detail::to_long(a->a_w.w_float);
}

int64_t host::detail::to_long(double f) {
  // The 64-bit range is [-2^63, 2^63): both ends are exact doubles.
  if (std::isnan(f)) return 0;
  if (f < -9223372036854775808.0) return INT64_MIN;
  if (f >= 9223372036854775808.0) return INT64_MAX;
  return static_cast<int64_t>(f);  // truncates toward zero, in range
}

double atom_getfloat(const h_atom *a) {
  if (!a) return 0.0;
  if (a->a_type == ATOM_FLOAT) return a->a_w.w_float;
  if (a->a_type == ATOM_LONG) return static_cast<double>(a->a_w.w_long);
  return 0.0;
}

h_symbol *atom_getsym(const h_atom *a) {
  if (!a || a->a_type != ATOM_SYM || !a->a_w.w_sym) return host::detail::common().s_empty;
  return a->a_w.w_sym;
}

void *atom_getobj(const h_atom *a) {
  if (!a || a->a_type != ATOM_OBJ) return nullptr;
  return a->a_w.w_obj;
}

int64_t atom_gettype(const h_atom *a) {
  return a ? a->a_type : int64_t{ATOM_NOTHING};
}

h_err atom_alloc(int64_t *ac, h_atom **av, char *alloc) {
  return atom_alloc_array(1, ac, av, alloc);
}

h_err atom_alloc_array(int64_t minsize, int64_t *ac, h_atom **av, char *alloc) {
  if (alloc) *alloc = 0;
  if (!ac || !av || minsize < 0) return H_ERR_INVALID_PTR;
  if (*av && *ac >= minsize) return H_ERR_NONE;
  const int64_t n = minsize > 0 ? minsize : 1;
  if (static_cast<uint64_t>(n) > SIZE_MAX / sizeof(h_atom)) return H_ERR_OUT_OF_MEM;
  auto *p = static_cast<h_atom *>(sysmem_newptr(static_cast<size_t>(n) * sizeof(h_atom)));
  if (!p) return H_ERR_OUT_OF_MEM;
  *av = p;
  *ac = n;
  if (alloc) *alloc = 1;
  return H_ERR_NONE;
}

// ---- Words -----------------------------------------------------------------------------

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// A long: optional sign, decimal digits, within the 64-bit range.
bool read_long(const std::string &w, int64_t *out) {
  size_t i = 0;
  bool negative = false;
  if (i < w.size() && (w[i] == '+' || w[i] == '-')) negative = w[i++] == '-';
  if (i == w.size()) return false;
  // Accumulate the magnitude in uint64_t: no signed overflow.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  uint64_t mag = 0;
  for (; i < w.size(); ++i) {
    if (!is_digit(w[i])) return false;
    const uint64_t d = static_cast<uint64_t>(w[i] - '0');
    if (mag > (limit - d) / 10) return false;
    mag = mag * 10 + d;
  }
  if (negative) {
    // -mag computed in unsigned arithmetic, then taken as the two's complement value.
    *out = mag == (uint64_t{1} << 63) ? INT64_MIN : -static_cast<int64_t>(mag);
  } else {
    *out = static_cast<int64_t>(mag);
  }
  return true;
}

// A float literal: [sign] digits [. digits] [e [sign] digits], with a point or an
// exponent and at least one digit in the mantissa; or inf, -inf, nan.
bool read_float(const std::string &w, double *out) {
  if (w == "inf" || w == "+inf") return *out = HUGE_VAL, true;
  if (w == "-inf") return *out = -HUGE_VAL, true;
  if (w == "nan" || w == "+nan" || w == "-nan") return *out = std::nan(""), true;
  size_t i = 0;
  if (i < w.size() && (w[i] == '+' || w[i] == '-')) ++i;
  size_t digits = 0;
  bool point = false, exponent = false;
  for (; i < w.size() && is_digit(w[i]); ++i) ++digits;
  if (i < w.size() && w[i] == '.') {
    point = true;
    for (++i; i < w.size() && is_digit(w[i]); ++i) ++digits;
  }
  if (digits == 0) return false;
  if (i < w.size() && (w[i] == 'e' || w[i] == 'E')) {
    exponent = true;
    ++i;
    if (i < w.size() && (w[i] == '+' || w[i] == '-')) ++i;
    size_t expdigits = 0;
    for (; i < w.size() && is_digit(w[i]); ++i) ++expdigits;
    if (expdigits == 0) return false;
  }
  if (i != w.size() || (!point && !exponent)) return false;
  // Read in the C locale whatever the program's locale says about the decimal point.
  static locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", nullptr);
  *out = strtod_l(w.c_str(), nullptr, c_locale);
  return true;
}

}  // namespace

namespace host {

bool split_words(const std::string &line, std::vector<Word> &words, std::string &error) {
  words.clear();
  size_t i = 0;
  const size_t n = line.size();
  while (i < n) {
    if (is_space(line[i])) {
      ++i;
      continue;
    }
    if (line[i] == '#') break;  // a comment runs to the end of the line
    Word w{std::string(), false};
    if (line[i] == '"') {
      w.quoted = true;
      ++i;
      bool closed = false;
      while (i < n) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\' && i < n && (line[i] == '"' || line[i] == '\\')) c = line[i++];
        w.text.push_back(c);
      }
      if (!closed) {
        error = "unterminated quote";
        words.push_back(std::move(w));
        return false;
      }
    } else {
      while (i < n && !is_space(line[i])) w.text.push_back(line[i++]);
    }
    words.push_back(std::move(w));
  }
  return true;
}

h_atom word_atom(const Word &word) {
  h_atom a;
  int64_t n = 0;
  double f = 0;
  if (!word.quoted && read_long(word.text, &n)) {
    atom_setlong(&a, n);
  } else if (!word.quoted && read_float(word.text, &f)) {
    atom_setfloat(&a, f);
  } else {
    atom_setsym(&a, gensym(word.text.c_str()));
  }
  return a;
}

std::vector<h_atom> parse_atoms(const std::string &text) {
  std::vector<Word> words;
  std::string error;
  split_words(text, words, error);  // an unterminated quote keeps what it read
  std::vector<h_atom> atoms;
  atoms.reserve(words.size());
  for (const Word &w : words) atoms.push_back(word_atom(w));
  return atoms;
}

std::string float_text(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buf[64];
  auto result = std::to_chars(buf, buf + sizeof buf, value);
  std::string text(buf, result.ptr);
  // Without a point or an exponent the text would read back as a whole number.
  if (text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}

std::string symbol_text(std::string_view text) {
  bool quote = text.empty();
  for (char c : text) {
    if (is_space(c) || c == '"' || c == '#') quote = true;
  }
  if (!quote && word_atom(Word{std::string(text), false}).a_type != ATOM_SYM) quote = true;
  if (!quote) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

std::string atom_text(const h_atom &atom) {
  switch (atom.a_type) {
    case ATOM_LONG:
      return std::to_string(atom.a_w.w_long);
    case ATOM_FLOAT:
      return float_text(atom.a_w.w_float);
    case ATOM_SYM:
      return symbol_text(atom.a_w.w_sym && atom.a_w.w_sym->s_name ? atom.a_w.w_sym->s_name : "");
    case ATOM_OBJ:
      return "<object>";
    default:
      return "<nothing>";
  }
}

std::string atoms_text(const h_atom *atoms, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    if (i) out += ' ';
    out += atom_text(atoms[i]);
  }
  return out;
}

}  // namespace host

namespace host::detail {

std::vector<h_atom> parse_typed(const char *text, h_symbol *type) {
  std::vector<Word> words;
  std::string error;
  split_words(text ? text : "", words, error);
  const h_common_symbols &cs = common();
  std::vector<h_atom> atoms;
  for (const Word &w : words) {
    h_atom a = word_atom(w);
    if (type == cs.s_symbol) {
      atom_setsym(&a, gensym(w.text.c_str()));
    } else if (type == cs.s_float64 && a.a_type == ATOM_LONG) {
      atom_setfloat(&a, atom_getfloat(&a));
    } else if ((type == cs.s_long || type == cs.s_char) && a.a_type == ATOM_FLOAT) {
      atom_setlong(&a, atom_getlong(&a));
    }
    atoms.push_back(a);
  }
  return atoms;
}

}  // namespace host::detail
