// The edit tool; see edit_tool.hpp. Hit testing works in patcher pixels with a margin
// of a few window pixels, so that ports and edges are as easy to catch at every zoom.
//
// Sections: the selection; hit testing; gestures (press, motion, release); keys and
// typing into boxes; the window's commands (placing, deleting, the clipboard); drawing.
#include "canvas/edit_tool.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "patcher/document.hpp"
#include "patcher/patcher_file.hpp"
#include "patcher/rects.hpp"

namespace boxhost {

namespace {

constexpr double kGrid = 20;          // spacing of the edit grid's dots, patcher pixels
constexpr double kCatch = 4;          // window pixels around a port, an edge or a cord
constexpr double kStep = 1;           // an arrow key moves the selection this far
constexpr double kShiftStep = 10;     // with Shift
constexpr double kPasteStep = 10;     // each paste of the same boxes lands this much further
constexpr double kTypingRoom = 18;    // beyond the typed text: the text margins and the cursor
constexpr double kAutoPatchGap = 10;  // between a selected box and the one placed under it

h_symbol *text_sym() {
  static h_symbol *s = gensym("text");
  return s;
}
h_symbol *rect_sym() {
  return common_symbols_gettable()->s_patching_rect;
}

// The host's own boxes that are typed into: message, comment, uncreated.
bool is_text_box(h_box *box) {
  h_symbol *c = host::box_classname(box);
  return c == gensym("message") || c == gensym("comment") || c == gensym("uncreated");
}

bool inside(const h_rect &r, h_point p, double margin = 0) {
  return p.x >= r.x - margin && p.x < r.x + r.width + margin && p.y >= r.y - margin &&
         p.y < r.y + r.height + margin;
}

h_rect band_rect(h_point a, h_point b) {
  return h_rect{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y)};
}

double distance_to_segment(h_point p, h_point a, h_point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// A port of a box: which box (by id) and which inlet or outlet.
struct Port {
  std::string id;
  int index;
  bool operator==(const Port &o) const { return id == o.id && index == o.index; }
};

}  // namespace

// ---- The selection ------------------------------------------------------------------------

bool Selection::has(const std::string &id) const {
  return std::find(boxes.begin(), boxes.end(), id) != boxes.end();
}

std::vector<h_box *> Selection::in(host::Patcher &patcher) const {
  std::vector<h_box *> out;
  for (const std::string &id : boxes)
    if (h_box *b = patcher.find(id)) out.push_back(b);
  return out;
}

// ---- The tool's state ------------------------------------------------------------------

struct EditTool::State {
  Selection &sel;
  EditHooks hooks;
  enum class Gesture { kNone, kMove, kBand, kConnect, kResize, kRun } gesture = Gesture::kNone;
  h_point start{0, 0};  // where the gesture began
  h_point now{0, 0};    // where the pointer is
  // A move: each box's patching_rect before it.
  std::vector<std::pair<std::string, std::vector<h_atom>>> before;
  bool moved = false;
  std::vector<std::string> band_base;  // what Shift kept selected under a rubber band
  Port from{};                         // a connection's outlet
  std::optional<Port> target;          // the inlet it would go to
  std::optional<Port> hot;             // the outlet under the pointer
  double start_width = 0;              // a resize
  // Typing into a box: its id, whether the tool made it (it joins the history when the
  // typing ends), and its text before.
  std::string typing;
  bool typing_new = false;
  std::vector<h_atom> typing_before;
  std::unique_ptr<CanvasTool> run;  // Ctrl+click works the box as in run mode
  std::string copied;               // the clipboard's text as last copied here
  std::string feeder;               // the box whose outlet the box being placed is fed from
  int pastes = 0;                   // pastes of it since

  State(Selection &s, EditHooks h) : sel(s), hooks(std::move(h)), run(make_run_tool()) {}

  void fail(const std::string &message) {
    if (hooks.error) hooks.error(message);
  }

  // ---- hit testing ----

