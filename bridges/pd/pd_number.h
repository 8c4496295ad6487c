// The Pd half's record of one [number] or [floatbox] object and the calls its two files
// share: external.cpp (loading, the class, messages, outlets, saving) and gui.cpp
// (drawing on the canvas, mouse and keys).
#pragma once

// g_canvas.h builds on m_pd.h.
#include <m_pd.h>
//
#include <g_canvas.h>
// g_undo.h, unlike the others, declares its functions for C alone.
extern "C" {
#include <g_undo.h>
}

#include "bridge.h"

struct t_numberobj {
  t_object ob;
  nb_box *box;           // the host's box, owned by the host half
  void *object;          // the box's object, for NUMBERS
  nb_numbers numbers;    // the routines that take its numbers at once
  t_symbol *classname;   // "number" or "floatbox": what the patch file says
  t_glist *glist;        // the canvas the object was made on
  t_outlet *outlets[2];  // the value (left) and the Tab bang (right)

  // Drawing: set while the object is shown on a canvas.
  t_glist *shown;     // the glist it is drawn for, or null
  int width, height;  // the picture's size in canvas pixels
  int selected;       // drawn as selected (Pd's blue)
  int queued;         // a redraw is in Pd's GUI queue
  char tag[40];       // canvas tag of the picture and prefix of its other items
  void *picture;      // the shared picture it shows (gui.cpp), or null
  int shift;          // Shift is held during the gesture or the typing

  // Pd's own settings, kept here: the names the box receives from and sends to, its
  // label and where the label goes. Null names are none.
  t_symbol *send;
  t_symbol *receive;
  t_symbol *label;
  int labelpos;      // a t_labelpos
  int pd_changed;    // the t_pdsetting bits of the settings changed since creation
  int follows_font;  // no font size was typed: the box takes its canvas's
  int dialog_open;   // its properties dialog was opened
};

enum t_labelpos { LABEL_LEFT, LABEL_RIGHT, LABEL_TOP, LABEL_BOTTOM };
enum t_pdsetting { PD_SEND = 1, PD_RECEIVE = 2, PD_LABEL = 4, PD_LABELPOS = 8 };

// Pd keeps every method as a pointer to a function without arguments; a method is
// registered through the one function type that converts to and from any other.
template <typename T, typename F>
T pd_fn(F *fn) {
  return reinterpret_cast<T>(reinterpret_cast<void (*)()>(fn));
}

// The host half's table, once loaded; null when the external could not start.
extern const nb_host *number_host;

// Sets up the class's widget behaviour (drawing, mouse and keys).
void number_gui_setup(t_class *c);
// The object asked for a redraw: queued for Pd's next GUI tick when it is shown.
void number_gui_redraw(t_numberobj *x);
// After a call that may have changed the box's looks or size: redraws when needed.
void number_gui_changed(t_numberobj *x);
// Runs the host's deferred tasks at the next scheduler turn (after a message, key or
// click that may have set one).
void number_gui_service_soon(void);
// Lets go of the object's keyboard grab and queued drawing (it is going away).
void number_gui_free(t_numberobj *x);
// Draws the object anew where it is shown (its marks or label changed).
void number_gui_refresh(t_numberobj *x);
// The font size the box takes from GLIST's font when none was typed.
double number_font_of(t_glist *glist);
// Sets the setting NAME, Pd's own or the box's, as the message NAME would, naming on
// Pd's console what is wrong with a value it refuses. Redraws nothing.
void number_apply_setting(t_numberobj *x, t_symbol *name, int argc, t_atom *argv);

// The properties dialog (dialog.cpp): its Pd class methods, opening it, and closing it
// with the object.
void number_dialog_setup(t_class *c);
void number_dialog_open(t_numberobj *x);
void number_dialog_free(t_numberobj *x);
