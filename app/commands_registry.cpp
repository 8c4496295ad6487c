// The Runner's class-registry commands: the registered classes, a class's methods,
// attributes and meta-attributes, its reference page, and boxhost's own help.
#include "reference.hpp"
#include "runner.hpp"

namespace boxhost {

namespace {

std::string meta_line(const host::MetaValue &meta) {
  // A meta-attribute without a name is printed as the empty symbol, which keeps the value from
  // moving into the name's place.
  std::string line = format_symbol(meta.name ? meta.name->s_name : "");
  if (!meta.value.empty()) line += " " + format_atoms(meta.value);
  return line;
}

}  // namespace

void Runner::cmd_classes(const std::vector<Word> &args) {
  need(args, 0, 0);
  for (const host::ClassEntry &entry : host::registered_classes()) {
    print("class " + format_symbol(entry.name_space->s_name) + " " +
          format_symbol(entry.name->s_name));
  }
}

void Runner::cmd_methods(const std::vector<Word> &args) {
  need(args, 1, 1);
  for (const host::MethodInfo &method : host::class_methods(class_arg(args[0]))) {
    std::string line =
        "method " + format_symbol(method.name->s_name) + " " + std::to_string(method.code);
    // Each attribute of the method follows on the same line as " @NAME VALUE", after the method's
    // numeric code.
    for (const host::MetaValue &attr : method.attrs) line += " @" + meta_line(attr);
    print(line);
  }
}

void Runner::cmd_attrs(const std::vector<Word> &args) {
  need(args, 1, 1);
  for (const host::AttrInfo &info : host::class_attributes(class_arg(args[0]))) {
    std::string line = "attr " + format_symbol(info.name->s_name) + " " +
                       format_symbol(info.type ? info.type->s_name : "");
    // The size is left out unless it is above 0, so a reader of this output must not count on a
    // third field.
    if (info.size > 0) line += " " + std::to_string(info.size);
    print(line);
  }
}

void Runner::cmd_meta(const std::vector<Word> &args) {
  need(args, 2, 2);
  h_class *cls = class_arg(args[0]);
  // gensym gives one pointer for equal text, so the loop below can compare names as pointers.
  h_symbol *name = gensym(args[1].text.c_str());
  for (const host::AttrInfo &info : host::class_attributes(cls)) {
    if (info.name != name) continue;
    for (const host::MetaValue &meta : info.meta) {
      print("meta " + format_symbol(name->s_name) + " " + meta_line(meta));
    }
    // Returning here keeps an attribute without meta-attributes from being an error: it prints
    // nothing, and only a name that matches no attribute reaches the throw.
    return;
  }
  throw Failure{args[0].text + " has no attribute " + named(args[1].text)};
}

void Runner::cmd_reference(const std::vector<Word> &args) {
  need(args, 1, 1);
  std::string page = reference_page(class_arg(args[0]), gensym(args[0].text.c_str()));
  size_t start = 0;
  // Prints the page line by line. Blank lines inside are kept, "a\n\nb" giving three lines, but a
  // newline at the very end adds none, because start then equals the size.
  while (start < page.size()) {
    size_t end = page.find('\n', start);
    if (end == std::string::npos) end = page.size();
    print(page.substr(start, end - start));
    start = end + 1;
  }
}

void Runner::cmd_help(const std::vector<Word> &args) {
  need(args, 0, 1);
  bool found = false;
  // Without an argument every command is listed. The space before the usage is left out when the
  // usage is empty, so no line ends in a blank.
  for (const Command &c : commands()) {
    if (!args.empty() && args[0].text != c.name) continue;
    print(std::string(c.name) + (*c.usage ? " " : "") + c.usage);
    found = true;
  }
  // Reached when a name was given that no command has, so args[0] exists here.
  if (!found) throw Failure{"help: unknown command " + named(args[0].text)};
}

}  // namespace boxhost
