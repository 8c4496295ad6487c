/* A class made with the argument code of its methods instead of the creation routine's. */
#include <host/host.h>

typedef struct {
  h_box box;
} t_coded;

static void *coded_new(h_symbol *name, int16_t ac, h_atom *av) {
  (void)name;
  (void)ac;
  (void)av;
  return NULL;
}

void ext_main(void *r) {
  h_class *c =
      class_new("coded", (h_method)coded_new, NULL, (int64_t)sizeof(t_coded), NULL, ARG_DIRECT);
  (void)r;
  jbox_initclass(c, 0);
  class_register(common_symbols_gettable()->s_box, c);
}
