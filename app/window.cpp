// The interactive window of boxhost: an SDL2 window over the patcher's current view.
// Each frame is painted by the host into a Cairo image and copied to the window; the
// latest outlet lines are drawn in a strip at the bottom. Mouse and keyboard events
// become the view's gestures, focus changes and keystrokes.
//
// Sections: geometry (window, device and patcher pixels); the strip; SDL resources; the
// window; painting; input (mouse gestures, keys); the loop.
#include "window.hpp"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <utility>

namespace {

// ---- Geometry ---------------------------------------------------------------------
// Three kinds of pixel meet here: window coordinates (what SDL reports mouse events
// in), device pixels (what is drawn into) and patcher pixels (box rectangles). On a
// HiDPI display a window coordinate covers several device pixels; the scale override
// magnifies the patcher further.

constexpr double kStripLineHeight = 16;  // patcher pixels per strip line
constexpr double kStripPadding = 4;
constexpr double kFontSize = 12;
constexpr int kMinWidth = 320;  // patcher pixels of the first window size
constexpr int kMinHeight = 160;
constexpr double kContentMargin = 20;
constexpr uint32_t kIdleRedrawMs = 100;  // repaint at least this often (deferred tasks)

struct Geometry {
  int window_w = 0, window_h = 0;  // window coordinates
  int device_w = 0, device_h = 0;  // pixels of the frame
  double scale = 1;                // device pixels per patcher pixel
  double per_window = 1;           // patcher pixels per window coordinate

  double width() const { return device_w / scale; }  // patcher pixels
  double height() const { return device_h / scale; }
};

// The device scale asked for: the options', else $BOXHOST_WINDOW_SCALE, else 0 (the
// display's own).
double wanted_scale(const WindowOptions &opts) {
  if (opts.scale > 0) return opts.scale;
  const char *env = std::getenv("BOXHOST_WINDOW_SCALE");
  if (!env || !*env) return 0;
  char *end = nullptr;
  const double s = std::strtod(env, &end);
  return *end == 0 && s >= 0.25 && s <= 8 ? s : 0;
}

double strip_height(int lines) {
  return 2 * kStripPadding + lines * kStripLineHeight;
}

// The bottom-right corner of everything in the view, so that the first window shows
// every box.
h_point content_extent(host::Patcher &patcher) {
  h_point extent = {0, 0};
  host::View &view = patcher.current_view();
  for (const auto &[id, box] : patcher.boxes()) {
    const h_rect r = view.rect(box);
    extent.x = std::max(extent.x, r.x + r.width);
    extent.y = std::max(extent.y, r.y + r.height);
  }
  return extent;
}

int clamp_to_int(double v, int lo, int hi) {
  if (!(v >= lo)) return lo;  // also NaN
  if (v >= hi) return hi;
  return static_cast<int>(v);
}

// ---- The strip ----------------------------------------------------------------------

// Cairo's text calls need valid UTF-8; outlet lines carry whatever bytes the symbols
// held, so every byte that does not start a well-formed sequence becomes '?'.
std::string valid_utf8(const std::string &s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    // Sequence length and the least code point that needs it (shorter forms are
    // overlong and refused).
    size_t n = 0;
    uint32_t min = 0;
    if (c < 0x80) {
      n = 1;
    } else if ((c & 0xE0) == 0xC0) {
      n = 2;
      min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      n = 3;
      min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      n = 4;
      min = 0x10000;
    }
    bool ok = n > 0 && i + n <= s.size();
    uint32_t cp = 0;
    if (ok) cp = n == 1 ? c : (c & (0x3Fu >> (n - 1)));
    for (size_t k = 1; ok && k < n; k++) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      ok = (cc & 0xC0) == 0x80;
      cp = (cp << 6) | (cc & 0x3Fu);
    }
    if (ok && n > 1) ok = cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    if (ok && c >= 0x20 && c != 0x7F) {
      out.append(s, i, n);
      i += n;
    } else {
      out.push_back(c < 0x80 ? ' ' : '?');  // control characters show as blanks
      i += ok ? n : 1;
    }
  }
  return out;
}

