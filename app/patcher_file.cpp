// Reading and writing patcher files; see patcher_file.hpp. The reader checks the file's
// shape, ids, classes and cord ends first and only then creates boxes.
//
// Sections, in order: reading JSON into plans of boxes and cords (read_box, read_cord,
// check_patcher) and building them (build_patcher); writing a patcher as JSON
// (patcher_text); the calls of patcher_file.hpp: ids, loading, reading and writing files.
#include "patcher_file.hpp"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "atom_text.hpp"

namespace boxhost {

namespace {

using Json = nlohmann::ordered_json;

// What read_box learned about one box, held as plain data so that a fault later in the file is
// found before this box is created.
struct BoxPlan {
  std::string id;
  std::string classname;
  // Kept apart from arguments because "legacy": [] is still the legacy form: the list is empty,
  // yet build_patcher must call create_legacy.
  bool legacy = false;
  // A vector rather than a map, so the attributes reach the dictionary in the order the file gives
  // them.
  std::vector<std::pair<std::string, std::vector<h_atom>>> attributes;
  std::vector<h_atom> arguments;  // the legacy argument list
  std::string comment;            // the note shown beside the box
};

// Ends are named by id, not by pointer, because no box exists yet when cords are read;
// build_patcher looks the ids up once the boxes are made.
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

std::string in_quotes(const std::string &s) {
  return "'" + s + "'";
}

// "line L, column C" of the byte at 1-based POSITION in TEXT.
std::string position_of(const std::string &text, size_t position) {
  // The parser may report a position past the last byte when the text ends early, so it is clamped
  // to the size.
  size_t end = std::min(position, text.size());
  size_t line = 1;
  size_t column = 0;
  for (size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  // Column 0 means that the byte was a newline or the text is empty. For "{\n  x" and position 5,
  // the loop passes one newline and then three bytes, which gives "2:3".
  if (column == 0) column = 1;
  return std::to_string(line) + ":" + std::to_string(column);
}

// nlohmann's message without its exception prefix and its own position.
std::string parse_message(const std::string &what) {
  // A syntax fault keeps the text from "syntax error" on. Other messages lose just their bracketed
  // prefix, so "[json.exception.out_of_range.406] number overflow" becomes "number overflow".
  size_t at = what.find("syntax error");
  if (at != std::string::npos) return what.substr(at);
  at = what.find("] ");
  return at == std::string::npos ? what : what.substr(at + 2);
}

// Turns one JSON scalar into an atom, keeping integer and float apart: 1 becomes a long and 1.0 a
// float. Booleans, null, arrays and objects are refused, with WHERE opening the message.
h_atom json_atom(const Json &value, const std::string &where) {
  h_atom atom;
  // is_number_integer is also true of unsigned values, and the parser stores non-negative integers
  // as unsigned, so this branch takes the negative ones and the next one the rest.
  if (value.is_number_integer() && !value.is_number_unsigned()) {
    atom_setlong(&atom, value.get<int64_t>());
  } else if (value.is_number_unsigned()) {
    uint64_t n = value.get<uint64_t>();
    // Atoms hold signed 64-bit integers. 9223372036854775807 passes, while 9223372036854775808
    // would turn negative in the cast below and is refused here.
    if (n > uint64_t{INT64_MAX}) throw Fault{where + ": " + value.dump() + " is out of range"};
    atom_setlong(&atom, static_cast<int64_t>(n));
  } else if (value.is_number_float()) {
    atom_setfloat(&atom, value.get<double>());
  } else if (value.is_string()) {
    atom_setsym(&atom, gensym(value.get<std::string>().c_str()));
  } else {
    throw Fault{where + " must hold numbers and strings only"};
  }
  return atom;
}

// An empty array is accepted and gives no atoms; one bad item refuses the whole array.
std::vector<h_atom> json_atoms(const Json &value, const std::string &where) {
  if (!value.is_array()) throw Fault{where + " must be an array"};
  std::vector<h_atom> atoms;
  for (const Json &item : value) atoms.push_back(json_atom(item, where));
  return atoms;
}

// Refuses a key outside KEYS, so that a misspelt one such as "atributes" is reported instead of
// silently ignored.
void only_keys(const Json &object, std::initializer_list<const char *> keys,
               const std::string &where) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool known = false;
    for (const char *key : keys) known = known || it.key() == key;
    if (!known) throw Fault{where + ": unknown key " + in_quotes(it.key())};
  }
}

// Checks one box and returns its plan without creating anything. INDEX counts from 0 but messages
// count from 1, and once the id has passed its check they name the box by id instead.
BoxPlan read_box(const Json &box, size_t index) {
  std::string where = "box " + std::to_string(index + 1);
  if (!box.is_object()) throw Fault{where + " must be an object"};
  only_keys(box, {"id", "class", "attributes", "legacy", "comment"}, where);
  BoxPlan plan;
  // contains must come first: on a const Json, operator[] with a key that is absent is undefined
  // behaviour.
  if (!box.contains("id") || !box["id"].is_string()) throw Fault{where + " needs a string \"id\""};
  plan.id = box["id"].get<std::string>();
  std::string error;
  if (!check_box_id(plan.id, error)) throw Fault{where + ": " + error};
  where = "box " + in_quotes(plan.id);
  if (!box.contains("class") || !box["class"].is_string()) {
    throw Fault{where + " needs a string \"class\""};
  }
  plan.classname = box["class"].get<std::string>();
  // Looked up here, not left to creation, so that an unknown class in the last box is reported
  // before the first box is made. The plug-ins must therefore be loaded before a file is read.
  if (!class_findbyname(common_symbols_gettable()->s_box, gensym(plan.classname.c_str()))) {
    throw Fault{where + ": unknown class " + in_quotes(plan.classname)};
  }
  // The two are alternative ways to create a box, and build_patcher follows just one. A box with
  // neither is valid and is created from an empty dictionary.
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

// Accepts 0 to 1048576 (1 << 20), which fits an int. Whether the box has such an inlet or outlet
// is left to connect, since no box exists yet.
int read_index(const Json &value, const std::string &where) {
  // An unsigned value above INT64_MAX comes out negative from get<int64_t>, so the test below 0
  // refuses it too.
  if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > 1 << 20) {
    throw Fault{where + " must be an index from 0"};
  }
  return static_cast<int>(value.get<int64_t>());
}

// Checks one cord against IDS, which must already hold the ids of all the file's boxes.
CordPlan read_cord(const Json &line, size_t index, const std::map<std::string, size_t> &ids) {
  std::string where = "line " + std::to_string(index + 1);
  if (!line.is_object()) throw Fault{where + " must be an object"};
  only_keys(line, {"from", "to"}, where);
  CordPlan cord;
  // Both ends have the same form, so one lambda checks either: ["a", 0] sets id to "a" and port to
  // 0. The id is looked up before the index is read, so an unknown box is the fault reported
  // first.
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

// Fills BOXES and CORDS from the parsed file, or throws Fault at the first thing wrong. Both keys
// are optional, so {} describes an empty patcher.
void check_patcher(const Json &root, std::vector<BoxPlan> &boxes, std::vector<CordPlan> &cords) {
  if (!root.is_object()) throw Fault{"the file must hold a JSON object"};
  only_keys(root, {"boxes", "lines"}, "the patcher");
  std::map<std::string, size_t> ids;
  if (root.contains("boxes")) {
    if (!root["boxes"].is_array()) throw Fault{"\"boxes\" must be an array"};
    for (const Json &box : root["boxes"]) {
      boxes.push_back(read_box(box, boxes.size()));
      // emplace leaves the map alone and returns false when the id is already there, which is how
      // a duplicate shows.
      if (!ids.emplace(boxes.back().id, boxes.size() - 1).second) {
        throw Fault{"box " + in_quotes(boxes.back().id) + " appears twice"};
      }
    }
  }
  // Read after the boxes even when "lines" stands first in the file, because read_cord needs the
  // complete set of ids.
  if (root.contains("lines")) {
    if (!root["lines"].is_array()) throw Fault{"\"lines\" must be an array"};
    for (const Json &line : root["lines"]) cords.push_back(read_cord(line, cords.size(), ids));
  }
}

// Creates the boxes in file order, then the cords. What check_patcher could not judge, such as
// arguments a class refuses or a missing inlet, fails here, and what was made by then stays in
// INTO.
void build_patcher(const std::vector<BoxPlan> &boxes, const std::vector<CordPlan> &cords,
                   host::Patcher &into) {
  std::string error;
  for (const BoxPlan &plan : boxes) {
    h_symbol *classname = gensym(plan.classname.c_str());
    h_box *box = nullptr;
    if (plan.legacy) {
      // The plan is const, so a copy provides an array that can be passed as mutable.
      std::vector<h_atom> arguments = plan.arguments;
      box = into.create_legacy(plan.id, classname, static_cast<int64_t>(arguments.size()),
                               arguments.data(), error);
    } else {
      h_dictionary *d = dictionary_new();
      for (const auto &[key, atoms] : plan.attributes) {
        dictionary_appendatoms(d, gensym(key.c_str()), static_cast<int64_t>(atoms.size()),
                               atoms.data());
      }
      box = into.create(plan.id, classname, d, error);
    }
    if (!box) throw Fault{"box " + in_quotes(plan.id) + ": " + error};
    // The comment is set by id, so the box has to exist first.
    if (!plan.comment.empty()) into.set_comment(plan.id, plan.comment);
  }
  // Connecting waits until all the boxes are made, since a cord may run to a box that comes later
  // in the file.
  for (size_t i = 0; i < cords.size(); ++i) {
    const CordPlan &c = cords[i];
    if (!into.connect(into.find(c.from), c.outlet, into.find(c.to), c.inlet, error)) {
      throw Fault{"line " + std::to_string(i + 1) + ": " + error};
    }
  }
}

// JSON text of one atom; false for what a file cannot keep.
bool atom_json(const h_atom &atom, std::string &text) {
  switch (atom.a_type) {
    case ATOM_LONG:
      text = std::to_string(atom.a_w.w_long);
      return true;
    case ATOM_FLOAT:
      // JSON has no way to write infinity or NaN, so the atom is refused and patcher_text fails
      // with a message naming the attribute.
      if (!std::isfinite(atom.a_w.w_float)) return false;
      text = format_float(atom.a_w.w_float);
      return true;
    case ATOM_SYM:
      // dump adds the quotes and escapes, and throws on text that is not UTF-8; patcher_json
      // catches that.
      text = Json(atom_getsym(&atom)->s_name).dump();
      return true;
    default:
      return false;
  }
}

// An attribute is saved when its save metadata exists, is not empty and starts with a non-zero
// number.
bool is_saved(const host::AttrInfo &info) {
  const std::vector<h_atom> *save = host::attr_meta(info.attr, common_symbols_gettable()->s_save);
  return save && !save->empty() && atom_getlong(&save->front()) != 0;
}

// The JSON text of the patcher; throws nlohmann's type_error for text that is not UTF-8.
bool patcher_text(host::Patcher &patcher, std::string &text, std::string &error) {
  // The text is gathered here and handed over at the end, so a failure part way leaves TEXT as it
  // was.
  std::ostringstream out;
  auto boxes = patcher.boxes();
  // Each class's saved attributes with their names as JSON keys, made once per class.
  std::map<h_class *, std::vector<std::pair<h_symbol *, std::string>>> saved;
  out << "{\n  \"boxes\": [";
  for (size_t b = 0; b < boxes.size(); ++b) {
    const auto &[id, box] = boxes[b];
    // Boxes are written with "attributes" even if they were loaded from "legacy", so saving such a
    // file changes its form.
    out << (b ? ",\n" : "\n") << "    { \"id\": " << Json(id).dump() << ", \"class\": "
        << Json(host::box_classname(box) ? host::box_classname(box)->s_name : "").dump() << ",\n"
        << "      \"attributes\": {";
    bool first = true;
    h_class *cls = host::box_class(box);
    auto found = saved.find(cls);
    if (found == saved.end()) {
      std::vector<std::pair<h_symbol *, std::string>> names;
      for (const host::AttrInfo &info : host::class_attributes(cls))
        if (is_saved(info)) names.emplace_back(info.name, Json(info.name->s_name).dump());
      found = saved.emplace(cls, std::move(names)).first;
    }
    for (const auto &[name, key] : found->second) {
      std::vector<h_atom> atoms;
      if (!host::get_attribute(box, name, atoms, error)) {
        // The getter's message does not say which box it concerns, so the id is put in front.
        error = "box '" + id + "': " + error;
        return false;
      }
      out << (first ? "\n" : ",\n") << "        " << key << ": [";
      first = false;
      for (size_t i = 0; i < atoms.size(); ++i) {
        std::string item;
        if (!atom_json(atoms[i], item)) {
          error = "box '" + id + "': attribute " + name->s_name + " holds " +
                  format_atom(atoms[i]) + ", which a patcher file cannot keep";
          return false;
        }
        out << (i ? ", " : "") << item;
      }
      out << "]";
    }
    // With no saved attribute the brace closes on the same line, giving "attributes": {}.
    out << (first ? "}" : "\n      }");
    const std::string comment = patcher.comment(id);
    // An empty comment is left out; read_box gives an empty one when the key is absent, so the two
    // agree.
    if (!comment.empty()) out << ",\n      \"comment\": " << Json(comment).dump();
    out << " }";
  }
  out << (boxes.empty() ? "],\n" : "\n  ],\n") << "  \"lines\": [";
  auto cords = patcher.cords();
  for (size_t i = 0; i < cords.size(); ++i) {
    const host::Patcher::Cord &c = cords[i];
    const std::string *from = patcher.id_of(c.from), *to = patcher.id_of(c.to);
    if (!from || !to) continue;
    out << (i ? ",\n" : "\n") << "    { \"from\": [" << Json(*from).dump() << ", " << c.outlet
        << "], \"to\": [" << Json(*to).dump() << ", " << c.inlet << "] }";
  }
  out << (cords.empty() ? "]\n}\n" : "\n  ]\n}\n");
  text = out.str();
  return true;
}

}  // namespace

// Tests run in order and the first that fails sets ERROR; on success ERROR is left alone. The '#'
// rule concerns the first character alone, so "a#1" passes and "#a" does not, and "None" passes
// because the comparison is case-sensitive.
bool check_box_id(const std::string &id, std::string &error) {
  if (id.empty()) {
    error = "a box id cannot be empty";
    return false;
  }
  for (char c : id) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == '"') {
      error = "box id " + format_symbol(id) + " must be one word without quotes";
      return false;
    }
  }
  if (id[0] == '#') {
    error = "box id '" + id + "' cannot start with '#'";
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
  Json root;
  // parse_error derives from json::exception, so its handler has to come first or the position
  // would be lost.
  try {
    root = Json::parse(text);
  } catch (const nlohmann::json::parse_error &e) {
    error = name + ":" + position_of(text, e.byte) + ": " + parse_message(e.what());
    return false;
  } catch (const nlohmann::json::exception &e) {
    // A number too large for a double (1e400) is refused without a position.
    error = name + ": " + parse_message(e.what());
    return false;
  }
  std::vector<BoxPlan> boxes;
  std::vector<CordPlan> cords;
  try {
    // A fault thrown here leaves INTO untouched; one thrown by build_patcher can leave it partly
    // filled.
    check_patcher(root, boxes, cords);
    build_patcher(boxes, cords, into);
  } catch (const Fault &fault) {
    error = name + ": " + fault.message;
    return false;
  }
  return true;
}

