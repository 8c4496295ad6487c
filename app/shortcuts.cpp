// The table of the window's commands and the keys that run them. The keys follow Pure
// Data's where it has one (Ctrl+R raises the console, Ctrl+plus and Ctrl+minus zoom,
// Ctrl+Shift+L clears the console); Ctrl stands for Cmd on macOS.
#include "shortcuts.hpp"

namespace boxhost {

namespace {

#ifdef __APPLE__
// KMOD_GUI covers the left and right keys, so a nonzero AND with it accepts either one.
constexpr uint16_t kCommandMod = KMOD_GUI;
#define BOXHOST_MOD "Cmd+"
#else
constexpr uint16_t kCommandMod = KMOD_CTRL;
// A macro rather than a constant, so that the compiler joins it to the literal after it:
// BOXHOST_MOD "Shift+S" becomes "Ctrl+Shift+S", a static string that Shortcut::keys can point to.
#define BOXHOST_MOD "Ctrl+"
#endif

// One key of a command: the key, whether Shift is part of it, and whether Shift may
// be held or not (Ctrl+plus is Ctrl+Shift+= on many keyboards).
struct Binding {
  Action action;
  SDL_Keycode sym;
  // The exact Shift state wanted; it has no effect when any_shift is true.
  bool shift;
  bool any_shift;
};

constexpr Binding kBindings[] = {
    {Action::kSave, SDLK_s, false, false},        {Action::kSaveAs, SDLK_s, true, false},
    {Action::kQuit, SDLK_q, false, false},        {Action::kToggleConsole, SDLK_r, false, false},
    {Action::kClearConsole, SDLK_l, true, false}, {Action::kZoomIn, SDLK_EQUALS, false, true},
    {Action::kZoomIn, SDLK_PLUS, false, true},    {Action::kZoomIn, SDLK_KP_PLUS, false, true},
    {Action::kZoomOut, SDLK_MINUS, false, true},  {Action::kZoomOut, SDLK_KP_MINUS, false, true},
    {Action::kZoomReset, SDLK_0, false, false},   {Action::kZoomReset, SDLK_KP_0, false, false},
};

}  // namespace

const std::vector<Shortcut> &shortcuts() {
  static const std::vector<Shortcut> table = {
      {Action::kSave, "File", "Save", BOXHOST_MOD "S"},
      {Action::kSaveAs, "File", "Save As...", BOXHOST_MOD "Shift+S"},
      {Action::kQuit, "File", "Quit", BOXHOST_MOD "Q"},
      {Action::kZoomIn, "View", "Zoom In", BOXHOST_MOD "Plus"},
      {Action::kZoomOut, "View", "Zoom Out", BOXHOST_MOD "Minus"},
      {Action::kZoomReset, "View", "Actual Size", BOXHOST_MOD "0"},
      {Action::kToggleConsole, "Window", "Console", BOXHOST_MOD "R"},
      {Action::kClearConsole, "Window", "Clear Console", BOXHOST_MOD "Shift+L"},
      {Action::kShowShortcuts, "Help", "Keyboard Shortcuts", "F1"},
  };
  return table;
}

const Shortcut &shortcut(Action action) {
  for (const Shortcut &s : shortcuts())
    if (s.action == action) return s;
  // Reached only by an action without a row; the Save row then keeps the returned reference valid.
  return shortcuts().front();
}

bool is_chord(uint16_t mod) {
  return (mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0;
}

std::optional<Action> shortcut_for(SDL_Keycode sym, uint16_t mod) {
  // F1 needs no command modifier, so it is tested before the check that demands one. Shift+F1
  // works too.
  if (sym == SDLK_F1 && !is_chord(mod)) return Action::kShowShortcuts;
  // Alt rules a shortcut out even with Ctrl held, because AltGr can arrive as Ctrl+Alt and must
  // stay free for typing characters.
  if (!(mod & kCommandMod) || (mod & KMOD_ALT)) return std::nullopt;
  const bool shift = (mod & KMOD_SHIFT) != 0;
  for (const Binding &b : kBindings) {
    // Ctrl+Shift+Z fails the kUndo row, whose shift is false, and matches kRedo next. Ctrl+Shift+E
    // matches nothing.
    if (b.sym == sym && (b.any_shift || b.shift == shift)) return b.action;
  }
  return std::nullopt;
}

std::string shortcuts_help() {
  std::string text;
  for (const Shortcut &s : shortcuts()) {
    std::string keys = s.keys;
    // Pads to 17 characters, or one past longer keys so that a space remains: "Ctrl+S" has 6, so
    // max(7, 17) adds 11 spaces.
    keys.resize(std::max<size_t>(keys.size() + 1, 17), ' ');
    text += "  " + keys + s.menu + " > " + s.label + "\n";
  }
  return text;
}

}  // namespace boxhost
