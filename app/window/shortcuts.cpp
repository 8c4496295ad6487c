// The table of the window's commands and the keys that run them. The keys follow Pure
// Data's where it has one (Ctrl+E edit mode, Ctrl+1 to Ctrl+5 place boxes, Ctrl+D
// duplicates, Ctrl+R raises the console, Ctrl+plus and Ctrl+minus zoom, Ctrl+Shift+L
// clears the console); Ctrl stands for Cmd on macOS.
#include "window/shortcuts.hpp"

#include "window/window.hpp"

namespace boxhost {

namespace {

#ifdef __APPLE__
constexpr uint16_t kCommandMod = KMOD_GUI;
#define BOXHOST_MOD "Cmd+"
#else
constexpr uint16_t kCommandMod = KMOD_CTRL;
#define BOXHOST_MOD "Ctrl+"
#endif

// One key of a command: the key, whether Shift is part of it, and whether Shift may
// be held or not (Ctrl+plus is Ctrl+Shift+= on many keyboards).
struct Binding {
  Action action;
  SDL_Keycode sym;
  bool shift;
  bool any_shift;
};

constexpr Binding kBindings[] = {
    {Action::kSave, SDLK_s, false, false},
    {Action::kSaveAs, SDLK_s, true, false},
    {Action::kQuit, SDLK_q, false, false},
    {Action::kUndo, SDLK_z, false, false},
    {Action::kRedo, SDLK_z, true, false},
    {Action::kCut, SDLK_x, false, false},
    {Action::kCopy, SDLK_c, false, false},
    {Action::kPaste, SDLK_v, false, false},
    {Action::kDuplicate, SDLK_d, false, false},
    {Action::kSelectAll, SDLK_a, false, false},
    {Action::kToggleEdit, SDLK_e, false, false},
    {Action::kPlaceObject, SDLK_1, false, false},
    {Action::kPlaceMessage, SDLK_2, false, false},
    {Action::kPlaceNumber, SDLK_3, false, false},
    {Action::kPlaceFloat, SDLK_4, false, false},
    {Action::kPlaceComment, SDLK_5, false, false},
    {Action::kToggleConsole, SDLK_r, false, false},
    {Action::kClearConsole, SDLK_l, true, false},
    {Action::kToggleInspector, SDLK_i, false, false},
    {Action::kZoomIn, SDLK_EQUALS, false, true},
    {Action::kZoomIn, SDLK_PLUS, false, true},
    {Action::kZoomIn, SDLK_KP_PLUS, false, true},
    {Action::kZoomOut, SDLK_MINUS, false, true},
    {Action::kZoomOut, SDLK_KP_MINUS, false, true},
    {Action::kZoomReset, SDLK_0, false, false},
    {Action::kZoomReset, SDLK_KP_0, false, false},
};

}  // namespace

const std::vector<const char *> &menus() {
  static const std::vector<const char *> names = {"File", "Edit", "Put", "View", "Window", "Help"};
  return names;
}

const std::vector<Shortcut> &shortcuts() {
  static const std::vector<Shortcut> table = {
      {Action::kSave, "File", "Save", BOXHOST_MOD "S"},
      {Action::kSaveAs, "File", "Save As...", BOXHOST_MOD "Shift+S"},
      {Action::kQuit, "File", "Quit", BOXHOST_MOD "Q"},
      {Action::kUndo, "Edit", "Undo", BOXHOST_MOD "Z"},
      {Action::kRedo, "Edit", "Redo", BOXHOST_MOD "Shift+Z"},
      {Action::kCut, "Edit", "Cut", BOXHOST_MOD "X"},
      {Action::kCopy, "Edit", "Copy", BOXHOST_MOD "C"},
      {Action::kPaste, "Edit", "Paste", BOXHOST_MOD "V"},
      {Action::kDuplicate, "Edit", "Duplicate", BOXHOST_MOD "D"},
      {Action::kSelectAll, "Edit", "Select All", BOXHOST_MOD "A"},
      {Action::kDelete, "Edit", "Delete", "Delete"},
      {Action::kToggleEdit, "Edit", "Edit Mode", BOXHOST_MOD "E"},
      {Action::kPlaceObject, "Put", "Object", BOXHOST_MOD "1"},
      {Action::kPlaceMessage, "Put", "Message", BOXHOST_MOD "2"},
      {Action::kPlaceNumber, "Put", "Number", BOXHOST_MOD "3"},
      {Action::kPlaceFloat, "Put", "Float", BOXHOST_MOD "4"},
      {Action::kPlaceComment, "Put", "Comment", BOXHOST_MOD "5"},
      {Action::kZoomIn, "View", "Zoom In", BOXHOST_MOD "Plus"},
      {Action::kZoomOut, "View", "Zoom Out", BOXHOST_MOD "Minus"},
      {Action::kZoomReset, "View", "Actual Size", BOXHOST_MOD "0"},
      {Action::kToggleConsole, "Window", "Console", BOXHOST_MOD "R"},
      {Action::kClearConsole, "Window", "Clear Console", BOXHOST_MOD "Shift+L"},
      {Action::kToggleInspector, "Window", "Inspector", BOXHOST_MOD "I"},
      {Action::kShowShortcuts, "Help", "Keyboard Shortcuts", "F1"},
  };
  return table;
}

const Shortcut &shortcut(Action action) {
  for (const Shortcut &s : shortcuts())
    if (s.action == action) return s;
  return shortcuts().front();
}

bool is_chord(uint16_t mod) {
  return (mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0;
}

std::optional<Action> shortcut_for(SDL_Keycode sym, uint16_t mod) {
  if (sym == SDLK_F1 && !is_chord(mod)) return Action::kShowShortcuts;
  if (!(mod & kCommandMod) || (mod & KMOD_ALT)) return std::nullopt;
  const bool shift = (mod & KMOD_SHIFT) != 0;
  for (const Binding &b : kBindings) {
    if (b.sym == sym && (b.any_shift || b.shift == shift)) return b.action;
  }
  return std::nullopt;
}

std::string shortcuts_help() {
  std::string text;
  for (const Shortcut &s : shortcuts()) {
    std::string keys = s.keys;
    keys.resize(std::max<size_t>(keys.size() + 1, 17), ' ');
    text += "  " + keys + s.menu + " > " + s.label + "\n";
  }
  return text;
}

}  // namespace boxhost
