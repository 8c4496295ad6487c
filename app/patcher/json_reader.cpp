// Reading JSON strictly; see json_reader.hpp. The checks ride on nlohmann's own reader
// through its SAX interface, and the reader takes its characters through an iterator that
// records how far it has read, so that each fault can be placed.
#include "patcher/json_reader.hpp"

#include <cstdint>
#include <iterator>
#include <unordered_set>
#include <vector>

#include "host/embed.hpp"
#include "patcher/excerpt.hpp"

namespace boxhost {

namespace {

// "line L, column C" of the byte at 1-based POSITION in TEXT.
std::string position_of(const std::string &text, size_t position) {
  size_t end = std::min(position, text.size());
  size_t line = 1;
  size_t column = 0;
  for (size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  if (column == 0) column = 1;
  return std::to_string(line) + ":" + std::to_string(column);
}

// nlohmann's message without its exception prefix and its own position, the text it
// quotes (what it read last: a whole string read so far, which may be megabytes or hold
// bytes that are not UTF-8) cut to its end and escaped.
std::string parse_message(const std::string &what) {
  size_t at = what.find("syntax error");
  std::string message;
  if (at != std::string::npos) {
    message = what.substr(at);
  } else {
    at = what.find("] ");
    message = at == std::string::npos ? what : what.substr(at + 2);
  }
  static const std::string kLastRead = "last read: '";
  const size_t quoted = message.find(kLastRead);
  if (quoted != std::string::npos && message.back() == '\'') {
    const size_t from = quoted + kLastRead.size();
    const std::string read = message.substr(from, message.size() - 1 - from);
    message = message.substr(0, from) + excerpt_end(read) + "'";
  }
  return brief_message(message);
}

// A fault in the JSON text found while reading it, at byte AT (from 0).
struct TextFault {
  size_t at;
  std::string message;
};

// The JSON reader takes the text's characters through a ReadIterator, which records how
// far it has read, so that a fault the reader's callback finds can be placed in the text.
class ReadIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char *;
  using reference = const char &;

  ReadIterator(const char *at, const char **read) : at_(at), read_(read) {}
  reference operator*() const { return *at_; }
  ReadIterator &operator++() {
    *read_ = ++at_;
    return *this;
  }
  ReadIterator operator++(int) {
    ReadIterator was = *this;
    ++*this;
    return was;
  }
  bool operator==(const ReadIterator &other) const { return at_ == other.at_; }
  bool operator!=(const ReadIterator &other) const { return at_ != other.at_; }

 private:
  const char *at_;
  const char **read_;  // just after the last character read
};

// The byte where the JSON string that ends just before READ (its closing quote is the
// last byte read) begins: the nearest earlier quote that no backslash escapes.
size_t string_start(const std::string &text, size_t read) {
  for (size_t i = read >= 2 ? read - 2 : 0; i > 0; --i) {
    if (text[i] != '"') continue;
    size_t backslashes = 0;
    while (backslashes < i && text[i - 1 - backslashes] == '\\') ++backslashes;
    if (backslashes % 2 == 0) return i;
  }
  return 0;
}

// nlohmann's own reader of JSON into a document, with the checks of parse_strictly on
// the way: it sees each object's keys and each string as they are read.
class StrictReader : public nlohmann::detail::json_sax_dom_parser<Json> {
 public:
  StrictReader(Json &into, const std::string &text)
      : json_sax_dom_parser(into, true), text_(text), read_(text.data()) {}

  // How far the reader has read, for the reader's iterators.
  const char **read() { return &read_; }

  bool start_object(std::size_t count) {
    keys_.emplace_back();
    return json_sax_dom_parser::start_object(count);
  }
  bool end_object() {
    keys_.pop_back();
    return json_sax_dom_parser::end_object();
  }
  bool key(std::string &key) {
    no_nul(key);
    if (!keys_.back().insert(key).second)
      throw TextFault{string_begins(), "the key " + excerpt(key) + " appears twice in one object"};
    return json_sax_dom_parser::key(key);
  }
  bool string(std::string &value) {
    no_nul(value);
    return json_sax_dom_parser::string(value);
  }
  // A whole number is a long: one beyond the signed 64-bit range is refused, whether the
  // reader took it as an unsigned number (up to 2^64 - 1) or, beyond, as a float.
  bool number_unsigned(Json::number_unsigned_t value) {
    if (value > static_cast<Json::number_unsigned_t>(INT64_MAX))
      beyond_64_bits(std::to_string(value), static_cast<double>(value));
    return json_sax_dom_parser::number_unsigned(value);
  }
  bool number_float(Json::number_float_t value, const std::string &raw) {
    if (raw.find_first_of(".eE") == std::string::npos) beyond_64_bits(raw, value);
    return json_sax_dom_parser::number_float(value, raw);
  }

 private:
  // Where the string just read begins (its closing quote is the last byte read).
  size_t string_begins() const {
    return string_start(text_, static_cast<size_t>(read_ - text_.data()));
  }
  [[noreturn]] void beyond_64_bits(const std::string &digits, double value) const {
    // The reader has read the number and at most one byte after it.
    const size_t read = static_cast<size_t>(read_ - text_.data());
    const size_t at = read >= digits.size() ? text_.rfind(digits, read - digits.size()) : 0;
    const std::string shown =
        digits.size() <= kExcerptCharacters ? digits : digits.substr(0, kExcerptCharacters) + "...";
    throw TextFault{at == std::string::npos ? 0 : at,
                    "the whole number " + shown +
                        " is beyond the 64-bit range of a long (as a float, with a point or an "
                        "exponent, it is " +
                        host::float_text(value) + ")"};
  }
  void no_nul(const std::string &s) const {
    if (s.find('\0') != std::string::npos)
      throw TextFault{string_begins(), "a string holds the NUL character \\u0000"};
  }

  const std::string &text_;
  const char *read_;                                   // just after the last byte read
  std::vector<std::unordered_set<std::string>> keys_;  // of each object being read
};

// Reads TEXT as JSON, refusing besides what any JSON reader refuses: a NUL character in a
// string (names and symbols end at one, so the rest would be lost), bytes after the value
// (the reader ends at a NUL byte and would drop them) and a key that appears twice in one
// object (the reader would keep one of the two). Throws TextFault or nlohmann's errors.
Json parse_strictly(const std::string &text) {
  Json root;
  StrictReader reader(root, text);
  const char *begin = text.data(), *end = begin + text.size();
  Json::sax_parse(ReadIterator(begin, reader.read()), ReadIterator(end, reader.read()), &reader);
  const size_t taken = static_cast<size_t>(*reader.read() - begin);
  if (taken > 0 && text[taken - 1] == '\0')
    throw TextFault{taken - 1, "bytes after the JSON value (from a NUL byte on)"};
  return root;
}

}  // namespace

bool parse_json_strictly(const std::string &text, const std::string &name, Json &root,
                         std::string &error) {
  try {
    root = parse_strictly(text);
  } catch (const TextFault &fault) {
    error = name + ":" + position_of(text, fault.at + 1) + ": " + fault.message;
    return false;
  } catch (const nlohmann::json::parse_error &e) {
    error = name + ":" + position_of(text, e.byte) + ": " + parse_message(e.what());
    return false;
  } catch (const nlohmann::json::exception &e) {
    // A number too large for a double (1e400) is refused without a position.
    error = name + ": " + parse_message(e.what());
    return false;
  }
  return true;
}

}  // namespace boxhost
