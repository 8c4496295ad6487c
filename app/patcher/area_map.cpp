// The grid: square cells of kCell patcher pixels, kept in a hash table by cell, each
// listing the boxes and cords whose areas meet it. What spans more than kMostCells cells
// (a long cord, a box far out) is kept apart and looked at by every search.
#include "patcher/area_map.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "patcher/rects.hpp"

namespace boxhost {

namespace {

// Keeps an index from grid cells to the boxes and cords lying there, so a search reads a few
// cells. build numbers boxes and cords in the patcher's order, and these numbers are what cells
// and wide lists hold. place_box and place_cord work out an item's area and span and enter it. The
// stored span is the only record of where an item was entered, so leave must run on it before a
// new placing overwrites it. find gathers numbers from the cells, then tests the exact areas.
constexpr double kCell = 128;         // patcher pixels
constexpr int64_t kMostCells = 64;    // cells an item is entered in, at most
constexpr int64_t kMostFound = 1024;  // cells a search looks at before it gives up
constexpr double kFar = 1e9;          // coordinates beyond this are kept apart
constexpr double kCordPad = 2;        // a cord's line and its antialiasing, each side

// The casts through uint32_t keep a negative y from spreading its sign bits over x's half: cell
// (0, -1) gives 0x00000000FFFFFFFF. Below kFar a cell number stays under 8 million either way, so
// no two cells share a key.
uint64_t key(int64_t x, int64_t y) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) |
         static_cast<uint64_t>(static_cast<uint32_t>(y));
}

}  // namespace

AreaMap::Span AreaMap::span_of(const h_rect &a) {
  const double x1 = a.x + a.width, y1 = a.y + a.height;
  // A NaN fails these comparisons too, so it ends up far and never reaches the casts to integers.
  const bool near = std::fabs(a.x) < kFar && std::fabs(a.y) < kFar && std::fabs(x1) < kFar &&
                    std::fabs(y1) < kFar && a.width >= 0 && a.height >= 0;
  if (!near) return Span{0, 0, -1, -1, true};
  // floor, not truncation, puts -10 in cell -1 instead of 0. Both ends are inclusive: x 100 with
  // width 60 ends at 160 and covers cells 0 and 1.
  return Span{static_cast<int64_t>(std::floor(a.x / kCell)),
              static_cast<int64_t>(std::floor(a.y / kCell)),
              static_cast<int64_t>(std::floor(x1 / kCell)),
              static_cast<int64_t>(std::floor(y1 / kCell)), false};
}

int64_t AreaMap::cells(const Span &s) {
  // Above both limits, so one comparison in enter, leave and find also handles far spans.
  if (s.far) return INT64_MAX;
  return (s.x1 - s.x0 + 1) * (s.y1 - s.y0 + 1);
}

void AreaMap::clear() {
  built_ = false;
  patcher_ = nullptr;
  view_ = nullptr;
  boxes_.clear();
  cords_.clear();
  index_.clear();
  cells_.clear();
  wide_boxes_.clear();
  wide_cords_.clear();
}

void AreaMap::build(host::Patcher &patcher, host::View &view) {
  clear();
  for (const auto &[id, box] : patcher.boxes()) {
    index_.emplace(box, static_cast<uint32_t>(boxes_.size()));
    boxes_.emplace_back().box = box;
  }
  for (const host::Patcher::Cord &c : patcher.cords()) {
    auto from = index_.find(c.from), to = index_.find(c.to);
    // A cord with an end outside the box list is left out of the map.
    if (from == index_.end() || to == index_.end()) continue;
    const auto n = static_cast<uint32_t>(cords_.size());
    cords_.emplace_back().cord = c;
    boxes_[from->second].cords.push_back(n);
    // A cord from a box to itself is listed once, or update would place it twice.
    if (to->second != from->second) boxes_[to->second].cords.push_back(n);
  }
  for (uint32_t i = 0; i < boxes_.size(); ++i) place_box(i, view);
  for (uint32_t i = 0; i < cords_.size(); ++i) place_cord(i, view);
  built_ = true;
  patcher_ = &patcher;
  view_ = &view;
}

// Expects the box to be in no cell: on a first build, or after leave. Otherwise its number would
// stay behind in the old cells.
void AreaMap::place_box(uint32_t index, host::View &view) {
  Box &b = boxes_[index];
  b.rect = view.rect(b.box);
  b.area = view.footprint(b.box, b.rect);
  b.span = span_of(b.area);
  enter(false, index, b.span);
}

