// Loading plug-in files: the built number plug-in loads once and registers its class;
// a missing file, a module without ext_main and a file that is not a library are
// refused with a message that names the file and the reason.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/support.hpp"

namespace {

int registrations_of_number() {
  const auto entries = host::registered_classes();
  return static_cast<int>(std::count_if(entries.begin(), entries.end(), [](const auto &e) {
    return e.name_space == gensym("box") && e.name == gensym("number");
  }));
}

TEST(LoadingTest, loads_the_number_plugin_once_however_often_asked) {
  support::load_number_plugin();
  ASSERT_EQ(registrations_of_number(), 1);
  std::string error;
  // A second ext_main would be refused its class quietly but for the warning that the
  // class is registered twice: a load that says nothing ran nothing again.
  std::vector<std::string> warnings;
  EXPECT_TRUE(host::load_plugin(NUMBER_PLUGIN_PATH, error, &warnings)) << error;
  EXPECT_EQ(registrations_of_number(), 1) << "ext_main ran again";
  EXPECT_EQ(warnings, std::vector<std::string>{}) << "ext_main ran again";
  // The same file by another path is still the same plug-in.
  const std::string other = std::string(NUMBER_PLUGIN_PATH).insert(0, "/.");
  EXPECT_TRUE(host::load_plugin(other, error, &warnings)) << error;
  EXPECT_EQ(registrations_of_number(), 1);
  EXPECT_EQ(warnings, std::vector<std::string>{});
}

TEST(LoadingTest, refuses_bad_files_with_the_file_and_the_reason) {
  struct Case {
    std::string path;
    std::string reason;  // part of the message
  };
  const std::vector<Case> cases = {
      {"/nonexistent/dir/number.so", "no such file"},
      {NOENTRY_PLUGIN_PATH, "no ext_main entry point"},
      {NOT_A_LIBRARY_PATH, "not_a_library.so"},  // the loader's own reason follows
      {"", "no such file"},
  };
  for (const Case &c : cases) {
    std::string error;
    EXPECT_FALSE(host::load_plugin(c.path, error)) << c.path;
    EXPECT_NE(error.find("cannot load " + c.path), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // A refused file stays refused: nothing was remembered as loaded.
    std::string again;
    EXPECT_FALSE(host::load_plugin(c.path, again)) << c.path;
  }
}

TEST(LoadingTest, a_bare_file_name_is_not_searched_on_the_library_path) {
  // "libc.so.6" exists on the loader's search path but not in the working directory.
  std::string error;
  EXPECT_FALSE(host::load_plugin("libc.so.6", error));
  EXPECT_NE(error.find("no such file"), std::string::npos) << error;
}

}  // namespace
