// Graphics calls of the API: thin Cairo calls on the paint's graphics record, and the
// records themselves. A null graphics context, or one without a Cairo context, draws
// nothing.

#include "host/graphics.h"

#include "draw/draw.hpp"
#include "host/embed.hpp"

namespace {

cairo_t *cairo_of(h_graphics *g) {
  return g != nullptr ? g->cr : nullptr;
}

}  // namespace

namespace host::render {

std::unique_ptr<h_graphics> make_graphics(cairo_t *cr, double scale) {
  auto g = std::make_unique<h_graphics>();
  g->cr = cr;
  g->scale = scale;
  return g;
}

const std::string *last_drawn_text(const h_graphics *g) {
  if (g == nullptr || g->drawn_texts.empty()) return nullptr;
  return &g->drawn_texts.back();
}

}  // namespace host::render

namespace host {

Graphics::Graphics(cairo_t *cr, double scale) : g_(render::make_graphics(cr, scale)) {}

Graphics::~Graphics() = default;

h_graphics *Graphics::handle() {
  return g_.get();
}

const std::vector<std::string> &Graphics::drawn_texts() const {
  return g_->drawn_texts;
}

}  // namespace host

void jgraphics_set_source_jrgba(h_graphics *g, const h_rgba *c) {
  cairo_t *cr = cairo_of(g);
  if (cr == nullptr || c == nullptr) return;
  cairo_set_source_rgba(cr, c->red, c->green, c->blue, c->alpha);
}

void jgraphics_rectangle_fill_fast(h_graphics *g, double x, double y, double w, double h) {
  cairo_t *cr = cairo_of(g);
  if (cr == nullptr) return;
  // The caller may be building a path. Cairo's save and restore do not keep the path,
  // so it is copied aside and put back after the fill.
  cairo_path_t *kept = cairo_copy_path(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
  if (kept->status == CAIRO_STATUS_SUCCESS) cairo_append_path(cr, kept);
  cairo_path_destroy(kept);
}

void jgraphics_rectangle(h_graphics *g, double x, double y, double w, double h) {
  if (cairo_t *cr = cairo_of(g)) cairo_rectangle(cr, x, y, w, h);
}

void jgraphics_set_line_width(h_graphics *g, double width) {
  if (cairo_t *cr = cairo_of(g)) cairo_set_line_width(cr, width);
}

void jgraphics_move_to(h_graphics *g, double x, double y) {
  if (cairo_t *cr = cairo_of(g)) cairo_move_to(cr, x, y);
}

void jgraphics_line_to(h_graphics *g, double x, double y) {
  if (cairo_t *cr = cairo_of(g)) cairo_line_to(cr, x, y);
}

void jgraphics_close_path(h_graphics *g) {
  if (cairo_t *cr = cairo_of(g)) cairo_close_path(cr);
}

void jgraphics_fill(h_graphics *g) {
  if (cairo_t *cr = cairo_of(g)) cairo_fill(cr);
}

void jgraphics_stroke(h_graphics *g) {
  if (cairo_t *cr = cairo_of(g)) cairo_stroke(cr);
}

// Grey antialiasing works onto transparency as onto an opaque background; subpixel
// antialiasing needs to know the colour underneath, so while it is on the answer is 0.
int64_t jgraphics_system_canantialiastexttotransparentbg(void) {
  return host::subpixel_text() ? 0 : 1;
}
