// A small object class, "probe", made through the plug-in API as a plug-in would make
// one, for the host core's tests where only the host's own machinery is under test: a
// record with one field of each attribute type, and methods that log what they hear.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/embed.hpp"
#include "host/host.h"

namespace coretest {

// The probe's record: one field of each attribute type.
struct Probe {
  h_object ob;
  char c;
  int32_t l;
  double f;
  h_atom a;
  h_symbol *s;
  double rgba[4];
  double range[3];
  int32_t range_count;
};

// What the probes heard since the last new_probe.
struct Heard {
  std::vector<std::string> calls;  // "selector args" as received
  int frees = 0;
};
extern Heard heard;

// An atom as the probe logs it ("3", "2.5.f", "sym", "obj", "nothing"), and a list of them.
std::string atom_text(const h_atom &a);
std::string atoms_text(int64_t ac, const h_atom *av);

// The probe's routines that tests register elsewhere too.
void *probe_new(h_symbol *, int16_t, h_atom *);
// Sets the long field to twice what it is given.
h_err probe_doubling_setter(void *x, h_attr *, int64_t ac, h_atom *av);

const h_common_symbols &cs();

// The probe class: made once, with every kind of attribute.
h_class *probe_class();
// A new probe, with what was heard forgotten.
Probe *new_probe();
// The attribute's value through its getter, as atoms_text writes it ("error" on failure).
std::string attr_text(void *x, const char *name);

// Restores the default (empty) listener when a test ends.
struct ListenerScope {
  explicit ListenerScope(host::Listener l) { host::set_listener(std::move(l)); }
  ~ListenerScope() { host::set_listener(host::Listener()); }
};

}  // namespace coretest
