// Reading the system clipboard for a paste, another X11 program's through X11 itself; see
// x11_clipboard.cpp.
#pragma once

#include <cstdint>
#include <string>

struct SDL_Window;

namespace boxhost {

// The most of the clipboard a paste reads: as large as a patcher file may be.
inline constexpr uint64_t kMaxClipboardBytes = uint64_t{1} << 30;

// Reads the clipboard's text for a paste into WINDOW: under X11, another program's as it
// sends it, whole or (a large one) in pieces; the window's own copy, and everything where
// there is no X11, through SDL. True
// with TEXT (empty when there is nothing to paste); false with ERROR saying why not (the
// owner holds no text, did not answer, or sends more than kMaxClipboardBytes).
bool read_clipboard(SDL_Window *window, std::string &text, std::string &error);

// Whether a paste into WINDOW may find something: SDL sees text, or an X11 window owns the
// clipboard (SDL sees no text of a large selection sent in pieces). Asked at
// most twice a second of the X server; in between the last answer stands.
bool clipboard_may_hold_text(SDL_Window *window);

}  // namespace boxhost
