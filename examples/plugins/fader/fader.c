/* fader: a horizontal bar that the mouse drags between 0 and `range`.
 *
 *   int N       sets the value (kept within 0 and the range) and sends it
 *   bang        sends the value
 *   set N       sets the value without sending it
 *
 * A click puts the value where the pointer is; dragging then moves it by the pointer's
 * movement, in tenths with Shift held. The box paints itself: a background, a bar in the
 * colour `barcolor` as long as the value, and a frame. */
#include <host/host.h>

typedef struct {
  h_box box;
  double value;    /* 0 to range */
  int32_t range;   /* the attribute `range` (a "long" attribute: an int32_t) */
  h_rgba barcolor; /* the attribute `barcolor`: four float64 at this offset */
  h_outlet *out;
} t_fader;

static h_class *fader_class;

static double fader_clip(const t_fader *x, double v) {
  if (v < 0) return 0;
  if (v > (double)x->range) return (double)x->range;
  return v;
}

static void fader_store(t_fader *x, double v, int send) {
  x->value = fader_clip(x, v);
  jbox_redraw(&x->box);
  if (send) outlet_int(x->out, (int64_t)(x->value + 0.5));
}

static void fader_int(t_fader *x, int64_t n) {
  fader_store(x, (double)n, 1);
}

/* The range may have shrunk since the value was stored: the value is kept within it. */
static void fader_bang(t_fader *x) {
  fader_store(x, x->value, 1);
}

static void fader_set(t_fader *x, h_symbol *s, int64_t ac, h_atom *av) {
  (void)s;
  if (ac > 0) fader_store(x, atom_getfloat(av), 0);
}

/* The value at pixel PX of a box WIDTH pixels wide. */
static double fader_at(const t_fader *x, double px, double width) {
  return width > 0 ? px / width * (double)x->range : 0;
}

/* "mousedown": PT in the box's own pixels. Drag-delta mode makes the host report each
 * movement to "mousedragdelta" while the button is held. */
static void fader_mousedown(t_fader *x, h_view *view, h_point pt, int64_t modifiers) {
  h_rect r;
  (void)modifiers;
  if (jbox_get_rect_for_view(x, view, &r) != H_ERR_NONE) return;
  fader_store(x, fader_at(x, pt.x, r.width), 1);
  jbox_set_mousedragdelta(x, 1);
}

/* "mousedragdelta": DELTA is the movement since the last call. */
static void fader_mousedragdelta(t_fader *x, h_view *view, h_point delta, int64_t modifiers) {
  h_rect r;
  double step;
  if (jbox_get_rect_for_view(x, view, &r) != H_ERR_NONE) return;
  step = fader_at(x, delta.x, r.width);
  if (modifiers & MOD_SHIFT) step /= 10;
  fader_store(x, x->value + step, 1);
}

static void fader_mouseup(t_fader *x, h_view *view, h_point pt, int64_t modifiers) {
  (void)view;
  (void)pt;
  (void)modifiers;
  jbox_set_mousedragdelta(x, 0);
}

static void fader_paint(t_fader *x, h_view *view) {
  const h_rgba background = {0.95, 0.95, 0.95, 1.0};
  const h_rgba frame = {0.3, 0.3, 0.3, 1.0};
  h_graphics *g = patcherview_get_jgraphics(view);
  h_rect r;
  double filled;
  if (!g || jbox_get_rect_for_view(x, view, &r) != H_ERR_NONE) return;
  filled = x->range > 0 ? fader_clip(x, x->value) / (double)x->range * r.width : 0;

  jgraphics_set_source_jrgba(g, &background);
  jgraphics_rectangle_fill_fast(g, 0, 0, r.width, r.height);
  jgraphics_set_source_jrgba(g, &x->barcolor);
  jgraphics_rectangle_fill_fast(g, 0, 0, filled, r.height);
  jgraphics_set_source_jrgba(g, &frame);
  jgraphics_set_line_width(g, 1);
  jgraphics_rectangle(g, 0.5, 0.5, r.width - 1, r.height - 1);
  jgraphics_stroke(g);
}

