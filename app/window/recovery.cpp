// Recovery copies; see recovery.hpp.
#include "window/recovery.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "patcher/patcher_file.hpp"
#include "script/history.hpp"

namespace boxhost {

namespace fs = std::filesystem;

Recovery::Recovery(std::string dir) : dir_(std::move(dir)) {
  if (!dir_.empty()) return;
  // Beside the console's history: $XDG_STATE_HOME/boxhost/ or ~/.local/state/boxhost/.
  const std::string history = History::default_path();
  const size_t slash = history.rfind('/');
  if (slash != std::string::npos) dir_ = history.substr(0, slash) + "/recovery";
}

namespace {

std::string own_name() {
  return std::to_string(static_cast<long long>(getpid()));
}

// Makes DIR and its parents; the copies' own folder is the user's alone.
bool make_folder(const std::string &dir, std::string &error) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    error = dir + ": cannot make the folder: " + ec.message();
    return false;
  }
  fs::permissions(dir, fs::perms::owner_all, ec);
  return true;
}

}  // namespace

bool Recovery::write(host::Patcher &patcher, const std::string &path, std::string &error) {
  if (dir_.empty()) {
    error = "no folder for a recovery copy (HOME is not set)";
    return false;
  }
  if (!make_folder(dir_, error)) return false;
  std::string json;
  if (!patcher_json(patcher, json, error)) return false;
  const std::string base = dir_ + "/" + own_name();
  // The copy first, then the name of its file: a copy found always has what it names.
  if (!host::write_file_atomically(base + ".json", json, error)) return false;
  if (!host::write_file_atomically(base + ".path", path + "\n", error)) return false;
  written_ = true;
  return true;
}

void Recovery::remove() {
  if (!written_ || dir_.empty()) return;
  const std::string base = dir_ + "/" + own_name();
  std::error_code ec;
  fs::remove(base + ".json", ec);
  fs::remove(base + ".path", ec);
  written_ = false;
}

std::vector<Recovery::Copy> Recovery::left_behind() const {
  std::vector<Copy> found;
  std::error_code ec;
  if (dir_.empty() || !fs::is_directory(dir_, ec)) return found;
  for (const fs::directory_entry &e : fs::directory_iterator(dir_, ec)) {
    const fs::path file = e.path();
    if (file.extension() != ".json") continue;
    const std::string stem = file.stem().string();
    if (stem.empty() || !std::all_of(stem.begin(), stem.end(), ::isdigit)) continue;
    const long long pid = std::atoll(stem.c_str());
    // A process of that number still running keeps its copy (it may be another
    // window open now).
    if (pid > 0 && pid != getpid() && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM))
      continue;
    if (pid == getpid()) continue;
    Copy copy;
    copy.file = file.string();
    std::ifstream in(dir_ + "/" + stem + ".path");
    std::getline(in, copy.path);
    struct stat st {};
    if (stat(copy.file.c_str(), &st) == 0) copy.when = st.st_mtime;
    found.push_back(copy);
  }
  std::sort(found.begin(), found.end(),
            [](const Copy &a, const Copy &b) { return a.when > b.when; });
  return found;
}

void Recovery::discard(const Copy &copy) {
  std::error_code ec;
  fs::path file(copy.file);
  fs::remove(file, ec);
  fs::remove(file.replace_extension(".path"), ec);
}

}  // namespace boxhost
