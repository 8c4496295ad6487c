// The interactive window: SDL2 makes the window and its software renderer, Dear ImGui
// lays out the menu bar, the canvas and the console, and the event loop sleeps until
// something happens (an event, a deferred task, a redraw request). The menus and the
// window commands are in menus.cpp, the platform set-up in platform.cpp.
//
// Sections: opening (size and place, title, mode), the frame and its panels, events,
// the loop.
#include "window/window.hpp"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "canvas/imgui_internals.hpp"
#include "window/window_private.hpp"
#include "window/x11_clipboard.hpp"

namespace boxhost {

namespace {

// Installs a handler in the runner's tap and removes it again.
class TapGuard {
 public:
  TapGuard(Runner &runner, decltype(Runner::tap) handler) : runner_(runner) {
    runner_.tap = std::move(handler);
  }
  ~TapGuard() { runner_.tap = nullptr; }
  TapGuard(const TapGuard &) = delete;
  TapGuard &operator=(const TapGuard &) = delete;

 private:
  Runner &runner_;
};

}  // namespace

// ---- Opening ------------------------------------------------------------------------------

bool Window::open() {
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // Frames are drawn on the CPU; without this SDL would copy them to the window
  // through an OpenGL renderer, which needs a GPU or a GL emulation.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  window_ = SDL_CreateWindow("boxhost", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kMinWidth,
                             kMinHeight,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (!window_) return false;
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) return false;
  int ww = 0, dw = 0, h = 0;
  SDL_GetWindowSize(window_, &ww, &h);
  if (SDL_GetRendererOutputSize(renderer_, &dw, &h) == 0 && ww > 0 && dw > 0)
    display_ = static_cast<double>(dw) / ww;
  scale_ = wanted_scale_ > 0 ? wanted_scale_ : display_;
  const auto ui_scale = static_cast<float>(scale_ / display_);

  IMGUI_CHECKVERSION();
  imgui_ = ImGui::CreateContext();
  ImGuiIO &io = ImGui::GetIO();
  io.IniFilename = nullptr;               // the layout is the program's, not a file's
  io.ConfigInputTextCursorBlink = false;  // a blinking cursor would wake the loop
  set_style(ui_scale);
  fonts_ = load_fonts(scale_, display_, kUiFontSize, kMonoFontSize);
  if (!ImGui_ImplSDL2_InitForSDLRenderer(window_)) return false;
  sdl_backend_ = true;
  if (!ImGui_ImplSDLRenderer_Init(renderer_)) return false;
  renderer_backend_ = true;

  canvas_ = std::make_unique<Canvas>(document_, scale_);
  canvas_->context_menu = [this](h_box *box, int, int) {
    const std::string *id = box ? document_.patcher().id_of(box) : nullptr;
    context_box_ = id ? *id : std::string();
    open_context_ = true;
  };
  follow_patcher();
  console_height_ = kConsoleHeight * ui_scale;
  inspector_width_ = kInspectorWidth * ui_scale;
  place(ui_scale);
  update_title();
  SDL_ShowWindow(window_);
  SDL_StartTextInput();
  return true;
}

// The first size shows the whole patcher as `png` draws it, with the menu bar and the
// console, but never more than the display's usable area, in which it is centred.
void Window::place(float ui_scale) {
  ImVec2 content = canvas_->content_size();
  // An empty patcher is there to be built: it gets room for it.
  if (document_.patcher().boxes().empty())
    content = ImVec2(std::max(content.x, 640 * ui_scale), std::max(content.y, 360 * ui_scale));
  const ImGuiStyle &style = ImGui::GetStyle();
  const float menu_h = kUiFontSize * ui_scale + 2 * style.FramePadding.y;
  const float console_h = console_shown_ ? console_height_ + kSplitter * ui_scale : 0;
  const float scrollbar = style.ScrollbarSize;
  float w = std::max(content.x + scrollbar, kMinWidth * ui_scale);
  float h = std::max(menu_h + content.y + scrollbar + console_h, kMinHeight * ui_scale);
  const float wanted_h = h;

  SDL_Rect usable{0, 0, 0, 0};
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  if (SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right);
    w = std::min(w, static_cast<float>(usable.w - left - right));
    h = std::min(h, static_cast<float>(usable.h - top - bottom));
    const int iw = static_cast<int>(std::ceil(w)), ih = static_cast<int>(std::ceil(h));
    SDL_SetWindowSize(window_, iw, ih);
    SDL_SetWindowPosition(window_, usable.x + left + (usable.w - left - right - iw) / 2,
                          usable.y + top + (usable.h - top - bottom - ih) / 2);
  } else {
    SDL_SetWindowSize(window_, static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h)));
  }
  // A window cut down to the screen leaves most of it to the canvas.
  int final_h = 0;
  SDL_GetWindowSize(window_, nullptr, &final_h);
  if (final_h < wanted_h - 1)
    console_height_ = std::clamp(0.28f * final_h, kMinConsole * ui_scale, console_height_);
  SDL_SetWindowMinimumSize(window_, static_cast<int>(320 * ui_scale),
                           static_cast<int>(200 * ui_scale));
}

