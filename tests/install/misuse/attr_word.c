/* A box with a number attribute that a patch sets to a word. */
#include <host/host.h>

/* Registers a box class whose long attribute size lives directly in the record, at the offset
   given to attr_offset_new, with "8" as its class default. ext_main has to run first, because
   sized_new allocates from the sized_class it fills in. */
typedef struct {
  h_box box;
  int32_t size;
} t_sized;

static h_class *sized_class;

static void *sized_new(h_symbol *name, int16_t ac, h_atom *av) {
  t_sized *x = (t_sized *)object_alloc(sized_class);
  (void)name;
  if (!x) return NULL;
  jbox_new(&x->box, 0, ac, av);
  /* The patch's saved attributes are applied between jbox_new and jbox_ready, so size has its
     value before the box is declared ready. */
  attr_dictionary_process(x, object_dictionaryarg(ac, av));
  jbox_ready(&x->box);
  return x;
}

static void sized_free(t_sized *x) {
  jbox_free(&x->box);
}

void ext_main(void *r) {
  h_common_symbols *cs = common_symbols_gettable();
  (void)r;
  sized_class = class_new("sized", (h_method)sized_new, (h_method)sized_free,
                          (int64_t)sizeof(t_sized), NULL, ARG_ATOMS);
  class_addflags(sized_class, CLASS_FLAG_NEWDICTIONARY);
  jbox_initclass(sized_class, 0);
  class_addattr(sized_class, attr_offset_new("size", cs->s_long, 0, NULL, NULL,
                                             (int64_t)offsetof(t_sized, size)));
  class_attr_addattr_parse(sized_class, "size", "default", NULL, 0, "8");
  class_register(cs->s_box, sized_class);
}
