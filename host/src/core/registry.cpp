// The class registry: classes registered by name space and name (aliases included),
// and the C++ interface's views of classes and their methods. The float-box alias of
// the number box class is the host's own: it appears when "number" is registered.
#include "core/core.hpp"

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

// A plug-in file tried to register NAME, which TAKEN holds: the first one keeps it, and
// the load tells its caller.
void note_taken(const host::ClassEntry &taken, h_symbol *name) {
  PluginLoad *load = plugin_load();
  if (!load) return;
  const std::string by = taken.file == load->file ? "this file"
                         : taken.file.empty()     ? "the host program"
                                                  : taken.file;
  const char *already =
      taken.file == load->file ? "registered twice by " : "registered already by ";
  load->warnings.push_back(load->file + ": the class name '" + name->s_name + "' in '" +
                           taken.name_space->s_name + "' is " + already + by +
                           "; the first one is kept");
}

}  // namespace

namespace host::detail {

PluginLoad *&plugin_load() {
  static PluginLoad *load = nullptr;
  return load;
}

std::string loading_file() {
  const PluginLoad *load = plugin_load();
  return load ? load->file : std::string();
}

void warn_misuse(const std::string &what) {
  PluginLoad *load = plugin_load();
  if (!load) return;
  load->misused = true;
  load->warnings.push_back(load->file + ": " + what);
}

std::string class_text(const h_class *c, bool with_file) {
  std::string text = std::string("the class '") + (c && c->name ? c->name->s_name : "") + "'";
  if (with_file && c && !c->file.empty()) text += " of " + c->file;
  return text;
}

}  // namespace host::detail

h_err class_register(h_symbol *name_space, h_class *c) {
  if (!name_space || !c || c->host_object) return H_ERR_INVALID_PTR;
  if (c->refused) return H_ERR_GENERIC;  // its misuse was reported when it was found
  if (PluginLoad *load = plugin_load()) ++load->registrations;
  if (const host::ClassEntry *taken = find_entry(name_space, c->name)) {
    note_taken(*taken, c->name);
    return H_ERR_GENERIC;
  }
  entries().push_back(host::ClassEntry{name_space, c->name, c, loading_file()});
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
  if (const host::ClassEntry *taken = find_entry(name_space, alias)) {
    if (taken->cls == target->cls) return H_ERR_NONE;
    note_taken(*taken, alias);
    return H_ERR_GENERIC;
  }
  entries().push_back(host::ClassEntry{name_space, alias, target->cls, loading_file()});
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
