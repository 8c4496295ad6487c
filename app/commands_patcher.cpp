// The Runner's patcher commands: creating boxes (from attributes or an older argument
// list), freeing them, patch cords, patcher files, pictures and echo.
#include <climits>
#include <cmath>

#include "patcher_file.hpp"
#include "placement.hpp"
#include "runner.hpp"

namespace boxhost {

namespace {

// Checks that ID can name a new box of the patcher.
void check_new_id(host::Patcher &patcher, const Word &word) {
  // Both checks throw, so callers run this before they create anything and a refused ID leaves the
  // patcher as it was.
  std::string error;
  if (!check_box_id(word.text, error)) throw Failure{error};
  if (patcher.find(word.text)) throw Failure{"box " + named(word.text) + " exists"};
}

// The upper bound keeps the cast to int from changing the value: 2147483648 is refused with the
// same message as -1.
int port_arg(int64_t n, const char *what) {
  if (n < 0 || n > INT_MAX) throw Failure{std::string(what) + " must be 0 or more"};
  return static_cast<int>(n);
}

}  // namespace

void Runner::cmd_new(const std::vector<Word> &args) {
  need(args, 2, SIZE_MAX);
  check_new_id(*patcher_, args[0]);
  std::string error;
  if (!create_box(args[0].text, std::vector<Word>(args.begin() + 1, args.end()), error)) {
    // Only an error that begins with this text gets the command's name in front; rfind from
    // position 0 tests the prefix without searching the rest.
    if (error.rfind("expected @NAME", 0) == 0) error = "new: " + error;
    throw Failure{error};
  }
}

void Runner::cmd_legacy(const std::vector<Word> &args) {
  need(args, 2, SIZE_MAX);
  check_new_id(*patcher_, args[0]);
  // The result is not used, because create_legacy takes the class by name.
  class_arg(args[1]);
  std::vector<h_atom> atoms = read_atoms(args, 2);
  std::string error;
  if (!patcher_->create_legacy(args[0].text, gensym(args[1].text.c_str()),
                               static_cast<int64_t>(atoms.size()), atoms.data(), error)) {
    throw Failure{error};
  }
  // Recorded only after the box was made, so a failed creation adds no step to the edit history.
  edits_.added_boxes({args[0].text}, "New Box");
}

// Shows the dictionary that an older argument list turns into, one line per entry, without making
// a box. The dictionary belongs to this method, which frees it at the end.
void Runner::cmd_stdargs(const std::vector<Word> &args) {
  need(args, 1, SIZE_MAX);
  class_arg(args[0]);
  std::vector<h_atom> atoms = read_atoms(args, 1);
  std::string error;
  h_dictionary *d = patcher_->build_legacy_dictionary(
      gensym(args[0].text.c_str()), static_cast<int64_t>(atoms.size()), atoms.data(), error);
  if (!d) throw Failure{error};
  h_symbol *parent = common_symbols_gettable()->s_parentpatcher;
  for (int64_t i = 0; i < dictionary_getentrycount(d); ++i) {
    h_symbol *key = dictionary_getkey(d, i);
    int64_t ac = 0;
    h_atom *av = nullptr;
    // The patcher the host puts in for the class is not part of what stdargs built.
    if (!key || key == parent || dictionary_getatoms(d, key, &ac, &av) != 0) continue;
    // An entry without atoms still prints its key, with nothing after it.
    std::string line = "stdargs " + format_symbol(key->s_name);
    if (ac > 0) line += " " + format_atoms(av, static_cast<size_t>(ac));
    print(line);
  }
  dictionary_free(d);
}

void Runner::cmd_free(const std::vector<Word> &args) {
  need(args, 1, 1);
  box_arg(args[0]);
  remove_boxes({args[0].text}, "Delete");
}

Runner::CordArgs Runner::cord_args(const std::vector<Word> &args, const char *command) const {
  need(args, 3, 4);
  const std::string prefix = std::string(command) + ": ";
  // The braces zero the members, so a cord given without INLET goes to inlet 0: "connect a 0 b"
  // means the same as "connect a 0 b 0".
  CordArgs cord{};
  cord.from = box_arg(args[0]);
  // The prefix puts the command into a range error, as in "connect: OUTLET must be 0 or more",
  // since connect and disconnect share this parser.
  cord.outlet = port_arg(long_arg(args[1], "OUTLET"), (prefix + "OUTLET").c_str());
  cord.to = box_arg(args[2]);
  if (args.size() > 3)
    cord.inlet = port_arg(long_arg(args[3], "INLET"), (prefix + "INLET").c_str());
  return cord;
}

void Runner::cmd_connect(const std::vector<Word> &args) {
  const CordArgs c = cord_args(args, "connect");
  std::string error;
  if (!connect_cord(c.from, c.outlet, c.to, c.inlet, error)) throw Failure{error};
}

void Runner::cmd_disconnect(const std::vector<Word> &args) {
  const CordArgs c = cord_args(args, "disconnect");
  std::string error;
  if (!disconnect_cord(c.from, c.outlet, c.to, c.inlet, error)) throw Failure{error};
}

void Runner::cmd_open(const std::vector<Word> &args) {
  need(args, 1, 1);
  std::string error;
  if (!open_file(args[0].text, error)) throw Failure{error};
}

void Runner::cmd_save(const std::vector<Word> &args) {
  need(args, 1, 1);
  std::string error;
  if (!save_file(args[0].text, error)) throw Failure{error};
}

void Runner::cmd_clear(const std::vector<Word> &args) {
  need(args, 0, 0);
  // The ids are copied first because remove_boxes takes boxes out of the very map this loop walks.
  std::vector<std::string> ids;
  for (const auto &[id, box] : patcher_->boxes()) ids.push_back(id);
  remove_boxes(ids, "Clear");
  // What a file could not keep is gone all the same.
  watched_.clear();
  patcher_->clear();
}

// Takes FILE, FILE SCALE, ID FILE or ID FILE SCALE. Once a trailing scale is counted off, one word
// left means the whole picture and two mean one box.
void Runner::cmd_png(const std::vector<Word> &args) {
  need(args, 1, 3);
  // The last word is the scale when it reads as a number: png FILE 2, png ID FILE 2.
  size_t count = args.size();
  double scale = 1;
  int64_t n = 0;
  double f = 0;
  const Word &last = args.back();
  // With a single word there is no scale, so "png 2" writes a file named 2. Quoting does the same
  // for a second word: png a "2" paints box a into the file 2.
  if (count > 1 && !last.quoted && (read_long(last.text, n) || read_float(last.text, f))) {
    scale = number_arg(last, "SCALE");
    --count;
  } else if (count == 3) {
    // A third word can only be the scale, so one that did not pass the test above goes to
    // number_arg as well rather than being taken for a file name.
    scale = number_arg(last, "SCALE");
  }
  // Written as a negated range so that NaN, which fails every comparison, is refused too.
  if (!(scale > 0 && scale <= 16)) throw Failure{"png: SCALE must be more than 0 and at most 16"};
  std::string error;
  if (count == 1) {
    if (!write_picture(args[0].text, scale, error)) throw Failure{error};
    return;
  }
  h_box *box = box_arg(args[0]);
  const h_rect r = patcher_->current_view().rect(box);
  // Checked before painting, so that a picture too large is refused before a surface is made for
  // it.
  if (!host::picture_fits(r.width, r.height, scale, error))
    throw Failure{args[1].text + ": " + error};
  cairo_surface_t *surface = patcher_->current_view().paint_box(box, scale);
  if (!surface) throw Failure{"png: " + box_id(box) + " has nothing to paint"};
  bool ok = host::write_png(surface, args[1].text, error);
  // Released before the result is looked at, so that a failed write does not leak the surface.
  cairo_surface_destroy(surface);
  if (!ok) throw Failure{error};
}

void Runner::cmd_echo(const std::vector<Word> &args) {
  // The words are read into atoms and formatted again, so the line shows how they were understood
  // rather than how they were typed.
  print(format_atoms(read_atoms(args)));
}

}  // namespace boxhost
