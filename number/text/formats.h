/* The table of display formats: one row per format code, with everything the box knows
 * of the format: its label, the characters typing may enter, how a value is shown and
 * how typed text is read back. Display, reading, the key filter and the format
 * attribute's labels all come from this one table. */
#ifndef NUMBER_TEXT_FORMATS_H
#define NUMBER_TEXT_FORMATS_H

#include "number/number.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct t_number_format {
  const char *label;    /* the inspector's name of the format, before localisation */
  const char *accepted; /* the characters typing accepts in the format */
  /* Writes the text of X's value into OUT, at most SIZE bytes (terminated). */
  void (*show)(const t_number *x, char *out, size_t size);
  /* The value TEXT reads as: a long atom, or a float atom for the float format. */
  h_atom (*read)(const char *text);
} t_number_format;

/* The rows, indexed by format code. */
extern const t_number_format number_formats[NUMBER_FORMAT_COUNT];

/* The row of format CODE, or null for a code outside 0 to 6. */
const t_number_format *number_format(int32_t code);

#ifdef __cplusplus
}
#endif

#endif
