/* The boundary between the two halves of the Pd external. The Pd half (external.cpp,
 * gui.cpp) sees only Pd's headers; the host half (host_side.cpp, built as its own module
 * and loaded into a link namespace of its own) sees only the host's. Both export C
 * functions of the same names (gensym, class_new, outlet_float...), so they never meet in
 * one file or one symbol scope: everything crosses here as plain C values and function
 * pointers. Every call runs on Pd's main thread. */
#ifndef NUMBER_PD_BRIDGE_H
#define NUMBER_PD_BRIDGE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Bumped whenever a table or record below changes, so that a stale module is refused. */
#define NB_ABI_VERSION 3

/* One atom. A symbol's text is owned by whoever made the atom and stays valid for the
 * call it is passed to (or, for atoms the host half answers, until its next call). */
enum nb_atom_type { NB_LONG = 1, NB_FLOAT = 2, NB_SYMBOL = 3 };
typedef struct nb_atom {
  int type; /* nb_atom_type */
  union {
    int64_t l;
    double f;
    const char *s;
  } w;
} nb_atom;

/* Keys that are not typed characters; a typed character is passed as its code point. */
enum nb_key {
  NB_KEY_ESCAPE = -3,
  NB_KEY_RETURN = -4,
  NB_KEY_TAB = -5,
  NB_KEY_BACKSPACE = -6,
  NB_KEY_DELETE = -7,
  NB_KEY_UP = -9,
  NB_KEY_DOWN = -10,
  NB_KEY_LEFT = -11,
  NB_KEY_RIGHT = -12,
  NB_KEY_HOME = -15,
  NB_KEY_END = -16
};

/* Modifier bits of mouse gestures and keys. */
enum nb_mod { NB_MOD_SHIFT = 2, NB_MOD_CTRL = 4, NB_MOD_ALT = 8 };

/* How the properties dialog edits a setting (the host's attribute sheet). */
enum nb_editor { NB_EDIT_MENU = 1, NB_EDIT_CHECK, NB_EDIT_COLOUR, NB_EDIT_NUMBERS, NB_EDIT_TEXT };

/* One setting of the properties dialog, with its current value as text: a menu's index,
 * a checkbox's 0 or 1, a colour's four numbers, the numbers, or the atoms as typed (empty
 * when the value is NONE, the word for no value, as "<none>" for a limit). */
typedef struct nb_row {
  const char *category;
  const char *name; /* the attribute's, which the change sets */
  const char *label;
  int editor; /* nb_editor */
  int count;  /* NB_EDIT_NUMBERS: how many numbers */
  int whole;  /* NB_EDIT_NUMBERS: whole numbers */
  int nchoices;
  const char *const *choices; /* NB_EDIT_MENU: the labels by index */
  const char *none;           /* NB_EDIT_TEXT: the word for no value, or null */
  const char *value;
} nb_row;

/* One box of the host, owned by the host half. */
typedef struct nb_box nb_box;

/* What the host half calls on the Pd half. OWNER is the pointer the Pd half gave when it
 * made the box. */
typedef struct nb_pd_calls {
  /* The box's outlet OUTLET (0 the left) sent a number: "int" or "float". */
  void (*send_number)(void *owner, int outlet, double value);
  /* ... a bang. */
  void (*send_bang)(void *owner, int outlet);
  /* ... any other message. */
  void (*send_message)(void *owner, int outlet, const char *selector, int argc,
                       const nb_atom *argv);
  /* The box asked to be drawn again. */
  void (*redraw)(void *owner);
  /* The box's left outlet sent an int, or a float: every number it sends comes here, in
   * one plain call from the host (send_number hears the right outlet's). */
  void (*send_int)(void *owner, int64_t n);
  void (*send_float)(void *owner, double f);
} nb_pd_calls;

/* The routines that take a number into a box at once (box_numbers), each called with the
 * box's object: the class's int method taking a whole number, its float method taking a
 * double. A null one: that number goes through box_number. */
typedef struct nb_numbers {
  void (*on_int)(void *object, int64_t n);
  void (*on_float)(void *object, double f);
} nb_numbers;

/* What the Pd half calls on the host half. Functions that can fail answer 0 and write a
 * message of at most SIZE bytes (terminated) into ERROR. */
