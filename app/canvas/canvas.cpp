// The canvas: its geometry (origin, zoom, the display's scale), the scroll region
// that ImGui's scroll bars show, painting through the host into an SDL texture, the
// routing of pointer and key events to the tool, and the run tool.
//
// The canvas keeps its own scroll position (the patcher point at its top-left corner)
// and tells ImGui where its scroll bars stand; a scroll bar the user moved is read
// back the next frame. So the picture never lags a frame behind a wheel or a zoom.
#include "canvas/canvas.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "canvas/imgui_internals.hpp"
#include "patcher/document.hpp"
#include "patcher/rects.hpp"

namespace boxhost {

namespace {

constexpr double kMinZoom = 0.25, kMaxZoom = 4;
constexpr double kWheelStep = 48;   // window coordinates per wheel notch
constexpr double kArrowStep = 40;   // window coordinates per arrow key
constexpr double kWheelZoom = 1.1;  // zoom factor per notch with Ctrl held

// A copy of the patcher's background colour for the canvas's own margins.
constexpr ImU32 kBackground = IM_COL32(237, 237, 235, 255);

}  // namespace

int64_t host_mods(uint16_t m) {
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

namespace {

// ---- The run tool ---------------------------------------------------------------------

class RunTool : public CanvasTool {
 public:
  void press(Canvas &c, const PointerEvent &e) override;
  void motion(Canvas &c, const PointerEvent &e, double dx, double dy) override;
  void release(Canvas &c, const PointerEvent &e) override;
  bool key(Canvas &c, const SDL_KeyboardEvent &k) override;
  void text(Canvas &c, const char *utf8) override;
  void cancel(Canvas &c) override { end_gesture(c, SDL_GetModState()); }
  bool busy() const override { return pressed_ != nullptr; }

 private:
  // The box pressed, if it is still in the patcher (a console command may free it).
  h_box *pressed(Canvas &c) {
    if (pressed_ && !c.patcher().id_of(pressed_)) pressed_ = nullptr;
    return pressed_;
  }
  void end_gesture(Canvas &c, uint16_t mods);

  // The gesture in progress: the box pressed, where in it, and where the pointer was
  // (window coordinates) so that it can be put back after a drag.
  h_box *pressed_ = nullptr;
  h_point press_point_ = {0, 0};
  int press_x_ = 0, press_y_ = 0;
  bool holding_pointer_ = false;
};

void RunTool::press(Canvas &c, const PointerEvent &e) {
  if (e.button != SDL_BUTTON_LEFT || pressed(c)) return;
  host::View &view = c.view();
  h_box *box = c.box_at(e.at);
  // A click gives the box keyboard focus, one on empty space or on a box that takes no
  // keys (a message) takes it away (and either ends an edit in another box).
  h_box *keys = box && host::box_takes_focus(box) ? box : nullptr;
  if (view.focused() != keys) view.focus(keys);
  if (!box || !c.patcher().id_of(box)) return;
  const h_rect r = view.rect(box);
  pressed_ = box;
  press_point_ = {e.at.x - r.x, e.at.y - r.y};
  press_x_ = e.x;
  press_y_ = e.y;
  view.mouse_down(box, press_point_, host_mods(e.mods));
  // Drag-delta mode: the pointer disappears and only its movement counts; it comes back
  // where it was pressed. The movement is read from the positions the events carry, as
  // every pointer reports them (a tablet or a remote desktop reports no motion of its
  // own, and a relative mode does not work for such devices).
  if (pressed(c) && host::box_dragdelta(box)) {
    SDL_ShowCursor(SDL_DISABLE);
    holding_pointer_ = true;
  }
}

void RunTool::motion(Canvas &c, const PointerEvent &e, double dx, double dy) {
  h_box *box = pressed(c);
  if (!box || !holding_pointer_ || (dx == 0 && dy == 0)) return;
  const double k = c.window_per_patcher();
  c.view().mouse_drag(box, h_point{dx / k, dy / k}, host_mods(e.mods));
}

void RunTool::release(Canvas &c, const PointerEvent &e) {
  if (e.button == SDL_BUTTON_LEFT) end_gesture(c, e.mods);
}

void RunTool::end_gesture(Canvas &c, uint16_t mods) {
  if (holding_pointer_) {
    if (c.window()) SDL_WarpMouseInWindow(c.window(), press_x_, press_y_);
    SDL_ShowCursor(SDL_ENABLE);
    holding_pointer_ = false;
  }
  h_box *box = pressed(c);
  pressed_ = nullptr;
  if (box) c.view().mouse_up(box, press_point_, host_mods(mods));
}

bool RunTool::key(Canvas &c, const SDL_KeyboardEvent &k) {
  h_box *box = c.view().focused();
  if (!box) return false;
  const int32_t code = host_key(k.keysym.sym);
  // Typed characters come as text; a chord with a character key is nobody's.
  if (code != 0) c.view().key(box, code, static_cast<int32_t>(host_mods(k.keysym.mod)), 0);
  return true;
}

void RunTool::text(Canvas &c, const char *utf8) {
  host::View &view = c.view();
  h_box *box = view.focused();
  if (!box) return;
  const auto mods = static_cast<int32_t>(host_mods(SDL_GetModState()));
  for (int32_t ch = next_code_point(utf8); ch != 0; ch = next_code_point(utf8)) {
    // The box may lose focus on the way (Tab in its own key handling, say).
    if (view.focused() != box) return;
    view.key(box, ch, mods, ch);  // a typed character is its own key code
  }
}

}  // namespace

std::unique_ptr<CanvasTool> make_run_tool() {
  return std::make_unique<RunTool>();
}

// ---- Geometry ---------------------------------------------------------------------------

Canvas::Canvas(Document &document, double scale)
    : document_(document), tool_(make_run_tool()), scale_(scale > 0 ? scale : 1) {}

Canvas::~Canvas() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (surface_) cairo_surface_destroy(surface_);
  for (SDL_Cursor *c : cursors_)
    if (c) SDL_FreeCursor(c);
}

void Canvas::set_cursor(int system_cursor) {
  if (system_cursor < 0 || system_cursor >= SDL_NUM_SYSTEM_CURSORS || system_cursor == cursor_)
    return;
  cursor_ = system_cursor;
  SDL_Cursor *&c = cursors_[system_cursor];
  if (!c) c = SDL_CreateSystemCursor(static_cast<SDL_SystemCursor>(system_cursor));
  if (c) SDL_SetCursor(c);
}

ImVec2 Canvas::to_window(h_point pt) const {
  const double k = window_per_patcher();
  return ImVec2(static_cast<float>(inner_min_.x + (pt.x - origin_.x) * k),
                static_cast<float>(inner_min_.y + (pt.y - origin_.y) * k));
}

host::Patcher &Canvas::patcher() {
  return document_.patcher();
}

host::View &Canvas::view() {
  return document_.patcher().current_view();
}

void Canvas::set_tool(std::unique_ptr<CanvasTool> tool) {
  if (tool_) tool_->cancel(*this);
  tool_ = tool ? std::move(tool) : make_run_tool();
  set_cursor(SDL_SYSTEM_CURSOR_ARROW);
  dirty_ = true;
}

const std::vector<double> &Canvas::zoom_levels() {
  static const std::vector<double> levels = {0.25, 1.0 / 3, 0.5, 2.0 / 3, 0.8, 1,
                                             1.25, 1.5,     2,   2.5,     3,   4};
  return levels;
}

double Canvas::window_per_patcher() const {
  return scale_ * zoom_ / display_;
}

h_point Canvas::to_patcher(double x, double y) const {
  const double k = window_per_patcher();
  return {origin_.x + (x - inner_min_.x) / k, origin_.y + (y - inner_min_.y) / k};
}

// A patcher opened since the last frame starts at its own top-left corner.
void Canvas::follow_patcher() {
  if (shown_ == &patcher()) return;
  if (shown_ && tool_) tool_->cancel(*this);
  shown_ = &patcher();
  map_.clear();
  outlined_.clear();
  selected_cords_.clear();
  extent_stale_ = true;
  const h_rect all = extent();
  origin_ = {all.x, all.y};
  dirty_ = true;
}

void Canvas::set_zoom(double zoom, const ImVec2 *about) {
  zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  if (!std::isfinite(zoom) || zoom == zoom_) return;
  const ImVec2 middle((inner_min_.x + inner_max_.x) / 2, (inner_min_.y + inner_max_.y) / 2);
  const ImVec2 at = about ? *about : middle;
  const h_point fixed = to_patcher(at.x, at.y);
  zoom_ = zoom;
  const double k = window_per_patcher();
  origin_ = {fixed.x - (at.x - inner_min_.x) / k, fixed.y - (at.y - inner_min_.y) / k};
  // Whole device pixels, so that lines stay crisp.
  const double d = scale_ * zoom_;
  origin_ = {std::round(origin_.x * d) / d, std::round(origin_.y * d) / d};
  dirty_ = true;
}

void Canvas::zoom_step(int steps) {
  const std::vector<double> &levels = zoom_levels();
  // The level nearest to the zoom, then STEPS levels on.
  size_t at = 0;
  for (size_t i = 0; i < levels.size(); ++i)
    if (std::abs(levels[i] - zoom_) < std::abs(levels[at] - zoom_)) at = i;
  const auto next = std::clamp<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(at) + steps, 0,
                                               static_cast<std::ptrdiff_t>(levels.size()) - 1);
  set_zoom(levels[static_cast<size_t>(next)]);
}

