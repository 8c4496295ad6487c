/** \file
 * Fonts and text layout, over Pango and PangoCairo. A font or layout belongs to its
 * creator until its destroy call. */
#ifndef HOST_TEXT_H
#define HOST_TEXT_H

#include "host/graphics.h"

HOST_BEGIN_DECLS

/** A font: a family, a slant, a weight and a size. */
typedef struct h_font h_font;
/** A text laid out in a rectangle, to draw and to measure. */
typedef struct h_textlayout h_textlayout;

enum { JFONT_SLANT_NORMAL = 0, JFONT_SLANT_ITALIC = 1 };
enum { JFONT_WEIGHT_NORMAL = 0, JFONT_WEIGHT_BOLD = 1 };

/** A font of FAMILY, slant, weight and SIZE in points; the caller destroys it with
 * jfont_destroy. Null or empty FAMILY: the host's default box font; SIZE not positive
 * (or NaN): null. [main thread] */
HOST_API h_font *jfont_create(const char *family, int64_t slant, int64_t weight, double size);
/** The width and height of one line of UTF-8 TEXT in F (invalid UTF-8 is measured as
 * mended). Null F: 0 and 0; null TEXT: ""; a null output is not written. [main thread] */
HOST_API void jfont_text_measure(h_font *f, const char *text, double *width, double *height);
/** Frees F. Null F: nothing happens. [main thread] */
HOST_API void jfont_destroy(h_font *f);

/** Justification bits of jtextlayout_set (vertical centring when no vertical bit). */
enum { JTEXT_LEFT = 1, JTEXT_RIGHT = 2, JTEXT_HCENTER = 4, JTEXT_TOP = 8, JTEXT_BOTTOM = 16 };
/** Layout flags. */
enum {
  JTEXT_NOWRAP = 1,     /**< one line, never wrapped */
  JTEXT_USEELLIPSIS = 2 /**< text wider than the rectangle ends in an ellipsis */
};

/** A layout for drawing into G with background colour BG (text drawn on it is
 * antialiased against that colour); the caller destroys it with jtextlayout_destroy.
 * Never null; null G: it draws only where jtextlayout_draw names a context; null BG: a
 * transparent background. [main thread] */
HOST_API h_textlayout *jtextlayout_withbgcolor(h_graphics *g, const h_rgba *bg);
/** Lays out UTF-8 TEXT in FONT inside the rectangle X, Y, W, H (the text and the font are
 * copied; invalid UTF-8 is mended). Null L: nothing; null TEXT: ""; null FONT: the default
 * box font. [main thread] */
HOST_API void jtextlayout_set(h_textlayout *l, const char *text, h_font *font, double x, double y,
                              double w, double h, int64_t justification, int64_t flags);
/** The number of characters placed. For a one-line layout wider than its rectangle:
 * the whole characters placed within the width. Null L: 0. [main thread] */
HOST_API int64_t jtextlayout_getnumchars(h_textlayout *l);
/** The Unicode code point of character INDEX. 0 when found.
 * Null L or UCHAR: H_ERR_INVALID_PTR; INDEX out of range: H_ERR_GENERIC. [main thread] */
HOST_API h_err jtextlayout_getchar(h_textlayout *l, int64_t index, int64_t *uchar);
/** The box of character INDEX in the layout's coordinates. 0 when found.
 * Null L or RECT: H_ERR_INVALID_PTR; INDEX out of range: H_ERR_GENERIC. [main thread] */
HOST_API h_err jtextlayout_getcharbox(h_textlayout *l, int64_t index, h_rect *rect);
/** The colour the text is drawn in. Null L or C: nothing. [main thread] */
HOST_API void jtextlayout_settextcolor(h_textlayout *l, const h_rgba *c);
/** Draws the laid-out text into G, or into the layout's own context when G is null.
 * Null L, nothing laid out, or no context: nothing. [paint] */
HOST_API void jtextlayout_draw(h_textlayout *l, h_graphics *g);
/** Frees L. Null L: nothing happens. [main thread] */
HOST_API void jtextlayout_destroy(h_textlayout *l);

HOST_END_DECLS

#endif
