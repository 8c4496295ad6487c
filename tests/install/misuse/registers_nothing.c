/* An ext_main that makes its class and forgets to register it. */
#include <host/host.h>

typedef struct {
  h_box box;
} t_lost;

static void *lost_new(h_symbol *name, int16_t ac, h_atom *av) {
  (void)name;
  (void)ac;
  (void)av;
  return NULL;
}

void ext_main(void *r) {
  h_class *c =
      class_new("lost", (h_method)lost_new, NULL, (int64_t)sizeof(t_lost), NULL, ARG_ATOMS);
  (void)r;
  jbox_initclass(c, 0); /* class_register is missing */
}
