/* Localisation: texts translated through the host's catalogue for its language.
 * The catalogue is loaded by the host program before plug-ins load. */
#ifndef HOST_LOCALE_H
#define HOST_LOCALE_H

#include "host/symbols.h"

HOST_BEGIN_DECLS

/* The symbol of TEXT translated into the host's language (TEXT itself when the
 * catalogue has no translation). */
HOST_API h_symbol *gensym_tr(const char *text);

/* TEXT translated; the result lives as long as the host. */
HOST_API const char *str_tr(const char *text);

HOST_END_DECLS

#endif
