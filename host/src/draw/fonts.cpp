// Fonts: the process's font map and contexts with their fixed font options, the font
// handles of jfont_create and their measuring, the subpixel text setting, and the
// tables that turn an older patcher's font and size numbers into today's fonts.

#include "draw/fonts.hpp"

#include <cmath>
#include <string>

#include "draw/draw.hpp"
#include "host/boxes.h"
#include "host/embed.hpp"
#include "host/symbols.h"

namespace host::fonts {
namespace {

// Sizes outside this range cannot be held in Pango units or draw nothing useful.
constexpr double kMaxFontSize = 1000.0;

bool g_subpixel = false;

// Unhinted metrics keep advances linear, so a layout measures the same at 1x and 2x
// and in a measuring context as in a drawing one; slight hinting still sharpens the
// outlines vertically without moving anything sideways.
cairo_font_options_t *make_options(bool subpixel) {
  cairo_font_options_t *o = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_antialias(o, subpixel ? CAIRO_ANTIALIAS_SUBPIXEL : CAIRO_ANTIALIAS_GRAY);
  if (subpixel) cairo_font_options_set_subpixel_order(o, CAIRO_SUBPIXEL_ORDER_RGB);
  return o;
}

PangoContext *make_context(PangoFontMap *map, bool subpixel) {
  PangoContext *c = pango_font_map_create_context(map);
  cairo_font_options_t *o = make_options(subpixel);
  pango_cairo_context_set_font_options(c, o);
  cairo_font_options_destroy(o);
  pango_context_set_round_glyph_positions(c, FALSE);
  pango_context_set_language(c, pango_language_from_string("en"));
  pango_context_set_base_dir(c, PANGO_DIRECTION_LTR);
  return c;
}

// One font map and its two contexts for the whole process; never freed, like the
// fonts they cache.
struct Contexts {
  PangoFontMap *map;
  PangoContext *gray;
  PangoContext *lcd;
  Contexts() {
    map = pango_cairo_font_map_new();
    gray = make_context(map, false);
    lcd = make_context(map, true);
  }
};

Contexts &contexts() {
  static Contexts c;
  return c;
}

}  // namespace

PangoContext *context(bool opaque_background) {
  Contexts &c = contexts();
  return g_subpixel && opaque_background ? c.lcd : c.gray;
}

PangoFontDescription *describe(const char *family, int64_t slant, int64_t weight, double size) {
  if (!(size > 0)) return nullptr;  // also refuses NaN
  if (size > kMaxFontSize) size = kMaxFontSize;
  PangoFontDescription *d = pango_font_description_new();
  const bool named = family != nullptr && family[0] != '\0';
  pango_font_description_set_family(d, named ? family : render::kDefaultFontFamily);
  pango_font_description_set_style(
      d, slant == JFONT_SLANT_ITALIC ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_font_description_set_weight(
      d, weight == JFONT_WEIGHT_BOLD ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
  return d;
}

int to_pango(double v) {
  constexpr double kLimit = 1073741824.0;  // 2^30 Pango units, far beyond any box
  if (std::isnan(v)) return 0;
  double units = v * PANGO_SCALE;
  if (units > kLimit) units = kLimit;
  if (units < -kLimit) units = -kLimit;
  return static_cast<int>(std::lround(units));
}

}  // namespace host::fonts

// ---- The font calls of the API -----------------------------------------------------

h_font *jfont_create(const char *family, int64_t slant, int64_t weight, double size) {
  PangoFontDescription *d = host::fonts::describe(family, slant, weight, size);
  if (d == nullptr) return nullptr;
  return new h_font{d};
}

void jfont_text_measure(h_font *f, const char *text, double *width, double *height) {
  double w = 0, h = 0;
  if (f != nullptr) {
    // One measuring layout for the process: measuring runs on every resize and paint.
    static PangoLayout *layout = pango_layout_new(host::fonts::context(false));
    pango_layout_set_font_description(layout, f->desc);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    const char *t = text != nullptr ? text : "";
    if (g_utf8_validate(t, -1, nullptr)) {
      pango_layout_set_text(layout, t, -1);
    } else {
      gchar *valid = g_utf8_make_valid(t, -1);
      pango_layout_set_text(layout, valid, -1);
      g_free(valid);
    }
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    w = host::fonts::from_pango(logical.width);
    h = host::fonts::from_pango(logical.height);
  }
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
}

void jfont_destroy(h_font *f) {
  if (f == nullptr) return;
  pango_font_description_free(f->desc);
  delete f;
}

// ---- Older patchers' font numbers --------------------------------------------------

// Older patchers saved a font size as a plain number of points. Every positive number
// is that many points, kept within 6 to 96 points, the range such patchers could show;
// 0 or less means the patcher gave no size and answers 0 ("no size").
double fontinfo_getsize(int64_t legacysize) {
  if (legacysize <= 0) return 0;
  if (legacysize < 6) return 6;
  if (legacysize > 96) return 96;
  return static_cast<double>(legacysize);
}

// Older patchers named a box font by number. Each number meant a kind of face; we map
// the kinds onto faces this machine has:
//   0  the interface face                            -> DejaVu Sans
//   1  the application face (sans-serif)             -> DejaVu Sans
//   2  a serif face                                  -> DejaVu Serif
//   3  a sans-serif face                             -> DejaVu Sans
//   4  a monospaced face                             -> DejaVu Sans Mono
//   20 a serif face                                  -> DejaVu Serif
//   21 a sans-serif face                             -> DejaVu Sans
//   22 a monospaced face                             -> DejaVu Sans Mono
// Any other number gives DejaVu Sans. The size is kept as the patcher gave it; only a
// missing size (0 or less) is filled in with the box font's usual 12 points.
void jpatcher_getboxfont(h_patcher *p, int16_t fontnum, double *size, h_symbol **name) {
  (void)p;  // every patcher maps the numbers alike
  const char *family = "DejaVu Sans";
  if (size != nullptr && !(*size > 0)) *size = 12;
  switch (fontnum) {
    case 2:
    case 20:
      family = "DejaVu Serif";
      break;
    case 4:
    case 22:
      family = "DejaVu Sans Mono";
      break;
    default:
      break;
  }
  if (name != nullptr) *name = gensym(family);
}

// ---- Subpixel text -----------------------------------------------------------------

namespace host {

void set_subpixel_text(bool on) {
  fonts::g_subpixel = on;
}
bool subpixel_text() {
  return fonts::g_subpixel;
}

}  // namespace host

// ---- Sanitizer builds --------------------------------------------------------------

// Fontconfig keeps its configuration and match results for the life of the process and
// never frees them, which the leak checker would report at every exit of a program
// that drew text. Only builds with AddressSanitizer carry this list (a list in a
// library is read; the option that silences its statistics must come from the
// environment: LSAN_OPTIONS=print_suppressions=0 where standard error is compared).
#if defined(__SANITIZE_ADDRESS__)
#define HOST_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOST_LEAK_CHECKED 1
#endif
#endif
#ifdef HOST_LEAK_CHECKED
extern "C" HOST_API const char *__lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
#endif
