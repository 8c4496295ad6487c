/** \file
 * Boxes and patcher views: the box header that starts every box record, the calls a
 * box class makes on its box, the views a patcher is shown in, and the shapes of the
 * direct (ARG_DIRECT) methods through which the host drives a box. */
#ifndef HOST_BOXES_H
#define HOST_BOXES_H

#include "host/dictionaries.h"
#include "host/outlets.h"

HOST_BEGIN_DECLS

typedef struct h_view h_view;           /**< a patcher view */
typedef struct h_patcher h_patcher;     /**< a patcher */
typedef struct h_textfield h_textfield; /**< a box's text field */
typedef struct h_graphics h_graphics;   /**< a graphics context */

/** The box header: the first member of every box record. `b_firstin` is the box's
 * first inlet, which a box class sets to the instance itself. `b_state` is the
 * host's private state of the box. */
typedef struct h_box {
  h_object b_ob;              /**< the object header */
  void *b_firstin;            /**< the object messages to the first inlet reach */
  struct h_boxstate *b_state; /**< the host's, set by jbox_new */
} h_box;

/** Box-class flags of jbox_initclass. */
enum {
  BOXCLASS_FLAG_TEXTFIELD = 1 << 11, /**< boxes of the class have a text field */
  BOXCLASS_FLAG_FONTATTR = 1 << 20   /**< the class has the font attributes */
};

/** Box flags of jbox_new. */
enum {
  BOX_FLAG_NODRAWBOX = 1 << 0, /**< no frame drawn by the host */
  BOX_FLAG_NOGROW = 1 << 1,    /**< fixed height */
  BOX_FLAG_NOFLOATINSPECTOR = 1 << 3,
  BOX_FLAG_TEXTFIELD = 1 << 8,       /**< the box has a text field */
  BOX_FLAG_FOCUS = 1 << 11,          /**< the box takes keyboard focus */
  BOX_FLAG_MOUSEDRAGDELTA = 1 << 12, /**< the box may use drag-delta mode */
  BOX_FLAG_HILITE = 1 << 16          /**< the box shows focus itself */
};

/** Adds to C what every box class needs: the attributes patching_rect, fontname,
 * fontsize, fontface and style (the font ones with BOXCLASS_FLAG_FONTATTR), and the
 * host's "notify" handling. FLAGS are BOXCLASS_FLAG_* bits.
 * Null C: H_ERR_INVALID_PTR, nothing added; a class whose record is smaller than an h_box:
 * H_ERR_GENERIC, and class_register refuses it (with a warning naming the plug-in file).
 * [main thread] */
HOST_API h_err jbox_initclass(h_class *c, int64_t flags);

/* The box calls below recognise a bad box (not a live instance of a box class) and
 * treat it as null. */

/** Sets up the box header of X (the box starts with an h_box) from the creation
 * arguments (the dictionary among AV): rectangle, font, text field when FLAGS hold
 * BOX_FLAG_TEXTFIELD. The header's state is the host's until jbox_free.
 * Null or bad X: H_ERR_INVALID_PTR; a header set up before: H_ERR_GENERIC. [main thread] */
HOST_API h_err jbox_new(h_box *x, int64_t flags, int64_t ac, h_atom *av);
/** The box is fully built: the host may draw it. Null or bad X: nothing. [main thread] */
HOST_API void jbox_ready(h_box *x);
/** Releases what jbox_new made (text field, outlets, host state).
 * Null or bad X: nothing happens. [main thread] */
HOST_API void jbox_free(h_box *x);
/** Asks for a later paint: the host marks the box and paints it once when it next
 * draws, however many requests came. Null or bad X: nothing. [main thread] */
HOST_API void jbox_redraw(h_box *x);
/** The box's text field, the box's own and freed with it.
 * Null or bad X, or a box without one: null. [main thread] */
HOST_API h_textfield *jbox_get_textfield(void *x);
/** Turns drag-delta mode on (1) or off (0) for the current mouse gesture: while on,
 * the host reports movements to "mousedragdelta" instead of positions. A box made
 * without BOX_FLAG_MOUSEDRAGDELTA cannot turn it on. Null or bad X: nothing. [main thread] */
