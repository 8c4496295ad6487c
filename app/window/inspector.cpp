// The inspector; see inspector.hpp. What it shows of each attribute is read from the
// class each frame, and its value from the first selected box through the attribute's
// getter, so that a change from the console or an undo shows at once.
#include "window/inspector.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "canvas/imgui_internals.hpp"
#include "patcher/document.hpp"
#include "script/words.hpp"

namespace boxhost {

namespace {

// "#1E90FF" and, when not opaque, the alpha as a percentage.
std::string colour_text(const float c[4]) {
  char buf[32];
  const auto byte = [](float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * 255));
  };
  if (c[3] >= 1)
    snprintf(buf, sizeof buf, "#%02X%02X%02X", byte(c[0]), byte(c[1]), byte(c[2]));
  else
    snprintf(buf, sizeof buf, "#%02X%02X%02X  %d%%", byte(c[0]), byte(c[1]), byte(c[2]),
             static_cast<int>(std::lround(std::clamp(c[3], 0.f, 1.f) * 100)));
  return buf;
}

// Reads a colour of 4 atoms.
bool colour_of(const std::vector<h_atom> &v, float out[4]) {
  if (v.size() != 4) return false;
  for (int i = 0; i < 4; ++i)
    out[i] = static_cast<float>(atom_getfloat(&v[static_cast<size_t>(i)]));
  return true;
}

}  // namespace

bool Inspector::number_fields(const char *id, std::vector<double> &values, bool whole) {
  // As text_field: what is typed stays the field's until it lets go (Return, Tab, a click
  // elsewhere). A whole number's - and + step it at once. They are buttons of their own
  // beside the field: ImGui's field with step buttons reports an edit of an item that no
  // longer holds the keyboard when it is left after typing, which its checks abort on,
  // and a step taken while the field let go was lost to the typed value.
  const ImGuiID wid = ImGui::GetID(id);
  const std::vector<double> shown = values;
  if (active_ == wid && active_numbers_.size() == values.size()) values = active_numbers_;
  const auto n = static_cast<int>(values.size());
  const bool steps = whole && n == 1;
  const float button = ImGui::GetFrameHeight();
  const float gap = ImGui::GetStyle().ItemInnerSpacing.x;
  ImGui::SetNextItemWidth(
      steps ? std::max(1.0f, ImGui::GetContentRegionAvail().x - 2 * (button + gap)) : -FLT_MIN);
  ImGui::InputScalarN(id, ImGuiDataType_Double, values.data(), n, nullptr, nullptr,
                      whole ? "%.0f" : "%g");
  bool done = false;
  if (ImGui::IsItemActive()) {
    active_ = wid;
    active_numbers_ = values;
  } else if (active_ == wid) {
    // Let go: what it holds now (Escape has put the old text back) is the new value. Tab
    // between the numbers of one attribute keeps its fields active, so their edits count
    // here together.
    active_ = 0;
    done = values != shown;
  }
  if (!steps) return done;
  for (const char *label : {"-", "+"}) {
    ImGui::SameLine(0, gap);
    if (ImGui::Button(label, ImVec2(button, button)) && !done) {
      values[0] += *label == '+' ? 1 : -1;
      done = true;
    }
  }
  return done;
}

bool Inspector::text_field(const char *id, const char *hint, const std::string &shown,
                           std::string &out, float width) {
  // The field keeps what is typed while it has the keyboard, and gives it up once it
  // lets go of it (Return, Tab, a click elsewhere); Escape brings back the value.
  const ImGuiID wid = ImGui::GetID(id);
  std::string text = active_ == wid ? active_text_ : shown;
  ImGui::SetNextItemWidth(width);
  ImGui::InputTextWithHint(id, hint, &text, ImGuiInputTextFlags_AutoSelectAll);
  if (ImGui::IsItemActive()) {
    active_ = wid;
    active_text_ = text;
  }
  if (ImGui::IsItemDeactivatedAfterEdit()) {
    out = active_ == wid ? active_text_ : text;
    active_ = 0;
    return true;
  }
  if (!ImGui::IsItemActive() && active_ == wid) active_ = 0;
  return false;
}

