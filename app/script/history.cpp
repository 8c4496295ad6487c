// The shared history file: read at start, each new entry appended at once, and the
// file cut back to the last kLimit entries (through a temporary file renamed over it)
// when it has grown to twice that.
#include "script/history.hpp"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <utility>

namespace boxhost {

namespace {

// Creates every missing folder of the folder that holds PATH (mode 0700: the history
// is the user's own). False with errno set.
bool make_parent_dirs(const std::string &path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string dir = path.substr(0, slash);
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

std::string History::default_path() {
  if (const char *state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
    return std::string(state) + "/boxhost/history";
  if (const char *home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.local/state/boxhost/history";
  return "";
}

History::History(std::string path) : path_(path.empty() ? default_path() : std::move(path)) {
  if (path_.empty()) return;
  std::ifstream in(path_);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) entries_.push_back(line);
  }
  if (entries_.size() >= 2 * kLimit) trim_file();
  if (entries_.size() > kLimit)
    entries_.erase(entries_.begin(), entries_.end() - static_cast<std::ptrdiff_t>(kLimit));
}

void History::trim_file() {
  const std::string temp = path_ + ".tmp";
  {
    std::ofstream out(temp, std::ios::trunc);
    for (size_t i = entries_.size() - kLimit; i < entries_.size(); ++i) out << entries_[i] << '\n';
    if (!out.flush()) {
      unlink(temp.c_str());
      return;
    }
  }
  if (rename(temp.c_str(), path_.c_str()) != 0) unlink(temp.c_str());
}

void History::add(const std::string &line) {
  if (line.find_first_not_of(" \t") == std::string::npos) return;
  if (line.find_first_of("\n\r") != std::string::npos) return;
  if (!entries_.empty() && entries_.back() == line) return;
  entries_.push_back(line);
  if (entries_.size() > kLimit) entries_.erase(entries_.begin());
  if (path_.empty()) return;
  errno = 0;
  bool ok = make_parent_dirs(path_);
  if (ok) {
    std::ofstream out(path_, std::ios::app);
    out << line << '\n';
    ok = static_cast<bool>(out.flush());
  }
  if (!ok && !warned_) {
    warned_ = true;
    warning_ =
        "cannot keep the history in " + path_ + (errno ? ": " + std::string(strerror(errno)) : "");
  }
}

std::string History::take_warning() {
  std::string w;
  w.swap(warning_);
  return w;
}

}  // namespace boxhost
