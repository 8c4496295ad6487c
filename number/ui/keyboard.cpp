// Keyboard entry and focus: keys that start typing, step an integer value or fire the
// Tab outlet; the filter that decides per display format what the host's editor may
// take while the box's text is edited; committing typed text (enter); the focus
// highlight and the deferred focus request of select.
#include <cstring>

#include "number/text/formats.h"
#include "number/text/text.h"
#include "number/ui/ui.h"
#include "number/value/value.h"

namespace {

// Keys the editor always takes: end, home, right, left, delete, backspace, return.
const int32_t kEditingKeys[] = {KEY_END,    KEY_HOME,      KEY_RIGHTARROW, KEY_LEFTARROW,
                                KEY_DELETE, KEY_BACKSPACE, KEY_RETURN};

bool is_ascii_alnum(int32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Whether the box's display format accepts character C while typing.
bool accepts(const t_number *x, int32_t c) {
  const t_number_format *f = number_format(x->format);
  if (!f) return false;
  // Only single-byte characters; the terminator of the table's text is no character.
  if (c <= 0 || c > 127) return false;
  return std::strchr(f->accepted, static_cast<char>(c)) != nullptr;
}

bool is_editing_key(int32_t keycode) {
  for (int32_t k : kEditingKeys)
    if (k == keycode) return true;
  return false;
}

void end_edit(h_view *view) {
  object_method_typed(view, number_module.s_endeditbox, 0, nullptr, nullptr);
}

// The step keys: one more or one less, held at the 64-bit ends.
int64_t stepped(int64_t n, bool up) {
  if (up) return n == INT64_MAX ? n : n + 1;
  return n == INT64_MIN ? n : n - 1;
}

}  // namespace

extern "C" {

int64_t number_key(t_number *x, h_view *view, int32_t keycode, int32_t modifiers,
                   int32_t textchar) {
  if (x->cantchange || x->dragging) return 0;
  if (textchar == '-' || textchar == '.' || is_ascii_alnum(textchar)) {
    if (number_keyfilter(x, view, &keycode, &modifiers, &textchar)) {
      const char text[2] = {static_cast<char>(textchar & 0xFF), '\0'};
      object_method_imp(view, number_module.common->s_inserttext, x, const_cast<char *>(text),
                        nullptr, nullptr);
      jbox_redraw(&x->box);
      return 1;
    }
  }
  if (!number_isfloat(x) && (keycode == KEY_UPARROW || keycode == KEY_DOWNARROW)) {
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
    end_edit(view);
    outlet_bang(x->taboutlet);
    return 0;
  }
  if (c == '-') return accepts(x, c);
  if (is_editing_key(key)) return 1;
  if (number_isfloat(x) && (c == '.' || c == 'E' || c == 'e')) return 1;
  if (key == KEY_ESC) {
    // The value's own text goes back in place of whatever was typed.
    number_refreshtext(x);
    end_edit(view);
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
  if (object_attr_getobj(view, number_module.common->s_editbox) == x) end_edit(view);
  jbox_redraw(&x->box);
}

void number_enter(t_number *x) {
  h_textfield *tf = jbox_get_textfield(x);
  const char *text = tf ? static_cast<const char *>(object_method_imp(
                              tf, number_module.s_getptr, nullptr, nullptr, nullptr, nullptr))
                        : nullptr;
  const h_atom typed = number_parsetext(x, text);
  number_setatom(x, &typed, NUMBER_REDRAW_ALWAYS, NUMBER_NOTIFY);
  jbox_redraw(&x->box);
  object_method_imp(x, number_module.common->s_bang, nullptr, nullptr, nullptr, nullptr);
}

void number_select(t_number *x) {
  if (x->focusqueue) qelem_set(x->focusqueue);
}

}  // extern "C"
