// Reading the meta-attributes a class registered for an attribute (its label, category,
// style, flags such as invisible): what the reference pages, the inspector and the
// patcher files go by.
#pragma once

#include <string>
#include <vector>

#include "host/embed.hpp"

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

// The text of a meta-attribute's VALUE that is a text (a label, a category): its atoms
// separated by spaces, a symbol as its own text, so that a label given as several words
// ("Step Size" parsed as symbols is two) reads whole.
inline std::string meta_words(const std::vector<h_atom> &value) {
  std::string text;
  for (const h_atom &a : value) {
    if (!text.empty()) text += ' ';
    text += a.a_type == ATOM_SYM ? std::string(atom_getsym(&a)->s_name) : host::atom_text(a);
  }
  return text;
}

// The text of the meta-attribute NAME (meta_words); empty when unset.
inline std::string meta_text(const host::AttrInfo &info, const char *name) {
  const std::vector<h_atom> *value = meta_of(info, name);
  return value ? meta_words(*value) : std::string();
}

}  // namespace boxhost
