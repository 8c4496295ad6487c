// The edit history; see edit_history.hpp. Undoing a step applies its changes backwards
// in reverse order; redoing applies them forwards in order.
#include "patcher/edit_history.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

#include "patcher/patcher_file.hpp"

namespace boxhost {

// Keeps a patcher's changes as steps and moves those steps between two stacks, done_ and undone_.
// The recording methods build a Change and pass it to record, which adds it to the open Group's
// step or hands push a step of its own. undo and redo both go through replay, which takes a step
// off one stack, runs apply on its changes and puts it on the other. Changes must be recorded in
// the order they happened, because undo walks them backwards.
bool same_atoms(const std::vector<h_atom> &a, const std::vector<h_atom> &b) {
  // The sizes are compared first because std::equal reads as many atoms from b as a holds.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](auto &x, auto &y) {
           if (x.a_type != y.a_type) return false;
           switch (x.a_type) {
             case ATOM_LONG:
               return x.a_w.w_long == y.a_w.w_long;
             case ATOM_FLOAT:  // bit for bit, so that NaN equals NaN
               return std::bit_cast<uint64_t>(x.a_w.w_float) ==
                      std::bit_cast<uint64_t>(y.a_w.w_float);
             default:
               return x.a_w.w_sym == y.a_w.w_sym;
           }
         });
}

namespace {

h_box *find(host::Patcher &patcher, const std::string &id, std::string &error) {
  h_box *box = patcher.find(id);
  // An earlier message is kept, so when both ends of a cord are gone the error names the from box.
  if (!box && error.empty()) error = "box '" + id + "' is gone";
  return box;
}

}  // namespace

EditHistory::Group::Group(EditHistory &history, std::string label, bool merge) : history_(history) {
  // Only the outermost group sets up open_; the label and merge flag of a nested one are ignored.
  if (history_.groups_++ > 0) return;
  history_.open_ = Step{};
  history_.open_.label = std::move(label);
  history_.open_.merging = merge;
}

EditHistory::Group::~Group() {
  if (--history_.groups_ > 0) return;
  Step step = std::move(history_.open_);
  // open_ is emptied before the push, so the next group starts without leftovers.
  history_.open_ = Step{};
  if (!step.changes.empty()) history_.push(std::move(step));
}

bool EditHistory::joins_last(const Step &step) const {
  if (!step.merging || done_.empty() || !done_.back().merging) return false;
  const std::vector<Change> &last = done_.back().changes;
  if (last.size() != step.changes.size()) return false;
  // Changes are compared pair by pair, so the same attributes changed in another order do not
  // merge.
  for (size_t i = 0; i < last.size(); ++i) {
    const Change &a = last[i], &b = step.changes[i];
    if (a.kind != Change::Kind::kAttr || b.kind != Change::Kind::kAttr || a.ids != b.ids ||
        a.name != b.name)
      return false;
  }
  return true;
}

void EditHistory::push(Step step) {
  // A new change makes the undone steps unreachable, even when it merges into the last step.
  undone_.clear();
  if (joins_last(step)) {
    std::vector<Change> &last = done_.back().changes;
    // Only the after values move over: 10 to 11 followed by 11 to 12 becomes one step from 10 to
    // 12. The step keeps its serial.
    for (size_t i = 0; i < last.size(); ++i) last[i].after = std::move(step.changes[i].after);
    return;
  }
  step.serial = ++serials_;
  done_.push_back(std::move(step));
  if (done_.size() > kMaxSteps) {
    // The state left after undoing everything is now the one the dropped step led to. When the
    // 1001st step pushes out serial 1, base_ becomes 1, so a patcher saved at state 0 still counts
    // as modified after undoing all it can.
    base_ = done_.front().serial;
    done_.erase(done_.begin());
  }
}

void EditHistory::record(Change change, const std::string &label, bool merge) {
  if (replaying_) return;
  // Inside a group the label and merge flag passed here are unused; the group's own apply.
  if (groups_ > 0) {
    open_.changes.push_back(std::move(change));
    return;
  }
  Step step;
  step.label = label;
  step.changes.push_back(std::move(change));
  step.merging = merge;
  push(std::move(step));
}

void EditHistory::seal() {
  if (!done_.empty()) done_.back().merging = false;
}

void EditHistory::added_boxes(const std::vector<std::string> &ids, const std::string &label) {
  if (ids.empty()) return;
  Change c;
  c.kind = Change::Kind::kAddBoxes;
  c.ids = ids;
  record(std::move(c), label);
}

void EditHistory::removed_boxes(const std::vector<std::string> &ids, std::string snapshot,
                                const std::string &label) {
  if (ids.empty()) return;
  Change c;
  c.kind = Change::Kind::kRemoveBoxes;
  c.ids = ids;
  c.snapshot = std::move(snapshot);
  record(std::move(c), label);
}

void EditHistory::added_cord(const CordRef &cord, const std::string &label) {
  Change c;
  c.kind = Change::Kind::kAddCord;
  c.cord = cord;
  record(std::move(c), label);
}

void EditHistory::removed_cord(const CordRef &cord, const std::string &label) {
  Change c;
  c.kind = Change::Kind::kRemoveCord;
  c.cord = cord;
  record(std::move(c), label);
}

