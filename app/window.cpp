// The interactive window: SDL2 makes the window and its software renderer, Dear ImGui
// lays out the menu bar, the canvas and the console, and the event loop sleeps until
// something happens (an event, a deferred task, a redraw request).
//
// Sections: set-up (video, fonts, style), the window (size and place, the frame, the
// menus and dialogs), commands (shortcuts, save, zoom), events, the loop.
#include "window.hpp"

#include <SDL.h>
#include <fontconfig/fontconfig.h>
#include <imgui.h>
#include <imgui_freetype.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "canvas.hpp"
#include "completion.hpp"
#include "console.hpp"
#include "history.hpp"
#include "repl.hpp"
#include "runner.hpp"
#include "shortcuts.hpp"

namespace boxhost {

namespace {

// ---- Set-up --------------------------------------------------------------------------

constexpr float kUiFontSize = 14;  // window coordinates at scale 1
constexpr float kMonoFontSize = 13;
constexpr float kConsoleHeight = 190;  // the console panel's first height
constexpr float kSplitter = 5;         // the bar between canvas and console
constexpr float kMinCanvas = 60;
constexpr float kMinConsole = 80;
constexpr int kMinWidth = 480, kMinHeight = 320;  // the smallest first window

// The device scale asked for: the options', else $BOXHOST_WINDOW_SCALE, else 0 (the
// display's own).
double wanted_scale(const WindowOptions &opts) {
  if (opts.scale > 0) return opts.scale;
  const char *env = std::getenv("BOXHOST_WINDOW_SCALE");
  if (!env || !*env) return 0;
  char *end = nullptr;
  const double s = std::strtod(env, &end);
  return *end == 0 && s >= 0.25 && s <= 8 ? s : 0;
}

// SDL's video around the window's life. SDL falls back on drivers that show nothing
// ("offscreen", "dummy") when there is no display; a window there would wait for a
// user who cannot see it, so they count only when SDL_VIDEODRIVER asks for them.
class SdlVideo {
 public:
  SdlVideo() {
    const char *asked = std::getenv("SDL_VIDEODRIVER");
    const bool asked_for_one = asked && *asked;
#ifdef __linux__
    if (!asked_for_one && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
      error_ = "no display (DISPLAY is not set)";
      return;
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error_ = SDL_GetError();
      return;
    }
    ok_ = true;
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!asked_for_one && (driver == "offscreen" || driver == "dummy")) {
      error_ = "no display (SDL found only its " + driver + " driver)";
    }
  }
  ~SdlVideo() {
    if (ok_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  SdlVideo(const SdlVideo &) = delete;
  SdlVideo &operator=(const SdlVideo &) = delete;
  bool ok() const {
    return error_.empty();
  }
  const std::string &error() const {
    return error_;
  }

 private:
  bool ok_ = false;  // the subsystem is up and must be shut down
  std::string error_;
};

// The file of the installed font that best matches FAMILY, or empty.
std::string font_file(const char *family) {
  std::string path;
  FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(family));
  if (!pattern) return path;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern *match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8 *file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
      path = reinterpret_cast<const char *>(file);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return path;
}

// The fonts of the window: the boxes' own family for the menus, its monospaced sibling
// for the console. Glyphs are made by FreeType at device size, so that text is crisp at
// any display scale.
struct Fonts {
  ImFont *ui = nullptr;
  ImFont *mono = nullptr;
};

Fonts load_fonts(double device_scale, double display) {
  ImGuiIO &io = ImGui::GetIO();
  // Latin, general punctuation (the ellipsis, dashes), arrows, maths and shapes.
  static const ImWchar ranges[] = {0x0020, 0x024F, 0x2000, 0x206F, 0x2190, 0x21FF,
                                   0x2200, 0x22FF, 0x25A0, 0x25FF, 0};
  io.Fonts->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  io.Fonts->FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
  Fonts fonts;
  const auto add = [&](const char *family, float size) -> ImFont * {
    const std::string file = font_file(family);
    if (file.empty()) return nullptr;
    ImFontConfig config;
    config.OversampleH = 1;
    config.PixelSnapH = true;
    return io.Fonts->AddFontFromFileTTF(file.c_str(), static_cast<float>(size * device_scale),
                                        &config, ranges);
  };
  fonts.ui = add("DejaVu Sans", kUiFontSize);
  fonts.mono = add("DejaVu Sans Mono", kMonoFontSize);
  if (!fonts.ui) {
    ImFontConfig config;
    config.SizePixels = static_cast<float>(13 * device_scale);
    fonts.ui = io.Fonts->AddFontDefault(&config);
  }
  if (!fonts.mono) fonts.mono = fonts.ui;
  // Glyphs are made for device pixels; layout is in window coordinates.
  io.FontGlobalScale = static_cast<float>(1 / display);
  return fonts;
}

// A light theme that sits with the patcher's own colours: soft grey chrome, white
// fields, one blue accent, rounded controls.
void set_style(float ui_scale) {
  ImGui::StyleColorsLight();
  ImGuiStyle &s = ImGui::GetStyle();
  s.WindowRounding = 0;
  s.ChildRounding = 0;
  s.FrameRounding = 4;
  s.PopupRounding = 5;
  s.GrabRounding = 4;
  s.ScrollbarRounding = 6;
  s.ScrollbarSize = 13;
  s.WindowBorderSize = 1;
  s.ChildBorderSize = 1;
  s.PopupBorderSize = 1;
  s.FrameBorderSize = 1;
  s.WindowPadding = ImVec2(10, 8);
  s.FramePadding = ImVec2(7, 4);
  s.ItemSpacing = ImVec2(8, 6);
  s.WindowTitleAlign = ImVec2(0.5f, 0.5f);
  // Thin lines as plain triangles: SDL's software renderer draws the textured kind a
  // pixel too thick along half their length.
  s.AntiAliasedLinesUseTex = false;
  ImVec4 *c = s.Colors;
  const ImVec4 accent(0.16f, 0.47f, 0.92f, 1);
  c[ImGuiCol_Text] = ImVec4(0.13f, 0.14f, 0.16f, 1);
  c[ImGuiCol_TextDisabled] = ImVec4(0.47f, 0.48f, 0.51f, 1);
  c[ImGuiCol_WindowBg] = ImVec4(0.965f, 0.965f, 0.96f, 1);
  c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_PopupBg] = ImVec4(0.99f, 0.99f, 0.99f, 1);
  c[ImGuiCol_MenuBarBg] = ImVec4(0.925f, 0.925f, 0.92f, 1);
  c[ImGuiCol_Border] = ImVec4(0.76f, 0.76f, 0.78f, 1);
  c[ImGuiCol_FrameBg] = ImVec4(1, 1, 1, 1);
  c[ImGuiCol_FrameBgHovered] = ImVec4(0.98f, 0.99f, 1, 1);
  c[ImGuiCol_FrameBgActive] = ImVec4(1, 1, 1, 1);
  c[ImGuiCol_TitleBg] = c[ImGuiCol_MenuBarBg];
  c[ImGuiCol_TitleBgActive] = ImVec4(0.88f, 0.89f, 0.91f, 1);
  c[ImGuiCol_Button] = ImVec4(0.90f, 0.90f, 0.91f, 1);
  c[ImGuiCol_ButtonHovered] = ImVec4(0.84f, 0.88f, 0.96f, 1);
  c[ImGuiCol_ButtonActive] = ImVec4(0.74f, 0.82f, 0.95f, 1);
  c[ImGuiCol_Header] = ImVec4(0.84f, 0.88f, 0.96f, 1);
  c[ImGuiCol_HeaderHovered] = ImVec4(0.80f, 0.86f, 0.97f, 1);
  c[ImGuiCol_HeaderActive] = ImVec4(0.72f, 0.81f, 0.96f, 1);
  c[ImGuiCol_CheckMark] = accent;
  c[ImGuiCol_Separator] = c[ImGuiCol_Border];
  c[ImGuiCol_SeparatorHovered] = accent;
  c[ImGuiCol_SeparatorActive] = accent;
  c[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0.03f);
  c[ImGuiCol_ScrollbarGrab] = ImVec4(0.70f, 0.71f, 0.73f, 1);
  c[ImGuiCol_ScrollbarGrabHovered] = ImVec4(0.58f, 0.59f, 0.62f, 1);
  c[ImGuiCol_ScrollbarGrabActive] = ImVec4(0.48f, 0.49f, 0.52f, 1);
  c[ImGuiCol_TextSelectedBg] = ImVec4(0.16f, 0.47f, 0.92f, 0.25f);
  c[ImGuiCol_NavHighlight] = accent;
  c[ImGuiCol_ModalWindowDimBg] = ImVec4(0.2f, 0.2f, 0.2f, 0.25f);
  s.ScaleAllSizes(ui_scale);
}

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

// Whether a key with modifiers MOD types text. A chord types nothing; right Alt alone
// (or with Ctrl, as Windows reports it) is AltGr, which types on many keyboards.
bool types_text(uint16_t mod) {
  const bool altgr = (mod & KMOD_RALT) != 0 || (mod & KMOD_MODE) != 0;
  if (mod & (KMOD_LALT | KMOD_GUI)) return false;
  if ((mod & KMOD_CTRL) && !altgr) return false;
  return true;
}

// ---- The window -----------------------------------------------------------------------

class Window {
 public:
  Window(Runner &runner, const WindowOptions &opts, std::ostream &log)
      : runner_(runner),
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
  void console_panel(float height);
  void update_title();

