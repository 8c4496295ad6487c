// Shared test support: starting the host once per test process with the real
// number plug-in loaded, and small builders for atoms and dictionaries.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/embed.hpp"
#include "host/host.h"

namespace support {

// Starts the host and loads the built number plug-in (once per process).
void load_number_plugin();

h_atom along(int64_t n);
h_atom afloat(double f);
h_atom asym(const char *s);

// A creation dictionary from keys and atom lists, in the order given.
h_dictionary *make_dict(const std::vector<std::pair<std::string, std::vector<h_atom>>> &entries);

// A fixture whose patcher is fresh for every test, with the plug-in loaded.
class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Creates a box; fails the test when creation fails.
  h_box *make(const std::string &id, const char *classname,
              const std::vector<std::pair<std::string, std::vector<h_atom>>> &entries = {});
  std::unique_ptr<host::Patcher> patcher;
};

}  // namespace support
