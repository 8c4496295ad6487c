// Hash tables: symbol keys to pointer values, kept in the order first stored. Without
// HASHTAB_FLAG_NOFREE a table frees the live host objects among its values with it.
#include <unordered_map>
#include <vector>

#include "core/core.hpp"

struct h_hashtab {
  int64_t flags = 0;
  std::unordered_map<h_symbol *, size_t> index;        // key -> position in entries
  std::vector<std::pair<h_symbol *, void *>> entries;  // in the order first stored
};

h_hashtab *hashtab_new(int64_t slotcount) {
  return new h_hashtab;
}

void hashtab_flags(h_hashtab *t, int64_t flags) {
  if (t) t->flags = flags;
}

h_err hashtab_store(h_hashtab *t, h_symbol *key, void *value) {
  if (!t || !key) return H_ERR_INVALID_PTR;
  auto it = t->index.find(key);
  if (it != t->index.end()) {
    t->entries[it->second].second = value;
    return H_ERR_NONE;
  }
  t->index.emplace(key, t->entries.size());
  t->entries.emplace_back(key, value);
  return H_ERR_NONE;
}

h_err hashtab_lookup(h_hashtab *t, h_symbol *key, void **value) {
  if (!t || !key) return H_ERR_INVALID_PTR;
  auto it = t->index.find(key);
  if (it == t->index.end()) return H_ERR_GENERIC;
  if (value) *value = t->entries[it->second].second;
  return H_ERR_NONE;
}

int64_t hashtab_getsize(h_hashtab *t) {
  return t ? static_cast<int64_t>(t->entries.size()) : 0;
}

void hashtab_free(h_hashtab *t) {
  if (!t) return;
  if (!(t->flags & HASHTAB_FLAG_NOFREE)) {
    // Only values that are live host objects are freed; anything else is not ours.
    for (auto &[key, value] : t->entries)
      if (host::detail::is_live_object(value)) object_free(value);
  }
  delete t;
}
