// Where a box made without a rectangle goes: below the last box made before it, or,
// when that place is taken, at the first free place in reading order; never on top of
// another box.
#pragma once

#include "host/embed.hpp"

namespace boxhost {

// Moves BOX (just made, the last of PATCHER's boxes) to its place, keeping its size.
void place_new_box(host::Patcher &patcher, h_box *box);

}  // namespace boxhost
