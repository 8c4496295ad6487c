// average: the mean of the last numbers a box received, written in C++.
//
//   int N, float F   adds the number and sends the mean of the last `window` numbers
//   bang             sends the mean again
//   clear            forgets every number
//
// The C++ to know: the record starts with the box header and is made by the host
// (object_alloc gives zero-filled memory, and runs no constructor), so it stays a plain
// struct: C++ objects hang from it by pointer, made in the creation routine and deleted
// in the free routine (offsetof, which attributes need, also asks for a plain struct).
// Methods are plain functions taking the record, cast to h_method. ext_main has C
// linkage, which host/host.h gives it when it is included before the definition.
#include <host/host.h>

#include <cstddef>
#include <deque>
#include <new>
#include <numeric>

namespace {

struct Average {
  h_box box;       // first: the host's box header
  int32_t window;  // the attribute `window` (a "long" attribute: an int32_t)
  h_outlet *out;
  std::deque<double> *numbers;  // made in average_new, deleted in average_free
};

h_class *average_class;

// A routine of any shape as the host registers it.
template <typename F>
h_method method(F *fn) {
  return reinterpret_cast<h_method>(fn);
}

void average_send(Average *x) {
  if (x->numbers->empty()) return;
  const double sum = std::accumulate(x->numbers->begin(), x->numbers->end(), 0.0);
  outlet_float(x->out, sum / static_cast<double>(x->numbers->size()));
}

void average_float(Average *x, double f) {
  x->numbers->push_back(f);
  while (static_cast<int64_t>(x->numbers->size()) > x->window) x->numbers->pop_front();
  average_send(x);
}

void average_clear(Average *x) {
  x->numbers->clear();
}

// The window's setter: the host clips it to 1..1000 first; the numbers beyond it go.
h_err average_setwindow(Average *x, h_attr *, int64_t ac, h_atom *av) {
  if (ac < 1 || !av) return H_ERR_NONE;
  x->window = static_cast<int32_t>(atom_getlong(av));  // within 1 and 1000
  while (static_cast<int64_t>(x->numbers->size()) > x->window) x->numbers->pop_front();
  return H_ERR_NONE;
}

void *average_new(h_symbol *, int16_t ac, h_atom *av) {
  auto *x = static_cast<Average *>(object_alloc(average_class));
  if (!x) return nullptr;
  if (jbox_new(&x->box, 0, ac, av) != H_ERR_NONE) {
    object_free(x);
    return nullptr;
  }
  x->numbers = new (std::nothrow) std::deque<double>;
  if (!x->numbers) {
    object_free(x);
    return nullptr;
  }
  x->box.b_firstin = x;
  x->out = outlet_new(x, nullptr);
  attr_dictionary_process(x, object_dictionaryarg(ac, av));
  jbox_ready(&x->box);
  return x;
}

// Also called when average_new gives up half-way: every step is undone if it was made.
void average_free(Average *x) {
  delete x->numbers;
  jbox_free(&x->box);
}

}  // namespace

void ext_main(void *) {
  h_common_symbols *cs = common_symbols_gettable();
  h_class *c = class_new("average", method(average_new), method(average_free), sizeof(Average),
                         nullptr, ARG_ATOMS);
  class_addflags(c, CLASS_FLAG_NEWDICTIONARY);
  jbox_initclass(c, 0);

  // Only "float": an int reaches it too, as a float.
  class_addmethod(c, method(average_float), "float", ARG_FLOAT, 0);
  class_addmethod(c, method(average_send), "bang", ARG_NONE, 0);
  class_addmethod(c, method(average_clear), "clear", ARG_NONE, 0);

  class_addattr(c, attr_offset_new("window", cs->s_long, 0, nullptr, method(average_setwindow),
                                   offsetof(Average, window)));
  attr_addfilter_clip(class_attr_get(c, gensym("window")), 1, 1000, 1, 1);
  // In quotes, the label is one symbol; without, two words that the host shows joined.
  class_attr_addattr_parse(c, "window", "label", cs->s_symbol, 0, "\"Window Size\"");
  class_attr_addattr_parse(c, "window", "default", nullptr, 0, "4");
  class_attr_addattr_parse(c, "window", "save", cs->s_long, 0, "1");

  class_register(cs->s_box, c);
  average_class = c;
}
