// Where a box made without a rectangle goes: below the last box made before it, or,
// when that place is taken, at the first free place in reading order; never on top of
// another box.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/embed.hpp"

namespace boxhost {

// Places new boxes in one patcher. It keeps an index of where the patcher's boxes lie,
// so that placing a box reads only the boxes near the places it tries: it is read again
// from the patcher whenever a box's rectangle changed other than by the placer's own
// boxes (host::geometry_generation tells).
class Placement {
 public:
  // Moves BOX (just made, the last of PATCHER's boxes) to its place, keeping its size.
  // GENERATION is host::geometry_generation() from before BOX was made.
  void place(host::Patcher &patcher, h_box *box, uint64_t generation);

 private:
  // Reads the index again unless it is of PATCHER as it was at GENERATION.
  void sync(host::Patcher &patcher, uint64_t generation, const h_box *leave_out);
  void insert(const std::string &id, const h_rect &r);
  // Whether AT meets none of PATCHER's boxes but SELF.
  bool is_free(host::Patcher &patcher, const h_rect &at, const h_box *self) const;

  // The cells of the index (squares of kCell pixels) that R covers, or false when they
  // are too many (R goes to the large ones, which every search reads).
  bool cells_of(const h_rect &r, int64_t &x0, int64_t &y0, int64_t &x1, int64_t &y1) const;

  const host::Patcher *patcher_ = nullptr;
  uint64_t generation_ = 0;
  bool valid_ = false;
  // The ids of the boxes that lay in each cell when they were indexed; a box that has
  // gone or moved since is found out when it is read.
  std::unordered_map<uint64_t, std::vector<std::string>> cells_;
  std::vector<std::string> large_;
  double bottom_ = 0;  // of the lowest box indexed
};

}  // namespace boxhost
