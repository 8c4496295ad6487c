// The object on Pd's canvas: its picture (the box painted by the host into a Tk photo
// image, sent as PNG), Pd's border and inlet and outlet marks around it, selection in
// edit mode, and the mouse and keyboard of run mode.
//
// A click grabs the mouse and keys through the canvas (glist_grab): Pd then reports
// movement as deltas, the release as a last movement with "up" set, typed keys to the
// grab's key function, and the grab's end (a click elsewhere) as key 0. Keys without a
// character (the arrows, Home, End) and Shift reach no grab, so while it holds the
// object also listens on "#keyname", where Pd reports every key by name.
//
// Sections: drawing, widget behaviour, mouse and keys, deferred tasks.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "pd_number.h"

namespace {

t_widgetbehavior number_widget;
t_numberobj *grabbing = nullptr;  // the object holding the canvas grab, or null
t_glist *grabbed_on = nullptr;    // the glist it grabbed
bool clicking = false;            // inside a click of ours (a grab being replaced)

// ---- Drawing --------------------------------------------------------------------------

int canvas_pixels(double v) {
  if (!(v > 0)) return 1;
  return v > 1 << 20 ? 1 << 20 : static_cast<int>(std::ceil(v));
}

int zoom_of(t_glist *glist) {
  const int z = glist_getzoom(glist);
  return z > 0 ? z : 1;
}

// The object's rectangle on the canvas, in canvas pixels.
void rect_of(t_numberobj *x, t_glist *glist, int *x1, int *y1, int *x2, int *y2) {
  double w = 0, h = 0;
  number_host->box_size(x->box, &w, &h);
  const int zoom = zoom_of(glist);
  *x1 = text_xpix(&x->ob, glist);
  *y1 = text_ypix(&x->ob, glist);
  *x2 = *x1 + canvas_pixels(w * zoom);
  *y2 = *y1 + canvas_pixels(h * zoom);
}

// Inlet and outlet marks belong to the object's own canvas: in a graph on its parent the
// object has no cords to show.
bool marks_shown(t_glist *glist) {
  return glist_getcanvas(glist) == glist;
}

const char *border_colour(const t_numberobj *x) {
  return x->selected ? "blue" : "black";
}

// ---- Pictures -------------------------------------------------------------------------

// The pictures are Tk photo images shared by every box that looks the same, found by
// their pixels: a thousand boxes that show one number show one image, and a box that
// looks as some box looked before needs no picture sent, only its canvas item pointed
// at the image, in a few bytes, as Pd's own boxes change their text. Pd limits what
// goes to its GUI by the byte, so that is what lets every box keep up. Images no box
// shows are kept for their next use, the oldest deleted beyond kKeptPictures.
struct Picture {
  std::string name;
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;  // rows of width * 4 bytes, to tell pictures apart
  int users = 0;
  uint64_t last_used = 0;
};
constexpr size_t kKeptPictures = 2048;
std::unordered_map<uint64_t, std::vector<std::unique_ptr<Picture>>> pictures;
size_t picture_count = 0;
uint64_t picture_clock = 0, next_picture = 0;

uint64_t hash_pixels(const unsigned char *px, int w, int h, int stride) {
  uint64_t hash = (static_cast<uint64_t>(w) << 32) ^ static_cast<uint64_t>(h);
  const size_t row = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y) {
    const unsigned char *p = px + static_cast<size_t>(y) * static_cast<size_t>(stride);
    size_t i = 0;
    for (; i + 8 <= row; i += 8) {
      uint64_t v;
      std::memcpy(&v, p + i, 8);
      hash = (hash ^ v) * 0x9E3779B97F4A7C15ull;
      hash ^= hash >> 29;
    }
    for (; i < row; ++i) hash = (hash ^ p[i]) * 0x100000001B3ull;
  }
  return hash;
}

