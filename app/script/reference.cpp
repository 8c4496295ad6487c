// Builds a class's reference page; see reference.hpp. Every text comes from the
// registry, so a localised host gives a localised page.
#include "script/reference.hpp"

#include <cmath>
#include <sstream>
#include <vector>

#include "patcher/attr_meta.hpp"
#include "script/words.hpp"

namespace boxhost {

namespace {

// Table cells may not hold '|' or line breaks.
std::string cell(const std::string &text) {
  std::string out;
  for (char c : text) {
    if (c == '|') {
      out += "\\|";
    } else if (c == '\n' || c == '\r') {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

// Empty text stays empty, so a missing value leaves a blank cell instead of a bare pair of
// backticks. Bars and line breaks are not handled here; where they may occur, the caller wraps the
// result in cell.
std::string code(const std::string &text) {
  return text.empty() ? "" : "`" + text + "`";
}

// A range end as people write it: 2 rather than 2.0.
std::string plain_number(double value) {
  // The 1e15 bound keeps the cast well inside int64_t and in the range where a double holds whole
  // numbers exactly. So 2.0 gives 2, while 0.5, huge values, infinities and NaN go to float_text.
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
    return std::to_string(static_cast<int64_t>(value));
  }
  return host::float_text(value);
}

// Enumerated values win over clip limits, because such an attribute is described by its indexes:
// three values give "0 to 2 (values below)", matching the rows write_enumerations numbers. An
// empty list falls through to the limits, and with no limit set the cell stays blank.
std::string range_of(const host::AttrInfo &info) {
  const std::vector<h_atom> *values = meta_of(info, "enumvals");
  if (values && !values->empty()) {
    return "0 to " + std::to_string(values->size() - 1) + " (values below)";
  }
  if (info.clip_usemin && info.clip_usemax) {
    return plain_number(info.clip_min) + " to " + plain_number(info.clip_max);
  }
  if (info.clip_usemin) return "at least " + plain_number(info.clip_min);
  if (info.clip_usemax) return "at most " + plain_number(info.clip_max);
  return "";
}

std::string arguments_of(int64_t argcode) {
  switch (argcode) {
    case ARG_NONE:
      return "none";
    case ARG_LONG:
      return "N, a whole number (a float is truncated)";
    case ARG_FLOAT:
      return "F, a number";
    case ARG_ATOMS:
      return "ATOM ...";
    default:
      return "";
  }
}

// The mark counts only when its first atom is nonzero, so a method carrying it with 0 or with no
// value is still listed. Symbols are compared by pointer, which relies on gensym giving the same
// symbol for the same text.
bool undocumented(const host::MethodInfo &method) {
  h_symbol *mark = gensym("undocumented");
  for (const host::MetaValue &attr : method.attrs) {
    if (attr.name == mark && !attr.value.empty() && atom_getlong(&attr.value.front()) != 0) {
      return true;
    }
  }
  return false;
}

// The cast is valid only for a method registered as ARG_DIRECT, which write_ports checks first.
// The buffer starts zeroed, so a method that writes nothing gives an empty description, and the
// forced final NUL ends the string conversion inside the buffer.
std::string assist_text(h_box *box, h_method fn, int64_t kind, int index) {
  char text[ASSIST_TEXT_MAX] = {};
  reinterpret_cast<h_box_assist_method>(fn)(box, box, kind, index, text);
  text[ASSIST_TEXT_MAX - 1] = '\0';
  return text;
}

// The whole section is left out, heading included, when the class has no direct assist method or
// the box cannot be made; the error text is dropped and the rest of the page is still written.
void write_ports(std::ostream &out, h_class *cls, h_symbol *name) {
  const host::MethodInfo *assist = host::class_method(cls, gensym("assist"));
  if (!assist || assist->code != ARG_DIRECT || !assist->fn) return;
  host::Patcher patcher;
  std::string error;
  // Port counts are asked of a live box. It is made from a new dictionary with nothing added, so
  // the page shows the ports of a box without settings.
  h_box *box = patcher.create("reference", name, dictionary_new(), error);
  if (!box) return;
  out << "## Inlets and outlets\n\n| Port | Description |\n|---|---|\n";
  for (int i = 0; i < host::box_inlet_count(box); ++i) {
    out << "| inlet " << i << " | " << cell(assist_text(box, assist->fn, ASSIST_INLET, i))
        << " |\n";
  }
  for (int i = 0; i < host::box_outlet_count(box); ++i) {
    out << "| outlet " << i << " | " << cell(assist_text(box, assist->fn, ASSIST_OUTLET, i))
        << " |\n";
  }
  out << "\n";
}

void write_messages(std::ostream &out, h_class *cls) {
  // Direct methods are gathered while the table is written, so that they can follow it in one
  // sentence instead of breaking up its rows.
  std::vector<std::string> direct;
  out << "## Messages\n\n| Message | Arguments |\n|---|---|\n";
  for (const host::MethodInfo &method : host::class_methods(cls)) {
    if (undocumented(method)) continue;
    if (method.code == ARG_DIRECT) {
      direct.push_back(code(method.name->s_name));
      continue;
    }
    out << "| " << code(method.name->s_name) << " | " << arguments_of(method.code) << " |\n";
  }
  out << "\n";
  if (direct.empty()) return;
  out << "Called by the host directly, not sent as messages: ";
  for (size_t i = 0; i < direct.size(); ++i) out << (i ? ", " : "") << direct[i];
  out << ".\n\n";
}

void write_attributes(std::ostream &out, const std::vector<host::AttrInfo> &attrs) {
  out << "## Attributes\n\n"
      << "| Attribute | Label | Type | Default | Range | Category |\n"
      << "|---|---|---|---|---|---|\n";
  for (const host::AttrInfo &info : attrs) {
    // write_enumerations makes the same test, so a hidden attribute gets neither a row here nor a
    // table of values there.
    if (meta_on(info, "invisible")) continue;
    std::string type = info.type ? info.type->s_name : "";
    // A positive size is added to the type: long with size 4 reads long[4], and size 0 adds
    // nothing.
    if (info.size > 0) type += "[" + std::to_string(info.size) + "]";
    const std::vector<h_atom> *fallback = meta_of(info, "default");
    std::string value = fallback ? host::atoms_text(*fallback) : "";
    out << "| " << code(info.name->s_name) << " | " << cell(meta_text(info, "label")) << " | "
        << type << " | " << cell(code(value)) << " | " << range_of(info) << " | "
        << cell(meta_text(info, "category")) << " |\n";
  }
  out << "\n";
}

void write_enumerations(std::ostream &out, const std::vector<host::AttrInfo> &attrs) {
  for (const host::AttrInfo &info : attrs) {
    const std::vector<h_atom> *values = meta_of(info, "enumvals");
    if (meta_on(info, "invisible") || !values || values->empty()) continue;
    std::string label = meta_text(info, "label");
    out << "## Values of " << code(info.name->s_name);
    if (!label.empty()) out << " (" << label << ")";
    out << "\n\n| Value | Meaning |\n|---|---|\n";
    for (size_t i = 0; i < values->size(); ++i) {
      const h_atom &a = (*values)[i];
      // A symbol is shown by its bare name; other atoms go through atom_text. The row number is
      // the value to set, the text its meaning.
      std::string text = a.a_type == ATOM_SYM ? atom_getsym(&a)->s_name : host::atom_text(a);
      out << "| " << i << " | " << cell(text) << " |\n";
    }
    out << "\n";
  }
}

}  // namespace

std::string reference_page(h_class *cls, h_symbol *name) {
  std::ostringstream out;
  out << "# " << name->s_name << "\n\n";
  h_symbol *space = nullptr;
  std::vector<std::string> others;
  // One class may be registered under several names, so entries are matched by class pointer and
  // then sorted into the requested name and the others. If the name is not among them, space stays
  // null and the sentence omits the name space.
  for (const host::ClassEntry &entry : host::registered_classes()) {
    if (entry.cls != cls) continue;
    if (entry.name == name) {
      space = entry.name_space;
    } else {
      others.push_back(code(entry.name->s_name));
    }
  }
  out << "The class " << code(name->s_name);
  if (space) out << " of the " << code(space->s_name) << " name space";
  if (!others.empty()) {
    out << ", also registered as ";
    for (size_t i = 0; i < others.size(); ++i) out << (i ? ", " : "") << others[i];
  }
  out << ".\n\n";
  write_ports(out, cls, name);
  write_messages(out, cls);
  std::vector<host::AttrInfo> attrs = host::class_attributes(cls);
  write_attributes(out, attrs);
  write_enumerations(out, attrs);
  std::string page = out.str();
  // The sections end with a blank line, so the page would too; this cuts the end back to a single
  // line break. The size test keeps the index size() - 2 from wrapping around.
  while (page.size() > 1 && page[page.size() - 1] == '\n' && page[page.size() - 2] == '\n') {
    page.pop_back();
  }
  return page;
}

}  // namespace boxhost