typedef struct nb_host {
  int abi; /* NB_ABI_VERSION */

  /* Makes a box under CLASSNAME ("number" or "floatbox") from creation arguments: either
   * "@name value ..." pairs, or an older saved-box argument list when the first atom is
   * not an "@" word. Unknown attribute names are reported in WARNING (empty when none)
   * and skipped. Null with a message in ERROR when the box cannot be made. */
  nb_box *(*box_new)(void *owner, const char *classname, int argc, const nb_atom *argv,
                     char *warning, char *error, size_t size);
  void (*box_free)(nb_box *b);
  /* Whether the box is drawn on a canvas now; redraw requests reach the Pd half only then. */
  void (*box_shown)(nb_box *b, int shown);

  /* A Pd number: "int" when it is a whole number within 64 bits, else "float". */
  void (*box_number)(nb_box *b, double f);
  /* The routines that take the box's numbers at once, as box_number would give them,
   * and in *OBJECT the object to call them with; valid while the box lives (its class's
   * methods are all added when the plug-in is loaded). */
  nb_numbers (*box_numbers)(nb_box *b, void **object);
  void (*box_bang)(nb_box *b);
  /* Any other message: an attribute name sets that attribute; otherwise the message goes
   * to the box's method of that name. 0 when the box has no such attribute or message
   * (ERROR then names it). */
  int (*box_message)(nb_box *b, const char *selector, int argc, const nb_atom *argv, char *error,
                     size_t size);

  /* The creation arguments that remake the box: "@name value ..." for every saved
   * attribute whose value differs from a new box's. *ARGV stays valid until the next call
   * into the host half. Answers the count. */
  int (*box_saved)(nb_box *b, const nb_atom **argv);
  /* The same for the saved attributes set since the box was made (by a message, the
   * properties dialog, a resize), whatever their value, in the class's order. */
  int (*box_changed)(nb_box *b, const nb_atom **argv);
  /* 1 when the attribute NAME, or the one it stands for, was set since the box was made;
   * -1 when the box has no attribute NAME. */
  int (*box_setting_changed)(nb_box *b, const char *name);
  /* The box's settings as the properties dialog shows them, in the order shown; *ROWS
   * stays valid until the next call into the host half. Answers the count. */
  int (*box_sheet)(nb_box *b, const nb_row **rows);
  /* Gives the box the font size SIZE of its canvas without counting it as a change
   * (the box keeps its height fit for the font). */
  void (*box_follow_font)(nb_box *b, double size);

  /* The box's size in patch pixels. */
  void (*box_size)(nb_box *b, double *width, double *height);
  /* Proposes a new width in patch pixels; the box keeps what it allows. */
  void (*box_resize)(nb_box *b, double width);
  /* True when the box or the host marked it to be painted again. */
  int (*box_needs_paint)(nb_box *b);
  /* Paints the box at SCALE device pixels per patch pixel and answers the picture as PNG
   * in base64, with its pixel size; valid until the next call into the host half. Null
   * when painting failed. */
  const char *(*box_png)(nb_box *b, double scale, int *width, int *height);
  /* Paints the box as box_png does and answers its pixels (Cairo's ARGB32, STRIDE bytes a
   * row), valid until the next call into the host half; null when painting failed. */
  const unsigned char *(*box_pixels)(nb_box *b, double scale, int *width, int *height, int *stride);
  /* The picture box_pixels answered last, as PNG in base64, as box_png answers it. */
  const char *(*last_png)(void);

  /* Mouse gestures in the box's own patch pixels. */
  void (*box_press)(nb_box *b, double x, double y, int mods);
  void (*box_drag)(nb_box *b, double dx, double dy, int mods);
  void (*box_release)(nb_box *b, int mods);
  /* Keyboard focus (null takes it away, committing an open edit) and keystrokes: KEY is
   * an nb_key or a character's code point, TEXTCHAR the character or 0. */
  void (*focus)(nb_box *b);
  nb_box *(*focused)(void);
  void *(*owner)(nb_box *b);
  void (*box_key)(nb_box *b, int key, int mods, int textchar);

  /* Runs the host's deferred tasks that are due. */
  void (*service)(void);
} nb_host;

/* The host half's one entry point: starts the host, loads the number plug-in from
 * PLUGIN_PATH and answers the table, or null with a message. */
typedef const nb_host *(*nb_host_open_fn)(const char *plugin_path, const nb_pd_calls *calls,
                                          char *error, size_t size);
#define NB_HOST_OPEN "number_host_open"

#ifdef __cplusplus
}
#endif

#endif
