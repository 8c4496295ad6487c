// boxhost's interactive window: the patcher's current view on a canvas that scrolls
// and zooms (drawn by the host through Cairo), with a menu bar and a console panel
// around it (Dear ImGui over SDL2's software renderer). The mouse and keyboard reach
// the boxes as the `mouse`, `focus` and `key` commands do; the console runs every
// boxhost command.
//
// How boxhost opens it, after the scripts have run:
//
//   WindowOptions opts;            // scale: $BOXHOST_WINDOW_SCALE or the display's
//   int status = run_window(runner, opts, std::cerr);
//
// The window shows whatever patcher RUNNER holds (an `open` in the console replaces
// it), saves to the file RUNNER last opened or saved, and echoes every line boxhost
// prints into its console while it is open.
#pragma once

#include <ostream>
#include <string>

namespace boxhost {

class Runner;

struct WindowOptions {
  double scale = 0;  // device pixels per patcher pixel; 0: $BOXHOST_WINDOW_SCALE or the display
};

// Shows the window until it is closed (or Ctrl+Q). Answers 0 when it was closed and
// every command typed into its console succeeded; 1 when one failed, or when no window
// could be opened (the reason is written to LOG as "boxhost: window: REASON"). Main
// thread.
int run_window(Runner &runner, const WindowOptions &opts, std::ostream &log);

// The window's shortcuts as lines for `--help`: "  Ctrl+S           Save".
std::string shortcuts_help();

}  // namespace boxhost
