// The fitted text layout of a float box in one patcher view: the display text laid
// out in the box's text rectangle and, when it does not fit, printed again with fewer
// decimals or cut and ended with "...". The painter draws it; the float mouse-down
// reads its characters to find the clicked digit.
#include <algorithm>
#include <cstring>

#include "number/text/text.h"

namespace {

// The display text is written here; every text of the box is far shorter.
constexpr size_t kLayoutBufferSize = 512;

constexpr int64_t kJustifyLeft = JTEXT_LEFT;
constexpr int64_t kFirstPassFlags = JTEXT_NOWRAP;
constexpr int64_t kSecondPassFlags = JTEXT_NOWRAP | JTEXT_USEELLIPSIS;

// The text area of the box: its rectangle in the view less the text field's margins.
struct TextArea {
  double x, y, width, height;
};

// Ends TEXT with "..." from index AT on, when the buffer has room for it.
void cut_with_dots(char *text, size_t size, size_t at) {
  if (at + 4 <= size) std::memcpy(text + at, "...", 4);
}

// Shortens TEXT (a buffer of SIZE bytes), whose characters up to index LAST fit the
// area. Answers whether the text is in exponent notation.
bool shorten(const t_number *x, char *text, size_t size, size_t last) {
  const size_t length = std::strlen(text);
  const bool exponent = std::strchr(text, 'E') || std::strchr(text, 'e');
  if (exponent) {
    // An exponent text cannot lose decimals without losing its exponent: when it
    // fits whole it is shown whole, else it is cut.
    if (last + 1 >= length) return true;
    cut_with_dots(text, size, last);
    return true;
  }
  const char *point = std::strchr(text, '.');
  if (!point) {
    // "inf", "-inf" and "nan" are cut after the last character that fits.
    if (last + 1 < length) text[last + 1] = '\0';
    return false;
  }
  const size_t pointindex = static_cast<size_t>(point - text);
  if (pointindex > last) {
    // Not even the whole part fits.
    cut_with_dots(text, size, last);
    return false;
  }
  int32_t decimals = static_cast<int32_t>(last - pointindex);
  if (x->numdecimalplaces != 0 && decimals > x->numdecimalplaces) {
    decimals = x->numdecimalplaces;
  }
  number_formatfloat(x->value.a_w.w_float, text, size, decimals);
  return false;
}

}  // namespace

h_textlayout *number_floatlayout(t_number *x, h_view *view, const h_rgba *bg, char *exponent) {
  h_textfield *tf = jbox_get_textfield(x);
  if (exponent) *exponent = 0;
  h_rect rect = {0, 0, 0, 0};
  jbox_get_rect_for_view(x, view, &rect);
  if (rect.width == 0 || rect.height == 0) return nullptr;

  h_font *font = static_cast<h_font *>(
      object_method_imp(tf, number_module.s_createfont, nullptr, nullptr, nullptr, nullptr));
  if (!font) return nullptr;
  h_textlayout *layout = jtextlayout_withbgcolor(patcherview_get_jgraphics(view), bg);
  if (!layout) {
    jfont_destroy(font);
    return nullptr;
  }

  double left = 0, top = 0, right = 0, bottom = 0;
  textfield_get_textmargins(tf, &left, &top, &right, &bottom);
  const TextArea area = {left, top, std::max(0.0, rect.width - left - right),
                         std::max(0.0, rect.height - top - bottom)};
  char text[kLayoutBufferSize];
  text[0] = '\0';
  object_method_imp(x, number_module.s_tostring, text,
                    reinterpret_cast<void *>(static_cast<intptr_t>(sizeof text)), nullptr, nullptr);

  jtextlayout_set(layout, text, font, area.x, area.y, area.width, area.height, kJustifyLeft,
                  kFirstPassFlags);
  const size_t length = std::strlen(text);
  const int64_t placed = jtextlayout_getnumchars(layout);
  // The index of the last character that fits, never past the text's end.
  size_t last = placed > 1 ? static_cast<size_t>(placed - 1) : 0;
  if (length > 0) last = std::min(last, length - 1);
  const bool fits = last + 1 >= length;
  if (!fits || x->numdecimalplaces != 0) {
    const bool isexponent = shorten(x, text, sizeof text, last);
    if (exponent) *exponent = isexponent ? 1 : 0;
    jtextlayout_set(layout, text, font, area.x, area.y, area.width, area.height, kJustifyLeft,
                    kSecondPassFlags);
  }
  jfont_destroy(font);
  return layout;
}