// The latest lines, oldest first.
class Strip {
 public:
  explicit Strip(int lines) : lines_(std::clamp(lines, 1, 50)) {}
  void add(const std::string &line) {
    text_.push_back(valid_utf8(line));
    while (text_.size() > static_cast<size_t>(lines_)) text_.pop_front();
  }
  int lines() const { return lines_; }
  const std::deque<std::string> &text() const { return text_; }

 private:
  int lines_;
  std::deque<std::string> text_;
};

// ---- SDL resources --------------------------------------------------------------------

struct SdlDeleter {
  void operator()(SDL_Window *w) const { SDL_DestroyWindow(w); }
  void operator()(SDL_Renderer *r) const { SDL_DestroyRenderer(r); }
  void operator()(SDL_Texture *t) const { SDL_DestroyTexture(t); }
};
struct CairoDeleter {
  void operator()(cairo_surface_t *s) const { cairo_surface_destroy(s); }
};
using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter>;
using SurfacePtr = std::unique_ptr<cairo_surface_t, CairoDeleter>;

// SDL's video around the window's life. SDL falls back on drivers that show nothing
// ("offscreen", "dummy") when there is no display; a window there would wait for a
// user who cannot see it, so they count only when SDL_VIDEODRIVER asks for them.
class SdlVideo {
 public:
  SdlVideo() {
    const char *asked = std::getenv("SDL_VIDEODRIVER");
    const bool asked_for_one = asked && *asked;
#ifdef __linux__
    if (!asked_for_one && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
      error_ = "no display (DISPLAY is not set)";
      return;
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error_ = SDL_GetError();
      return;
    }
    ok_ = true;
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!asked_for_one && (driver == "offscreen" || driver == "dummy")) {
      error_ = "no display (SDL found only its " + driver + " driver)";
    }
  }
  ~SdlVideo() {
    if (ok_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  bool ok() const {
    return error_.empty();
  }
  const std::string &error() const {
    return error_;
  }

 private:
  bool ok_ = false;  // the subsystem is up and must be shut down
  std::string error_;
};

// Installs the window's handler in boxhost's outlet hook and removes it again.
class HookGuard {
 public:
  HookGuard(OutletHook *hook, OutletHook handler) : hook_(hook) {
    if (hook_) *hook_ = std::move(handler);
  }
  ~HookGuard() {
    if (hook_) *hook_ = nullptr;
  }
  HookGuard(const HookGuard &) = delete;
  HookGuard &operator=(const HookGuard &) = delete;

 private:
  OutletHook *hook_;
};

int64_t host_mods(SDL_Keymod m) {
  int64_t mods = 0;
  if (m & KMOD_GUI) mods |= MOD_CMD;
  if (m & KMOD_SHIFT) mods |= MOD_SHIFT;
  if (m & KMOD_CTRL) mods |= MOD_CTRL;
  if (m & KMOD_ALT) mods |= MOD_ALT;
  return mods;
}

// The host's key code for the keys that are not typed text (their character is 0, as
// in boxhost's `key` command); 0 for every other key.
int32_t host_key(SDL_Keycode k) {
  static const std::pair<SDL_Keycode, int32_t> table[] = {
      {SDLK_ESCAPE, KEY_ESC},       {SDLK_RETURN, KEY_RETURN},       {SDLK_KP_ENTER, KEY_RETURN},
      {SDLK_TAB, KEY_TAB},          {SDLK_BACKSPACE, KEY_BACKSPACE}, {SDLK_DELETE, KEY_DELETE},
      {SDLK_UP, KEY_UPARROW},       {SDLK_DOWN, KEY_DOWNARROW},      {SDLK_LEFT, KEY_LEFTARROW},
      {SDLK_RIGHT, KEY_RIGHTARROW}, {SDLK_HOME, KEY_HOME},           {SDLK_END, KEY_END},
  };
  for (const auto &[sdl, code] : table) {
    if (sdl == k) return code;
  }
  return 0;
}

// Decodes the next code point of the UTF-8 text SDL delivers (SDL hands over only
// well-formed text); 0 at the end.
int32_t next_code_point(const char *&p) {
  const auto c = static_cast<unsigned char>(*p);
  if (c == 0) return 0;
  int n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : 3;
  uint32_t cp = n == 0 ? c : (c & (0x3Fu >> n));
  p++;
  for (; n > 0 && (static_cast<unsigned char>(*p) & 0xC0) == 0x80; n--, p++) {
    cp = (cp << 6) | (static_cast<unsigned char>(*p) & 0x3Fu);
  }
  return static_cast<int32_t>(cp);
}

// ---- The window -------------------------------------------------------------------------

class Window {
 public:
  Window(host::Patcher &patcher, const WindowOptions &opts, std::ostream &log)
      : patcher_(patcher),
        opts_(opts),
        log_(log),
        strip_(opts.strip_lines),
        scale_(wanted_scale(opts)) {}

  int run();

 private:
  bool open();
  Geometry geometry() const;
  h_point to_patcher(const Geometry &g, int x, int y) const;
  h_box *box_at(h_point pt);

  void paint();
  void paint_strip(cairo_t *cr, const Geometry &g);

  void handle(const SDL_Event &e);
  void press(const SDL_MouseButtonEvent &b);
  void motion(const SDL_MouseMotionEvent &m);
  void release();
  void keydown(const SDL_KeyboardEvent &k);
  void text(const char *utf8);
  void save();
  void close();
  void destroy();

  host::View &view() { return patcher_.current_view(); }

  host::Patcher &patcher_;
  const WindowOptions &opts_;
  std::ostream &log_;
  Strip strip_;
  double scale_;  // device pixels per patcher pixel asked for; 0 follows the display

  WindowPtr window_;
  RendererPtr renderer_;
  TexturePtr texture_;
  int texture_w_ = 0, texture_h_ = 0;

  // The mouse gesture in progress: the box pressed, where in it, and where the
  // pointer was (window coordinates) so that it can be put back after a drag.
  h_box *pressed_ = nullptr;
  h_point press_point_ = {0, 0};
  int press_x_ = 0, press_y_ = 0;
  bool holding_pointer_ = false;

  bool dirty_ = true;
  bool quit_ = false;
};

bool Window::open() {
  const h_point extent = content_extent(patcher_);
  const double strip = strip_height(strip_.lines());
  const int w = clamp_to_int(std::ceil(extent.x + kContentMargin), kMinWidth, 4096);
  const int h = clamp_to_int(std::ceil(extent.y + kContentMargin + strip), kMinHeight, 4096);
  std::string title = "boxhost";
  if (!opts_.file.empty()) title += ": " + opts_.file;

  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // Frames are drawn on the CPU; without this SDL would copy them to the window
  // through an OpenGL renderer, which needs a GPU or a GL emulation.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  window_.reset(
      SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN));
  if (!window_) return false;
  renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
  if (!renderer_) return false;

  // With a scale of its own the window is resized, before it shows, so that it holds
  // the same patcher pixels.
  const Geometry g = geometry();
  if (scale_ > 0 && std::abs(g.per_window - 1) > 1e-9) {
    SDL_SetWindowSize(window_.get(), clamp_to_int(std::ceil(w / g.per_window), 1, 16384),
                      clamp_to_int(std::ceil(h / g.per_window), 1, 16384));
    SDL_SetWindowPosition(window_.get(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  SDL_ShowWindow(window_.get());
  SDL_StartTextInput();
  return true;
}

Geometry Window::geometry() const {
  Geometry g;
  SDL_GetWindowSize(window_.get(), &g.window_w, &g.window_h);
  if (SDL_GetRendererOutputSize(renderer_.get(), &g.device_w, &g.device_h) != 0) {
    g.device_w = g.window_w;
    g.device_h = g.window_h;
  }
  const double display = g.window_w > 0 ? static_cast<double>(g.device_w) / g.window_w : 1.0;
  g.scale = scale_ > 0 ? scale_ : (display > 0 ? display : 1.0);
  g.per_window = display / g.scale;
  return g;
}

h_point Window::to_patcher(const Geometry &g, int x, int y) const {
  return {x * g.per_window, y * g.per_window};
}

// The topmost box under PT (boxes made later lie on top), or null; the strip hides
// whatever lies under it.
h_box *Window::box_at(h_point pt) {
  const Geometry g = geometry();
  if (pt.y >= g.height() - strip_height(strip_.lines())) return nullptr;
  const auto boxes = patcher_.boxes();
  for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
    const h_rect r = view().rect(it->second);
    if (pt.x >= r.x && pt.x < r.x + r.width && pt.y >= r.y && pt.y < r.y + r.height) {
      return it->second;
    }
  }
  return nullptr;
}

// ---- Painting ---------------------------------------------------------------------------

void Window::paint_strip(cairo_t *cr, const Geometry &g) {
  const double h = strip_height(strip_.lines());
  const double top = g.height() - h;
  cairo_save(cr);
  cairo_scale(cr, g.scale, g.scale);
  cairo_rectangle(cr, 0, top, g.width(), h);
  cairo_set_source_rgb(cr, 0.16, 0.17, 0.19);
  cairo_fill(cr);
  cairo_rectangle(cr, 0, top, g.width(), 1);
  cairo_set_source_rgb(cr, 0.35, 0.36, 0.4);
  cairo_fill(cr);

  cairo_rectangle(cr, 0, top, g.width(), h);
  cairo_clip(cr);
  cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, kFontSize);
  cairo_set_source_rgb(cr, 0.86, 0.87, 0.9);
  // Newest line at the bottom.
  double y = g.height() - kStripPadding - 4;
  const auto &lines = strip_.text();
  for (auto it = lines.rbegin(); it != lines.rend(); ++it, y -= kStripLineHeight) {
    cairo_move_to(cr, 6, y);
    cairo_show_text(cr, it->c_str());
  }
  cairo_restore(cr);
}