void Canvas::scroll_by(double dx, double dy) {
  const double k = window_per_patcher();
  const double d = scale_ * zoom_;
  const double w = (inner_max_.x - inner_min_.x) / k, h = (inner_max_.y - inner_min_.y) / k;
  const h_rect extent = this->extent();
  // Scrolling stays within the extent of what there is to see, and never goes further
  // out than the view already is.
  const auto move = [d](double at, double by, double lo, double span, double shown) {
    const double low = std::min(lo, at);
    const double high = std::max({lo + span - shown, at, low});
    return std::round(std::clamp(at + by, low, high) * d) / d;
  };
  origin_.x = move(origin_.x, dx / k, extent.x, extent.width, w);
  origin_.y = move(origin_.y, dy / k, extent.y, extent.height, h);
  dirty_ = true;
}

ImVec2 Canvas::content_size() {
  const h_rect extent = this->extent();
  const auto k = static_cast<float>(scale_ / display_);
  return ImVec2(static_cast<float>(extent.width) * k, static_cast<float>(extent.height) * k);
}

h_box *Canvas::box_at(h_point pt) {
  const auto boxes = patcher().boxes();
  for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
    const h_rect r = view().rect(it->second);
    if (pt.x >= r.x && pt.x < r.x + r.width && pt.y >= r.y && pt.y < r.y + r.height)
      return it->second;
  }
  return nullptr;
}

