// Reading and writing patcher files; see patcher_file.hpp. The reader checks the file's
// shape, ids, classes and cord ends first and only then creates boxes.
//
// Sections: the plan of a file and its faults; atoms in the file (with the form of the
// floats JSON has no number for); checking and building a patcher; writing a patcher's
// JSON; reading files from the disk; writing them.
#include "patcher/patcher_file.hpp"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "patcher/excerpt.hpp"
#include "patcher/json_reader.hpp"

namespace boxhost {

namespace {

struct BoxPlan {
  std::string id;
  std::string classname;
  bool legacy = false;
  std::vector<std::pair<std::string, std::vector<h_atom>>> attributes;
  std::vector<h_atom> arguments;  // the legacy argument list
  std::string comment;            // the note shown beside the box
};

struct CordPlan {
  std::string from;
  int outlet;
  std::string to;
  int inlet;
};

// A fault found while checking the file; caught by load_patcher.
struct Fault {
  std::string message;
};

// What the file names (an id, a class, a key) as a message quotes it: a short excerpt.
std::string in_quotes(const std::string &s) {
  return excerpt(s);
}

// ---- atoms in the file ------------------------------------------------------------

// The file form of a float that JSON has no number for: {"float": "inf"}, {"float":
// "-inf"} or {"float": "nan"}. An object never stood for an atom before, so it cannot be
// taken for a symbol or a number that a file holds.
constexpr const char *kNonFiniteKey = "float";

const char *non_finite_text(double f) {
  if (std::isnan(f)) return "nan";
  return f > 0 ? "inf" : "-inf";
}

double non_finite_value(const Json &value, const std::string &where) {
  if (value.size() == 1 && value.contains(kNonFiniteKey) && value[kNonFiniteKey].is_string()) {
    const std::string &text = value[kNonFiniteKey].get_ref<const std::string &>();
    if (text == "inf") return HUGE_VAL;
    if (text == "-inf") return -HUGE_VAL;
    if (text == "nan") return std::nan("");
  }
  throw Fault{where + ": " + json_excerpt(value) +
              " is none of {\"float\": \"inf\"}, {\"float\": \"-inf\"}, {\"float\": \"nan\"}"};
}

h_atom json_atom(const Json &value, const std::string &where) {
  h_atom atom;
  if (value.is_number_integer()) {
    // The reader refuses a whole number beyond the signed 64-bit range.
    atom_setlong(&atom, value.get<int64_t>());
  } else if (value.is_number_float()) {
    atom_setfloat(&atom, value.get<double>());
  } else if (value.is_string()) {
    atom_setsym(&atom, gensym(value.get<std::string>().c_str()));
  } else if (value.is_object()) {
    atom_setfloat(&atom, non_finite_value(value, where));
  } else {
    throw Fault{where + " must hold numbers and strings only"};
  }
  return atom;
}

std::vector<h_atom> json_atoms(const Json &value, const std::string &where) {
  if (!value.is_array()) throw Fault{where + " must be an array"};
  std::vector<h_atom> atoms;
  for (const Json &item : value) atoms.push_back(json_atom(item, where));
  return atoms;
}

// ---- checking and building a patcher -----------------------------------------------

void only_keys(const Json &object, std::initializer_list<const char *> keys,
               const std::string &where) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool known = false;
    for (const char *key : keys) known = known || it.key() == key;
    if (!known) throw Fault{where + ": unknown key " + in_quotes(it.key())};
  }
}

