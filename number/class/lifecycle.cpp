// Creation and destruction of a number box: choosing integer or float mode, building
// the box header, outlets, text field and deferred focus task, applying the saved
// settings of the creation dictionary, and the focus task itself.
#include "number/class/registration.hpp"
#include "number/ui/ui.h"
#include "number/value/value.h"

namespace {

constexpr int64_t kBoxFlags = BOX_FLAG_NODRAWBOX | BOX_FLAG_NOGROW | BOX_FLAG_NOFLOATINSPECTOR |
                              BOX_FLAG_TEXTFIELD | BOX_FLAG_FOCUS | BOX_FLAG_MOUSEDRAGDELTA |
                              BOX_FLAG_HILITE;
static_assert(kBoxFlags == 0x1190b, "the number box's box flags");

void init_textfield(t_number *x, bool isfloat) {
  h_textfield *tf = jbox_get_textfield(x);
  textfield_set_noactivate(tf, 1);
  textfield_set_editonclick(tf, 0);
  number_setmargins(x);
  textfield_set_wordwrap(tf, 0);
  textfield_set_useellipsis(tf, isfloat ? 0 : 1);
  textfield_set_wantsreturn(tf, 0);
  textfield_set_wantstab(tf, 0);
  textfield_set_autoscroll(tf, 1);
  object_attr_setchar(tf, number_module.common->s_numeric, 1);
  object_method_imp(tf, number_module.s_settext, const_cast<char *>("0"), nullptr, nullptr,
                    nullptr);
}

// A saved float format makes a float box whatever the name. The code is read as the
// attribute's clip filter will apply it: anything from 6 up (7, a huge number, 9.5)
// becomes 6, so it makes a float box too, and the limits are stored as floats.
bool saved_format_is_float(h_dictionary *d) {
  double format = 0;
  return dictionary_getfloat(d, number_module.s_format, &format) == H_ERR_NONE &&
         format >= static_cast<double>(NUMBER_FORMAT_FLOAT);
}

// Whatever switched the box to the float format while the settings were applied, it ends
// a float box: never in integer mode showing the float format.
bool settings_chose_float_format(const t_number *x) {
  return x->format == NUMBER_FORMAT_FLOAT;
}

// A limit comes back with the type its saved settings give it. The limit setters store a
// limit in the type of the box's value (a long in an integer box, a float in a float box),
// but a box keeps a limit's type through a switch of mode, and its saved file must give
// the limit back as it was: an integer box's float 0.5 would be cut to 0, and a float
// box's long beyond 2^53 would be rounded. Clipping is the same either way: the box reads
// a limit of the other type as the setter would have stored it.
void restore_saved_limit(h_dictionary *d, h_symbol *key, h_atom *limit) {
  int64_t count = 0;
  h_atom *saved = nullptr;
  if (dictionary_getatoms(d, key, &count, &saved) != H_ERR_NONE || count < 1) return;
  // Only a limit the setter took as a number; a refused one stays as the setter left it.
  if (saved->a_type == ATOM_FLOAT && limit->a_type == ATOM_LONG)
    atom_setfloat(limit, saved->a_w.w_float);
  else if (saved->a_type == ATOM_LONG && limit->a_type == ATOM_FLOAT)
    atom_setlong(limit, saved->a_w.w_long);
}

}  // namespace

void *number_new(h_symbol *s, int16_t ac, h_atom *av) {
  h_dictionary *d = object_dictionaryarg(ac, av);
  if (!d) return nullptr;
  bool isfloat = s != number_module.common->s_number;
  t_number *x = static_cast<t_number *>(object_alloc(number_module.cls));
  if (!x) return nullptr;

  jbox_new(&x->box, kBoxFlags, ac, av);
  x->box.b_firstin = x;
  x->focusqueue = qelem_new(x, number_exact<number_focustask>());
  x->taboutlet = bangout(x);
  outlet_new(x, nullptr);  // created last, so it is the left outlet
  x->hasfocus = 0;
  x->dragging = 0;

  if (saved_format_is_float(d)) isfloat = true;
  // The limit setters choose the limits' type by this tag while the saved settings
  // are applied, before the mode is set.
  x->value.a_type = isfloat ? ATOM_FLOAT : ATOM_LONG;

  init_textfield(x, isfloat);
  jbox_processlegacydefaults(x, d, 0);
  attr_dictionary_process(x, d);

  // The older name of mousefilter wins over the new one.
  int64_t count = 0;
  h_atom *mouseup = nullptr;
  if (dictionary_getatoms(d, number_module.s_mouseup, &count, &mouseup) == H_ERR_NONE && count > 0)
    x->mousefilter = number_getlong(mouseup) != 0 ? 1 : 0;

  if (settings_chose_float_format(x)) isfloat = true;

  restore_saved_limit(d, number_module.s_minimum, &x->minimum);
  restore_saved_limit(d, number_module.s_maximum, &x->maximum);

  if (isfloat) {
    atom_setfloat(&x->value, 0.0);
    x->format = NUMBER_FORMAT_FLOAT;
    number_tofloatmode(x);
  } else {
    atom_setlong(&x->value, 0);
    number_tointmode(x);
  }
  number_enabledecimalplaces(x);
  jbox_ready(&x->box);
  return x;
}

void number_free(t_number *x) {
  jbox_free(&x->box);
  qelem_free(x->focusqueue);
}

void number_focustask(t_number *x) {
  jbox_grabfocus(&x->box);
}