void Canvas::pointer_left() {
  pointer_on_ = false;
  set_cursor(SDL_SYSTEM_CURSOR_ARROW);
  if (!tool_->busy()) tool_->leave(*this);
}

bool Canvas::under_pointer(int x, int y) const {
  return hovered_ && x >= inner_min_.x && x < inner_max_.x && y >= inner_min_.y && y < inner_max_.y;
}

// ---- Drawing ------------------------------------------------------------------------------

namespace {

bool empty(const h_rect &r) {
  return !(r.width > 0 && r.height > 0);
}

h_rect unite(const h_rect &a, const h_rect &b) {
  if (empty(a)) return b;
  if (empty(b)) return a;
  const double x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const double x1 = std::max(a.x + a.width, b.x + b.width);
  const double y1 = std::max(a.y + a.height, b.y + b.height);
  return h_rect{x0, y0, x1 - x0, y1 - y0};
}

h_rect meet(const h_rect &a, const h_rect &b) {
  const double x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const double x1 = std::min(a.x + a.width, b.x + b.width);
  const double y1 = std::min(a.y + a.height, b.y + b.height);
  if (x1 <= x0 || y1 <= y0) return h_rect{0, 0, 0, 0};
  return h_rect{x0, y0, x1 - x0, y1 - y0};
}

bool same_cord(const host::Patcher::Cord &a, const host::Patcher::Cord &b) {
  return a.from == b.from && a.outlet == b.outlet && a.to == b.to && a.inlet == b.inlet;
}

// The area a cord between A's outlet and B's inlet can take, for boxes at rectangles A
// and B: the marks lie along the boxes' edges, and the line is 1.5 pixels wide.
h_rect cord_area(const h_rect &a, const h_rect &b) {
  const h_point from{a.x, a.y + a.height + 1};
  const h_point to{b.x, b.y - 1};
  const double x0 = std::min(from.x, to.x) - 2, y0 = std::min(from.y, to.y) - 2;
  const double x1 = std::max(from.x + a.width, to.x + b.width) + 2;
  const double y1 = std::max(from.y, to.y) + 2;
  return h_rect{x0, y0, x1 - x0, y1 - y0};
}

// Areas to paint again, overlapping or close ones joined, so that what lies between two
// changes far apart is not painted for nothing.
std::vector<h_rect> joined(std::vector<h_rect> areas) {
  constexpr size_t kMostAreas = 32;
  bool again = true;
  while (again) {
    again = false;
    for (size_t i = 0; i < areas.size() && !again; ++i) {
      for (size_t j = i + 1; j < areas.size(); ++j) {
        const h_rect u = unite(areas[i], areas[j]);
        const double apart = areas[i].width * areas[i].height + areas[j].width * areas[j].height;
        if (u.width * u.height <= 1.5 * apart || areas.size() > kMostAreas) {
          areas[i] = u;
          areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
          again = true;
          break;
        }
      }
    }
  }
  return areas;
}

}  // namespace

