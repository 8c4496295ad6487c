/* A box class whose creation routine never sets up its box. */
#include <host/host.h>

/* Registers a box class whose instances get their own address in b_firstin and one outlet, stored
   in out. ext_main fills unset_class before registering it, and unset_new depends on that pointer
   for its allocation. */
typedef struct {
  h_box box;
  h_outlet *out;
} t_unset;

static h_class *unset_class;

static void *unset_new(h_symbol *name, int16_t ac, h_atom *av) {
  t_unset *x = (t_unset *)object_alloc(unset_class);
  (void)name;
  (void)ac;
  (void)av;
  if (!x) return NULL;
  x->box.b_firstin = x; /* jbox_new is missing */
  x->out = outlet_new(x, NULL);
  return x;
}

static void unset_free(t_unset *x) {
  jbox_free(&x->box);
}

void ext_main(void *r) {
  (void)r;
  unset_class = class_new("unset", (h_method)unset_new, (h_method)unset_free,
                          (int64_t)sizeof(t_unset), NULL, ARG_ATOMS);
  jbox_initclass(unset_class, 0);
  class_register(common_symbols_gettable()->s_box, unset_class);
}
