// The version of the host library, as its headers gave it when it was built.
#include "host/version.h"

int64_t hostapi_version(void) {
  return HOSTAPI_VERSION;
}

const char *hostapi_version_string(void) {
  return HOSTAPI_VERSION_STRING;
}