bool same_pixels(const Picture &p, const unsigned char *px, int w, int h, int stride) {
  if (p.width != w || p.height != h) return false;
  const size_t row = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y) {
    if (std::memcmp(p.pixels.data() + static_cast<size_t>(y) * row,
                    px + static_cast<size_t>(y) * static_cast<size_t>(stride), row))
      return false;
  }
  return true;
}

// Deletes the images no box shows, oldest first, down to kKeptPictures in all.
void forget_pictures() {
  if (picture_count <= kKeptPictures + kKeptPictures / 8) return;
  std::vector<std::pair<uint64_t, const Picture *>> idle;
  for (const auto &[hash, list] : pictures)
    for (const auto &p : list)
      if (p->users == 0) idle.emplace_back(p->last_used, p.get());
  std::sort(idle.begin(), idle.end());
  const size_t drop = std::min(idle.size(), picture_count - kKeptPictures);
  std::vector<const Picture *> dropped;
  for (size_t i = 0; i < drop; ++i) dropped.push_back(idle[i].second);
  for (auto it = pictures.begin(); it != pictures.end();) {
    auto &list = it->second;
    for (auto p = list.begin(); p != list.end();) {
      if (std::find(dropped.begin(), dropped.end(), p->get()) == dropped.end()) {
        ++p;
        continue;
      }
      pdgui_vmess("image", "rs", "delete", (*p)->name.c_str());
      p = list.erase(p);
      --picture_count;
    }
    it = list.empty() ? pictures.erase(it) : std::next(it);
  }
}

