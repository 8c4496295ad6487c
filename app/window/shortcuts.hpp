// The window's commands and their keyboard shortcuts, in one table: the key handling,
// the menus, the Help window and `boxhost --help` all read it. A chord (a key with Ctrl
// or Alt held, Cmd on macOS) is a shortcut or nothing: it is never typed into a box.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

namespace boxhost {

enum class Action {
  kSave,
  kSaveAs,
  kQuit,
  kUndo,
  kRedo,
  kCut,
  kCopy,
  kPaste,
  kDuplicate,
  kSelectAll,
  kDelete,
  kToggleEdit,
  kPlaceObject,
  kPlaceMessage,
  kPlaceNumber,
  kPlaceFloat,
  kPlaceComment,
  kToggleConsole,
  kClearConsole,
  kToggleInspector,
  kZoomIn,
  kZoomOut,
  kZoomReset,
  kShowShortcuts,
};

struct Shortcut {
  Action action;
  const char *menu;   // the menu it sits in: "File", "Edit", "Put", "View", "Window", "Help"
  const char *label;  // its menu item
  const char *keys;   // as shown: "Ctrl+Shift+S"
};

// The menus in the order of the menu bar.
const std::vector<const char *> &menus();
// Every window command in menu order, each with its keys (empty when it has none).
const std::vector<Shortcut> &shortcuts();
const Shortcut &shortcut(Action action);

// The command that the key SYM with modifiers MOD stands for, if any.
std::optional<Action> shortcut_for(SDL_Keycode sym, uint16_t mod);

// Whether MOD holds a chord modifier: Ctrl or Alt (and Cmd on macOS).
bool is_chord(uint16_t mod);

}  // namespace boxhost