  void perform(Action action);
  void save();
  void save_to(const std::string &path);
  void run_typed(const std::string &line);
  void note(const std::string &text, bool error = false);

  void route(const SDL_Event &e);

  Runner &runner_;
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
  uint32_t wake_event_ = 0;

  bool console_shown_ = true;
  float console_height_ = kConsoleHeight;
  bool shortcuts_shown_ = false;
  bool open_save_as_ = false;
  std::string save_as_path_;
  std::string title_;
  int64_t console_lines_ = 0;
  bool commands_ok_ = true;
  int frames_ = 2;            // frames still to draw before the loop may sleep
  uint16_t typing_mods_ = 0;  // the modifiers of the last key pressed
  bool quit_ = false;
};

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
  fonts_ = load_fonts(scale_, display_);
  if (!ImGui_ImplSDL2_InitForSDLRenderer(window_)) return false;
  sdl_backend_ = true;
  if (!ImGui_ImplSDLRenderer_Init(renderer_)) return false;
  renderer_backend_ = true;

  canvas_ = std::make_unique<Canvas>(runner_, scale_);
  console_height_ = kConsoleHeight * ui_scale;
  place(ui_scale);
  update_title();
  SDL_ShowWindow(window_);
  SDL_StartTextInput();
  return true;
}

