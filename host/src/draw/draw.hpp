// The graphics record a paint draws through (a Cairo context, its scale and the texts
// the box's own layouts drew), and the host's own text drawing for views: a text
// field's one-line text and an editor's text with its cursor. Implemented in
// graphics.cpp and text.cpp. Main thread.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "host/text.h"

// The graphics context of one paint. Coordinates are the box's own pixels: the Cairo
// context is already scaled by `scale` device pixels per pixel.
struct h_graphics {
  cairo_t *cr = nullptr;                 // borrowed from the painter; valid for the paint
  double scale = 1.0;                    // device pixels per box pixel
  std::vector<std::string> drawn_texts;  // each text jtextlayout_draw drew, as shown
                                         // (ending in "…" when ellipsized), in order
};

namespace host::render {

// The default box font.
inline constexpr const char *kDefaultFontFamily = "DejaVu Sans";
inline constexpr double kDefaultFontSize = 12.0;

// A graphics record for a paint into CR at SCALE. CR stays the caller's and must
// outlive the record.
std::unique_ptr<h_graphics> make_graphics(cairo_t *cr, double scale);

// The text the box's layouts drew last in G, or null when none was drawn.
const std::string *last_drawn_text(const h_graphics *g);

// Draws a text field's UTF-8 TEXT on one line inside RECT (the box rectangle minus the
// text margins): left-aligned, vertically centred, clipped to RECT, in COLOR. With
// ELLIPSIS on, a text wider than RECT ends in an ellipsis. FAMILY null or empty means
// the default box font; WEIGHT is JFONT_WEIGHT_*, SLANT JFONT_SLANT_*; a SIZE that is
// not positive draws nothing. Invalid UTF-8 is drawn with replacement characters.
// OPAQUE says the box paints an opaque background (its opaque flag): only then may the
// text use subpixel antialiasing while set_subpixel_text is on.
void draw_field_text(h_graphics *g, const std::string &text, const char *family, double size,
                     int64_t weight, int64_t slant, const h_rect &rect, const h_rgba &color,
                     bool ellipsis, bool opaque = false);

// Draws an editor's TEXT like draw_field_text (never ellipsized) with a 1-pixel cursor
// before byte CURSOR (clamped to the text, moved back to a character start), or, when
// ANCHOR is another place, the text between them selected (on a blue band, no cursor).
// When the text is wider than RECT it scrolls so that the cursor stays inside RECT.
void draw_editor_text(h_graphics *g, const std::string &text, size_t cursor, size_t anchor,
                      const char *family, double size, int64_t weight, int64_t slant,
                      const h_rect &rect, const h_rgba &color, bool opaque = false);
// The byte of TEXT before which a click at X (in RECT's coordinates) puts the cursor, the
// text laid out and scrolled as draw_editor_text draws it with its cursor at CURSOR; with
// UNDER, the start of the character under X instead.
size_t editor_index_at(const std::string &text, size_t cursor, const char *family, double size,
                       int64_t weight, int64_t slant, const h_rect &rect, double x, bool under);

// Draws TEXT from the top-left corner of RECT, wrapped at word boundaries (or within a
// word that does not fit) to RECT's width, clipped to RECT; recorded in G's drawn texts.
void draw_wrapped_text(h_graphics *g, const std::string &text, const char *family, double size,
                       int64_t weight, int64_t slant, const h_rect &rect, const h_rgba &color);
// The height TEXT takes wrapped to WIDTH as draw_wrapped_text draws it.
double wrapped_text_height(const std::string &text, const char *family, double size, int64_t weight,
                           int64_t slant, double width);
// The width of TEXT on one line.
double text_width(const std::string &text, const char *family, double size, int64_t weight,
                  int64_t slant);

}  // namespace host::render
