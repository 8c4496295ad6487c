// The Save As dialog: Dear ImGui has no file dialog, so this one is made of its widgets
// over std::filesystem: the folder's path with a button up, its folders and patcher
// files (a click picks a name, a double click opens a folder or saves), a name field,
// and Save and Cancel. Saving over a file that exists asks first.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace boxhost {

class FileDialog {
 public:
  // Opens the dialog at the next draw, in the folder of PATH (the working folder when
  // PATH is empty) with PATH's file name in the name field.
  void open(const std::string &path);
  // Draws the dialog while it is open. True with CHOSEN, once, when a file was chosen.
  bool draw(std::string &chosen);
  bool is_open() const { return shown_; }
  // Whether the dialog needs another frame soon: the name field takes the keyboard a
  // frame after it asks for it, and a key typed before then would be lost.
  bool settling() const { return focus_frames_ > 0; }

 private:
  struct Entry {
    std::string name;
    bool folder;
  };
  void list(const std::filesystem::path &folder);
  std::filesystem::path target() const;

  bool opening_ = false;  // OpenPopup is due at the next draw
  bool shown_ = false;
  std::filesystem::path folder_;
  std::vector<Entry> entries_;
  std::string name_;
  std::string problem_;   // why the folder could not be listed
  bool confirm_ = false;  // asking whether to replace a file
  bool refocus_ = false;  // the name field takes the keyboard at the next draw
  int focus_frames_ = 0;  // frames still to draw until the name field has the keyboard
};

}  // namespace boxhost
