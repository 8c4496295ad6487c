/** \file
 * The whole host API a plug-in sees. */
#ifndef HOST_HOST_H
#define HOST_HOST_H

#include "host/atoms.h"
#include "host/attributes.h"
#include "host/boxes.h"
#include "host/cruntime.h"
#include "host/dictionaries.h"
#include "host/graphics.h"
#include "host/locale.h"
#include "host/objects.h"
#include "host/outlets.h"
#include "host/presets.h"
#include "host/symbols.h"
#include "host/tasks.h"
#include "host/text.h"
#include "host/textfield.h"
#include "host/types.h"
#include "host/version.h"

/** The entry point every plug-in exports. */
typedef void (*h_plugin_entry)(void *r);

HOST_BEGIN_DECLS

/** Defined by each plug-in: the host calls it once, on the main thread, right after it
 * loads the plug-in file, with R null; it registers the plug-in's classes (one that
 * registers none is warned about). Declared here with HOST_API and C linkage, so a
 * plug-in built with hidden visibility, or in C++, still exports it as ext_main. */
HOST_API void ext_main(void *r);

HOST_END_DECLS

#endif