void Window::paint() {
  const Geometry g = geometry();
  if (g.device_w <= 0 || g.device_h <= 0) return;
  if (!texture_ || texture_w_ != g.device_w || texture_h_ != g.device_h) {
    texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, g.device_w, g.device_h));
    if (!texture_) return;
    texture_w_ = g.device_w;
    texture_h_ = g.device_h;
  }

  // Cairo's ARGB32 and SDL's ARGB8888 are the same native-endian 32-bit pixels.
  SurfacePtr frame(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, g.device_w, g.device_h));
  if (cairo_surface_status(frame.get()) != CAIRO_STATUS_SUCCESS) return;
  cairo_t *cr = cairo_create(frame.get());
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);

  const double area_h = g.height() - strip_height(strip_.lines());
  if (area_h >= 1) {
    SurfacePtr picture(view().paint_patcher(g.scale, clamp_to_int(std::ceil(g.width()), 1, 16384),
                                            clamp_to_int(std::ceil(area_h), 1, 16384)));
    if (picture && cairo_surface_status(picture.get()) == CAIRO_STATUS_SUCCESS) {
      cairo_rectangle(cr, 0, 0, g.device_w, area_h * g.scale);
      cairo_clip(cr);
      cairo_set_source_surface(cr, picture.get(), 0, 0);
      cairo_paint(cr);
      cairo_reset_clip(cr);
    }
  }
  paint_strip(cr, g);
  cairo_destroy(cr);
  cairo_surface_flush(frame.get());

  SDL_UpdateTexture(texture_.get(), nullptr, cairo_image_surface_get_data(frame.get()),
                    cairo_image_surface_get_stride(frame.get()));
  SDL_RenderClear(renderer_.get());
  SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr);
  SDL_RenderPresent(renderer_.get());
  dirty_ = false;
}

