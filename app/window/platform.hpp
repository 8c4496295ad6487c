// The window's platform set-up: SDL's video around the window's life, the fonts (found
// by fontconfig, made by FreeType at device size), the light theme and how keys type
// text. Used by window.cpp when the window opens and while it routes key events.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <string>

#include "window/window.hpp"

namespace boxhost {

// The device scale asked for: the options', else $BOXHOST_WINDOW_SCALE, else 0 (the
// display's own).
double wanted_scale(const WindowOptions &opts);

// SDL's video around the window's life. SDL falls back on drivers that show nothing
// ("offscreen", "dummy") when there is no display; a window there would wait for a
// user who cannot see it, so they count only when SDL_VIDEODRIVER asks for them.
class SdlVideo {
 public:
  SdlVideo();
  ~SdlVideo();
  SdlVideo(const SdlVideo &) = delete;
  SdlVideo &operator=(const SdlVideo &) = delete;
  bool ok() const { return error_.empty(); }
  const std::string &error() const { return error_; }

 private:
  bool ok_ = false;  // the subsystem is up and must be shut down
  std::string error_;
};

// The fonts of the window: the boxes' own family for the menus, its monospaced sibling
// for the console. Glyphs are made by FreeType at device size, so that text is crisp at
// any display scale.
struct Fonts {
  ImFont *ui = nullptr;
  ImFont *mono = nullptr;
  ImFont *bold = nullptr;  // headings
};
// Loads them into ImGui's atlas for DEVICE_SCALE device pixels per patcher pixel on a
// display of DISPLAY device pixels per window coordinate. UI_FONT_SIZE and
// MONO_FONT_SIZE are in window coordinates at scale 1.
Fonts load_fonts(double device_scale, double display, float ui_font_size, float mono_font_size);

// A light theme that sits with the patcher's own colours: soft grey chrome, white
// fields, one blue accent, rounded controls, every size times UI_SCALE.
void set_style(float ui_scale);

// Whether a key with modifiers MOD types text. A chord types nothing; right Alt alone
// (or with Ctrl, as Windows reports it) is AltGr, which types on many keyboards.
bool types_text(uint16_t mod);

}  // namespace boxhost
