/* Compiles every public header of the host API as plain C. */
#include "host/host.h"

int headers_as_c_marker(void) {
  return (int)sizeof(h_atom);
}
