// Patcher files: the JSON form of a patcher's boxes (id, class, creation attributes or
// an older saved-box argument list) and its patch cords. Reading validates the whole
// file before it creates anything; writing replaces the file in one rename.
#pragma once

#include <string>

#include "host/embed.hpp"

namespace boxhost {

// Whether ID can name a box: a non-empty word without white space or quotes, not
// starting with '#' (a comment) and not "none" (which `focus none` means).
bool check_box_id(const std::string &id, std::string &error);

// Builds the patcher described by TEXT (named NAME in messages) into INTO, which must
// be empty. False with a message naming NAME and the fault; INTO is then left with
// whatever was made and should be thrown away.
bool load_patcher(const std::string &text, const std::string &name, host::Patcher &into,
                  std::string &error);
// The largest patcher file read_patcher_file reads: 1 GiB.
inline constexpr int64_t kMaxPatcherFileBytes = int64_t{1} << 30;

// Reads the file at PATH into INTO, as load_patcher. Only a regular file of at most
// kMaxPatcherFileBytes is read; anything else (a folder, a device, a FIFO) is refused
// with "PATH: cannot read: REASON" before it is opened.
bool read_patcher_file(const std::string &path, host::Patcher &into, std::string &error);

// The JSON text of the patcher: every box with its saved attributes (read through
// their getters) and every cord. False with a message when an attribute holds what a
// patcher file cannot keep.
bool patcher_json(host::Patcher &patcher, std::string &text, std::string &error);
// Writes the patcher to PATH with write_file_atomically.
bool write_patcher_file(host::Patcher &patcher, const std::string &path, std::string &error);

// Reads the whole file at PATH into TEXT. False with "PATH: cannot read: REASON".
bool read_text_file(const std::string &path, std::string &text, std::string &error);

// Replacing a file whole is the host's (it writes pictures the same way).
using host::write_file_atomically;

}  // namespace boxhost
