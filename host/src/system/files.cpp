// Replacing files whole for host programs (patcher files, pictures): the new content goes
// to a temporary file in the target's folder, is flushed to the disk and renamed over the
// target, so a failed write leaves the old file as it was and no temporary file behind.
// The new file keeps the old one's permission bits and owner.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "host/embed.hpp"

namespace host {
namespace {

bool fail(std::string &error, const std::string &path, const std::string &reason) {
  error = path + ": cannot write: " + reason;
  return false;
}

// The file that a write to PATH replaces: PATH itself, or the file a symbolic link at
// PATH leads to (through further links), so that the link stays a link and its target
// gets the new content. EXISTS tells whether that file is there, ST is its status. 0, or
// the error number.
int resolve_target(const std::string &path, std::string &target, struct stat &st, bool &exists) {
  std::string at = path;
  for (int hops = 0; hops < 40; ++hops) {
    if (lstat(at.c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      // A new file, or the missing target of a dangling link: created where it points.
      exists = false;
      target = at;
      return 0;
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      target = at;
      return 0;
    }
    std::vector<char> buf(static_cast<size_t>(PATH_MAX) + 1);
    const ssize_t n = readlink(at.c_str(), buf.data(), buf.size() - 1);
    if (n < 0) return errno;
    std::string link(buf.data(), static_cast<size_t>(n));
    // A relative link is read from the folder that holds it.
    if (link.empty() || link[0] != '/') {
      const size_t slash = at.rfind('/');
      if (slash != std::string::npos) link = at.substr(0, slash + 1) + link;
    }
    at = link;
  }
  return ELOOP;
}

// The mode a new file gets: what the user's umask allows of rw-rw-rw-.
mode_t new_file_mode() {
  const mode_t mask = umask(022);
  umask(mask);
  return 0666 & ~mask;
}

// Writes all of BYTES to FD; 0 or the error number (EFBIG when a file size limit is
// reached, which boxhost sees as an error because it ignores SIGXFSZ).
int write_all(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace

bool write_file_atomically(const std::string &path, std::string_view bytes, std::string &error) {
  if (path.empty()) return fail(error, path, "no file name");
  std::string target;
  struct stat st;
  bool exists = false;
  if (const int e = resolve_target(path, target, st, exists)) return fail(error, path, strerror(e));
  if (exists) {
    if (S_ISDIR(st.st_mode)) return fail(error, path, strerror(EISDIR));
    // A device or a FIFO is never replaced by a plain file (nor written into).
    if (!S_ISREG(st.st_mode)) return fail(error, path, "not a regular file");
    // A file without any write permission is read-only to everyone, root included; the
    // system decides for the rest.
    if ((st.st_mode & 0222) == 0) return fail(error, path, "the file is read-only");
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
      return fail(error, path, strerror(errno));
  }

  // The temporary file sits beside the target so that the rename stays within one file
  // system and is atomic. mkstemp makes a new name each time (and never opens an existing
  // file), so a temporary file left by an earlier crash is never reused.
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temp = folder + base.substr(0, 200) + ".tmp-XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return fail(error, path, strerror(errno));

  int e = 0;
  if (exists) {
    // Keeping the owner needs privileges the user may not have; keep what can be kept.
    // The owner goes first: changing it clears the set-user-id bits.
    if (fchown(fd, st.st_uid, st.st_gid) != 0) {
      const int group_kept = fchown(fd, static_cast<uid_t>(-1), st.st_gid);
      (void)group_kept;  // a user outside the file's group gets a file of their own group
    }
    if (fchmod(fd, st.st_mode & 07777) != 0) e = errno;
  } else if (fchmod(fd, new_file_mode()) != 0) {
    e = errno;
  }
  if (e == 0) e = write_all(fd, bytes);
  if (e == 0 && fsync(fd) != 0) e = errno;
  if (close(fd) != 0 && e == 0) e = errno;
  if (e == 0 && rename(temp.c_str(), target.c_str()) != 0) e = errno;
  if (e != 0) {
    unlink(temp.c_str());
    return fail(error, path, strerror(e));
  }
  return true;
}

}  // namespace host
