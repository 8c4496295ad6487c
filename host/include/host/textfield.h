/* The text field: the editable text that a box with BOX_FLAG_TEXTFIELD owns, its
 * margins and behaviour flags. The host draws an integer box's text from it, and
 * the host's editor edits it. Main thread. */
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

HOST_API void textfield_set_noactivate(h_textfield *tf, int64_t on);
HOST_API void textfield_set_editonclick(h_textfield *tf, int64_t on);
HOST_API void textfield_set_textmargins(h_textfield *tf, double left, double top, double right,
                                        double bottom);
HOST_API void textfield_get_textmargins(h_textfield *tf, double *left, double *top, double *right,
                                        double *bottom);
HOST_API void textfield_set_wordwrap(h_textfield *tf, int64_t on);
HOST_API void textfield_set_useellipsis(h_textfield *tf, int64_t on);
HOST_API void textfield_set_wantsreturn(h_textfield *tf, int64_t on);
HOST_API void textfield_set_wantstab(h_textfield *tf, int64_t on);
HOST_API void textfield_set_autoscroll(h_textfield *tf, int64_t on);
HOST_API int64_t textfield_get_useellipsis(h_textfield *tf);
HOST_API int64_t textfield_get_wordwrap(h_textfield *tf);
HOST_API int64_t textfield_get_wantsreturn(h_textfield *tf);
HOST_API int64_t textfield_get_wantstab(h_textfield *tf);
HOST_API int64_t textfield_get_autoscroll(h_textfield *tf);
HOST_API int64_t textfield_get_noactivate(h_textfield *tf);
HOST_API int64_t textfield_get_editonclick(h_textfield *tf);
HOST_API h_box *textfield_get_owner(h_textfield *tf);

HOST_END_DECLS

#endif