BoxPlan read_box(const Json &box, size_t index) {
  std::string where = "box " + std::to_string(index + 1);
  if (!box.is_object()) throw Fault{where + " must be an object"};
  only_keys(box, {"id", "class", "attributes", "legacy", "comment"}, where);
  BoxPlan plan;
  if (!box.contains("id") || !box["id"].is_string()) throw Fault{where + " needs a string \"id\""};
  plan.id = box["id"].get<std::string>();
  std::string error;
  if (!check_box_id(plan.id, error)) throw Fault{where + ": " + error};
  where = "box " + in_quotes(plan.id);
  if (!box.contains("class") || !box["class"].is_string()) {
    throw Fault{where + " needs a string \"class\""};
  }
  plan.classname = box["class"].get<std::string>();
  if (!class_findbyname(common_symbols_gettable()->s_box, gensym(plan.classname.c_str()))) {
    throw Fault{where + ": unknown class " + in_quotes(plan.classname)};
  }
  if (box.contains("attributes") && box.contains("legacy")) {
    throw Fault{where + " has both \"attributes\" and \"legacy\""};
  }
  if (box.contains("comment")) {
    if (!box["comment"].is_string()) throw Fault{where + ": \"comment\" must be a string"};
    plan.comment = box["comment"].get<std::string>();
  }
  if (box.contains("legacy")) {
    plan.legacy = true;
    plan.arguments = json_atoms(box["legacy"], where + ": \"legacy\"");
  }
  if (box.contains("attributes")) {
    const Json &attributes = box["attributes"];
    if (!attributes.is_object()) throw Fault{where + ": \"attributes\" must be an object"};
    for (auto it = attributes.begin(); it != attributes.end(); ++it) {
      plan.attributes.emplace_back(
          it.key(), json_atoms(it.value(), where + ": attribute " + in_quotes(it.key())));
    }
  }
  return plan;
}

int read_index(const Json &value, const std::string &where) {
  if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > 1 << 20) {
    throw Fault{where + " must be an index from 0"};
  }
  return static_cast<int>(value.get<int64_t>());
}

CordPlan read_cord(const Json &line, size_t index, const std::map<std::string, size_t> &ids) {
  std::string where = "line " + std::to_string(index + 1);
  if (!line.is_object()) throw Fault{where + " must be an object"};
  only_keys(line, {"from", "to"}, where);
  CordPlan cord;
  auto end = [&](const char *key, std::string &id, int &port) {
    std::string at = where + ": \"" + key + "\"";
    if (!line.contains(key)) throw Fault{where + " needs \"" + key + "\""};
    const Json &value = line[key];
    if (!value.is_array() || value.size() != 2 || !value[0].is_string()) {
      throw Fault{at + " must be [ID, INDEX]"};
    }
    id = value[0].get<std::string>();
    if (!ids.count(id)) throw Fault{at + ": no box " + in_quotes(id)};
    port = read_index(value[1], at);
  };
  end("from", cord.from, cord.outlet);
  end("to", cord.to, cord.inlet);
  return cord;
}

void check_patcher(const Json &root, std::vector<BoxPlan> &boxes, std::vector<CordPlan> &cords) {
  if (!root.is_object()) throw Fault{"the file must hold a JSON object"};
  only_keys(root, {"boxes", "lines"}, "the patcher");
  std::map<std::string, size_t> ids;
  if (root.contains("boxes")) {
    if (!root["boxes"].is_array()) throw Fault{"\"boxes\" must be an array"};
    for (const Json &box : root["boxes"]) {
      boxes.push_back(read_box(box, boxes.size()));
      if (!ids.emplace(boxes.back().id, boxes.size() - 1).second) {
        throw Fault{"box " + in_quotes(boxes.back().id) + " appears twice"};
      }
    }
  }
  if (root.contains("lines")) {
    if (!root["lines"].is_array()) throw Fault{"\"lines\" must be an array"};
    for (const Json &line : root["lines"]) cords.push_back(read_cord(line, cords.size(), ids));
  }
}

// Whether ID is taken in INTO or by a box of the file still to be made.
bool id_taken(const std::string &id, const host::Patcher &into,
              const std::set<std::string> &planned) {
  return into.find(id) || planned.count(id);
}

// A value of the file for attribute KEY of class CLS as the box must get it: a symbol
// written in no language (the English "<none>") that stands for the attribute's
// translated default ("<keine>") is that default again.
void translate_defaults(h_class *cls, const std::string &key, std::vector<h_atom> &atoms) {
  if (atoms.size() != 1 || atoms[0].a_type != ATOM_SYM || !cls) return;
  h_attr *attr = class_attr_get(cls, gensym(key.c_str()));
  const std::vector<h_atom> *fallback =
      attr ? host::attr_meta(attr, common_symbols_gettable()->s_default) : nullptr;
  if (!fallback || fallback->size() != 1 || fallback->front().a_type != ATOM_SYM) return;
  h_symbol *translated = fallback->front().a_w.w_sym;
  if (translated != atoms[0].a_w.w_sym &&
      host::untranslated(translated) == atoms[0].a_w.w_sym->s_name)
    atoms[0].a_w.w_sym = translated;
}

