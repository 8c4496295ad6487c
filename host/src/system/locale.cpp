// Localisation: the catalogue of the host's language, read from a gettext .po file,
// and the translating calls gensym_tr / str_tr that plug-ins use for their texts.
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <unordered_map>

#include "core/core.hpp"

namespace {

// Loads gettext catalogues and answers translation lookups from one shared table. set_language
// parses a .po file into a map of its own and swaps it in under the mutex only when the whole file
// was read, so a failed load leaves the current language working. gensym_tr looks a text up, makes
// a symbol of the result and remembers the source text, which untranslated later gives back. The
// mutex guards all the shared state and is not recursive, so no function here may call another
// that locks while it holds it.
struct Catalogue {
  std::mutex mutex;
  std::string language = "en";
  std::unordered_map<std::string, std::string> texts;  // msgid -> msgstr
  // Each symbol gensym_tr made from a translation, with the text it was translated
  // from, so that files can be written in no language.
  std::unordered_map<const h_symbol *, std::string> sources;
};

// Allocated once and never deleted, so that calls made while static objects are being destroyed
// still find it.
Catalogue &catalogue() {
  static Catalogue *c = new Catalogue;
  return *c;
}

// Reads one quoted .po string starting at LINE[i] (the opening quote) and appends its
// text to OUT. False with a reason on a bad string.
bool read_po_string(const std::string &line, size_t i, std::string &out, std::string &why) {
  if (i >= line.size() || line[i] != '"') return why = "expected a quoted string", false;
  ++i;
  while (i < line.size() && line[i] != '"') {
    char c = line[i++];
    if (c == '\\') {
      // A backslash as the last character has nothing to escape.
      if (i >= line.size()) return why = "unterminated string", false;
      const char e = line[i++];
      switch (e) {
        case 'n':
          c = '\n';
          break;
        case 't':
          c = '\t';
          break;
        case 'r':
          c = '\r';
          break;
        case 'a':
          c = '\a';
          break;
        case 'b':
          c = '\b';
          break;
        case 'f':
          c = '\f';
          break;
        case 'v':
          c = '\v';
          break;
        case '\\':
          c = '\\';
          break;
        case '"':
          c = '"';
          break;
        case '?':
          c = '?';
          break;
        case '\'':
          c = '\'';
          break;
        default:
          if (e >= '0' && e <= '7') {  // up to three octal digits
            // One digit is already in v, so at most two more are read: \101 gives 1, then 8, then
            // 65, which is 'A'. The mask below cuts larger values to a byte: \777 is 511 and
            // becomes 255.
            int v = e - '0';
            for (int k = 0; k < 2 && i < line.size() && line[i] >= '0' && line[i] <= '7'; ++k)
              v = v * 8 + (line[i++] - '0');
            c = static_cast<char>(v & 0xff);
          } else {
            return why = std::string("unknown escape \\") + e, false;
          }
      }
    }
    out.push_back(c);
  }
  // The loop ends at the closing quote or at the end of the line; only the first is a complete
  // string.
  if (i >= line.size()) return why = "unterminated string", false;
  for (++i; i < line.size(); ++i)
    if (line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
      return why = "text after the string", false;
  return true;
}

// The parser's entry in progress.
struct PoEntry {
  std::string msgctxt, msgid, msgstr;
  bool has_ctxt = false, has_id = false, has_str = false, fuzzy = false;
  // Points into this same entry or at the parser's scratch string, so an entry must not be copied
  // while it is set.
  std::string *current = nullptr;  // where continuation strings go
};

// Stores the entry if it is usable and resets it in either case, which also clears current. A
// msgid that occurs twice keeps its last translation.
void finish(PoEntry &e, std::unordered_map<std::string, std::string> &texts) {
  // The header (empty msgid), fuzzy and untranslated entries and entries with a
  // context are not used.
  if (e.has_id && e.has_str && !e.fuzzy && !e.has_ctxt && !e.msgid.empty() && !e.msgstr.empty())
    texts[e.msgid] = e.msgstr;
  e = PoEntry();
}

bool parse_po(std::istream &in, const std::string &path,
              std::unordered_map<std::string, std::string> &texts, std::string &error) {
  PoEntry e;
  bool next_fuzzy = false;
  std::string line, ignored;  // IGNORED takes plural forms, which are not used
  int lineno = 0;
  auto fail = [&](const std::string &why) {
    error = path + ":" + std::to_string(lineno) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineno;
    size_t i = line.find_first_not_of(" \t\r");
    if (i == std::string::npos) {
      // A blank line stops continuation strings but does not end the entry: a msgstr may still
      // follow its msgid after one.
      e.current = nullptr;
      continue;
    }
    if (line[i] == '#') {
      // A comment after a msgstr belongs to the next entry, so the finished one is stored first.
      if (e.has_str) finish(e, texts);
      if (line.compare(i, 2, "#,") == 0 && line.find("fuzzy", i) != std::string::npos)
        next_fuzzy = true;
      continue;
    }
    std::string why;
    if (line[i] == '"') {
      if (!e.current) return fail("a string continues nothing");
      if (!read_po_string(line, i, *e.current, why)) return fail(why);
      continue;
    }
    size_t kw_end = line.find_first_of(" \t", i);
    if (kw_end == std::string::npos) return fail("expected a keyword and a string");
    const std::string kw = line.substr(i, kw_end - i);
    const size_t q = line.find_first_not_of(" \t", kw_end);
    if (q == std::string::npos) return fail("expected a quoted string after " + kw);
    if (kw == "msgctxt" || kw == "msgid") {
      // A new entry begins: the previous one must be complete.
      if (e.has_str) finish(e, texts);
      // A complete entry was reset just above, so an id still set here never got its msgstr.
      if (e.has_id) return fail("msgid without msgstr");
      if (kw == "msgctxt" && e.has_ctxt) return fail("a second msgctxt");
      // The fuzzy mark goes to the entry's first keyword. After a msgctxt, the msgid of the same
      // entry must not overwrite it with the cleared flag.
      if (!e.has_ctxt) {
        e.fuzzy = next_fuzzy;
        next_fuzzy = false;
      }
      if (kw == "msgctxt") {
        e.has_ctxt = true;
        e.current = &e.msgctxt;
      } else {
        e.has_id = true;
        e.current = &e.msgid;
      }
    } else if (kw == "msgid_plural") {
      if (!e.has_id || e.has_str) return fail("msgid_plural without msgid");
      e.current = &ignored;
    } else if (kw == "msgstr" || kw == "msgstr[0]") {
      if (!e.has_id) return fail(kw + " without msgid");
      if (e.has_str) return fail("a second msgstr");
      e.has_str = true;
      e.current = &e.msgstr;
    } else if (kw.compare(0, 7, "msgstr[") == 0) {
      if (!e.has_str) return fail(kw + " without msgstr[0]");
      e.current = &ignored;
    } else {
      return fail("unknown keyword " + kw);
    }
    if (e.current == &ignored) ignored.clear();
    // Appends, so msgid "" followed by the lines "ab" and "cd" yields "abcd".
    if (!read_po_string(line, q, *e.current, why)) return fail(why);
  }
  if (e.has_id && !e.has_str) return fail("msgid without msgstr at the end");
  // The last entry has no successor to trigger its storing.
  finish(e, texts);
  return true;
}

// Returns a copy, because set_language may replace the map as soon as the lock is released.
std::string translate(const std::string &text) {
  Catalogue &c = catalogue();
  std::lock_guard<std::mutex> lock(c.mutex);
  auto it = c.texts.find(text);
  return it == c.texts.end() ? text : it->second;
}

}  // namespace

h_symbol *gensym_tr(const char *text) {
  if (!text) return gensym("");
  const std::string key(text);
  const std::string translated = translate(key);
  h_symbol *s = gensym(translated.c_str());
  if (translated != key) {
    Catalogue &c = catalogue();
    std::lock_guard<std::mutex> lock(c.mutex);
    // emplace keeps the first source: if two texts share one translation, the symbol maps back to
    // whichever was translated first.
    c.sources.emplace(s, key);
  }
  return s;
}

const char *str_tr(const char *text) {
  // The pointer belongs to the symbol, not to the temporary translated string, which is gone by
  // now.
  return gensym_tr(text)->s_name;
}

namespace host {

bool set_language(const std::string &lang, const std::string &dir, std::string &error) {
  std::unordered_map<std::string, std::string> texts;
  if (lang.empty()) {
    error = "no language given";
    return false;
  }
  // "en" reads no file; the empty map swapped in below makes every lookup return its own text.
  if (lang != "en") {
    // The name becomes part of a file path, so it may not lead out of the folder: "de" passes,
    // "../de" does not.
    if (lang.find('/') != std::string::npos || lang.find("..") != std::string::npos) {
      error = "bad language name " + lang;
      return false;
    }
    const std::string path = (dir.empty() ? std::string(".") : dir) + "/" + lang + ".po";
    std::ifstream in(path);
    if (!in) {
      error = "cannot read the catalogue " + path;
      return false;
    }
    if (!parse_po(in, path, texts, error)) return false;
  }
  Catalogue &c = catalogue();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.language = lang;
  // Only the texts are replaced. The sources stay, so symbols made under an earlier language can
  // still be traced back.
  c.texts = std::move(texts);
  return true;
}

std::string untranslated(const h_symbol *s) {
  if (!s || !s->s_name) return "";
  Catalogue &c = catalogue();
  std::lock_guard<std::mutex> lock(c.mutex);
  auto it = c.sources.find(s);
  return it == c.sources.end() ? std::string(s->s_name) : it->second;
}

std::string language() {
  Catalogue &c = catalogue();
  std::lock_guard<std::mutex> lock(c.mutex);
  return c.language;
}

// A non-empty environment variable wins without a check that the folder exists. Otherwise a
// readable de.po marks the install folder as present, and the source folder is the fallback.
std::string default_locale_dir() {
  if (const char *env = std::getenv("BOXHOST_LOCALE_DIR"); env && *env) return env;
  std::ifstream installed(std::string(HOST_INSTALL_LOCALE_DIR) + "/de.po");
  if (installed) return HOST_INSTALL_LOCALE_DIR;
  return HOST_SOURCE_LOCALE_DIR;
}

}  // namespace host