void Canvas::damage(const h_rect &area) {
  if (!empty(area)) damage_.push_back(area);
}

h_rect Canvas::extent() {
  if (extent_stale_) {
    extent_ = view().patcher_extent();
    extent_stale_ = false;
  }
  return extent_;
}

// What changed since the last look: the boxes the host lists (where each was and where
// it is, with its cords when it moved), the outlines and selected cords the tool asks
// for, and the tool's own drawing.
void Canvas::collect_changes() {
  follow_patcher();
  host::Patcher &p = patcher();
  host::View &v = view();
  host::Patcher::Changes changes = p.take_changes();
  if (changes.layout) {
    dirty_ = true;
    extent_stale_ = true;
  }
  // Where each changed box was, first, so that a cord between two boxes that both moved
  // is painted away from where both were.
  std::unordered_map<const h_box *, h_rect> was;
  for (h_box *box : changes.boxes)
    if (const h_rect *r = map_.rect_of(box)) was.emplace(box, *r);
  const auto old_rect = [&](h_box *box) {
    auto it = was.find(box);
    return it != was.end() ? it->second : v.rect(box);
  };
  // A box that moves near the extent's edge, or out of it, changes it.
  const h_rect inside{extent_.x + 12, extent_.y + 12, extent_.width - 24, extent_.height - 24};
  for (h_box *box : changes.boxes) {
    const h_rect now = v.rect(box);
    const h_rect area = v.footprint(box, now);
    damage(area);
    if (!same_rect(unite(inside, area), inside)) extent_stale_ = true;
    auto it = was.find(box);
    if (it == was.end() || same_rect(it->second, now)) continue;
    const h_rect before = v.footprint(box, it->second);
    damage(before);
    if (!same_rect(unite(inside, before), inside)) extent_stale_ = true;
    for (const host::Patcher::Cord &c : p.cords_of(box)) {
      damage(cord_area(old_rect(c.from), old_rect(c.to)));
      damage(cord_area(v.rect(c.from), v.rect(c.to)));
    }
  }
  // The map of where things lie follows: built again when boxes or cords came or went
  // (or for another view), else told of each box that changed.
  bool rebuild = changes.layout || !map_.built_for(p, v);
  for (size_t i = 0; i < changes.boxes.size() && !rebuild; ++i)
    rebuild = !map_.update(v, changes.boxes[i]);
  if (rebuild) map_.build(p, v);

  host::View::PatcherPaint how;
  if (h_box *focused = v.focused()) how.outlined.push_back(focused);
  tool_->decorate(*this, how);
  if (how.grid != grid_) dirty_ = true;
  grid_ = how.grid;
  const auto has = [](const std::vector<h_box *> &list, h_box *box) {
    return std::find(list.begin(), list.end(), box) != list.end();
  };
  for (h_box *box : how.outlined)
    if (!has(outlined_, box)) damage(v.footprint(box, v.rect(box)));
  for (h_box *box : outlined_)
    if (!has(how.outlined, box) && p.id_of(box)) damage(v.footprint(box, v.rect(box)));
  outlined_ = how.outlined;
  const auto has_cord = [](const std::vector<host::Patcher::Cord> &list,
                           const host::Patcher::Cord &c) {
    return std::any_of(list.begin(), list.end(), [&c](const auto &o) { return same_cord(o, c); });
  };
  for (const auto &c : how.selected_cords)
    if (!has_cord(selected_cords_, c)) damage(cord_area(v.rect(c.from), v.rect(c.to)));
  for (const auto &c : selected_cords_)
    if (!has_cord(how.selected_cords, c) && p.id_of(c.from) && p.id_of(c.to))
      damage(cord_area(v.rect(c.from), v.rect(c.to)));
  selected_cords_ = how.selected_cords;

  const h_rect overlay = tool_->overlay_area(*this);
  if (!same_rect(overlay, overlay_)) {
    damage(overlay_);
    damage(overlay);
  }
  overlay_ = overlay;
}

