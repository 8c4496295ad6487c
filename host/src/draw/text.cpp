// Text layouts over Pango: the jtextlayout_* calls that boxes lay out, walk and draw
// their own text with, and the host's drawing of a text field's text and of an
// editor's text with its cursor. Every layout is made in the process's shared contexts
// (fonts.hpp), so it measures the same whatever it is later drawn into.
//
// Sections: the layout record and its placing and measuring helpers (a fast path for
// plain one-line text, then Pango's layout); the layout calls of the API; the host's own
// text drawing.

#include "host/text.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "draw/draw.hpp"
#include "draw/fonts.hpp"

// A layout: one PangoLayout placed in a rectangle of the box, or a plain line.
//
// A plain line is one line of printable ASCII shaped directly in the box font. That
// gives the very glyphs, advances, character boxes and baseline a one-line Pango layout
// gives, at a fifth of the cost (a layout also itemizes, breaks and measures its text),
// and the boxes lay out such a line at every paint. Any other text, a font without one
// of the characters, or a line that must end in an ellipsis goes through Pango.
struct h_textlayout {
  PangoLayout *layout = nullptr;         // made when a text first needs it
  bool opaque = false;                   // drawn onto an opaque background (picks the context)
  PangoGlyphString *glyphs = nullptr;    // the plain line, or null
  PangoAnalysis analysis{};              // the plain line's one item; holds a reference to its font
  double baseline = 0;                   // the plain line's baseline below its top
  double line_height = 0;                // the plain line's height
  PangoGlyphString *ellipsis = nullptr;  // a plain line's "…" after its shown glyphs
  double ellipsis_x = 0;                 // where the "…" starts, from the line's start
  h_graphics *g = nullptr;               // the graphics it was made for; may be null
  h_rgba color{0, 0, 0, 1};              // text colour, black until set
  std::string text;                      // the text laid out, valid UTF-8
  std::vector<size_t> starts;            // byte offset of each character (code point)
  h_rect rect{0, 0, 0, 0};               // the rectangle given, clamped to no negative size
  double ox = 0, oy = 0;                 // where the layout's origin lies in box coordinates
  int64_t shown = 0;                     // the answer of jtextlayout_getnumchars
  bool ellipsized = false;               // Pango replaced the end of the text by "…"
  bool placed = false;                   // jtextlayout_set was called
};

