// The window's platform set-up; see platform.hpp.
#include "window/platform.hpp"

#include <SDL.h>
#include <fontconfig/fontconfig.h>
#include <imgui_freetype.h>

#include <cstdlib>

#include "window/x11_errors.hpp"

namespace boxhost {

namespace {

// The file of the installed font that best matches FAMILY, or empty.
std::string font_file(const char *family) {
  std::string path;
  // The name is parsed as a fontconfig pattern, so "DejaVu Sans:bold" carries a weight as well as
  // a family.
  FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(family));
  if (!pattern) return path;
  // FcFontMatch expects both substitutions to have been applied to the pattern: first the
  // configuration's rules, then defaults for whatever is still unset.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // The match is the nearest installed font, not necessarily the family asked for, so a missing
  // family usually still gives a file.
  if (FcPattern *match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8 *file = nullptr;
    // The string belongs to the match, so it is copied into path before the match is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
      path = reinterpret_cast<const char *>(file);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return path;
}

}  // namespace

double wanted_scale(const WindowOptions &opts) {
  if (opts.scale > 0) return opts.scale;
  const char *env = std::getenv("BOXHOST_WINDOW_SCALE");
  if (!env || !*env) return 0;
  char *end = nullptr;
  const double s = std::strtod(env, &end);
  // The whole value must be a number within 0.25 to 8: "1.5" gives 1.5, while "2x" (text left
  // over) and "10" (too large) give 0. The range applies to the variable only; a positive option
  // has already been returned as it is.
  return *end == 0 && s >= 0.25 && s <= 8 ? s : 0;
}

SdlVideo::SdlVideo() {
  const char *asked = std::getenv("SDL_VIDEODRIVER");
  const bool asked_for_one = asked && *asked;
#ifdef __linux__
  // Returning here leaves ok_ false, so the destructor does not quit a subsystem that was never
  // started.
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
  // Set before the driver is judged: a driver turned down below leaves error_ filled, so ok() is
  // false, yet the subsystem is up and the destructor still has to quit it.
  ok_ = true;
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (!asked_for_one && (driver == "offscreen" || driver == "dummy")) {
    error_ = "no display (SDL found only its " + driver + " driver)";
  }
}

SdlVideo::~SdlVideo() {
  if (ok_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Fonts load_fonts(double device_scale, double display, float ui_font_size, float mono_font_size) {
  ImGuiIO &io = ImGui::GetIO();
  // Latin, general punctuation (the ellipsis, dashes), arrows, maths and shapes.
  static const ImWchar ranges[] = {0x0020, 0x024F, 0x2000, 0x206F, 0x2190, 0x21FF,
                                   0x2200, 0x22FF, 0x25A0, 0x25FF, 0};
  // The builder is used when the atlas is built, so it has to be chosen before then; the calls
  // below only add fonts to it.
  io.Fonts->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  io.Fonts->FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
  Fonts fonts;
  // Gives null when no file is found, which the fallbacks below rely on. A size of 14 at a device
  // scale of 2 is loaded at 28 pixels.
  const auto add = [&](const char *family, float size) -> ImFont * {
    const std::string file = font_file(family);
    if (file.empty()) return nullptr;
    ImFontConfig config;
    config.OversampleH = 1;
    config.PixelSnapH = true;
    // ImGui keeps the pointer to the ranges instead of copying them, which is why the array is
    // static.
    return io.Fonts->AddFontFromFileTTF(file.c_str(), static_cast<float>(size * device_scale),
                                        &config, ranges);
  };
  // ImGui draws with the first font of the atlas unless told otherwise, so the menus' font is
  // added first.
  fonts.ui = add("DejaVu Sans", ui_font_size);
  fonts.mono = add("DejaVu Sans Mono", mono_font_size);
  fonts.bold = add("DejaVu Sans:bold", ui_font_size);
  // The built-in font stands in for ui before mono and bold fall back on it, so none of the three
  // is left null by a missing file.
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

void set_style(float ui_scale) {
  // Fills in the whole palette first; colours not assigned below keep these light values, and a
  // later call would overwrite the ones that are.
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
  // Fully transparent, so a child area shows the background of the window it lies in.
  c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_PopupBg] = ImVec4(0.99f, 0.99f, 0.99f, 1);
  c[ImGuiCol_MenuBarBg] = ImVec4(0.925f, 0.925f, 0.92f, 1);
  c[ImGuiCol_Border] = ImVec4(0.76f, 0.76f, 0.78f, 1);
  c[ImGuiCol_FrameBg] = ImVec4(1, 1, 1, 1);
  c[ImGuiCol_FrameBgHovered] = ImVec4(0.98f, 0.99f, 1, 1);
  c[ImGuiCol_FrameBgActive] = ImVec4(1, 1, 1, 1);
  // Copied by value, so the menu bar's colour must already be set; the separator takes the
  // border's in the same way.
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
  // Comes last so that it multiplies the sizes assigned above; ImGui rounds the results down, so a
  // scrollbar of 13 at 1.25 becomes 16.
  s.ScaleAllSizes(ui_scale);
}

bool types_text(uint16_t mod) {
  const bool altgr = (mod & KMOD_RALT) != 0 || (mod & KMOD_MODE) != 0;
  // Tested before AltGr has any say: left Alt together with right Alt still types nothing.
  if (mod & (KMOD_LALT | KMOD_GUI)) return false;
  // Ctrl alone is a chord, but Ctrl with right Alt passes. Shift and the lock keys are not looked
  // at, so they never stop text.
  if ((mod & KMOD_CTRL) && !altgr) return false;
  return true;
}

}  // namespace boxhost