// TEXT is cleared once the file has opened, so a failed open leaves it as it was, while a failed
// read leaves the part read so far.
bool read_text_file(const std::string &path, std::string &text, std::string &error) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = path + ": cannot read: " + strerror(errno);
    return false;
  }
  text.clear();
  char buf[65536];
  while (true) {
    ssize_t n = read(fd, buf, sizeof buf);
    // A signal interrupted the read before any byte arrived; nothing is lost by trying again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // A folder opens but does not read: EISDIR lands here.
      error = path + ": cannot read: " + strerror(errno);
      // Closed after the message is made, because close may change errno.
      close(fd);
      return false;
    }
    if (n == 0) break;
    // Appended by length, so NUL bytes in the file are kept.
    text.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

bool read_patcher_file(const std::string &path, host::Patcher &into, std::string &error) {
  std::string text;
  if (!read_text_file(path, text, error)) return false;
  return load_patcher(text, path, into, error);
}

// Turns the exception for invalid UTF-8 into the false and message that callers expect.
bool patcher_json(host::Patcher &patcher, std::string &text, std::string &error) {
  try {
    return patcher_text(patcher, text, error);
  } catch (const nlohmann::json::exception &) {
    error = "a box id or attribute holds text that is not valid UTF-8";
    return false;
  }
}

