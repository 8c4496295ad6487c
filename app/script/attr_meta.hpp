// Reading the meta-attributes a class registered for an attribute (its label, category,
// style, flags such as invisible): what the reference pages, the inspector and the
// patcher files go by.
#pragma once

#include <string>
#include <vector>

#include "host/embed.hpp"
#include "script/words.hpp"

namespace boxhost {

// The meta-attribute NAME of the attribute, or null.
inline const std::vector<h_atom> *meta_of(const host::AttrInfo &info, const char *name) {
  return host::attr_meta(info.attr, gensym(name));
}

// Whether a flag meta-attribute ("invisible", "save", ...) is set to a non-zero number.
inline bool meta_on(const host::AttrInfo &info, const char *name) {
  const std::vector<h_atom> *value = meta_of(info, name);
  return value && !value->empty() && atom_getlong(&value->front()) != 0;
}

// The text of a meta-attribute that holds one symbol (a label, a category); other atoms
// as they print; empty when unset.
inline std::string meta_text(const host::AttrInfo &info, const char *name) {
  const std::vector<h_atom> *value = meta_of(info, name);
  if (!value || value->empty()) return "";
  if (value->front().a_type == ATOM_SYM) return atom_getsym(&value->front())->s_name;
  return host::atoms_text(*value);
}

}  // namespace boxhost
