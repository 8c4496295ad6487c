// The inspector: a panel of the selected boxes' attributes, drawn with Dear ImGui from
// their class's attribute sheet (host::attribute_sheet), that is from what the class
// registered for each attribute: its label, its category (one collapsible group each,
// in the order the class first used them), its order within the category, its style
// ("rgba" a colour editor, "onoff" a checkbox), its enumeration (a menu of the localised
// labels), its default (a limit with no value shows the localised "<none>" and can be
// cleared). Attributes marked invisible or obsolete are left out. Every change goes
// through the attribute's setter, for each selected box, as one undoable step.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/embed.hpp"

struct ImFont;

namespace boxhost {

class Document;
class EditHistory;

class Inspector {
 public:
  // Draws the panel into the current ImGui window for BOXES (all of one class, or a note
  // that says why there is nothing to show). HEADING is the bold font.
  void draw(Document &document, const std::vector<h_box *> &boxes, ImFont *heading);
  // Whether one of its fields has the keyboard.
  bool typing() const { return active_ != 0; }

 private:
  // One attribute's value as its editor shows it, and how the editor changes it.
  struct Field {
    const host::AttrInfo &info;
    std::vector<h_atom> value;  // the first selected box's
    bool mixed;                 // the selected boxes differ
    // Gives every selected box ATOMS as one step; CONTINUOUS merges a drag into it.
    std::function<void(std::vector<h_atom> atoms, bool continuous)> apply;
  };

  // One row of the class's attribute sheet: the attribute's label and its editor.
  void draw_row(Document &document, const std::vector<h_box *> &boxes, const host::SheetRow &row);
  // The editors, one for each kind of attribute: a menu of an enumeration's labels, a
  // checkbox ("onoff"), a colour swatch with a picker ("rgba"), number fields, and the
  // value typed as atoms (SYMBOL_DEFAULT: the default symbol a limit can be cleared to).
  void enum_editor(const Field &field, const std::vector<std::string> &choices);
  void onoff_editor(const Field &field);
  void colour_editor(const Field &field, EditHistory &edits);
  void number_editor(const Field &field, bool whole);
  void atoms_editor(const Field &field, const std::vector<h_atom> *symbol_default);

  // The text of the field that has the keyboard, while it has it.
  unsigned active_ = 0;
  std::string active_text_;
  std::vector<double> active_numbers_;

  // Number fields of VALUES (whole numbers with - and + buttons when one); true when a
  // new value was given.
  bool number_fields(const char *id, std::vector<double> &values, bool whole);
  // A field of WIDTH (negative: to the right edge) that shows SHOWN and answers true with
  // OUT once something typed into it is done.
  bool text_field(const char *id, const char *hint, const std::string &shown, std::string &out,
                  float width);
};

}  // namespace boxhost
