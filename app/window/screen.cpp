// Drawing a frame where it differs from the last one: the draw lists are matched by
// identity (an ImGui window keeps its list for its whole life), an area that changed is
// drawn again with every list clipped to it (so what lies over or under it stays right),
// and only those areas go to the screen.
#include "window/screen.hpp"

#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string_view>

namespace boxhost {

namespace {

// More separate areas than this are drawn as the one that holds them all.
constexpr size_t kMostAreas = 6;

size_t mix(size_t seed, size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

template <typename T>
size_t hash_bytes(const ImVector<T> &v) {
  return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char *>(v.Data),
                                                        static_cast<size_t>(v.Size) * sizeof(T)));
}

size_t hash_float(float f) {
  return std::hash<float>{}(f);
}

bool empty(const SDL_Rect &r) {
  return r.w <= 0 || r.h <= 0;
}

SDL_Rect unite(const SDL_Rect &a, const SDL_Rect &b) {
  if (empty(a)) return b;
  if (empty(b)) return a;
  SDL_Rect out;
  SDL_UnionRect(&a, &b, &out);
  return out;
}

bool same(const SDL_Rect &a, const SDL_Rect &b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Device pixels covering window coordinates [x0, x1) by [y0, y1), a pixel more at each
// side for antialiased edges, within the output.
SDL_Rect device_rect(float x0, float y0, float x1, float y1, double display, int width,
                     int height) {
  const int left = std::max(0, static_cast<int>(std::floor(x0 * display)) - 1);
  const int top = std::max(0, static_cast<int>(std::floor(y0 * display)) - 1);
  const int right = std::min(width, static_cast<int>(std::ceil(x1 * display)) + 1);
  const int bottom = std::min(height, static_cast<int>(std::ceil(y1 * display)) + 1);
  if (right <= left || bottom <= top) return SDL_Rect{0, 0, 0, 0};
  return SDL_Rect{left, top, right - left, bottom - top};
}

// Joins areas that overlap or touch until none do; too many become one.
std::vector<SDL_Rect> joined(std::vector<SDL_Rect> areas) {
  areas.erase(
      std::remove_if(areas.begin(), areas.end(), [](const SDL_Rect &r) { return empty(r); }),
      areas.end());
  bool again = true;
  while (again) {
    again = false;
    for (size_t i = 0; i < areas.size() && !again; ++i) {
      for (size_t j = i + 1; j < areas.size(); ++j) {
        const SDL_Rect &a = areas[i], &b = areas[j];
        if (a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h) {
          areas[i] = unite(a, b);
          areas.erase(areas.begin() + static_cast<ptrdiff_t>(j));
          again = true;
          break;
        }
      }
    }
  }
  if (areas.size() > kMostAreas) {
    SDL_Rect all{0, 0, 0, 0};
    for (const SDL_Rect &r : areas) all = unite(all, r);
    areas.assign(1, all);
  }
  return areas;
}

}  // namespace

void Screen::damage(const SDL_Rect &area) {
  if (!empty(area)) damage_.push_back(area);
}

Screen::Mark Screen::mark_of(const ImDrawList *list, double display, int width, int height) {
  Mark m;
  m.list = list;
  size_t h = mix(hash_bytes(list->VtxBuffer), hash_bytes(list->IdxBuffer));
  for (const ImDrawCmd &cmd : list->CmdBuffer) {
    h = mix(h, hash_float(cmd.ClipRect.x));
    h = mix(h, hash_float(cmd.ClipRect.y));
    h = mix(h, hash_float(cmd.ClipRect.z));
    h = mix(h, hash_float(cmd.ClipRect.w));
    h = mix(h, std::hash<const void *>{}(reinterpret_cast<const void *>(cmd.TextureId)));
    h = mix(h, cmd.VtxOffset);
    h = mix(h, cmd.IdxOffset);
    h = mix(h, cmd.ElemCount);
    h = mix(h, std::hash<const void *>{}(reinterpret_cast<const void *>(cmd.UserCallback)));
    h = mix(h, std::hash<const void *>{}(cmd.UserCallbackData));
    if (cmd.UserCallback) {
      // A callback draws within its clip rectangle.
      if (cmd.UserCallback != ImDrawCallback_ResetRenderState)
        m.bounds = unite(m.bounds, device_rect(cmd.ClipRect.x, cmd.ClipRect.y, cmd.ClipRect.z,
                                               cmd.ClipRect.w, display, width, height));
      continue;
    }
    // The vertices the command's triangles use, within its clip rectangle.
    float x0 = cmd.ClipRect.z, y0 = cmd.ClipRect.w, x1 = cmd.ClipRect.x, y1 = cmd.ClipRect.y;
    const ImDrawIdx *idx = list->IdxBuffer.Data + cmd.IdxOffset;
    const ImDrawVert *vtx = list->VtxBuffer.Data + cmd.VtxOffset;
    for (unsigned i = 0; i < cmd.ElemCount; ++i) {
      const ImVec2 &p = vtx[idx[i]].pos;
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    x0 = std::max(x0, cmd.ClipRect.x), y0 = std::max(y0, cmd.ClipRect.y);
    x1 = std::min(x1, cmd.ClipRect.z), y1 = std::min(y1, cmd.ClipRect.w);
    if (x1 > x0 && y1 > y0)
      m.bounds = unite(m.bounds, device_rect(x0, y0, x1, y1, display, width, height));
  }
  m.hash = h;
  return m;
}

// Draws the frame within AREA: the background, then every list clipped to it.
void Screen::draw_area(SDL_Renderer *renderer, ImDrawData *data, double display,
                       const SDL_Rect &area, SDL_Color clear) {
  SDL_RenderSetClipRect(renderer, &area);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, clear.r, clear.g, clear.b, clear.a);
  SDL_RenderFillRect(renderer, &area);
  const auto k = static_cast<float>(display);
  const ImVec4 cut(static_cast<float>(area.x) / k, static_cast<float>(area.y) / k,
                   static_cast<float>(area.x + area.w) / k,
                   static_cast<float>(area.y + area.h) / k);
  // The renderer backend clips each command to its rectangle: met with the area, a
  // command outside it is skipped whole.
  std::vector<ImVec4> kept;
  for (int n = 0; n < data->CmdListsCount; ++n) {
    for (ImDrawCmd &cmd : data->CmdLists[n]->CmdBuffer) {
      kept.push_back(cmd.ClipRect);
      cmd.ClipRect = ImVec4(std::max(cmd.ClipRect.x, cut.x), std::max(cmd.ClipRect.y, cut.y),
                            std::min(cmd.ClipRect.z, cut.z), std::min(cmd.ClipRect.w, cut.w));
    }
  }
  ImGui_ImplSDLRenderer_RenderDrawData(data);
  size_t i = 0;
  for (int n = 0; n < data->CmdListsCount; ++n)
    for (ImDrawCmd &cmd : data->CmdLists[n]->CmdBuffer) cmd.ClipRect = kept[i++];
}

long Screen::present(SDL_Renderer *renderer, SDL_Window *window, ImDrawData *data, double display,
                     SDL_Color clear) {
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0) whole_ = true;
  if (width != width_ || height != height_) whole_ = true;
  width_ = width, height_ = height;

