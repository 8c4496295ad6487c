/** \file
 * The version of the host API: the version these headers declare, as macros a plug-in or
 * host program tests when it is compiled, and the version of the host library it runs
 * with, as calls. docs/compatibility.md says what a version promises. */
#ifndef HOST_VERSION_H
#define HOST_VERSION_H

#include "host/types.h"

/** The version of these headers: MAJOR.MINOR.PATCH. (The build reads its version from
 * these three lines.) */
#define HOSTAPI_VERSION_MAJOR 0 /**< changes with what may break a plug-in built before */
#define HOSTAPI_VERSION_MINOR 1 /**< changes with what only adds to the API */
#define HOSTAPI_VERSION_PATCH 0 /**< changes with fixes alone */

/** One number for a version, that grows with every release: MAJOR * 10000 + MINOR * 100 +
 * PATCH (MINOR and PATCH stay below 100). Test for a release with
 * `#if HOSTAPI_VERSION >= HOSTAPI_VERSION_NUMBER(0, 2, 0)`. */
#define HOSTAPI_VERSION_NUMBER(major, minor, patch) ((major)*10000 + (minor)*100 + (patch))
/** The version of these headers as one number. */
#define HOSTAPI_VERSION \
  HOSTAPI_VERSION_NUMBER(HOSTAPI_VERSION_MAJOR, HOSTAPI_VERSION_MINOR, HOSTAPI_VERSION_PATCH)

/** \cond */
#define HOSTAPI_VERSION_TEXT_(n) #n
#define HOSTAPI_VERSION_TEXT(n) HOSTAPI_VERSION_TEXT_(n)
/** \endcond */
/** The version of these headers as text, "0.1.0". */
#define HOSTAPI_VERSION_STRING                \
  HOSTAPI_VERSION_TEXT(HOSTAPI_VERSION_MAJOR) \
  "." HOSTAPI_VERSION_TEXT(HOSTAPI_VERSION_MINOR) "." HOSTAPI_VERSION_TEXT(HOSTAPI_VERSION_PATCH)

HOST_BEGIN_DECLS

/** The version of the host library running, as HOSTAPI_VERSION_NUMBER gives it: the
 * headers' HOSTAPI_VERSION or a later one of the same major version (a library is loaded
 * only by its major version), or, for a plug-in built against newer headers, an older one.
 * Takes nothing. [any thread] */
HOST_API int64_t hostapi_version(void);
/** The same as text, "0.1.0"; the library's, never freed. Takes nothing. [any thread] */
HOST_API const char *hostapi_version_string(void);

HOST_END_DECLS

#endif
