/** \file
 * The text field: the editable text that a box with BOX_FLAG_TEXTFIELD owns, its
 * margins and behaviour flags. The host draws an integer box's text from it, and
 * the host's editor edits it. */
#ifndef HOST_TEXTFIELD_H
#define HOST_TEXTFIELD_H

#include "host/boxes.h"

HOST_BEGIN_DECLS

/* A text field is a host object. Through object_method_imp it answers:
 *   "settext"    a: const char * text: replaces its text (and the text being edited)
 *   "getptr"     -> const char *: its text, valid until the text next changes
 *   "createfont" -> h_font *: a new font from the box's font attributes; the caller
 *                   destroys it with jfont_destroy
 * Attributes (object_attr_getobj / object_attr_setchar):
 *   "editview"   the view whose editor is editing this text field, or null
 *   char flags of the common table: s_numeric, s_integer */

/* Behaviour flags, each on (non-zero) or off, kept for the box and reported by the
 * getters. The host draws with useellipsis; its editor edits one line, which Return ends,
 * whatever the other flags say. A null or bad text field (not a live one) is ignored. */
/** Null or bad TF: nothing. [main thread] */
HOST_API void textfield_set_noactivate(h_textfield *tf, int64_t on);
/** Null or bad TF: nothing. [main thread] */
HOST_API void textfield_set_editonclick(h_textfield *tf, int64_t on);
/** The margins between the box's edges and its text; a margin that is negative or not a
 * finite number becomes 0. Null or bad TF: nothing. [main thread] */
HOST_API void textfield_set_textmargins(h_textfield *tf, double left, double top, double right,
                                        double bottom);
/** The margins; a null output is skipped. Null or bad TF: every margin 0. [main thread] */
HOST_API void textfield_get_textmargins(h_textfield *tf, double *left, double *top, double *right,
                                        double *bottom);
/** Null or bad TF: nothing. [main thread] */
HOST_API void textfield_set_wordwrap(h_textfield *tf, int64_t on);
/** Text wider than the field ends in an ellipsis. Null or bad TF: nothing. [main thread] */
HOST_API void textfield_set_useellipsis(h_textfield *tf, int64_t on);
/** Null or bad TF: nothing. [main thread] */
HOST_API void textfield_set_wantsreturn(h_textfield *tf, int64_t on);
/** Null or bad TF: nothing. [main thread] */
HOST_API void textfield_set_wantstab(h_textfield *tf, int64_t on);
/** Null or bad TF: nothing. [main thread] */
HOST_API void textfield_set_autoscroll(h_textfield *tf, int64_t on);
/** Null or bad TF: 0. [main thread] */
HOST_API int64_t textfield_get_useellipsis(h_textfield *tf);
/** Null or bad TF: 0. [main thread] */
HOST_API int64_t textfield_get_wordwrap(h_textfield *tf);
/** Null or bad TF: 0. [main thread] */
HOST_API int64_t textfield_get_wantsreturn(h_textfield *tf);
/** Null or bad TF: 0. [main thread] */
HOST_API int64_t textfield_get_wantstab(h_textfield *tf);
/** Null or bad TF: 0. [main thread] */
HOST_API int64_t textfield_get_autoscroll(h_textfield *tf);
/** Null or bad TF: 0. [main thread] */
HOST_API int64_t textfield_get_noactivate(h_textfield *tf);
/** Null or bad TF: 0. [main thread] */
HOST_API int64_t textfield_get_editonclick(h_textfield *tf);
/** The box that owns the text field, not the caller's. Null or bad TF, or a field whose
 * box is gone: null. [main thread] */
HOST_API h_box *textfield_get_owner(h_textfield *tf);

HOST_END_DECLS

#endif
