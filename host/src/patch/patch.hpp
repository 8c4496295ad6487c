// The host's private records of boxes, text fields, patchers and views, and the calls
// the box, text field, view, editor and patcher files share. The public side is
// boxes.h, textfield.h and the Patcher and View classes of embed.hpp. Main thread.
#pragma once

#include <absl/container/flat_hash_map.h>

#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/core.hpp"
#include "host/embed.hpp"
#include "host/host.h"

// What the host keeps of one box (h_box::b_state): made by jbox_new, freed by jbox_free.
struct h_boxstate {
  h_rect rect = {0, 0, 50, 24};            // patching_rect: the box's rectangle in view 1
  h_symbol *fontname = nullptr;            // the font family
  double fontsize = 12;                    // the font size in points
  int64_t fontface = 0;                    // bit 0 bold, bit 1 italic
  h_symbol *style = nullptr;               // the style attribute (no effect on drawing)
  h_textfield *textfield = nullptr;        // owned; null without BOX_FLAG_TEXTFIELD
  int64_t flags = 0;                       // BOX_FLAG_* given to jbox_new
  bool ready = false;                      // jbox_ready has run
  bool marked = false;                     // asked for a redraw not yet painted
  bool queued = false;                     // in its patcher's list of changed boxes
  bool painting = false;                   // its paint routine runs: text set is drawn now
  bool dragdelta = false;                  // drag-delta mode of the current mouse gesture
  host::Patcher::Impl *patcher = nullptr;  // the patcher the box lives in (may be null)
  h_symbol *classname = nullptr;           // the name the box was created under
  int last_view = 0;                       // the view of the last event involving it, 0 none
};

// A text field: a host object owned by its box.
struct h_textfield {
  h_object ob;
  h_box *owner = nullptr;
  std::string text;                  // the text shown, and edited by a view's editor
  double margins[4] = {0, 0, 0, 0};  // left, top, right, bottom
  bool noactivate = false, editonclick = false, wordwrap = false, useellipsis = false,
       wantsreturn = false, wantstab = false, autoscroll = false;
  h_view *editview = nullptr;  // the view whose editor edits it, or null
};

// The C handle of a patcher (h_patcher): a host object that points back at it.
struct h_patcher {
  h_object ob;
  host::Patcher *patcher = nullptr;
};

// The C handle of a view (h_view): a host object that points back at it.
struct h_view {
  h_object ob;
  host::View *view = nullptr;
};

namespace host {

struct HOST_PRIVATE Patcher::Impl {
  struct Entry {
    std::string id;
    h_box *box;
    h_dictionary *dict;  // the creation dictionary; freed once the box is made (null)
    uint64_t serial;     // never given to another box (box_serial)
  };
  Patcher *self = nullptr;
  std::list<Entry> entries;  // creation order
  // The boxes by id and each box's entry, so that a large patcher finds, adds and
  // removes its boxes without walking them all. The ids are a flat table: the nodes of a
  // table keyed by text lie in hash order, so removing one read the nodes of two other
  // boxes anywhere in memory. The addresses stay a node table, whose nodes lie in
  // creation order beside their boxes (cords and presets look boxes up in that order).
  absl::flat_hash_map<std::string, std::list<Entry>::iterator> ids;
  std::unordered_map<const h_box *, std::list<Entry>::iterator> names;
  // The note shown beside a box in pictures of the patcher, by box id (boxes without
  // one have no entry).
  std::unordered_map<std::string, std::string> comments;
  std::map<int, std::unique_ptr<View>> views;
  int current = 1;
  h_patcher *handle = nullptr;
  // The boxes marked for paint since a program last took the changes, each once (a box
  // freed meanwhile may still be listed: take_changes skips it), and the count of cord
  // and box removals it had seen then.
  std::vector<h_box *> changed;
  uint64_t removals_seen = 0;

