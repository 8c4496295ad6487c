// A plug-in in C++ whose ext_main has C++ linkage: host/host.h, which declares ext_main with
// C linkage, is not included, so the definition below is a C++ function of its own.
#include <host/objects.h>

void ext_main(void *) {
  class_new("cxx", nullptr, nullptr, 0, nullptr, ARG_ATOMS);
}