// The inspector opens beside the canvas: the window grows by its width as far as the
// display allows, so that the canvas keeps what it showed.
void Window::make_room_for_inspector() {
  int w = 0, h = 0, x = 0, y = 0;
  SDL_GetWindowSize(window_, &w, &h);
  SDL_GetWindowPosition(window_, &x, &y);
  SDL_Rect usable{0, 0, 0, 0};
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0) return;
  int top = 0, left = 0, bottom = 0, right = 0;
  SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right);
  const int room = usable.x + usable.w - right - (x + w);
  const int more = static_cast<int>(std::ceil(inspector_width_ + kSplitter * scale_ / display_));
  const int grow = std::min(more, std::max(0, room + std::max(0, x - usable.x - left)));
  if (grow <= 0) return;
  // Beyond the room on the right, the window moves left.
  const int shift = std::max(0, grow - std::max(0, room));
  SDL_SetWindowPosition(window_, x - shift, y);
  SDL_SetWindowSize(window_, w + grow, h);
}

// SDL's objects and ImGui's go before SDL's video does.
void Window::destroy() {
  canvas_.reset();
  if (renderer_backend_) ImGui_ImplSDLRenderer_Shutdown();
  if (sdl_backend_) ImGui_ImplSDL2_Shutdown();
  renderer_backend_ = sdl_backend_ = false;
  if (imgui_) ImGui::DestroyContext(imgui_);
  imgui_ = nullptr;
  if (renderer_) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
}

// "help.json [edit] - boxhost": the patcher's file, and the mode when it is edit mode, as
// Pure Data shows them.
void Window::update_title() {
  const std::string &file = document_.path();
  std::string name = "Untitled";
  if (!file.empty()) {
    const size_t slash = file.rfind('/');
    name = slash == std::string::npos ? file : file.substr(slash + 1);
  }
  // A mark from the first change until it is saved, as every editor shows it.
  const std::string title =
      name + (document_.modified() ? "*" : "") + (edit_mode_ ? " [edit]" : "") + " - boxhost";
  if (title != title_) SDL_SetWindowTitle(window_, title.c_str());
  title_ = title;
}

// Edit mode puts the edit tool on the canvas; run mode gives the boxes the mouse and
// keys again. Text being typed into a box is committed either way.
void Window::set_edit_mode(bool on) {
  if (edit_tool_) edit_tool_->end_typing(*canvas_);
  if (on == edit_mode_ && (on == (edit_tool_ != nullptr))) return;
  edit_mode_ = on;
  if (on) {
    // The boxes lose the keyboard: an edit of a number commits.
    if (canvas_->view().focused()) canvas_->view().focus(nullptr);
    EditHooks hooks;
    hooks.error = [this](const std::string &message) { report(message); };
    hooks.read_clipboard = [this](std::string &text, std::string &error) {
      return read_clipboard(window_, text, error);
    };
    auto tool = std::make_unique<EditTool>(selection_, std::move(hooks));
    edit_tool_ = tool.get();
    canvas_->set_tool(std::move(tool));
  } else {
    edit_tool_ = nullptr;
    canvas_->set_tool(make_run_tool());
  }
  update_title();
}