// The comment box that an older file's note beside the box at R becomes.
h_box *make_comment_box(host::Patcher &into, const std::string &id, const h_rect &r,
                        const std::string &text, std::string &error) {
  h_dictionary *d = dictionary_new();
  h_atom words = host::sym_atom(text.c_str());
  dictionary_appendatoms(d, gensym("text"), 1, &words);
  h_box *box = into.create(id, gensym("comment"), d, error);
  if (!box) return nullptr;
  // Where the note was drawn: beside the box, centred on its height.
  host::View &view = into.view(1);
  const h_rect c = view.rect(box);
  h_atom rect[4] = {host::float_atom(r.x + r.width + 8),
                    host::float_atom(r.y + std::round((r.height - c.height) / 2)),
                    host::float_atom(c.width), host::float_atom(c.height)};
  host::set_attribute(box, common_symbols_gettable()->s_patching_rect, 4, rect, error);
  return box;
}

// Makes the planned boxes and cords in INTO under the ids of IDS (file id -> id in
// INTO), moved by DX, DY; each made box's id is appended to MADE.
void build_patcher(const std::vector<BoxPlan> &boxes, const std::vector<CordPlan> &cords,
                   const std::map<std::string, std::string> &ids, double dx, double dy,
                   host::Patcher &into, std::vector<std::string> &made) {
  std::string error;
  h_symbol *rect_key = common_symbols_gettable()->s_patching_rect;
  std::set<std::string> planned;
  for (const auto &[from, to] : ids) planned.insert(to);
  uint64_t next_comment = 1;
  for (const BoxPlan &plan : boxes) {
    const std::string &id = ids.at(plan.id);
    h_symbol *classname = gensym(plan.classname.c_str());
    h_class *cls = class_findbyname(common_symbols_gettable()->s_box, classname);
    h_box *box = nullptr;
    if (plan.legacy) {
      std::vector<h_atom> arguments = plan.arguments;
      box = into.create_legacy(id, classname, static_cast<int64_t>(arguments.size()),
                               arguments.data(), error);
    } else {
      h_dictionary *d = dictionary_new();
      for (const auto &[key, value] : plan.attributes) {
        std::vector<h_atom> atoms = value;
        translate_defaults(cls, key, atoms);
        if (key == rect_key->s_name && atoms.size() >= 2 && (dx != 0 || dy != 0)) {
          atoms[0] = host::float_atom(atom_getfloat(&atoms[0]) + dx);
          atoms[1] = host::float_atom(atom_getfloat(&atoms[1]) + dy);
        }
        dictionary_appendatoms(d, gensym(key.c_str()), static_cast<int64_t>(atoms.size()),
                               atoms.data());
      }
      box = into.create(id, classname, d, error);
    }
    if (!box) throw Fault{"box " + in_quotes(plan.id) + ": " + brief_message(error)};
    made.push_back(id);
    if (plan.comment.empty()) continue;
    // Numbered on from the last note's number: the ids before it stay taken.
    std::string comment_id;
    do {
      comment_id = "comment" + std::to_string(next_comment++);
    } while (id_taken(comment_id, into, planned));
    if (!make_comment_box(into, comment_id, into.view(1).rect(box), plan.comment, error))
      throw Fault{"box " + in_quotes(plan.id) + ": its comment: " + brief_message(error)};
    made.push_back(comment_id);
  }
  for (size_t i = 0; i < cords.size(); ++i) {
    const CordPlan &c = cords[i];
    if (!into.connect(into.find(ids.at(c.from)), c.outlet, into.find(ids.at(c.to)), c.inlet,
                      error)) {
      throw Fault{"line " + std::to_string(i + 1) + ": " + brief_message(error)};
    }
  }
}

// ---- writing a patcher's JSON -------------------------------------------------------

// TEXT as a JSON string; false when it is not valid UTF-8, which JSON cannot hold.
bool json_string(const std::string &text, std::string &out) {
  try {
    out = Json(text).dump();
    return true;
  } catch (const nlohmann::json::type_error &) {
    return false;
  }
}

// A box id for a message about it, each byte that is not UTF-8 shown as \xNN.
std::string readable_id(const std::string &id) {
  return excerpt(id);
}

