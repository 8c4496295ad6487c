// The edit tool: the canvas in edit mode. Boxes are placed with Pure Data's keys,
// selected (click, Shift+click, rubber band), moved (drag, arrow keys), resized by
// their right edge, typed into (message boxes, comments, object boxes), connected by
// dragging from an outlet to an inlet, and deleted; the selection goes to the system
// clipboard as patcher JSON and comes back from it. Every edit is a step of the
// document's edit history, which the console's commands share, so Ctrl+Z takes it back.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "canvas/canvas.hpp"
#include "patcher/edit_history.hpp"

namespace boxhost {

// What is selected in the window: boxes by id (so that a box an undo makes again can
// be selected again), or one cord. The inspector shows the selected boxes.
struct Selection {
  std::vector<std::string> boxes;
  std::optional<CordRef> cord;

  bool has(const std::string &id) const;
  void clear() {
    boxes.clear();
    cord.reset();
  }
  // The selected boxes that are in PATCHER, in the order selected.
  std::vector<h_box *> in(host::Patcher &patcher) const;
};

// What the tool needs of the window.
struct EditHooks {
  // Reports a failed edit (shown in the console and on standard error).
  std::function<void(const std::string &message)> error;
  // Reads the system clipboard's text for a paste: true with TEXT (empty when there is
  // nothing), false with why not. Unset, SDL's clipboard is read.
  std::function<bool(std::string &text, std::string &error)> read_clipboard;
};

// The boxes that Ctrl+1 to Ctrl+5 place.
enum class Placed { kObject, kMessage, kNumber, kFloat, kComment };

class EditTool : public CanvasTool {
 public:
  EditTool(Selection &selection, EditHooks hooks);
  ~EditTool() override;

  void press(Canvas &c, const PointerEvent &e) override;
  void motion(Canvas &c, const PointerEvent &e, double dx, double dy) override;
  void release(Canvas &c, const PointerEvent &e) override;
  bool key(Canvas &c, const SDL_KeyboardEvent &k) override;
  void text(Canvas &c, const char *utf8) override;
  void cancel(Canvas &c) override;
  void hover(Canvas &c, const PointerEvent &e) override;
  void leave(Canvas &) override;
  void decorate(Canvas &c, host::View::PatcherPaint &how) override;
  void overlay(Canvas &c, cairo_t *cr) override;
  h_rect overlay_area(Canvas &c) override;
  void tick(Canvas &c) override;
  bool busy() const override;

  // The window's edit commands.
  void place(Canvas &c, Placed what);
  void select_all(Canvas &c);
  void delete_selection(Canvas &c);
  void copy(Canvas &c);
  void cut(Canvas &c);
  void paste(Canvas &c);
  void duplicate(Canvas &c);
  // Commits the text being typed into a box, if any (before an undo, a save, a switch
  // of mode).
  void end_typing(Canvas &c);

  struct State;

 private:
  std::unique_ptr<State> s_;
};

}  // namespace boxhost
