// What the window shows between frames. SDL's software renderer draws into the window's
// own pixels, which keep the last frame; so a frame need only draw again, and send to
// the screen, the parts that differ from the last one. Each frame's geometry is
// compared with the last, draw list by draw list (one per ImGui window: the menu bar,
// the console's log, a popup, ...): a list that changed, came or went costs its own
// area; the areas the canvas painted into its picture are added by the window. A line
// printed into the console then costs the log's area and not the whole window.
#pragma once

#include <SDL.h>
#include <imgui.h>

#include <cstddef>
#include <vector>

namespace boxhost {

class Screen {
 public:
  // Everything is drawn at the next frame: the window was resized or exposed, or its
  // pixels are not known to hold the last frame.
  void invalidate() { whole_ = true; }
  // AREA (device pixels of the window) is drawn again at the next frame, whatever the
  // geometry says: what a texture shows there changed.
  void damage(const SDL_Rect &area);

  // Draws the frame DATA (ImGui::GetDrawData) with RENDERER over the window's last
  // frame where it differs, on a background of CLEAR, and sends those parts to the
  // screen. DISPLAY: device pixels per window coordinate. Answers how many device pixels
  // were drawn (0 when the frame showed nothing new).
  long present(SDL_Renderer *renderer, SDL_Window *window, ImDrawData *data, double display,
               SDL_Color clear);

 private:
  // A draw list as it was drawn: which one, a hash of its geometry, and the device
  // pixels its geometry covers.
  struct Mark {
    const ImDrawList *list = nullptr;
    size_t hash = 0;
    SDL_Rect bounds{0, 0, 0, 0};
  };
  static Mark mark_of(const ImDrawList *list, double display, int width, int height);
  void draw_area(SDL_Renderer *renderer, ImDrawData *data, double display, const SDL_Rect &area,
                 SDL_Color clear);

  std::vector<Mark> last_;  // the lists of the frame on the screen, in their order
  std::vector<SDL_Rect> damage_;
  bool whole_ = true;
  int width_ = 0, height_ = 0;  // the renderer's output at the last frame
};

}  // namespace boxhost