// A patcher that was not there when the mode was chosen (opened from the console) opens
// as a file opens, in run mode; a new empty one in edit mode.
void Window::follow_patcher() {
  if (patcher_ == &document_.patcher()) return;
  patcher_ = &document_.patcher();
  selection_.clear();
  set_edit_mode(document_.path().empty() && document_.patcher().boxes().empty());
}

// ---- The frame --------------------------------------------------------------------------

void Window::frame() {
  last_frame_ = SDL_GetTicks();
  console_changed_ = false;
  follow_patcher();
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGuiIO &io = ImGui::GetIO();
  // The pointer as SDL's events left it: the backend asks the X server for the global
  // position instead, which can lag behind the events it has already delivered.
  int mx = 0, my = 0;
  SDL_GetMouseState(&mx, &my);
  if (SDL_GetMouseFocus() == window_)
    io.MousePos = ImVec2(static_cast<float>(mx), static_cast<float>(my));
  io.DisplayFramebufferScale = ImVec2(static_cast<float>(display_), static_cast<float>(display_));
  ImGui::NewFrame();
  // A field edited again starts from the text it shows, never from an older one's undo.
  imgui::forget_idle_text_state();
  if (close_popups_) {
    imgui::close_popups();
    close_popups_ = false;
  }

  const ImGuiViewport *viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->Pos);
  ImGui::SetNextWindowSize(viewport->Size);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
  // The window's background is the renderer's clear colour (filling it as ImGui's
  // geometry would cost the software renderer every pixel again).
  ImGui::Begin("boxhost", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_MenuBar |
                   ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse);
  ImGui::PopStyleVar(3);
  menu_bar();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));  // canvas, bar and console touch

  const float ui_scale = static_cast<float>(scale_ / display_);
  const float avail = ImGui::GetContentRegionAvail().y;
  const float full_width = ImGui::GetContentRegionAvail().x;
  const float splitter = kSplitter * ui_scale;
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  // The inspector is a column at the right, as the patching hosts' sidebars are; the
  // canvas and the console share the rest.
  float width = full_width;
  float inspector_w = 0;
  if (inspector_shown_) {
    // It never takes more than half the window from the patcher.
    inspector_w = std::clamp(inspector_width_, kMinInspector * ui_scale,
                             std::max(kMinInspector * ui_scale, full_width / 2));
    width = std::max(1.0f, full_width - inspector_w - splitter);
  }
  float canvas_h = avail;
  if (console_shown_) {
    console_height_ = std::clamp(console_height_, kMinConsole * ui_scale,
                                 std::max(kMinConsole * ui_scale, avail - kMinCanvas * ui_scale));
    canvas_h = std::max(1.0f, avail - console_height_ - splitter);
  }
  canvas_->draw(renderer_, window_, ImVec2(width, canvas_h));
  if (console_shown_) {
    // The bar between canvas and console drags to share the height between them.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    imgui::splitter("split", imgui::Split::kRows, at, width, splitter, canvas_h, console_height_,
                    kMinCanvas * ui_scale, kMinConsole * ui_scale, 2 * ui_scale);
    ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + splitter));
    console_panel(ImVec2(width, origin.y + avail - (at.y + splitter)));
  }
  if (inspector_shown_) {
    // The bar between the left side and the inspector drags to share the width.
    const ImVec2 at(origin.x + width, origin.y);
    float inspector_now = inspector_w;
    imgui::splitter("inspector split", imgui::Split::kColumns, at, avail, splitter, width,
                    inspector_now, kMinCanvas * ui_scale, kMinInspector * ui_scale, 2 * ui_scale);
    inspector_width_ = inspector_now;
    ImGui::SetCursorScreenPos(ImVec2(at.x + splitter, at.y));
    inspector_panel(ImVec2(inspector_w, avail));
  }
  ImGui::PopStyleVar();
  ImGui::End();

  save_as_dialog();
  shortcuts_window();
  context_menu();
  unsaved_question();
  recovery_offer();
  update_title();
  // A press on the canvas takes the keyboard from the text fields, also when it comes in
  // the frame in which a field takes the keyboard back by itself (the console's line does
  // after each command): keys typed after it are the canvas's.
  if (canvas_took_keyboard_) {
    imgui::release_text_field();
    canvas_took_keyboard_ = false;
  }

  ImGui::Render();
  // Only what differs from the last frame is drawn and sent to the screen.
  for (const SDL_Rect &r : canvas_->take_painted()) screen_.damage(r);
  screen_.present(renderer_, window_, ImGui::GetDrawData(), display_,
                  SDL_Color{246, 246, 245, 255});
}

