/* Graphics: drawing into a view's graphics context, a thin layer over Cairo (the
 * calls map one to one onto Cairo's). Coordinates are the box's own pixels. Valid
 * only during a paint. */
#ifndef HOST_GRAPHICS_H
#define HOST_GRAPHICS_H

#include "host/boxes.h"

HOST_BEGIN_DECLS

HOST_API void jgraphics_set_source_jrgba(h_graphics *g, const h_rgba *c);
/* Fills the rectangle at once, without touching the current path. */
HOST_API void jgraphics_rectangle_fill_fast(h_graphics *g, double x, double y, double w, double h);
HOST_API void jgraphics_rectangle(h_graphics *g, double x, double y, double w, double h);
HOST_API void jgraphics_set_line_width(h_graphics *g, double width);
HOST_API void jgraphics_move_to(h_graphics *g, double x, double y);
HOST_API void jgraphics_line_to(h_graphics *g, double x, double y);
HOST_API void jgraphics_close_path(h_graphics *g);
/* Fills the current path and clears it. */
HOST_API void jgraphics_fill(h_graphics *g);
/* Strokes the current path and clears it. */
HOST_API void jgraphics_stroke(h_graphics *g);
/* 1 when text drawn onto a transparent background is antialiased as well as onto an
 * opaque one. */
HOST_API int64_t jgraphics_system_canantialiastexttotransparentbg(void);

HOST_END_DECLS

#endif
