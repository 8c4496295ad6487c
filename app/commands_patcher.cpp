// The Runner's patcher commands: creating boxes (from attributes or an older argument
// list), freeing them, patch cords, patcher files, pictures and echo.
#include <algorithm>
#include <climits>
#include <cmath>

#include "patcher_file.hpp"
#include "placement.hpp"
#include "runner.hpp"

namespace boxhost {

namespace {

bool is_key_word(const Word &word) {
  return !word.quoted && word.text.size() > 1 && word.text[0] == '@';
}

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

}  // namespace

void Runner::cmd_new(const std::vector<Word> &args) {
  need(args, 2, SIZE_MAX);
  check_new_id(*patcher_, args[0]);
  h_symbol *classname = gensym(args[1].text.c_str());
  class_arg(args[1]);
  std::vector<std::pair<h_symbol *, std::vector<h_atom>>> entries;
  for (size_t i = 2; i < args.size();) {
    if (!is_key_word(args[i])) {
      throw Failure{"new: expected @NAME, got " + format_symbol(args[i].text)};
    }
    h_symbol *key = gensym(args[i].text.c_str() + 1);
    std::vector<h_atom> atoms;
    for (++i; i < args.size() && !is_key_word(args[i]); ++i)
      atoms.push_back(host::word_atom(args[i]));
    entries.emplace_back(key, std::move(atoms));
  }
  h_dictionary *d = dictionary_new();
  for (const auto &[key, atoms] : entries) {
    dictionary_appendatoms(d, key, static_cast<int64_t>(atoms.size()), atoms.data());
  }
  std::string error;
  h_box *box = patcher_->create(args[0].text, classname, d, error);
  if (!box) throw Failure{error};
  const bool placed = std::any_of(entries.begin(), entries.end(), [](const auto &entry) {
    return entry.first == common_symbols_gettable()->s_patching_rect;
  });
  if (!placed) place_new_box(*patcher_, box);
}

void Runner::cmd_legacy(const std::vector<Word> &args) {
  need(args, 2, SIZE_MAX);
  check_new_id(*patcher_, args[0]);
  class_arg(args[1]);
  std::vector<h_atom> atoms = read_atoms(args, 2);
  std::string error;
  if (!patcher_->create_legacy(args[0].text, gensym(args[1].text.c_str()),
                               static_cast<int64_t>(atoms.size()), atoms.data(), error)) {
    throw Failure{error};
  }
}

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
    std::string line = "stdargs " + format_symbol(key->s_name);
    if (ac > 0) line += " " + format_atoms(av, static_cast<size_t>(ac));
    print(line);
  }
  dictionary_free(d);
}

void Runner::cmd_free(const std::vector<Word> &args) {
  need(args, 1, 1);
  forget_box(box_arg(args[0]));
  patcher_->remove(args[0].text);
}

Runner::CordArgs Runner::cord_args(const std::vector<Word> &args, const char *command) const {
  need(args, 3, 4);
  const std::string prefix = std::string(command) + ": ";
  CordArgs cord{};
  cord.from = box_arg(args[0]);
  cord.outlet = port_arg(long_arg(args[1], "OUTLET"), (prefix + "OUTLET").c_str());
  cord.to = box_arg(args[2]);
  if (args.size() > 3)
    cord.inlet = port_arg(long_arg(args[3], "INLET"), (prefix + "INLET").c_str());
  return cord;
}

void Runner::cmd_connect(const std::vector<Word> &args) {
  const CordArgs c = cord_args(args, "connect");
  std::string error;
  if (!patcher_->connect(c.from, c.outlet, c.to, c.inlet, error)) throw Failure{error};
}

void Runner::cmd_disconnect(const std::vector<Word> &args) {
  const CordArgs c = cord_args(args, "disconnect");
  std::string error;
  if (!patcher_->disconnect(c.from, c.outlet, c.to, c.inlet, error)) throw Failure{error};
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
  watched_.clear();
  patcher_->clear();
}

void Runner::cmd_png(const std::vector<Word> &args) {
  need(args, 1, 3);
  // The last word is the scale when it reads as a number: png FILE 2, png ID FILE 2.
  size_t count = args.size();
  double scale = 1;
  int64_t n = 0;
  double f = 0;
  const Word &last = args.back();
  if (count > 1 && !last.quoted && (read_long(last.text, n) || read_float(last.text, f))) {
    scale = number_arg(last, "SCALE");
    --count;
  } else if (count == 3) {
    scale = number_arg(last, "SCALE");
  }
  if (!(scale > 0 && scale <= 16)) throw Failure{"png: SCALE must be more than 0 and at most 16"};
  std::string error;
  if (count == 1) {
    if (!write_picture(args[0].text, scale, error)) throw Failure{error};
    return;
  }
  h_box *box = box_arg(args[0]);
  const h_rect r = patcher_->current_view().rect(box);
  if (!host::picture_fits(r.width, r.height, scale, error))
    throw Failure{args[1].text + ": " + error};
  cairo_surface_t *surface = patcher_->current_view().paint_box(box, scale);
  if (!surface) throw Failure{"png: " + box_id(box) + " has nothing to paint"};
  bool ok = host::write_png(surface, args[1].text, error);
  cairo_surface_destroy(surface);
  if (!ok) throw Failure{error};
}

void Runner::cmd_echo(const std::vector<Word> &args) {
  print(format_atoms(read_atoms(args)));
}

}  // namespace boxhost
