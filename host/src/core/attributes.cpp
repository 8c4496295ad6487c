// Attributes: attribute objects and their registration on classes (meta-attributes,
// sticky meta-attributes, clip filters, styles and aliases), reading and writing the
// bound fields, the setting path with its notification, the instance calls
// object_attr_*, the colour accessors and the C++ interface's attribute calls.
//
// Sections: attribute objects / fields (the table of field types) / registration /
// getting and setting / instance calls / colours / C++ interface.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>

#include "core/core.hpp"

using namespace host::detail;

namespace {

// Attributes replaced in a class and sticky attributes: kept so nothing that a
// plug-in may still point to is ever freed.
std::vector<h_attr *> &kept_attrs() {
  static auto *v = new std::vector<h_attr *>;
  return *v;
}

// ---- Attribute objects ---------------------------------------------------------------

void *attr_imp(void *self, h_symbol *s, void *a, void *b, void *c, void *d);

h_class *attr_class() {
  HostClassOps ops;
  ops.imp = attr_imp;
  ops.destroy = [](void *self) { delete static_cast<h_attr *>(self); };
  static h_class *cls = host_class_new("attribute", ops);
  return cls;
}

bool is_attr(const void *x) {
  return is_live_object(x) && static_cast<const h_object *>(x)->o_class == attr_class();
}

void *attr_imp(void *self, h_symbol *s, void *a, void *b, void *c, void *d) {
  auto *attr = static_cast<h_attr *>(self);
  const h_common_symbols &cs = common();
  static h_symbol *const s_setname = gensym("setname");
  static h_symbol *const s_setmethod = gensym("setmethod");
  static h_symbol *const s_get = gensym("get");
  static h_symbol *const s_set = gensym("set");
  if (s == cs.s_getname) return attr->name;
  if (s == cs.s_gettype) return attr->type;
  if (s == s_setname) {
    if (a) attr->name = static_cast<h_symbol *>(a);
    return nullptr;
  }
  if (s == s_setmethod) {
    // b is a routine pointer passed through void *; it is called back by its own type.
    if (a == s_get) attr->getter = reinterpret_cast<h_attr_getter>(b);
    if (a == s_set) attr->setter = reinterpret_cast<h_attr_setter>(b);
    return nullptr;
  }
  return nullptr;
}

h_attr *make_attr(const char *name, h_symbol *type, int64_t flags, h_method getter,
                  h_method setter) {
  if (!name || !*name) return nullptr;
  auto *a = new h_attr;
  init_object(&a->ob, attr_class());
  a->name = gensym(name);
  a->type = type ? type : common().s_atom;
  a->flags = flags;
  a->getter = reinterpret_cast<h_attr_getter>(getter);
  a->setter = reinterpret_cast<h_attr_setter>(setter);
  return a;
}

// Atoms from a format string ('s' symbol, 'l' int64_t, 'f' double, 'i' int).
std::vector<h_atom> atoms_from_format(const char *format, va_list ap) {
  std::vector<h_atom> out;
  for (const char *p = format ? format : ""; *p; ++p) {
    h_atom a;
    switch (*p) {
      case 's':
        atom_setsym(&a, va_arg(ap, h_symbol *));
        break;
      case 'l':
        atom_setlong(&a, va_arg(ap, int64_t));
        break;
      case 'i':
        atom_setlong(&a, va_arg(ap, int));
        break;
      case 'f':
        atom_setfloat(&a, va_arg(ap, double));
        break;
      default:
        return out;  // an unknown letter ends the value
    }
    out.push_back(a);
  }
  return out;
}

// ---- Fields ----------------------------------------------------------------------------

int64_t clamp64(int64_t v, int64_t lo, int64_t hi) {
  return v < lo ? lo : v > hi ? hi : v;
}

template <typename T>
T load(const char *p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
void store(char *p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// The types a bound field may have: the type's name in the common table, the size of one
// item in the record, and how an item becomes an atom and an atom an item. Numbers are
// kept within the field's range.
struct FieldType {
  h_symbol *h_common_symbols::*name;
  size_t size;
  h_atom (*read)(const char *p);
  void (*write)(char *p, const h_atom *a);
};

// An atom made by the setter SET from V.
template <typename T>
h_atom atom_of(h_err (*set)(h_atom *, T), T v) {
  h_atom a;
  set(&a, v);
  return a;
}

const FieldType kFieldTypes[] = {
    {&h_common_symbols::s_char, sizeof(char),
     [](const char *p) { return host::long_atom(load<char>(p)); },
     [](char *p, const h_atom *a) {
       store(p, static_cast<char>(clamp64(atom_getlong(a), -128, 127)));
     }},
    {&h_common_symbols::s_long, sizeof(int32_t),
     [](const char *p) { return host::long_atom(load<int32_t>(p)); },
     [](char *p, const h_atom *a) {
       store(p, static_cast<int32_t>(clamp64(atom_getlong(a), INT32_MIN, INT32_MAX)));
     }},
    {&h_common_symbols::s_float64, sizeof(double),
     [](const char *p) { return host::float_atom(load<double>(p)); },
     [](char *p, const h_atom *a) { store(p, atom_getfloat(a)); }},
    {&h_common_symbols::s_atom, sizeof(h_atom), [](const char *p) { return load<h_atom>(p); },
     [](char *p, const h_atom *a) { store(p, *a); }},
    {&h_common_symbols::s_symbol, sizeof(h_symbol *),
     [](const char *p) { return atom_of(atom_setsym, load<h_symbol *>(p)); },
     [](char *p, const h_atom *a) { store(p, atom_getsym(a)); }},
    {&h_common_symbols::s_object, sizeof(void *),
     [](const char *p) { return atom_of(atom_setobj, load<void *>(p)); },
     [](char *p, const h_atom *a) { store(p, atom_getobj(a)); }},
};

// The first atom of AC that the host's own setter of ATTR cannot store: a word that is no
// number for a number field (char, long, float64), which would otherwise read as 0. Null
// when it can store them all, or when ATTR has a setter of its own, which decides.
const h_atom *unreadable_atom(const h_attr *attr, int64_t ac, const h_atom *av) {
  const h_common_symbols &cs = common();
  if (attr->setter || attr->offset < 0 || !av) return nullptr;
  if (attr->type != cs.s_char && attr->type != cs.s_long && attr->type != cs.s_float64)
    return nullptr;
  for (int64_t i = 0; i < ac; ++i)
    if (av[i].a_type != ATOM_LONG && av[i].a_type != ATOM_FLOAT) return av + i;
  return nullptr;
}

// The row of TYPE, or null for a type no field may have.
const FieldType *field_type(h_symbol *type) {
  const h_common_symbols &cs = common();
  for (const FieldType &t : kFieldTypes)
    if (cs.*t.name == type) return &t;
  return nullptr;
}

// The bound field of ATTR in X, when it lies inside X's record; null otherwise. *TYPE is
// the field's type and *ITEMS its number of items.
char *field(void *x, const h_attr *attr, const FieldType **type, size_t *items) {
  const FieldType *t = field_type(attr->type);
  const h_class *c = object_class(x);
  if (!t || attr->offset < static_cast<int64_t>(sizeof(h_object)) || !c || c->host_object)
    return nullptr;
  const uint64_t n = attr->size > 0 ? static_cast<uint64_t>(attr->size) : 1;
  const uint64_t end = static_cast<uint64_t>(attr->offset) + n * t->size;
  if (end > static_cast<uint64_t>(c->size)) return nullptr;
  if (attr->countoffset > 0 &&
      static_cast<uint64_t>(attr->countoffset) + sizeof(int32_t) > static_cast<uint64_t>(c->size))
    return nullptr;
  *type = t;
  *items = static_cast<size_t>(n);
  return static_cast<char *>(x) + attr->offset;
}

int32_t *count_field(void *x, const h_attr *attr) {
  if (attr->size <= 0 || attr->countoffset <= 0) return nullptr;
  return reinterpret_cast<int32_t *>(static_cast<char *>(x) + attr->countoffset);
}

void read_field(void *x, const h_attr *attr, std::vector<h_atom> &out) {
  out.clear();
  const FieldType *type = nullptr;
  size_t n = 0;
  const char *p = field(x, attr, &type, &n);
  if (!p) return;
  if (int32_t *count = count_field(x, attr)) {
    int32_t k;
    std::memcpy(&k, count, sizeof k);
    n = static_cast<size_t>(clamp64(k, 0, static_cast<int64_t>(n)));
  }
  for (size_t i = 0; i < n; ++i, p += type->size) out.push_back(type->read(p));
}

h_err write_field(void *x, const h_attr *attr, int64_t ac, const h_atom *av) {
  const FieldType *type = nullptr;
  size_t n = 0;
  char *p = field(x, attr, &type, &n);
  if (!p) return H_ERR_GENERIC;
  if (ac < 0 || !av) ac = 0;
  if (ac == 0 && attr->type == common().s_atom && attr->size == 0) {
    store(p, h_atom{});  // an atom attribute set to nothing holds nothing
    return H_ERR_NONE;
  }
  const size_t k = static_cast<size_t>(ac) < n ? static_cast<size_t>(ac) : n;
  if (int32_t *count = count_field(x, attr)) {
    const int32_t c = static_cast<int32_t>(k);
    std::memcpy(count, &c, sizeof c);
  }
  for (size_t i = 0; i < k; ++i, p += type->size) type->write(p, av + i);
  return H_ERR_NONE;
}

// The clip filter: numbers are clamped to the ends in force; longs stay longs. A NaN
// takes the lower end (else the upper), so a clipped attribute never holds one.
void apply_clip(const h_attr *attr, std::vector<h_atom> &atoms) {
  if (!attr->clip) return;
  for (h_atom &a : atoms) {
    if (a.a_type == ATOM_LONG) {
      const int64_t n = a.a_w.w_long;
      if (attr->clip_usemin && static_cast<double>(n) < attr->clip_min)
        a.a_w.w_long = to_long(std::ceil(attr->clip_min));
      else if (attr->clip_usemax && static_cast<double>(n) > attr->clip_max)
        a.a_w.w_long = to_long(std::floor(attr->clip_max));
    } else if (a.a_type == ATOM_FLOAT) {
      double &f = a.a_w.w_float;
      if (std::isnan(f)) {
        if (attr->clip_usemin)
          f = attr->clip_min;
        else if (attr->clip_usemax)
          f = attr->clip_max;
        continue;
      }
      if (attr->clip_usemin && f < attr->clip_min) f = attr->clip_min;
      if (attr->clip_usemax && f > attr->clip_max) f = attr->clip_max;
    }
  }
}

// The colour components of atoms: missing red, green and blue are 0, a missing alpha
// 1; each is kept within 0 to 1 (a NaN is 0).
h_rgba rgba_from_atoms(int64_t ac, const h_atom *av) {
  double v[4] = {0, 0, 0, 1};
  for (int64_t i = 0; i < ac && i < 4; ++i) {
    const double f = atom_getfloat(av + i);
    v[i] = std::isnan(f) ? 0.0 : f < 0 ? 0.0 : f > 1 ? 1.0 : f;
  }
  return h_rgba{v[0], v[1], v[2], v[3]};
}

std::vector<h_atom> rgba_atoms(const h_rgba &c) {
  std::vector<h_atom> out(4);
  jrgba_to_atoms(&c, out.data());
  return out;
}

// Writes colour C into the float64 array field of ATTR.
h_err write_rgba(void *x, const h_attr *attr, const h_rgba &c) {
  if (attr->type != common().s_float64 || attr->size < 4) return H_ERR_GENERIC;
  const std::vector<h_atom> atoms = rgba_atoms(c);
  return write_field(x, attr, 4, atoms.data());
}

h_attr *instance_attr(void *x, h_symbol *name) {
  if (!is_live_object(x) || !name) return nullptr;
  return find_attr(object_class(x), name);
}

}  // namespace

// ---- Registration ------------------------------------------------------------------------

h_attr *attr_offset_new(const char *name, h_symbol *type, int64_t flags, h_method getter,
                        h_method setter, int64_t offset) {
  h_attr *a = make_attr(name, type, flags, getter, setter);
  if (a) a->offset = offset;
  return a;
}

h_attr *attr_offset_array_new(const char *name, h_symbol *type, int64_t size, int64_t flags,
                              h_method getter, h_method setter, int64_t countoffset,
                              int64_t offset) {
  if (size <= 0) return nullptr;
  h_attr *a = make_attr(name, type, flags, getter, setter);
  if (!a) return nullptr;
  a->offset = offset;
  a->size = size;
  a->countoffset = countoffset > 0 ? countoffset : 0;
  return a;
}

h_attr *attribute_new(const char *name, h_symbol *type, int64_t flags, h_method getter,
                      h_method setter) {
  return make_attr(name, type, flags, getter, setter);
}

h_attr *attribute_new_format(const char *name, h_symbol *type, int64_t flags, const char *format,
                             ...) {
  h_attr *a = make_attr(name, type, flags, nullptr, nullptr);
  if (!a) return nullptr;
  va_list ap;
  va_start(ap, format);
  a->constant = atoms_from_format(format, ap);
  va_end(ap);
  return a;
}

h_symbol *attr_getname(const h_attr *attr) {
  return attr ? attr->name : nullptr;
}

h_err class_addattr(h_class *c, h_attr *attr) {
  if (!c || !is_attr(attr)) return H_ERR_INVALID_PTR;
  for (h_attr *a : c->attrs)
    if (a == attr) return H_ERR_NONE;
  attr->owner = c;
  for (const auto &[meta, sticky] : c->sticky) set_meta(attr, meta, sticky->constant);
  for (h_attr *&a : c->attrs) {
    if (a->name != attr->name) continue;
    kept_attrs().push_back(a);
    a = attr;
    return H_ERR_NONE;
  }
  c->attrs.push_back(attr);
  return H_ERR_NONE;
}

h_attr *class_attr_get(h_class *c, h_symbol *name) {
  return find_attr(c, name);
}

h_err class_attr_addattr_parse(h_class *c, const char *attrname, const char *meta, h_symbol *type,
                               int64_t flags, const char *text) {
  h_attr *attr = attrname ? find_attr(c, gensym(attrname)) : nullptr;
  if (!attr || !meta || !*meta) return H_ERR_GENERIC;
  set_meta(attr, gensym(meta), parse_typed(text, type ? type : attr->type));
  return H_ERR_NONE;
}

h_err class_attr_addattr_format(h_class *c, const char *attrname, const char *meta, h_symbol *type,
                                int64_t flags, const char *format, ...) {
  h_attr *attr = attrname ? find_attr(c, gensym(attrname)) : nullptr;
  if (!attr || !meta || !*meta) return H_ERR_GENERIC;
  va_list ap;
  va_start(ap, format);
  std::vector<h_atom> value = atoms_from_format(format, ap);
  va_end(ap);
  set_meta(attr, gensym(meta), std::move(value));
  return H_ERR_NONE;
}

h_err class_sticky(h_class *c, h_symbol *kind, h_symbol *name, h_attr *sticky) {
  if (!c || !name || !is_attr(sticky)) return H_ERR_INVALID_PTR;
  kept_attrs().push_back(sticky);
  for (auto &[n, a] : c->sticky) {
    if (n != name) continue;
    a = sticky;
    return H_ERR_NONE;
  }
  c->sticky.emplace_back(name, sticky);
  return H_ERR_NONE;
}

h_err class_sticky_clear(h_class *c, h_symbol *kind, h_symbol *name) {
  if (!c) return H_ERR_INVALID_PTR;
  if (!name) {  // no name clears every sticky meta-attribute
    c->sticky.clear();
    return H_ERR_NONE;
  }
  std::erase_if(c->sticky, [name](const auto &entry) { return entry.first == name; });
  return H_ERR_NONE;
}

h_err attr_addfilter_clip(h_attr *attr, double min, double max, int64_t usemin, int64_t usemax) {
  if (!is_attr(attr)) return H_ERR_INVALID_PTR;
  attr->clip = true;
  attr->clip_min = min;
  attr->clip_max = max;
  attr->clip_usemin = usemin != 0;
  attr->clip_usemax = usemax != 0;
  return H_ERR_NONE;
}

h_err class_attr_setstyle(h_class *c, const char *attrname) {
  h_attr *attr = attrname ? find_attr(c, gensym(attrname)) : nullptr;
  if (!attr) return H_ERR_GENERIC;
  attr->style = true;
  return H_ERR_NONE;
}

h_err class_attr_stylemap(h_class *c, const char *attrname, const char *mapname) {
  h_attr *attr = attrname ? find_attr(c, gensym(attrname)) : nullptr;
  if (!attr || !mapname) return H_ERR_GENERIC;
  attr->style = true;
  attr->stylemap = gensym(mapname);
  return H_ERR_NONE;
}

h_err class_attr_style_alias(h_class *c, const char *attrname, const char *aliasname,
                             int64_t flags) {
  h_attr *target = attrname ? find_attr(c, gensym(attrname)) : nullptr;
  if (!target || !aliasname || !*aliasname) return H_ERR_GENERIC;
  h_attr *alias = make_attr(aliasname, target->type, flags, nullptr, nullptr);
  alias->offset = target->offset;
  alias->size = target->size;
  alias->countoffset = target->countoffset;
  alias->getter = target->getter;
  alias->setter = target->setter;
  alias->constant = target->constant;
  alias->clip = target->clip;
  alias->clip_usemin = target->clip_usemin;
  alias->clip_usemax = target->clip_usemax;
  alias->clip_min = target->clip_min;
  alias->clip_max = target->clip_max;
  alias->alias_of = target;
  return class_addattr(c, alias);
}

void *object_clone(void *x) {
  if (!is_attr(x)) return nullptr;  // attributes are the objects the host clones
  const auto *from = static_cast<const h_attr *>(x);
  auto *a = new h_attr(*from);
  init_object(&a->ob, attr_class());
  a->owner = nullptr;
  return a;
}

h_err object_attr_obsolete_getter(void *x, h_attr *attr, int64_t *ac, h_atom **av) {
  if (ac) *ac = 0;
  return H_ERR_NONE;
}

h_err object_attr_obsolete_setter(void *x, h_attr *attr, int64_t ac, h_atom *av) {
  return H_ERR_NONE;
}

// ---- Getting and setting -----------------------------------------------------------------

namespace host::detail {

h_attr *find_attr(h_class *c, h_symbol *name) {
  if (!c || !name) return nullptr;
  for (h_attr *a : c->attrs)
    if (a->name == name) return a;
  return nullptr;
}

host::MetaValue *find_meta(h_attr *attr, h_symbol *meta) {
  if (!attr || !meta) return nullptr;
  for (host::MetaValue &m : attr->meta)
    if (m.name == meta) return &m;
  return nullptr;
}

void set_meta(h_attr *attr, h_symbol *meta, std::vector<h_atom> value) {
  if (host::MetaValue *m = find_meta(attr, meta)) {
    m->value = std::move(value);
    return;
  }
  attr->meta.push_back(host::MetaValue{meta, std::move(value)});
}

h_attr *resolve_alias(h_attr *attr) {
  static h_symbol *const s_alias = gensym("alias");
  for (int hops = 0; attr && hops < 8; ++hops) {
    h_attr *next = attr->alias_of;
    if (!next) {
      const host::MetaValue *m = find_meta(attr, s_alias);
      if (m && !m->value.empty() && m->value[0].a_type == ATOM_SYM)
        next = find_attr(attr->owner, m->value[0].a_w.w_sym);
    }
    if (!next || next == attr) return attr;
    attr = next;
  }
  return attr;
}

h_err attr_get(void *x, h_attr *attr, std::vector<h_atom> &out) {
  out.clear();
  if (!is_live_object(x) || !attr) return H_ERR_INVALID_PTR;
  if (attr->getter) {
    int64_t ac = 0;
    h_atom *av = nullptr;
    const h_err err = attr->getter(x, attr, &ac, &av);
    if (av && ac > 0) out.assign(av, av + ac);
    if (av) sysmem_freeptr(av);  // a getter given no array allocates its own
    return err;
  }
  if (attr->offset < 0) {
    out = attr->constant;
    return H_ERR_NONE;
  }
  read_field(x, attr, out);
  return H_ERR_NONE;
}

h_err attr_set(void *x, h_attr *attr, int64_t ac, const h_atom *av) {
  if (!is_live_object(x) || !attr) return H_ERR_INVALID_PTR;
  if (unreadable_atom(attr, ac, av)) return H_ERR_GENERIC;  // nothing set, nobody told
  std::vector<h_atom> atoms;
  if (av && ac > 0) atoms.assign(av, av + ac);
  apply_clip(attr, atoms);
  const int64_t n = static_cast<int64_t>(atoms.size());
  h_err err = H_ERR_NONE;
  if (attr->setter)
    err = attr->setter(x, attr, n, n ? atoms.data() : nullptr);
  else if (attr->offset >= 0)
    err = write_field(x, attr, n, atoms.data());
  // Tell the box which attribute changed: for an alias, the one it stands for.
  h_attr *changed = resolve_alias(attr);
  if (is_box(x) && listener().attr_changed)
    listener().attr_changed(static_cast<h_box *>(x), changed->name);
  static h_symbol *const s_notify = gensym("notify");  // interned once: every set asks
  const MethodObject *notify = find_method(object_class(x), s_notify);
  if (notify && notify->info.code == ARG_DIRECT)
    reinterpret_cast<h_box_notify_method>(notify->info.fn)(
        x, changed->name, common().s_attr_modified, changed, changed);
  else if (is_box(x))  // a box without a "notify" of its own gets the host's handling alone
    jbox_notify(static_cast<h_box *>(x), changed->name, common().s_attr_modified, changed, changed);
  return err;
}

const std::vector<h_atom> *default_style(h_symbol *entry) {
  struct Entry {
    h_symbol *name;
    std::vector<h_atom> value;
  };
  static const std::vector<Entry> *style = [] {
    auto colour = [](double r, double g, double b, double a) { return rgba_atoms({r, g, b, a}); };
    return new std::vector<Entry>{
        {gensym("bgcolor"), colour(0.2, 0.2, 0.2, 1.0)},
        {gensym("textcolor"), colour(0.1, 0.1, 0.1, 1.0)},
        {gensym("textcolor_inverse"), colour(0.94, 0.94, 0.94, 1.0)},
        {gensym("accentcolor"), colour(0.55, 0.55, 0.55, 1.0)},
        {gensym("selectioncolor"), colour(0.96, 0.78, 0.24, 1.0)},
    };
  }();
  for (const Entry &e : *style)
    if (e.name == entry) return &e.value;
  return nullptr;
}

}  // namespace host::detail

// ---- Instance calls ----------------------------------------------------------------------

h_err object_attr_getvalueof(void *x, h_symbol *name, int64_t *ac, h_atom **av) {
  if (!ac || !av) return H_ERR_INVALID_PTR;
  std::vector<h_atom> values;
  if (h_attr *attr = instance_attr(x, name)) {
    if (attr->getter) return attr->getter(x, attr, ac, av);
    attr_get(x, attr, values);
  } else if (is_live_object(x) && name) {
    // An attribute of the object itself (object_addattr_parse).
    const std::vector<host::MetaValue> &own = object_attrs(x);
    const host::MetaValue *found = nullptr;
    for (const host::MetaValue &m : own)
      if (m.name == name) found = &m;
    if (!found) return H_ERR_GENERIC;
    values = found->value;
  } else {
    return H_ERR_GENERIC;
  }
  if (values.empty()) {
    *ac = 0;
    return H_ERR_NONE;
  }
  const h_err err = atom_alloc_array(static_cast<int64_t>(values.size()), ac, av, nullptr);
  if (err != H_ERR_NONE) return err;
  std::memcpy(*av, values.data(), values.size() * sizeof(h_atom));
  *ac = static_cast<int64_t>(values.size());
  return H_ERR_NONE;
}

h_err object_attr_setvalueof(void *x, h_symbol *name, int64_t ac, h_atom *av) {
  h_attr *attr = instance_attr(x, name);
  if (!attr) return H_ERR_GENERIC;
  return attr_set(x, attr, ac, av);
}

h_err object_attr_setchar(void *x, h_symbol *name, char c) {
  if (!is_live_object(x) || !name) return H_ERR_INVALID_PTR;
  if (h_attr *attr = instance_attr(x, name)) {
    h_atom a;
    atom_setlong(&a, c);
    return attr_set(x, attr, 1, &a);
  }
  const h_class *cls = object_class(x);
  if (cls && cls->host_object && cls->ops.setchar && cls->ops.setchar(x, name, c))
    return H_ERR_NONE;
  // A flag without an attribute is recorded on the object (a box's opaque flag, a text
  // field's numeric and integer flags).
  auto &flags = object_data(x).char_flags;
  for (auto &[n, v] : flags) {
    if (n != name) continue;
    v = c;
    return H_ERR_NONE;
  }
  flags.emplace_back(name, c);
  return H_ERR_NONE;
}

namespace {

// The first atom of attribute NAME of X, through its getter; false when there is none.
bool first_value(void *x, h_symbol *name, h_atom *out) {
  h_attr *attr = instance_attr(x, name);
  if (!attr) return false;
  std::vector<h_atom> values;
  attr_get(x, attr, values);
  if (values.empty()) return false;
  *out = values[0];
  return true;
}

}  // namespace

h_err object_attr_setlong(void *x, h_symbol *name, int64_t n) {
  h_atom a = host::long_atom(n);
  return object_attr_setvalueof(x, name, 1, &a);
}

int64_t object_attr_getlong(void *x, h_symbol *name) {
  h_atom a;
  if (first_value(x, name, &a)) return atom_getlong(&a);
  char c = 0;
  if (char_flag(x, name, &c)) return c;  // a recorded char flag reads as its value
  return 0;
}

h_err object_attr_setfloat(void *x, h_symbol *name, double f) {
  h_atom a = host::float_atom(f);
  return object_attr_setvalueof(x, name, 1, &a);
}

double object_attr_getfloat(void *x, h_symbol *name) {
  h_atom a;
  return first_value(x, name, &a) ? atom_getfloat(&a) : 0.0;
}

h_symbol *object_attr_getsym(void *x, h_symbol *name) {
  h_atom a;
  return first_value(x, name, &a) ? atom_getsym(&a) : gensym("");
}

h_err object_attr_getjrgba(void *x, h_symbol *name, h_rgba *c) {
  h_attr *attr = instance_attr(x, name);
  if (!attr || !c) return H_ERR_GENERIC;
  std::vector<h_atom> values;
  attr_get(x, attr, values);
  if (values.empty()) return H_ERR_GENERIC;
  *c = rgba_from_atoms(static_cast<int64_t>(values.size()), values.data());
  return H_ERR_NONE;
}

h_err object_attr_setjrgba(void *x, h_symbol *name, const h_rgba *c) {
  if (!c) return H_ERR_INVALID_PTR;
  std::vector<h_atom> atoms = rgba_atoms(*c);
  return object_attr_setvalueof(x, name, 4, atoms.data());
}

h_err object_attr_getcolor(void *x, h_symbol *name, h_rgba *c) {
  return object_attr_getjrgba(x, name, c);
}

h_err object_attr_setcolor(void *x, h_symbol *name, const h_rgba *c) {
  return object_attr_setjrgba(x, name, c);
}

h_err object_attr_setdisabled(void *x, h_symbol *name, int64_t disabled) {
  if (!instance_attr(x, name)) return H_ERR_GENERIC;
  std::vector<h_symbol *> &set = object_data(x).disabled;
  std::erase(set, name);
  if (disabled) set.push_back(name);
  return H_ERR_NONE;
}

int64_t object_attr_getdisabled(void *x, h_symbol *name) {
  if (!instance_attr(x, name)) return 0;
  const std::vector<h_symbol *> &set = object_data(x).disabled;
  return std::find(set.begin(), set.end(), name) != set.end() ? 1 : 0;
}

void *object_attr_getobj(void *x, h_symbol *name) {
  if (!is_live_object(x) || !name) return nullptr;
  const h_class *cls = object_class(x);
  if (cls && cls->host_object) return cls->ops.getobj ? cls->ops.getobj(x, name) : nullptr;
  h_atom a;
  return first_value(x, name, &a) ? atom_getobj(&a) : nullptr;
}

// ---- Colours ---------------------------------------------------------------------------------

h_err jgraphics_attr_setrgba(void *x, h_attr *attr, int64_t ac, h_atom *av) {
  if (!is_live_object(x) || !attr) return H_ERR_INVALID_PTR;
  if (ac <= 0 || !av) return H_ERR_NONE;  // nothing given: the colour stays
  return write_rgba(x, attr, rgba_from_atoms(ac, av));
}

h_err jgraphics_attr_setrgb_alias(void *x, h_attr *attr, int64_t ac, h_atom *av) {
  if (!is_live_object(x) || !attr) return H_ERR_INVALID_PTR;
  if (ac <= 0 || !av) return H_ERR_NONE;
  // Three components: a long is 0 to 255, a float 0 to 1; alpha is 1.
  double v[3] = {0, 0, 0};
  for (int64_t i = 0; i < ac && i < 3; ++i) {
    if (av[i].a_type == ATOM_LONG) {
      v[i] = static_cast<double>(clamp64(av[i].a_w.w_long, 0, 255)) / 255.0;
    } else {
      const double f = atom_getfloat(av + i);
      v[i] = std::isnan(f) ? 0.0 : f < 0 ? 0.0 : f > 1 ? 1.0 : f;
    }
  }
  const h_rgba c{v[0], v[1], v[2], 1.0};
  h_attr *target = resolve_alias(attr);
  if (target != attr && target->setter && target->setter != jgraphics_attr_setrgb_alias) {
    std::vector<h_atom> atoms = rgba_atoms(c);
    return target->setter(x, target, 4, atoms.data());
  }
  return write_rgba(x, target, c);
}

h_err jrgba_to_atoms(const h_rgba *c, h_atom *av) {
  if (!c || !av) return H_ERR_INVALID_PTR;
  atom_setfloat(av + 0, c->red);
  atom_setfloat(av + 1, c->green);
  atom_setfloat(av + 2, c->blue);
  atom_setfloat(av + 3, c->alpha);
  return H_ERR_NONE;
}

// ---- C++ interface -------------------------------------------------------------------------

namespace host {

bool set_attribute(h_box *box, h_symbol *name, int64_t ac, h_atom *av, std::string &error) {
  h_attr *attr = instance_attr(box, name);
  if (!attr) {
    error = std::string("no attribute ") + (name ? name->s_name : "");
    return false;
  }
  if (const h_atom *bad = unreadable_atom(attr, ac, av)) {
    error = std::string(attr->name->s_name) + " takes " +
            (attr->size > 0 ? "numbers" : "a number") + " (" + attr->type->s_name + "), not " +
            atom_text(*bad);
    return false;
  }
  attr_set(box, attr, ac, av);
  return true;
}

bool get_attribute(h_box *box, h_symbol *name, std::vector<h_atom> &out, std::string &error) {
  h_attr *attr = instance_attr(box, name);
  if (!attr) {
    error = std::string("no attribute ") + (name ? name->s_name : "");
    return false;
  }
  attr_get(box, attr, out);
  return true;
}

std::vector<AttrInfo> class_attributes(h_class *c) {
  std::vector<AttrInfo> out;
  if (!c) return out;
  for (h_attr *a : c->attrs) {
    out.push_back(AttrInfo{a, a->name, a->type, a->size, a->meta, a->clip && a->clip_usemin,
                           a->clip && a->clip_usemax, a->clip_min, a->clip_max});
  }
  return out;
}

const std::vector<h_atom> *attr_meta(h_attr *attr, h_symbol *meta) {
  if (!is_attr(attr)) return nullptr;
  const MetaValue *m = find_meta(attr, meta);
  return m ? &m->value : nullptr;
}

}  // namespace host