bool write_patcher_file(host::Patcher &patcher, const std::string &path, std::string &error) {
  std::string text;
  // The whole text is made before the disk is touched, so a patcher that cannot be saved leaves
  // the existing file as it is.
  if (!patcher_json(patcher, text, error)) {
    // patcher_json knows no path, so it is added here; write_file_atomically puts it in its own
    // messages.
    error = path + ": " + error;
    return false;
  }
  return write_file_atomically(path, text, error);
}

bool write_file_atomically(const std::string &path, const std::string &text, std::string &error) {
  // The temporary file lies in the target's own folder, since rename cannot move a file across
  // file systems.
  std::string temp = path + ".XXXXXX";
  // mkstemp replaces the X's in place, so temp holds the real name from here on.
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    error = path + ": cannot write: " + strerror(errno);
    return false;
  }
  // mkstemp makes the file private; give it the mode a new file would get.
  mode_t mask = umask(0);
  // umask reports the old mask only by setting a new one, so it is set to 0 and put back at once.
  // With a mask of 022 the file gets mode 0644.
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  size_t done = 0;
  // write may take fewer bytes than asked, so the loop goes on from what was done. Empty text
  // skips it and yields an empty file.
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = path + ": cannot write: " + strerror(errno);
      close(fd);
      unlink(temp.c_str());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  // close can report a write error that was delayed, so it is checked before the rename; if it
  // fails, rename does not run and the old file stays in place.
  if (close(fd) != 0 || rename(temp.c_str(), path.c_str()) != 0) {
    error = path + ": cannot write: " + strerror(errno);
    unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace boxhost