void Window::console_panel(ImVec2 size) {
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImGui::GetStyle().WindowPadding);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8 * static_cast<float>(scale_ / display_),
                                                        6 * static_cast<float>(scale_ / display_)));
  ImGui::BeginChild("console", size, false,
                    ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoScrollbar);
  console_.draw(fonts_.mono);
  // Typing into the console takes the keyboard from the box that had it.
  if (console_.took_keyboard() && canvas_->view().focused()) {
    canvas_->view().focus(nullptr);
    canvas_->invalidate();
  }
  ImGui::EndChild();
  ImGui::PopStyleVar(2);
}

void Window::inspector_panel(ImVec2 size) {
  const float ui_scale = static_cast<float>(scale_ / display_);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10 * ui_scale, 8 * ui_scale));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8 * ui_scale, 5 * ui_scale));
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(4 * ui_scale, 3 * ui_scale));
  // Quiet group headings: a light band, not the accent.
  ImGui::PushStyleColor(ImGuiCol_Header, ImVec4(0.905f, 0.905f, 0.91f, 1));
  ImGui::PushStyleColor(ImGuiCol_HeaderHovered, ImVec4(0.87f, 0.88f, 0.90f, 1));
  ImGui::PushStyleColor(ImGuiCol_HeaderActive, ImVec4(0.84f, 0.86f, 0.89f, 1));
  ImGui::BeginChild("inspector", size, false, ImGuiWindowFlags_AlwaysUseWindowPadding);
  if (edit_tool_ && ImGui::IsWindowAppearing()) edit_tool_->end_typing(*canvas_);
  inspector_.draw(document_, selection_.in(document_.patcher()), fonts_.bold);
  ImGui::EndChild();
  ImGui::PopStyleColor(3);
  ImGui::PopStyleVar(3);
}

// ---- Events -------------------------------------------------------------------------------

