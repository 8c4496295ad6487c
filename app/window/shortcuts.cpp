// The table of the window's commands and the keys that run them. The keys follow Pure
// Data's where it has one (Ctrl+E edit mode, Ctrl+1 to Ctrl+5 place boxes, Ctrl+D
// duplicates, Ctrl+R raises the console, Ctrl+plus and Ctrl+minus zoom, Ctrl+Shift+L
// clears the console); Ctrl stands for Cmd on macOS.
#include "window/shortcuts.hpp"

#include <algorithm>
#include <iterator>

#include "window/window.hpp"

namespace boxhost {

namespace {

#ifdef __APPLE__
// Left and right keys both count, since SDL's mask holds both bits and the lookup tests for
// either. The label prefix is a macro because the table joins it to string literals at compile
// time; the two must name the same key.
constexpr uint16_t kCommandMod = KMOD_GUI;
#define BOXHOST_MOD "Cmd+"
#else
constexpr uint16_t kCommandMod = KMOD_CTRL;
#define BOXHOST_MOD "Ctrl+"
#endif

}  // namespace

const std::vector<const char *> &menus() {
  static const std::vector<const char *> names = {"File", "Edit", "Put", "View", "Window", "Help"};
  return names;
}

// Built on the first call and kept until the program ends, so references and pointers to its rows
// stay valid. Row order matters: the help text prints in it and a key lookup returns the first
// match. Rows that share a key must therefore differ in Shift, as Save and Save As do.
const std::vector<Shortcut> &shortcuts() {
  constexpr Hold C = Hold::kCommand;
  constexpr ShiftKey no = ShiftKey::kWithout, shift = ShiftKey::kWith, either = ShiftKey::kEither;
  // action, menu, label, keys as shown, hold, Shift, keys, a text field's key, repeats
  static const std::vector<Shortcut> table = {
      {Action::kSave, "File", "Save", BOXHOST_MOD "S", C, no, {SDLK_s}, false, false},
      {Action::kSaveAs,
       "File",
       "Save As...",
       BOXHOST_MOD "Shift+S",
       C,
       shift,
       {SDLK_s},
       false,
       false},
      {Action::kQuit, "File", "Quit", BOXHOST_MOD "Q", C, no, {SDLK_q}, false, false},
      {Action::kUndo, "Edit", "Undo", BOXHOST_MOD "Z", C, no, {SDLK_z}, true, true},
      {Action::kRedo, "Edit", "Redo", BOXHOST_MOD "Shift+Z", C, shift, {SDLK_z}, true, true},
      {Action::kCut, "Edit", "Cut", BOXHOST_MOD "X", C, no, {SDLK_x}, true, false},
      {Action::kCopy, "Edit", "Copy", BOXHOST_MOD "C", C, no, {SDLK_c}, true, false},
      {Action::kPaste, "Edit", "Paste", BOXHOST_MOD "V", C, no, {SDLK_v}, true, false},
      {Action::kDuplicate, "Edit", "Duplicate", BOXHOST_MOD "D", C, no, {SDLK_d}, false, false},
      {Action::kSelectAll, "Edit", "Select All", BOXHOST_MOD "A", C, no, {SDLK_a}, true, false},
      {Action::kDelete, "Edit", "Delete", "Delete", Hold::kTool, no, {SDLK_DELETE}, false, false},
      {Action::kToggleEdit, "Edit", "Edit Mode", BOXHOST_MOD "E", C, no, {SDLK_e}, false, false},
      {Action::kPlaceObject, "Put", "Object", BOXHOST_MOD "1", C, no, {SDLK_1}, false, false},
      {Action::kPlaceMessage, "Put", "Message", BOXHOST_MOD "2", C, no, {SDLK_2}, false, false},
      {Action::kPlaceNumber, "Put", "Number", BOXHOST_MOD "3", C, no, {SDLK_3}, false, false},
      {Action::kPlaceFloat, "Put", "Float", BOXHOST_MOD "4", C, no, {SDLK_4}, false, false},
      {Action::kPlaceComment, "Put", "Comment", BOXHOST_MOD "5", C, no, {SDLK_5}, false, false},
      {Action::kZoomIn,
       "View",
       "Zoom In",
       BOXHOST_MOD "Plus",
       C,
       either,
       {SDLK_EQUALS, SDLK_PLUS, SDLK_KP_PLUS},
       false,
       true},
      {Action::kZoomOut,
       "View",
       "Zoom Out",
       BOXHOST_MOD "Minus",
       C,
       either,
       {SDLK_MINUS, SDLK_KP_MINUS},
       false,
       true},
      {Action::kZoomReset,
       "View",
       "Actual Size",
       BOXHOST_MOD "0",
       C,
       no,
       {SDLK_0, SDLK_KP_0},
       false,
       false},
      {Action::kToggleConsole, "Window", "Console", BOXHOST_MOD "R", C, no, {SDLK_r}, false, false},
      {Action::kClearConsole,
       "Window",
       "Clear Console",
       BOXHOST_MOD "Shift+L",
       C,
       shift,
       {SDLK_l},
       false,
       false},
      {Action::kToggleInspector,
       "Window",
       "Inspector",
       BOXHOST_MOD "I",
       C,
       no,
       {SDLK_i},
       false,
       false},
      {Action::kShowShortcuts,
       "Help",
       "Keyboard Shortcuts",
       "F1",
       Hold::kAlone,
       no,
       {SDLK_F1},
       false,
       false},
  };
  return table;
}

const Shortcut &shortcut(Action action) {
  for (const Shortcut &s : shortcuts())
    if (s.action == action) return s;
  // An action without a row gets the first one, Save, so each new Action needs a row in the table.
  return shortcuts().front();
}

// Shift and the lock keys alone do not make a chord; the GUI key counts on every platform.
bool is_chord(uint16_t mod) {
  return (mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0;
}

const Shortcut *shortcut_for(SDL_Keycode sym, uint16_t mod) {
  // Alt rules a command out: Ctrl+Alt+S finds no row here, though is_chord still holds for it.
  const bool command = (mod & kCommandMod) && !(mod & KMOD_ALT);
  const bool shift = (mod & KMOD_SHIFT) != 0;
  for (const Shortcut &s : shortcuts()) {
    // The edit tool's rows are in the table to be shown. Skipping them makes Delete return null,
    // which leaves the key for Window::route to pass on to the canvas.
    if (s.hold == Hold::kTool ||
        std::find(std::begin(s.syms), std::end(s.syms), sym) == std::end(s.syms))
      continue;
    // A key held alone, F1, is refused with any chord modifier; the other rows need the command
    // modifier.
    if (s.hold == Hold::kAlone ? is_chord(mod) : !command) continue;
    // With Ctrl+Shift+Z the Undo row fails, as it wants no Shift, and the search goes on to Redo.
    // Ctrl+Shift+= matches Zoom In, which takes either.
    if (s.shift == ShiftKey::kEither || (s.shift == ShiftKey::kWith) == shift) return &s;
  }
  return nullptr;
}

std::string shortcuts_help() {
  std::string text;
  for (const Shortcut &s : shortcuts()) {
    std::string keys = s.keys;
    // Pads the keys to a column of 17, with at least one space after longer ones: "Ctrl+S" has 6
    // characters and gets 11 spaces.
    keys.resize(std::max<size_t>(keys.size() + 1, 17), ' ');
    text += "  " + keys + s.menu + " > " + s.label + "\n";
  }
  return text;
}

}  // namespace boxhost