  static double margin(Canvas &c) { return kCatch / c.window_per_patcher(); }

  // The outlet under PT, topmost box first.
  std::optional<Port> outlet_at(Canvas &c, h_point pt) {
    const double m = margin(c);
    const auto boxes = c.patcher().boxes();
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
      h_box *box = it->second;
      const h_rect r = c.view().rect(box);
      if (!inside(r, pt, m)) continue;
      for (int i = 0; i < host::box_outlet_count(box); ++i) {
        const h_rect p = c.view().port_rect(box, true, i);
        // The bottom of the box above the mark, and a little below it.
        const h_rect zone{p.x - m, r.y + r.height - std::max(4.0, m) - 1, p.width + 2 * m,
                          std::max(4.0, m) + 1 + m};
        if (inside(zone, pt)) return Port{it->first, i};
      }
      if (inside(r, pt)) return std::nullopt;  // a box on top hides the ones below
    }
    return std::nullopt;
  }

  // The inlet a cord from FROM dropped at PT goes to: the nearest inlet of the box under
  // it, when that is another box with inlets and no such cord exists yet.
  std::optional<Port> inlet_for(Canvas &c, h_point pt) {
    host::Patcher &p = c.patcher();
    h_box *source = p.find(from.id);
    const double m = margin(c);
    const auto boxes = p.boxes();
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
      h_box *box = it->second;
      if (!inside(c.view().rect(box), pt, m)) continue;
      const int inlets = host::box_inlet_count(box);
      if (box == source || inlets == 0) return std::nullopt;
      int best = 0;
      double best_d = INFINITY;
      for (int i = 0; i < inlets; ++i) {
        const h_rect r = c.view().port_rect(box, false, i);
        const double d = std::abs(r.x + r.width / 2 - pt.x);
        if (d < best_d) best = i, best_d = d;
      }
      for (const host::Patcher::Cord &cord : p.cords())
        if (cord.from == source && cord.outlet == from.index && cord.to == box &&
            cord.inlet == best)
          return std::nullopt;
      return Port{it->first, best};
    }
    return std::nullopt;
  }

  std::optional<CordRef> cord_at(Canvas &c, h_point pt) {
    const double m = margin(c);
    host::Patcher &p = c.patcher();
    for (const host::Patcher::Cord &cord : p.cords()) {
      h_point a{0, 0}, b{0, 0};
      c.view().cord_ends(cord, a, b);
      if (distance_to_segment(pt, a, b) <= m) {
        const std::string *f = p.id_of(cord.from), *t = p.id_of(cord.to);
        if (f && t) return CordRef{*f, cord.outlet, *t, cord.inlet};
      }
    }
    return std::nullopt;
  }

  bool on_right_edge(Canvas &c, h_box *box, h_point pt) {
    const h_rect r = c.view().rect(box);
    const double m = margin(c);
    return pt.y >= r.y && pt.y < r.y + r.height && pt.x >= r.x + r.width - m &&
           pt.x < r.x + r.width + m / 2;
  }

  // ---- typing into boxes ----

  h_box *typed(Canvas &c) { return typing.empty() ? nullptr : c.patcher().find(typing); }

  // Opens the host's editor on BOX with TEXT, cursor at its end.
  void start_typing(Canvas &c, h_box *box, const std::string &text, bool made_here) {
    finish_typing(c);
    const std::string *id = c.patcher().id_of(box);
    if (!id) return;
    typing = *id;
    typing_new = made_here;
    typing_before.clear();
    std::string error;
    host::get_attribute(box, text_sym(), typing_before, error);
    object_method_imp(c.view().handle(), common_symbols_gettable()->s_inserttext, box,
                      const_cast<char *>(text.c_str()), nullptr, nullptr);
    sel.clear();
    sel.boxes.push_back(typing);
    c.invalidate();
  }

  // The typed box grows with what is typed into it; once the typing ends, the box fits
  // its text as it does by itself.
  void fit_typed(Canvas &c) {
    h_box *box = typed(c);
    if (!box || c.view().editing() != box) return;
    h_font *font = jfont_create(jbox_get_fontname(box)->s_name, jbox_get_font_slant(box),
                                jbox_get_font_weight(box), jbox_get_fontsize(box));
    double w = 0, h = 0;
    if (font) {
      jfont_text_measure(font, c.view().editor_text().c_str(), &w, &h);
      jfont_destroy(font);
    }
    h_rect r = c.view().rect(box);
    const double wanted = std::ceil(w) + kTypingRoom;
    if (wanted <= r.width) return;
    r.width = wanted;
    c.view().propose_rect(box, r);
  }

  // The edit of the typed box ended (or ends now): what was typed takes effect.
  void finish_typing(Canvas &c) {
    if (typing.empty()) return;
    host::View &view = c.view();
    h_box *box = typed(c);
    if (box && view.editing() == box) view.end_edit();
    const std::string id = typing;
    const bool made_here = typing_new;
    typing.clear();
    if (!box) return;
    Document &doc = c.document();
    EditHistory &edits = doc.edits();
    h_symbol *cls = host::box_classname(box);
    const std::string text = host::textfield_text(host::box_textfield(box));
    std::vector<host::Word> words;
    std::string error;
    host::split_words(text, words, error);
    // A box left empty goes, except a message box, which may well be empty.
    if (words.empty() && cls != gensym("message")) {
      sel.clear();
      feeder.clear();
      if (made_here)
        c.patcher().remove(id);
      else
        doc.remove_boxes({id}, "Delete");
      return;
    }
    if (cls == gensym("uncreated")) {
      // The typed words make the box they name, where this one stands.
      const h_rect r = view.rect(box);
      const h_point at{r.x, r.y};
      EditHistory::Group group(edits, "New Box");
      const std::string made_id = fresh_box_id(c.patcher(), words[0].text);
      if (doc.create_box(made_id, words, error, &at)) {
        if (made_here)
          c.patcher().remove(id);
        else
          doc.remove_boxes({id}, "New Box");
        sel.clear();
        sel.boxes.push_back(made_id);
        if (made_here) feed(c, made_id);
        return;
      }
      fail(text + ": " + error);
    }
    if (made_here) {
      EditHistory::Group group(edits, "New Box");
      edits.added_boxes({id}, "New Box");
      feed(c, id);
    } else {
      doc.record_attr(box, text_sym(), typing_before, "Edit Text");
    }
  }

  // Auto-patching: the box placed under the one that was selected gets a cord from its
  // left outlet to the new box's left inlet, in the same step.
  void feed(Canvas &c, const std::string &id) {
    const std::string source = feeder;
    feeder.clear();
    host::Patcher &p = c.patcher();
    h_box *a = p.find(source), *b = p.find(id);
    if (!a || !b || host::box_outlet_count(a) == 0 || host::box_inlet_count(b) == 0) return;
    std::string error;
    if (!c.document().connect_cord(a, 0, b, 0, error)) fail(error);
  }

  // ---- moving ----

  void begin_move(Canvas &c) {
    before.clear();
    moved = false;
    std::string error;
    for (h_box *box : sel.in(c.patcher())) {
      std::vector<h_atom> rect;
      if (host::get_attribute(box, rect_sym(), rect, error))
        before.emplace_back(*c.patcher().id_of(box), std::move(rect));
    }
  }

  void move_to(Canvas &c, double dx, double dy) {
    std::string error;
    for (const auto &[id, rect] : before) {
      h_box *box = c.patcher().find(id);
      if (!box || rect.size() < 4) continue;
      std::vector<h_atom> r = rect;
      r[0] = host::float_atom(atom_getfloat(&rect[0]) + dx);
      r[1] = host::float_atom(atom_getfloat(&rect[1]) + dy);
      host::set_attribute(box, rect_sym(), 4, r.data(), error);
    }
    moved = moved || dx != 0 || dy != 0;
  }

  void end_move(Canvas &c, bool merge) {
    if (!moved) return;
    Document &doc = c.document();
    EditHistory::Group group(doc.edits(), "Move", merge);
    for (const auto &[id, rect] : before)
      if (h_box *box = c.patcher().find(id)) doc.record_attr(box, rect_sym(), rect, "Move");
    moved = false;
  }
};

