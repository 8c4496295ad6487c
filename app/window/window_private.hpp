// The window's class, private to this folder. window.cpp opens it, draws each frame,
// routes events and runs the loop; menus.cpp holds the menus, the popups and the window
// commands they and the shortcuts run. Nothing outside app/window sees it: boxhost
// opens the window through run_window (window.hpp).
#pragma once

#include <SDL.h>
#include <imgui.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "canvas/canvas.hpp"
#include "canvas/edit_tool.hpp"
#include "patcher/document.hpp"
#include "script/history.hpp"
#include "script/runner.hpp"
#include "window/console.hpp"
#include "window/file_dialog.hpp"
#include "window/inspector.hpp"
#include "window/platform.hpp"
#include "window/recovery.hpp"
#include "window/screen.hpp"
#include "window/shortcuts.hpp"
#include "window/window.hpp"

namespace boxhost {

constexpr float kUiFontSize = 14;  // window coordinates at scale 1
constexpr float kMonoFontSize = 13;
constexpr float kConsoleHeight = 190;  // the console panel's first height
constexpr float kSplitter = 5;         // the bar between canvas and console
constexpr float kMinCanvas = 60;
constexpr float kMinConsole = 80;
constexpr float kInspectorWidth = 400;  // the inspector's first width: the longest menu shows whole
constexpr float kMinInspector = 220;
constexpr int kMinWidth = 480, kMinHeight = 320;  // the smallest first window
constexpr uint32_t kRecoveryDelayMs = 2000;       // a recovery copy follows the last edit
constexpr uint32_t kConsoleFrameMs = 250;         // lines printed are shown this often

class Window {
 public:
  Window(Runner &runner, const WindowOptions &opts, std::ostream &log)
      : runner_(runner),
        document_(runner.document()),
        log_(log),
        wanted_scale_(wanted_scale(opts)),
        console_(history_, Console::Hooks{[this](const std::string &line) { run_typed(line); },
                                          [this](const std::string &before) {
                                            return complete_line(runner_, before);
                                          }}) {}
  ~Window() { destroy(); }
  Window(const Window &) = delete;
  Window &operator=(const Window &) = delete;

  int run();

 private:
  bool open();
  void place(float ui_scale);
  void destroy();

  void frame();
  void menu_bar();
  void save_as_dialog();
  void shortcuts_window();
  void console_panel(ImVec2 size);
  void inspector_panel(ImVec2 size);
  void make_room_for_inspector();
  void context_menu();
  void update_title();

  void perform(Action action);
  bool enabled(Action action);
  void set_edit_mode(bool on);
  void follow_patcher();
  void save();
  void save_to(const std::string &path);
  void run_typed(const std::string &line);
  void note(const std::string &text, bool error = false);
  void report(const std::string &message);

  bool console_frame_due();
  SDL_TimerID wake_after(uint32_t ms);

  // What waits for the answer to the unsaved-changes question.
  enum class Pending { kNone, kQuit, kLine };
  void request(Pending what, const std::string &line = "");
  void proceed();
  void answer(int choice);  // 0 save, 1 discard, 2 cancel
  void unsaved_question();
  void recovery_offer();
  void take_offer(int choice);  // 0 recover, 1 discard, 2 later
  bool dialog_key(const SDL_KeyboardEvent &k);
  void keep_recovery();
  void open_help(const std::string &id);
  void reap_helpers();
  void route(const SDL_Event &e);
  void to_canvas(const SDL_Event &e);

  Runner &runner_;  // the console's interpreter
  Document &document_;
  std::ostream &log_;
  double wanted_scale_;  // device pixels per patcher pixel asked for; 0 follows the display
  double scale_ = 1;     // the one in force
  double display_ = 1;   // device pixels per window coordinate
  History history_;
  Console console_;
  std::unique_ptr<Canvas> canvas_;

  SDL_Window *window_ = nullptr;
  SDL_Renderer *renderer_ = nullptr;
  ImGuiContext *imgui_ = nullptr;
  bool sdl_backend_ = false, renderer_backend_ = false;
  Fonts fonts_;
  Screen screen_;  // what the window's pixels hold: a frame draws only what differs
  uint32_t wake_event_ = 0;

  bool console_shown_ = true;
  float console_height_ = kConsoleHeight;
  bool inspector_shown_ = false;
  float inspector_width_ = kInspectorWidth;
  Inspector inspector_;
  bool shortcuts_shown_ = false;
  FileDialog save_as_;
  // Edit mode: the canvas's tool is the edit tool, which works on the selection.
  bool edit_mode_ = false;
  EditTool *edit_tool_ = nullptr;  // the canvas's tool while in edit mode
  Selection selection_;
  host::Patcher *patcher_ = nullptr;  // the patcher the mode was chosen for
  // The box whose menu the right button opened (empty: the canvas's own menu).
  bool open_context_ = false;
  std::string context_box_;
  std::string title_;
  int64_t console_lines_ = 0;
  bool commands_ok_ = true;
  int frames_ = 2;                     // frames still to draw before the loop may sleep
  bool pointer_on_canvas_ = false;     // the last pointer movement was over the canvas alone
  bool pressed_on_canvas_ = false;     // the last button press was on the canvas
  bool canvas_took_keyboard_ = false;  // a press on the canvas since the last frame
  bool close_popups_ = false;          // Escape closes the menus at the next frame
  bool click_closes_popup_ = false;    // the button held was pressed outside an open menu
  bool console_changed_ = false;       // lines were added since the last frame
  uint32_t last_frame_ = 0;            // SDL_GetTicks at the last frame
  SDL_TimerID console_timer_ = 0;      // wakes the loop to show lines added
  // Unsaved changes: what waits for the question's answer, and the recovery copy.
  std::vector<pid_t> helpers_;  // help windows opened from this one
  Pending pending_ = Pending::kNone;
  std::string pending_line_;  // a console line (open FILE) that waits
  bool asking_ = false;       // the question is open
  Recovery recovery_;
  std::vector<Recovery::Copy> recoverable_;  // offered back at the start
  bool offering_ = false;
  uint64_t recovery_state_ = 0;  // the patcher's state the copy was last planned for
  bool recovery_force_ = false;  // a copy is written even though nothing changed since
  uint32_t recovery_due_ = 0;    // SDL_GetTicks when the copy is written, 0 none
  uint16_t typing_mods_ = 0;     // the modifiers of the last key pressed
  bool quit_ = false;
};

}  // namespace boxhost
