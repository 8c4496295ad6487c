// The Save As dialog; see file_dialog.hpp. The folder is listed when the dialog opens
// and each time it moves to another folder, not every frame.
#include "window/file_dialog.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <system_error>

namespace boxhost {

namespace fs = std::filesystem;

namespace {

constexpr const char *kTitle = "Save As";

bool is_patcher_file(const fs::path &p) {
  return p.extension() == ".json";
}

}  // namespace

void FileDialog::open(const std::string &path) {
  std::error_code ec;
  fs::path p = path.empty() ? fs::path() : fs::absolute(path, ec);
  if (ec || p.empty()) {
    folder_ = fs::current_path(ec);
    name_ = path.empty() ? "patcher.json" : fs::path(path).filename().string();
  } else {
    folder_ = p.parent_path();
    name_ = p.filename().string();
  }
  list(folder_);
  opening_ = true;
  confirm_ = false;
}

void FileDialog::list(const fs::path &folder) {
  entries_.clear();
  problem_.clear();
  std::error_code ec;
  for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;  // hidden files stay hidden
    std::error_code kind;
    const bool folder_entry = it->is_directory(kind);
    if (!folder_entry && !is_patcher_file(it->path())) continue;
    entries_.push_back(Entry{name, folder_entry});
  }
  if (ec) problem_ = folder.string() + ": " + ec.message();
  std::sort(entries_.begin(), entries_.end(), [](const Entry &a, const Entry &b) {
    if (a.folder != b.folder) return a.folder;
    return a.name < b.name;
  });
}

fs::path FileDialog::target() const {
  const fs::path name(name_);
  return name.is_absolute() ? name : folder_ / name;
}

bool FileDialog::draw(std::string &chosen) {
  if (opening_) {
    ImGui::OpenPopup(kTitle);
    opening_ = false;
  }
  const ImGuiViewport *viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  const float em = ImGui::GetFontSize();
  // In a small window the dialog shrinks to fit, its list first, so that its buttons
  // (Replace and Keep It too) stay in sight.
  const float margin = em;
  ImGui::SetNextWindowSize(ImVec2(std::min(em * 34, viewport->Size.x - 2 * margin), 0),
                           ImGuiCond_Appearing);
  ImGui::SetNextWindowSizeConstraints(
      ImVec2(0, 0), ImVec2(viewport->Size.x - 2 * margin, viewport->Size.y - 2 * margin));
  shown_ = ImGui::BeginPopupModal(kTitle, nullptr, ImGuiWindowFlags_NoSavedSettings);
  if (!shown_) return false;
  bool done = false;
  bool go = false;

  // The folder, with a way up.
  if (ImGui::Button("\u2191") && folder_.has_parent_path() && folder_ != folder_.root_path()) {
    folder_ = folder_.parent_path();
    list(folder_);
  }
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("The folder above");
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  ImGui::TextDisabled("%s", folder_.string().c_str());

  // Its folders and patcher files.
  // The question whether to replace a file takes a row (or more, wrapped) of its own.
  const std::string question = target().filename().string() + " exists. Replace it?";
  const float asking = confirm_ ? ImGui::CalcTextSize(question.c_str(), nullptr, false,
                                                      ImGui::GetContentRegionAvail().x)
                                          .y +
                                      ImGui::GetStyle().ItemSpacing.y
                                : 0;
  const float list_h =
      std::clamp(viewport->Size.y - 2 * margin - em * 11 - asking, em * 2, em * 16);
  ImGui::BeginChild("entries", ImVec2(0, list_h), true);
  if (!problem_.empty()) ImGui::TextDisabled("%s", problem_.c_str());
  if (entries_.empty() && problem_.empty()) ImGui::TextDisabled("No patcher files here.");
  fs::path enter;
  for (const Entry &e : entries_) {
    const std::string label = (e.folder ? "\u25b8 " : "   ") + e.name + (e.folder ? "/" : "");
    const bool picked = !e.folder && e.name == name_;
    if (ImGui::Selectable(label.c_str(), picked, ImGuiSelectableFlags_AllowDoubleClick)) {
      if (e.folder && ImGui::IsMouseDoubleClicked(0)) {
        enter = folder_ / e.name;
      } else if (!e.folder) {
        name_ = e.name;
        if (ImGui::IsMouseDoubleClicked(0)) go = true;
      }
    }
  }
  ImGui::EndChild();
  if (!enter.empty()) {
    folder_ = enter;
    list(folder_);
  }

  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Name");
  ImGui::SameLine();
  // The name field has the keyboard when the dialog opens, and again after Keep It;
  // the name proposed is selected, so that what is typed replaces it.
  if (focus_frames_ > 0) --focus_frames_;
  if (ImGui::IsWindowAppearing() || refocus_) {
    ImGui::SetKeyboardFocusHere();
    focus_frames_ = 2;
  }
  refocus_ = false;
  ImGui::SetNextItemWidth(-FLT_MIN);
  go = ImGui::InputTextWithHint(
           "##name", "patcher.json", &name_,
           ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll) ||
       go;
  ImGui::Spacing();

  if (confirm_) {
    ImGui::TextWrapped("%s", question.c_str());
    if (ImGui::Button("Replace")) {
      chosen = target().string();
      done = true;
    }
    ImGui::SameLine();
    if (ImGui::Button("Keep It")) {
      confirm_ = false;
      refocus_ = true;
    }
  } else {
    const float button = em * 6;
    ImGui::SetCursorPosX(ImGui::GetWindowContentRegionMax().x - 2 * button -
                         ImGui::GetStyle().ItemSpacing.x);
    // IsKeyPressed takes the backend's key index: ImGuiKey_Escape itself would be some
    // letter's (typing a K closed the dialog).
    const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    if (ImGui::Button("Cancel", ImVec2(button, 0)) || escape) {
      ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    go = ImGui::Button("Save", ImVec2(button, 0)) || go;
    if (go && !name_.empty()) {
      std::error_code ec;
      if (fs::is_directory(target(), ec)) {
        // Typing goes on in the folder entered, into an empty name (the field's editing
        // state of the folder's name is forgotten with it).
        folder_ = target();
        name_.clear();
        list(folder_);
        refocus_ = true;
      } else if (fs::exists(target(), ec)) {
        confirm_ = true;
      } else {
        chosen = target().string();
        done = true;
      }
    }
  }
  if (done) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
  return done;
}

}  // namespace boxhost
