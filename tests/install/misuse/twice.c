/* A plug-in that registers the same class name twice. */
#include <host/host.h>

/* Runs make twice with one name, so a second class_new and class_register pair reaches the box
   name space while the first registration stands. */
typedef struct {
  h_box box;
} t_twice;

static void *twice_new(h_symbol *name, int16_t ac, h_atom *av) {
  (void)name;
  (void)ac;
  (void)av;
  return NULL;
}

static void make(const char *name) {
  h_class *c =
      class_new(name, (h_method)twice_new, NULL, (int64_t)sizeof(t_twice), NULL, ARG_ATOMS);
  jbox_initclass(c, 0);
  class_register(common_symbols_gettable()->s_box, c);
}

void ext_main(void *r) {
  (void)r;
  make("twice");
  make("twice");
}
