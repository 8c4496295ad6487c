// Shared test support; see support.hpp.
#include "tests/support/support.hpp"

namespace support {

// Backs the test fixtures: the first SetUp in a process starts the host and loads the plug-in, and
// each test then gets its own patcher. RecordingTest adds a host listener that writes outlet
// traffic and notification counts into the fixture's fields. A failed load leaves the flag unset,
// so the next test tries again.
void load_number_plugin() {
  static bool loaded = false;
  if (loaded) return;
  host::init();
  std::string error;
  ASSERT_TRUE(host::load_plugin(NUMBER_PLUGIN_PATH, error)) << error;
  loaded = true;
}

h_dictionary *make_dict(const std::vector<std::pair<std::string, std::vector<h_atom>>> &entries) {
  h_dictionary *d = dictionary_new();
  for (const auto &[key, atoms] : entries)
    dictionary_appendatoms(d, gensym(key.c_str()), static_cast<int64_t>(atoms.size()),
                           atoms.data());
  return d;
}

void PluginTest::SetUp() {
  load_number_plugin();
  patcher = std::make_unique<host::Patcher>();
}

void PluginTest::TearDown() {
  patcher.reset();
}

h_box *PluginTest::make(const std::string &id, const char *classname,
                        const std::vector<std::pair<std::string, std::vector<h_atom>>> &entries) {
  std::string error;
  h_box *b = patcher->create(id, gensym(classname), make_dict(entries), error);
  // Non-fatal, since ASSERT macros cannot be used in a function that returns a value; a failed
  // creation still returns null to the caller.
  EXPECT_NE(b, nullptr) << error;
  return b;
}

void RecordingTest::SetUp() {
  PluginTest::SetUp();
  host::Listener l;
  l.outlet = [this](h_box *, int index, h_symbol *sel, int64_t ac, const h_atom *av) {
    std::string line = std::to_string(index) + ": " + sel->s_name;
    // The guard avoids a trailing space: a bang gives "1: bang", a long 5 gives "0: int 5".
    if (ac > 0) line += " " + text(ac, av);
    sent.push_back(line);
  };
  l.modified = [this](h_box *) { ++modified; };
  l.redraw = [this](h_box *) { ++redraws; };
  host::set_listener(l);
}

void RecordingTest::TearDown() {
  // The listener's lambdas capture this fixture, so it is replaced before the patcher goes and
  // before the fixture is destroyed.
  host::set_listener({});
  PluginTest::TearDown();
}

void RecordingTest::send(h_box *box, const char *msg, std::vector<h_atom> atoms) {
  std::string error;
  EXPECT_TRUE(
      host::send_message(box, gensym(msg), static_cast<int64_t>(atoms.size()), atoms.data(), error))
      << error;
}

void RecordingTest::setattr(h_box *box, const char *name, std::vector<h_atom> atoms) {
  std::string error;
  EXPECT_TRUE(host::set_attribute(box, gensym(name), static_cast<int64_t>(atoms.size()),
                                  atoms.data(), error))
      << error;
}

std::string RecordingTest::get(h_box *box, const char *name) {
  std::vector<h_atom> out;
  std::string error;
  EXPECT_TRUE(host::get_attribute(box, gensym(name), out, error)) << error;
  // Several values are joined by single spaces, so longs 1 and 2 read "1 2".
  return text(out);
}

}  // namespace support