// The first size shows the whole patcher as `png` draws it, with the menu bar and the
// console, but never more than the display's usable area, in which it is centred.
void Window::place(float ui_scale) {
  const ImVec2 content = canvas_->content_size();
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

void Window::update_title() {
  const std::string &file = runner_.patcher_path();
  std::string title = "boxhost";
  if (!file.empty()) {
    const size_t slash = file.rfind('/');
    title = (slash == std::string::npos ? file : file.substr(slash + 1)) + " - boxhost";
  }
  if (title != title_) SDL_SetWindowTitle(window_, title.c_str());
  title_ = title;
}

// ---- The frame --------------------------------------------------------------------------

void Window::frame() {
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

  const ImGuiViewport *viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->Pos);
  ImGui::SetNextWindowSize(viewport->Size);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
  ImGui::Begin("boxhost", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_MenuBar |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                   ImGuiWindowFlags_NoScrollWithMouse);
  ImGui::PopStyleVar(3);
  menu_bar();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));  // canvas, bar and console touch

  const float ui_scale = static_cast<float>(scale_ / display_);
  const float avail = ImGui::GetContentRegionAvail().y;
  const float width = ImGui::GetContentRegionAvail().x;
  const float splitter = kSplitter * ui_scale;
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
    ImRect bar(at, ImVec2(at.x + width, at.y + splitter));
    float console_h = console_height_;
    // The bar is a 1-pixel line that lights up in the accent colour under the pointer.
    // (A filled rectangle on whole pixels: SDL's software renderer draws thin lines a
    // pixel too thick along half their length.)
    const float top = std::floor(at.y);
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(at.x, top), ImVec2(at.x + width, top + 1),
                                              ImGui::GetColorU32(ImGuiCol_Border));
    ImGui::PushStyleColor(ImGuiCol_Separator, ImVec4(0, 0, 0, 0));
    ImGui::SplitterBehavior(bar, ImGui::GetID("split"), ImGuiAxis_Y, &canvas_h, &console_h,
                            kMinCanvas * ui_scale, kMinConsole * ui_scale, 2 * ui_scale, 0.1f);
    ImGui::PopStyleColor();
    console_height_ = console_h;
    ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + splitter));
    console_panel(ImGui::GetContentRegionAvail().y);
  }
  ImGui::PopStyleVar();
  ImGui::End();

  save_as_dialog();
  shortcuts_window();

  ImGui::Render();
  SDL_SetRenderDrawColor(renderer_, 246, 246, 245, 255);
  SDL_RenderClear(renderer_);
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  SDL_RenderPresent(renderer_);
}

