// The window's menus and popups (the menu bar, a box's right-click menu, the Save As
// dialog, the Help window) and the window commands they and the shortcuts run.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/imgui_internals.hpp"
#include "script/words.hpp"
#include "window/window_private.hpp"
#include "window/x11_clipboard.hpp"

namespace boxhost {

// ---- Menus and popups ---------------------------------------------------------------------

void Window::menu_bar() {
  if (!ImGui::BeginMenuBar()) return;
  for (const char *menu : menus()) {
    if (!ImGui::BeginMenu(menu)) continue;
    for (const Shortcut &s : shortcuts()) {
      if (std::string_view(s.menu) != menu) continue;
      if (s.action == Action::kQuit || s.action == Action::kClearConsole ||
          s.action == Action::kCut || s.action == Action::kToggleEdit)
        ImGui::Separator();
      bool checked = (s.action == Action::kToggleConsole && console_shown_) ||
                     (s.action == Action::kToggleInspector && inspector_shown_) ||
                     (s.action == Action::kToggleEdit && edit_mode_);
      // Undo and Redo name the step they take back or do again.
      std::string label = s.label;
      const EditHistory &edits = document_.edits();
      if (s.action == Action::kUndo && edits.can_undo()) label += " " + edits.undo_label();
      if (s.action == Action::kRedo && edits.can_redo()) label += " " + edits.redo_label();
      if (ImGui::MenuItem(label.c_str(), s.keys, checked, enabled(s.action))) perform(s.action);
    }
    if (std::string_view(menu) == "View") {
      // The zoom levels, the current one ticked.
      ImGui::Separator();
      for (double level : Canvas::zoom_levels()) {
        const std::string label = std::to_string(static_cast<int>(std::lround(level * 100))) + "%";
        if (ImGui::MenuItem(label.c_str(), nullptr, std::abs(level - canvas_->zoom()) < 1e-6))
          canvas_->set_zoom(level);
      }
    }
    ImGui::EndMenu();
  }
  // The mode and the zoom at the right end of the bar.
  const std::string zoom =
      std::to_string(static_cast<int>(std::lround(canvas_->zoom() * 100))) + "%";
  const char *mode = edit_mode_ ? "Edit" : "Run";
  const ImGuiStyle &style = ImGui::GetStyle();
  // In a narrow window they give way to the menus: the zoom first, then the mode.
  const float after_menus = ImGui::GetCursorPosX() + style.ItemSpacing.x;
  const float mode_w = ImGui::CalcTextSize(mode).x + style.FramePadding.x + style.ItemSpacing.x;
  float w =
      ImGui::CalcTextSize(zoom.c_str()).x + mode_w + style.FramePadding.x + 2 * style.ItemSpacing.x;
  const float right = ImGui::GetWindowContentRegionMax().x;
  const bool show_zoom = right - w >= after_menus;
  if (!show_zoom) w = mode_w + style.FramePadding.x;
  if (right - w < after_menus) {
    ImGui::EndMenuBar();
    return;
  }
  ImGui::SameLine(right - w);
  const ImVec4 accent = style.Colors[ImGuiCol_CheckMark];
  ImGui::PushStyleColor(ImGuiCol_Text, edit_mode_ ? accent : style.Colors[ImGuiCol_TextDisabled]);
  if (ImGui::Selectable(mode, false, 0, ImGui::CalcTextSize(mode))) perform(Action::kToggleEdit);
  ImGui::PopStyleColor();
  if (ImGui::IsItemHovered())
    ImGui::SetTooltip("%s mode: %s switches", mode, shortcut(Action::kToggleEdit).keys);
  if (show_zoom) {
    ImGui::SameLine();
    ImGui::TextDisabled("%s", zoom.c_str());
  }
  ImGui::EndMenuBar();
}

void Window::save_as_dialog() {
  std::string path;
  if (save_as_.draw(path)) save_to(path);
  if (save_as_.settling()) frames_ = std::max(frames_, 2);
}

// The right button's menu: a box's Properties (the inspector on it) and the edits that
// apply to it, or on empty canvas what applies to the patcher.
void Window::context_menu() {
  if (open_context_) {
    ImGui::OpenPopup("box menu");
    open_context_ = false;
    // The box clicked joins the selection, as a click on it would.
    if (!context_box_.empty() && !selection_.has(context_box_)) {
      selection_.clear();
      selection_.boxes.push_back(context_box_);
    }
    canvas_->invalidate();
  }
  if (!ImGui::BeginPopup("box menu")) return;
  const bool box = !context_box_.empty() && document_.patcher().find(context_box_);
  if (ImGui::MenuItem("Properties", shortcut(Action::kToggleInspector).keys, false, box)) {
    if (!inspector_shown_) make_room_for_inspector();
    inspector_shown_ = true;
  }
  if (ImGui::MenuItem("Help", nullptr, false, box)) open_help(context_box_);
  ImGui::Separator();
  for (Action a : {Action::kCut, Action::kCopy, Action::kPaste, Action::kDuplicate, Action::kDelete,
                   Action::kSelectAll}) {
    const Shortcut &s = shortcut(a);
    if (ImGui::MenuItem(s.label, s.keys, false, enabled(a))) perform(a);
  }
  ImGui::EndPopup();
}

void Window::shortcuts_window() {
  if (!shortcuts_shown_) return;
  const ImGuiViewport *viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  if (ImGui::Begin("Keyboard Shortcuts", &shortcuts_shown_,
                   ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse |
                       ImGuiWindowFlags_NoSavedSettings)) {
    if (ImGui::BeginTable("keys", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_PadOuterX)) {
      const auto row = [](const char *keys, const std::string &what) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::TextDisabled("%s", keys);
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(what.c_str());
      };
      for (const Shortcut &s : shortcuts()) row(s.keys, std::string(s.menu) + " > " + s.label);
      row("Wheel", "Scroll (Shift: sideways)");
      row("Ctrl+Wheel", "Zoom about the pointer");
      row("Arrow keys", "Scroll, while no box has the keyboard");
      row("Drag", "Edit mode: move boxes; from empty canvas, select with a rubber band");
      row("Shift+Click", "Edit mode: add a box to the selection or take it out");
      row("Outlet to inlet", "Edit mode: drag to connect; click a cord to select it");
      row("Right edge", "Edit mode: drag to resize a box");
      row("Double-click", "Edit mode: type a message, a comment or an object box anew");
      row("Arrow keys", "Edit mode: move the selection (Shift: 10 pixels)");
      row("Delete, Backspace", "Edit mode: delete the selected boxes or cord");
      row("Ctrl+Click", "Edit mode: use a box as in run mode");
      row("Right-click", "A box's menu: Properties, Cut, Copy, Delete");
      row("Tab", "Complete a command, box id or attribute in the console");
      row("Up, Down", "Earlier commands in the console");
      ImGui::EndTable();
    }
  }
  ImGui::End();
}