HOST_API void jbox_set_mousedragdelta(void *x, int64_t on);
/** Asks the host to give X keyboard focus in the view it was last used in.
 * Null or bad X, or a box in no patcher: nothing. [main thread] */
HOST_API void jbox_grabfocus(h_box *x);
/** The box's rectangle in VIEW (each view keeps its own).
 * Null or bad X, null R: H_ERR_INVALID_PTR; a null or bad VIEW: the box's own rectangle.
 * [main thread] */
HOST_API h_err jbox_get_rect_for_view(void *x, h_view *view, h_rect *r);
/** The box's font family, the host's symbol. Null or bad X: the default family.
 * [main thread] */
HOST_API h_symbol *jbox_get_fontname(void *x);
/** The box's font size in points. Null or bad X: the default size. [main thread] */
HOST_API double jbox_get_fontsize(void *x);
/** JFONT_WEIGHT_* of the box's font face. Null or bad X: normal. [main thread] */
HOST_API int64_t jbox_get_font_weight(void *x);
/** JFONT_SLANT_* of the box's font face. Null or bad X: normal. [main thread] */
HOST_API int64_t jbox_get_font_slant(void *x);
/** The host's own handling of a notification sent to the box.
 * Null or bad X, or a DATA that is no host object: nothing, answers 0. [main thread] */
HOST_API h_err jbox_notify(h_box *x, h_symbol *s, h_symbol *msg, void *sender, void *data);
/** The patcher the box lives in, the host's. Null or bad X, or no patcher: null.
 * [main thread] */
HOST_API h_patcher *jbox_get_patcher(void *x);

/** The graphics context VIEW is drawing into, the host's; null when no paint of the view
 * runs. Null or bad VIEW: null. [main thread] */
HOST_API h_graphics *patcherview_get_jgraphics(h_view *view);
/** The patcher VIEW shows, the host's. Null or bad VIEW: null. [main thread] */
HOST_API h_patcher *patcherview_get_patcher(h_view *view);

/** A legacy font number to a font name (a host symbol); may change *size. P may be null
 * (every patcher maps the numbers alike); a null SIZE or NAME is not written. [main thread] */
HOST_API void jpatcher_getboxfont(h_patcher *p, int16_t fontnum, double *size, h_symbol **name);
/** A legacy font-size number to a point size: 0 for none, else 6 to 96. [any thread] */
HOST_API double fontinfo_getsize(int64_t legacysize);

/* A patcher view answers these selectors through object_method_imp:
 *   "inserttext" (the common table's s_inserttext) a: the box, b: const char * text:
 *       opens an edit of the box in the view with that text, cursor after it.
 * and object_method_typed "endeditbox": ends (and commits) the view's edit.
 * Its attribute "editbox" (s_editbox, object_attr_getobj) is the box being edited.
 */

/* The direct methods: what the host calls on a box by name, each registered with
 * ARG_DIRECT under the selector given here (class_addmethod(c, (h_method)my_paint,
 * "paint", ARG_DIRECT, 0)) and called through the shape below. Every one is optional; a
 * selector registered with another code is not called (boxhost warns at load). Direct
 * methods are not messages: they cannot be sent along a cord or with `send`. */

/** "paint": draws the box. The graphics context is patcherview_get_jgraphics(VIEW), in
 * the box's own pixels (0, 0 its top-left corner; jbox_get_rect_for_view gives its size).
 * After it the host draws the box's frame (unless BOX_FLAG_NODRAWBOX) and the text of its
 * text field (integer text fields). Called whenever the view draws the box. [paint] */
typedef void (*h_box_paint_method)(void *x, h_view *view);
/** "oksize": the host proposes the rectangle NEWRECT (a resize, a new size attribute);
 * the box may change it (a minimum height for its font), and the host applies what
 * NEWRECT holds afterwards. Answer 1 when the box changed it, else 0. [main thread] */
typedef int64_t (*h_box_oksize_method)(void *x, h_rect *newrect);
/** "notify": a notification MSG from SENDER (the attribute-changed one, s_attr_modified,
 * with S the attribute's name and DATA the attribute). A box that has one calls
 * jbox_notify with the same arguments for the host's own handling (repainting after an
 * attribute marked "paint" changes). Answer H_ERR_NONE. [main thread] */
