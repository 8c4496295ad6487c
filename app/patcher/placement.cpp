// Placing a new box: the candidate below the previous box is tried first, then the
// places of a grid, row by row from the top-left, until one overlaps no box.
#include "patcher/placement.hpp"

#include <algorithm>
#include <string>

namespace boxhost {

namespace {

constexpr double kGap = 10;   // between a box and the one placed below it
constexpr double kGrid = 10;  // the steps of the search in reading order
constexpr double kRowWidth = 600;

bool overlaps(const h_rect &a, const h_rect &b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

void place_new_box(host::Patcher &patcher, h_box *box) {
  host::View &view = patcher.view(1);  // the patching view: rectangles are patching_rect
  std::vector<h_rect> others;
  for (const auto &[id, other] : patcher.boxes())
    if (other != box) others.push_back(view.rect(other));
  if (others.empty()) return;  // the first box keeps the place its class gives it
  h_rect r = view.rect(box);
  const auto is_free = [&](const h_rect &at) {
    // A gap all round, so that boxes never touch.
    const h_rect wide{at.x - kGap / 2, at.y - kGap / 2, at.width + kGap, at.height + kGap};
    return std::none_of(others.begin(), others.end(),
                        [&](const h_rect &o) { return overlaps(wide, o); });
  };
  const h_rect &last = others.back();
  h_rect at{last.x, last.y + last.height + kGap, r.width, r.height};
  if (!is_free(at)) {
    double bottom = 0;
    for (const h_rect &o : others) bottom = std::max(bottom, o.y + o.height);
    // Every row down to below the lowest box; the last row is always free.
    bool found = false;
    for (double y = 0; !found && y <= bottom + kGap; y += kGrid) {
      for (double x = 0; !found && x + r.width <= std::max(kRowWidth, r.width); x += kGrid) {
        at = h_rect{x, y, r.width, r.height};
        found = is_free(at);
      }
    }
    if (!found) at = h_rect{0, bottom + kGap, r.width, r.height};
  }
  // Moved as a patcher moves a box: through its patching_rect, the size unchanged.
  h_atom atoms[4] = {host::float_atom(at.x), host::float_atom(at.y), host::float_atom(r.width),
                     host::float_atom(r.height)};
  std::string error;
  host::set_attribute(box, common_symbols_gettable()->s_patching_rect, 4, atoms, error);
}

}  // namespace boxhost