namespace {

using host::fonts::from_pango;
using host::fonts::to_pango;

// Right edges this close to the rectangle's edge still count as inside it; the
// arithmetic in Pango units leaves such crumbs.
constexpr double kEdgeSlack = 1e-6;

// A size as given, with NaN and negatives as 0.
double size_or_zero(double v) {
  return v > 0 ? v : 0;
}

// Pango takes lengths as int; no box shows more than this many bytes.
constexpr size_t kMaxTextBytes = size_t{1} << 20;

// TEXT with invalid sequences replaced by U+FFFD, cut to kMaxTextBytes at a character
// start.
std::string valid_utf8(const char *text) {
  if (text == nullptr) return {};
  std::string s;
  if (g_utf8_validate(text, -1, nullptr)) {
    s = text;
  } else {
    gchar *fixed = g_utf8_make_valid(text, -1);
    s = fixed;
    g_free(fixed);
  }
  if (s.size() > kMaxTextBytes) {
    size_t end = kMaxTextBytes;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    s.resize(end);
  }
  return s;
}

std::vector<size_t> char_starts(const std::string &s) {
  std::vector<size_t> starts;
  const char *base = s.c_str();
  for (const char *p = base; *p != '\0'; p = g_utf8_next_char(p)) {
    starts.push_back(static_cast<size_t>(p - base));
  }
  return starts;
}

enum class Align { kStart, kCentre, kEnd };

// Left alone wins; right alone goes right; centre, or left and right together, centre.
Align horizontal(int64_t j) {
  if ((j & JTEXT_HCENTER) != 0 || ((j & JTEXT_LEFT) != 0 && (j & JTEXT_RIGHT) != 0)) {
    return Align::kCentre;
  }
  return (j & JTEXT_RIGHT) != 0 ? Align::kEnd : Align::kStart;
}

// Top alone at the top, bottom alone at the bottom, otherwise centred.
Align vertical(int64_t j) {
  const bool top = (j & JTEXT_TOP) != 0, bottom = (j & JTEXT_BOTTOM) != 0;
  if (top == bottom) return Align::kCentre;
  return top ? Align::kStart : Align::kEnd;
}

double place(Align a, double start, double room, double extent) {
  switch (a) {
    case Align::kStart:
      return start;
    case Align::kCentre:
      return start + (room - extent) / 2;
    case Align::kEnd:
      return start + room - extent;
  }
  return start;
}

// The box of character I in box coordinates.
h_rect char_box(const h_textlayout *l, size_t i) {
  if (l->glyphs != nullptr) {
    // As a layout's index_to_pos: from the character's leading to its trailing edge.
    const int index = static_cast<int>(l->starts[i]);
    const int length = static_cast<int>(l->text.size());
    auto *analysis = const_cast<PangoAnalysis *>(&l->analysis);
    int x0 = 0, x1 = 0;
    pango_glyph_string_index_to_x(l->glyphs, l->text.c_str(), length, analysis, index, FALSE, &x0);
    pango_glyph_string_index_to_x(l->glyphs, l->text.c_str(), length, analysis, index, TRUE, &x1);
    return h_rect{l->ox + from_pango(x0), l->oy, from_pango(x1 - x0), l->line_height};
  }
  PangoRectangle pos;
  pango_layout_index_to_pos(l->layout, static_cast<int>(l->starts[i]), &pos);
  if (pos.width < 0) {  // right-to-left characters come with their trailing edge first
    pos.x += pos.width;
    pos.width = -pos.width;
  }
  return h_rect{l->ox + from_pango(pos.x), l->oy + from_pango(pos.y), from_pango(pos.width),
                from_pango(pos.height)};
}

// The characters Pango dropped for the ellipsis: the ellipsis run stands for them.
int64_t hidden_chars(PangoLayout *layout) {
  int64_t hidden = 0;
  for (GSList *ln = pango_layout_get_lines_readonly(layout); ln != nullptr; ln = ln->next) {
    auto *line = static_cast<PangoLayoutLine *>(ln->data);
    for (GSList *r = line->runs; r != nullptr; r = r->next) {
      auto *run = static_cast<PangoLayoutRun *>(r->data);
      if ((run->item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS) != 0) {
        hidden += run->item->num_chars;
      }
    }
  }
  return hidden;
}

// The fonts plain lines are shaped in, by context and description. A few faces serve
// every box, so a short list that drops its oldest entry will do. The fonts are the
// list's; a plain line takes a reference of its own.
PangoFont *plain_font(PangoContext *context, const PangoFontDescription *desc) {
  struct Entry {
    PangoContext *context;
    PangoFontDescription *desc;
    PangoFont *font;
  };
  // Made once and kept to the end, like the contexts the fonts belong to.
  static auto &cache = *new std::vector<Entry>;
  for (const Entry &e : cache)
    if (e.context == context && pango_font_description_equal(e.desc, desc)) return e.font;
  PangoFont *font = pango_context_load_font(context, desc);
  if (font == nullptr) return nullptr;
  constexpr size_t kFonts = 16;
  if (cache.size() == kFonts) {
    pango_font_description_free(cache.front().desc);
    g_object_unref(cache.front().font);
    cache.erase(cache.begin());
  }
  cache.push_back(Entry{context, pango_font_description_copy(desc), font});
  return font;
}

void drop_plain(h_textlayout *l) {
  if (l->glyphs != nullptr) pango_glyph_string_free(l->glyphs);
  if (l->ellipsis != nullptr) pango_glyph_string_free(l->ellipsis);
  if (l->analysis.font != nullptr) g_object_unref(l->analysis.font);
  l->glyphs = nullptr;
  l->ellipsis = nullptr;
  l->analysis = PangoAnalysis{};
}

// Ends a plain line that is too wide for WIDTH as Pango's end ellipsis does: the
// characters that fit together with a "…" in the same font, then the "…". Only for a
// whole number (an optional "-" and digits), whose digits have one glyph each and no
// kerning, so that the result is Pango's to the pixel; the host's text-field drawing
// uses it, which nothing asks for character boxes. False when the line is no such
// number or the font has no "…".
bool ellipsize_plain(h_textlayout *l, double width) {
  const std::string &t = l->text;
  const size_t digits_from = !t.empty() && t[0] == '-' ? 1 : 0;
  if (digits_from >= t.size()) return false;
  for (size_t i = digits_from; i < t.size(); ++i)
    if (t[i] < '0' || t[i] > '9') return false;
  if (l->glyphs->num_glyphs != static_cast<int>(t.size())) return false;
  PangoFont *font = l->analysis.font;
  if (!pango_font_has_char(font, 0x2026)) return false;
  PangoAnalysis analysis = l->analysis;
  analysis.script = PANGO_SCRIPT_COMMON;
  static const char kEllipsis[] = "\u2026";
  const int length = static_cast<int>(sizeof kEllipsis - 1);
  l->ellipsis = pango_glyph_string_new();
  pango_shape_with_flags(kEllipsis, length, kEllipsis, length, &analysis, l->ellipsis,
                         PANGO_SHAPE_NONE);
  PangoRectangle e;
  pango_glyph_string_extents(l->ellipsis, font, nullptr, &e);
  const int room = to_pango(width);
  int kept = 0, used = 0;
  for (int i = 0; i < l->glyphs->num_glyphs; ++i) {
    const int advance = l->glyphs->glyphs[i].geometry.width;
    if (used + advance + e.width > room) break;
    used += advance;
    kept = i + 1;
  }
  l->glyphs->num_glyphs = kept;  // the arrays keep their size; only the count is used
  l->ellipsis_x = from_pango(used);
  l->shown = kept;
  l->ellipsized = true;
  return true;
}

// Shapes the layout's text as a plain line when it is one (see h_textlayout), giving
// its logical extents as a layout's line would have them. False otherwise.
bool shape_plain(h_textlayout *l, const PangoFontDescription *desc, PangoRectangle *logical) {
  constexpr size_t kMaxPlain = 64;
  const std::string &text = l->text;
  if (text.empty() || text.size() > kMaxPlain) return false;
  bool letters = false;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c > 0x7e) return false;
    letters = letters || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  }
  PangoContext *context = host::fonts::context(l->opaque);
  PangoFont *font = plain_font(context, desc);
  if (font == nullptr) return false;
  for (const char ch : text)
    if (!pango_font_has_char(font, static_cast<gunichar>(static_cast<unsigned char>(ch))))
      return false;
  // What a layout's itemizer makes of such a line: one item in the first font, Latin
  // when it holds a letter (digits and signs alone are Common).
  l->analysis.font = PANGO_FONT(g_object_ref(font));
  l->analysis.level = 0;
  l->analysis.gravity = PANGO_GRAVITY_SOUTH;
  l->analysis.script = letters ? PANGO_SCRIPT_LATIN : PANGO_SCRIPT_COMMON;
  l->analysis.language = pango_context_get_language(context);
  const int length = static_cast<int>(text.size());
  l->glyphs = pango_glyph_string_new();
  pango_shape_with_flags(text.c_str(), length, text.c_str(), length, &l->analysis, l->glyphs,
                         pango_context_get_round_glyph_positions(context)
                             ? PANGO_SHAPE_ROUND_POSITIONS
                             : PANGO_SHAPE_NONE);
  pango_glyph_string_extents(l->glyphs, font, nullptr, logical);
  return true;
}

