/** \file
 * Symbols: interned strings compared by identity, and the table of well-known
 * symbols that the host and plug-ins share. Symbols live as long as the host. */
#ifndef HOST_SYMBOLS_H
#define HOST_SYMBOLS_H

#include "host/types.h"

HOST_BEGIN_DECLS

/** One symbol per distinct text. `s_thing` is a value a caller may bind to the
 * symbol (the host binds the preset being stored to "_preset"). */
typedef struct h_symbol {
  const char *s_name; /**< the text, the host's; never changes */
  void *s_thing;      /**< a value bound to the symbol, or null */
} h_symbol;

/** The symbol for TEXT (copied); the same pointer for the same text.
 * Null TEXT: the empty symbol. The symbol is the host's and lives as long as it. [any thread] */
HOST_API h_symbol *gensym(const char *text);

/** The well-known symbols. Each field is interned once, when the host starts; the
 * table is owned by the host and never changes afterwards. */
typedef struct h_common_symbols {
  h_symbol *s_number;         /**< "number": the number box class name */
  h_symbol *s_floatbox;       /**< "floatbox": the float-box class alias */
  h_symbol *s_box;            /**< "box": the name space of box classes */
  h_symbol *s_bgcolor;        /**< "bgcolor": background colour attribute */
  h_symbol *s_textcolor;      /**< "textcolor": text colour attribute */
  h_symbol *s_triangle;       /**< "triangle" attribute */
  h_symbol *s_mousefilter;    /**< "mousefilter" attribute */
  h_symbol *s_patching_rect;  /**< "patching_rect": the box rectangle attribute */
  h_symbol *s_fontname;       /**< "fontname" */
  h_symbol *s_fontsize;       /**< "fontsize" */
  h_symbol *s_fontface;       /**< "fontface" */
  h_symbol *s_style;          /**< "style": the box's style attribute */
  h_symbol *s_int;            /**< "int" message */
  h_symbol *s_float;          /**< "float" message */
  h_symbol *s_bang;           /**< "bang" message */
  h_symbol *s_list;           /**< "list" message */
  h_symbol *s_char;           /**< attribute type names: "char" */
  h_symbol *s_long;           /**< "long" */
  h_symbol *s_float64;        /**< "float64" */
  h_symbol *s_atom;           /**< "atom" */
  h_symbol *s_symbol;         /**< "symbol" */
  h_symbol *s_object;         /**< "object" */
  h_symbol *s_modified;       /**< "valuechanged": value-modified notification */
  h_symbol *s_attr_modified;  /**< "attrchanged": attribute-changed notification */
  h_symbol *s_getname;        /**< "getname": asks an attribute for its name */
  h_symbol *s_gettype;        /**< "gettype": asks an attribute for its type */
  h_symbol *s_inserttext;     /**< "inserttext": view method that opens an edit */
  h_symbol *s_editbox;        /**< "editbox": view attribute naming the edited box */
  h_symbol *s_endeditbox;     /**< "endeditbox": view message ending the edit */
  h_symbol *s_parentpatcher;  /**< "#parent": creation-dictionary key of the patcher */
  h_symbol *s_numeric;        /**< "numeric": text-field flag, the field holds a number */
  h_symbol *s_integer;        /**< "integer": text-field flag, 1 integer mode, 0 float */
  h_symbol *s_opaque;         /**< "opaque": box flag, it paints an opaque background */
  h_symbol *s_default;        /**< "default" meta-attribute */
  h_symbol *s_legacydefault;  /**< "legacydefault" meta-attribute */
  h_symbol *s_legacydefaults; /**< "legacydefaults": class extra of legacy defaults */
  h_symbol *s_methods;        /**< "methods": class extra holding the method table */
  h_symbol *s_save;           /**< "save" meta-attribute */
  h_symbol *s_empty;          /**< "" */
} h_common_symbols;

/** The host's table of well-known symbols.
 * Never null; the host's, filled once when it starts and never changed. [any thread] */
HOST_API h_common_symbols *common_symbols_gettable(void);

HOST_END_DECLS

#endif