// ---- Commands ---------------------------------------------------------------------------

// Whether a command can do anything now (menus grey out the others).
bool Window::enabled(Action action) {
  const bool editing = edit_tool_ != nullptr;
  const bool selected = !selection_.in(document_.patcher()).empty();
  switch (action) {
    case Action::kUndo:
      return document_.edits().can_undo();
    case Action::kRedo:
      return document_.edits().can_redo();
    case Action::kCut:
    case Action::kCopy:
    case Action::kDuplicate:
      return editing && selected;
    case Action::kDelete:
      return editing && (selected || selection_.cord);
    case Action::kPaste:
      return editing && clipboard_may_hold_text(window_);
    case Action::kSelectAll:
      return editing;
    default:
      return true;
  }
}

void Window::perform(Action action) {
  frames_ = std::max(frames_, 2);
  canvas_->invalidate();
  // What is typed into a box is done before anything else happens.
  if (edit_tool_ && action != Action::kPaste) edit_tool_->end_typing(*canvas_);
  switch (action) {
    case Action::kSave:
      save();
      return;
    case Action::kSaveAs:
      save_as_.open(document_.path());
      return;
    case Action::kQuit:
      request(Pending::kQuit);
      return;
    case Action::kUndo:
    case Action::kRedo: {
      const bool forward = action == Action::kRedo;
      if (!(forward ? document_.edits().can_redo() : document_.edits().can_undo())) return;
      std::vector<std::string> ids;
      std::string error;
      if (!document_.undo(forward, ids, error)) report(error);
      // What the step touched is selected, so that one sees what changed.
      if (edit_tool_) {
        selection_.clear();
        selection_.boxes = ids;
      }
      return;
    }
    case Action::kToggleEdit:
      set_edit_mode(!edit_mode_);
      return;
    case Action::kPlaceObject:
    case Action::kPlaceMessage:
    case Action::kPlaceNumber:
    case Action::kPlaceFloat:
    case Action::kPlaceComment: {
      // Placing a box goes into edit mode, as in Pure Data, and what is typed next goes
      // into the box, not into the console's command line.
      set_edit_mode(true);
      imgui::clear_active_item();
      const Placed what = action == Action::kPlaceObject    ? Placed::kObject
                          : action == Action::kPlaceMessage ? Placed::kMessage
                          : action == Action::kPlaceNumber  ? Placed::kNumber
                          : action == Action::kPlaceFloat   ? Placed::kFloat
                                                            : Placed::kComment;
      edit_tool_->place(*canvas_, what);
      return;
    }
    case Action::kCut:
    case Action::kCopy:
    case Action::kPaste:
    case Action::kDuplicate:
    case Action::kSelectAll:
    case Action::kDelete:
      if (!edit_tool_) return;
      if (action == Action::kCut) edit_tool_->cut(*canvas_);
      if (action == Action::kCopy) edit_tool_->copy(*canvas_);
      if (action == Action::kPaste) edit_tool_->paste(*canvas_);
      if (action == Action::kDuplicate) edit_tool_->duplicate(*canvas_);
      if (action == Action::kSelectAll) edit_tool_->select_all(*canvas_);
      if (action == Action::kDelete) edit_tool_->delete_selection(*canvas_);
      return;
    case Action::kToggleConsole:
      console_shown_ = !console_shown_;
      if (console_shown_) console_.focus_input();
      return;
    case Action::kClearConsole:
      console_.clear();
      return;
    case Action::kToggleInspector:
      inspector_shown_ = !inspector_shown_;
      if (inspector_shown_) make_room_for_inspector();
      return;
    case Action::kZoomIn:
      canvas_->zoom_step(1);
      return;
    case Action::kZoomOut:
      canvas_->zoom_step(-1);
      return;
    case Action::kZoomReset:
      canvas_->set_zoom(1);
      return;
    case Action::kShowShortcuts:
      shortcuts_shown_ = !shortcuts_shown_;
      return;
  }
}

