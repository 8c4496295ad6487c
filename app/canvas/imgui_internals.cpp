// What boxhost asks of Dear ImGui's internals; see imgui_internals.hpp.
#include "canvas/imgui_internals.hpp"

#include <imgui_internal.h>

#include <cmath>

namespace boxhost::imgui {

void current_inner_rect(ImVec2 &min, ImVec2 &max) {
  // The current window exists only between Begin and End, so this has to be called while the
  // window to be measured is being built.
  const ImGuiWindow *window = ImGui::GetCurrentWindow();
  min = window->InnerRect.Min;
  max = window->InnerRect.Max;
}

void push_mixed_value() {
  ImGui::PushItemFlag(ImGuiItemFlags_MixedValue, true);
}

void pop_mixed_value() {
  ImGui::PopItemFlag();
}

void set_next_scroll(ImVec2 scroll) {
  ImGui::SetNextWindowScroll(scroll);
}

void close_popups() {
  ImGuiContext &g = *ImGui::GetCurrentContext();
  // The first modal one and what it opened stay.
  int keep = 0;
  // The stack runs from the outermost popup inwards. An entry has no window until its popup is
  // first drawn, hence the null check.
  while (keep < g.OpenPopupStack.Size) {
    const ImGuiWindow *w = g.OpenPopupStack[keep].Window;
    if (w && (w->Flags & ImGuiWindowFlags_Modal)) break;
    ++keep;
  }
  // Here keep turns from the index of the modal popup into a number of levels: a modal at index 1
  // gives 2, so levels 0 and 1 remain. Without a modal it is 0 and the whole stack goes.
  if (keep == g.OpenPopupStack.Size)
    keep = 0;
  else
    ++keep;
  // ClosePopupToLevel asserts that the level is below the stack's size, so an empty stack, or a
  // modal on top, must not reach it.
  if (keep < g.OpenPopupStack.Size) ImGui::ClosePopupToLevel(keep, true);
}

void clear_active_item() {
  ImGui::ClearActiveID();
}

void release_text_field() {
  ImGuiContext &g = *ImGui::GetCurrentContext();
  // InputTextState outlives the edit, so its ID alone does not show that a field is active; it has
  // to match the active item.
  if (g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID) ImGui::ClearActiveID();
}

void forget_idle_text_state() {
  ImGuiContext &g = *ImGui::GetCurrentContext();
  // Clearing the ID is enough: InputText sets its state up afresh when the ID is not its own.
  if (g.InputTextState.ID != 0 && g.InputTextState.ID != g.ActiveId) g.InputTextState.ID = 0;
}

void clear_text_undo() {
  ImStb::StbUndoState &undo = ImGui::GetCurrentContext()->InputTextState.Stb.undostate;
  // Undo records fill the buffers from the bottom and redo records from the top, so "empty" means
  // 0 for undo and the full capacity for redo.
  undo.undo_point = 0;
  undo.undo_char_point = 0;
  undo.redo_point = STB_TEXTEDIT_UNDOSTATECOUNT;
  undo.redo_char_point = STB_TEXTEDIT_UNDOCHARCOUNT;
}

void splitter(const char *id, Split split, ImVec2 at, float length, float thickness, float &first,
              float &second, float min_first, float min_second, float hover_extend) {
  const bool rows = split == Split::kRows;
  const ImVec2 end =
      rows ? ImVec2(at.x + length, at.y + thickness) : ImVec2(at.x + thickness, at.y + length);
  const ImVec2 line_at = rows ? ImVec2(at.x, std::floor(at.y)) : ImVec2(std::floor(at.x), at.y);
  const ImVec2 line_end =
      rows ? ImVec2(at.x + length, line_at.y + 1) : ImVec2(line_at.x + 1, at.y + length);
  ImGui::GetWindowDrawList()->AddRectFilled(line_at, line_end, ImGui::GetColorU32(ImGuiCol_Border));
  // Idle, only the line shows; under the pointer and while dragged the bar lights up in
  // the accent colour.
  ImGui::PushStyleColor(ImGuiCol_Separator, ImVec4(0, 0, 0, 0));
  // Dragging writes the new sizes straight into first and second. The ID is hashed with the
  // window's ID stack, so it has to be unique only there.
  ImGui::SplitterBehavior(ImRect(at, end), ImGui::GetID(id), rows ? ImGuiAxis_Y : ImGuiAxis_X,
                          &first, &second, min_first, min_second, hover_extend, 0.1f);
  ImGui::PopStyleColor();
}

}  // namespace boxhost::imgui
