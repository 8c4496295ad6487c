// The console panel: the log in a scrolling region (only the visible lines are laid
// out), a tool strip with the clear button, and the command line, an ImGui text field
// whose up and down keys walk the shared history and whose Tab completes.
#include "window/console.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <utility>

#include "canvas/imgui_internals.hpp"

namespace boxhost {

std::string valid_utf8(const std::string &s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    // Sequence length and the least code point that needs it (shorter forms are
    // overlong and refused).
    size_t n = 0;
    uint32_t min = 0;
    if (c < 0x80) {
      n = 1;
    } else if ((c & 0xE0) == 0xC0) {
      n = 2;
      min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      n = 3;
      min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      n = 4;
      min = 0x10000;
    }
    bool ok = n > 0 && i + n <= s.size();
    uint32_t cp = 0;
    if (ok) cp = n == 1 ? c : (c & (0x3Fu >> (n - 1)));
    for (size_t k = 1; ok && k < n; k++) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      ok = (cc & 0xC0) == 0x80;
      cp = (cp << 6) | (cc & 0x3Fu);
    }
    if (ok && n > 1) ok = cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    if (ok && c >= 0x20 && c != 0x7F) {
      out.append(s, i, n);
      i += n;
    } else {
      out.push_back(c < 0x80 ? ' ' : '?');  // control characters show as blanks
      i += ok ? n : 1;
    }
  }
  return out;
}

namespace {

// The log's colours: plain output, errors, the echo of typed commands, notes.
ImVec4 color_of(Console::Kind kind) {
  switch (kind) {
    case Console::Kind::kError:
      return ImVec4(0.75f, 0.12f, 0.10f, 1);
    case Console::Kind::kInput:
      return ImVec4(0.13f, 0.36f, 0.70f, 1);
    case Console::Kind::kNote:
      return ImVec4(0.42f, 0.42f, 0.45f, 1);
    case Console::Kind::kOutput:
      break;
  }
  return ImGui::GetStyleColorVec4(ImGuiCol_Text);
}

}  // namespace

Console::Console(History &history, Hooks hooks)
    : history_(history), hooks_(std::move(hooks)), history_pos_(history.entries().size()) {}

void Console::add(Kind kind, const std::string &text) {
  lines_.push_back(Line{kind, valid_utf8(text)});
  while (lines_.size() > kScrollBack) lines_.pop_front();
}

void Console::clear() {
  lines_.clear();
}

void Console::submit() {
  const std::string line = input_;
  input_.clear();
  draft_.clear();
  history_.add(line);
  if (std::string w = history_.take_warning(); !w.empty()) add(Kind::kError, "boxhost: " + w);
  history_pos_ = history_.entries().size();
  scroll_to_end_ = true;
  if (hooks_.run) hooks_.run(line);
}

int Console::input_callback(ImGuiInputTextCallbackData *data) {
  auto *self = static_cast<Console *>(data->UserData);
  if (data->EventFlag == ImGuiInputTextFlags_CallbackHistory) return self->on_history(data);
  if (data->EventFlag == ImGuiInputTextFlags_CallbackCompletion) return self->on_completion(data);
  return 0;
}

int Console::on_history(ImGuiInputTextCallbackData *data) {
  const auto &entries = history_.entries();
  if (history_pos_ > entries.size()) history_pos_ = entries.size();
  const size_t was = history_pos_;
  if (data->EventKey == ImGuiKey_UpArrow && history_pos_ > 0) {
    if (history_pos_ == entries.size())
      draft_.assign(data->Buf, static_cast<size_t>(data->BufTextLen));
    --history_pos_;
  } else if (data->EventKey == ImGuiKey_DownArrow && history_pos_ < entries.size()) {
    ++history_pos_;
  }
  if (history_pos_ == was) return 0;
  const std::string &shown = history_pos_ == entries.size() ? draft_ : entries[history_pos_];
  data->DeleteChars(0, data->BufTextLen);
  data->InsertChars(0, shown.c_str());
  imgui::clear_text_undo();  // the edits undone would be of the text replaced
  return 0;
}