// A failed edit or save: on standard error and in the console.
void Window::report(const std::string &message) {
  log_ << "boxhost: window: " << message << std::endl;
  note("boxhost: window: " + message, true);
}

void Window::note(const std::string &text, bool error) {
  console_.add(error ? Console::Kind::kError : Console::Kind::kNote, text);
}

// Saves to the file last opened or saved; with none yet, asks for one.
void Window::save() {
  if (document_.path().empty()) {
    save_as_.open("");
    return;
  }
  save_to(document_.path());
}

void Window::save_to(const std::string &path) {
  std::string error;
  if (document_.save(path, error)) {
    log_ << "saved " << path << std::endl;
    note("saved " + path);
    // A quit or an open that waited for the save goes on.
    if (pending_ != Pending::kNone && !asking_) proceed();
  } else {
    report(error);
    pending_ = Pending::kNone;
  }
  update_title();
}

// ---- Help patchers -------------------------------------------------------------------------

namespace {

// The help patcher of BOX's class: CLASS-help.json beside the plug-in file that
// registered it, for the name the box was made under and then the class's other names
// (an alias shares its class's help). Empty when there is none; PLUGIN gets the file.
std::string help_patcher(h_box *box, std::string &plugin) {
  h_class *cls = host::box_class(box);
  h_symbol *made_as = host::box_classname(box);
  std::vector<host::ClassEntry> names;
  for (const host::ClassEntry &e : host::registered_classes())
    if (e.cls == cls && !e.file.empty())
      names.insert(e.name == made_as ? names.begin() : names.end(), e);
  for (const host::ClassEntry &e : names) {
    const std::string dir = e.file.substr(0, e.file.rfind('/') + 1);
    const std::string help = dir + e.name->s_name + "-help.json";
    if (access(help.c_str(), R_OK) == 0) {
      plugin = e.file;
      return help;
    }
  }
  return "";
}

}  // namespace