void Inspector::draw(Document &document, const std::vector<h_box *> &boxes, ImFont *heading) {
  const auto note = [](const char *text) {
    ImGui::Spacing();
    ImGui::PushTextWrapPos(0);
    ImGui::TextDisabled("%s", text);
    ImGui::PopTextWrapPos();
  };
  if (boxes.empty()) {
    note("Select a box to see its properties here.");
    return;
  }
  // The heading: the class and the box, or how many boxes of which classes ("2 boxes:
  // number, floatbox"; one name alone goes first, "number  3 boxes").
  const std::string names = class_names(boxes);
  const bool one_name = names.find(", ") == std::string::npos;
  const std::string *id = document.patcher().id_of(boxes.front());
  const std::string count = std::to_string(boxes.size()) + " boxes";
  if (heading) ImGui::PushFont(heading);
  ImGui::TextUnformatted(one_name ? names.c_str() : (count + ": " + names).c_str());
  if (heading) ImGui::PopFont();
  if (one_name) {
    ImGui::SameLine();
    ImGui::TextDisabled("%s", boxes.size() == 1 ? (id ? id->c_str() : "") : count.c_str());
  }
  ImGui::Spacing();
  h_class *cls = host::box_class(boxes.front());
  for (h_box *box : boxes) {
    if (host::box_class(box) != cls) {
      note(
          "The selected boxes are of different classes: select boxes of one class to edit "
          "them together.");
      return;
    }
  }

  for (const host::SheetGroup &group : host::attribute_sheet(cls)) {
    const std::string &category = group.category;
    ImGui::PushID(category.c_str());
    if (ImGui::CollapsingHeader(category.c_str(), ImGuiTreeNodeFlags_DefaultOpen) &&
        ImGui::BeginTable("attrs", 2, ImGuiTableFlags_SizingStretchProp)) {
      ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthStretch, 0.52f);
      ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthStretch, 0.48f);
      for (const host::SheetRow &row : group.rows) draw_row(document, boxes, row);
      ImGui::EndTable();
    }
    ImGui::PopID();
  }
}

void Inspector::draw_row(Document &document, const std::vector<h_box *> &boxes,
                         const host::SheetRow &row) {
  const host::AttrInfo &info = row.info;
  const std::string &label = row.label;
  std::string error;
  Field field{info, {}, false, {}};
  if (!host::get_attribute(boxes.front(), info.name, field.value, error)) return;
  for (size_t i = 1; i < boxes.size() && !field.mixed; ++i) {
    std::vector<h_atom> other;
    field.mixed =
        host::get_attribute(boxes[i], info.name, other, error) && !same_atoms(field.value, other);
  }
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::AlignTextToFramePadding();
  ImGui::PushTextWrapPos(0);
  ImGui::TextUnformatted(label.c_str());
  ImGui::PopTextWrapPos();
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", info.name->s_name);
  ImGui::TableNextColumn();
  ImGui::PushID(info.name->s_name);

  // Every selected box takes the new value through the attribute's setter; a drag (a
  // colour) is one step until it lets go.
  field.apply = [&](std::vector<h_atom> atoms, bool continuous) {
    EditHistory::Group group(document.edits(), "Change " + label, continuous);
    for (h_box *box : boxes) document.set_attr(box, info.name, atoms, error);
  };
  using Editor = host::SheetRow::Editor;
  const std::vector<h_atom> fallback =
      row.none ? std::vector<h_atom>{host::sym_atom(row.none->s_name)} : std::vector<h_atom>{};
  if (row.editor == Editor::kMenu) {
    enum_editor(field, row.choices);
  } else if (row.editor == Editor::kCheckbox) {
    onoff_editor(field);
  } else if (row.editor == Editor::kColour) {
    colour_editor(field, document.edits());
  } else if (row.editor == Editor::kNumbers && !field.mixed && field.value.size() == row.count) {
    number_editor(field, row.whole);
  } else {
    atoms_editor(field, row.none ? &fallback : nullptr);
  }
  ImGui::PopID();
}