// JSON text of one atom of box ID's attribute NAME; a Fault for what a file cannot keep.
// A symbol that is the attribute's translated default (NEUTRAL) is written as the text it
// was translated from, so that a file is the same in every language.
std::string atom_json(const h_atom &atom, const std::string &id, const char *name,
                      h_symbol *neutral) {
  auto where = [&] { return "box " + readable_id(id) + ": attribute " + in_quotes(name); };
  std::string text;
  switch (atom.a_type) {
    case ATOM_LONG:
      return std::to_string(atom.a_w.w_long);
    case ATOM_FLOAT:
      if (std::isfinite(atom.a_w.w_float)) return host::float_text(atom.a_w.w_float);
      return std::string("{\"") + kNonFiniteKey + "\": \"" + non_finite_text(atom.a_w.w_float) +
             "\"}";
    case ATOM_SYM:
      if (neutral && atom_getsym(&atom) == neutral) return Json(host::untranslated(neutral)).dump();
      if (!json_string(atom_getsym(&atom)->s_name, text))
        throw Fault{where() + " holds text that is not valid UTF-8"};
      return text;
    default:
      throw Fault{where() + " holds " + host::atom_text(atom) +
                  ", which a patcher file cannot keep"};
  }
}

bool is_saved(const host::AttrInfo &info) {
  const std::vector<h_atom> *save = host::attr_meta(info.attr, common_symbols_gettable()->s_save);
  return save && !save->empty() && atom_getlong(&save->front()) != 0;
}

// The class a box is saved under: the one its realclass attribute names when it has one
// (a float box switched to an integer format reopens as a number box, and a number box
// switched to the float format as a float box), else the name it was created under.
h_symbol *saved_class(h_box *box) {
  static h_symbol *const realclass = gensym("realclass");
  std::vector<h_atom> atoms;
  std::string error;
  if (class_attr_get(host::box_class(box), realclass) &&
      host::get_attribute(box, realclass, atoms, error) && atoms.size() == 1 &&
      atoms[0].a_type == ATOM_SYM &&
      class_findbyname(common_symbols_gettable()->s_box, atoms[0].a_w.w_sym)) {
    return atoms[0].a_w.w_sym;
  }
  return host::box_classname(box);
}

// A saved attribute as the writer needs it: its name, the name as a JSON key, and its
// default when that is a translated symbol (written in no language).
struct SavedAttr {
  h_symbol *name;
  std::string key;
  h_symbol *neutral;
};

h_symbol *translated_default(const host::AttrInfo &info) {
  const std::vector<h_atom> *fallback =
      host::attr_meta(info.attr, common_symbols_gettable()->s_default);
  if (!fallback || fallback->size() != 1 || fallback->front().a_type != ATOM_SYM) return nullptr;
  h_symbol *s = fallback->front().a_w.w_sym;
  return host::untranslated(s) != s->s_name ? s : nullptr;
}