void EditHistory::changed_attr(const std::string &id, h_symbol *name, std::vector<h_atom> before,
                               std::vector<h_atom> after, const std::string &label, bool merge) {
  // Setting an attribute to the value it already has leaves no step and keeps the redo steps.
  if (same_atoms(before, after)) return;
  Change c;
  c.kind = Change::Kind::kAttr;
  c.ids = {id};
  c.name = name;
  c.before = std::move(before);
  c.after = std::move(after);
  record(std::move(c), label, merge);
}

const std::string &EditHistory::undo_label() const {
  static const std::string none;
  return done_.empty() ? none : done_.back().label;
}

const std::string &EditHistory::redo_label() const {
  static const std::string none;
  return undone_.empty() ? none : undone_.back().label;
}

void EditHistory::clear() {
  done_.clear();
  undone_.clear();
  // A fresh serial keeps the new base state apart from the states of the forgotten steps.
  base_ = ++serials_;
  saved_ = base_;
}

// Brings back the boxes of a snapshot, or takes them away keeping one.
bool EditHistory::apply(host::Patcher &patcher, Change &c, bool forward, std::string &error) {
  using Kind = Change::Kind;
  // True for redoing an add and for undoing a removal: with kRemoveBoxes and forward false, both
  // sides are false and so equal.
  const bool adds_boxes = (c.kind == Kind::kAddBoxes) == forward;
  switch (c.kind) {
    case Kind::kAddBoxes:
    case Kind::kRemoveBoxes: {
      if (adds_boxes) {
        AddOptions options;
        options.keep_ids = true;
        // Cords have changes of their own in the history, so restoring them from the snapshot as
        // well would connect them twice.
        options.cords = false;
        std::vector<std::string> made;
        return add_patcher(c.snapshot, "the undo history", patcher, options, made, error);
      }
      // What the boxes are now is what must come back.
      if (!patcher_json(patcher, c.snapshot, error, &c.ids)) return false;
      // Boxes go only once the snapshot has succeeded; otherwise they could not be brought back.
      for (const std::string &id : c.ids) patcher.remove(id);
      return true;
    }
    case Kind::kAddCord:
    case Kind::kRemoveCord: {
      h_box *from = find(patcher, c.cord.from, error), *to = find(patcher, c.cord.to, error);
      if (!from || !to) return false;
      if ((c.kind == Kind::kAddCord) == forward)
        return patcher.connect(from, c.cord.outlet, to, c.cord.inlet, error);
      return patcher.disconnect(from, c.cord.outlet, to, c.cord.inlet, error);
    }
    case Kind::kAttr: {
      h_box *box = find(patcher, c.ids.front(), error);
      if (!box) return false;
      // A copy is handed over as mutable data, so the recorded values stay intact for the next
      // undo or redo.
      std::vector<h_atom> value = forward ? c.after : c.before;
      return host::set_attribute(box, c.name, static_cast<int64_t>(value.size()), value.data(),
                                 error);
    }
  }
  return false;
}

bool EditHistory::replay(host::Patcher &patcher, bool forward, std::vector<std::string> &ids,
                         std::string &error) {
  std::vector<Step> &from = forward ? undone_ : done_;
  std::vector<Step> &to = forward ? done_ : undone_;
  ids.clear();
  if (from.empty()) {
    error = forward ? "nothing to redo" : "nothing to undo";
    return false;
  }
  Step step = std::move(from.back());
  from.pop_back();
  // A later change must not merge into a step that has been undone or redone.
  step.merging = false;
  // While this is set, record drops whatever applying the step reports, which would otherwise
  // become new steps and clear undone_.
  replaying_ = true;
  bool ok = true;
  std::string first_error;
  const auto run = [&](Change &c) {
    std::string e;
    if (!apply(patcher, c, forward, e)) {
      ok = false;
      // Later changes still run after a failure, but the first message is the one reported.
      if (first_error.empty()) first_error = e;
    }
    for (const std::string &id : c.ids) ids.push_back(id);
    if (c.kind == Change::Kind::kAddCord || c.kind == Change::Kind::kRemoveCord) {
      ids.push_back(c.cord.from);
      ids.push_back(c.cord.to);
    }
  };
  if (forward) {
    for (Change &c : step.changes) run(c);
  } else {
    for (auto it = step.changes.rbegin(); it != step.changes.rend(); ++it) run(*it);
  }
  replaying_ = false;
  // The step changes stacks even when part of it failed, so the next undo moves on to the step
  // before it.
  to.push_back(std::move(step));
  // Boxes the step took away are dropped from the list. Sorting then brings duplicates together
  // for unique: b, a, b ends as a, b.
  std::erase_if(ids, [&](const std::string &id) { return !patcher.find(id); });
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  if (!ok) error = first_error;
  return ok;
}

bool EditHistory::undo(host::Patcher &patcher, std::vector<std::string> &ids, std::string &error) {
  return replay(patcher, false, ids, error);
}

bool EditHistory::redo(host::Patcher &patcher, std::vector<std::string> &ids, std::string &error) {
  return replay(patcher, true, ids, error);
}

}  // namespace boxhost
