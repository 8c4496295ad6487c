// Placing a new box: the candidate below the previous box is tried first, then the
// places of a grid, row by row from the top-left, until one overlaps no box. Each try
// reads the boxes of the index's cells that it meets, not the whole patcher.
#include "patcher/placement.hpp"

#include <algorithm>
#include <cmath>

#include "patcher/rects.hpp"

namespace boxhost {

namespace {

constexpr double kGap = 10;   // between a box and the one placed below it
constexpr double kGrid = 10;  // the steps of the search in reading order
constexpr double kRowWidth = 600;
constexpr double kCell = 64;           // the side of a cell of the index
constexpr int64_t kMostCells = 64;     // a box covering more is kept among the large ones
constexpr double kFarthestCell = 1e9;  // cell numbers are held within this

int64_t cell_number(double v) {
  const double c = std::floor(v / kCell);
  if (!(c > -kFarthestCell)) return static_cast<int64_t>(-kFarthestCell);
  if (!(c < kFarthestCell)) return static_cast<int64_t>(kFarthestCell);
  return static_cast<int64_t>(c);
}

uint64_t cell_key(int64_t x, int64_t y) {
  return static_cast<uint64_t>(x) << 32 ^ (static_cast<uint64_t>(y) & 0xffffffffu);
}

}  // namespace

bool Placement::cells_of(const h_rect &r, int64_t &x0, int64_t &y0, int64_t &x1,
                         int64_t &y1) const {
  x0 = cell_number(r.x);
  y0 = cell_number(r.y);
  x1 = cell_number(r.x + r.width);
  y1 = cell_number(r.y + r.height);
  return (x1 - x0 + 1) * (y1 - y0 + 1) <= kMostCells;
}

void Placement::insert(const std::string &id, const h_rect &r) {
  bottom_ = std::max(bottom_, r.y + r.height);
  int64_t x0, y0, x1, y1;
  if (!cells_of(r, x0, y0, x1, y1)) {
    large_.push_back(id);
    return;
  }
  for (int64_t y = y0; y <= y1; ++y)
    for (int64_t x = x0; x <= x1; ++x) cells_[cell_key(x, y)].push_back(id);
}

void Placement::sync(host::Patcher &patcher, uint64_t generation, const h_box *leave_out) {
  if (valid_ && patcher_ == &patcher && generation_ == generation) return;
  cells_.clear();
  large_.clear();
  bottom_ = 0;
  patcher_ = &patcher;
  host::View &view = patcher.view(1);
  for (const auto &[id, other] : patcher.boxes())
    if (other != leave_out) insert(id, view.rect(other));
  valid_ = true;
}

bool Placement::is_free(host::Patcher &patcher, const h_rect &at, const h_box *self) const {
  host::View &view = patcher.view(1);
  const auto meets = [&](const std::string &id) {
    h_box *other = patcher.find(id);
    return other && other != self && overlaps(at, view.rect(other));
  };
  if (std::any_of(large_.begin(), large_.end(), meets)) return false;
  int64_t x0, y0, x1, y1;
  if (!cells_of(at, x0, y0, x1, y1)) {
    // A place larger than the cells are worth: every box is read.
    for (const auto &[other_id, other] : patcher.boxes())
      if (other != self && overlaps(at, view.rect(other))) return false;
    return true;
  }
  for (int64_t y = y0; y <= y1; ++y) {
    for (int64_t x = x0; x <= x1; ++x) {
      auto it = cells_.find(cell_key(x, y));
      if (it != cells_.end() && std::any_of(it->second.begin(), it->second.end(), meets))
        return false;
    }
  }
  return true;
}

void Placement::place(host::Patcher &patcher, h_box *box, uint64_t generation) {
  host::View &view = patcher.view(1);  // the patching view: rectangles are patching_rect
  sync(patcher, generation, box);
  h_box *before = patcher.box_before(box);
  const std::string *id = patcher.id_of(box);
  if (before && id) {
    const h_rect r = view.rect(box);
    // A gap all round, so that boxes never touch.
    const auto free_at = [&](const h_rect &at) {
      return is_free(patcher,
                     h_rect{at.x - kGap / 2, at.y - kGap / 2, at.width + kGap, at.height + kGap},
                     box);
    };
    const h_rect last = view.rect(before);
    h_rect at{last.x, last.y + last.height + kGap, r.width, r.height};
    if (!free_at(at)) {
      // Every row down to below the lowest box; the last row is always free.
      bool found = false;
      for (double y = 0; !found && y <= bottom_ + kGap; y += kGrid) {
        for (double x = 0; !found && x + r.width <= std::max(kRowWidth, r.width); x += kGrid) {
          at = h_rect{x, y, r.width, r.height};
          found = free_at(at);
        }
      }
      if (!found) at = h_rect{0, bottom_ + kGap, r.width, r.height};
    }
    // Moved as a patcher moves a box: through its patching_rect, the size unchanged.
    h_atom atoms[4] = {host::float_atom(at.x), host::float_atom(at.y), host::float_atom(r.width),
                       host::float_atom(r.height)};
    std::string error;
    host::set_attribute(box, common_symbols_gettable()->s_patching_rect, 4, atoms, error);
  }
  // The first box keeps the place its class gives it. Either way the index holds the box
  // where it ended, and only its own changes happened since it was read.
  if (id) insert(*id, view.rect(box));
  generation_ = host::geometry_generation();
}

}  // namespace boxhost