// The JSON text of the patcher's boxes (only those of ONLY when given, and the cords
// among them); a Fault for what a file cannot keep.
std::string patcher_text(host::Patcher &patcher, const std::vector<std::string> *only) {
  std::ostringstream out;
  std::string error, text;
  // Only the boxes asked for are read: a snapshot of a few boxes of a large patcher
  // costs no more than those boxes.
  const auto boxes = only ? patcher.boxes(*only) : patcher.boxes();
  // Each class's saved attributes with their names as JSON keys, made once per class.
  std::map<h_class *, std::vector<SavedAttr>> saved;
  out << "{\n  \"boxes\": [";
  for (size_t b = 0; b < boxes.size(); ++b) {
    const auto &[id, box] = boxes[b];
    auto where = [&id = id] { return "box " + readable_id(id); };
    if (!json_string(id, text)) throw Fault{where() + ": the id is not valid UTF-8"};
    out << (b ? ",\n" : "\n") << "    { \"id\": " << text << ", \"class\": ";
    h_symbol *classname = saved_class(box);
    if (!json_string(classname ? classname->s_name : "", text))
      throw Fault{where() + ": the class name is not valid UTF-8"};
    out << text << ",\n"
        << "      \"attributes\": {";
    bool first = true;
    h_class *cls = host::box_class(box);
    auto found = saved.find(cls);
    if (found == saved.end()) {
      std::vector<SavedAttr> names;
      for (const host::AttrInfo &info : host::class_attributes(cls)) {
        if (!is_saved(info)) continue;
        if (!json_string(info.name->s_name, text))
          throw Fault{where() + ": an attribute name is not valid UTF-8"};
        names.push_back(SavedAttr{info.name, text, translated_default(info)});
      }
      found = saved.emplace(cls, std::move(names)).first;
    }
    for (const SavedAttr &attr : found->second) {
      std::vector<h_atom> atoms;
      if (!host::get_attribute(box, attr.name, atoms, error)) throw Fault{where() + ": " + error};
      out << (first ? "\n" : ",\n") << "        " << attr.key << ": [";
      first = false;
      for (size_t i = 0; i < atoms.size(); ++i)
        out << (i ? ", " : "") << atom_json(atoms[i], id, attr.name->s_name, attr.neutral);
      out << "]";
    }
    out << (first ? "}" : "\n      }");
    const std::string comment = patcher.comment(id);
    if (!comment.empty()) {
      if (!json_string(comment, text)) throw Fault{where() + ": the comment is not valid UTF-8"};
      out << ",\n      \"comment\": " << text;
    }
    out << " }";
  }
  out << (boxes.empty() ? "],\n" : "\n  ],\n") << "  \"lines\": [";
  std::vector<host::Patcher::Cord> cords;
  if (only) {
    std::vector<h_box *> kept;
    for (const auto &entry : boxes) kept.push_back(entry.second);
    cords = patcher.cords_of(kept);
    const std::set<h_box *> among(kept.begin(), kept.end());
    std::erase_if(cords, [&](const auto &c) { return !among.count(c.from) || !among.count(c.to); });
  } else {
    cords = patcher.cords();
  }
  for (size_t i = 0; i < cords.size(); ++i) {
    const host::Patcher::Cord &c = cords[i];
    const std::string *from = patcher.id_of(c.from), *to = patcher.id_of(c.to);
    if (!from || !to) continue;
    // Both ends' ids were written with their boxes above, so they are valid UTF-8.
    out << (i ? ",\n" : "\n") << "    { \"from\": [" << Json(*from).dump() << ", " << c.outlet
        << "], \"to\": [" << Json(*to).dump() << ", " << c.inlet << "] }";
  }
  out << (cords.empty() ? "]\n}\n" : "\n  ]\n}\n");
  return out.str();
}

}  // namespace

bool check_box_id(const std::string &id, std::string &error) {
  if (id.empty()) {
    error = "a box id cannot be empty";
    return false;
  }
  for (char c : id) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == '"') {
      error = "box id " + excerpt(id) + " must be one word without quotes";
      return false;
    }
  }
  if (id[0] == '#') {
    error = "box id " + excerpt(id) + " cannot start with '#'";
    return false;
  }
  if (id == "none") {
    error = "'none' cannot be a box id";
    return false;
  }
  return true;
}

bool load_patcher(const std::string &text, const std::string &name, host::Patcher &into,
                  std::string &error) {
  std::vector<std::string> made;
  AddOptions options;
  options.keep_ids = true;
  return add_patcher(text, name, into, options, made, error);
}

namespace {

// A fresh id for BASE as fresh_box_id makes it, the search for each stem going on from
// where the last one of the same stem ended (NEXT): ids are only taken while one file's
// boxes are added, so no number before that can have become free.
std::string next_fresh_id(const host::Patcher &patcher, const std::string &base,
                          const std::set<std::string> &also_taken,
                          std::map<std::string, uint64_t> &next) {
  // The base of "number12" is "number": a copy of a copy is numbered like the rest.
  std::string stem = base;
  while (!stem.empty() && stem.back() >= '0' && stem.back() <= '9') stem.pop_back();
  std::string error;
  if (stem.empty() || !check_box_id(stem + "1", error)) stem = "box";
  uint64_t &n = next.try_emplace(stem, 1).first->second;
  for (;; ++n) {
    std::string id = stem + std::to_string(n);
    if (!patcher.find(id) && !also_taken.count(id)) return id;
  }
}

}  // namespace

std::string fresh_box_id(const host::Patcher &patcher, const std::string &base,
                         const std::set<std::string> &also_taken) {
  std::map<std::string, uint64_t> next;
  return next_fresh_id(patcher, base, also_taken, next);
}

