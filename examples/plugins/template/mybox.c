/* mybox: the starting point of a box class of your own. Copy this folder, rename it
 * (README.md says how) and change what the box does.
 *
 * As it stands, the box multiplies each number it receives by its attribute `factor`
 * and sends the product; `bang` sends the last product again. It draws the product. */
#include <host/host.h>

/* ---- The instance record: the box header first, then the box's own fields ---- */
typedef struct {
  h_box box;
  double factor; /* the attribute `factor` */
  double last;   /* the last product */
  h_outlet *out;
} t_mybox;

static h_class *mybox_class;

/* ---- Messages ---- */

/* "float": a number. The box has no "int" method, so an int arrives here as a float. */
static void mybox_float(t_mybox *x, double f) {
  x->last = f * x->factor;
  jbox_redraw(&x->box);
  outlet_float(x->out, x->last);
}

static void mybox_bang(t_mybox *x) {
  outlet_float(x->out, x->last);
}

/* ---- Drawing ---- */

static void mybox_paint(t_mybox *x, h_view *view) {
  const h_rgba background = {1.0, 1.0, 1.0, 1.0};
  const h_rgba ink = {0.0, 0.0, 0.0, 1.0};
  h_graphics *g = patcherview_get_jgraphics(view);
  h_rect r;
  char text[64];
  h_textlayout *layout;
  if (!g || jbox_get_rect_for_view(x, view, &r) != H_ERR_NONE) return;
  jgraphics_set_source_jrgba(g, &background);
  jgraphics_rectangle_fill_fast(g, 0, 0, r.width, r.height);
  host_sprintf(text, sizeof text, "%g", x->last);
  layout = jtextlayout_withbgcolor(g, &background);
  jtextlayout_set(layout, text, NULL, 4, 0, r.width - 8, r.height, JTEXT_LEFT, JTEXT_NOWRAP);
  jtextlayout_settextcolor(layout, &ink);
  jtextlayout_draw(layout, g);
  jtextlayout_destroy(layout);
}

/* ---- Creation and release ---- */

static void *mybox_new(h_symbol *name, int16_t ac, h_atom *av) {
  t_mybox *x = (t_mybox *)object_alloc(mybox_class);
  (void)name;
  if (!x) return NULL;
  if (jbox_new(&x->box, 0, ac, av) != H_ERR_NONE) {
    object_free(x);
    return NULL;
  }
  x->box.b_firstin = x;
  x->out = outlet_new(x, NULL);
  attr_dictionary_process(x, object_dictionaryarg(ac, av));
  jbox_ready(&x->box);
  return x;
}

static void mybox_free(t_mybox *x) {
  jbox_free(&x->box);
}

/* ---- Registration ---- */

void ext_main(void *r) {
  h_common_symbols *cs = common_symbols_gettable();
  h_class *c = class_new("mybox", (h_method)mybox_new, (h_method)mybox_free,
                         (int64_t)sizeof(t_mybox), NULL, ARG_ATOMS);
  (void)r;
  class_addflags(c, CLASS_FLAG_NEWDICTIONARY);
  jbox_initclass(c, 0);

  class_addmethod(c, (h_method)mybox_float, "float", ARG_FLOAT, 0);
  class_addmethod(c, (h_method)mybox_bang, "bang", ARG_NONE, 0);
  class_addmethod(c, (h_method)mybox_paint, "paint", ARG_DIRECT, 0);

  class_addattr(c, attr_offset_new("factor", cs->s_float64, 0, NULL, NULL,
                                   (int64_t)offsetof(t_mybox, factor)));
  class_attr_addattr_parse(c, "factor", "label", cs->s_symbol, 0, "Factor");
  class_attr_addattr_parse(c, "factor", "default", NULL, 0, "1");
  class_attr_addattr_parse(c, "factor", "save", cs->s_long, 0, "1");

  class_register(cs->s_box, c);
  mybox_class = c;
}