PangoLayout *pango_layout_of(h_textlayout *l) {
  if (l->layout == nullptr) l->layout = pango_layout_new(host::fonts::context(l->opaque));
  return l->layout;
}

// How configure lays a text out: in a rectangle, with the justification and flags of
// jtextlayout_set, and how the host's own drawing may shorten the work.
struct LayoutRequest {
  h_rect rect{};
  int64_t justification = JTEXT_LEFT;
  int64_t flags = 0;
  // False keeps the text in the Pango layout (the editor asks it for its cursor).
  bool plain_ok = true;
  // A one-line text that must end in an ellipsis may be cut by hand rather than by Pango
  // (a text field's one-line text, whose glyphs are shaped directly).
  bool plain_ellipsis = false;
};

// How many whole characters of L fit from its start before the right edge RIGHT: the
// first one whose right edge passes it ends the count.
int64_t whole_chars_before(h_textlayout *l, double right) {
  int64_t n = 0;
  for (size_t i = 0; i < l->starts.size(); ++i, ++n) {
    const h_rect b = char_box(l, i);
    if (b.x + b.width > right + kEdgeSlack) break;
  }
  return n;
}

// Lays out TEXT in DESC as REQ asks; the shared work of jtextlayout_set and the host's
// own text drawing.
void configure(h_textlayout *l, const char *text, const PangoFontDescription *desc,
               const LayoutRequest &req) {
  const double x = req.rect.x, y = req.rect.y;
  const double w = size_or_zero(req.rect.width), h = size_or_zero(req.rect.height);
  const int64_t justification = req.justification;
  const bool one_line = (req.flags & JTEXT_NOWRAP) != 0;
  bool ellipsis = (req.flags & JTEXT_USEELLIPSIS) != 0;
  const Align ha = horizontal(justification);

  l->text = valid_utf8(text);
  l->starts = char_starts(l->text);
  l->rect = h_rect{x, y, w, h};
  l->ellipsized = false;
  drop_plain(l);

  // False once it is known that a one-line text asking for an ellipsis does not fit, so
  // that it is not first laid out without one.
  bool probe = true;
  PangoRectangle line;
  if (req.plain_ok && one_line && shape_plain(l, desc, &line)) {
    const double lw = from_pango(line.width), lh = from_pango(line.height);
    const bool overflows = lw > w + kEdgeSlack;
    if (!(ellipsis && overflows) || (req.plain_ellipsis && ellipsize_plain(l, w))) {
      // A line wider than the rectangle starts at its left edge, as below.
      l->ox = overflows ? x : place(ha, x, w, lw);
      l->oy = place(vertical(justification), y, h, lh);  // a layout's line starts at 0
      l->baseline = -from_pango(line.y);
      l->line_height = lh;
      if (l->ellipsized) {
        l->placed = true;
        return;
      }
      l->shown = overflows ? whole_chars_before(l, x + w) : static_cast<int64_t>(l->starts.size());
      l->placed = true;
      return;
    }
    drop_plain(l);  // it must end in an ellipsis, which Pango makes
    probe = false;
  }

  PangoLayout *pl = pango_layout_of(l);
  pango_layout_set_font_description(pl, desc);
  pango_layout_set_single_paragraph_mode(pl, one_line ? TRUE : FALSE);
  pango_layout_set_wrap(pl, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_alignment(pl, ha == Align::kCentre ? PANGO_ALIGN_CENTER
                                 : ha == Align::kEnd  ? PANGO_ALIGN_RIGHT
                                                      : PANGO_ALIGN_LEFT);
  pango_layout_set_text(pl, l->text.c_str(), static_cast<int>(l->text.size()));
  // Pango's ellipsizing costs about as much again as the layout itself, and a one-line
  // text that fits needs none: such a line is first laid out without it, and keeps
  // that layout when it fits.
  if (one_line && ellipsis && probe) {
    pango_layout_set_width(pl, -1);
    pango_layout_set_ellipsize(pl, PANGO_ELLIPSIZE_NONE);
    pango_layout_set_height(pl, -1);
    PangoRectangle bare;
    pango_layout_get_extents(pl, nullptr, &bare);
    if (from_pango(bare.width) <= w + kEdgeSlack) ellipsis = false;
  }
  // Pango aligns lines only within a set width; a one-line layout without ellipsis has
  // none (it must not wrap) and is placed by hand below.
  const bool has_width = !one_line || ellipsis;
  pango_layout_set_width(pl, has_width ? to_pango(w) : -1);
  pango_layout_set_ellipsize(pl, ellipsis ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
  pango_layout_set_height(pl, !one_line && ellipsis ? to_pango(h) : -1);

  PangoRectangle logical;
  pango_layout_get_extents(pl, nullptr, &logical);
  const double lw = from_pango(logical.width), lh = from_pango(logical.height);
  const bool overflows = lw > w + kEdgeSlack;

  // A line wider than the rectangle starts at its left edge whatever the alignment,
  // so that the start of the text is what shows.
  if (has_width || overflows) {
    l->ox = x;
  } else {
    l->ox = place(ha, x, w, lw);
  }
  l->oy = place(vertical(justification), y, h, lh) - from_pango(logical.y);

  const int64_t total = static_cast<int64_t>(l->starts.size());
  l->ellipsized = ellipsis && pango_layout_is_ellipsized(pl);
  if (l->ellipsized) {
    const int64_t shown = total - hidden_chars(pl);
    l->shown = shown > 0 ? shown : 0;
  } else if (one_line && !ellipsis && overflows) {
    l->shown = whole_chars_before(l, x + w);  // whole characters only
  } else {
    l->shown = total;
  }
  l->placed = true;
}

// What a drawn layout shows, for the paint's record.
std::string shown_text(const h_textlayout *l) {
  if (!l->ellipsized) return l->text;
  const size_t n = static_cast<size_t>(l->shown);
  const size_t end = n < l->starts.size() ? l->starts[n] : l->text.size();
  return l->text.substr(0, end) + "\u2026";
}

// Draws the layout at its place, clipped to its rectangle.
void draw_at(h_textlayout *l, cairo_t *cr, double ox) {
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, l->rect.x, l->rect.y, l->rect.width, l->rect.height);
  cairo_clip(cr);
  cairo_set_source_rgba(cr, l->color.red, l->color.green, l->color.blue, l->color.alpha);
  if (l->glyphs != nullptr) {
    cairo_move_to(cr, ox, l->oy + l->baseline);
    pango_cairo_show_glyph_string(cr, l->analysis.font, l->glyphs);
    if (l->ellipsis != nullptr) {
      cairo_move_to(cr, ox + l->ellipsis_x, l->oy + l->baseline);
      pango_cairo_show_glyph_string(cr, l->analysis.font, l->ellipsis);
    }
  } else {
    cairo_move_to(cr, ox, l->oy);
    pango_cairo_show_layout(cr, l->layout);
  }
  cairo_restore(cr);
}

// A layout for the host's own drawing. The PangoLayout is made once per context and
// used again by every text field's paint (configure sets all it depends on); the
// record around it lives for the scope.
struct ScopedLayout {
  h_textlayout l;
  explicit ScopedLayout(bool opaque) {
    PangoContext *c = host::fonts::context(opaque);
    static PangoContext *made_for[2] = {nullptr, nullptr};
    static PangoLayout *layouts[2] = {nullptr, nullptr};
    const int i = opaque ? 1 : 0;
    if (made_for[i] != c) {
      if (layouts[i] != nullptr) g_object_unref(layouts[i]);
      layouts[i] = pango_layout_new(c);
      made_for[i] = c;
    }
    l.layout = layouts[i];
    l.opaque = opaque;
  }
  ~ScopedLayout() { drop_plain(&l); }
  ScopedLayout(const ScopedLayout &) = delete;
  ScopedLayout &operator=(const ScopedLayout &) = delete;
};

}  // namespace