// ---- Gestures -----------------------------------------------------------------------------

EditTool::EditTool(Selection &selection, EditHooks hooks)
    : s_(std::make_unique<State>(selection, std::move(hooks))) {}

EditTool::~EditTool() = default;

bool EditTool::busy() const {
  return s_->gesture != State::Gesture::kNone;
}

void EditTool::press(Canvas &c, const PointerEvent &e) {
  State &s = *s_;
  if (e.button != SDL_BUTTON_LEFT || busy()) return;
  using G = State::Gesture;
  host::Patcher &p = c.patcher();
  h_box *box = c.box_at(e.at);
  // A click anywhere but the box being typed into ends the typing.
  if (s.typed(c) && box != s.typed(c)) s.finish_typing(c);
  // In the box being typed into, a click puts the cursor under the pointer and a double
  // click selects the word there.
  const auto in_box = [&c, &e](h_box *b) {
    const h_rect r = c.view().rect(b);
    return h_point{e.at.x - r.x, e.at.y - r.y};
  };
  if (box && box == s.typed(c)) {
    c.view().editor_click(box, in_box(box), e.clicks);
    return;
  }
  s.start = s.now = e.at;
  // Ctrl+click works a box as in run mode, as in Pure Data.
  if (e.mods & (KMOD_CTRL | KMOD_GUI)) {
    s.gesture = G::kRun;
    s.run->press(c, e);
    return;
  }
  const bool shift = (e.mods & KMOD_SHIFT) != 0;
  if (auto outlet = s.outlet_at(c, e.at)) {
    s.gesture = G::kConnect;
    s.from = *outlet;
    s.target.reset();
    return;
  }
  if (box) {
    const std::string id = *p.id_of(box);
    s.sel.cord.reset();
    if (!shift && s.on_right_edge(c, box, e.at)) {
      s.sel.boxes = {id};
      s.gesture = G::kResize;
      s.begin_move(c);
      s.start_width = c.view().rect(box).width;
    } else if (e.clicks >= 2 && is_text_box(box)) {
      s.start_typing(c, box, host::textfield_text(host::box_textfield(box)), false);
      c.view().editor_click(box, in_box(box), e.clicks);
    } else if (shift && s.sel.has(id)) {
      std::erase(s.sel.boxes, id);
    } else {
      if (!s.sel.has(id)) {
        if (!shift) s.sel.boxes.clear();
        s.sel.boxes.push_back(id);
      }
      s.gesture = G::kMove;
      s.begin_move(c);
    }
    return;
  }
  if (auto cord = s.cord_at(c, e.at)) {
    s.sel.clear();
    s.sel.cord = cord;
    return;
  }
  if (!shift) s.sel.clear();
  s.band_base = s.sel.boxes;
  s.sel.cord.reset();
  s.gesture = G::kBand;
}