typedef h_err (*h_box_notify_method)(void *x, h_symbol *s, h_symbol *msg, void *sender, void *data);
/** "mousedown", "mouseup": the button pressed or released at PT, in the box's own pixels,
 * with the MOD_* bits held; "mousedragdelta": the pointer moved by PT since the last call
 * while the button is held, called only while the box has drag-delta mode on
 * (jbox_set_mousedragdelta, which a box made with BOX_FLAG_MOUSEDRAGDELTA may turn on in
 * its "mousedown"; the mode ends with the gesture). [main thread] */
typedef void (*h_box_mouse_method)(void *x, h_view *view, h_point pt, int64_t modifiers);
/** "key": a keystroke for a box that has the keyboard (BOX_FLAG_FOCUS) and no edit open:
 * KEYCODE a KEY_* code, or the character code for printable keys, which TEXTCHAR holds.
 * Answer 1 when the box used the key, else 0. [main thread] */
typedef int64_t (*h_box_key_method)(void *x, h_view *view, int32_t keycode, int32_t modifiers,
                                    int32_t textchar);
/** "keyfilter": a keystroke while the host's editor edits the box's text field: answer 1
 * to let the editor take the key (the box may change it through the pointers), 0 to drop
 * it. [main thread] */
typedef int64_t (*h_box_keyfilter_method)(void *x, h_view *view, int32_t *keycode,
                                          int32_t *modifiers, int32_t *textchar);
/** "focusgained", "focuslost": the box got or lost the keyboard in VIEW. [main thread] */
typedef void (*h_box_focus_method)(void *x, h_view *view);
/** "enter": an edit of the box's text field ended and its text is to be taken (the text
 * field's "getptr" gives it). [main thread] */
typedef void (*h_box_enter_method)(void *x);
/** "tostring": writes the box's value as text into TEXT, which has room for SIZE bytes
 * (SIZE above 0), terminated. [main thread] */
typedef void (*h_box_tostring_method)(void *x, char *text, int64_t size);
/** "assist": writes the help text of inlet (KIND ASSIST_INLET) or outlet (ASSIST_OUTLET)
 * INDEX into TEXT, which has room for ASSIST_TEXT_MAX bytes. BOX is the box itself.
 * [main thread] */
typedef void (*h_box_assist_method)(void *x, void *box, int64_t kind, int64_t index, char *text);
/** Sizes and kinds of "assist". */
enum {
  ASSIST_TEXT_MAX = 512, /**< bytes of the text buffer, the terminating zero included */
  ASSIST_INLET = 1,      /**< KIND of an inlet */
  ASSIST_OUTLET = 2      /**< KIND of an outlet */
};
/** "getvalueof": the box's parameter state as atoms, into *AC and *AV as an attribute
 * getter fills them (room made with atom_alloc or atom_alloc_array). Answer H_ERR_NONE.
 * [main thread] */
typedef h_err (*h_box_getvalueof_method)(void *x, int64_t *ac, h_atom **av);
/** "setvalueof": sets the parameter state from AC atoms, the caller's. Answer H_ERR_NONE.
 * [main thread] */
typedef h_err (*h_box_setvalueof_method)(void *x, int64_t ac, h_atom *av);
/** "stdargs": builds the creation dictionary D of a box saved in the older format
 * under class name S from its argument list. Called with no instance. [main thread] */
typedef h_err (*h_box_stdargs_method)(h_dictionary *d, h_symbol *s, int64_t ac, h_atom *av);

/** Modifier bits given to the mouse and key methods. */
enum {
  MOD_CMD = 1,   /**< the command key */
  MOD_SHIFT = 2, /**< Shift (fine mode of a drag) */
  MOD_CTRL = 4,  /**< Ctrl */
  MOD_ALT = 8    /**< Alt */
};

/** Key codes of the key methods (the character code carries printable keys). */
enum {
  KEY_ESC = -3,
  KEY_RETURN = -4,
  KEY_TAB = -5,
  KEY_BACKSPACE = -6,
  KEY_DELETE = -7,
  KEY_UPARROW = -9,
  KEY_DOWNARROW = -10,
  KEY_LEFTARROW = -11,
  KEY_RIGHTARROW = -12,
  KEY_HOME = -15,
  KEY_END = -16
};

HOST_END_DECLS

#endif
