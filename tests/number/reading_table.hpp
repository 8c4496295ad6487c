// Typed texts and the integers they read as, before clipping, in each integer display
// format: the rules of every format at their edges. The text tests check each row, and the
// parse fuzz target checks them as the fixed part of its oracle.
#pragma once

#include <cstdint>

namespace reading {

struct Row {
  int32_t format;
  const char *text;
  int64_t value;
};

inline constexpr Row kIntegerRows[] = {
    {0, "12abc", 12}, {0, "abc", 0},    {0, "", 0},
    {0, "-", 0},      {0, "-12", -12},  {1, "ff", 255},
    {1, "FF", 255},   {1, "-ff", -255}, {1, "FFFFFFFFFFFFFFFF", -1},
    {2, "11", 0},     {2, "22", 9},     {2, "88", 63},
    {2, "91", 0},     {2, "08", 7},     {2, "-22", -9},
    {3, "101", 5},    {3, "-101", -5},  {3, "1x1", 3},
    {4, "C3", 60},    {4, "c3", 60},    {4, "C#3", 61},
    {4, "C-2", 0},    {4, "G8", 127},   {4, "A8", 129},
    {4, "C", 24},     {4, "C9", 24},    {4, "C-3", 24},
    {4, "C10", 36},   {4, "Bb3", 35},   {4, "60", 60},
    {4, "-5", -5},    {4, "-C3", 0},    {4, "#3", 0},
    {4, "B#8", 132},  {4, "E#3", 65},   {5, "C4", 60},
    {5, "C-1", 0},    {5, "G9", 127},   {5, "C", 12},
    {5, "C-2", 12},   {5, "B#9", 132},
};

}  // namespace reading
