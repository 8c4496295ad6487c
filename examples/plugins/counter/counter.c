/* counter: a box that keeps a running total.
 *
 *   int N     adds N to the total and sends the total
 *   bang      adds the attribute `step` to the total and sends the total
 *   reset     sets the total to 0 and sends nothing
 *
 * It draws the total on a grey background. `step` is a saved attribute, shown in the
 * inspector as "Step Size" in the category "Counting". */
#include <host/host.h>

/* The instance record. A box class's record starts with the box header. */
typedef struct {
  h_box box;
  int64_t total;
  int32_t step; /* the attribute `step`: a "long" attribute is an int32_t field */
  h_outlet *out;
} t_counter;

static h_class *counter_class;

static void counter_output(t_counter *x) {
  jbox_redraw(&x->box); /* paint again at the next draw */
  outlet_int(x->out, x->total);
}

static void counter_int(t_counter *x, int64_t n) {
  x->total += n;
  counter_output(x);
}

static void counter_bang(t_counter *x) {
  x->total += x->step;
  counter_output(x);
}

static void counter_reset(t_counter *x) {
  x->total = 0;
  jbox_redraw(&x->box);
}

/* "paint": called by the host with the view it draws; the graphics context is the
 * view's, valid during this call. Coordinates are the box's own. */
static void counter_paint(t_counter *x, h_view *view) {
  h_graphics *g = patcherview_get_jgraphics(view);
  h_rect r;
  if (!g || jbox_get_rect_for_view(x, view, &r) != H_ERR_NONE) return;

  const h_rgba background = {0.85, 0.85, 0.85, 1.0};
  const h_rgba ink = {0.1, 0.1, 0.1, 1.0};
  jgraphics_set_source_jrgba(g, &background);
  jgraphics_rectangle_fill_fast(g, 0, 0, r.width, r.height);

  char text[32];
  host_sprintf(text, sizeof text, "%lld", (long long)x->total);
  h_font *font = jfont_create(jbox_get_fontname(x)->s_name, jbox_get_font_slant(x),
                              jbox_get_font_weight(x), jbox_get_fontsize(x));
  h_textlayout *layout = jtextlayout_withbgcolor(g, &background);
  jtextlayout_set(layout, text, font, 4, 0, r.width - 8, r.height, JTEXT_LEFT, JTEXT_NOWRAP);
  jtextlayout_settextcolor(layout, &ink);
  jtextlayout_draw(layout, g);
  jtextlayout_destroy(layout);
  jfont_destroy(font);
}

/* The creation routine: the name the box is made under, and its arguments, among
 * which the creation dictionary with the box's saved attributes. */
static void *counter_new(h_symbol *name, int16_t ac, h_atom *av) {
  t_counter *x = (t_counter *)object_alloc(counter_class); /* zero-filled */
  (void)name;
  if (!x) return NULL;
  if (jbox_new(&x->box, 0, ac, av) != H_ERR_NONE) {
    object_free(x);
    return NULL;
  }
  x->box.b_firstin = x; /* the inlet: messages to the box reach this record */
  x->out = outlet_new(x, NULL);
  x->step = 1;                                              /* also the attribute's default */
  attr_dictionary_process(x, object_dictionaryarg(ac, av)); /* the saved attributes */
  jbox_ready(&x->box);
  return x;
}

static void counter_free(t_counter *x) {
  jbox_free(&x->box); /* the outlets, and the host's state of the box */
}

void ext_main(void *r) {
  h_common_symbols *cs = common_symbols_gettable();
  h_class *c = class_new("counter", (h_method)counter_new, (h_method)counter_free,
                         (int64_t)sizeof(t_counter), NULL, ARG_ATOMS);
  (void)r;
  class_addflags(c, CLASS_FLAG_NEWDICTIONARY);
  jbox_initclass(c, BOXCLASS_FLAG_FONTATTR);

  class_addmethod(c, (h_method)counter_int, "int", ARG_LONG, 0);
  class_addmethod(c, (h_method)counter_bang, "bang", ARG_NONE, 0);
  class_addmethod(c, (h_method)counter_reset, "reset", ARG_NONE, 0);
  class_addmethod(c, (h_method)counter_paint, "paint", ARG_DIRECT, 0);

  class_addattr(
      c, attr_offset_new("step", cs->s_long, 0, NULL, NULL, (int64_t)offsetof(t_counter, step)));
  class_attr_addattr_parse(c, "step", "label", cs->s_symbol, 0, "Step Size");
  class_attr_addattr_parse(c, "step", "category", cs->s_symbol, 0, "Counting");
  class_attr_addattr_parse(c, "step", "default", NULL, 0, "1");
  class_attr_addattr_parse(c, "step", "save", cs->s_long, 0, "1");

  class_register(cs->s_box, c);
  counter_class = c;
}