bool Canvas::needs_paint() {
  collect_changes();
  return dirty_ || !damage_.empty();
}

void Canvas::draw(SDL_Renderer *renderer, SDL_Window *window, ImVec2 size) {
  window_ = window;
  follow_patcher();
  tool_->tick(*this);
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window, &ww, &wh);
  if (SDL_GetRendererOutputSize(renderer, &dw, &dh) == 0 && ww > 0 && dw > 0) {
    const double display = static_cast<double>(dw) / ww;
    if (display != display_) dirty_ = true;
    display_ = display;
  }
  const double k = window_per_patcher();

  // The scroll region: the patcher's extent and wherever the view stands now.
  collect_changes();
  const h_rect extent = this->extent();
  const double x0 = std::min(extent.x, origin_.x), y0 = std::min(extent.y, origin_.y);
  // A scroll bar shows only where the region is larger than the view. The view is what
  // the bars leave of the canvas: one bar can make the other needed, never the view's
  // own size alone (a region as wide as the whole canvas is wider than the part a
  // vertical bar leaves).
  const double bar = ImGui::GetStyle().ScrollbarSize;
  bool across = false, down = false;  // the horizontal and the vertical bar
  double view_w = size.x / k, view_h = size.y / k;
  for (int pass = 0; pass < 2; ++pass) {
    view_w = (size.x - (down ? bar : 0)) / k;
    view_h = (size.y - (across ? bar : 0)) / k;
    across = std::max(extent.x + extent.width, origin_.x + view_w) - x0 > view_w + 0.5 / k;
    down = std::max(extent.y + extent.height, origin_.y + view_h) - y0 > view_h + 0.5 / k;
  }
  view_w = (size.x - (down ? bar : 0)) / k;
  view_h = (size.y - (across ? bar : 0)) / k;
  const double x1 = std::max(extent.x + extent.width, origin_.x + view_w);
  const double y1 = std::max(extent.y + extent.height, origin_.y + view_h);
  // Without a bar, the content is a little less than the view, so that ImGui shows none.
  ImGui::SetNextWindowContentSize(
      ImVec2(static_cast<float>(across ? (x1 - x0) * k : view_w * k - 0.5),
             static_cast<float>(down ? (y1 - y0) * k : view_h * k - 0.5)));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  // Under the picture nothing needs painting; beside it (a canvas not yet painted) the
  // patcher's background shows.
  ImGui::PushStyleColor(ImGuiCol_ChildBg, texture_ ? IM_COL32(0, 0, 0, 0) : kBackground);
  ImGui::BeginChild("canvas", size, false,
                    ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                        ImGuiWindowFlags_NoNav);
  imgui::current_inner_rect(inner_min_, inner_max_);
  hovered_ = ImGui::IsWindowHovered();

  // A scroll bar the user moved since the last frame moves the view.
  const ImVec2 scroll(ImGui::GetScrollX(), ImGui::GetScrollY());
  if (asked_scroll_.x >= 0 && (std::abs(scroll.x - asked_scroll_.x) > 0.5f ||
                               std::abs(scroll.y - asked_scroll_.y) > 0.5f)) {
    const double d = scale_ * zoom_;
    origin_ = {std::round((x0 + scroll.x / k) * d) / d, std::round((y0 + scroll.y / k) * d) / d};
    dirty_ = true;
  }
  const ImVec2 wanted(static_cast<float>((origin_.x - x0) * k),
                      static_cast<float>((origin_.y - y0) * k));
  if (wanted.x != scroll.x) ImGui::SetScrollX(wanted.x);
  if (wanted.y != scroll.y) ImGui::SetScrollY(wanted.y);
  asked_scroll_ = wanted;

  const int device_w =
      std::max(1, static_cast<int>(std::lround((inner_max_.x - inner_min_.x) * display_)));
  const int device_h =
      std::max(1, static_cast<int>(std::lround((inner_max_.y - inner_min_.y) * display_)));
  if (device_w != texture_w_ || device_h != texture_h_ || origin_.x != painted_origin_.x ||
      origin_.y != painted_origin_.y || zoom_ != painted_zoom_)
    dirty_ = true;
  const int left = static_cast<int>(std::lround(inner_min_.x * display_));
  const int top = static_cast<int>(std::lround(inner_min_.y * display_));
  if (dirty_ || !damage_.empty()) {
    for (const SDL_Rect &r : paint(renderer, device_w, device_h))
      painted_.push_back(SDL_Rect{left + r.x, top + r.y, r.w, r.h});
  }
  // A picture that moved in the window is all new there.
  if (inner_min_.x != drawn_at_.x || inner_min_.y != drawn_at_.y)
    painted_.push_back(SDL_Rect{left, top, texture_w_, texture_h_});
  drawn_at_ = inner_min_;
  if (texture_) {
    // Copied as a whole by the renderer, in the draw order: as two textured triangles
    // through ImGui's geometry, the software renderer would blend every pixel on its own.
    renderer_ = renderer;
    ImDrawList *list = ImGui::GetWindowDrawList();
    list->AddCallback(
        [](const ImDrawList *, const ImDrawCmd *cmd) {
          auto *self = static_cast<Canvas *>(cmd->UserCallbackData);
          const double d = self->display_;
          const ImVec4 &clip = cmd->ClipRect;
          const SDL_Rect cut{static_cast<int>(clip.x * d), static_cast<int>(clip.y * d),
                             static_cast<int>((clip.z - clip.x) * d),
                             static_cast<int>((clip.w - clip.y) * d)};
          SDL_RenderSetClipRect(self->renderer_, &cut);
          const SDL_Rect to{static_cast<int>(std::lround(self->inner_min_.x * d)),
                            static_cast<int>(std::lround(self->inner_min_.y * d)), self->texture_w_,
                            self->texture_h_};
          SDL_RenderCopy(self->renderer_, self->texture_, nullptr, &to);
        },
        this);
    list->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
  }
  ImGui::EndChild();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();
}

