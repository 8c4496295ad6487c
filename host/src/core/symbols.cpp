// Symbols: the interning table (one stable h_symbol per distinct text, safe from any
// thread) and the table of well-known symbols, filled in once by host::init.
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/core.hpp"

namespace {

// The mutex guards every use of the map. One symbol per text lets other code compare symbols by
// pointer, as the class registry does.
struct SymbolTable {
  std::mutex mutex;
  // Keys view the symbols' own names, which never move or die.
  std::unordered_map<std::string_view, h_symbol *> by_text;
};

SymbolTable &table() {
  static SymbolTable *t = new SymbolTable;  // lives as long as the process
  return *t;
}

// Field names and texts can differ: s_modified holds "valuechanged" and s_parentpatcher holds
// "#parent".
h_common_symbols make_common() {
  h_common_symbols c;
  c.s_number = gensym("number");
  c.s_floatbox = gensym("floatbox");
  c.s_box = gensym("box");
  c.s_bgcolor = gensym("bgcolor");
  c.s_textcolor = gensym("textcolor");
  c.s_triangle = gensym("triangle");
  c.s_mousefilter = gensym("mousefilter");
  c.s_patching_rect = gensym("patching_rect");
  c.s_fontname = gensym("fontname");
  c.s_fontsize = gensym("fontsize");
  c.s_fontface = gensym("fontface");
  c.s_style = gensym("style");
  c.s_int = gensym("int");
  c.s_float = gensym("float");
  c.s_bang = gensym("bang");
  c.s_list = gensym("list");
  c.s_char = gensym("char");
  c.s_long = gensym("long");
  c.s_float64 = gensym("float64");
  c.s_atom = gensym("atom");
  c.s_symbol = gensym("symbol");
  c.s_object = gensym("object");
  c.s_modified = gensym("valuechanged");
  c.s_attr_modified = gensym("attrchanged");
  c.s_getname = gensym("getname");
  c.s_gettype = gensym("gettype");
  c.s_inserttext = gensym("inserttext");
  c.s_editbox = gensym("editbox");
  c.s_endeditbox = gensym("endeditbox");
  c.s_parentpatcher = gensym("#parent");
  c.s_numeric = gensym("numeric");
  c.s_integer = gensym("integer");
  c.s_opaque = gensym("opaque");
  c.s_default = gensym("default");
  c.s_legacydefault = gensym("legacydefault");
  c.s_legacydefaults = gensym("legacydefaults");
  c.s_methods = gensym("methods");
  c.s_save = gensym("save");
  c.s_empty = gensym("");
  return c;
}

}  // namespace

// Null text is taken as text of length 0.
h_symbol *gensym(const char *text) {
  std::string_view key = text ? std::string_view(text) : std::string_view();
  SymbolTable &t = table();
  // Held from the lookup through the insertion; otherwise two threads could each miss the same new
  // text and make two symbols for it.
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.by_text.find(key);
  if (it != t.by_text.end()) return it->second;
  // The caller's buffer may not outlive the call, so the symbol gets its own copy. For "int" that
  // is 4 bytes: copy writes 3 and adds no terminator, so the next line sets index 3.
  char *name = new char[key.size() + 1];
  key.copy(name, key.size());
  name[key.size()] = '\0';
  h_symbol *s = new h_symbol{name, nullptr};
  // The key must view the new copy; the lookup key still points into the caller's text.
  t.by_text.emplace(std::string_view(name, key.size()), s);
  return s;
}

h_common_symbols *common_symbols_gettable(void) {
  return &host::detail::common();
}

namespace host::detail {

// Built on first use, so the namespace-scope reference in outlets.cpp can call it during static
// initialisation. Building it calls gensym, so gensym must not call back here: re-entering a
// static's initialisation is undefined.
h_common_symbols &common() {
  static h_common_symbols c = make_common();  // thread-safe, once
  return c;
}

}  // namespace host::detail