void EditTool::motion(Canvas &c, const PointerEvent &e, double dx, double dy) {
  State &s = *s_;
  using G = State::Gesture;
  s.now = e.at;
  switch (s.gesture) {
    case G::kRun:
      s.run->motion(c, e, dx, dy);
      break;
    case G::kMove:
      s.move_to(c, std::round(e.at.x - s.start.x), std::round(e.at.y - s.start.y));
      break;
    case G::kResize: {
      h_box *box = s.sel.boxes.empty() ? nullptr : c.patcher().find(s.sel.boxes.front());
      if (!box) break;
      h_rect r = c.view().rect(box);
      r.width = std::max(1.0, std::round(s.start_width + e.at.x - s.start.x));
      c.view().propose_rect(box, r);
      s.moved = true;
      break;
    }
    case G::kBand: {
      const h_rect band = band_rect(s.start, s.now);
      s.sel.boxes = s.band_base;
      for (const auto &[id, box] : c.patcher().boxes())
        if (!s.sel.has(id) && overlaps(band, c.view().rect(box))) s.sel.boxes.push_back(id);
      break;
    }
    case G::kConnect:
      s.target = s.inlet_for(c, e.at);
      break;
    case G::kNone:
      break;
  }
}

void EditTool::release(Canvas &c, const PointerEvent &e) {
  State &s = *s_;
  using G = State::Gesture;
  if (e.button != SDL_BUTTON_LEFT) return;
  const G gesture = s.gesture;
  s.gesture = G::kNone;
  switch (gesture) {
    case G::kRun:
      s.run->release(c, e);
      break;
    case G::kMove:
      s.end_move(c, false);
      break;
    case G::kResize: {
      if (!s.moved || s.before.empty()) break;
      h_box *box = c.patcher().find(s.before.front().first);
      if (box) c.document().record_attr(box, rect_sym(), s.before.front().second, "Resize");
      s.moved = false;
      break;
    }
    case G::kConnect: {
      s.target = s.inlet_for(c, e.at);
      if (!s.target) break;
      host::Patcher &p = c.patcher();
      std::string error;
      if (!c.document().connect_cord(p.find(s.from.id), s.from.index, p.find(s.target->id),
                                     s.target->index, error))
        s.fail(error);
      s.target.reset();
      break;
    }
    case G::kBand:
    case G::kNone:
      break;
  }
}

