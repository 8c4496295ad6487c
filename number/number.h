/* The number box's instance record, its display format codes and the module state
 * that load writes once and every box reads. */
#ifndef NUMBER_NUMBER_H
#define NUMBER_NUMBER_H

#include "host/host.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Display format codes of the `format` attribute. */
enum {
  NUMBER_FORMAT_DECIMAL = 0, /* "Decimal (Integer)" */
  NUMBER_FORMAT_HEX = 1,     /* "Hex" */
  NUMBER_FORMAT_ROLAND = 2,  /* "Roland Octal" */
  NUMBER_FORMAT_BINARY = 3,  /* "Binary" */
  NUMBER_FORMAT_MIDI = 4,    /* "MIDI": note 60 is C3 */
  NUMBER_FORMAT_MIDIC4 = 5,  /* "MIDI (C4)": note 60 is C4 */
  NUMBER_FORMAT_FLOAT = 6,   /* "Decimal (Floating-Point)": float mode */
  NUMBER_FORMAT_COUNT = 7
};

/* One number box. The host binds several attributes to these fields by offset, so
 * the field types are fixed. */
typedef struct t_number {
  h_box box;                /* the host's box header; first inlet is the box itself */
  uint32_t isfloat;         /* non-zero in float mode */
  h_atom minimum;           /* lower limit; tag ATOM_NOTHING when unset */
  h_atom maximum;           /* upper limit; tag ATOM_NOTHING when unset */
  h_atom value;             /* the value: long in integer mode, float in float mode */
  h_atom drawnvalue;        /* the value last handed to the display */
  h_atom clickvalue;        /* the value at the mouse-down that started a drag */
  double dragaccum;         /* integer drag: fraction of a unit carried between events */
  double dragstep;          /* float drag: value change per pixel */
  h_outlet *taboutlet;      /* right outlet: bang on Tab while typing */
  char textdirty;           /* the text field's text must be rebuilt at the next paint */
  char cantchange;          /* mouse and keys cannot change the value */
  char mousefilter;         /* output once at mouse-up instead of while dragging */
  char triangle;            /* draw the triangle marker */
  char dragging;            /* set by the first drag event of a gesture */
  char outputonclick;       /* output the value at mouse-down */
  char placessaved;         /* a float press kept numdecimalplaces in savedplaces */
  int32_t format;           /* display format code 0 to 6 */
  int32_t numdecimalplaces; /* decimals shown in float mode; 0 the default form */
  int32_t savedplaces;      /* numdecimalplaces kept during a float drag */
  uint32_t hasfocus;        /* 1 while the box has keyboard focus */
  h_rgba bgcolor;           /* background colour */
  h_rgba textcolor;         /* text colour */
  h_rgba hbgcolor;          /* storage of the obsolete hbgcolor attribute */
  h_rgba htextcolor;        /* storage of the obsolete htextcolor attribute */
  h_rgba tricolor;          /* triangle colour without focus */
  h_rgba htricolor;         /* triangle colour with focus */
  double triscale;          /* triangle size factor, 0 to 2 */
  h_qelem *focusqueue;      /* deferred task that grabs keyboard focus */
  h_symbol *realclass;      /* storage of the read-only realclass attribute */
} t_number;

/* Module state, written only by ext_main. */
typedef struct t_number_module {
  h_common_symbols *common; /* the host's well-known symbols */
  h_class *cls;             /* the number class */
  h_symbol *none;           /* the localised "<none>": no limit */
  h_symbol *empty;          /* the empty symbol */
  h_atom noneatom;          /* a symbol atom holding `none` */
  /* the box's own symbols */
  h_symbol *s_bordercolor, *s_cantchange, *s_createfont, *s_editview, *s_endeditbox, *s_format,
      *s_getptr, *s_hbgcolor, *s_htextcolor, *s_htricolor, *s_maximum, *s_minimum,
      *s_numdecimalplaces, *s_preset, *s_settext, *s_tostring, *s_tricolor, *s_triscale;
  /* the patcher vocabulary the box reads */
  h_symbol *s_mouseup, *s_fontname, *s_fontsize, *s_fontface, *s_patching_rect;
} t_number_module;

extern t_number_module number_module;

#ifdef __cplusplus
}
#endif

#endif
