// The interactive window: SDL2 makes the window and its software renderer, Dear ImGui
// lays out the menu bar, the canvas and the console, and the event loop sleeps until
// something happens (an event, a deferred task, a redraw request).
//
// Sections: set-up (video, fonts, style), the window (size and place, the frame, the
// menus and dialogs), commands (shortcuts, save, zoom), events, the loop.
#include "window/window.hpp"

#include <SDL.h>
#include <fontconfig/fontconfig.h>
#include <imgui.h>
#include <imgui_freetype.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "canvas/canvas.hpp"
#include "canvas/edit_tool.hpp"
#include "canvas/imgui_internals.hpp"
#include "script/completion.hpp"
#include "script/history.hpp"
#include "script/runner.hpp"
#include "script/words.hpp"
#include "window/console.hpp"
#include "window/file_dialog.hpp"
#include "window/inspector.hpp"
#include "window/shortcuts.hpp"
#include "window/x11_errors.hpp"

namespace boxhost {

namespace {

// ---- Set-up --------------------------------------------------------------------------

constexpr float kUiFontSize = 14;  // window coordinates at scale 1
constexpr float kMonoFontSize = 13;
constexpr float kConsoleHeight = 190;  // the console panel's first height
constexpr float kSplitter = 5;         // the bar between canvas and console
constexpr float kMinCanvas = 60;
constexpr float kMinConsole = 80;
constexpr float kInspectorWidth = 360;  // the inspector's first width
constexpr float kMinInspector = 220;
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
    tolerate_late_wakeups();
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
  ImFont *bold = nullptr;  // headings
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
  fonts.bold = add("DejaVu Sans:bold", kUiFontSize);
  if (!fonts.ui) {
    ImFontConfig config;
    config.SizePixels = static_cast<float>(13 * device_scale);
    fonts.ui = io.Fonts->AddFontDefault(&config);
  }
  if (!fonts.mono) fonts.mono = fonts.ui;
  if (!fonts.bold) fonts.bold = fonts.ui;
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

  void route(const SDL_Event &e);
  void to_canvas(const SDL_Event &e);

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
  canvas_->context_menu = [this](h_box *box, int, int) {
    const std::string *id = box ? runner_.patcher().id_of(box) : nullptr;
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
  if (runner_.patcher().boxes().empty())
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
  const std::string &file = runner_.patcher_path();
  std::string name = "Untitled";
  if (!file.empty()) {
    const size_t slash = file.rfind('/');
    name = slash == std::string::npos ? file : file.substr(slash + 1);
  }
  const std::string title = name + (edit_mode_ ? " [edit]" : "") + " - boxhost";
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
    auto tool = std::make_unique<EditTool>(
        selection_, EditHooks{[this](const std::string &message) { report(message); }});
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
  if (patcher_ == &runner_.patcher()) return;
  patcher_ = &runner_.patcher();
  selection_.clear();
  set_edit_mode(runner_.patcher_path().empty() && runner_.patcher().boxes().empty());
}

// ---- The frame --------------------------------------------------------------------------

void Window::frame() {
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

  ImGui::Render();
  SDL_SetRenderDrawColor(renderer_, 246, 246, 245, 255);
  SDL_RenderClear(renderer_);
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  SDL_RenderPresent(renderer_);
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
      const EditHistory &edits = runner_.edits();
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
  const float w = ImGui::CalcTextSize(zoom.c_str()).x + ImGui::CalcTextSize(mode).x +
                  2 * style.FramePadding.x + 3 * style.ItemSpacing.x;
  ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - w);
  const ImVec4 accent = style.Colors[ImGuiCol_CheckMark];
  ImGui::PushStyleColor(ImGuiCol_Text, edit_mode_ ? accent : style.Colors[ImGuiCol_TextDisabled]);
  if (ImGui::Selectable(mode, false, 0, ImGui::CalcTextSize(mode))) perform(Action::kToggleEdit);
  ImGui::PopStyleColor();
  if (ImGui::IsItemHovered())
    ImGui::SetTooltip("%s mode: %s switches", mode, shortcut(Action::kToggleEdit).keys);
  ImGui::SameLine();
  ImGui::TextDisabled("%s", zoom.c_str());
  ImGui::EndMenuBar();
}

void Window::save_as_dialog() {
  std::string path;
  if (save_as_.draw(path)) save_to(path);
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
  inspector_.draw(runner_, selection_.in(runner_.patcher()), fonts_.bold);
  ImGui::EndChild();
  ImGui::PopStyleColor(3);
  ImGui::PopStyleVar(3);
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
  const bool box = !context_box_.empty() && runner_.patcher().find(context_box_);
  if (ImGui::MenuItem("Properties", shortcut(Action::kToggleInspector).keys, false, box)) {
    if (!inspector_shown_) make_room_for_inspector();
    inspector_shown_ = true;
  }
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
  const bool selected = !selection_.in(runner_.patcher()).empty();
  switch (action) {
    case Action::kUndo:
      return runner_.edits().can_undo();
    case Action::kRedo:
      return runner_.edits().can_redo();
    case Action::kCut:
    case Action::kCopy:
    case Action::kDuplicate:
      return editing && selected;
    case Action::kDelete:
      return editing && (selected || selection_.cord);
    case Action::kPaste:
      return editing && SDL_HasClipboardText();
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
      save_as_.open(runner_.patcher_path());
      return;
    case Action::kQuit:
      quit_ = true;
      return;
    case Action::kUndo:
    case Action::kRedo: {
      const bool forward = action == Action::kRedo;
      if (!(forward ? runner_.edits().can_redo() : runner_.edits().can_undo())) return;
      std::vector<std::string> ids;
      std::string error;
      if (!runner_.undo(forward, ids, error)) report(error);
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
  if (runner_.patcher_path().empty()) {
    save_as_.open("");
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
    report(error);
  }
  update_title();
}

// A line typed into the console: echoed on standard output, then run; quit and exit
// close the window.
void Window::run_typed(const std::string &line) {
  runner_.print("boxhost> " + line, Runner::Channel::kEcho);
  if (is_quit(line)) {  // as at the terminal's prompt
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
        to_canvas(e);
      }
      return;
    case SDL_KEYDOWN:
      typing_mods_ = e.key.keysym.mod;
      ImGui_ImplSDL2_ProcessEvent(&e);
      if (auto action = shortcut_for(e.key.keysym.sym, e.key.keysym.mod)) {
        // In a text field of the console, the inspector or a dialog, the clipboard's and
        // undo's keys are the field's.
        const bool text_keys = *action == Action::kCut || *action == Action::kCopy ||
                               *action == Action::kPaste || *action == Action::kSelectAll ||
                               *action == Action::kUndo || *action == Action::kRedo;
        if (text_keys && io.WantTextInput) return;
        const bool repeats = *action == Action::kZoomIn || *action == Action::kZoomOut ||
                             *action == Action::kUndo || *action == Action::kRedo;
        if (!e.key.repeat || repeats) perform(*action);
        return;
      }
      if (!io.WantCaptureKeyboard && !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId))
        to_canvas(e);
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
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
    host::service_tasks([this](const std::string &why) { report(why); });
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