void EditTool::cancel(Canvas &c) {
  State &s = *s_;
  using G = State::Gesture;
  // What a gesture did so far stays, as its release would have kept it.
  if (s.gesture == G::kRun) s.run->cancel(c);
  if (s.gesture == G::kMove || s.gesture == G::kResize) s.end_move(c, false);
  s.gesture = G::kNone;
  s.target.reset();
  end_typing(c);
  c.invalidate();
}

void EditTool::hover(Canvas &c, const PointerEvent &e) {
  State &s = *s_;
  const std::optional<Port> hot = s.outlet_at(c, e.at);
  s.hot = hot;
  h_box *box = c.box_at(e.at);
  if (hot)
    c.set_cursor(SDL_SYSTEM_CURSOR_CROSSHAIR);
  else if (box && box != s.typed(c) && s.on_right_edge(c, box, e.at))
    c.set_cursor(SDL_SYSTEM_CURSOR_SIZEWE);
  else if (box && box == s.typed(c))
    c.set_cursor(SDL_SYSTEM_CURSOR_IBEAM);
  else
    c.set_cursor(SDL_SYSTEM_CURSOR_ARROW);
}

void EditTool::leave(Canvas &) {
  s_->hot.reset();
}

void EditTool::tick(Canvas &c) {
  State &s = *s_;
  // The editor ended the typing itself (Return), or the box went away.
  if (!s.typing.empty() && (!s.typed(c) || c.view().editing() != s.typed(c))) s.finish_typing(c);
  // Boxes a console command freed are no longer selected.
  std::erase_if(s.sel.boxes, [&](const std::string &id) { return !c.patcher().find(id); });
}

// ---- Keys and typing -----------------------------------------------------------------------