  std::vector<Mark> now;
  now.reserve(static_cast<size_t>(std::max(0, data->CmdListsCount)));
  for (int n = 0; n < data->CmdListsCount; ++n)
    now.push_back(mark_of(data->CmdLists[n], display, width, height));

  // What differs: a list that came, went or changed, where it was and where it is. Lists
  // in both frames but in another order lie over each other differently: all of it.
  std::vector<SDL_Rect> areas = std::move(damage_);
  damage_.clear();
  const auto find = [](const std::vector<Mark> &in, const ImDrawList *list) {
    return std::find_if(in.begin(), in.end(), [list](const Mark &m) { return m.list == list; });
  };
  long previous = -1;
  for (const Mark &m : now) {
    auto was = find(last_, m.list);
    if (was == last_.end()) {
      areas.push_back(m.bounds);
      continue;
    }
    const long at = was - last_.begin();
    if (at < previous) whole_ = true;
    previous = at;
    if (was->hash != m.hash || !same(was->bounds, m.bounds)) {
      areas.push_back(was->bounds);
      areas.push_back(m.bounds);
    }
  }
  for (const Mark &m : last_)
    if (find(now, m.list) == now.end()) areas.push_back(m.bounds);
  last_ = std::move(now);

  const SDL_Rect all{0, 0, width, height};
  if (whole_) areas.assign(1, all);
  std::vector<SDL_Rect> drawn_areas;
  long drawn = 0;
  for (const SDL_Rect &a : joined(std::move(areas))) {
    SDL_Rect in{0, 0, 0, 0};
    if (!SDL_IntersectRect(&a, &all, &in)) continue;
    draw_area(renderer, data, display, in, clear);
    drawn += static_cast<long>(in.w) * in.h;
    drawn_areas.push_back(in);
  }
  SDL_RenderSetClipRect(renderer, nullptr);
  if (whole_) {
    SDL_RenderPresent(renderer);
  } else if (!drawn_areas.empty()) {
    // Only the areas drawn go to the screen (a present would send the whole window).
    if (SDL_RenderFlush(renderer) != 0 ||
        SDL_UpdateWindowSurfaceRects(window, drawn_areas.data(),
                                     static_cast<int>(drawn_areas.size())) != 0)
      SDL_RenderPresent(renderer);
  }
  whole_ = false;
  return drawn;
}

}  // namespace boxhost