// ---- The layout calls of the API ---------------------------------------------------

h_textlayout *jtextlayout_withbgcolor(h_graphics *g, const h_rgba *bg) {
  const bool opaque = bg != nullptr && bg->alpha >= 1;
  auto *l = new h_textlayout;
  l->opaque = opaque;
  l->g = g;
  return l;
}

void jtextlayout_set(h_textlayout *l, const char *text, h_font *font, double x, double y, double w,
                     double h, int64_t justification, int64_t flags) {
  if (l == nullptr) return;
  PangoFontDescription *fallback = nullptr;
  const PangoFontDescription *desc = font != nullptr ? font->desc : nullptr;
  if (desc == nullptr) {
    fallback = host::fonts::describe(nullptr, JFONT_SLANT_NORMAL, JFONT_WEIGHT_NORMAL,
                                     host::render::kDefaultFontSize);
    desc = fallback;
  }
  configure(l, text, desc, LayoutRequest{h_rect{x, y, w, h}, justification, flags});
  if (fallback != nullptr) pango_font_description_free(fallback);
}

int64_t jtextlayout_getnumchars(h_textlayout *l) {
  return l != nullptr ? l->shown : 0;
}

h_err jtextlayout_getchar(h_textlayout *l, int64_t index, int64_t *uchar) {
  if (l == nullptr || uchar == nullptr) return H_ERR_INVALID_PTR;
  if (index < 0 || static_cast<uint64_t>(index) >= l->starts.size()) return H_ERR_GENERIC;
  *uchar = g_utf8_get_char(l->text.c_str() + l->starts[static_cast<size_t>(index)]);
  return H_ERR_NONE;
}

