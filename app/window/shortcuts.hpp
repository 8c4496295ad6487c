// The window's commands and their keyboard shortcuts, in one table: the key handling,
// the menus, the Help window and `boxhost --help` all read it. A chord (a key with Ctrl
// or Alt held, Cmd on macOS) is a shortcut or nothing: it is never typed into a box.
#pragma once

#include <SDL.h>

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

// How a shortcut's key is held: with the command modifier (Ctrl, Cmd on macOS), alone
// (F1), or not by the window at all (Delete is the edit tool's key: it deletes boxes, or
// the letter before the cursor in a box being typed into).
enum class Hold { kCommand, kAlone, kTool };
// Whether Shift is part of the chord, must not be, or may be held either way (Ctrl+plus
// is Ctrl+Shift+= on many keyboards).
enum class ShiftKey { kWithout, kWith, kEither };

// One window command: where it shows, its keys as shown and as pressed, and how it meets
// the rest of the window.
struct Shortcut {
  Action action;
  const char *menu;   // the menu it sits in: "File", "Edit", "Put", "View", "Window", "Help"
  const char *label;  // its menu item
  const char *keys;   // as shown: "Ctrl+Shift+S"
  Hold hold;
  ShiftKey shift;
  SDL_Keycode syms[3];  // the keys that run it (unused ones 0)
  bool text_key;        // in a text field (console, inspector, dialog) the field's own key
  bool repeats;         // a key held down runs it again
};

// The menus in the order of the menu bar.
const std::vector<const char *> &menus();
// Every window command in menu order, each with its keys (empty when it has none).
const std::vector<Shortcut> &shortcuts();
const Shortcut &shortcut(Action action);

// The shortcut that the key SYM with modifiers MOD stands for, or null.
const Shortcut *shortcut_for(SDL_Keycode sym, uint16_t mod);

// Whether MOD holds a chord modifier: Ctrl or Alt (and Cmd on macOS).
bool is_chord(uint16_t mod);

}  // namespace boxhost
