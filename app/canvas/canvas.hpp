// The window's canvas: the patcher's current view drawn by Cairo at the zoom and the
// display's scale, scrolled and zoomed about a point, inside an ImGui child window
// whose scroll bars it drives. What the pointer and the keys do on the canvas is its
// tool's business: the run tool hands them to the boxes; an edit tool can take its
// place without the canvas changing.
//
// Three kinds of coordinate meet here: window coordinates (what SDL reports pointer
// events in, and what ImGui lays out in), device pixels (what is drawn into; more
// than one per window coordinate on a HiDPI display) and patcher pixels (box
// rectangles).
#pragma once

#include <SDL.h>
#include <cairo.h>
#include <imgui.h>

#include <functional>
#include <memory>
#include <vector>

#include "host/embed.hpp"
#include "patcher/area_map.hpp"

namespace boxhost {

class Document;
class Canvas;

// A pointer event on the canvas.
struct PointerEvent {
  h_point at;        // patcher pixels
  int x = 0, y = 0;  // window coordinates
  int button = 0;    // SDL_BUTTON_LEFT, ...
  int clicks = 1;
  uint16_t mods = 0;  // SDL_Keymod
};

// What the canvas does with the pointer and keys. Every handler may change the
// patcher; the canvas repaints after each.
class CanvasTool {
 public:
  virtual ~CanvasTool() = default;
  virtual void press(Canvas &, const PointerEvent &) {}
  // Pointer movement; DX, DY are window coordinates moved (the pointer may be held
  // in place during a drag).
  virtual void motion(Canvas &, const PointerEvent &, double dx, double dy) {}
  virtual void release(Canvas &, const PointerEvent &) {}
  // A key the canvas got (nothing else wanted the keyboard); true when taken.
  virtual bool key(Canvas &, const SDL_KeyboardEvent &) { return false; }
  // Typed text (never sent while a chord modifier is held).
  virtual void text(Canvas &, const char *utf8) {}
  // The gesture in progress ends without its release: the window lost the pointer
  // or is closing.
  virtual void cancel(Canvas &) {}
  // Pointer movement while no gesture is in progress (the tool may change the cursor).
  virtual void hover(Canvas &, const PointerEvent &) {}
  // The pointer left the canvas (or the window) while no gesture was in progress.
  virtual void leave(Canvas &) {}
  // Before each paint: what to draw besides the patcher (the focused box's outline is
  // in already).
  virtual void decorate(Canvas &, host::View::PatcherPaint &) {}
  // After each paint: drawing of its own over the patcher, in patcher pixels.
  virtual void overlay(Canvas &, cairo_t *) {}
  // The area (patcher pixels) that overlay draws on now; empty when it draws nothing.
  // The canvas paints again where it was and where it is whenever it changes.
  virtual h_rect overlay_area(Canvas &) { return h_rect{0, 0, 0, 0}; }
  // Once a frame, before the canvas is drawn.
  virtual void tick(Canvas &) {}
  // Whether a gesture is in progress (the pointer belongs to the canvas until it ends).
  virtual bool busy() const { return false; }
};

// The host's modifier bits (MOD_*) of SDL's KMOD_* bits.
int64_t host_mods(uint16_t sdl_mods);
// The host's key code of a key that is not typed text (KEY_RETURN, ...), else 0.
int32_t host_key(SDL_Keycode key);
// The next code point of well-formed UTF-8 text (as SDL delivers it), moving P on; 0 at
// the end.
int32_t next_code_point(const char *&p);

// The run tool: boxes take the mouse (press, drag with drag-delta, release) and the
// keys of the box with keyboard focus, as the `mouse`, `focus` and `key` commands do.
std::unique_ptr<CanvasTool> make_run_tool();

class Canvas {
 public:
  // SCALE: device pixels per patcher pixel at 100% zoom.
  Canvas(Document &document, double scale);
  ~Canvas();
  Canvas(const Canvas &) = delete;
  Canvas &operator=(const Canvas &) = delete;

  host::Patcher &patcher();
  host::View &view();
  Document &document() { return document_; }
  SDL_Window *window() const { return window_; }

  void set_tool(std::unique_ptr<CanvasTool> tool);
  CanvasTool &tool() { return *tool_; }

  // Lays out and draws the canvas as a child window of SIZE (window coordinates) in
  // the current ImGui window, repainting the patcher first when anything changed.
  void draw(SDL_Renderer *renderer, SDL_Window *window, ImVec2 size);
  // Whether anything on the canvas may have to be painted again.
  bool needs_paint();
  // Between frames: paints what changed and copies it over the last frame through
  // RENDERER, so that a box that changes costs its own area and not a whole frame.
  // False when that cannot be done (the view moved or was resized, nothing was drawn
  // yet): the window draws a frame instead.
  bool present_changes(SDL_Renderer *renderer);
  // The parts of the window (device pixels) that the draws since the last call painted
  // again or moved: a frame that keeps the rest of the last one draws these again.
  std::vector<SDL_Rect> take_painted();
  // Everything is painted again at the next draw.
  void invalidate() { dirty_ = true; }
  // The area AREA (patcher pixels) is painted again at the next draw.
  void damage(const h_rect &area);

