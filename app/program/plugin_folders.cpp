// Finding and loading boxhost's plug-ins; see plugin_folders.hpp.
#include "program/plugin_folders.hpp"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>

#include "host/embed.hpp"

namespace boxhost {

namespace {

namespace fs = std::filesystem;

bool is_folder(const std::string &path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// The folders a default plug-in folder is looked for in, in order.
std::vector<std::string> default_candidates() {
  return {program_dir() + "/plugins", program_dir() + "/" BOXHOST_RELATIVE_PLUGIN_DIR,
          BOXHOST_INSTALL_PLUGIN_DIR};
}

void warn(std::ostream &err, const std::string &message) {
  err << "boxhost: warning: " << message << "\n";
}

// Loads PATH; reports what the host had to say about it. False with ERROR when it
// cannot be loaded.
bool load_one(const std::string &path, std::string &error, std::ostream &err) {
  std::vector<std::string> warnings;
  bool ok = host::load_plugin(path, error, &warnings);
  for (const std::string &w : warnings) warn(err, w);
  return ok;
}

// Loads every plug-in file of FOLDER; one that cannot be loaded is a warning.
void load_folder(const std::string &folder, std::ostream &err) {
  for (const std::string &file : plugin_files(folder)) {
    std::string error;
    if (!load_one(file, error, err)) warn(err, error);
  }
}

}  // namespace

std::string program_dir() {
  char path[PATH_MAX + 1] = {};
  ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
  if (n <= 0) return ".";
  std::string exe(path, static_cast<size_t>(n));
  size_t slash = exe.rfind('/');
  return slash == std::string::npos ? "." : exe.substr(0, slash);
}

std::string default_plugin_folder() {
  for (const std::string &folder : default_candidates()) {
    if (is_folder(folder)) return folder;
  }
  return "";
}

std::vector<std::string> plugin_files(const std::string &folder) {
  std::vector<std::string> files;
  // A folder that cannot be read, or stops being readable, gives what was read of it.
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path &path = it->path();
    const std::string name = path.filename();
    if (name.empty() || name[0] == '.' || path.extension() != ".so") continue;
    std::error_code type_ec;
    if (it->is_regular_file(type_ec)) files.push_back(path);
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool load_plugins(const std::vector<std::string> &named, const std::string &plugin_path,
                  std::ostream &err) {
  const std::string folder = default_plugin_folder();
  if (folder.empty() && plugin_path.empty() && named.empty()) {
    const std::vector<std::string> looked = default_candidates();
    err << "boxhost: cannot find the plug-in folder (looked for " << looked[0] << ", " << looked[1]
        << " and " << looked[2] << ")\n";
    return false;
  }
  if (!folder.empty()) load_folder(folder, err);
  size_t start = 0;
  while (start <= plugin_path.size()) {
    size_t end = std::min(plugin_path.find(':', start), plugin_path.size());
    const std::string entry = plugin_path.substr(start, end - start);
    start = end + 1;
    std::error_code ec;
    if (entry.empty() || !fs::exists(entry, ec)) continue;
    if (is_folder(entry)) {
      load_folder(entry, err);
    } else {
      warn(err, "BOXHOST_PLUGIN_PATH: " + entry + " is not a folder");
    }
  }
  for (const std::string &path : named) {
    if (is_folder(path)) {
      load_folder(path, err);
      continue;
    }
    std::string error;
    if (!load_one(path, error, err)) {
      err << "boxhost: " << error << "\n";
      return false;
    }
  }
  return true;
}

}  // namespace boxhost
