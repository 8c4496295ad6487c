// The document boxhost works on: one patcher, the file it came from, and every edit of
// it recorded in its edit history. The script commands, the window's edit tool and its
// inspector all change the patcher through a Document, so that each edit can be taken
// back from anywhere:
//
//   Document doc;
//   doc.open("patch.json", error);       // replaces the patcher, forgets the history
//   doc.create_box("a", words, error);   // one step named "New Box"
//   doc.undo(false, ids, error);         // takes it back
//   doc.save(doc.path(), error);
//
// The document also keeps which boxes a host program watches (prints the events of), so
// that a box removed by any edit is forgotten and one an undo makes again is watched
// again.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/embed.hpp"
#include "patcher/edit_history.hpp"
#include "patcher/placement.hpp"

namespace boxhost {

class Document {
 public:
  Document();
  ~Document();
  Document(const Document &) = delete;
  Document &operator=(const Document &) = delete;

  host::Patcher &patcher() { return *patcher_; }
  const host::Patcher &patcher() const { return *patcher_; }
  // The file the patcher was last opened from or saved to (empty when none).
  const std::string &path() const { return path_; }
  EditHistory &edits() { return edits_; }

  // Replaces the patcher with the content of the patcher file at PATH, or writes it to
  // PATH. False with a message naming the file; a failed open leaves everything as it was.
  bool open(const std::string &path, std::string &error);
  bool save(const std::string &path, std::string &error);
  // Opens the recovery copy COPY of the patcher last saved as PATH (empty: never saved):
  // the patcher is COPY's, its file PATH, and it counts as changed since saved.
  bool recover(const std::string &copy, const std::string &path, std::string &error);
  // Whether the patcher changed since it was last opened or saved.
  bool modified() const { return edits_.modified(); }
  // Renders the whole patcher to a PNG file at SCALE device pixels per patcher pixel.
  bool write_picture(const std::string &path, double scale, std::string &error);
  // Empties the patcher and forgets every watched box.
  void clear();

  // The box's id in the patcher, or in the one being opened (whose boxes report while
  // they are made); empty when it has none.
  std::string box_id(h_box *box) const;
  // The box class registered as NAME (box classes first, then any namespace), or null.
  static h_class *find_class(const std::string &name);

  // Whether the host program prints BOX's events; watching ends when the box goes.
  void watch(h_box *box, bool on);
  bool watched(h_box *box) const { return watched_.count(box) != 0; }

  // ---- Edits, each recorded in the edit history ----------------------------------------
  // Creates box ID from WORDS, a class name and @NAME ATOM ... as `new` takes them: with
  // its top-left corner AT, else placed below the last box unless the words give a
  // patching_rect. Null with a message.
  h_box *create_box(const std::string &id, const std::vector<host::Word> &words, std::string &error,
                    const h_point *at = nullptr);
  // Removes the boxes (those that exist) with their cords, as one step named LABEL.
  void remove_boxes(const std::vector<std::string> &ids, const std::string &label);
  bool connect_cord(h_box *from, int outlet, h_box *to, int inlet, std::string &error);
  bool disconnect_cord(h_box *from, int outlet, h_box *to, int inlet, std::string &error);
  // Sets an attribute through its setter (see EditHistory::changed_attr for MERGE).
  bool set_attr(h_box *box, h_symbol *name, const std::vector<h_atom> &atoms, std::string &error,
                bool merge = false);
  // Records a change of NAME made some other way: BEFORE is its value before.
  void record_attr(h_box *box, h_symbol *name, std::vector<h_atom> before, const std::string &label,
                   bool merge = false);
  // The attribute's label for the history ("Display Format"), else its name.
  std::string attr_label(h_box *box, h_symbol *name) const;
  // Adds the boxes of patcher file TEXT moved by DX, DY, with fresh ids where theirs are
  // taken (a paste): one step. MADE gets the new ids.
  bool add_boxes(const std::string &text, double dx, double dy, std::vector<std::string> &made,
                 const std::string &label, std::string &error);
  // Undoes (FORWARD false) or redoes the last step; IDS gets the boxes it touched.
  bool undo(bool forward, std::vector<std::string> &ids, std::string &error);

 private:
  std::unique_ptr<host::Patcher> patcher_;
  EditHistory edits_;    // of patcher_
  Placement placement_;  // of boxes made in patcher_ without a rectangle
  // A patcher being built by open, whose boxes box_id names too.
  host::Patcher *building_ = nullptr;
  std::set<h_box *> watched_;
  std::string path_;
};

// The names BOXES were made under (number, floatbox, message), each once, in the order
// of BOXES: "number, floatbox". What a heading over a selection calls it.
std::string class_names(const std::vector<h_box *> &boxes);

}  // namespace boxhost