bool EditTool::key(Canvas &c, const SDL_KeyboardEvent &k) {
  State &s = *s_;
  const SDL_Keycode sym = k.keysym.sym;
  if (h_box *box = s.typed(c)) {
    if (sym == SDLK_ESCAPE) {
      s.finish_typing(c);
    } else if (const int32_t code = host_key(sym)) {
      c.view().key(box, code, static_cast<int32_t>(host_mods(k.keysym.mod)), 0);
      s.fit_typed(c);
    }
    return true;
  }
  if (sym == SDLK_BACKSPACE || sym == SDLK_DELETE) {
    delete_selection(c);
    return true;
  }
  if (sym == SDLK_ESCAPE) {
    s.sel.clear();
    c.invalidate();
    return true;
  }
  const double step = (k.keysym.mod & KMOD_SHIFT) ? kShiftStep : kStep;
  double dx = 0, dy = 0;
  if (sym == SDLK_LEFT) dx = -step;
  if (sym == SDLK_RIGHT) dx = step;
  if (sym == SDLK_UP) dy = -step;
  if (sym == SDLK_DOWN) dy = step;
  if ((dx == 0 && dy == 0) || s.sel.boxes.empty()) return false;
  s.begin_move(c);
  s.move_to(c, dx, dy);
  s.end_move(c, true);  // a key held down moves in one step
  return true;
}

void EditTool::text(Canvas &c, const char *utf8) {
  State &s = *s_;
  h_box *box = s.typed(c);
  // Typing on one selected box that holds text types it anew, as in Pure Data.
  if (!box && s.sel.boxes.size() == 1) {
    h_box *only = c.patcher().find(s.sel.boxes.front());
    if (only && is_text_box(only)) {
      s.start_typing(c, only, "", false);
      box = s.typed(c);
    }
  }
  if (!box) return;
  const auto mods = static_cast<int32_t>(host_mods(SDL_GetModState()));
  for (int32_t ch = next_code_point(utf8); ch != 0; ch = next_code_point(utf8)) {
    if (c.view().editing() != box) break;
    c.view().key(box, ch, mods, ch);
  }
  s.fit_typed(c);
}

void EditTool::end_typing(Canvas &c) {
  s_->finish_typing(c);
}

// ---- The window's commands ------------------------------------------------------------------

void EditTool::place(Canvas &c, Placed what) {
  State &s = *s_;
  s.finish_typing(c);
  const h_point origin = c.visible_origin();
  h_point at = c.pointer() ? h_point{std::round(c.pointer()->x), std::round(c.pointer()->y)}
                           : h_point{std::round(origin.x + 20), std::round(origin.y + 20)};
  host::Patcher &p = c.patcher();
  // With one box selected, the new one goes under it and is fed from it, as in Pure Data.
  s.feeder.clear();
  if (s.sel.boxes.size() == 1 && what != Placed::kComment) {
    if (h_box *above = p.find(s.sel.boxes.front())) {
      const h_rect r = c.view().rect(above);
      at = h_point{r.x, r.y + r.height + kAutoPatchGap};
      s.feeder = s.sel.boxes.front();
    }
  }
  std::string error;
  if (what == Placed::kNumber || what == Placed::kFloat) {
    const std::string cls = what == Placed::kNumber ? "number" : "floatbox";
    const std::string id = fresh_box_id(p, cls);
    EditHistory::Group group(c.document().edits(), "New Box");
    if (!c.document().create_box(id, {host::Word{cls, false}}, error, &at)) {
      s.fail(cls + ": " + error);
      s.feeder.clear();
      return;
    }
    s.feed(c, id);
    s.sel.clear();
    s.sel.boxes.push_back(id);
    c.invalidate();
    return;
  }
  // The boxes that are typed into join the history once the typing ends.
  const char *cls = what == Placed::kMessage   ? "message"
                    : what == Placed::kComment ? "comment"
                                               : "uncreated";
  const std::string id = fresh_box_id(p, what == Placed::kObject ? "object" : cls);
  h_dictionary *d = dictionary_new();
  std::vector<h_atom> rect = {host::float_atom(at.x), host::float_atom(at.y), host::float_atom(0),
                              host::float_atom(0)};
  dictionary_appendatoms(d, rect_sym(), 4, rect.data());
  h_box *box = p.create(id, gensym(cls), d, error);
  if (!box) {
    s.fail(std::string(cls) + ": " + error);
    return;
  }
  s.start_typing(c, box, "", true);
}