h_err jtextlayout_getcharbox(h_textlayout *l, int64_t index, h_rect *rect) {
  if (l == nullptr || rect == nullptr) return H_ERR_INVALID_PTR;
  if (index < 0 || static_cast<uint64_t>(index) >= l->starts.size()) return H_ERR_GENERIC;
  *rect = char_box(l, static_cast<size_t>(index));
  return H_ERR_NONE;
}

void jtextlayout_settextcolor(h_textlayout *l, const h_rgba *c) {
  if (l != nullptr && c != nullptr) l->color = *c;
}

void jtextlayout_draw(h_textlayout *l, h_graphics *g) {
  if (l == nullptr || !l->placed) return;
  if (g == nullptr) g = l->g;
  if (g == nullptr || g->cr == nullptr) return;
  draw_at(l, g->cr, l->ox);
  g->drawn_texts.push_back(shown_text(l));
}

void jtextlayout_destroy(h_textlayout *l) {
  if (l == nullptr) return;
  drop_plain(l);
  if (l->layout != nullptr) g_object_unref(l->layout);
  delete l;
}

// ---- The host's own text drawing ---------------------------------------------------

namespace host::render {

void draw_field_text(h_graphics *g, const std::string &text, const char *family, double size,
                     int64_t weight, int64_t slant, const h_rect &rect, const h_rgba &color,
                     bool ellipsis, bool opaque) {
  if (g == nullptr || g->cr == nullptr) return;
  PangoFontDescription *desc = fonts::describe(family, slant, weight, size);
  if (desc == nullptr) return;
  ScopedLayout s(opaque);
  const int64_t flags = JTEXT_NOWRAP | (ellipsis ? JTEXT_USEELLIPSIS : 0);
  configure(&s.l, text.c_str(), desc, LayoutRequest{rect, JTEXT_LEFT, flags, true, true});
  pango_font_description_free(desc);
  s.l.color = color;
  draw_at(&s.l, g->cr, s.l.ox);
}

namespace {

// An editor's text laid out as the editor shows it: one line from the left of RECT,
// scrolled so that the cursor stays inside RECT.
struct EditorLine {
  ScopedLayout s;
  double ox = 0;            // where the layout's left edge lies once scrolled
  PangoRectangle strong{};  // the cursor's place in the layout
  explicit EditorLine(bool opaque) : s(opaque) {}
};

// The index in the laid-out text (invalid UTF-8 repaired) of byte AT of TEXT, moved back
// to a character start.
size_t layout_index(const std::string &text, size_t at, const h_textlayout &l) {
  if (at > text.size()) at = text.size();
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return std::min(valid_utf8(text.substr(0, at).c_str()).size(), l.text.size());
}

// The byte of TEXT whose laid-out index is INDEX (the first character start that reaches it).
size_t text_byte(const std::string &text, size_t index) {
  if (g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr))
    return std::min(index, text.size());
  for (size_t at = 0; at < text.size(); ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
    if (valid_utf8(text.substr(0, at).c_str()).size() >= index) return at;
  }
  return text.size();
}

bool lay_out_editor(EditorLine &e, const std::string &text, size_t cursor, const char *family,
                    double size, int64_t weight, int64_t slant, const h_rect &rect) {
  PangoFontDescription *desc = fonts::describe(family, slant, weight, size);
  if (desc == nullptr) return false;
  configure(&e.s.l, text.c_str(), desc, LayoutRequest{rect, JTEXT_LEFT, JTEXT_NOWRAP, false});
  pango_font_description_free(desc);
  pango_layout_get_cursor_pos(e.s.l.layout, static_cast<int>(layout_index(text, cursor, e.s.l)),
                              &e.strong, nullptr);
  // Scroll a long text so that the cursor (1 pixel wide) stays inside the rectangle.
  const double cx = from_pango(e.strong.x);
  const double room = e.s.l.rect.width - 1;
  e.ox = e.s.l.ox;
  if (cx > room) e.ox = e.s.l.rect.x + room - cx;
  return true;
}

}  // namespace

