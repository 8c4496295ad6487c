/** \file
 * Localisation: texts translated through the host's catalogue for its language.
 * The catalogue is loaded by the host program before plug-ins load. */
#ifndef HOST_LOCALE_H
#define HOST_LOCALE_H

#include "host/symbols.h"

HOST_BEGIN_DECLS

/** The symbol of TEXT translated into the host's language (TEXT itself when the
 * catalogue has no translation).
 * Null TEXT: the empty symbol. The symbol is the host's, as gensym's. [any thread] */
HOST_API h_symbol *gensym_tr(const char *text);

/** TEXT translated, as the name of gensym_tr's symbol.
 * Null TEXT: "". The text is the host's and lives as long as it; never free it. [any thread] */
HOST_API const char *str_tr(const char *text);

HOST_END_DECLS

#endif
