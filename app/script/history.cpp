// The shared history file: read at start, each new entry appended at once, and the
// file cut back to the last kLimit entries when it has grown to twice that. Only a
// regular file (or a link to one) is read or written, as patcher files are: a FIFO or a
// device at the history's place would block or flood the prompt and the window.
#include "script/history.hpp"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "host/embed.hpp"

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

// Opens PATH with FLAGS (and O_NONBLOCK, so that a FIFO put there cannot block the
// open) and makes sure that what was opened is a regular file. The descriptor, or -1
// with REASON.
int open_regular(const std::string &path, int flags, std::string &reason) {
  const int fd = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    reason = strerror(errno);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    reason = strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    reason = S_ISDIR(st.st_mode) ? strerror(EISDIR) : "not a regular file";
  }
  if (!reason.empty()) {
    close(fd);
    return -1;
  }
  // Reads and writes of a regular file never wait; the flag is dropped all the same.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Writes all of BYTES to FD. False with errno set.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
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
  struct stat st;
  if (stat(path_.c_str(), &st) != 0) {
    // A missing file is an empty history; the first entry creates it.
    if (errno != ENOENT) refuse(strerror(errno));
    return;
  }
  if (!S_ISREG(st.st_mode)) {
    refuse(S_ISDIR(st.st_mode) ? strerror(EISDIR) : "not a regular file");
    return;
  }
  std::string reason;
  const int fd = open_regular(path_, O_RDONLY, reason);
  if (fd < 0) {
    refuse(reason);
    return;
  }
  std::string text;
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) entries_.push_back(std::move(line));
    at = end + 1;
  }
  if (entries_.size() >= 2 * kLimit) trim_file();
  if (entries_.size() > kLimit)
    entries_.erase(entries_.begin(), entries_.end() - static_cast<std::ptrdiff_t>(kLimit));
}

void History::refuse(const std::string &reason) {
  warning_ = "cannot keep the history in " + path_ + ": " + reason + " (no history is kept)";
  warned_ = true;
  path_.clear();
}

void History::trim_file() {
  std::string text;
  for (size_t i = entries_.size() - kLimit; i < entries_.size(); ++i) text += entries_[i] + '\n';
  // Through a fresh temporary file renamed over the history, written through a link.
  std::string error;
  host::write_file_atomically(path_, text, error);
}

void History::add(const std::string &line) {
  if (line.find_first_not_of(" \t") == std::string::npos) return;
  if (line.find_first_of("\n\r") != std::string::npos) return;
  if (!entries_.empty() && entries_.back() == line) return;
  entries_.push_back(line);
  if (entries_.size() > kLimit) entries_.erase(entries_.begin());
  if (path_.empty()) return;
  std::string reason;
  int fd = -1;
  if (!make_parent_dirs(path_)) {
    reason = strerror(errno);
  } else {
    fd = open_regular(path_, O_WRONLY | O_APPEND | O_CREAT, reason);
  }
  if (fd >= 0) {
    if (!write_all(fd, line + '\n')) reason = strerror(errno);
    if (close(fd) != 0 && reason.empty()) reason = strerror(errno);
    if (reason.empty()) return;
  }
  if (!warned_) {
    warned_ = true;
    warning_ = "cannot keep the history in " + path_ + ": " + reason;
  }
}

std::string History::take_warning() {
  std::string w;
  w.swap(warning_);
  return w;
}

}  // namespace boxhost
