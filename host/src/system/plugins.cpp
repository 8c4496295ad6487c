// Starting the host and loading plug-ins: each plug-in file is opened once, its
// ext_main called once, and its handle kept for the life of the process.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <map>
#include <string>
#include <vector>

#include "core/core.hpp"

namespace {

// Plug-ins loaded, by their real path.
std::map<std::string, void *> &loaded() {
  static auto *m = new std::map<std::string, void *>;
  return *m;
}

}  // namespace

namespace host {

void init() {
  detail::common();
}

bool load_plugin(const std::string &path, std::string &error, std::vector<std::string> *warnings) {
  init();
  char real[PATH_MAX];
  if (path.empty() || !realpath(path.c_str(), real)) {
    error = "cannot load " + path + ": no such file";
    return false;
  }
  if (loaded().count(real)) return true;
  // A real path always holds a slash, so the loader never searches its library path.
  dlerror();
  void *handle = dlopen(real, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char *why = dlerror();
    error = "cannot load " + path + ": " + (why ? why : "not a loadable library");
    return false;
  }
  void *entry = dlsym(handle, "ext_main");
  if (!entry) {
    // Compiled as C++ without C linkage, ext_main(void *) has a mangled name.
    const bool mangled = dlsym(handle, "_Z8ext_mainPv") != nullptr;
    dlclose(handle);
    error = "cannot load " + path + ": no ext_main entry point";
    if (mangled)
      error +=
          " (the file defines the C++ function ext_main(void*), which has no C linkage: "
          "include host/host.h before its definition, or declare it extern \"C\")";
    return false;
  }
  loaded()[real] = handle;
  detail::PluginLoad load{real, {}};
  detail::PluginLoad *outer = detail::plugin_load();
  detail::plugin_load() = &load;
  reinterpret_cast<h_plugin_entry>(entry)(nullptr);
  detail::plugin_load() = outer;
  // Said only when nothing else explains it: a misuse reported is why.
  if (load.registrations == 0 && !load.misused)
    load.warnings.push_back(load.file + ": its ext_main registered no class (class_register)");
  if (warnings) warnings->insert(warnings->end(), load.warnings.begin(), load.warnings.end());
  return true;
}

}  // namespace host