void Window::console_panel(float height) {
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImGui::GetStyle().WindowPadding);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8 * static_cast<float>(scale_ / display_),
                                                        6 * static_cast<float>(scale_ / display_)));
  ImGui::BeginChild("console", ImVec2(0, height), false,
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

void Window::menu_bar() {
  if (!ImGui::BeginMenuBar()) return;
  const char *menus[] = {"File", "View", "Window", "Help"};
  for (const char *menu : menus) {
    if (!ImGui::BeginMenu(menu)) continue;
    for (const Shortcut &s : shortcuts()) {
      if (std::string_view(s.menu) != menu) continue;
      if (s.action == Action::kQuit || s.action == Action::kClearConsole) ImGui::Separator();
      const bool checked = s.action == Action::kToggleConsole && console_shown_;
      if (ImGui::MenuItem(s.label, s.keys, checked)) perform(s.action);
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
  // The zoom at the right end of the bar.
  const std::string zoom =
      std::to_string(static_cast<int>(std::lround(canvas_->zoom() * 100))) + "%";
  const float w = ImGui::CalcTextSize(zoom.c_str()).x + 2 * ImGui::GetStyle().ItemSpacing.x;
  ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - w);
  ImGui::TextDisabled("%s", zoom.c_str());
  ImGui::EndMenuBar();
}

void Window::save_as_dialog() {
  if (open_save_as_) {
    ImGui::OpenPopup("Save As");
    open_save_as_ = false;
    if (save_as_path_.empty()) save_as_path_ = runner_.patcher_path();
  }
  const ImGuiViewport *viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  if (!ImGui::BeginPopupModal("Save As", nullptr,
                              ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings))
    return;
  ImGui::TextUnformatted("Save the patcher as a file:");
  if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
  ImGui::SetNextItemWidth(ImGui::GetFontSize() * 26);
  bool go = ImGui::InputTextWithHint("##path", "patcher.json", &save_as_path_,
                                     ImGuiInputTextFlags_EnterReturnsTrue);
  ImGui::Spacing();
  go = ImGui::Button("Save") || go;
  ImGui::SameLine();
  const bool cancel = ImGui::Button("Cancel") || ImGui::IsKeyPressed(ImGuiKey_Escape);
  if (go && !save_as_path_.empty()) {
    save_to(save_as_path_);
    ImGui::CloseCurrentPopup();
  } else if (cancel) {
    ImGui::CloseCurrentPopup();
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
      row("Tab", "Complete a command, box id or attribute in the console");
      row("Up, Down", "Earlier commands in the console");
      ImGui::EndTable();
    }
  }
  ImGui::End();
}

// ---- Commands ---------------------------------------------------------------------------

void Window::perform(Action action) {
  switch (action) {
    case Action::kSave:
      save();
      break;
    case Action::kSaveAs:
      save_as_path_ = runner_.patcher_path();
      open_save_as_ = true;
      break;
    case Action::kQuit:
      quit_ = true;
      break;
    case Action::kToggleConsole:
      console_shown_ = !console_shown_;
      if (console_shown_) console_.focus_input();
      break;
    case Action::kClearConsole:
      console_.clear();
      break;
    case Action::kZoomIn:
      canvas_->zoom_step(1);
      break;
    case Action::kZoomOut:
      canvas_->zoom_step(-1);
      break;
    case Action::kZoomReset:
      canvas_->set_zoom(1);
      break;
    case Action::kShowShortcuts:
      shortcuts_shown_ = !shortcuts_shown_;
      break;
  }
  frames_ = std::max(frames_, 2);
}

void Window::note(const std::string &text, bool error) {
  console_.add(error ? Console::Kind::kError : Console::Kind::kNote, text);
}

// Saves to the file last opened or saved; with none yet, asks for one.
void Window::save() {
  if (runner_.patcher_path().empty()) {
    open_save_as_ = true;
    return;
  }
  save_to(runner_.patcher_path());
}

void Window::save_to(const std::string &path) {
  std::string error;
  if (runner_.save_file(path, error)) {
    log_ << "saved " << path << std::endl;
    note("saved " + path);
  } else {
    log_ << "boxhost: window: " << error << std::endl;
    note("boxhost: window: " + error, true);
  }
  update_title();
}

// A line typed into the console: echoed on standard output, then run; quit and exit
// close the window.
void Window::run_typed(const std::string &line) {
  runner_.print("boxhost> " + line, Runner::Channel::kEcho);
  if (is_quit(line.c_str())) {  // as at the terminal's prompt
    quit_ = true;
    return;
  }
  runner_.set_location("<console>", ++console_lines_);
  commands_ok_ = runner_.run_line(line) && commands_ok_;
  canvas_->invalidate();
  update_title();
}

// ---- Events -------------------------------------------------------------------------------

// One event: ImGui sees it first; the window's shortcuts come next; the canvas gets
// pointer events on it and the keys that nothing else wants.
void Window::route(const SDL_Event &e) {
  frames_ = std::max(frames_, 2);  // one frame to react, one to settle
  ImGuiIO &io = ImGui::GetIO();
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      return;
    case SDL_WINDOWEVENT:
      ImGui_ImplSDL2_ProcessEvent(&e);
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
      // A gesture whose release went elsewhere ends with the window's focus.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) canvas_->tool().cancel(*canvas_);
      canvas_->invalidate();
      return;
    case SDL_TEXTINPUT:
      // The modifiers of the key that typed it: SDL's current state may already have
      // seen the modifier's release.
      if (!types_text(typing_mods_)) return;  // a chord
      if (io.WantTextInput) {
        ImGui_ImplSDL2_ProcessEvent(&e);
      } else {
        canvas_->handle(e);
      }
      return;
    case SDL_KEYDOWN:
      typing_mods_ = e.key.keysym.mod;
      ImGui_ImplSDL2_ProcessEvent(&e);
      if (auto action = shortcut_for(e.key.keysym.sym, e.key.keysym.mod)) {
        if (!e.key.repeat || *action == Action::kZoomIn || *action == Action::kZoomOut)
          perform(*action);
        return;
      }
      if (!io.WantCaptureKeyboard && !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId))
        canvas_->handle(e);
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
      ImGui_ImplSDL2_ProcessEvent(&e);
      canvas_->handle(e);
      return;
    default:
      ImGui_ImplSDL2_ProcessEvent(&e);
      return;
  }
}