// The image of pixels PX, made (and its PNG sent) when no image has them.
Picture *picture_of(const unsigned char *px, int w, int h, int stride) {
  auto &list = pictures[hash_pixels(px, w, h, stride)];
  for (const auto &p : list)
    if (same_pixels(*p, px, w, h, stride)) return p.get();
  const char *png = number_host->last_png();
  if (!png) return nullptr;
  auto p = std::make_unique<Picture>();
  p->name = "nbpicture" + std::to_string(next_picture++);
  p->width = w;
  p->height = h;
  const size_t row = static_cast<size_t>(w) * 4;
  p->pixels.resize(row * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    std::memcpy(p->pixels.data() + static_cast<size_t>(y) * row,
                px + static_cast<size_t>(y) * static_cast<size_t>(stride), row);
  pdgui_vmess("image", "rrsrrrs", "create", "photo", p->name.c_str(), "-format", "png", "-data",
              png);
  list.push_back(std::move(p));
  ++picture_count;
  return list.back().get();
}

void release_picture(t_numberobj *x) {
  auto *p = static_cast<Picture *>(x->picture);
  x->picture = nullptr;
  if (!p) return;
  --p->users;
  p->last_used = ++picture_clock;
}

// Paints the box and gives it the image of what it painted; ITEM: its canvas item is
// drawn, and is pointed at the image when that changes.
void send_picture(t_numberobj *x, t_glist *glist, bool item) {
  int w = 0, h = 0, stride = 0;
  const unsigned char *px = number_host->box_pixels(x->box, zoom_of(glist), &w, &h, &stride);
  if (!px) return;
  Picture *p = picture_of(px, w, h, stride);
  if (!p) return;
  x->width = w;
  x->height = h;
  if (p == x->picture) return;
  release_picture(x);
  x->picture = p;
  ++p->users;
  if (item) {
    char tag[48];
    std::snprintf(tag, sizeof tag, "%sP", x->tag);
    pdgui_vmess(nullptr, "crs rs", glist_getcanvas(glist), "itemconfigure", tag, "-image",
                p->name.c_str());
  }
  forget_pictures();
}

// Pd's boxes hide the outlet whose messages go to a send name, and the inlet of a box
// that hears a receive name: Pd draws every mark, and the hidden ones go again.
void draw_marks(t_numberobj *x, t_glist *glist, int firsttime, int x1, int y1, int x2, int y2) {
  if (!marks_shown(glist)) return;
  glist_drawiofor(glist, &x->ob, firsttime, x->tag, x1, y1, x2, y2);
  char mark[48];
  t_canvas *canvas = glist_getcanvas(glist);
  if (x->send) {
    std::snprintf(mark, sizeof mark, "%so0", x->tag);
    pdgui_vmess(nullptr, "crs", canvas, "delete", mark);
  }
  if (x->receive) {
    std::snprintf(mark, sizeof mark, "%si0", x->tag);
    pdgui_vmess(nullptr, "crs", canvas, "delete", mark);
  }
}

// Where the label's top left corner goes, as a float atom's label: left or right of the
// box on its middle, or above or below it.
void label_place(t_numberobj *x, t_glist *glist, int *lx, int *ly) {
  int x1, y1, x2, y2;
  rect_of(x, glist, &x1, &y1, &x2, &y2);
  const int zoom = zoom_of(glist);
  const int font = glist_getfont(glist);
  const int w = sys_fontwidth(font) * zoom, h = sys_fontheight(font) * zoom;
  const int n = static_cast<int>(std::strlen(x->label->s_name));
  switch (x->labelpos) {
    case LABEL_RIGHT:
      *lx = x2 + 2 * zoom;
      *ly = (y1 + y2 - h) / 2;
      break;
    case LABEL_TOP:
      *lx = x1;
      *ly = y1 - h - zoom;
      break;
    case LABEL_BOTTOM:
      *lx = x1;
      *ly = y2 + 2 * zoom;
      break;
    default:
      *lx = x1 - 3 * zoom - n * w;
      *ly = (y1 + y2 - h) / 2;
      break;
  }
}

void draw_label(t_numberobj *x, t_glist *glist) {
  if (!x->label) return;
  char tag[48];
  std::snprintf(tag, sizeof tag, "%sL", x->tag);
  const char *tags[] = {tag, x->tag, "label"};
  int lx = 0, ly = 0;
  label_place(x, glist, &lx, &ly);
  pdgui_vmess("pdtk_text_new", "c S ii s i r", glist_getcanvas(glist), 3, tags, lx, ly,
              x->label->s_name, sys_hostfontsize(glist_getfont(glist), zoom_of(glist)), "black");
}

void draw_new(t_numberobj *x, t_glist *glist) {
  t_canvas *canvas = glist_getcanvas(glist);
  if (x->follows_font && number_host->box_setting_changed(x->box, "fontsize") != 1)
    number_host->box_follow_font(x->box, number_font_of(glist));
  int x1, y1, x2, y2;
  rect_of(x, glist, &x1, &y1, &x2, &y2);
  x->shown = glist;
  number_host->box_shown(x->box, 1);
  send_picture(x, glist, false);
  char border[48], picture[48];
  std::snprintf(border, sizeof border, "%sR", x->tag);
  std::snprintf(picture, sizeof picture, "%sP", x->tag);
  const char *image_tags[] = {picture, x->tag, "numberbox"};
  const char *border_tags[] = {border, x->tag};
  const char *image = x->picture ? static_cast<Picture *>(x->picture)->name.c_str() : "";
  pdgui_vmess(nullptr, "crr ii rr rs rS", canvas, "create", "image", x1, y1, "-anchor", "nw",
              "-image", image, "-tags", 3, image_tags);
  pdgui_vmess(nullptr, "crr iiii ri rr rS", canvas, "create", "rectangle", x1, y1, x2, y2, "-width",
              zoom_of(glist), "-outline", border_colour(x), "-tags", 2, border_tags);
  draw_marks(x, glist, 1, x1, y1, x2, y2);
  draw_label(x, glist);
}

void draw_erase(t_numberobj *x, t_glist *glist) {
  sys_unqueuegui(x);
  x->queued = 0;
  pdgui_vmess(nullptr, "crs", glist_getcanvas(glist), "delete", x->tag);
  if (marks_shown(glist)) glist_eraseiofor(glist, &x->ob, x->tag);
  release_picture(x);
  x->shown = nullptr;
  number_host->box_shown(x->box, 0);
}

// Puts the border and the marks where the rectangle now is, and the cords with them.
void draw_place(t_numberobj *x, t_glist *glist) {
  int x1, y1, x2, y2;
  rect_of(x, glist, &x1, &y1, &x2, &y2);
  char border[48];
  std::snprintf(border, sizeof border, "%sR", x->tag);
  t_canvas *canvas = glist_getcanvas(glist);
  char picture[48];
  std::snprintf(picture, sizeof picture, "%sP", x->tag);
  pdgui_vmess(nullptr, "crs ii", canvas, "coords", picture, x1, y1);
  pdgui_vmess(nullptr, "crs iiii", canvas, "coords", border, x1, y1, x2, y2);
  if (x->label) {
    char label[48];
    std::snprintf(label, sizeof label, "%sL", x->tag);
    int lx = 0, ly = 0;
    label_place(x, glist, &lx, &ly);
    pdgui_vmess(nullptr, "crs ii", canvas, "coords", label, lx, ly);
  }
  if (!marks_shown(glist)) return;
  draw_marks(x, glist, 0, x1, y1, x2, y2);
  canvas_fixlinesfor(glist, &x->ob);
}

// The GUI queue's call: at most once per GUI tick however often the box asked.
void draw_update(t_gobj *z, t_glist *glist) {
  auto *x = reinterpret_cast<t_numberobj *>(z);
  x->queued = 0;
  if (x->shown != glist) return;
  const int w = x->width, h = x->height;
  send_picture(x, glist, true);
  if (x->width != w || x->height != h) draw_place(x, glist);
}

// ---- Widget behaviour --------------------------------------------------------------------

void widget_getrect(t_gobj *z, t_glist *glist, int *x1, int *y1, int *x2, int *y2) {
  rect_of(reinterpret_cast<t_numberobj *>(z), glist, x1, y1, x2, y2);
}

// ---- Widening in edit mode ------------------------------------------------------------

// Pd widens its own text boxes when their right edge is dragged, and moves every other
// box. The object sees that drag only as a move of the selection: a move that began on
// its right edge, with the object alone selected, widens it instead. Pd's "motion"
// message then comes on each move, with the place of the one before in the editor: that
// place stays on the edge while the edge follows the mouse.
struct Widening {
  t_numberobj *x = nullptr;  // the object being widened, or null
  t_glist *glist = nullptr;
  int next_x = 0, next_y = 0;  // where the editor's last place is at the next move
  double width = 0;            // the width to take, in patch pixels
  bool undo_set = false;       // the gesture's undo step is made
} widening;
t_clock *widen_clock = nullptr;

bool on_right_edge(t_numberobj *x, t_glist *glist) {
  t_editor *e = glist->gl_editor;
  if (!e || e->e_onmotion != MA_MOVE || !e->e_selection || e->e_selection->sel_next ||
      e->e_selection->sel_what != &x->ob.te_g)
    return false;
  int x1, y1, x2, y2;
  rect_of(x, glist, &x1, &y1, &x2, &y2);
  const int zoom = zoom_of(glist);
  return e->e_xwas >= x2 - 4 * zoom && e->e_xwas <= x2 + zoom && e->e_ywas >= y1 &&
         e->e_ywas < y2 - 4 * zoom;
}

// Where Y is in GLIST's list of objects, as Pd's undo names an object.
int index_in(t_glist *glist, const t_gobj *y) {
  int n = 0;
  for (t_gobj *g = glist->gl_list; g && g != y; g = g->g_next) ++n;
  return n;
}

// Runs just after the move: the object's width changes outside Pd's walk through its
// selection, the first change of a gesture after Pd's undo has kept the object as it
// was, so that one undo step takes the widening back.
void widen_now(void *) {
  t_numberobj *x = widening.x;
  t_glist *glist = widening.glist;
  if (!x) return;
  if (!widening.undo_set) {
    // Keeping the object for undo selects it afresh, which ends the drag in the editor:
    // the drag goes on.
    t_editor *e = glist->gl_editor;
    const unsigned int motion = e ? e->e_onmotion : MA_NONE;
    canvas_undo_add(glist, UNDO_APPLY, "resize",
                    canvas_undo_set_apply(glist, index_in(glist, &x->ob.te_g)));
    if (e) e->e_onmotion = motion;
    widening.undo_set = true;
  }
  number_host->box_resize(x->box, widening.width);
  if (x->shown == glist) {
    number_gui_redraw(x);
    draw_place(x, glist);
  }
  canvas_dirty(glist_getcanvas(glist), 1);
}

bool widen(t_numberobj *x, t_glist *glist, int dx, int dy) {
  t_editor *e = glist->gl_editor;
  const bool going_on = widening.x == x && widening.glist == glist && e &&
                        e->e_onmotion == MA_MOVE && e->e_xwas == widening.next_x &&
                        e->e_ywas == widening.next_y;
  if (!going_on && !on_right_edge(x, glist)) return false;
  if (!going_on) {
    double w = 0, h = 0;
    number_host->box_size(x->box, &w, &h);
    widening = Widening{x, glist, 0, 0, w, false};
  }
  widening.next_x = e->e_xwas + dx;
  widening.next_y = e->e_ywas + dy;
  widening.width += static_cast<double>(dx) / zoom_of(glist);
  if (widening.width < 1) widening.width = 1;
  clock_delay(widen_clock, 0);
  return true;
}

void widget_displace(t_gobj *z, t_glist *glist, int dx, int dy) {
  auto *x = reinterpret_cast<t_numberobj *>(z);
  if (glist->gl_editor && widen(x, glist, dx, dy)) return;
  x->ob.te_xpix += dx;
  x->ob.te_ypix += dy;
  if (x->shown == glist) draw_place(x, glist);
}

void widget_select(t_gobj *z, t_glist *glist, int state) {
  auto *x = reinterpret_cast<t_numberobj *>(z);
  x->selected = state;
  if (x->shown != glist) return;
  char border[48];
  std::snprintf(border, sizeof border, "%sR", x->tag);
  pdgui_vmess(nullptr, "crs rr", glist_getcanvas(glist), "itemconfigure", border, "-outline",
              border_colour(x));
}

// The object has no text of its own to edit. Pd activates an object when a click in
// edit mode lets go of it unmoved: two such clicks close together are a double-click,
// which opens the properties dialog, as Pd users try first.
void widget_activate(t_gobj *z, t_glist *glist, int state) {
  static const t_gobj *last = nullptr;
  static double last_time = 0;
  if (!state || !glist->gl_edit) return;
  const double now = sys_getrealtime();
  if (last == z && now - last_time < 0.3) {
    last = nullptr;
    number_dialog_open(reinterpret_cast<t_numberobj *>(z));
    return;
  }
  last = z;
  last_time = now;
}

void widget_delete(t_gobj *z, t_glist *glist) {
  canvas_deletelinesfor(glist, reinterpret_cast<t_text *>(z));
}

void widget_vis(t_gobj *z, t_glist *glist, int vis) {
  auto *x = reinterpret_cast<t_numberobj *>(z);
  if (vis) {
    if (x->shown) draw_erase(x, x->shown);
    draw_new(x, glist);
  } else if (x->shown) {
    draw_erase(x, x->shown);
  }
}

// ---- Mouse and keys -------------------------------------------------------------------------

struct t_keylistener {
  t_pd pd;
};
t_class *keylistener_class = nullptr;
t_keylistener *keylistener = nullptr;
t_symbol *s_keyname = nullptr;

// The host repaints what typing into the editor changed without the box asking, so
// every input checks whether the box wants painting; a key or click may also have set
// a deferred task.
void after_input(t_numberobj *x) {
  number_gui_changed(x);
  number_gui_service_soon();
}

int mods_of(const t_numberobj *x) {
  return x->shift ? NB_MOD_SHIFT : 0;
}

void let_go() {
  if (!grabbing) return;
  pd_unbind(&keylistener->pd, s_keyname);
  grabbing = nullptr;
  grabbed_on = nullptr;
}

// Pd's "#keyname": a key pressed or released, by name.
void keylistener_list(t_keylistener *, t_symbol *, int argc, t_atom *argv) {
  t_numberobj *x = grabbing;
  if (!x || argc < 2 || argv[1].a_type != A_SYMBOL) return;
  // The grab may have gone without a word: its window closed, say.
  t_canvas *canvas = glist_getcanvas(grabbed_on);
  if (!canvas || !canvas->gl_editor || canvas->gl_editor->e_grab != &x->ob.te_g) {
    let_go();
    return;
  }
  const bool down = atom_getfloat(argv) != 0;
  const char *name = argv[1].a_w.w_symbol->s_name;
  if (!std::strcmp(name, "Shift_L") || !std::strcmp(name, "Shift_R")) {
    x->shift = down;
    return;
  }
  static const struct {
    const char *name;
    int key;
  } named[] = {{"Up", NB_KEY_UP},       {"Down", NB_KEY_DOWN}, {"Left", NB_KEY_LEFT},
               {"Right", NB_KEY_RIGHT}, {"Home", NB_KEY_HOME}, {"End", NB_KEY_END}};
  if (!down) return;
  for (const auto &k : named) {
    if (std::strcmp(name, k.name)) continue;
    number_host->box_key(x->box, k.key, mods_of(x), 0);
    after_input(x);
    return;
  }
}

void grab_motion(void *z, t_floatarg dx, t_floatarg dy, t_floatarg up) {
  auto *x = static_cast<t_numberobj *>(z);
  // Deltas stay in screen pixels whatever the zoom, as with Pd's own number boxes.
  if (up != 0) {
    number_host->box_release(x->box, mods_of(x));
  } else {
    number_host->box_drag(x->box, dx, dy, mods_of(x));
  }
  after_input(x);
}

// Pd's key numbers for the keys that have one, and the character keys; 0 for others.
int key_of(t_floatarg key, int *textchar) {
  *textchar = 0;
  if (!(key >= 0 && key <= 0x10FFFF)) return 0;  // also keeps the conversion defined
  switch (static_cast<int>(key)) {
    case 8:
      return NB_KEY_BACKSPACE;
    case 9:
      return NB_KEY_TAB;
    case 10:
    case 13:
      return NB_KEY_RETURN;
    case 27:
      return NB_KEY_ESCAPE;
    case 127:
      return NB_KEY_DELETE;
    default:
      break;
  }
  if (key < 32) return 0;
  *textchar = static_cast<int>(key);
  return *textchar;
}

void grab_key(void *z, t_symbol *, t_floatarg key) {
  auto *x = static_cast<t_numberobj *>(z);
  if (key == 0) {
    // The grab ended: the user clicked elsewhere. Focus goes, an open edit commits.
    if (clicking || grabbing != x) return;
    let_go();
    number_host->focus(nullptr);
    x->shift = 0;
    after_input(x);
    return;
  }
  int textchar = 0;
  const int code = key_of(key, &textchar);
  if (code == 0) return;
  number_host->box_key(x->box, code, mods_of(x), textchar);
  after_input(x);
}

// Holds the canvas's mouse and keys for X (from a click, or a focus the box took).
void grab(t_numberobj *x, t_glist *glist, int xpix, int ypix) {
  clicking = true;
  glist_grab(glist, &x->ob.te_g, grab_motion, grab_key, xpix, ypix);
  clicking = false;
  if (grabbing != x) {
    let_go();
    grabbing = x;
    grabbed_on = glist;
    pd_bind(&keylistener->pd, s_keyname);
  }
}

int widget_click(t_gobj *z, t_glist *glist, int xpix, int ypix, int shift, int alt, int, int doit) {
  auto *x = reinterpret_cast<t_numberobj *>(z);
  if (!doit) return 1;
  const int zoom = zoom_of(glist);
  const double bx = static_cast<double>(xpix - text_xpix(&x->ob, glist)) / zoom;
  const double by = static_cast<double>(ypix - text_ypix(&x->ob, glist)) / zoom;
  grab(x, glist, xpix, ypix);
  x->shift = shift != 0;
  number_host->box_press(x->box, bx, by, mods_of(x) | (alt ? NB_MOD_ALT : 0));
  after_input(x);
  return 1;
}

// ---- Deferred tasks -----------------------------------------------------------------------

t_clock *service_clock = nullptr;

// Runs the host's due tasks. The box may have taken the keyboard focus in one of them
// ("select"): the canvas grab follows it, so that typing reaches the box.
void service_now(void *) {
  number_host->service();
  nb_box *focused = number_host->focused();
  auto *x = focused ? static_cast<t_numberobj *>(number_host->owner(focused)) : nullptr;
  if (!x || x == grabbing || !x->shown) return;
  t_canvas *canvas = glist_getcanvas(x->shown);
  if (!canvas || !canvas->gl_editor) return;
  grab(x, x->shown, text_xpix(&x->ob, x->shown), text_ypix(&x->ob, x->shown));
}

}  // namespace