std::vector<SDL_Rect> Canvas::paint(SDL_Renderer *renderer, int device_w, int device_h) {
  if (!texture_ || texture_w_ != device_w || texture_h_ != device_h) {
    if (!renderer) return {};
    if (texture_) SDL_DestroyTexture(texture_);
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = nullptr;
    texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 device_w, device_h);
    texture_w_ = texture_ ? device_w : 0;
    texture_h_ = texture_ ? device_h : 0;
    if (!texture_) return {};
    // The picture is opaque: copied, never blended.
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    // Cairo's ARGB32 and SDL's ARGB8888 are the same native-endian 32-bit pixels.
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, device_w, device_h);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) return {};
    dirty_ = true;
  }
  const double d = scale_ * zoom_;
  const h_rect shown{origin_.x, origin_.y, device_w / d, device_h / d};
  std::vector<h_rect> areas;
  if (dirty_) {
    areas.push_back(shown);
  } else {
    for (const h_rect &a : damage_)
      if (const h_rect m = meet(a, shown); !empty(m)) areas.push_back(m);
    areas = joined(std::move(areas));
  }
  damage_.clear();
  std::vector<SDL_Rect> painted = paint_areas(areas);
  painted_origin_ = origin_;
  painted_zoom_ = zoom_;
  dirty_ = false;
  return painted;
}

