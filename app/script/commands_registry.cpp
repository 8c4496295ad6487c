// The Runner's class-registry commands: the registered classes, a class's methods,
// attributes and meta-attributes, its reference page, and boxhost's own help.
#include "script/reference.hpp"
#include "script/runner.hpp"

namespace boxhost {

namespace {

std::string meta_line(const host::MetaValue &meta) {
  std::string line = host::symbol_text(meta.name ? meta.name->s_name : "");
  if (!meta.value.empty()) line += " " + host::atoms_text(meta.value);
  return line;
}

void cmd_classes(Runner &r, const std::vector<Word> &args) {
  r.need(args, 0, 0);
  for (const host::ClassEntry &entry : host::registered_classes()) {
    std::string line = "class " + host::symbol_text(entry.name_space->s_name) + " " +
                       host::symbol_text(entry.name->s_name);
    if (!entry.file.empty()) line += " " + host::symbol_text(entry.file);
    r.print(line);
  }
}
const CommandRegistration classes_command{
    {"classes", "",
     "List the registered classes and aliases, each with the plug-in file it came from.",
     cmd_classes}};

void cmd_methods(Runner &r, const std::vector<Word> &args) {
  r.need(args, 1, 1);
  for (const host::MethodInfo &method : host::class_methods(r.class_arg(args[0]))) {
    std::string line =
        "method " + host::symbol_text(method.name->s_name) + " " + std::to_string(method.code);
    for (const host::MetaValue &attr : method.attrs) line += " @" + meta_line(attr);
    r.print(line);
  }
}
const CommandRegistration methods_command{
    {"methods", "CLASS", "List the class's methods in registration order.", cmd_methods}};

void cmd_attrs(Runner &r, const std::vector<Word> &args) {
  r.need(args, 1, 1);
  for (const host::AttrInfo &info : host::class_attributes(r.class_arg(args[0]))) {
    std::string line = "attr " + host::symbol_text(info.name->s_name) + " " +
                       host::symbol_text(info.type ? info.type->s_name : "");
    if (info.size > 0) line += " " + std::to_string(info.size);
    r.print(line);
  }
}
const CommandRegistration attrs_command{
    {"attrs", "CLASS", "List the class's attributes in registration order.", cmd_attrs}};

void cmd_meta(Runner &r, const std::vector<Word> &args) {
  r.need(args, 2, 2);
  h_class *cls = r.class_arg(args[0]);
  h_symbol *name = gensym(args[1].text.c_str());
  for (const host::AttrInfo &info : host::class_attributes(cls)) {
    if (info.name != name) continue;
    for (const host::MetaValue &meta : info.meta) {
      r.print("meta " + host::symbol_text(name->s_name) + " " + meta_line(meta));
    }
    return;
  }
  throw Failure{args[0].text + " has no attribute " + named(args[1].text)};
}
const CommandRegistration meta_command{
    {"meta", "CLASS NAME", "List the meta-attributes of one of the class's attributes.", cmd_meta}};

void cmd_reference(Runner &r, const std::vector<Word> &args) {
  r.need(args, 1, 1);
  std::string page = reference_page(r.class_arg(args[0]), gensym(args[0].text.c_str()));
  size_t start = 0;
  while (start < page.size()) {
    size_t end = page.find('\n', start);
    if (end == std::string::npos) end = page.size();
    r.print(page.substr(start, end - start));
    start = end + 1;
  }
}
const CommandRegistration reference_command{
    {"reference", "CLASS", "Print the class's reference page in Markdown.", cmd_reference}};

void cmd_help(Runner &r, const std::vector<Word> &args) {
  r.need(args, 0, 1);
  bool found = false;
  for (const Command &c : commands()) {
    if (!args.empty() && args[0].text != c.name) continue;
    r.print(std::string(c.name) + (*c.usage ? " " : "") + c.usage);
    found = true;
  }
  if (!found) throw Failure{"help: unknown command " + named(args[0].text)};
}
const CommandRegistration help_command{
    {"help", "[COMMAND]", "List the commands with their arguments, or show one command's.",
     cmd_help}};

}  // namespace

}  // namespace boxhost
