// boxhost's interactive window: an SDL2 window that paints the patcher through the
// host's Cairo graphics, shows the latest outlet messages in a strip at the bottom,
// and hands the mouse and keyboard to the boxes.
//
// How boxhost wires `--window` (after the scripts have run):
//
//   OutletHook hook;   // a member the listener can reach; empty while no window is open
//   // in the outlet listener, after printing LINE ("a.0: int 5") to standard output:
//   if (hook) hook(line);
//   WindowOptions opts;
//   opts.file = current_file;   // what Ctrl+S writes; empty when nothing was opened
//   opts.save = [&](std::string &error) { return save_patcher(opts.file, error); };
//   opts.outlet_hook = &hook;
//   int status = run_window(patcher, opts, std::cerr);
//
// run_window installs its handler in *outlet_hook and empties it again before it
// returns. It answers 0 when the window was closed, 1 when no window could be opened
// (the reason is written to LOG as "boxhost: window: REASON").
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "host/embed.hpp"

// Called by boxhost with each outlet line it prints, without the newline.
using OutletHook = std::function<void(const std::string &line)>;

struct WindowOptions {
  std::string file;                              // the patcher file Ctrl+S saves to
  std::function<bool(std::string &error)> save;  // writes FILE; false with a message
  double scale = 0;  // device pixels per patcher pixel; 0: $BOXHOST_WINDOW_SCALE or the display
  OutletHook *outlet_hook = nullptr;  // where the window listens, if set
  int strip_lines = 5;                // how many of the latest outlet lines the strip shows
};

// Shows the patcher's current view in a window until the window is closed (or
// Ctrl+Q). Mouse and keys reach the boxes as in the `mouse`, `focus` and `key`
// commands. Main thread.
int run_window(host::Patcher &patcher, const WindowOptions &opts, std::ostream &log);