  // Pointer and key events from SDL that the window routes here.
  void handle(const SDL_Event &e);
  // Called on a right-button press with the box under the pointer (or null) and the
  // pointer's window coordinates.
  std::function<void(h_box *box, int x, int y)> context_menu;
  // Whether window coordinates (X, Y) are on the canvas (not under a menu or popup).
  bool under_pointer(int x, int y) const;
  // The pointer left the canvas or the window: what lit up under it goes dark.
  void pointer_left();

  // Zoom: a factor of the patcher pixel (1 is 100%), kept within 25% and 400%.
  double zoom() const { return zoom_; }
  // Sets the zoom, keeping the patcher point under window coordinates ABOUT in place
  // (the middle of the canvas when null).
  void set_zoom(double zoom, const ImVec2 *about = nullptr);
  void zoom_step(int steps);  // through the zoom levels, 100% among them
  static const std::vector<double> &zoom_levels();

  // Scrolls by DX, DY window coordinates.
  void scroll_by(double dx, double dy);
  // The patcher point at the canvas's top-left corner.
  h_point origin() const { return origin_; }
  // Window coordinates per patcher pixel.
  double window_per_patcher() const;
  // The patcher point under window coordinates (X, Y).
  h_point to_patcher(double x, double y) const;
  // The topmost box under patcher point PT (boxes made later lie on top), or null.
  h_box *box_at(h_point pt);
  // The extent of the patcher at 100% zoom, in window coordinates: the canvas size that
  // shows all of it.
  ImVec2 content_size();
  // What the patcher holds, in patcher pixels (View::patcher_extent, measured again
  // only when a box moved near its edge or boxes came or went).
  h_rect extent();
  // Where the pointer was last seen over the canvas (patcher pixels), if it is there.
  const h_point *pointer() const { return pointer_on_ ? &pointer_ : nullptr; }
  // The patcher point at the top-left corner of what the canvas shows.
  h_point visible_origin() const { return origin_; }
  // Window coordinates of patcher point PT.
  ImVec2 to_window(h_point pt) const;
  // The pointer's shape over the canvas (SDL_SYSTEM_CURSOR_*), until set again.
  void set_cursor(int system_cursor);

 private:
  std::vector<SDL_Rect> paint(SDL_Renderer *renderer, int device_w, int device_h);
  std::vector<SDL_Rect> paint_areas(const std::vector<h_rect> &areas);
  void collect_changes();
  void follow_patcher();

  Document &document_;
  std::unique_ptr<CanvasTool> tool_;
  double scale_;        // device pixels per patcher pixel at 100%
  double display_ = 1;  // device pixels per window coordinate
  double zoom_ = 1;
  h_point origin_ = {0, 0};
  host::Patcher *shown_ = nullptr;  // the patcher the origin belongs to
  SDL_Window *window_ = nullptr;

  // Where the canvas was laid out last (window coordinates), and the scroll ImGui was
  // asked for then.
  ImVec2 inner_min_ = {0, 0}, inner_max_ = {0, 0};
  ImVec2 asked_scroll_ = {-1, -1};
  bool hovered_ = false;

  h_point pointer_ = {0, 0};
  bool pointer_on_ = false;
  int last_x_ = 0, last_y_ = 0;  // the pointer at the last press or motion (window)
  int cursor_ = SDL_SYSTEM_CURSOR_ARROW;
  SDL_Cursor *cursors_[SDL_NUM_SYSTEM_CURSORS] = {};

  // The picture: a Cairo surface kept between frames, painted again only where
  // something changed, and the texture it is copied into.
  SDL_Texture *texture_ = nullptr;
  SDL_Renderer *renderer_ = nullptr;  // the one that made the texture
  cairo_surface_t *surface_ = nullptr;
  int texture_w_ = 0, texture_h_ = 0;
  h_point painted_origin_ = {0, 0};
  std::vector<SDL_Rect> painted_;  // window device pixels painted since take_painted
  ImVec2 drawn_at_ = {-1, -1};     // inner_min_ at the last draw
  double painted_zoom_ = 0;
  bool dirty_ = true;           // everything is painted again
  std::vector<h_rect> damage_;  // patcher areas painted again
  // Where the boxes and cords lie, each box's rectangle as last placed: a box that moves
  // is painted away from there, and an area painted looks only at what lies in it.
  AreaMap map_;
  h_rect extent_ = {0, 0, 0, 0};
  bool extent_stale_ = true;
  // What was drawn besides the patcher at the last paint: a change is painted again.
  std::vector<h_box *> outlined_;
  std::vector<host::Patcher::Cord> selected_cords_;
  double grid_ = 0;
  h_rect overlay_ = {0, 0, 0, 0};
};

}  // namespace boxhost
