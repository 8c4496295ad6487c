/* What the text subsystem offers the rest of the box: the text of the value in each
 * display format, reading typed text back into a value, the text field's text, and the
 * fitted text layout of a float box. Nothing here stores a value or draws. */
#ifndef NUMBER_TEXT_TEXT_H
#define NUMBER_TEXT_TEXT_H

#include "number/number.h"

#ifdef __cplusplus
extern "C" {
#endif

/* No text of the box is longer than 70 characters: a buffer of this size holds each. */
enum { NUMBER_TEXT_MAX = 80 };

/* The box's tostring method: the text of the value in the box's format, at most SIZE
 * bytes of it (terminated). */
void number_tostring(t_number *x, char *text, int64_t size);
/* F with PRECISION decimals, or the C library's default of six when PRECISION is -1;
 * "inf", "-inf" and "nan" for the numbers without digits. */
void number_formatfloat(double f, char *out, size_t size, int32_t precision);
/* The float text of the value as the box shows it, honouring numdecimalplaces. */
void number_floattext(const t_number *x, char *out, size_t size);
/* The binary digits of V without leading zeros. */
void number_binarystring(uint64_t v, char *out, size_t size);
/* The name and octave of NOTE (0 to 139; "-" below, "+" above). */
void number_notename(int32_t note, char *out, size_t size);
/* Puts the value's text into the box's text field. */
void number_refreshtext(t_number *x);

/* The value TEXT reads as in the box's display format: a float atom in float mode, else
 * a long atom. Unreadable text reads as 0. Stores nothing. */
h_atom number_parsetext(const t_number *x, const char *text);

/* The value's text laid out to fit the box in VIEW, on background BG; the caller destroys
 * it. EXPONENT, when given, tells whether the text is in exponent notation. */
h_textlayout *number_floatlayout(t_number *x, h_view *view, const h_rgba *bg, char *exponent);

#ifdef __cplusplus
}
#endif

#endif