void number_gui_setup(t_class *c) {
  number_widget.w_getrectfn = widget_getrect;
  number_widget.w_displacefn = widget_displace;
  number_widget.w_selectfn = widget_select;
  number_widget.w_activatefn = widget_activate;
  number_widget.w_deletefn = widget_delete;
  number_widget.w_visfn = widget_vis;
  number_widget.w_clickfn = widget_click;
  class_setwidget(c, &number_widget);

  keylistener_class =
      class_new(gensym("number keys"), nullptr, nullptr, sizeof(t_keylistener), CLASS_PD, A_NULL);
  class_addlist(keylistener_class, pd_fn<t_method>(keylistener_list));
  keylistener = reinterpret_cast<t_keylistener *>(pd_new(keylistener_class));
  s_keyname = gensym("#keyname");
  service_clock = clock_new(nullptr, pd_fn<t_method>(service_now));
  widen_clock = clock_new(nullptr, pd_fn<t_method>(widen_now));
}

// Pd's queue looks through all its entries for one of the object's; the flag answers
// at once for a box that asks again before the tick.
void number_gui_redraw(t_numberobj *x) {
  if (!x->shown || x->queued) return;
  x->queued = 1;
  sys_queuegui(x, x->shown, draw_update);
}

void number_gui_changed(t_numberobj *x) {
  if (x->shown && number_host->box_needs_paint(x->box)) number_gui_redraw(x);
}

void number_gui_service_soon() {
  clock_delay(service_clock, 0);
}

void number_gui_free(t_numberobj *x) {
  sys_unqueuegui(x);
  x->queued = 0;
  if (grabbing == x) let_go();
  if (widening.x == x) {
    clock_unset(widen_clock);
    widening = Widening{};
  }
}

void number_gui_refresh(t_numberobj *x) {
  t_glist *glist = x->shown;
  if (!glist) return;
  draw_erase(x, glist);
  draw_new(x, glist);
  if (marks_shown(glist)) canvas_fixlinesfor(glist, &x->ob);
}

double number_font_of(t_glist *glist) {
  // Pd's canvas font sizes name the height of its text: the box's font of the same look
  // is a twelfth smaller (11 for Pd's usual 12).
  const int font = glist ? glist_getfont(glist) : 12;
  return std::round((font > 0 ? font : 12) * 11.0 / 12.0);
}
