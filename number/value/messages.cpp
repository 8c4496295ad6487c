// The number box's value messages and state exchange: int, float, bang, set, min and
// max on the inlet, the one routine that sends the value out of the left outlet,
// presets, the parameter-state calls getvalueof and setvalueof, and the help texts.
#include <cstring>

#include "number/value/store.hpp"

namespace {

double value_float(const t_number *x) {
  double f;
  std::memcpy(&f, &x->value.a_w, sizeof f);
  return f;
}

int64_t value_long(const t_number *x) {
  int64_t n;
  std::memcpy(&n, &x->value.a_w, sizeof n);
  return n;
}

// min and max: a number in the box's mode, or the none symbol (no limit), set
// through the attribute so that its setter runs. Anything else is ignored.
void set_limit_message(t_number *x, h_symbol *attrname, int64_t ac, const h_atom *av) {
  h_atom a = number_module.noneatom;
  if (ac >= 1 && av) {
    switch (av->a_type) {
      case ATOM_LONG:
      case ATOM_FLOAT:
        if (number_isfloat(x))
          atom_setfloat(&a, atom_getfloat(av));
        else
          atom_setlong(&a, number_getlong(av));
        break;
      case ATOM_SYM:
        if (atom_getsym(av) != number_module.none) return;
        break;
      default:
        return;
    }
  }
  object_attr_setvalueof(x, attrname, 1, &a);
}

// The value out of the left outlet, as the box's mode has it; FLOATS tells which mode
// is the likely one, so that its way through takes no jump.
template <bool Floats>
inline void output(t_number *x) {
  h_outlet *left = x->box.b_ob.o_outlet;
  if (!left) [[unlikely]]
    return;
  if (number_isfloat(x) == Floats) [[likely]] {
    if constexpr (Floats)
      outlet_float(left, value_float(x));
    else
      outlet_int(left, value_long(x));
  } else if constexpr (Floats) {
    outlet_int(left, value_long(x));
  } else {
    outlet_float(left, value_float(x));
  }
}

}  // namespace

void number_output(t_number *x) {
  output<false>(x);
}

namespace {

// Every number passing the box comes here, most of them to a box of the number's own
// mode: the store is inline and that mode's way through is straight.
inline void int_message(t_number *x, int64_t n) {
  number_store::set_value(x, n);
  output<false>(x);
}

inline void float_message(t_number *x, double f) {
  if (number_isfloat(x)) [[likely]]
    number_store::set_float(x, f, NUMBER_REDRAW_IF_CHANGED, NUMBER_NOTIFY);
  else
    number_store::set_long(x, number_truncate(f), NUMBER_REDRAW_IF_CHANGED, NUMBER_NOTIFY);
  output<true>(x);
}

}  // namespace

void number_int(t_number *x, int64_t n) {
  int_message(x, n);
}

void number_float(t_number *x, double f) {
  float_message(x, f);
}

void number_int_routine(void *x, int64_t n) {
  int_message(static_cast<t_number *>(x), n);
}

void number_float_routine(void *x, double f) {
  float_message(static_cast<t_number *>(x), f);
}

void number_bang(t_number *x) {
  number_output(x);
}

// Changes what is shown and what the next bang sends, without output.
void number_set(t_number *x, h_symbol *s, int64_t ac, h_atom *av) {
  if (ac < 1 || !av) return;
  number_setatom(x, av, NUMBER_REDRAW_IF_CHANGED, NUMBER_NOTIFY);
}

void number_min(t_number *x, h_symbol *s, int64_t ac, h_atom *av) {
  set_limit_message(x, number_module.s_minimum, ac, av);
}

void number_max(t_number *x, h_symbol *s, int64_t ac, h_atom *av) {
  set_limit_message(x, number_module.s_maximum, ac, av);
}

// The host binds the preset being stored to "_preset" while it asks the boxes.
void number_preset(t_number *x) {
  void *b = number_module.s_preset->s_thing;
  if (!b) return;
  if (number_isfloat(x)) {
    const h_common_symbols *cs = number_module.common;
    binbuf_vinsert(b, "ossf", static_cast<void *>(x), cs->s_floatbox, cs->s_float, value_float(x));
  } else {
    preset_int(x, value_long(x));
  }
}

h_err number_getvalueof(t_number *x, int64_t *ac, h_atom **av) {
  if (atom_alloc(ac, av, nullptr) != H_ERR_NONE || !*av) return H_ERR_OUT_OF_MEM;
  **av = x->value;
  *ac = 1;
  return H_ERR_NONE;
}

// Restoring a value outputs it, but tells no dependents: they asked for it.
h_err number_setvalueof(t_number *x, int64_t ac, h_atom *av) {
  if (ac < 1 || !av) return H_ERR_NONE;
  number_setatom(x, av, NUMBER_REDRAW_IF_CHANGED, NUMBER_SILENT);
  number_output(x);
  return H_ERR_NONE;
}

void number_assist(t_number *x, void *b, int64_t kind, int64_t index, char *text) {
  const char *help = nullptr;
  if (kind == ASSIST_INLET) {
    if (index == 0) help = "Set Displayed Number and Repeat to Output";
  } else if (index == 0) {
    help = "Output Incoming or Entered Number";
  } else if (index == 1) {
    help = "bang When Tab Key Pressed";
  }
  if (help && text) host_sprintf(text, ASSIST_TEXT_MAX, "%s", str_tr(help));
}
