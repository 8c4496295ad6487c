// Keyboard entry and focus: keys that start typing, step an integer value or fire the
// Tab outlet; the filter that decides per display format what the host's editor may
// take while the box's text is edited; committing typed text (enter); the focus
// highlight and the deferred focus request of select.
#include <cstring>

#include "number/routines.h"

namespace {

// The characters typing accepts in each display format, by format code. The point and
// the exponent letters of the float row count only in float mode.
const char *const kAcceptedCharacters[NUMBER_FORMAT_COUNT] = {
    "0123456789-",                 // Decimal (Integer)
    "0123456789ABCDEFabcdef-",     // Hex
    "12345678",                    // Roland Octal
    "01-",                         // Binary
    "0123456789ABCDEFGabcdefg#-",  // MIDI
    "0123456789ABCDEFGabcdefg#-",  // MIDI (C4)
    "0123456789-.Ee",              // Decimal (Floating-Point)
};

// Keys the editor always takes: end, home, right, left, delete, backspace, return.
const int32_t kEditingKeys[] = {KEY_END,    KEY_HOME,      KEY_RIGHTARROW, KEY_LEFTARROW,
                                KEY_DELETE, KEY_BACKSPACE, KEY_RETURN};

constexpr size_t kCancelBufferSize = 256;

bool isfloatmode(const t_number *x) {
  return x->value.a_type == ATOM_FLOAT;
}

bool isasciialnum(int32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool accepts(const t_number *x, int32_t c) {
  if (x->format < 0 || x->format >= NUMBER_FORMAT_COUNT) return false;
  // Only single-byte characters; the terminator of the table's text is no character.
  if (c <= 0 || c > 127) return false;
  return std::strchr(kAcceptedCharacters[x->format], static_cast<char>(c)) != nullptr;
}

bool iseditingkey(int32_t keycode) {
  for (int32_t k : kEditingKeys)
    if (k == keycode) return true;
  return false;
}

void endedit(h_view *view) {
  object_method_typed(view, number_module.s_endeditbox, 0, nullptr, nullptr);
}

// The step keys: one more or one less, held at the 64-bit ends.
int64_t stepped(int64_t n, bool up) {
  if (up) return n == INT64_MAX ? n : n + 1;
  return n == INT64_MIN ? n : n - 1;
}

// Puts the current value's text back in the text field, whatever was typed.
void restoretext(t_number *x) {
  char text[kCancelBufferSize];
  text[0] = '\0';
  object_method_imp(x, number_module.s_tostring, text,
                    reinterpret_cast<void *>(static_cast<intptr_t>(sizeof text)), nullptr, nullptr);
  h_textfield *tf = jbox_get_textfield(x);
  if (tf) object_method_imp(tf, number_module.s_settext, text, nullptr, nullptr, nullptr);
}

}  // namespace

extern "C" {

int64_t number_key(t_number *x, h_view *view, int32_t keycode, int32_t modifiers,
                   int32_t textchar) {
  if (x->cantchange || x->dragging) return 0;
  if (textchar == '-' || textchar == '.' || isasciialnum(textchar)) {
    if (number_keyfilter(x, view, &keycode, &modifiers, &textchar)) {
      const char text[2] = {static_cast<char>(textchar & 0xFF), '\0'};
      object_method_imp(view, number_module.common->s_inserttext, x, const_cast<char *>(text),
                        nullptr, nullptr);
      jbox_redraw(&x->box);
      return 1;
    }
  }
  if (!isfloatmode(x) && (keycode == KEY_UPARROW || keycode == KEY_DOWNARROW)) {
    number_int(x, stepped(x->value.a_w.w_long, keycode == KEY_UPARROW));
    return 1;
  }
  if (keycode == KEY_TAB) {
    outlet_bang(x->taboutlet);
    return 1;
  }
  return 0;
}

int64_t number_keyfilter(t_number *x, h_view *view, int32_t *keycode, int32_t *modifiers,
                         int32_t *textchar) {
  const int32_t key = *keycode;
  const int32_t c = *textchar;
  if (key == KEY_TAB) {
    endedit(view);
    outlet_bang(x->taboutlet);
    return 0;
  }
  if (c == '-') return accepts(x, c);
  if (iseditingkey(key)) return 1;
  if (isfloatmode(x) && (c == '.' || c == 'E' || c == 'e')) return 1;
  if (key == KEY_ESC) {
    restoretext(x);
    endedit(view);
    jbox_redraw(&x->box);
    return 0;
  }
  // Outside float mode the point is refused in every format, while E and e pass where
  // they are digits or note letters.
  if (c == '.') return 0;
  return accepts(x, c);
}

void number_focusgained(t_number *x, h_view *view) {
  if (x->cantchange) return;
  x->hasfocus = 1;
  jbox_redraw(&x->box);
}

void number_focuslost(t_number *x, h_view *view) {
  if (x->cantchange) return;
  x->hasfocus = 0;
  // An edit of another box in this view is not this box's to end.
  if (object_attr_getobj(view, number_module.common->s_editbox) == x) endedit(view);
  jbox_redraw(&x->box);
}

void number_enter(t_number *x) {
  h_textfield *tf = jbox_get_textfield(x);
  const char *text = tf ? static_cast<const char *>(object_method_imp(
                              tf, number_module.s_getptr, nullptr, nullptr, nullptr, nullptr))
                        : nullptr;
  number_parsetext(x, text ? text : "", 1);
  jbox_redraw(&x->box);
  object_method_imp(x, number_module.common->s_bang, nullptr, nullptr, nullptr, nullptr);
}

void number_select(t_number *x) {
  if (x->focusqueue) qelem_set(x->focusqueue);
}

}  // extern "C"