void EditTool::select_all(Canvas &c) {
  State &s = *s_;
  s.finish_typing(c);
  s.sel.clear();
  for (const auto &[id, box] : c.patcher().boxes()) s.sel.boxes.push_back(id);
  c.invalidate();
}

void EditTool::delete_selection(Canvas &c) {
  State &s = *s_;
  s.finish_typing(c);
  std::string error;
  if (s.sel.cord) {
    host::Patcher &p = c.patcher();
    const CordRef cord = *s.sel.cord;
    h_box *from = p.find(cord.from), *to = p.find(cord.to);
    if (from && to && !c.document().disconnect_cord(from, cord.outlet, to, cord.inlet, error))
      s.fail(error);
  }
  if (!s.sel.boxes.empty()) c.document().remove_boxes(s.sel.boxes, "Delete");
  s.sel.clear();
  c.invalidate();
}

void EditTool::copy(Canvas &c) {
  State &s = *s_;
  s.finish_typing(c);
  if (s.sel.boxes.empty()) return;
  std::string text, error;
  if (!patcher_json(c.patcher(), text, error, &s.sel.boxes)) {
    s.fail("copy: " + error);
    return;
  }
  if (SDL_SetClipboardText(text.c_str()) != 0) {
    s.fail(std::string("copy: ") + SDL_GetError());
    return;
  }
  s.copied = text;
  s.pastes = 0;
}

void EditTool::cut(Canvas &c) {
  State &s = *s_;
  copy(c);
  if (s.copied.empty() || s.sel.boxes.empty()) return;
  c.document().remove_boxes(s.sel.boxes, "Cut");
  // Pasted back, the boxes land where they were.
  s.pastes = -1;
  s.sel.clear();
  c.invalidate();
}

void EditTool::paste(Canvas &c) {
  State &s = *s_;
  std::string text, error;
  if (s.hooks.read_clipboard) {
    if (!s.hooks.read_clipboard(text, error)) {
      s.fail("paste: " + error);
      return;
    }
  } else {
    char *clip = SDL_GetClipboardText();
    text = clip ? clip : "";
    SDL_free(clip);
  }
  if (text.empty()) return;
  // Into a box being typed, the clipboard's text is typed (its first line).
  if (h_box *box = s.typed(c)) {
    const std::string line = text.substr(0, text.find_first_of("\r\n"));
    object_method_imp(c.view().handle(), common_symbols_gettable()->s_inserttext, box,
                      const_cast<char *>(line.c_str()), nullptr, nullptr);
    s.fit_typed(c);
    c.invalidate();
    return;
  }
  // The boxes copied here land a little further each time; boxes from elsewhere where
  // their file puts them.
  double offset = 0;
  if (text == s.copied) offset = kPasteStep * ++s.pastes;
  std::vector<std::string> made;
  if (!c.document().add_boxes(text, offset, offset, made, "Paste", error)) {
    s.fail("paste: " + error);
    return;
  }
  s.sel.clear();
  s.sel.boxes = made;
  c.invalidate();
}

void EditTool::duplicate(Canvas &c) {
  State &s = *s_;
  s.finish_typing(c);
  if (s.sel.boxes.empty()) return;
  std::string text, error;
  std::vector<std::string> made;
  if (!patcher_json(c.patcher(), text, error, &s.sel.boxes) ||
      !c.document().add_boxes(text, kPasteStep, kPasteStep, made, "Duplicate", error)) {
    s.fail("duplicate: " + error);
    return;
  }
  s.sel.clear();
  s.sel.boxes = made;
  c.invalidate();
}

// ---- Drawing ---------------------------------------------------------------------------------

void EditTool::decorate(Canvas &c, host::View::PatcherPaint &how) {
  State &s = *s_;
  how.grid = kGrid;
  for (h_box *box : s.sel.in(c.patcher()))
    if (std::find(how.outlined.begin(), how.outlined.end(), box) == how.outlined.end())
      how.outlined.push_back(box);
  if (s.sel.cord) {
    host::Patcher &p = c.patcher();
    h_box *from = p.find(s.sel.cord->from), *to = p.find(s.sel.cord->to);
    if (from && to) how.selected_cords.push_back({from, s.sel.cord->outlet, to, s.sel.cord->inlet});
  }
}

