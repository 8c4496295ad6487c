// Painting a patcher view: one box into a picture of its own, the whole patcher or an
// area of it (background, boxes at their rectangles, cords, inlet and outlet marks, box
// comments, the outline of the focused box), with the host's own text-field drawing.
// The view's rectangles, mouse and keys are in views.cpp.
#include <stdio.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "draw/draw.hpp"
#include "patch/patch.hpp"

namespace host {
namespace detail {
namespace {

// Device pixels of a picture of SIZE pixels: whole pixels covering it, at least one (an
// empty picture cannot be written), at most kPictureMaxSide.
int device_pixels(double size) {
  if (!std::isfinite(size) || size <= 1) return 1;
  if (size >= kPictureMaxSide) return kPictureMaxSide;
  return static_cast<int>(std::ceil(size - 1e-6));
}

// Whether a picture of WIDTH by HEIGHT device pixels is within the limits.
bool device_size_fits(double width, double height) {
  if (!(width <= kPictureMaxSide && height <= kPictureMaxSide)) return false;  // NaN too
  return int64_t{device_pixels(width)} * device_pixels(height) <= kPictureMaxPixels;
}

// A new image surface of WIDTH by HEIGHT pixels; a size beyond the limits is cut down to
// them (callers that must not cut ask picture_fits first).
cairo_surface_t *new_surface(double width, double height) {
  const int w = device_pixels(width);
  int h = device_pixels(height);
  if (int64_t{w} * h > kPictureMaxPixels)
    h = static_cast<int>(std::max<int64_t>(1, kPictureMaxPixels / w));
  return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
}

// A picture side for messages: its device pixels, or a rounded figure when absurd.
std::string side_text(double size) {
  if (size < 1e15)
    return std::to_string(std::max<int64_t>(1, std::llround(std::ceil(size - 1e-6))));
  char buf[32];
  snprintf(buf, sizeof buf, "%.3g", size);
  return buf;
}

double sane_scale(double scale) {
  if (!std::isfinite(scale) || scale <= 0) return 1;
  return std::min(scale, 16.0);
}

h_rect inner_rect(const h_rect &box, const h_textfield &tf) {
  h_rect r{tf.margins[0], tf.margins[1], box.width - tf.margins[0] - tf.margins[2],
           box.height - tf.margins[1] - tf.margins[3]};
  r.width = std::max(r.width, 0.0);
  r.height = std::max(r.height, 0.0);
  return r;
}

// Paints BOX into CR, whose origin is the box's top-left corner: the box's own paint,
// the host's frame, then the text field's text or the editor's text.
void paint_at(View &view, h_box *box, cairo_t *cr, double scale) {
  h_boxstate *st = box_state(box);
  if (!st) return;
  View::Impl &v = *view.impl();
  const h_rect r = view.rect(box);
  v.touch(box);
  std::unique_ptr<h_graphics> g = render::make_graphics(cr, scale);
  h_graphics *outer = v.graphics;
  v.graphics = g.get();

  // A box that sets its text field's text while it paints (to show its value) asks for
  // no paint again: the text is drawn below, in this paint.
  cairo_save(cr);
  const bool outer_paint = st->painting;
  st->painting = true;
  if (h_method fn = box_method(box, "paint"))
    reinterpret_cast<h_box_paint_method>(fn)(box, v.handle);
  if (box_state(box) == st) st->painting = outer_paint;
  cairo_restore(cr);

  if (!(st->flags & BOX_FLAG_NODRAWBOX)) {
    cairo_save(cr);
    cairo_set_source_rgba(cr, 0.45, 0.45, 0.45, 1);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, 0.5, 0.5, std::max(r.width - 1, 0.0), std::max(r.height - 1, 0.0));
    cairo_stroke(cr);
    cairo_restore(cr);
  }

  std::string shown;
  h_textfield *tf = st->textfield;
  const bool editing_here = tf && v.edit == box;
  if (tf && (editing_here || textfield_flag_on(tf, common().s_integer))) {
    h_rgba color{0, 0, 0, 1};
    if (object_attr_getjrgba(box, common().s_textcolor, &color) != H_ERR_NONE)
      color = h_rgba{0, 0, 0, 1};
    const h_rect text_rect = inner_rect(r, *tf);
    const char *family = jbox_get_fontname(box)->s_name;
    if (editing_here) {
      render::draw_editor_text(g.get(), tf->text, v.cursor, v.anchor, family, st->fontsize,
                               jbox_get_font_weight(box), jbox_get_font_slant(box), text_rect,
                               color);
      shown = "editing";
    } else {
      render::draw_field_text(g.get(), tf->text, family, st->fontsize, jbox_get_font_weight(box),
                              jbox_get_font_slant(box), text_rect, color, tf->useellipsis);
      shown = tf->text;
    }
  } else if (const std::string *t = render::last_drawn_text(g.get())) {
    shown = *t;
  }