void draw_editor_text(h_graphics *g, const std::string &text, size_t cursor, size_t anchor,
                      const char *family, double size, int64_t weight, int64_t slant,
                      const h_rect &rect, const h_rgba &color, bool opaque) {
  if (g == nullptr || g->cr == nullptr) return;
  EditorLine e(opaque);
  if (!lay_out_editor(e, text, cursor, family, size, weight, slant, rect)) return;
  h_textlayout &l = e.s.l;
  l.color = color;
  cairo_t *cr = g->cr;
  const double scale = g->scale > 0 ? g->scale : 1;
  const double top = std::round((l.oy + from_pango(e.strong.y)) * scale) / scale;
  const double bottom =
      std::round((l.oy + from_pango(e.strong.y) + from_pango(e.strong.height)) * scale) / scale;
  const size_t from = layout_index(text, std::min(cursor, anchor), l);
  const size_t to = layout_index(text, std::max(cursor, anchor), l);
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, l.rect.x, l.rect.y, l.rect.width, l.rect.height);
  cairo_clip(cr);
  if (from < to) {
    // The selection: a band behind its characters, blue, light under dark text and deep
    // under light text (a message box's white on black), so that the text stays legible.
    PangoRectangle a, b;
    pango_layout_index_to_pos(l.layout, static_cast<int>(from), &a);
    pango_layout_index_to_pos(l.layout, static_cast<int>(to), &b);
    const double x0 = std::round((e.ox + from_pango(std::min(a.x, b.x))) * scale) / scale;
    const double x1 = std::round((e.ox + from_pango(std::max(a.x, b.x))) * scale) / scale;
    const double light = 0.3 * color.red + 0.59 * color.green + 0.11 * color.blue;
    if (light > 0.5)
      cairo_set_source_rgba(cr, 0.16, 0.40, 0.80, 1);
    else
      cairo_set_source_rgba(cr, 0.62, 0.77, 0.98, 1);
    cairo_rectangle(cr, x0, top, x1 - x0, bottom - top);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  draw_at(&l, cr, e.ox);
  if (from < to) return;  // a selection shows no cursor
  // A crisp cursor: its edges on whole device pixels.
  const double x = std::floor((e.ox + from_pango(e.strong.x)) * scale) / scale;
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, l.rect.x, l.rect.y, l.rect.width, l.rect.height);
  cairo_clip(cr);
  cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
  cairo_rectangle(cr, x, top, 1, bottom - top);
  cairo_fill(cr);
  cairo_restore(cr);
}