// ---- Input --------------------------------------------------------------------------------

void Window::press(const SDL_MouseButtonEvent &b) {
  if (b.button != SDL_BUTTON_LEFT || pressed_) return;
  const Geometry g = geometry();
  const h_point pt = to_patcher(g, b.x, b.y);
  h_box *box = box_at(pt);
  // A click gives the box keyboard focus, one on empty space takes it away (and
  // either ends an edit in another box).
  if (view().focused() != box) view().focus(box);
  if (!box) return;
  const h_rect r = view().rect(box);
  pressed_ = box;
  press_point_ = {pt.x - r.x, pt.y - r.y};
  press_x_ = b.x;
  press_y_ = b.y;
  view().mouse_down(box, press_point_, host_mods(SDL_GetModState()));
  // Drag-delta mode: the pointer disappears and stays put; only movement counts.
  if (host::box_dragdelta(box) && SDL_SetRelativeMouseMode(SDL_TRUE) == 0) {
    holding_pointer_ = true;
  }
}

void Window::motion(const SDL_MouseMotionEvent &m) {
  if (!pressed_ || !holding_pointer_) return;
  if (m.xrel == 0 && m.yrel == 0) return;
  const Geometry g = geometry();
  const h_point delta = {m.xrel * g.per_window, m.yrel * g.per_window};
  view().mouse_drag(pressed_, delta, host_mods(SDL_GetModState()));
}