int Console::on_completion(ImGuiInputTextCallbackData *data) {
  if (!hooks_.complete) return 0;
  const std::string before(data->Buf, static_cast<size_t>(data->CursorPos));
  const Completion c = hooks_.complete(before);
  if (c.words.empty()) return 0;
  const std::string typed = before.substr(c.start);
  std::string extension = c.words.size() == 1 ? c.words[0] + " " : common_prefix(c.words);
  if (extension.size() > typed.size()) {
    data->DeleteChars(static_cast<int>(c.start), static_cast<int>(typed.size()));
    data->InsertChars(static_cast<int>(c.start), extension.c_str());
    imgui::clear_text_undo();
    return 0;
  }
  // Nothing more in common: show what the word may become, as a shell does, in rows
  // as wide as the log.
  std::string row;
  for (const std::string &w : c.words) {
    if (!row.empty() && row.size() + 2 + w.size() > log_columns_) {
      add(Kind::kNote, row);
      row.clear();
    }
    row += (row.empty() ? "" : "  ") + w;
  }
  if (!row.empty()) add(Kind::kNote, row);
  scroll_to_end_ = true;
  return 0;
}

void Console::draw(ImFont *mono) {
  const ImGuiStyle &style = ImGui::GetStyle();
  // The tool strip: the panel's name and the clear button at the right.
  ImGui::AlignTextToFramePadding();
  ImGui::TextDisabled("Console");
  const char *clear_label = "Clear";
  const float clear_w = ImGui::CalcTextSize(clear_label).x + 2 * style.FramePadding.x;
  ImGui::SameLine(ImGui::GetContentRegionMax().x - clear_w);
  if (ImGui::SmallButton(clear_label)) clear();
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Clear the console");

  if (mono) ImGui::PushFont(mono);
  const float input_h = ImGui::GetFrameHeightWithSpacing();
  ImGui::PushStyleColor(ImGuiCol_ChildBg, ImGui::GetStyleColorVec4(ImGuiCol_FrameBg));
  // The log's height is known before it is laid out, so that a line added since the last
  // frame is scrolled into view in this one (ImGui would measure it a frame late).
  const float line_h = ImGui::GetTextLineHeight() + style.ItemSpacing.y;
  ImGui::SetNextWindowContentSize(
      ImVec2(0, std::max(0.0f, static_cast<float>(lines_.size()) * line_h - style.ItemSpacing.y)));
  if (scroll_to_end_ || log_at_end_)
    imgui::set_next_scroll(ImVec2(-1, 1e9f));  // clamped to the end
  ImGui::BeginChild("log", ImVec2(0, -input_h), true, ImGuiWindowFlags_HorizontalScrollbar);
  // How many characters of the (monospaced) log font fit on a line.
  const float column = ImGui::CalcTextSize("M").x;
  if (column > 0)
    log_columns_ = static_cast<size_t>(std::max(20.0f, ImGui::GetContentRegionAvail().x / column));
  const bool at_end = ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 1;
  ImGuiListClipper clipper;
  clipper.Begin(static_cast<int>(lines_.size()));
  while (clipper.Step()) {
    for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
      const Line &line = lines_[static_cast<size_t>(i)];
      ImGui::PushStyleColor(ImGuiCol_Text, color_of(line.kind));
      ImGui::TextUnformatted(line.text.c_str(), line.text.c_str() + line.text.size());
      ImGui::PopStyleColor();
    }
  }
  clipper.End();
  // New lines keep the log at its end unless the user scrolled back.
  log_at_end_ = at_end || scroll_to_end_;
  scroll_to_end_ = false;
  ImGui::EndChild();
  ImGui::PopStyleColor();

  ImGui::AlignTextToFramePadding();
  ImGui::TextColored(color_of(Kind::kInput), "boxhost>");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(-1);
  if (focus_input_) {
    ImGui::SetKeyboardFocusHere();
    focus_input_ = false;
  }
  const ImGuiInputTextFlags flags = ImGuiInputTextFlags_EnterReturnsTrue |
                                    ImGuiInputTextFlags_CallbackHistory |
                                    ImGuiInputTextFlags_CallbackCompletion;
  if (ImGui::InputTextWithHint("##command", "type a command; Tab completes, help lists them",
                               &input_, flags, &Console::input_callback, this)) {
    submit();
    ImGui::SetKeyboardFocusHere(-1);  // the field keeps the keyboard after Return
  }
  took_keyboard_ = ImGui::IsItemActivated();
  if (mono) ImGui::PopFont();
}

}  // namespace boxhost