size_t editor_index_at(const std::string &text, size_t cursor, const char *family, double size,
                       int64_t weight, int64_t slant, const h_rect &rect, double x, bool under) {
  EditorLine e(false);
  if (!lay_out_editor(e, text, cursor, family, size, weight, slant, rect)) return text.size();
  int index = 0, trailing = 0;
  const int px = to_pango(x - e.ox);
  pango_layout_xy_to_index(e.s.l.layout, px, e.strong.y + e.strong.height / 2, &index, &trailing);
  // Past the middle of a character, the cursor goes after it.
  const char *start = e.s.l.text.c_str();
  const char *at = start + std::min(static_cast<size_t>(std::max(index, 0)), e.s.l.text.size());
  for (int i = 0; i < trailing && *at && !under; ++i) at = g_utf8_next_char(at);
  return text_byte(text, static_cast<size_t>(at - start));
}

double wrapped_text_height(const std::string &text, const char *family, double size, int64_t weight,
                           int64_t slant, double width) {
  PangoFontDescription *desc = fonts::describe(family, slant, weight, size);
  if (desc == nullptr) return 0;
  ScopedLayout s(false);
  configure(&s.l, text.c_str(), desc,
            LayoutRequest{h_rect{0, 0, width, 0}, JTEXT_LEFT | JTEXT_TOP});
  pango_font_description_free(desc);
  PangoRectangle logical;
  pango_layout_get_extents(s.l.layout, nullptr, &logical);
  return from_pango(logical.height);
}

double text_width(const std::string &text, const char *family, double size, int64_t weight,
                  int64_t slant) {
  PangoFontDescription *desc = fonts::describe(family, slant, weight, size);
  if (desc == nullptr) return 0;
  ScopedLayout s(false);
  configure(&s.l, text.c_str(), desc, LayoutRequest{h_rect{}, JTEXT_LEFT, JTEXT_NOWRAP, false});
  pango_font_description_free(desc);
  PangoRectangle logical;
  pango_layout_get_extents(s.l.layout, nullptr, &logical);
  return from_pango(logical.width);
}

void draw_wrapped_text(h_graphics *g, const std::string &text, const char *family, double size,
                       int64_t weight, int64_t slant, const h_rect &rect, const h_rgba &color) {
  if (g == nullptr || g->cr == nullptr) return;
  PangoFontDescription *desc = fonts::describe(family, slant, weight, size);
  if (desc == nullptr) return;
  ScopedLayout s(false);
  configure(&s.l, text.c_str(), desc, LayoutRequest{rect, JTEXT_LEFT | JTEXT_TOP});
  pango_font_description_free(desc);
  s.l.color = color;
  draw_at(&s.l, g->cr, s.l.ox);
  g->drawn_texts.push_back(s.l.text);
}

}  // namespace host::render