// One event: ImGui sees it first; the window's shortcuts come next; the canvas gets
// pointer events on it and the keys that nothing else wants.
void Window::route(const SDL_Event &e) {
  ImGuiIO &io = ImGui::GetIO();
  // Pointer movement over the canvas alone changes nothing ImGui draws: the canvas
  // asks for a frame when it has something to paint again. Everything else gets one
  // frame to react and one to settle.
  const bool over_canvas =
      e.type == SDL_MOUSEMOTION && !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId) &&
      (e.motion.state == 0 ? canvas_->under_pointer(e.motion.x, e.motion.y) : pressed_on_canvas_);
  if (e.type == SDL_MOUSEBUTTONDOWN) {
    pressed_on_canvas_ = canvas_->under_pointer(e.button.x, e.button.y);
    canvas_took_keyboard_ = canvas_took_keyboard_ || pressed_on_canvas_;
  }
  if (!over_canvas || !pointer_on_canvas_) frames_ = std::max(frames_, 2);
  if (e.type == SDL_MOUSEMOTION) pointer_on_canvas_ = over_canvas;
  switch (e.type) {
    case SDL_QUIT:
      request(Pending::kQuit);
      return;
    case SDL_WINDOWEVENT:
      // Resized, exposed, shown: the window's pixels may no longer hold the last frame.
      screen_.invalidate();
      ImGui_ImplSDL2_ProcessEvent(&e);
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) request(Pending::kQuit);
      // A gesture whose release went elsewhere ends with the window's focus.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) canvas_->tool().cancel(*canvas_);
      if (e.window.event == SDL_WINDOWEVENT_LEAVE) {
        canvas_->pointer_left();
        pointer_on_canvas_ = false;
      }
      return;
    case SDL_TEXTINPUT:
      if (asking_ || offering_) return;  // the question's keys are its own
      // The modifiers of the key that typed it: SDL's current state may already have
      // seen the modifier's release.
      if (!types_text(typing_mods_)) return;  // a chord
      if (io.WantTextInput) {
        ImGui_ImplSDL2_ProcessEvent(&e);
      } else {
        to_canvas(e);
      }
      return;
    case SDL_KEYDOWN:
      typing_mods_ = e.key.keysym.mod;
      if (dialog_key(e.key)) return;
      // Escape closes what is open over the patcher (a menu, a box's menu, the list of
      // keys) before it means anything to the canvas.
      if (e.key.keysym.sym == SDLK_ESCAPE && !save_as_.is_open() &&
          (shortcuts_shown_ || ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId))) {
        close_popups_ = true;
        shortcuts_shown_ = false;
        return;
      }
      ImGui_ImplSDL2_ProcessEvent(&e);
      if (const Shortcut *s = shortcut_for(e.key.keysym.sym, e.key.keysym.mod)) {
        // In a text field of the console, the inspector or a dialog, the clipboard's and
        // undo's keys are the field's.
        if (s->text_key && io.WantTextInput) return;
        if (!e.key.repeat || s->repeats) perform(s->action);
        return;
      }
      if (!io.WantCaptureKeyboard && !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId))
        to_canvas(e);
      return;
    case SDL_MOUSEBUTTONDOWN:
      // A click outside an open menu only closes it: it never reaches the canvas.
      click_closes_popup_ = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
      ImGui_ImplSDL2_ProcessEvent(&e);
      if (!click_closes_popup_) to_canvas(e);
      return;
    case SDL_MOUSEBUTTONUP:
      ImGui_ImplSDL2_ProcessEvent(&e);
      if (!click_closes_popup_) to_canvas(e);
      click_closes_popup_ = false;
      return;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
      ImGui_ImplSDL2_ProcessEvent(&e);
      to_canvas(e);
      return;
    default:
      ImGui_ImplSDL2_ProcessEvent(&e);
      return;
  }
}

// A pointer or key event for the canvas is one outside event for the boxes: what it
// sets off along cords shares one budget, and a loop that was cut is reported.
void Window::to_canvas(const SDL_Event &e) {
  host::Event event;
  canvas_->handle(e);
  if (const std::string why = event.stopped(); !why.empty()) report(why);
}

// ---- The loop -------------------------------------------------------------------------------

// Whether ImGui must see a frame before the next event: it reads keys and buttons as
// they stand at each frame, so a press and its release in one frame would be lost.
namespace {

bool is_edge(const SDL_Event &e) {
  return e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_MOUSEBUTTONDOWN ||
         e.type == SDL_MOUSEBUTTONUP || e.type == SDL_TEXTINPUT;
}

}  // namespace

// Lines the boxes print (a drag prints one a step) are shown at most kConsoleFrameMs
// apart: the box itself shows each step at once, and a frame for every line would cost
// more than everything else a drag does. A line that comes sooner is shown when the
// time is up, a timer waking the loop.
bool Window::console_frame_due() {
  if (!console_changed_) return false;
  if (frames_ > 0) return true;
  const uint32_t now = SDL_GetTicks();
  if (now - last_frame_ >= kConsoleFrameMs) {
    frames_ = 1;
    return true;
  }
  if (!console_timer_) console_timer_ = wake_after(kConsoleFrameMs - (now - last_frame_));
  return false;
}

// Wakes the loop MS milliseconds from now, once.
SDL_TimerID Window::wake_after(uint32_t ms) {
  return SDL_AddTimer(
      std::max<uint32_t>(ms, 1),
      [](uint32_t, void *param) -> uint32_t {
        // The event's type travels in the pointer: a timer may fire after the window
        // has gone, when SDL drops the event unseen.
        SDL_Event e{};
        e.type = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(param));
        SDL_PushEvent(&e);
        return 0;
      },
      reinterpret_cast<void *>(static_cast<uintptr_t>(wake_event_)));
}