void Inspector::enum_editor(const Field &field, const std::vector<std::string> &choices) {
  const int64_t current = field.value.empty() ? 0 : atom_getlong(&field.value.front());
  const auto label_of = [&](int64_t i) -> std::string {
    if (i < 0 || i >= static_cast<int64_t>(choices.size())) return std::to_string(i);
    return choices[static_cast<size_t>(i)];
  };
  ImGui::SetNextItemWidth(-FLT_MIN);
  if (ImGui::BeginCombo("##enum", field.mixed ? "\u2014" : label_of(current).c_str())) {
    for (int64_t i = 0; i < static_cast<int64_t>(choices.size()); ++i) {
      if (ImGui::Selectable(label_of(i).c_str(), !field.mixed && i == current))
        field.apply({host::long_atom(i)}, false);
    }
    ImGui::EndCombo();
  }
}

void Inspector::onoff_editor(const Field &field) {
  bool on = !field.value.empty() && atom_getlong(&field.value.front()) != 0;
  if (field.mixed) imgui::push_mixed_value();
  if (ImGui::Checkbox("##on", &on)) field.apply({host::long_atom(on ? 1 : 0)}, false);
  if (field.mixed) imgui::pop_mixed_value();
}

void Inspector::colour_editor(const Field &field, EditHistory &edits) {
  // A swatch that opens a picker, and the colour's hex text.
  float c[4] = {0, 0, 0, 1};
  colour_of(field.value, c);
  if (ImGui::ColorEdit4("##rgba", c,
                        ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_AlphaBar |
                            ImGuiColorEditFlags_AlphaPreviewHalf | ImGuiColorEditFlags_NoLabel)) {
    field.apply({host::float_atom(c[0]), host::float_atom(c[1]), host::float_atom(c[2]),
                 host::float_atom(c[3])},
                true);
  }
  if (!ImGui::IsPopupOpen("picker", ImGuiPopupFlags_AnyPopupId)) edits.seal();
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(field.mixed ? "\u2014" : colour_text(c).c_str());
}

void Inspector::number_editor(const Field &field, bool whole) {
  std::vector<double> numbers;
  for (const h_atom &a : field.value) numbers.push_back(atom_getfloat(&a));
  if (!number_fields("##n", numbers, whole)) return;
  std::vector<h_atom> atoms;
  for (double v : numbers)
    atoms.push_back(whole ? host::long_atom(static_cast<int64_t>(std::llround(v)))
                          : host::float_atom(v));
  field.apply(atoms, false);
}

void Inspector::atoms_editor(const Field &field, const std::vector<h_atom> *symbol_default) {
  // A value typed as atoms. A value that is the attribute's default symbol (no limit:
  // "<none>") shows as that text greyed, and can be cleared back to it.
  const bool mixed = field.mixed;
  const std::vector<h_atom> &value = field.value;
  const bool at_default = symbol_default && same_atoms(value, *symbol_default);
  const std::string hint =
      mixed ? "\u2014" : (symbol_default ? atom_getsym(&symbol_default->front())->s_name : "");
  const bool clearable = symbol_default && !at_default && !mixed;
  const float clear_w = clearable ? ImGui::GetFrameHeight() : 0;
  const bool symbol = field.info.type == common_symbols_gettable()->s_symbol;
  std::string shown = mixed || at_default ? std::string() : host::atoms_text(value);
  if (symbol && value.size() == 1 && value.front().a_type == ATOM_SYM && !mixed)
    shown = atom_getsym(&value.front())->s_name;  // a symbol as it is, unquoted
  std::string typed;
  const float width =
      clearable ? ImGui::GetContentRegionAvail().x - clear_w - ImGui::GetStyle().ItemInnerSpacing.x
                : -FLT_MIN;
  const bool done = text_field("##value", hint.c_str(), shown, typed, width);
  if (clearable) {
    ImGui::SameLine(0, ImGui::GetStyle().ItemInnerSpacing.x);
    if (ImGui::Button("\u00d7", ImVec2(clear_w, 0))) field.apply(*symbol_default, false);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Clear (%s)", hint.c_str());
  }
  if (!done || typed == shown) return;
  std::vector<h_atom> atoms;
  if (typed.find_first_not_of(" \t") == std::string::npos && symbol_default)
    atoms = *symbol_default;  // an emptied limit has none
  else if (symbol)
    atoms = {host::sym_atom(typed.c_str())};
  else
    atoms = host::parse_atoms(typed);
  field.apply(atoms, false);
}

}  // namespace boxhost
