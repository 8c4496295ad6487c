/** \file
 * Graphics: drawing into a view's graphics context, a thin layer over Cairo (the
 * calls map one to one onto Cairo's). Coordinates are the box's own pixels. A context
 * is the host's, valid only during the paint that handed it out. */
#ifndef HOST_GRAPHICS_H
#define HOST_GRAPHICS_H

#include "host/boxes.h"

HOST_BEGIN_DECLS

/** The colour of what is drawn next. Null G or C: nothing. [paint] */
HOST_API void jgraphics_set_source_jrgba(h_graphics *g, const h_rgba *c);
/** Fills the rectangle at once, without touching the current path. Null G: nothing. [paint] */
HOST_API void jgraphics_rectangle_fill_fast(h_graphics *g, double x, double y, double w, double h);
/** Adds a rectangle to the current path. Null G: nothing. [paint] */
HOST_API void jgraphics_rectangle(h_graphics *g, double x, double y, double w, double h);
/** The width of stroked lines. Null G: nothing. [paint] */
HOST_API void jgraphics_set_line_width(h_graphics *g, double width);
/** Starts a new piece of the current path. Null G: nothing. [paint] */
HOST_API void jgraphics_move_to(h_graphics *g, double x, double y);
/** Adds a line to the current path. Null G: nothing. [paint] */
HOST_API void jgraphics_line_to(h_graphics *g, double x, double y);
/** Closes the current piece of the path. Null G: nothing. [paint] */
HOST_API void jgraphics_close_path(h_graphics *g);
/** Fills the current path and clears it. Null G: nothing. [paint] */
HOST_API void jgraphics_fill(h_graphics *g);
/** Strokes the current path and clears it. Null G: nothing. [paint] */
HOST_API void jgraphics_stroke(h_graphics *g);
/** 1 when text drawn onto a transparent background is antialiased as well as onto an
 * opaque one. Takes nothing. [main thread] */
HOST_API int64_t jgraphics_system_canantialiastexttotransparentbg(void);

HOST_END_DECLS

#endif
