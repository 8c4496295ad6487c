// The Runner's patcher commands: creating boxes (from attributes or an older argument
// list), freeing them, patch cords, patcher files, pictures, echo, undo and redo.
#include <algorithm>
#include <climits>
#include <cmath>

#include "patcher/patcher_file.hpp"
#include "patcher/placement.hpp"
#include "script/runner.hpp"

namespace boxhost {

namespace {

// Checks that ID can name a new box of the patcher.
void check_new_id(host::Patcher &patcher, const Word &word) {
  std::string error;
  if (!check_box_id(word.text, error)) throw Failure{error};
  if (patcher.find(word.text)) throw Failure{"box " + named(word.text) + " exists"};
}

int port_arg(int64_t n, const char *what) {
  if (n < 0 || n > INT_MAX) throw Failure{std::string(what) + " must be 0 or more"};
  return static_cast<int>(n);
}

// The cord that COMMAND's arguments ID OUTLET ID2 [INLET] name.
struct Cord {
  h_box *from;
  int outlet;
  h_box *to;
  int inlet;
};

Cord cord_args(const Runner &r, const std::vector<Word> &args, const char *command) {
  r.need(args, 3, 4);
  const std::string prefix = std::string(command) + ": ";
  Cord cord{};
  cord.from = r.box_arg(args[0]);
  cord.outlet = port_arg(r.long_arg(args[1], "OUTLET"), (prefix + "OUTLET").c_str());
  cord.to = r.box_arg(args[2]);
  if (args.size() > 3)
    cord.inlet = port_arg(r.long_arg(args[3], "INLET"), (prefix + "INLET").c_str());
  return cord;
}

void cmd_new(Runner &r, const std::vector<Word> &args) {
  r.need(args, 2, SIZE_MAX);
  check_new_id(r.patcher(), args[0]);
  std::string error;
  if (!r.document().create_box(args[0].text, std::vector<Word>(args.begin() + 1, args.end()),
                               error)) {
    if (error.rfind("expected @NAME", 0) == 0) error = "new: " + error;
    throw Failure{error};
  }
}
const CommandRegistration new_command{{"new", "ID CLASS [@NAME ATOM ...] ...",
                                       "Create a box under the class name CLASS, each @NAME with "
                                       "the atoms after it a key of its creation dictionary.",
                                       cmd_new}};

void cmd_legacy(Runner &r, const std::vector<Word> &args) {
  r.need(args, 2, SIZE_MAX);
  check_new_id(r.patcher(), args[0]);
  r.class_arg(args[1]);
  std::vector<h_atom> atoms = read_atoms(args, 2);
  std::string error;
  if (!r.patcher().create_legacy(args[0].text, gensym(args[1].text.c_str()),
                                 static_cast<int64_t>(atoms.size()), atoms.data(), error)) {
    throw Failure{error};
  }
  r.document().edits().added_boxes({args[0].text}, "New Box");
}
const CommandRegistration legacy_command{
    {"legacy", "ID CLASS ATOM ...",
     "Create a box from an older saved-box argument list, read through the class's stdargs.",
     cmd_legacy}};

void cmd_stdargs(Runner &r, const std::vector<Word> &args) {
  r.need(args, 1, SIZE_MAX);
  r.class_arg(args[0]);
  std::vector<h_atom> atoms = read_atoms(args, 1);
  std::string error;
  h_dictionary *d = r.patcher().build_legacy_dictionary(
      gensym(args[0].text.c_str()), static_cast<int64_t>(atoms.size()), atoms.data(), error);
  if (!d) throw Failure{error};
  h_symbol *parent = common_symbols_gettable()->s_parentpatcher;
  for (int64_t i = 0; i < dictionary_getentrycount(d); ++i) {
    h_symbol *key = dictionary_getkey(d, i);
    int64_t ac = 0;
    h_atom *av = nullptr;
    // The patcher the host puts in for the class is not part of what stdargs built.
    if (!key || key == parent || dictionary_getatoms(d, key, &ac, &av) != 0) continue;
    std::string line = "stdargs " + host::symbol_text(key->s_name);
    if (ac > 0) line += " " + host::atoms_text(av, static_cast<size_t>(ac));
    r.print(line);
  }
  dictionary_free(d);
}
const CommandRegistration stdargs_command{
    {"stdargs", "CLASS ATOM ...",
     "Print the dictionary the class's stdargs builds from the atoms, one key a line.",
     cmd_stdargs}};

void cmd_free(Runner &r, const std::vector<Word> &args) {
  r.need(args, 1, 1);
  r.box_arg(args[0]);
  r.document().remove_boxes({args[0].text}, "Delete");
}
const CommandRegistration free_command{
    {"free", "ID", "Delete the box and its patch cords.", cmd_free}};

void cmd_connect(Runner &r, const std::vector<Word> &args) {
  const Cord c = cord_args(r, args, "connect");
  std::string error;
  if (!r.document().connect_cord(c.from, c.outlet, c.to, c.inlet, error)) throw Failure{error};
}
const CommandRegistration connect_command{
    {"connect", "ID OUTLET ID2 [INLET]",
     "Add a patch cord from an outlet of ID to an inlet of ID2 (inlet 0 by default).",
     cmd_connect}};

void cmd_disconnect(Runner &r, const std::vector<Word> &args) {
  const Cord c = cord_args(r, args, "disconnect");
  std::string error;
  if (!r.document().disconnect_cord(c.from, c.outlet, c.to, c.inlet, error)) throw Failure{error};
}
const CommandRegistration disconnect_command{
    {"disconnect", "ID OUTLET ID2 [INLET]", "Remove a patch cord.", cmd_disconnect}};

void cmd_open(Runner &r, const std::vector<Word> &args) {
  r.need(args, 1, 1);
  std::string error;
  if (!r.document().open(args[0].text, error)) throw Failure{error};
}
const CommandRegistration open_command{
    {"open", "FILE", "Replace the patcher with the content of a patcher file.", cmd_open}};

void cmd_save(Runner &r, const std::vector<Word> &args) {
  r.need(args, 1, 1);
  std::string error;
  if (!r.document().save(args[0].text, error)) throw Failure{error};
}
const CommandRegistration save_command{
    {"save", "FILE", "Write the patcher to a patcher file.", cmd_save}};

void cmd_clear(Runner &r, const std::vector<Word> &args) {
  r.need(args, 0, 0);
  std::vector<std::string> ids;
  for (const auto &[id, box] : r.patcher().boxes()) ids.push_back(id);
  r.document().remove_boxes(ids, "Clear");
  r.document().clear();  // what a file could not keep goes all the same
}
const CommandRegistration clear_command{
    {"clear", "", "Delete every box of the patcher.", cmd_clear}};

void cmd_png(Runner &r, const std::vector<Word> &args) {
  r.need(args, 1, 3);
  // The last word is the scale when it reads as a number: png FILE 2, png ID FILE 2.
  size_t count = args.size();
  double scale = 1;
  int64_t n = 0;
  double f = 0;
  const Word &last = args.back();
  if (count > 1 && !last.quoted && (read_long(last.text, n) || read_float(last.text, f))) {
    scale = r.number_arg(last, "SCALE");
    --count;
  } else if (count == 3) {
    scale = r.number_arg(last, "SCALE");
  }
  if (!(scale > 0 && scale <= 16)) throw Failure{"png: SCALE must be more than 0 and at most 16"};
  std::string error;
  if (count == 1) {
    if (!r.document().write_picture(args[0].text, scale, error)) throw Failure{error};
    return;
  }
  h_box *box = r.box_arg(args[0]);
  const h_rect rect = r.patcher().current_view().rect(box);
  if (!host::picture_fits(rect.width, rect.height, scale, error))
    throw Failure{args[1].text + ": " + error};
  cairo_surface_t *surface = r.patcher().current_view().paint_box(box, scale);
  if (!surface) throw Failure{"png: " + r.box_id(box) + " has nothing to paint"};
  bool ok = host::write_png(surface, args[1].text, error);
  cairo_surface_destroy(surface);
  if (!ok) throw Failure{error};
}
const CommandRegistration png_command{
    {"png", "[ID] FILE [SCALE]",
     "Render the whole patcher, or one box, to a PNG file at SCALE device pixels per pixel.",
     cmd_png}};

void cmd_echo(Runner &r, const std::vector<Word> &args) {
  r.print(host::atoms_text(read_atoms(args)));
}
const CommandRegistration echo_command{
    {"echo", "WORD ...", "Print the words, as atoms, on one line.", cmd_echo}};

// ---- the commands that take edits back --------------------------------------------------

// Undoes the last step (FORWARD false) or redoes the last one undone, for COMMAND.
void replay(Runner &r, const std::vector<Word> &args, bool forward, const char *command) {
  r.need(args, 0, 0);
  std::vector<std::string> ids;
  std::string error;
  if (!r.document().undo(forward, ids, error)) throw Failure{std::string(command) + ": " + error};
}

void cmd_undo(Runner &r, const std::vector<Word> &args) {
  replay(r, args, false, "undo");
}
const CommandRegistration undo_command{
    {"undo", "",
     "Take back the last edit of the patcher (a command's or the window's), cords and "
     "attributes included.",
     cmd_undo}};

void cmd_redo(Runner &r, const std::vector<Word> &args) {
  replay(r, args, true, "redo");
}
const CommandRegistration redo_command{
    {"redo", "", "Do again the last edit that undo took back.", cmd_redo}};

}  // namespace

}  // namespace boxhost
