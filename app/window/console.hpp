// The window's console: a log of what boxhost printed (outlet lines, watch lines,
// command output, errors, in the same words as on standard output and standard
// error) with scroll-back and a clear button, and a command line with history and
// completion that runs every boxhost command. Drawn with Dear ImGui.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>

#include "script/completion.hpp"
#include "script/history.hpp"

struct ImFont;
struct ImGuiInputTextCallbackData;

namespace boxhost {

class Console {
 public:
  enum class Kind { kOutput, kError, kInput, kNote };
  struct Line {
    Kind kind;
    std::string text;
  };
  static constexpr size_t kScrollBack = 10000;  // lines kept in the log

  // What the console needs of its owner: running a command line and completing one.
  struct Hooks {
    std::function<void(const std::string &line)> run;
    std::function<Completion(const std::string &before_cursor)> complete;
  };

  Console(History &history, Hooks hooks);

  // Adds a line to the log (bytes that are not UTF-8 show as '?').
  void add(Kind kind, const std::string &text);
  void clear();
  const std::deque<Line> &lines() const { return lines_; }

  // Draws the panel into the current window's remaining space; MONO is the log's font.
  void draw(ImFont *mono);
  // Puts the keyboard into the command line at the next draw.
  void focus_input() { focus_input_ = true; }
  // Whether the command line took the keyboard in the last draw.
  bool took_keyboard() const { return took_keyboard_; }

 private:
  static int input_callback(ImGuiInputTextCallbackData *data);
  int on_history(ImGuiInputTextCallbackData *data);
  int on_completion(ImGuiInputTextCallbackData *data);
  void submit();

  History &history_;
  Hooks hooks_;
  std::deque<Line> lines_;
  std::string input_;
  // Where up and down are in the history: entries().size() is the line being typed,
  // kept in draft_ while older entries are shown.
  size_t history_pos_ = 0;
  std::string draft_;
  bool focus_input_ = false;
  bool took_keyboard_ = false;
  bool scroll_to_end_ = true;
  bool log_at_end_ = true;   // the log was scrolled to its end at the last frame
  size_t log_columns_ = 80;  // characters on a line of the log, as last drawn
};

// TEXT with every byte that does not start well-formed UTF-8 replaced by '?' and
// control characters by blanks, so that any symbol's bytes can be shown.
std::string valid_utf8(const std::string &text);

}  // namespace boxhost