std::vector<SDL_Rect> Canvas::take_painted() {
  std::vector<SDL_Rect> out;
  out.swap(painted_);
  return out;
}

bool Canvas::present_changes(SDL_Renderer *renderer) {
  if (!needs_paint()) return true;
  if (dirty_ || !texture_ || !surface_ || renderer != renderer_) return false;
  int out_w = 0, out_h = 0;
  if (SDL_GetRendererOutputSize(renderer, &out_w, &out_h) != 0) return false;
  const int left = static_cast<int>(std::lround(inner_min_.x * display_));
  const int top = static_cast<int>(std::lround(inner_min_.y * display_));
  if (left < 0 || top < 0 || left + texture_w_ > out_w || top + texture_h_ > out_h) return false;
  const std::vector<SDL_Rect> rects = paint(nullptr, texture_w_, texture_h_);
  if (rects.empty()) return true;
  // The renderer's picture keeps the last frame: only the parts painted again are
  // copied over it.
  SDL_RenderSetClipRect(renderer, nullptr);
  for (const SDL_Rect &r : rects) {
    const SDL_Rect to{left + r.x, top + r.y, r.w, r.h};
    SDL_RenderCopy(renderer, texture_, &r, &to);
  }
  // The software renderer draws into the window's surface: once its copies are done,
  // only the parts painted go to the screen (a present would send the whole window).
  std::vector<SDL_Rect> on;
  for (const SDL_Rect &r : rects) on.push_back(SDL_Rect{left + r.x, top + r.y, r.w, r.h});
  if (SDL_RenderFlush(renderer) != 0 ||
      SDL_UpdateWindowSurfaceRects(window_, on.data(), static_cast<int>(on.size())) != 0)
    SDL_RenderPresent(renderer);
  return true;
}