// While the patcher has unsaved edits, a copy of it is written a little after the last
// one (not at every step of a drag), and taken away once it is saved again.
void Window::keep_recovery() {
  if (!document_.modified()) {
    recovery_.remove();
    recovery_due_ = 0;
    recovery_state_ = document_.edits().state();
    return;
  }
  const uint64_t state = document_.edits().state();
  const uint32_t now = SDL_GetTicks();
  if (state != recovery_state_ || recovery_force_) {
    recovery_state_ = state;
    recovery_force_ = false;
    recovery_due_ = now + kRecoveryDelayMs;
    if (recovery_due_ == 0) recovery_due_ = 1;
    wake_after(kRecoveryDelayMs);
  }
  if (recovery_due_ == 0 || static_cast<int32_t>(now - recovery_due_) < 0) return;
  recovery_due_ = 0;
  std::string error;
  if (!recovery_.write(document_.patcher(), document_.path(), error))
    report("recovery copy: " + error);
}

int Window::run() {
  SdlVideo video;
  if (!video.ok()) {
    log_ << "boxhost: window: " << video.error() << std::endl;
    return 1;
  }
  if (!open()) {
    log_ << "boxhost: window: " << SDL_GetError() << std::endl;
    destroy();
    return 1;
  }
  TapGuard tap(runner_, [this](Runner::Channel channel, const std::string &line) {
    console_.add(channel == Runner::Channel::kError  ? Console::Kind::kError
                 : channel == Runner::Channel::kEcho ? Console::Kind::kInput
                                                     : Console::Kind::kOutput,
                 line);
    console_changed_ = true;
  });
  runner_.unhandled = [this](const std::string &message) { report(message); };
  // A task scheduled from anywhere wakes the loop.
  wake_event_ = SDL_RegisterEvents(1);
  const uint32_t wake = wake_event_;
  host::set_task_wakeup([wake] {
    SDL_Event e{};
    e.type = wake;
    SDL_PushEvent(&e);
  });
  // What scripts did before the window opened is theirs: the window's question and its
  // recovery copy are about the edits made while it is open.
  document_.edits().mark_saved();
  recovery_state_ = document_.edits().state();
  recoverable_ = recovery_.left_behind();
  offering_ = !recoverable_.empty();
  note("Type a command below: help lists them, F1 the keys.");
  if (std::string w = history_.take_warning(); !w.empty()) note("boxhost: " + w, true);
  console_.focus_input();

  while (!quit_) {
    SDL_Event e;
    bool edge = false;
    // Sleep until something happens, unless a frame or a task is owed.
    if (frames_ == 0 && !host::tasks_pending() && !canvas_->needs_paint() && !console_frame_due()) {
      if (SDL_WaitEvent(&e) != 1) break;
      route(e);
      edge = is_edge(e);
    }
    while (!edge && !quit_ && SDL_PollEvent(&e)) {
      route(e);
      edge = is_edge(e);
    }
    if (quit_) break;
    host::service_tasks([this](const std::string &why) { report(why); });
    // A change of the canvas alone goes straight to the window between frames.
    if (console_timer_ && SDL_GetTicks() - last_frame_ >= kConsoleFrameMs) console_timer_ = 0;
    console_frame_due();
    if (frames_ == 0 && !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId) &&
        !canvas_->present_changes(renderer_))
      frames_ = 1;
    if (frames_ > 0) {
      frame();
      --frames_;
    }
    keep_recovery();
    if (!helpers_.empty()) reap_helpers();
  }
  host::set_task_wakeup(nullptr);
  runner_.unhandled = nullptr;
  if (console_timer_) SDL_RemoveTimer(console_timer_);
  // A clean end leaves no recovery copy: what was not saved was let go.
  recovery_.remove();
  // Ends what the user left open: a gesture gets its release, and an edit commits as
  // it does when focus moves away.
  canvas_->tool().cancel(*canvas_);
  if (canvas_->view().focused()) canvas_->view().focus(nullptr);
  destroy();
  return commands_ok_ ? 0 : 1;
}

int run_window(Runner &runner, const WindowOptions &opts, std::ostream &log) {
  Window window(runner, opts, log);
  return window.run();
}

}  // namespace boxhost