/* "assist": the text a patcher shows for the inlet and the outlet. */
static void fader_assist(t_fader *x, void *box, int64_t kind, int64_t index, char *text) {
  (void)x;
  (void)box;
  (void)index;
  host_sprintf(text, ASSIST_TEXT_MAX, "%s",
               kind == ASSIST_INLET ? "int: set and send, set: set only" : "the value");
}

static void *fader_new(h_symbol *name, int16_t ac, h_atom *av) {
  t_fader *x = (t_fader *)object_alloc(fader_class);
  (void)name;
  if (!x) return NULL;
  /* BOX_FLAG_MOUSEDRAGDELTA: the box may turn drag-delta mode on; BOX_FLAG_NODRAWBOX:
   * the host draws no frame, the box draws its own. */
  if (jbox_new(&x->box, BOX_FLAG_MOUSEDRAGDELTA | BOX_FLAG_NODRAWBOX, ac, av) != H_ERR_NONE) {
    object_free(x);
    return NULL;
  }
  x->box.b_firstin = x;
  x->out = outlet_new(x, NULL);
  attr_dictionary_process(x, object_dictionaryarg(ac, av));
  jbox_ready(&x->box);
  return x;
}

static void fader_free(t_fader *x) {
  jbox_free(&x->box);
}

void ext_main(void *r) {
  h_common_symbols *cs = common_symbols_gettable();
  h_class *c = class_new("fader", (h_method)fader_new, (h_method)fader_free,
                         (int64_t)sizeof(t_fader), NULL, ARG_ATOMS);
  (void)r;
  class_addflags(c, CLASS_FLAG_NEWDICTIONARY);
  jbox_initclass(c, 0);

  class_addmethod(c, (h_method)fader_int, "int", ARG_LONG, 0);
  class_addmethod(c, (h_method)fader_bang, "bang", ARG_NONE, 0);
  class_addmethod(c, (h_method)fader_set, "set", ARG_ATOMS, 0);
  class_addmethod(c, (h_method)fader_paint, "paint", ARG_DIRECT, 0);
  class_addmethod(c, (h_method)fader_mousedown, "mousedown", ARG_DIRECT, 0);
  class_addmethod(c, (h_method)fader_mousedragdelta, "mousedragdelta", ARG_DIRECT, 0);
  class_addmethod(c, (h_method)fader_mouseup, "mouseup", ARG_DIRECT, 0);
  class_addmethod(c, (h_method)fader_assist, "assist", ARG_DIRECT, 0);

  /* The range: a whole number from 1 to 1000, clipped by the host. */
  class_addattr(
      c, attr_offset_new("range", cs->s_long, 0, NULL, NULL, (int64_t)offsetof(t_fader, range)));
  attr_addfilter_clip(class_attr_get(c, gensym("range")), 1, 1000, 1, 1);
  class_attr_addattr_parse(c, "range", "label", cs->s_symbol, 0, "Range");
  class_attr_addattr_parse(c, "range", "default", NULL, 0, "100");
  class_attr_addattr_parse(c, "range", "save", cs->s_long, 0, "1");
  class_attr_addattr_parse(c, "range", "paint", cs->s_long, 0, "1");

  /* A colour: four float64 (red, green, blue, alpha), set through the host's colour
   * setter, shown with a colour editor (style "rgba"), painted again when it changes. */
  class_addattr(c, attr_offset_array_new("barcolor", cs->s_float64, 4, 0, NULL,
                                         (h_method)jgraphics_attr_setrgba, 0,
                                         (int64_t)offsetof(t_fader, barcolor)));
  class_attr_addattr_parse(c, "barcolor", "label", cs->s_symbol, 0, "Bar Color");
  class_attr_addattr_parse(c, "barcolor", "style", cs->s_symbol, 0, "rgba");
  class_attr_addattr_parse(c, "barcolor", "default", NULL, 0, "0.2 0.5 0.9 1.0");
  class_attr_addattr_parse(c, "barcolor", "save", cs->s_long, 0, "1");
  class_attr_addattr_parse(c, "barcolor", "paint", cs->s_long, 0, "1");

  /* The box is wider than tall by default. */
  class_attr_addattr_parse(c, "patching_rect", "default", NULL, 0, "0 0 120 18");

  class_register(cs->s_box, c);
  fader_class = c;
}
