// Dictionaries: ordered symbol-keyed atom arrays (creation dictionaries), the lookup of
// the creation dictionary among creation arguments, and the processing that applies a
// dictionary's saved attributes, the default style and the legacy defaults to a box.
#include <unordered_set>

#include "core/core.hpp"

using namespace host::detail;

// Keeps symbol-keyed atom lists in append order and turns them into attribute values on a box.
// Reads go through one linear key search, and the typed append functions build their atoms and
// pass them to dictionary_appendatoms, which holds each key to a single entry. The two processing
// functions walk the attributes of the box's class rather than the dictionary, so a saved key that
// matches no attribute is ignored.
struct h_dictionary {
  h_object ob;
  struct Entry {
    h_symbol *key;
    std::vector<h_atom> atoms;
  };
  std::vector<Entry> entries;  // in the order appended
  bool legacy = false;         // from the older saved format
};

namespace {

// The static pointer is set on the first call only, so every dictionary shares one class and
// is_dictionary can recognise it by comparing pointers. As a host class, its objects are released
// through ops.destroy, which deletes the C++ record and its vectors, where object_free would
// otherwise call std::free.
h_class *dictionary_class() {
  HostClassOps ops;
  ops.destroy = [](void *self) { delete static_cast<h_dictionary *>(self); };
  static h_class *c = host_class_new("dictionary", ops);
  return c;
}

// Keys match by symbol pointer, not by text. The result points into the entries vector, so
// appending a new key may invalidate it.
h_dictionary::Entry *find_entry(h_dictionary *d, h_symbol *key) {
  if (!is_dictionary(d) || !key) return nullptr;
  for (auto &e : d->entries)
    if (e.key == key) return &e;
  return nullptr;
}

// The first atom of KEY's value, or null when KEY is absent or holds no atoms.
const h_atom *first_atom(h_dictionary *d, h_symbol *key) {
  const h_dictionary::Entry *e = find_entry(d, key);
  return e && !e->atoms.empty() ? &e->atoms[0] : nullptr;
}

// An "obsolete" meta value counts only when its first atom reads as nonzero; an empty one does
// not.
bool is_obsolete(h_attr *attr) {
  static h_symbol *const s_obsolete = gensym("obsolete");
  const host::MetaValue *m = find_meta(attr, s_obsolete);
  return m && !m->value.empty() && atom_getlong(&m->value[0]) != 0;
}

bool is_alias(h_attr *attr) {
  return resolve_alias(attr) != attr;
}

}  // namespace

namespace host::detail {

// Liveness is tested first so that o_class is not read through a stale pointer. The cast relies on
// ob being the first member of h_dictionary.
bool is_dictionary(const void *d) {
  return is_live_object(d) && static_cast<const h_object *>(d)->o_class == dictionary_class();
}

}  // namespace host::detail

h_dictionary *dictionary_new(void) {
  auto *d = new h_dictionary;
  init_object(&d->ob, dictionary_class());
  return d;
}

void dictionary_free(h_dictionary *d) {
  if (is_dictionary(d)) object_free(d);
}

h_dictionary *object_dictionaryarg(int64_t ac, h_atom *av) {
  if (!av || ac <= 0) return nullptr;
  // The host puts the dictionary last; any object atom that is a live dictionary counts.
  for (int64_t i = ac; i-- > 0;) {
    void *o = atom_getobj(av + i);
    if (is_dictionary(o)) return static_cast<h_dictionary *>(o);
  }
  return nullptr;
}

// On failure *value is left as it was, so a caller can preset a default. A key with no atoms fails
// just like an absent one.
h_err dictionary_getlong(h_dictionary *d, h_symbol *key, int64_t *value) {
  const h_atom *a = first_atom(d, key);
  if (!a) return H_ERR_GENERIC;
  if (value) *value = atom_getlong(a);
  return H_ERR_NONE;
}

