// Patcher files: the JSON form of a patcher's boxes (id, class, creation attributes or
// an older saved-box argument list) and its patch cords. Reading validates the whole
// file before it creates anything; writing replaces the file in one rename.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "host/embed.hpp"

namespace boxhost {

// Whether ID can name a box: a non-empty word without white space or quotes, not
// starting with '#' (a comment) and not "none" (which `focus none` means).
bool check_box_id(const std::string &id, std::string &error);

// Builds the patcher described by TEXT (named NAME in messages) into INTO, which must
// be empty. False with a message naming NAME and the fault; nothing is made then. A
// box's note of an older file ("comment") becomes a comment box beside it.
bool load_patcher(const std::string &text, const std::string &name, host::Patcher &into,
                  std::string &error);

// How add_patcher puts a file's boxes into a patcher that may hold boxes already.
struct AddOptions {
  double dx = 0, dy = 0;  // moves every box by this much
  bool keep_ids = false;  // a taken id fails (otherwise the box gets a fresh one)
  bool cords = true;      // false: the boxes only
};
// Adds the boxes and cords of the patcher file TEXT to INTO, checked as load_patcher
// checks them. MADE gets the ids of the boxes made, in order. False with a message;
// nothing is added then.
bool add_patcher(const std::string &text, const std::string &name, host::Patcher &into,
                 const AddOptions &options, std::vector<std::string> &made, std::string &error);

// A box id that neither PATCHER nor ALSO_TAKEN holds: BASE without its trailing digits,
// followed by the smallest number from 1 that makes one ("number3").
std::string fresh_box_id(const host::Patcher &patcher, const std::string &base,
                         const std::set<std::string> &also_taken = {});
// The largest patcher file read_patcher_file reads: 1 GiB.
inline constexpr int64_t kMaxPatcherFileBytes = int64_t{1} << 30;

// Reads the file at PATH into INTO, as load_patcher. Only a regular file of at most
// kMaxPatcherFileBytes is read; anything else (a folder, a device, a FIFO) is refused
// with "PATH: cannot read: REASON" before it is opened.
bool read_patcher_file(const std::string &path, host::Patcher &into, std::string &error);

// The JSON text of the patcher: every box with its saved attributes (read through
// their getters) and every cord; with ONLY, just those boxes and the cords among them
// (what the clipboard holds). A symbol that is an attribute's translated default is
// written in the text it was translated from, so that the file is the same in every
// language, and read back as the translation. False with a message when an attribute
// holds what a patcher file cannot keep.
bool patcher_json(host::Patcher &patcher, std::string &text, std::string &error,
                  const std::vector<std::string> *only = nullptr);
// Writes the patcher to PATH with host::write_file_atomically.
bool write_patcher_file(host::Patcher &patcher, const std::string &path, std::string &error);

// Reads the whole file at PATH into TEXT. False with "PATH: cannot read: REASON".
bool read_text_file(const std::string &path, std::string &text, std::string &error);

}  // namespace boxhost