  // The entry of BOX when it is a box of this patcher, or null.
  Entry *entry_of(const h_box *box);
  // Calls FN(serial, cord) for each cord that leaves BOX for a box of this patcher,
  // outlet by outlet, each outlet's in the order connected.
  template <class Fn>
  void each_cord_from(h_box *box, Fn fn) {
    int index = 0;
    for (const h_outlet *o = box->b_ob.o_outlet; o; o = o->next, ++index)
      for (const detail::Connection &c : o->connections)
        if (auto *to = reinterpret_cast<h_box *>(c.to); to && entry_of(to))
          fn(c.serial, Cord{box, index, to, c.inlet});
  }
  // Drops every reference the patcher and every view hold to BOX (it is going away).
  void forget(h_box *box);
};

namespace detail {

// The serial number of BOX among all boxes any patcher has made in this run, 0 for a box
// in no patcher. Records that may outlive their box (presets) name it by this number: a
// later box may be given the same address, never the same serial.
uint64_t box_serial(const h_box *box);

// The state of X, or null when X is not a box set up by jbox_new.
h_boxstate *box_state(const void *x);

// Who is creating boxes right now: Patcher::create sets it around the class's creation
// routine so that jbox_new learns the patcher and the name the box is created under.
struct Creation {
  Patcher::Impl *patcher = nullptr;
  h_symbol *name = nullptr;
};
Creation &creation();

// The text field of BOX, or null.
h_textfield *textfield_of(const void *box);
// A new text field owned by BOX; freed with object_free.
h_textfield *textfield_new(h_box *box);
// Replaces the text field's text; an edit of it keeps its cursor within the text.
void textfield_settext(h_textfield *tf, const char *text);
// P as a live text field, or null.
h_textfield *textfield_checked(void *p);
// True when the text field's char flag NAME is set to a non-zero value.
bool textfield_flag_on(h_textfield *tf, h_symbol *name);

// True when P is the live C handle of a patcher.
bool is_patcher_handle(const void *p);
// The view behind a C handle, or null.
View *view_of(h_view *v);
// Drops BOX from every view of every patcher (it is going away).
void forget_in_views(h_box *box);
// Marks BOX painted (its redraw request is served).
void clear_mark(h_box *box);
// Marks the box of state ST for the next paint and lists it among its patcher's changed
// boxes (Patcher::take_changes).
void mark_state(h_box *box, h_boxstate *st);
// Marks BOX for the next paint on the host's own account (a new rectangle, a changed
// attribute that affects drawing). Unlike jbox_redraw, the box did not ask for it, so
// the program's listener is not told.
void mark_for_paint(h_box *box);
// Marks BOX for the next paint after its rectangle changed, which changes the geometry
// generation too.
void rect_changed(h_box *box);
uint64_t &geometry_counter();
// True while ST is a state made by jbox_new and not yet released.
bool is_live_state(const h_boxstate *st);
// Frees a box state (and its text field) that its class never released through
// jbox_free; the box itself is already gone.
void release_orphan_state(h_boxstate *st);

// The direct method NAME of the box's class, or null.
h_method box_method(const void *box, const char *name);

// Editor calls (editor.cpp) used by views.cpp.
void editor_insert(View &v, h_box *box, const char *text);
void editor_key(View &v, int32_t keycode, int32_t mods, int32_t textchar);
// The edit in V selects the word (or the run of separators) at byte AT of its text.
void editor_select_word(View &v, size_t at);
// The edit in V puts its cursor before byte AT, selecting nothing.
void editor_place_cursor(View &v, size_t at);

}  // namespace detail

struct HOST_PRIVATE View::Impl {
  View *self = nullptr;
  Patcher &patcher;
  int number = 1;
  h_view *handle = nullptr;
  std::map<const h_box *, h_rect> rects;  // views other than 1: their own rectangles
  h_box *focus = nullptr;
  h_box *edit = nullptr;           // the box whose text field this view's editor edits
  size_t cursor = 0;               // the editor's cursor, a byte offset into the text
  size_t anchor = 0;               // the selection's other end (the cursor: none selected)
  bool box_set_text = false;       // the box itself set the edited text last ("settext")
  bool ending = false;             // an end of edit is running (enter may end it again)
  h_graphics *graphics = nullptr;  // the graphics of the paint in progress
  std::map<const h_box *, std::string> painted;  // last painted text per box

  explicit Impl(Patcher &p) : patcher(p) {}
  // Drops every reference to BOX, without ending edits through the box.
  void forget(h_box *box);
  // Records that BOX was last used in this view (jbox_grabfocus goes there).
  void touch(h_box *box);
};

}  // namespace host