  v.graphics = outer;
  v.painted[box] = shown;
  st->marked = false;
}

// Paints BOX at its rectangle in VIEW into CR (patcher coordinates), clipped to it.
void paint_placed(View &view, h_box *box, cairo_t *cr, double scale) {
  const h_rect r = view.rect(box);
  cairo_save(cr);
  cairo_translate(cr, r.x, r.y);
  cairo_rectangle(cr, 0, 0, r.width, r.height);
  cairo_clip(cr);
  paint_at(view, box, cr, scale);
  cairo_restore(cr);
}

// Where port INDEX of COUNT sits along a box edge of WIDTH (its centre).
double port_x(int index, int count, double width) {
  constexpr double kPort = 7;  // the width of an inlet or outlet mark
  if (count <= 1 || width <= kPort) return kPort / 2;
  return kPort / 2 + index * (width - kPort) / (count - 1);
}

}  // namespace
}  // namespace detail

cairo_surface_t *View::paint_box(h_box *box, double scale) {
  scale = detail::sane_scale(scale);
  const h_rect r = rect(box);
  cairo_surface_t *surface = detail::new_surface(r.width * scale, r.height * scale);
  if (!detail::box_state(box) || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    return surface;
  cairo_t *cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  detail::paint_at(*this, box, cr, scale);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

namespace detail {
namespace {

// Box comments: a smaller, muted line of text to the right of the box.
constexpr double kCommentGap = 8;
constexpr double kCommentSize = 11;
constexpr h_rgba kCommentColor = {0.3, 0.3, 0.3, 1};
// What one comment may cost to lay out and draw: at most this many bytes of it are shown
// (the patcher keeps the whole text); a longer one ends in an ellipsis.
constexpr size_t kCommentShownBytes = 1000;

// The patcher's own colours: background, cords, inlet and outlet marks, and the
// outline of the focused or selected box.
constexpr h_rgba kBackground = {0.93, 0.93, 0.92, 1};
constexpr h_rgba kCordColor = {0.3, 0.3, 0.3, 1};
constexpr h_rgba kPortColor = {0.55, 0.57, 0.61, 1};  // stands out on light and dark boxes
constexpr h_rgba kOutlineColor = {0.16, 0.47, 0.92, 1};
constexpr double kPortWidth = 7;
constexpr double kPortHeight = 3;  // of which kPortOutside lies outside the box
constexpr double kPortOutside = 1;

void set_source(cairo_t *cr, const h_rgba &c) {
  cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

// The part of comment TEXT that is drawn: all of it, or its first kCommentShownBytes cut
// at a character boundary and followed by an ellipsis.
std::string shown_comment(const std::string &text) {
  if (text.size() <= kCommentShownBytes) return text;
  size_t end = kCommentShownBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end) + "\u2026";
}

double comment_width(const std::string &text) {
  if (text.empty()) return 0;
  h_font *f = jfont_create(render::kDefaultFontFamily, JFONT_SLANT_NORMAL, JFONT_WEIGHT_NORMAL,
                           kCommentSize);
  double w = 0;
  jfont_text_measure(f, text.c_str(), &w, nullptr);
  jfont_destroy(f);
  return std::ceil(w) + 2;
}

// Where the comment SHOWN (as shown_comment gives it) of a box at R is drawn; empty
// when there is none.
h_rect comment_rect(const h_rect &r, const std::string &shown) {
  const double w = comment_width(shown);
  if (w <= 0) return h_rect{r.x + r.width, r.y, 0, 0};
  return h_rect{r.x + r.width + kCommentGap, r.y, w, r.height};
}

// Whether cord C runs between two boxes of P.
bool cord_exists(Patcher &p, const Patcher::Cord &c) {
  if (!p.id_of(c.from) || !p.id_of(c.to)) return false;
  const h_outlet *o = outlet_at(c.from, c.outlet);
  return o && std::any_of(o->connections.begin(), o->connections.end(), [&c](const auto &conn) {
           return reinterpret_cast<const h_box *>(conn.to) == c.to && conn.inlet == c.inlet;
         });
}

bool intersects(const h_rect &a, double x0, double y0, double x1, double y1) {
  return a.x < x1 && a.x + a.width > x0 && a.y < y1 && a.y + a.height > y0;
}

// The mark of port INDEX of COUNT along the top edge (inlets) or the bottom edge
// (outlets) of a box at R, straddling the edge.
h_rect port_mark(const h_rect &r, bool outlet, int index, int count) {
  const double w = std::min(kPortWidth, r.width);
  const double x = r.x + port_x(index, count, r.width) - w / 2;
  const double y = outlet ? r.y + r.height + kPortOutside - kPortHeight : r.y - kPortOutside;
  return h_rect{x, y, w, kPortHeight};
}

// The inlet and outlet marks of a box at R: drawn by the host over the box's own paint,
// as every patching host does.
void paint_ports(cairo_t *cr, h_box *box, const h_rect &r) {
  const int inlets = box_inlet_count(box);
  const int outlets = box_outlet_count(box);
  set_source(cr, kPortColor);
  for (int i = 0; i < inlets + outlets; ++i) {
    const bool outlet = i >= inlets;
    const h_rect m = port_mark(r, outlet, outlet ? i - inlets : i, outlet ? outlets : inlets);
    cairo_rectangle(cr, m.x, m.y, m.width, m.height);
  }
  cairo_fill(cr);
}

// Dots every SPACING pixels over the area X0, Y0 to X1, Y1, each on whole device pixels
// at SCALE so that the grid stays crisp; none when they would crowd closer than 6 device
// pixels.
void paint_grid(cairo_t *cr, double spacing, double scale, double x0, double y0, double x1,
                double y1) {
  if (!(spacing * scale >= 6) || !std::isfinite(x0 + y0 + x1 + y1)) return;
  const double dot = std::max(1.0, std::round(scale)) / scale;
  cairo_save(cr);
  cairo_set_source_rgba(cr, 0.62, 0.63, 0.66, 0.55);
  for (double y = std::floor(y0 / spacing) * spacing; y <= y1; y += spacing) {
    for (double x = std::floor(x0 / spacing) * spacing; x <= x1; x += spacing) {
      cairo_rectangle(cr, std::round(x * scale) / scale, std::round(y * scale) / scale, dot, dot);
    }
  }
  cairo_fill(cr);
  cairo_restore(cr);
}

// A 2-pixel outline just outside a box at R, rounded like a focus ring.
void paint_outline(cairo_t *cr, const h_rect &r) {
  constexpr double kGap = 1.5, kRadius = 3;
  const double x = r.x - kGap, y = r.y - kGap;
  const double w = r.width + 2 * kGap, h = r.height + 2 * kGap;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - kRadius, y + kRadius, kRadius, -M_PI / 2, 0);
  cairo_arc(cr, x + w - kRadius, y + h - kRadius, kRadius, 0, M_PI / 2);
  cairo_arc(cr, x + kRadius, y + h - kRadius, kRadius, M_PI / 2, M_PI);
  cairo_arc(cr, x + kRadius, y + kRadius, kRadius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
  set_source(cr, kOutlineColor);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

}  // namespace
}  // namespace detail

h_rect View::patcher_extent() {
  constexpr double kMargin = 10;
  double left = 0, top = 0, right = 0, bottom = 0;
  for (const auto &[id, box] : impl_->patcher.boxes()) {
    const h_rect r = rect(box);
    const double cw = detail::comment_width(detail::shown_comment(impl_->patcher.comment(id)));
    // The origin stays in the picture; what lies before it gets a margin of its own.
    if (r.x < 0) left = std::min(left, r.x - kMargin);
    if (r.y < 0) top = std::min(top, r.y - kMargin);
    right = std::max(right, r.x + r.width + (cw > 0 ? detail::kCommentGap + cw : 0));
    bottom = std::max(bottom, r.y + r.height);
  }
  right = std::max(right + kMargin, 2 * kMargin);
  bottom = std::max(bottom + kMargin, 2 * kMargin);
  return h_rect{left, top, right - left, bottom - top};
}

h_rect View::port_rect(h_box *box, bool outlet, int index) {
  const int count = outlet ? box_outlet_count(box) : box_inlet_count(box);
  if (!detail::box_state(box) || index < 0 || index >= count) return h_rect{0, 0, 0, 0};
  return detail::port_mark(rect(box), outlet, index, count);
}

void View::cord_ends(const Patcher::Cord &c, h_point &from, h_point &to) {
  const h_rect a = rect(c.from);
  const h_rect b = rect(c.to);
  from = {a.x + detail::port_x(c.outlet, box_outlet_count(c.from), a.width),
          a.y + a.height + detail::kPortOutside};
  to = {b.x + detail::port_x(c.inlet, box_inlet_count(c.to), b.width), b.y - detail::kPortOutside};
}

h_rect View::footprint(h_box *box, const h_rect &r) {
  // The outline lies 1.5 pixels outside the box and is 2 wide; a pixel more for its
  // antialiased edge.
  constexpr double kPad = 4;
  h_rect area{r.x - kPad, r.y - kPad, r.width + 2 * kPad, r.height + 2 * kPad};
  const std::string *id = impl_->patcher.id_of(box);
  const std::string comment = id ? impl_->patcher.comment(*id) : std::string();
  if (!comment.empty()) {
    const h_rect where = detail::comment_rect(r, detail::shown_comment(comment));
    const double right = std::max(area.x + area.width, where.x + where.width + 1);
    area.width = right - area.x;
  }
  return area;
}

cairo_surface_t *View::paint_patcher(double scale, int width, int height) {
  h_rect area = patcher_extent();
  if (width > 0) area = h_rect{0, area.y, static_cast<double>(width), area.height};
  if (height > 0) area = h_rect{area.x, 0, area.width, static_cast<double>(height)};
  return paint_area(area, scale);
}

cairo_surface_t *View::paint_area(const h_rect &area, double scale) {
  scale = detail::sane_scale(scale);
  cairo_surface_t *surface = detail::new_surface(area.width * scale, area.height * scale);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return surface;
  cairo_t *cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  cairo_translate(cr, -area.x, -area.y);
  paint_patcher_into(cr, scale, PatcherPaint{});
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

void View::paint_patcher_into(cairo_t *cr, double scale, const PatcherPaint &how) {
  if (!cr) return;
  scale = detail::sane_scale(scale);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
  cairo_save(cr);
  detail::set_source(cr, detail::kBackground);
  cairo_paint(cr);

  if (how.grid > 0) detail::paint_grid(cr, how.grid, scale, x0, y0, x1, y1);

  // Boxes, each with its marks and its comment; what lies outside the clip is skipped.
  // A window paints a box's own area at each change: the boxes met are found first
  // without copying ids or making the comments' texts, and painted after (a box's paint
  // routine runs code of its own, which could change the patcher).
  Patcher::Impl &patcher = *impl_->patcher.impl();
  struct Met {
    h_box *box;
    std::string comment;  // the box's note as shown, when it meets the clip
  };
  std::vector<Met> met;
  const auto look_at = [&](h_box *box, const std::string &id) {
    const h_rect r = rect(box);
    std::string comment;
    if (!patcher.comments.empty()) {
      auto it = patcher.comments.find(id);
      if (it != patcher.comments.end()) comment = detail::shown_comment(it->second);
      if (!detail::intersects(detail::comment_rect(r, comment), x0, y0, x1, y1)) comment.clear();
    }
    if (!comment.empty() || detail::intersects(r, x0, y0, x1, y1))
      met.push_back(Met{box, std::move(comment)});
  };
  if (how.boxes) {
    for (h_box *box : *how.boxes)
      if (const std::string *id = impl_->patcher.id_of(box)) look_at(box, *id);
  } else {
    for (const Patcher::Impl::Entry &e : patcher.entries) look_at(e.box, e.id);
  }
  for (const Met &m : met) {
    if (!impl_->patcher.id_of(m.box)) continue;  // freed by an earlier box's paint
    const h_rect r = rect(m.box);
    if (detail::intersects(r, x0, y0, x1, y1)) {
      detail::paint_placed(*this, m.box, cr, scale);
      detail::paint_ports(cr, m.box, r);
    }
    const h_rect where = detail::comment_rect(r, m.comment);
    if (!m.comment.empty() && where.width > 0 && impl_->patcher.id_of(m.box)) {
      std::unique_ptr<h_graphics> g = render::make_graphics(cr, scale);
      render::draw_field_text(g.get(), m.comment, render::kDefaultFontFamily, detail::kCommentSize,
                              JFONT_WEIGHT_NORMAL, JFONT_SLANT_NORMAL, where, detail::kCommentColor,
                              false);
    }
  }
  // Cords from the bottom of an outlet's mark to the top of an inlet's, over the boxes
  // (a cord that passes behind its own box would seem to leave from another outlet);
  // the selected ones in the outline's colour, over the others.
  const auto selected = [&how](const Patcher::Cord &c) {
    return std::any_of(how.selected_cords.begin(), how.selected_cords.end(), [&c](const auto &s) {
      return s.from == c.from && s.outlet == c.outlet && s.to == c.to && s.inlet == c.inlet;
    });
  };
  // One path a pass, so the order the cords were made in does not matter: they are read
  // from the outlets as they stand.
  cairo_set_line_width(cr, 1.5);
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1 && how.selected_cords.empty()) break;
    detail::set_source(cr, pass == 0 ? detail::kCordColor : detail::kOutlineColor);
    const auto add = [&](const Patcher::Cord &c) {
      if (selected(c) != (pass == 1)) return;
      h_point from{0, 0}, end{0, 0};
      cord_ends(c, from, end);
      if (std::max(from.x, end.x) + 2 < x0 || std::min(from.x, end.x) - 2 > x1 ||
          std::max(from.y, end.y) + 2 < y0 || std::min(from.y, end.y) - 2 > y1)
        return;
      cairo_move_to(cr, from.x, from.y);
      cairo_line_to(cr, end.x, end.y);
    };
    if (how.cords) {
      for (const Patcher::Cord &c : *how.cords)
        if (detail::cord_exists(impl_->patcher, c)) add(c);
    } else {
      for (const Patcher::Impl::Entry &e : patcher.entries)
        patcher.each_cord_from(e.box, [&](uint64_t, const Patcher::Cord &c) { add(c); });
    }
    cairo_stroke(cr);
  }

  for (h_box *box : how.outlined) {
    if (detail::box_state(box)) detail::paint_outline(cr, rect(box));
  }
  cairo_restore(cr);
}

void View::paint_into(cairo_t *cr, double scale) {
  if (!cr) return;
  scale = detail::sane_scale(scale);
  for (const auto &[id, box] : impl_->patcher.boxes()) {
    h_boxstate *st = detail::box_state(box);
    if (st && st->marked) detail::paint_placed(*this, box, cr, scale);
  }
}

// Where a click lands in the edited text is where the paint drew it.
bool View::editor_click(h_box *box, h_point pt, int clicks) {
  h_boxstate *st = detail::box_state(box);
  h_textfield *tf = detail::textfield_of(box);
  if (!st || !tf || impl_->edit != box) return false;
  impl_->touch(box);
  const h_rect text_rect = detail::inner_rect(rect(box), *tf);
  const size_t at = render::editor_index_at(tf->text, impl_->cursor, jbox_get_fontname(box)->s_name,
                                            st->fontsize, jbox_get_font_weight(box),
                                            jbox_get_font_slant(box), text_rect, pt.x, clicks >= 2);
  if (clicks >= 2)
    detail::editor_select_word(*this, at);
  else
    detail::editor_place_cursor(*this, at);
  return true;
}

std::string View::last_painted_text(h_box *box) {
  auto it = impl_->painted.find(box);
  return it == impl_->painted.end() ? std::string() : it->second;
}

bool picture_fits(double width, double height, double scale, std::string &error) {
  if (detail::device_size_fits(width * scale, height * scale)) return true;
  const bool side = !(width * scale <= kPictureMaxSide && height * scale <= kPictureMaxSide);
  error = "the picture would be " + detail::side_text(width * scale) + " by " +
          detail::side_text(height * scale) + " pixels, more than " +
          (side ? std::to_string(kPictureMaxSide) + " pixels a side"
                : std::to_string(kPictureMaxPixels) + " pixels in all");
  // The largest scale that fits, to three figures rounded down.
  const double w = std::max(width, 1.0), h = std::max(height, 1.0);
  const double most =
      std::min({kPictureMaxSide / w, kPictureMaxSide / h, std::sqrt(kPictureMaxPixels / w / h)});
  if (!(most > 0) || !std::isfinite(most)) return false;
  const double unit = std::pow(10.0, std::floor(std::log10(most)) - 2);
  double figures = std::floor(most / unit);
  while (figures > 0 && !detail::device_size_fits(width * figures * unit, height * figures * unit))
    --figures;
  if (figures <= 0) return false;
  char buf[32];
  snprintf(buf, sizeof buf, "%.3g", figures * unit);
  error += std::string(" (scale ") + buf + " would fit)";
  return false;
}

}  // namespace host