// ---- The loop -------------------------------------------------------------------------------

// Whether ImGui must see a frame before the next event: it reads keys and buttons as
// they stand at each frame, so a press and its release in one frame would be lost.
bool is_edge(const SDL_Event &e) {
  return e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_MOUSEBUTTONDOWN ||
         e.type == SDL_MOUSEBUTTONUP || e.type == SDL_TEXTINPUT;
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
    frames_ = std::max(frames_, 2);
  });
  // A task scheduled from anywhere wakes the loop.
  wake_event_ = SDL_RegisterEvents(1);
  const uint32_t wake = wake_event_;
  host::set_task_wakeup([wake] {
    SDL_Event e{};
    e.type = wake;
    SDL_PushEvent(&e);
  });
  note("Type a command below: help lists them, F1 the keys.");
  if (std::string w = history_.take_warning(); !w.empty()) note("boxhost: " + w, true);
  console_.focus_input();

  while (!quit_) {
    SDL_Event e;
    bool edge = false;
    // Sleep until something happens, unless a frame or a task is owed.
    if (frames_ == 0 && !host::tasks_pending() && !canvas_->needs_paint()) {
      if (SDL_WaitEvent(&e) != 1) break;
      route(e);
      edge = is_edge(e);
    }
    while (!edge && !quit_ && SDL_PollEvent(&e)) {
      route(e);
      edge = is_edge(e);
    }
    if (quit_) break;
    host::service_tasks();
    if (canvas_->needs_paint()) frames_ = std::max(frames_, 1);
    if (frames_ > 0) {
      frame();
      --frames_;
    }
  }
  host::set_task_wakeup(nullptr);
  // Ends what the user left open: a gesture gets its release, and an edit commits as
  // it does when focus moves away.
  canvas_->tool().cancel(*canvas_);
  if (canvas_->view().focused()) canvas_->view().focus(nullptr);
  destroy();
  return commands_ok_ ? 0 : 1;
}

}  // namespace

int run_window(Runner &runner, const WindowOptions &opts, std::ostream &log) {
  Window window(runner, opts, log);
  return window.run();
}

}  // namespace boxhost