bool add_patcher(const std::string &text, const std::string &name, host::Patcher &into,
                 const AddOptions &options, std::vector<std::string> &made, std::string &error) {
  Json root;
  if (!parse_json_strictly(text, name, root, error)) return false;
  std::vector<BoxPlan> boxes;
  std::vector<CordPlan> cords;
  made.clear();
  try {
    check_patcher(root, boxes, cords);
    // Each box's id in INTO: its own, or for a box whose id is taken a fresh one.
    std::map<std::string, std::string> ids;
    std::set<std::string> given;
    std::map<std::string, uint64_t> next;  // per stem, where the search for a fresh id goes on
    for (const BoxPlan &plan : boxes) {
      std::string id = plan.id;
      if (into.find(id) || given.count(id)) {
        if (options.keep_ids) throw Fault{"box " + in_quotes(id) + " exists"};
        id = next_fresh_id(into, id, given, next);
      }
      given.insert(id);
      ids[plan.id] = id;
    }
    if (!options.cords) cords.clear();
    build_patcher(boxes, cords, ids, options.dx, options.dy, into, made);
  } catch (const Fault &fault) {
    error = name + ": " + fault.message;
    // Nothing of a refused file stays.
    for (auto it = made.rbegin(); it != made.rend(); ++it) into.remove(*it);
    made.clear();
    return false;
  }
  return true;
}

// ---- reading files from the disk ----------------------------------------------------

namespace {

// Reads FD to its end into TEXT, failing once it holds more than LIMIT bytes. 0, or the
// error number.
int read_all(int fd, std::string &text, uint64_t limit) {
  text.clear();
  char buf[65536];
  while (true) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // A folder opens but does not read: EISDIR lands here.
    if (n < 0) return errno;
    if (n == 0) return 0;
    if (text.size() + static_cast<size_t>(n) > limit) return EFBIG;
    text.append(buf, static_cast<size_t>(n));
  }
}

std::string size_limit_text() {
  return "the file is larger than the limit of " + std::to_string(kMaxPatcherFileBytes >> 30) +
         " GiB";
}

}  // namespace

bool read_text_file(const std::string &path, std::string &text, std::string &error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const int e = fd < 0 ? errno : read_all(fd, text, UINT64_MAX);
  if (fd >= 0) close(fd);
  if (e == 0) return true;
  error = path + ": cannot read: " + strerror(e);
  return false;
}

bool read_patcher_file(const std::string &path, host::Patcher &into, std::string &error) {
  auto fail = [&](const std::string &reason) {
    error = path + ": cannot read: " + reason;
    return false;
  };
  // What is not a regular file is refused before it is opened: a FIFO would block the
  // open, a device may read without end.
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return fail(strerror(errno));
  if (S_ISDIR(st.st_mode)) return fail(strerror(EISDIR));
  if (!S_ISREG(st.st_mode)) return fail("not a regular file");
  if (st.st_size > kMaxPatcherFileBytes) return fail(size_limit_text());
  // The file may have been replaced since; O_NONBLOCK keeps a FIFO put in its place from
  // blocking the open, and the status of what was opened is checked again.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(strerror(errno));
  std::string text;
  int e = 0;
  if (fstat(fd, &st) != 0) {
    e = errno;
  } else if (!S_ISREG(st.st_mode)) {
    close(fd);
    return fail("not a regular file");
  } else {
    e = read_all(fd, text, static_cast<uint64_t>(kMaxPatcherFileBytes));
  }
  close(fd);
  if (e == EFBIG) return fail(size_limit_text());
  if (e != 0) return fail(strerror(e));
  return load_patcher(text, path, into, error);
}

// ---- writing files -------------------------------------------------------------------

bool patcher_json(host::Patcher &patcher, std::string &text, std::string &error,
                  const std::vector<std::string> *only) {
  try {
    text = patcher_text(patcher, only);
    return true;
  } catch (const Fault &fault) {
    error = fault.message;
    return false;
  }
}

bool write_patcher_file(host::Patcher &patcher, const std::string &path, std::string &error) {
  std::string text;
  if (!patcher_json(patcher, text, error)) {
    error = path + ": " + error;
    return false;
  }
  return host::write_file_atomically(path, text, error);
}

}  // namespace boxhost