void Window::release() {
  if (!pressed_) return;
  h_box *box = pressed_;
  pressed_ = nullptr;
  if (holding_pointer_) {
    SDL_SetRelativeMouseMode(SDL_FALSE);
    SDL_WarpMouseInWindow(window_.get(), press_x_, press_y_);
    holding_pointer_ = false;
  }
  view().mouse_up(box, press_point_, host_mods(SDL_GetModState()));
}

void Window::keydown(const SDL_KeyboardEvent &k) {
  const SDL_Keymod m = static_cast<SDL_Keymod>(k.keysym.mod);
  const bool command = (m & (KMOD_CTRL | KMOD_GUI)) && !(m & KMOD_ALT);
  if (command && k.keysym.sym == SDLK_s) {
    if (!k.repeat) save();
    return;
  }
  if (command && k.keysym.sym == SDLK_q) {
    quit_ = true;
    return;
  }
  const int32_t code = host_key(k.keysym.sym);
  if (code == 0) return;  // typed characters come as text
  h_box *box = view().focused();
  if (box) view().key(box, code, static_cast<int32_t>(host_mods(m)), 0);
}

void Window::text(const char *utf8) {
  h_box *box = view().focused();
  if (!box) return;
  const auto mods = static_cast<int32_t>(host_mods(SDL_GetModState()));
  for (int32_t ch = next_code_point(utf8); ch != 0; ch = next_code_point(utf8)) {
    // The box may lose focus on the way (Tab in its own key handling, say).
    if (view().focused() != box) return;
    view().key(box, ch, mods, ch);  // a typed character is its own key code
  }
}

void Window::save() {
  if (opts_.file.empty() || !opts_.save) {
    strip_.add("nothing to save to: open a patcher file first");
    return;
  }
  std::string error;
  if (opts_.save(error)) {
    strip_.add("saved " + opts_.file);
    log_ << "saved " << opts_.file << std::endl;
  } else {
    strip_.add("cannot save: " + error);
    log_ << "boxhost: window: " << error << std::endl;
  }
}

void Window::handle(const SDL_Event &e) {
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
      // A gesture whose release went elsewhere ends with the window's focus.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) release();
      break;
    case SDL_MOUSEBUTTONDOWN:
      press(e.button);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT) release();
      break;
    case SDL_MOUSEMOTION:
      motion(e.motion);
      break;
    case SDL_KEYDOWN:
      keydown(e.key);
      break;
    case SDL_TEXTINPUT:
      text(e.text.text);
      break;
    default:
      return;  // nothing changed
  }
  dirty_ = true;
}

// Ends what the user left open: a gesture gets its release, and an edit commits as
// it does when focus moves away.
void Window::close() {
  release();
  if (view().focused()) view().focus(nullptr);
}

// SDL's objects go before SDL's video does.
void Window::destroy() {
  texture_.reset();
  renderer_.reset();
  window_.reset();
}

// ---- The loop -------------------------------------------------------------------------------

int Window::run() {
  SdlVideo video;
  if (!video.ok()) {
    log_ << "boxhost: window: " << video.error() << std::endl;
    return 1;
  }
  if (!open()) {
    log_ << "boxhost: window: " << SDL_GetError() << std::endl;
    destroy();
    return 1;
  }
  HookGuard hook(opts_.outlet_hook, [this](const std::string &line) {
    strip_.add(line);
    dirty_ = true;
  });

  uint32_t last_paint = 0;
  while (!quit_) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 16)) {
      handle(e);
      while (!quit_ && SDL_PollEvent(&e)) handle(e);
    }
    if (quit_) break;
    host::service_tasks();
    const uint32_t now = SDL_GetTicks();
    if (dirty_ || now - last_paint >= kIdleRedrawMs) {
      paint();
      last_paint = now;
    }
  }
  close();
  destroy();
  return 0;
}

}  // namespace

int run_window(host::Patcher &patcher, const WindowOptions &opts, std::ostream &log) {
  Window window(patcher, opts, log);
  return window.run();
}
