/* The whole host API a plug-in sees. */
#ifndef HOST_HOST_H
#define HOST_HOST_H

#include "host/types.h"
#include "host/symbols.h"
#include "host/locale.h"
#include "host/atoms.h"
#include "host/objects.h"
#include "host/attributes.h"
#include "host/dictionaries.h"
#include "host/outlets.h"
#include "host/tasks.h"
#include "host/presets.h"
#include "host/boxes.h"
#include "host/textfield.h"
#include "host/graphics.h"
#include "host/text.h"
#include "host/cruntime.h"

/* The entry point every plug-in exports. */
typedef void (*h_plugin_entry)(void *r);

#endif
