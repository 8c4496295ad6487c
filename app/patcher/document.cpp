// The document: its patcher, file, watched boxes and the edits that record themselves in
// its history; see document.hpp.
#include "patcher/document.hpp"

#include <algorithm>
#include <unordered_set>

#include "patcher/attr_meta.hpp"
#include "patcher/patcher_file.hpp"
#include "patcher/placement.hpp"

namespace boxhost {

namespace {

// Carries out edits on the patcher and records them in the history once they have succeeded, so a
// refused edit leaves no step. Steps name boxes by id, because a box that is removed and made
// again is another object. The watched set holds plain pointers instead, so whatever removes or
// replaces boxes must also tend that set. Opening a file builds a second patcher beside the
// current one and swaps it in only when the whole file was read.
bool is_key_word(const host::Word &word) {
  return !word.quoted && word.text.size() > 1 && word.text[0] == '@';
}

std::string quoted_name(const std::string &name) {
  return "'" + name + "'";
}

}  // namespace

Document::Document() : patcher_(std::make_unique<host::Patcher>()) {}

Document::~Document() = default;

bool Document::open(const std::string &path, std::string &error) {
  auto fresh = std::make_unique<host::Patcher>();
  // Set while the file is read, so that box_id can name boxes that report before the swap. It is
  // reset right after, since FRESH does not outlive this call.
  building_ = fresh.get();
  const bool ok = read_patcher_file(path, *fresh, error);
  building_ = nullptr;
  if (!ok) return false;
  // These pointers belong to the old patcher. After the swap FRESH holds that patcher, and it is
  // destroyed on return, when neither the watched set nor the history refers to it any more.
  watched_.clear();
  patcher_.swap(fresh);
  path_ = path;
  edits_.clear();  // another patcher, another history
  return true;
}

bool Document::recover(const std::string &copy, const std::string &path, std::string &error) {
  if (!open(copy, error)) return false;
  // open has just set the path to COPY and emptied the history, so both corrections must come
  // after it.
  path_ = path;
  edits_.mark_unsaved();
  return true;
}

bool Document::save(const std::string &path, std::string &error) {
  // A failed write returns here, so the old path stays and the document still counts as changed.
  if (!write_patcher_file(*patcher_, path, error)) return false;
  path_ = path;
  edits_.mark_saved();
  return true;
}

bool Document::write_picture(const std::string &path, double scale, std::string &error) {
  host::View &view = patcher_->current_view();
  const h_rect extent = view.patcher_extent();
  // The size is checked before painting, so that no surface is made for a picture that does not
  // fit.
  if (!host::picture_fits(extent.width, extent.height, scale, error)) {
    error = path + ": " + error;
    return false;
  }
  cairo_surface_t *surface = view.paint_patcher(scale);
  if (!surface) {
    error = path + ": nothing to paint";
    return false;
  }
  const bool ok = host::write_png(surface, path, error);
  // The surface is this method's to release, whether or not the file was written.
  cairo_surface_destroy(surface);
  return ok;
}

void Document::clear() {
  // The watched pointers go before the boxes they point to. The path and the history are not
  // touched here.
  watched_.clear();
  patcher_->clear();
}

std::string Document::box_id(h_box *box) const {
  const std::string *id = patcher_ ? patcher_->id_of(box) : nullptr;
  // The patcher being built is asked only when the current one does not know the box.
  if (!id && building_) id = building_->id_of(box);
  return id ? *id : std::string();
}

h_class *Document::find_class(const std::string &name) {
  h_symbol *symbol = gensym(name.c_str());
  // A name registered both as a box class and in another namespace gives the box class; the loop
  // below takes the first entry of that name. Symbols are unique per text, so comparing pointers
  // is enough.
  if (h_class *found = class_findbyname(common_symbols_gettable()->s_box, symbol)) return found;
  for (const host::ClassEntry &entry : host::registered_classes()) {
    if (entry.name == symbol) return entry.cls;
  }
  return nullptr;
}

// Watching a box twice, or ending a watch that was never set, changes nothing.
void Document::watch(h_box *box, bool on) {
  if (on) {
    watched_.insert(box);
  } else {
    watched_.erase(box);
  }
}

// ---- edits --------------------------------------------------------------------------------

h_box *Document::create_box(const std::string &id, const std::vector<host::Word> &words,
                            std::string &error, const h_point *at) {
  // The words are checked in full before anything is made, so an error up to the dictionary leaves
  // the patcher as it was.
  if (words.empty()) {
    error = "no class given";
    return nullptr;
  }
  if (!check_box_id(id, error)) return nullptr;
  if (patcher_->find(id)) {
    error = "box " + quoted_name(id) + " exists";
    return nullptr;
  }
  if (!find_class(words[0].text)) {
    error = "unknown class " + quoted_name(words[0].text);
    return nullptr;
  }
  std::vector<std::pair<h_symbol *, std::vector<h_atom>>> entries;
  for (size_t i = 1; i < words.size();) {
    // Only the second word can fail this test, since the inner loop stops at nothing but a key
    // word or the end. A quoted "@x" is a value, not a key.
    if (!is_key_word(words[i])) {
      error = "expected @NAME, got " + host::symbol_text(words[i].text);
      return nullptr;
    }
    h_symbol *key = gensym(words[i].text.c_str() + 1);
    std::vector<h_atom> atoms;
    // For number @patching_rect 10 20 50 22 @hidden 1 this yields two entries, of four atoms and
    // of one. A key directly followed by another key gets an empty list.
    for (++i; i < words.size() && !is_key_word(words[i]); ++i)
      atoms.push_back(host::word_atom(words[i]));
    entries.emplace_back(key, std::move(atoms));
  }
  h_dictionary *d = dictionary_new();
  for (const auto &[key, atoms] : entries) {
    dictionary_appendatoms(d, key, static_cast<int64_t>(atoms.size()), atoms.data());
  }
  // Read before create, so that place is given the value from before this box existed.
  const uint64_t generation = host::geometry_generation();
  h_box *box = patcher_->create(id, gensym(words[0].text.c_str()), d, error);
  if (!box) return nullptr;
  const bool placed = std::any_of(entries.begin(), entries.end(), [](const auto &entry) {
    return entry.first == common_symbols_gettable()->s_patching_rect;
  });
  // AT wins over a patching_rect in the words, but only for the corner: the size is the one the
  // box has by now.
  if (at) {
    const h_rect r = patcher_->view(1).rect(box);
    std::vector<h_atom> rect = {host::float_atom(at->x), host::float_atom(at->y),
                                host::float_atom(r.width), host::float_atom(r.height)};
    // Set through the host and not through set_attr, so the move is no step of its own. The box
    // exists by now, so a refusal does not fail the creation and its message is dropped.
    host::set_attribute(box, common_symbols_gettable()->s_patching_rect, 4, rect.data(), error);
    error.clear();
  } else if (!placed) {
    placement_.place(*patcher_, box, generation);
  }
  edits_.added_boxes({id}, "New Box");
  return box;
}

void Document::remove_boxes(const std::vector<std::string> &ids, const std::string &label) {
  // Everything recorded while the group lives counts as one step, cords and boxes together.
  EditHistory::Group group(edits_, label);
  std::vector<std::string> present;
  std::vector<h_box *> boxes;
  std::unordered_set<std::string> seen;
  for (const std::string &id : ids) {
    h_box *box = patcher_->find(id);
    // Unknown ids and repeats are skipped: a, a, zz with only a in the patcher leaves just a.
    if (box && seen.insert(id).second) {
      present.push_back(id);
      boxes.push_back(box);
    }
  }
  // The cords first, each a change of its own, so that an undo brings them back after
  // the boxes. Only the cords of these boxes are read.
  std::string error;
  for (const host::Patcher::Cord &c : patcher_->cords_of(boxes)) {
    const std::string *from = patcher_->id_of(c.from), *to = patcher_->id_of(c.to);
    if (!from || !to) continue;
    // The ids are copied into the reference before the cord is cut, ready for the history.
    const CordRef ref{*from, c.outlet, *to, c.inlet};
    if (patcher_->disconnect(c.from, c.outlet, c.to, c.inlet, error))
      edits_.removed_cord(ref, label);
  }
  std::string snapshot;
  // Must run while the boxes still exist, as their content is read from the patcher. Passing
  // PRESENT limits the text to the boxes about to go.
  if (!patcher_json(*patcher_, snapshot, error, &present)) snapshot.clear();
  for (const std::string &id : present) {
    // The watch ends first, because find could no longer give the pointer after the removal.
    watch(patcher_->find(id), false);
    patcher_->remove(id);
  }
  // A box whose attributes a file cannot keep cannot come back; its removal is no step.
  if (!snapshot.empty()) edits_.removed_boxes(present, std::move(snapshot), label);
}

bool Document::connect_cord(h_box *from, int outlet, h_box *to, int inlet, std::string &error) {
  if (!patcher_->connect(from, outlet, to, inlet, error)) return false;
  // Reached only when the patcher accepted the cord, so a refused connection is not recorded.
  edits_.added_cord(CordRef{box_id(from), outlet, box_id(to), inlet}, "Connect");
  return true;
}

bool Document::disconnect_cord(h_box *from, int outlet, h_box *to, int inlet, std::string &error) {
  if (!patcher_->disconnect(from, outlet, to, inlet, error)) return false;
  // Both boxes are still there after the cut, so their ids can be looked up now.
  edits_.removed_cord(CordRef{box_id(from), outlet, box_id(to), inlet}, "Disconnect");
  return true;
}

bool Document::set_attr(h_box *box, h_symbol *name, const std::vector<h_atom> &atoms,
                        std::string &error, bool merge) {
  std::vector<h_atom> before, after;
  // An attribute whose value cannot be read is still set, but no step is recorded, as there would
  // be no value to go back to.
  const bool readable = host::get_attribute(box, name, before, error);
  std::vector<h_atom> value = atoms;
  if (!host::set_attribute(box, name, static_cast<int64_t>(value.size()), value.data(), error))
    return false;
  // The value is read back instead of taken from ATOMS, because a setter may store something else
  // than it was given.
  if (readable && host::get_attribute(box, name, after, error))
    edits_.changed_attr(box_id(box), name, std::move(before), std::move(after),
                        "Change " + attr_label(box, name), merge);
  // A failed read may have left a message, though the setting itself succeeded.
  error.clear();
  return true;
}

void Document::record_attr(h_box *box, h_symbol *name, std::vector<h_atom> before,
                           const std::string &label, bool merge) {
  std::vector<h_atom> after;
  std::string error;
  // Call this after the change: the new value is whatever the box holds now. If it cannot be read,
  // nothing is recorded.
  if (host::get_attribute(box, name, after, error))
    edits_.changed_attr(box_id(box), name, std::move(before), std::move(after), label, merge);
}

std::string Document::attr_label(h_box *box, h_symbol *name) const {
  h_attr *attr = class_attr_get(host::box_class(box), name);
  const std::vector<h_atom> *label = attr ? host::attr_meta(attr, gensym("label")) : nullptr;
  // An attribute that is not found, or whose label is missing or empty, falls through to the plain
  // name.
  if (label && !label->empty()) return meta_words(*label);
  return name ? name->s_name : "";
}

bool Document::add_boxes(const std::string &text, double dx, double dy,
                         std::vector<std::string> &made, const std::string &label,
                         std::string &error) {
  AddOptions options;
  options.dx = dx;
  options.dy = dy;
  // The group is opened only after this succeeds, so a failed paste adds no step.
  if (!add_patcher(text, "the clipboard", *patcher_, options, made, error)) return false;
  // One step: the boxes, then the cords among them.
  EditHistory::Group group(edits_, label);
  // Boxes are recorded before cords so that a redo has both ends in place when it connects them.
  edits_.added_boxes(made, label);
  std::vector<h_box *> boxes;
  for (const std::string &id : made) boxes.push_back(patcher_->find(id));
  // The pasted boxes' cords are all among them.
  for (const host::Patcher::Cord &c : patcher_->cords_of(boxes)) {
    const std::string *from = patcher_->id_of(c.from), *to = patcher_->id_of(c.to);
    if (from && to) edits_.added_cord(CordRef{*from, c.outlet, *to, c.inlet}, label);
  }
  return true;
}

bool Document::undo(bool forward, std::vector<std::string> &ids, std::string &error) {
  // A watched box that the step makes again is still watched.
  std::vector<std::string> watched;
  // Pointers are turned into ids before the step, since a box made again has a new address.
  for (h_box *box : watched_)
    if (const std::string *id = patcher_->id_of(box)) watched.push_back(*id);
  const bool ok = forward ? edits_.redo(*patcher_, ids, error) : edits_.undo(*patcher_, ids, error);
  // Done whether or not the step succeeded, because the old pointers may no longer be valid. Ids
  // without a box afterwards are dropped.
  watched_.clear();
  for (const std::string &id : watched)
    if (h_box *box = patcher_->find(id)) watched_.insert(box);
  return ok;
}

std::string class_names(const std::vector<h_box *> &boxes) {
  std::vector<std::string> names;
  for (h_box *box : boxes) {
    h_symbol *name = host::box_classname(box);
    const std::string text = name ? name->s_name : "box";
    // A plain search keeps the order of first appearance: number, message, number gives "number,
    // message". A box without a class name counts as "box", and an empty selection gives an empty
    // text.
    if (std::find(names.begin(), names.end(), text) == names.end()) names.push_back(text);
  }
  std::string out;
  for (const std::string &n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

}  // namespace boxhost
