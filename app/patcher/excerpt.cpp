// Short, escaped excerpts of the input for error messages; see excerpt.hpp.
#include "patcher/excerpt.hpp"

#include <cstdint>
#include <vector>

namespace boxhost {

namespace {

// The length of the valid UTF-8 character that begins at TEXT[AT], or 0 when the bytes
// there are not one (a stray continuation byte, a cut or overlong sequence, a surrogate,
// a code point beyond U+10FFFF).
size_t utf8_length(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  size_t n = 0;
  uint32_t code = 0, least = 0;
  if ((lead & 0xE0) == 0xC0) {
    n = 2, code = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    n = 3, code = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    n = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (at + n > text.size()) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(at + i) & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n;
}

// The characters of TEXT from byte FROM to byte TO as excerpts show them, each one escaped
// where it must be; QUOTES: a quote and a backslash too.
std::vector<std::string> shown_characters(std::string_view text, size_t from, size_t to,
                                          bool quotes = true) {
  static const char *const hex = "0123456789abcdef";
  std::vector<std::string> out;
  for (size_t i = from; i < to;) {
    const size_t n = utf8_length(text, i);
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (n == 0 || c < 0x20 || c == 0x7F) {
      std::string shown;
      if (c == '\n') {
        shown = "\\n";
      } else if (c == '\t') {
        shown = "\\t";
      } else if (c == '\r') {
        shown = "\\r";
      } else {
        shown = {'\\', 'x', hex[c >> 4], hex[c & 15]};
      }
      out.push_back(shown);
      ++i;
    } else if (quotes && (c == '\'' || c == '\\')) {
      out.push_back({'\\', static_cast<char>(c)});
      ++i;
    } else {
      out.emplace_back(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

// The byte where TEXT's COUNT-th character from its start begins (its size when shorter).
size_t after_characters(std::string_view text, size_t count) {
  size_t at = 0;
  for (size_t k = 0; k < count && at < text.size(); ++k) {
    const size_t n = utf8_length(text, at);
    at += n == 0 ? 1 : n;
  }
  return at;
}

void json_brief(const Json &value, std::string &out, size_t budget);

// TEXT as a JSON string, cut to the budget left.
void json_string_brief(const std::string &text, std::string &out, size_t budget) {
  const size_t room = budget > out.size() ? budget - out.size() : 0;
  const std::string cut = text.substr(0, after_characters(text, room + 1));
  out += Json(cut).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Compact JSON of VALUE appended to OUT until OUT holds more than BUDGET bytes. Each level
// of nesting writes a byte before going deeper, so the depth stays within the budget.
void json_brief(const Json &value, std::string &out, size_t budget) {
  if (out.size() > budget) return;
  if (value.is_object()) {
    out += '{';
    for (auto it = value.begin(); it != value.end() && out.size() <= budget; ++it) {
      if (it != value.begin()) out += ',';
      json_string_brief(it.key(), out, budget);
      out += ':';
      json_brief(it.value(), out, budget);
    }
    out += '}';
  } else if (value.is_array()) {
    out += '[';
    for (auto it = value.begin(); it != value.end() && out.size() <= budget; ++it) {
      if (it != value.begin()) out += ',';
      json_brief(*it, out, budget);
    }
    out += ']';
  } else if (value.is_string()) {
    json_string_brief(value.get_ref<const std::string &>(), out, budget);
  } else {
    out += value.dump();
  }
}

}  // namespace

std::string excerpt(std::string_view text) {
  const size_t end = after_characters(text, kExcerptCharacters);
  std::string out = "'";
  for (const std::string &c : shown_characters(text, 0, end)) out += c;
  if (end < text.size()) out += "...";
  return out + "'";
}

std::string excerpt_end(std::string_view text) {
  // The characters of the last bytes, read from far enough back that the ones shown are
  // read from their first byte: a character is at most 4 bytes long.
  const size_t window = 4 * kExcerptCharacters + 4;
  const size_t from = text.size() > window ? text.size() - window : 0;
  std::vector<std::string> shown = shown_characters(text, from, text.size());
  std::string out;
  size_t first = 0;
  if (from > 0 || shown.size() > kExcerptCharacters) {
    out = "...";
    first = shown.size() - kExcerptCharacters;
  }
  for (size_t i = first; i < shown.size(); ++i) out += shown[i];
  return out;
}

std::string brief_message(std::string_view message) {
  const size_t end = after_characters(message, kMessageCharacters);
  std::string out;
  for (const std::string &c : shown_characters(message, 0, end, false)) out += c;
  if (end < message.size()) out += "...";
  return out;
}

std::string json_excerpt(const Json &value) {
  std::string out;
  json_brief(value, out, kExcerptCharacters);
  if (out.size() <= kExcerptCharacters) return out;
  // Cut at a character of the JSON text (a cut string is valid UTF-8).
  size_t end = kExcerptCharacters;
  while (end > 0 && (static_cast<unsigned char>(out[end]) & 0xC0) == 0x80) --end;
  return out.substr(0, end) + "...";
}

}  // namespace boxhost