h_err dictionary_getfloat(h_dictionary *d, h_symbol *key, double *value) {
  const h_atom *a = first_atom(d, key);
  if (!a) return H_ERR_GENERIC;
  if (value) *value = atom_getfloat(a);
  return H_ERR_NONE;
}

h_err dictionary_getsym(h_dictionary *d, h_symbol *key, h_symbol **value) {
  const h_atom *a = first_atom(d, key);
  if (!a) return H_ERR_GENERIC;
  if (value) *value = atom_getsym(a);
  return H_ERR_NONE;
}

// Unlike the number and symbol getters, this checks the atom's type and fails on anything but an
// object.
h_err dictionary_getobject(h_dictionary *d, h_symbol *key, void **value) {
  const h_atom *a = first_atom(d, key);
  if (!a || a->a_type != ATOM_OBJ) return H_ERR_GENERIC;
  if (value) *value = a->a_w.w_obj;
  return H_ERR_NONE;
}

// Lends the entry's own storage without copying; the pointer is good until the key's value is
// replaced or the dictionary is freed. A key with no atoms succeeds here, with count 0 and a null
// pointer.
h_err dictionary_getatoms(h_dictionary *d, h_symbol *key, int64_t *ac, h_atom **av) {
  h_dictionary::Entry *e = find_entry(d, key);
  if (!e) return H_ERR_GENERIC;
  if (ac) *ac = static_cast<int64_t>(e->atoms.size());
  if (av) *av = e->atoms.empty() ? nullptr : e->atoms.data();
  return H_ERR_NONE;
}

int64_t dictionary_haskey(h_dictionary *d, h_symbol *key) {
  return find_entry(d, key) ? 1 : 0;
}

int64_t dictionary_getentrycount(h_dictionary *d) {
  return is_dictionary(d) ? static_cast<int64_t>(d->entries.size()) : 0;
}

h_symbol *dictionary_getkey(h_dictionary *d, int64_t i) {
  if (!is_dictionary(d) || i < 0 || i >= static_cast<int64_t>(d->entries.size())) return nullptr;
  return d->entries[static_cast<size_t>(i)].key;
}

// Replacing a value keeps the key's position, so indexes given to dictionary_getkey stay valid. A
// null av or a count of 0 or less stores the key with no atoms.
h_err dictionary_appendatoms(h_dictionary *d, h_symbol *key, int64_t ac, const h_atom *av) {
  if (!is_dictionary(d) || !key) return H_ERR_INVALID_PTR;
  // The copy is made before the old value is touched, since av may point into that same entry, as
  // after dictionary_getatoms.
  std::vector<h_atom> atoms;
  if (av && ac > 0) atoms.assign(av, av + ac);
  if (h_dictionary::Entry *e = find_entry(d, key)) {
    e->atoms = std::move(atoms);
    return H_ERR_NONE;
  }
  d->entries.push_back(h_dictionary::Entry{key, std::move(atoms)});
  return H_ERR_NONE;
}

h_err dictionary_appendlong(h_dictionary *d, h_symbol *key, int64_t value) {
  h_atom a;
  atom_setlong(&a, value);
  return dictionary_appendatoms(d, key, 1, &a);
}

h_err dictionary_appendfloat(h_dictionary *d, h_symbol *key, double value) {
  h_atom a;
  atom_setfloat(&a, value);
  return dictionary_appendatoms(d, key, 1, &a);
}

h_err dictionary_appendsym(h_dictionary *d, h_symbol *key, h_symbol *value) {
  h_atom a;
  atom_setsym(&a, value);
  return dictionary_appendatoms(d, key, 1, &a);
}

h_err dictionary_appendobject(h_dictionary *d, h_symbol *key, void *value) {
  h_atom a;
  atom_setobj(&a, value);
  return dictionary_appendatoms(d, key, 1, &a);
}