// Paints AREAS (patcher pixels, within what the canvas shows) into the picture, each in
// whole device pixels, and copies them into the texture.
std::vector<SDL_Rect> Canvas::paint_areas(const std::vector<h_rect> &areas) {
  std::vector<SDL_Rect> painted;
  if (!surface_ || cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) return painted;
  const double d = scale_ * zoom_;
  host::View::PatcherPaint how;
  if (h_box *focused = view().focused()) how.outlined.push_back(focused);
  tool_->decorate(*this, how);
  cairo_surface_flush(surface_);
  unsigned char *pixels = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  std::vector<h_box *> boxes;
  std::vector<host::Patcher::Cord> cords;
  for (const h_rect &a : areas) {
    // What lies there, from the map: the area is rounded out to whole device pixels
    // below, so a little more of the patcher is looked at.
    const double pad = 2 / std::min(d, 1.0);
    const bool found = map_.find(
        h_rect{a.x - pad, a.y - pad, a.width + 2 * pad, a.height + 2 * pad}, boxes, cords);
    how.boxes = found ? &boxes : nullptr;
    how.cords = found ? &cords : nullptr;
    const int x0 = std::max(0, static_cast<int>(std::floor((a.x - origin_.x) * d)));
    const int y0 = std::max(0, static_cast<int>(std::floor((a.y - origin_.y) * d)));
    const int x1 =
        std::min(texture_w_, static_cast<int>(std::ceil((a.x + a.width - origin_.x) * d)));
    const int y1 =
        std::min(texture_h_, static_cast<int>(std::ceil((a.y + a.height - origin_.y) * d)));
    if (x1 <= x0 || y1 <= y0) continue;
    cairo_t *cr = cairo_create(surface_);
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_clip(cr);
    cairo_scale(cr, d, d);
    cairo_translate(cr, -origin_.x, -origin_.y);
    view().paint_patcher_into(cr, d, how);
    tool_->overlay(*this, cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
    const SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
    SDL_UpdateTexture(texture_, &r, pixels + static_cast<ptrdiff_t>(y0) * stride + x0 * 4, stride);
    painted.push_back(r);
  }
  return painted;
}

// ---- Events ---------------------------------------------------------------------------------

void Canvas::handle(const SDL_Event &e) {
  PointerEvent p;
  p.mods = static_cast<uint16_t>(SDL_GetModState());
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (!tool_->busy() && !under_pointer(e.button.x, e.button.y)) return;
      p.x = e.button.x, p.y = e.button.y, p.button = e.button.button, p.clicks = e.button.clicks;
      p.at = to_patcher(p.x, p.y);
      // The right button opens a box's menu in either mode.
      if (p.button == SDL_BUTTON_RIGHT && !tool_->busy() && context_menu) {
        context_menu(box_at(p.at), p.x, p.y);
        break;
      }
      last_x_ = p.x, last_y_ = p.y;
      tool_->press(*this, p);
      break;
    case SDL_MOUSEMOTION: {
      p.x = e.motion.x, p.y = e.motion.y;
      p.at = to_patcher(p.x, p.y);
      // The movement since the last event, from the positions (not the motion the event
      // reports: a pointer that gives absolute positions has none).
      const int dx = p.x - last_x_, dy = p.y - last_y_;
      last_x_ = p.x, last_y_ = p.y;
      pointer_on_ = under_pointer(p.x, p.y);
      if (pointer_on_) pointer_ = p.at;
      if (!tool_->busy()) {
        if (!pointer_on_) {
          pointer_left();
          return;
        }
        tool_->hover(*this, p);
        return;  // the tool asks for a paint when hovering changes what it draws
      }
      tool_->motion(*this, p, dx, dy);
      break;
    }
    case SDL_MOUSEBUTTONUP:
      if (!tool_->busy()) return;
      p.x = e.button.x, p.y = e.button.y, p.button = e.button.button, p.clicks = e.button.clicks;
      p.at = to_patcher(p.x, p.y);
      tool_->release(*this, p);
      break;
    case SDL_MOUSEWHEEL: {
      int x = 0, y = 0;
      SDL_GetMouseState(&x, &y);
      if (!under_pointer(x, y)) return;
      const double flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
      double wx = e.wheel.preciseX * flip, wy = e.wheel.preciseY * flip;
      if (p.mods & (KMOD_CTRL | KMOD_GUI)) {
        const ImVec2 at(static_cast<float>(x), static_cast<float>(y));
        set_zoom(zoom_ * std::pow(kWheelZoom, wy), &at);
        break;
      }
      if (p.mods & KMOD_SHIFT) {  // Shift turns the wheel sideways: up goes left
        wx = -wy;
        wy = 0;
      }
      scroll_by(wx * kWheelStep, -wy * kWheelStep);
      break;
    }
    case SDL_KEYDOWN: {
      if (tool_->key(*this, e.key)) break;
      if (e.key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return;
      const SDL_Keycode sym = e.key.keysym.sym;
      if (sym == SDLK_LEFT)
        scroll_by(-kArrowStep, 0);
      else if (sym == SDLK_RIGHT)
        scroll_by(kArrowStep, 0);
      else if (sym == SDLK_UP)
        scroll_by(0, -kArrowStep);
      else if (sym == SDLK_DOWN)
        scroll_by(0, kArrowStep);
      else
        return;
      break;
    }
    case SDL_TEXTINPUT:
      tool_->text(*this, e.text.text);
      break;
    default:
      return;
  }
}

}  // namespace boxhost
