/* The whole host API a plug-in sees. */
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

/* The entry point every plug-in exports. */
typedef void (*h_plugin_entry)(void *r);

#endif
