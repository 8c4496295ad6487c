// A patcher's edit history: every change to its boxes, cords and attributes, kept in
// steps that undo and redo as a whole (Ctrl+Z in the window, the `undo` command). The
// console's commands and the window's edit tool record into the one history of the
// patcher, so either can take back what the other did. Boxes are named by id, so a box
// that an undo makes again is found by the steps before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/embed.hpp"

namespace boxhost {

// Whether A and B are the same atoms: the same types and, bit for bit, the same values
// (a NaN equals itself; 0.0 and -0.0 differ, as their texts do).
bool same_atoms(const std::vector<h_atom> &a, const std::vector<h_atom> &b);

// A cord by the ids of its ends.
struct CordRef {
  std::string from;
  int outlet;
  std::string to;
  int inlet;
};

class EditHistory {
 public:
  static constexpr size_t kMaxSteps = 1000;  // the oldest go first

  // While a Group lives, every change recorded joins one step named LABEL (a group made
  // inside another joins the outer one); a change recorded outside any is a step of its
  // own. A group that recorded nothing leaves no step. A MERGE group of attribute changes
  // joins the step before when that was one too and changed the same attributes of the
  // same boxes (arrow keys held down move a selection in one step).
  class Group {
   public:
    Group(EditHistory &history, std::string label, bool merge = false);
    ~Group();
    Group(const Group &) = delete;
    Group &operator=(const Group &) = delete;

   private:
    EditHistory &history_;
  };

  // What was done, as it was done (the patcher already shows it). Nothing is recorded
  // while an undo or a redo runs.
  void added_boxes(const std::vector<std::string> &ids, const std::string &label);
  // SNAPSHOT: the boxes as a patcher file, taken before they went (without cords: each
  // cord they had is recorded as removed first).
  void removed_boxes(const std::vector<std::string> &ids, std::string snapshot,
                     const std::string &label);
  void added_cord(const CordRef &cord, const std::string &label);
  void removed_cord(const CordRef &cord, const std::string &label);
  // An attribute's value before and after (as its getter reports it). With MERGE, a change
  // of the same attribute of the same box right after one recorded with MERGE too joins
  // it (a drag in the inspector, arrow keys held down): the step keeps the first before.
  void changed_attr(const std::string &id, h_symbol *name, std::vector<h_atom> before,
                    std::vector<h_atom> after, const std::string &label, bool merge = false);
  // Ends merging: the next change starts a step of its own.
  void seal();

  // Takes back the last step, or does again the last one taken back. False with a
  // message when there is none ("nothing to undo") or the patcher refused part of it
  // (the rest is still done). IDS gets the boxes the step touched that exist afterwards.
  bool undo(host::Patcher &patcher, std::vector<std::string> &ids, std::string &error);
  bool redo(host::Patcher &patcher, std::vector<std::string> &ids, std::string &error);
  bool can_undo() const { return !done_.empty(); }
  bool can_redo() const { return !undone_.empty(); }
  const std::string &undo_label() const;  // the step's name, empty when none
  const std::string &redo_label() const;
  // Forgets every step (a patcher opened in place of this one).
  void clear();
  // How many steps there are to undo; a test's and a title's view of the history.
  size_t depth() const { return done_.size(); }

  // Which state the patcher is in: each step done gets a number of its own, so undoing
  // back to where it was saved gives that state again.
  uint64_t state() const { return done_.empty() ? base_ : done_.back().serial; }
  // The patcher was saved (or opened) as it is now; the next change is a step of its own.
  void mark_saved() {
    seal();
    saved_ = state();
  }
  // The patcher holds what no file holds (it was brought back from a recovery copy).
  void mark_unsaved() { saved_ = kNoState; }
  // Whether the patcher differs from what was last saved or opened.
  bool modified() const { return state() != saved_; }

 private:
  struct Change {
    enum class Kind { kAddBoxes, kRemoveBoxes, kAddCord, kRemoveCord, kAttr };
    Kind kind = Kind::kAttr;
    std::vector<std::string> ids;  // the boxes of kAddBoxes, kRemoveBoxes, kAttr (one)
    std::string snapshot;          // the boxes as a patcher file, while they are gone
    CordRef cord{};
    h_symbol *name = nullptr;  // kAttr
    std::vector<h_atom> before, after;
  };
  struct Step {
    std::string label;
    std::vector<Change> changes;
    bool merging = false;  // its one attribute change may take more of the same
    uint64_t serial = 0;   // the state it leads to
  };
  static constexpr uint64_t kNoState = ~uint64_t{0};
  uint64_t serials_ = 0;  // the last serial given to a step
  uint64_t base_ = 0;     // the state with no step to undo
  uint64_t saved_ = 0;    // the state last saved or opened

  void record(Change change, const std::string &label, bool merge = false);
  void push(Step step);
  // Whether STEP only changes the attributes the merging step before it changed.
  bool joins_last(const Step &step) const;
  bool apply(host::Patcher &patcher, Change &change, bool forward, std::string &error);
  bool replay(host::Patcher &patcher, bool forward, std::vector<std::string> &ids,
              std::string &error);

  std::vector<Step> done_;    // oldest first
  std::vector<Step> undone_;  // the next to redo last
  int groups_ = 0;            // Groups alive
  Step open_;                 // the step the Groups fill
  bool replaying_ = false;
};

}  // namespace boxhost