h_rect EditTool::overlay_area(Canvas &c) {
  State &s = *s_;
  using G = State::Gesture;
  host::Patcher &p = c.patcher();
  const double px = 2 / c.window_per_patcher();  // the marks' border, and a pixel more
  h_rect area{0, 0, 0, 0};
  const auto add = [&area](h_rect r, double pad) {
    r = h_rect{r.x - pad, r.y - pad, r.width + 2 * pad, r.height + 2 * pad};
    if (!(area.width > 0)) {
      area = r;
      return;
    }
    const double x0 = std::min(area.x, r.x), y0 = std::min(area.y, r.y);
    const double x1 = std::max(area.x + area.width, r.x + r.width);
    const double y1 = std::max(area.y + area.height, r.y + r.height);
    area = h_rect{x0, y0, x1 - x0, y1 - y0};
  };
  const auto port = [&](const Port &where, bool outlet) {
    if (h_box *box = p.find(where.id)) add(c.view().port_rect(box, outlet, where.index), px);
  };
  if (s.gesture == G::kNone && s.hot) port(*s.hot, true);
  if (s.gesture == G::kConnect) {
    port(s.from, true);
    if (s.target) {
      port(*s.target, false);
    } else {
      add(h_rect{s.now.x, s.now.y, 0, 0}, px);
    }
  }
  if (s.gesture == G::kBand) add(band_rect(s.start, s.now), px);
  return area;
}

void EditTool::overlay(Canvas &c, cairo_t *cr) {
  State &s = *s_;
  using G = State::Gesture;
  host::Patcher &p = c.patcher();
  const double px = 1 / c.window_per_patcher();  // one window pixel
  cairo_save(cr);
  // The outlet under the pointer, larger and in the accent colour: it can be dragged.
  const auto mark = [&](const Port &port, bool outlet) {
    h_box *box = p.find(port.id);
    if (!box) return;
    const h_rect r = c.view().port_rect(box, outlet, port.index);
    cairo_rectangle(cr, r.x - px, r.y - px, r.width + 2 * px, r.height + 2 * px);
    cairo_set_source_rgba(cr, 0.16, 0.47, 0.92, 1);
    cairo_fill(cr);
  };
  if (s.gesture == G::kNone && s.hot) mark(*s.hot, true);
  if (s.gesture == G::kConnect) {
    h_box *from = p.find(s.from.id);
    if (from) {
      const h_rect o = c.view().port_rect(from, true, s.from.index);
      h_point end = s.now;
      if (s.target) {
        h_box *to = p.find(s.target->id);
        const h_rect i = c.view().port_rect(to, false, s.target->index);
        end = {i.x + i.width / 2, i.y};
        mark(*s.target, false);
      }
      mark(s.from, true);
      cairo_move_to(cr, o.x + o.width / 2, o.y + o.height);
      cairo_line_to(cr, end.x, end.y);
      cairo_set_line_width(cr, 1.5);
      if (s.target) {
        cairo_set_source_rgba(cr, 0.16, 0.47, 0.92, 1);
      } else {
        const double dash[] = {4 * px, 3 * px};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_set_source_rgba(cr, 0.35, 0.35, 0.38, 1);
      }
      cairo_stroke(cr);
    }
  }
  if (s.gesture == G::kBand) {
    const h_rect b = band_rect(s.start, s.now);
    cairo_rectangle(cr, b.x, b.y, b.width, b.height);
    cairo_set_source_rgba(cr, 0.16, 0.47, 0.92, 0.10);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, px);
    cairo_set_source_rgba(cr, 0.16, 0.47, 0.92, 0.8);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

}  // namespace boxhost
