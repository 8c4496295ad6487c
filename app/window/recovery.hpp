// Recovery copies: while a window's patcher has unsaved edits, a copy of it is kept in
// $XDG_STATE_HOME/boxhost/recovery/ (beside the console's history) as PID.json, with
// PID.path naming the file it was last saved as. A clean end removes them; a copy whose
// process is gone (a crash, a kill) is offered back at the next start.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "host/embed.hpp"

namespace boxhost {

class Recovery {
 public:
  // DIR: the folder of the copies; empty: the default one (none without a home).
  explicit Recovery(std::string dir = "");

  // Writes this process's copy of PATCHER, last saved as PATH, whole or not at all.
  // False with a message.
  bool write(host::Patcher &patcher, const std::string &path, std::string &error);
  // Removes this process's copy, if there is one.
  void remove();
  bool written() const { return written_; }

  // A copy that a process left behind.
  struct Copy {
    std::string file;  // the copy
    std::string path;  // the patcher file it was last saved as (empty: never saved)
    std::time_t when = 0;
  };
  // The copies of processes no longer running, the newest first.
  std::vector<Copy> left_behind() const;
  // Removes a copy left behind.
  static void discard(const Copy &copy);

 private:
  std::string dir_;
  bool written_ = false;
};

}  // namespace boxhost
