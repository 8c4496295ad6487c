/* A box class whose record starts with the object header instead of the box header. */
#include <host/host.h>

typedef struct {
  h_object ob; /* should be h_box */
  int64_t value;
} t_small;

static h_class *small_class;

static void *small_new(h_symbol *name, int16_t ac, h_atom *av) {
  t_small *x = (t_small *)object_alloc(small_class);
  (void)name;
  if (x) jbox_new((h_box *)x, 0, ac, av);
  return x;
}

void ext_main(void *r) {
  (void)r;
  small_class =
      class_new("small", (h_method)small_new, NULL, (int64_t)sizeof(t_small), NULL, ARG_ATOMS);
  jbox_initclass(small_class, 0);
  class_register(common_symbols_gettable()->s_box, small_class);
}
