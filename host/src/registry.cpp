// The class registry: classes registered by name space and name (aliases included),
// and the C++ interface's views of classes and their methods. The float-box alias of
// the number box class is the host's own: it appears when "number" is registered.
#include "core.hpp"

using namespace host::detail;

namespace {

std::vector<host::ClassEntry> &entries() {
  static auto *v = new std::vector<host::ClassEntry>;
  return *v;
}

host::ClassEntry *find_entry(h_symbol *name_space, h_symbol *name) {
  for (host::ClassEntry &e : entries())
    if (e.name_space == name_space && e.name == name) return &e;
  return nullptr;
}

}  // namespace

h_err class_register(h_symbol *name_space, h_class *c) {
  if (!name_space || !c || c->host_object) return H_ERR_INVALID_PTR;
  if (find_entry(name_space, c->name)) return H_ERR_GENERIC;  // the name is taken
  entries().push_back(host::ClassEntry{name_space, c->name, c});
  c->registered = true;
  const h_common_symbols &cs = common();
  if (name_space == cs.s_box && c->name == cs.s_number)
    class_alias(cs.s_box, cs.s_number, cs.s_floatbox);
  return H_ERR_NONE;
}

h_err class_alias(h_symbol *name_space, h_symbol *name, h_symbol *alias) {
  if (!name_space || !name || !alias) return H_ERR_INVALID_PTR;
  const host::ClassEntry *target = find_entry(name_space, name);
  if (!target) return H_ERR_GENERIC;
  if (const host::ClassEntry *taken = find_entry(name_space, alias))
    return taken->cls == target->cls ? H_ERR_NONE : H_ERR_GENERIC;
  h_class *c = target->cls;
  entries().push_back(host::ClassEntry{name_space, alias, c});
  return H_ERR_NONE;
}

h_class *class_findbyname(h_symbol *name_space, h_symbol *name) {
  const host::ClassEntry *e = find_entry(name_space, name);
  return e ? e->cls : nullptr;
}

namespace host {

std::vector<ClassEntry> registered_classes() {
  return entries();
}

std::vector<MethodInfo> class_methods(h_class *c) {
  std::vector<MethodInfo> out;
  if (!c) return out;
  for (const MethodObject *m : c->methods) out.push_back(m->info);
  return out;
}

const MethodInfo *class_method(h_class *c, h_symbol *name) {
  const MethodObject *m = find_method(c, name);
  return m ? &m->info : nullptr;
}

}  // namespace host
