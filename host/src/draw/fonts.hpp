// The host's font machinery shared by fonts.cpp and text.cpp: the font handle, the
// process's Pango contexts (one font map, fixed font options, unhinted metrics so that
// layouts are the same at every scale) and the conversions to Pango units. Main thread.
#pragma once

#include <pango/pangocairo.h>

#include <cstdint>

#include "host/text.h"

// A font made by jfont_create; owns its description.
struct h_font {
  PangoFontDescription *desc = nullptr;
};

namespace host::fonts {

// The context layouts are made in. OPAQUE_BACKGROUND picks the subpixel-antialiased
// context while subpixel text is on; both contexts give the same metrics.
PangoContext *context(bool opaque_background);

// A description of FAMILY (null or empty: the default box font), slant, weight and size
// in pixels, clamped to a size Pango can hold. The caller frees it. Null when SIZE is
// not a positive number.
PangoFontDescription *describe(const char *family, int64_t slant, int64_t weight, double size);

// V pixels as Pango units, rounded, with NaN as 0 and huge values clamped.
int to_pango(double v);
// Pango units as pixels.
inline double from_pango(int v) {
  return static_cast<double>(v) / PANGO_SCALE;
}

}  // namespace host::fonts
