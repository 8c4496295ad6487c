// Comparisons of rectangles in patcher pixels, for what places, maps and paints boxes.
#pragma once

#include "host/embed.hpp"

namespace boxhost {

// Whether A and B share some area (rectangles that only touch do not).
inline bool overlaps(const h_rect &a, const h_rect &b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Whether A and B are the same rectangle.
inline bool same_rect(const h_rect &a, const h_rect &b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace boxhost
