// The history of typed command lines, shared by the terminal's prompt and the window's
// console: one file, $XDG_STATE_HOME/boxhost/history (~/.local/state/boxhost/history
// when that is not set), one line an entry, oldest first.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace boxhost {

class History {
 public:
  // The entries kept, in memory and in the file.
  static constexpr size_t kLimit = 1000;

  // Reads the file at PATH (empty: the default place). A missing file is an empty
  // history. What is not a regular file (a FIFO, a device, a folder) is neither read
  // nor written: the history is kept in memory only, with a warning.
  explicit History(std::string path = "");

  const std::vector<std::string> &entries() const { return entries_; }
  // Adds LINE (blank lines and a repeat of the last entry are not kept) and appends
  // it to the file at once, so that a second boxhost sees it too. A file that cannot
  // be written is reported once, in WARNING, and the history goes on in memory.
  void add(const std::string &line);
  // Why the file could not be read or written; empty when all went well. Cleared
  // when read. A file cut back is replaced through a fresh temporary file, written
  // through a symbolic link.
  std::string take_warning();
  const std::string &path() const { return path_; }

  // $XDG_STATE_HOME/boxhost/history, else $HOME/.local/state/boxhost/history; empty
  // when neither variable is set.
  static std::string default_path();

 private:
  void trim_file();
  // Gives up the file for REASON: a warning, and the history in memory only.
  void refuse(const std::string &reason);

  std::string path_;
  std::vector<std::string> entries_;
  std::string warning_;
  bool warned_ = false;
};

}  // namespace boxhost