h_err dictionary_appendjrgba(h_dictionary *d, h_symbol *key, const h_rgba *c) {
  if (!c) return H_ERR_INVALID_PTR;
  h_atom atoms[4];
  jrgba_to_atoms(c, atoms);
  return dictionary_appendatoms(d, key, 4, atoms);
}

void dictionary_setlegacy(h_dictionary *d, int64_t legacy) {
  if (is_dictionary(d)) d->legacy = legacy != 0;
}

int64_t dictionary_islegacy(h_dictionary *d) {
  return is_dictionary(d) && d->legacy ? 1 : 0;
}

// Each attribute takes the first source that has a value: the dictionary, then the default style,
// then its own default. Without a valid dictionary, only the last two apply.
h_err attr_dictionary_process(void *x, h_dictionary *d) {
  if (!is_live_object(x)) return H_ERR_INVALID_PTR;
  h_class *c = object_class(x);
  if (!c) return H_ERR_GENERIC;
  h_symbol *s_default = common().s_default;
  // Setters may add attributes to nothing, but copy the list: it must not move under us.
  const std::vector<h_attr *> attrs = c->attrs;
  for (h_attr *attr : attrs) {
    // A saved key wins even when it holds no atoms: the setter then gets a count of 0 and no
    // default is tried.
    if (const h_dictionary::Entry *e = is_dictionary(d) ? find_entry(d, attr->name) : nullptr) {
      const std::vector<h_atom> atoms = e->atoms;  // the setter may change D
      attr_set(x, attr, static_cast<int64_t>(atoms.size()), atoms.data());
      continue;
    }
    // Placed after the dictionary lookup, so saved values still reach aliases and obsolete
    // attributes; only defaults are withheld from them.
    if (is_alias(attr) || is_obsolete(attr)) continue;
    if (attr->style) {
      // A stylemap, when set, is the name looked up in the default style instead of the
      // attribute's own. If the style has no such entry, the attribute's default below is used.
      const std::vector<h_atom> *style =
          default_style(attr->stylemap ? attr->stylemap : attr->name);
      if (style) {
        attr_set(x, attr, static_cast<int64_t>(style->size()), style->data());
        continue;
      }
    }
    if (const host::MetaValue *m = find_meta(attr, s_default)) {
      const std::vector<h_atom> atoms = m->value;
      attr_set(x, attr, static_cast<int64_t>(atoms.size()), atoms.data());
    }
  }
  return H_ERR_NONE;
}

// Acts only on dictionaries marked legacy, and only on attributes named in the class's legacy
// table that the dictionary lacks.
h_err jbox_processlegacydefaults(void *x, h_dictionary *d, int64_t flags) {
  if (!is_live_object(x)) return H_ERR_INVALID_PTR;
  if (!is_dictionary(d) || !d->legacy) return H_ERR_NONE;
  h_class *c = object_class(x);
  auto *table = static_cast<h_hashtab *>(class_extra_lookup(c, common().s_legacydefaults));
  if (!table) return H_ERR_NONE;
  const std::vector<h_attr *> attrs = c->attrs;
  for (h_attr *attr : attrs) {
    void *named = nullptr;
    // Only the presence of the name in the table matters here; the value comes from the
    // attribute's own meta data.
    if (hashtab_lookup(table, attr->name, &named) != H_ERR_NONE) continue;
    if (find_entry(d, attr->name)) continue;
    const host::MetaValue *m = find_meta(attr, common().s_legacydefault);
    if (!m) continue;
    const std::vector<h_atom> atoms = m->value;
    attr_set(x, attr, static_cast<int64_t>(atoms.size()), atoms.data());
    // Recording the value makes it count as saved: a later attr_dictionary_process applies it
    // instead of the style or current default, and a second call of this function skips the
    // attribute.
    dictionary_appendatoms(d, attr->name, static_cast<int64_t>(atoms.size()), atoms.data());
  }
  return H_ERR_NONE;
}