// Help opens the class's help patcher in a window of its own, as Pure Data does: another
// boxhost, with the plug-in that registered the class and the language of this one.
void Window::open_help(const std::string &id) {
  h_box *box = document_.patcher().find(id);
  if (!box) return;
  h_symbol *name = host::box_classname(box);
  const std::string cls = name ? name->s_name : "?";
  std::string plugin;
  const std::string help = help_patcher(box, plugin);
  if (help.empty()) {
    note("boxhost: window: no help patcher for " + cls, true);
    return;
  }
  const std::string lang = host::language();
  std::vector<std::string> args = {"boxhost", "--plugin", plugin, "--open", help, "--window"};
  if (!lang.empty() && lang != "en") args.insert(args.begin() + 1, {"--lang", lang});
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    report("help for " + cls + ": " + std::strerror(failed));
    return;
  }
  helpers_.push_back(pid);
  note("help for " + cls + ": " + help);
}

// Help windows that were closed are waited for (no process is left behind as a zombie).
void Window::reap_helpers() {
  std::erase_if(helpers_, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

// ---- Unsaved changes -----------------------------------------------------------------------

// A quit, or a console line that replaces the patcher: at once when nothing would be
// lost, else after the question (Save / Discard / Cancel).
void Window::request(Pending what, const std::string &line) {
  if (edit_tool_) edit_tool_->end_typing(*canvas_);
  pending_ = what;
  pending_line_ = line;
  frames_ = std::max(frames_, 2);
  if (!document_.modified()) {
    proceed();
    return;
  }
  asking_ = true;
}

void Window::proceed() {
  const Pending what = pending_;
  pending_ = Pending::kNone;
  if (what == Pending::kQuit) quit_ = true;
  if (what == Pending::kLine) {
    runner_.set_location("<console>", console_lines_);
    commands_ok_ = runner_.run_line(pending_line_) && commands_ok_;
    canvas_->invalidate();
  }
}

void Window::answer(int choice) {
  asking_ = false;
  frames_ = std::max(frames_, 2);
  if (choice == 0) {
    // Saved where it was last saved; a patcher never saved asks for a name first, and
    // what waits goes on once it is saved (a cancelled dialog cancels it too).
    if (document_.path().empty())
      save_as_.open("");
    else
      save_to(document_.path());
    return;
  }
  if (choice == 1) {
    proceed();
    return;
  }
  pending_ = Pending::kNone;
}

void Window::unsaved_question() {
  // A Save As that the question opened and that was cancelled cancels what waited.
  if (pending_ != Pending::kNone && !asking_ && !save_as_.is_open()) pending_ = Pending::kNone;
  if (asking_ && !ImGui::IsPopupOpen("Unsaved Changes")) ImGui::OpenPopup("Unsaved Changes");
  const ImGuiViewport *viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  if (!ImGui::BeginPopupModal("Unsaved Changes", nullptr,
                              ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings))
    return;
  const std::string &file = document_.path();
  const std::string name = file.empty() ? "Untitled" : file.substr(file.rfind('/') + 1);
  ImGui::Text("Save the changes to %s?", name.c_str());
  ImGui::TextDisabled(pending_ == Pending::kQuit
                          ? "Unsaved changes are lost when the window closes."
                          : "Unsaved changes are lost when another "
                            "patcher opens.");
  ImGui::Spacing();
  int choice = -1;
  if (ImGui::Button("Save")) choice = 0;
  ImGui::SameLine();
  if (ImGui::Button("Discard")) choice = 1;
  ImGui::SameLine();
  if (ImGui::Button("Cancel")) choice = 2;
  if (!asking_ || choice >= 0) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
  if (choice >= 0) answer(choice);
}

// At the start, a copy that a window left behind (a crash, a kill) is offered back.
void Window::recovery_offer() {
  if (offering_ && !ImGui::IsPopupOpen("Recover Unsaved Changes"))
    ImGui::OpenPopup("Recover Unsaved Changes");
  const ImGuiViewport *viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  if (!ImGui::BeginPopupModal("Recover Unsaved Changes", nullptr,
                              ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings))
    return;
  int choice = -1;
  if (!recoverable_.empty()) {
    const Recovery::Copy &copy = recoverable_.front();
    const std::string name = copy.path.empty() ? "Untitled" : copy.path;
    char when[64] = "";
    std::tm tm{};
    if (localtime_r(&copy.when, &tm)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &tm);
    ImGui::Text("A window closed without saving its changes to %s.", name.c_str());
    ImGui::TextDisabled("Its recovery copy was written %s.", when);
    ImGui::Spacing();
    if (ImGui::Button("Recover")) choice = 0;
    ImGui::SameLine();
    if (ImGui::Button("Discard")) choice = 1;
    ImGui::SameLine();
    if (ImGui::Button("Later")) choice = 2;
  }
  if (!offering_ || choice >= 0 || recoverable_.empty()) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
  if (choice >= 0) take_offer(choice);
}

void Window::take_offer(int choice) {
  offering_ = false;
  frames_ = std::max(frames_, 2);
  if (recoverable_.empty() || choice == 2) return;
  const Recovery::Copy copy = recoverable_.front();
  recoverable_.erase(recoverable_.begin());
  if (choice == 1) {
    Recovery::discard(copy);
    return;
  }
  std::string error;
  if (!document_.recover(copy.file, copy.path, error)) {
    report(error);
    return;
  }
  // The copy is this window's now: written again as its own, then the old one goes.
  recovery_force_ = true;
  Recovery::discard(copy);
  std::string where = copy.path.empty() ? "an unsaved patcher" : copy.path;
  note("recovered the unsaved changes to " + where);
  canvas_->invalidate();
}

// The questions' keys: Return answers with the first button, Escape with the last, and
// each button's first letter with it.
bool Window::dialog_key(const SDL_KeyboardEvent &k) {
  if (!asking_ && !offering_) return false;
  const SDL_Keycode sym = k.keysym.sym;
  int choice = -1;
  if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) choice = 0;
  if (sym == SDLK_ESCAPE) choice = 2;
  if (asking_) {
    if (sym == SDLK_s) choice = 0;
    if (sym == SDLK_d) choice = 1;
    if (sym == SDLK_c) choice = 2;
    if (choice >= 0) answer(choice);
  } else {
    if (sym == SDLK_r) choice = 0;
    if (sym == SDLK_d) choice = 1;
    if (sym == SDLK_l) choice = 2;
    if (choice >= 0) take_offer(choice);
  }
  frames_ = std::max(frames_, 2);
  return true;
}

// A line typed into the console: echoed on standard output, then run; quit and exit
// close the window.
void Window::run_typed(const std::string &line) {
  runner_.print("boxhost> " + line, Runner::Channel::kEcho);
  if (is_quit(line)) {  // as at the terminal's prompt
    request(Pending::kQuit);
    return;
  }
  ++console_lines_;
  // Opening another patcher asks first when this one has unsaved changes.
  std::vector<host::Word> words;
  std::string error;
  if (host::split_words(line, words, error) && !words.empty() && !words[0].quoted &&
      words[0].text == "open" && document_.modified()) {
    request(Pending::kLine, line);
    return;
  }
  runner_.set_location("<console>", console_lines_);
  commands_ok_ = runner_.run_line(line) && commands_ok_;
  canvas_->invalidate();
  update_title();
}

}  // namespace boxhost
