/* A box class whose paint is registered as a message, and a method with a made-up code. */
#include <host/host.h>

typedef struct {
  h_box box;
} t_codes;

static void *codes_new(h_symbol *name, int16_t ac, h_atom *av) {
  (void)name;
  (void)ac;
  (void)av;
  return NULL;
}

static void codes_paint(t_codes *x, h_view *view) {
  (void)x;
  (void)view;
}

static void codes_clear(t_codes *x) {
  (void)x;
}

void ext_main(void *r) {
  h_class *c =
      class_new("codes", (h_method)codes_new, NULL, (int64_t)sizeof(t_codes), NULL, ARG_ATOMS);
  (void)r;
  jbox_initclass(c, 0);
  class_addmethod(c, (h_method)codes_paint, "paint", ARG_NONE, 0);
  class_addmethod(c, (h_method)codes_clear, "clear", 3, 0);
  class_register(common_symbols_gettable()->s_box, c);
}
