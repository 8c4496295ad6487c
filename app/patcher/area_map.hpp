// Where the boxes and cords of a patcher's view lie, cell by cell of a coarse grid, so
// that a program painting one area of a large patcher finds what meets it without
// looking at every box and cord (which, between two steps of a drag, costs a cache miss
// each). It learns of changes from its owner, who reads them from
// Patcher::take_changes: it is built again when boxes or cords came or went, and told
// of each box that changed (moved, resized, or only painted again).
//
//   AreaMap map;
//   map.build(patcher, view);
//   ...
//   for (h_box *box : changes.boxes) map.update(view, box);  // false: build it again
//   std::vector<h_box *> boxes;
//   std::vector<host::Patcher::Cord> cords;
//   if (map.find(area, boxes, cords)) ...  // paint only those
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "host/embed.hpp"

namespace boxhost {

class AreaMap {
 public:
  // Places every box and cord of PATCHER where VIEW shows them.
  void build(host::Patcher &patcher, host::View &view);
  // Whether the map was built for VIEW (of PATCHER) and not emptied since.
  bool built_for(const host::Patcher &patcher, const host::View &view) const {
    return built_ && patcher_ == &patcher && view_ == &view;
  }
  void clear();

  // BOX, which may have moved or changed size, is placed again where the view shows it,
  // with its cords. False when BOX is not in the map (a box made since it was built):
  // the owner builds it again.
  bool update(host::View &view, h_box *box);
  // Where BOX was when it was last placed; null when it is not in the map.
  const h_rect *rect_of(const h_box *box) const;

  // The boxes, in the patcher's order, whose footprints meet AREA (patcher pixels), and
  // the cords that may cross it. False when AREA covers so much of the grid that looking
  // at everything costs less: the caller paints the whole patcher there.
  bool find(const h_rect &area, std::vector<h_box *> &boxes,
            std::vector<host::Patcher::Cord> &cords) const;

 private:
  // The cells an area covers, inclusive.
  struct Span {
    int64_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool far = false;  // beyond what the grid holds: kept apart
  };
  struct Box {
    h_box *box = nullptr;
    h_rect rect{0, 0, 0, 0};  // its rectangle in the view
    h_rect area{0, 0, 0, 0};  // what painting it touches
    Span span;
    std::vector<uint32_t> cords;  // the cords that leave it or end at it
  };
  struct Cord {
    host::Patcher::Cord cord;
    h_rect area{0, 0, 0, 0};
    Span span;
  };
  struct Cell {
    std::vector<uint32_t> boxes, cords;
  };

  static Span span_of(const h_rect &area);
  static int64_t cells(const Span &span);  // how many cells SPAN covers
  void place_box(uint32_t index, host::View &view);
  void place_cord(uint32_t index, host::View &view);
  // Puts item INDEX into the cells of SPAN (or the wide list) or takes it out again.
  void enter(bool cord, uint32_t index, const Span &span);
  void leave(bool cord, uint32_t index, const Span &span);

  bool built_ = false;
  const host::Patcher *patcher_ = nullptr;
  const host::View *view_ = nullptr;
  std::vector<Box> boxes_;  // in the patcher's order
  std::vector<Cord> cords_;
  std::unordered_map<const h_box *, uint32_t> index_;
  std::unordered_map<uint64_t, Cell> cells_;
  // What spans too many cells to be entered in each: always looked at.
  std::vector<uint32_t> wide_boxes_, wide_cords_;
};

}  // namespace boxhost