void AreaMap::place_cord(uint32_t index, host::View &view) {
  Cord &c = cords_[index];
  h_point from{0, 0}, to{0, 0};
  view.cord_ends(c.cord, from, to);
  // The rectangle around the two ends, padded: ends (10, 50) and (200, 20) give x 8, y 18, width
  // 194, height 34.
  c.area = h_rect{std::min(from.x, to.x) - kCordPad, std::min(from.y, to.y) - kCordPad,
                  std::fabs(to.x - from.x) + 2 * kCordPad, std::fabs(to.y - from.y) + 2 * kCordPad};
  c.span = span_of(c.area);
  enter(true, index, c.span);
}

void AreaMap::enter(bool cord, uint32_t index, const Span &s) {
  // Exactly 64 cells, such as 8 by 8, are still entered one by one; 9 by 8 goes to the wide list.
  if (cells(s) > kMostCells) {
    (cord ? wide_cords_ : wide_boxes_).push_back(index);
    return;
  }
  for (int64_t x = s.x0; x <= s.x1; ++x) {
    for (int64_t y = s.y0; y <= s.y1; ++y) {
      Cell &cell = cells_[key(x, y)];
      (cord ? cell.cords : cell.boxes).push_back(index);
    }
  }
}

void AreaMap::leave(bool cord, uint32_t index, const Span &s) {
  const auto drop = [index](std::vector<uint32_t> &list) {
    auto it = std::find(list.begin(), list.end(), index);
    if (it != list.end()) list.erase(it);
  };
  // The same test as in enter, on the same span, so the item is sought where it was put.
  if (cells(s) > kMostCells) {
    drop(cord ? wide_cords_ : wide_boxes_);
    return;
  }
  for (int64_t x = s.x0; x <= s.x1; ++x) {
    for (int64_t y = s.y0; y <= s.y1; ++y) {
      auto it = cells_.find(key(x, y));
      if (it == cells_.end()) continue;
      drop(cord ? it->second.cords : it->second.boxes);
      // Emptied cells are dropped, so a box dragged far does not leave a trail of them in the
      // table.
      if (it->second.boxes.empty() && it->second.cords.empty()) cells_.erase(it);
    }
  }
}

bool AreaMap::update(host::View &view, h_box *box) {
  auto it = index_.find(box);
  if (!built_ || it == index_.end()) return false;
  const uint32_t i = it->second;
  const h_rect now = view.rect(box);
  const h_rect area = view.footprint(box, now);
  Box &b = boxes_[i];
  // The footprint is compared as well, since it can change while the rectangle stays the same.
  if (same_rect(now, b.rect) && same_rect(area, b.area)) return true;  // painted again in place
  leave(false, i, b.span);
  place_box(i, view);
  // The cords follow because their ends are read from the view again.
  for (uint32_t c : boxes_[i].cords) {
    leave(true, c, cords_[c].span);
    place_cord(c, view);
  }
  return true;
}

// The pointer leads into boxes_: a later update changes what it shows, and clear or build ends its
// life.
const h_rect *AreaMap::rect_of(const h_box *box) const {
  auto it = index_.find(box);
  return it == index_.end() ? nullptr : &boxes_[it->second].rect;
}

bool AreaMap::find(const h_rect &area, std::vector<h_box *> &boxes,
                   std::vector<host::Patcher::Cord> &cords) const {
  boxes.clear();
  cords.clear();
  if (!built_) return false;
  const Span s = span_of(area);
  // An area of 4000 by 4000 at the origin covers 32 by 32 cells, 1024, and is searched; 4096 by
  // 4096 touches 33 by 33 and is refused. False leaves both lists empty, which is not the same as
  // true with nothing found.
  if (cells(s) > kMostFound) return false;
  std::vector<uint32_t> box_ids = wide_boxes_, cord_ids = wide_cords_;
  for (int64_t x = s.x0; x <= s.x1; ++x) {
    for (int64_t y = s.y0; y <= s.y1; ++y) {
      auto it = cells_.find(key(x, y));
      if (it == cells_.end()) continue;
      box_ids.insert(box_ids.end(), it->second.boxes.begin(), it->second.boxes.end());
      cord_ids.insert(cord_ids.end(), it->second.cords.begin(), it->second.cords.end());
    }
  }
  for (std::vector<uint32_t> *ids : {&box_ids, &cord_ids}) {
    // An item is collected once from each cell it shares with the area, so duplicates must go.
    // Sorting the numbers also brings back the patcher's order, which cells lose after updates.
    std::sort(ids->begin(), ids->end());
    ids->erase(std::unique(ids->begin(), ids->end()), ids->end());
  }
  // Sharing a cell does not mean touching the area, and wide items were not tested at all yet.
  for (uint32_t i : box_ids)
    if (overlaps(boxes_[i].area, area)) boxes.push_back(boxes_[i].box);
  for (uint32_t i : cord_ids)
    if (overlaps(cords_[i].area, area)) cords.push_back(cords_[i].cord);
  return true;
}

}  // namespace boxhost
