// The inspector; see inspector.hpp. What it shows of each attribute is read from the
// class each frame, and its value from the first selected box through the attribute's
// getter, so that a change from the console or an undo shows at once.
#include "window/inspector.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "canvas/imgui_internals.hpp"
#include "script/attr_meta.hpp"
#include "script/runner.hpp"
#include "script/words.hpp"

namespace boxhost {

namespace {

// Numbers the inspector shows as number fields: a whole number or a float, or a fixed
// array of them.
bool numeric(const host::AttrInfo &info) {
  const h_common_symbols *cs = common_symbols_gettable();
  return info.type == cs->s_char || info.type == cs->s_long || info.type == cs->s_float64;
}

bool same(const std::vector<h_atom> &a, const std::vector<h_atom> &b) {
  return host::atoms_text(a) == host::atoms_text(b);
}

// One attribute as the inspector shows it.
struct Row {
  host::AttrInfo info;
  std::string label;
  int64_t order;  // the class's order within the category; unordered ones after
  size_t index;   // registration order
};

// The class's visible attributes by category, in the order the categories first appear;
// the attributes without one last, under "Other".
std::vector<std::pair<std::string, std::vector<Row>>> rows_of(h_class *cls) {
  std::vector<std::pair<std::string, std::vector<Row>>> groups;
  std::vector<Row> uncategorised;
  size_t index = 0;
  for (host::AttrInfo &info : host::class_attributes(cls)) {
    if (meta_on(info, "invisible") || meta_on(info, "obsolete")) continue;
    Row row{info, meta_text(info, "label"), INT64_MAX, index++};
    if (row.label.empty()) row.label = info.name->s_name;
    if (const std::vector<h_atom> *o = meta_of(info, "order"); o && !o->empty())
      row.order = atom_getlong(&o->front());
    const std::string category = meta_text(info, "category");
    if (category.empty()) {
      uncategorised.push_back(std::move(row));
      continue;
    }
    auto it = std::find_if(groups.begin(), groups.end(),
                           [&](const auto &g) { return g.first == category; });
    if (it == groups.end()) it = groups.insert(groups.end(), {category, {}});
    it->second.push_back(std::move(row));
  }
  if (!uncategorised.empty()) groups.emplace_back("Other", std::move(uncategorised));
  for (auto &[name, rows] : groups)
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row &a, const Row &b) { return a.order < b.order; });
  // The class's own settings come first; what every box has (its rectangle, its font),
  // which the host registers before the class's own, last.
  const auto common_only = [](const auto &group) {
    return std::all_of(group.second.begin(), group.second.end(), [](const Row &r) {
      static const std::set<std::string> every_box = {"patching_rect", "fontname", "fontsize",
                                                      "fontface", "style"};
      return every_box.count(r.info.name->s_name) != 0;
    });
  };
  std::stable_partition(groups.begin(), groups.end(),
                        [&](const auto &g) { return !common_only(g); });
  return groups;
}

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
  // As text_field: what is typed stays the field's until it lets go; a step button
  // (a whole number's - and +) takes effect at once.
  const ImGuiID wid = ImGui::GetID(id);
  if (active_ == wid && active_numbers_.size() == values.size()) values = active_numbers_;
  const auto n = static_cast<int>(values.size());
  ImGui::SetNextItemWidth(-FLT_MIN);
  bool changed = false;
  if (whole && n == 1) {
    const double one = 1;
    changed = ImGui::InputScalar(id, ImGuiDataType_Double, values.data(), &one, nullptr, "%.0f");
  } else {
    changed = ImGui::InputScalarN(id, ImGuiDataType_Double, values.data(), n, nullptr, nullptr,
                                  whole ? "%.0f" : "%g");
  }
  if (ImGui::IsItemActive()) {
    active_ = wid;
    active_numbers_ = values;
    if (changed && !ImGui::GetIO().WantTextInput) {  // a step button
      active_ = 0;
      return true;
    }
    return false;
  }
  if (ImGui::IsItemDeactivatedAfterEdit() && active_ == wid) {
    values = active_numbers_;
    active_ = 0;
    return true;
  }
  if (active_ == wid) active_ = 0;
  return changed;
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

void Inspector::draw(Runner &runner, const std::vector<h_box *> &boxes, ImFont *heading) {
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
  h_class *cls = host::box_class(boxes.front());
  for (h_box *box : boxes) {
    if (host::box_class(box) != cls) {
      note(
          "The selected boxes are of different classes: select boxes of one class to edit "
          "them together.");
      return;
    }
  }
  host::Patcher &patcher = runner.patcher();
  // The heading: the class, and the box or how many.
  h_symbol *name = host::box_classname(boxes.front());
  if (heading) ImGui::PushFont(heading);
  ImGui::TextUnformatted(name ? name->s_name : "box");
  if (heading) ImGui::PopFont();
  ImGui::SameLine();
  const std::string *id = patcher.id_of(boxes.front());
  const std::string which =
      boxes.size() == 1 ? (id ? *id : std::string()) : std::to_string(boxes.size()) + " boxes";
  ImGui::TextDisabled("%s", which.c_str());
  ImGui::Spacing();

  std::string error;
  for (const auto &[category, rows] : rows_of(cls)) {
    ImGui::PushID(category.c_str());
    if (!ImGui::CollapsingHeader(category.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
      ImGui::PopID();
      continue;
    }
    if (!ImGui::BeginTable("attrs", 2, ImGuiTableFlags_SizingStretchProp)) {
      ImGui::PopID();
      continue;
    }
    ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthStretch, 0.52f);
    ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthStretch, 0.48f);
    for (const Row &row : rows) {
      const host::AttrInfo &info = row.info;
      std::vector<h_atom> value;
      if (!host::get_attribute(boxes.front(), info.name, value, error)) continue;
      bool mixed = false;
      for (size_t i = 1; i < boxes.size() && !mixed; ++i) {
        std::vector<h_atom> other;
        mixed = host::get_attribute(boxes[i], info.name, other, error) && !same(value, other);
      }
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      ImGui::AlignTextToFramePadding();
      ImGui::PushTextWrapPos(0);
      ImGui::TextUnformatted(row.label.c_str());
      ImGui::PopTextWrapPos();
      if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", info.name->s_name);
      ImGui::TableNextColumn();
      ImGui::PushID(info.name->s_name);

      // Every selected box takes the new value through the attribute's setter; a drag
      // (a colour) is one step until it lets go.
      const auto apply = [&](std::vector<h_atom> atoms, bool continuous) {
        EditHistory::Group group(runner.edits(), "Change " + row.label, continuous);
        for (h_box *box : boxes) runner.set_attr(box, info.name, atoms, error);
      };
      const std::string style = meta_text(info, "style");
      const std::vector<h_atom> *enumvals = meta_of(info, "enumvals");
      const std::vector<h_atom> *fallback = meta_of(info, "default");
      if (enumvals && !enumvals->empty()) {
        const int64_t current = value.empty() ? 0 : atom_getlong(&value.front());
        const auto label_of = [&](int64_t i) -> std::string {
          if (i < 0 || i >= static_cast<int64_t>(enumvals->size())) return std::to_string(i);
          const h_atom &a = (*enumvals)[static_cast<size_t>(i)];
          return a.a_type == ATOM_SYM ? atom_getsym(&a)->s_name : host::atom_text(a);
        };
        ImGui::SetNextItemWidth(-FLT_MIN);
        if (ImGui::BeginCombo("##enum", mixed ? "\u2014" : label_of(current).c_str())) {
          for (int64_t i = 0; i < static_cast<int64_t>(enumvals->size()); ++i) {
            if (ImGui::Selectable(label_of(i).c_str(), !mixed && i == current))
              apply({host::long_atom(i)}, false);
          }
          ImGui::EndCombo();
        }
      } else if (style == "onoff") {
        bool on = !value.empty() && atom_getlong(&value.front()) != 0;
        if (mixed) imgui::push_mixed_value();
        if (ImGui::Checkbox("##on", &on)) apply({host::long_atom(on ? 1 : 0)}, false);
        if (mixed) imgui::pop_mixed_value();
      } else if (style == "rgba") {
        // A swatch that opens a picker, and the colour's hex text.
        float c[4] = {0, 0, 0, 1};
        colour_of(value, c);
        if (ImGui::ColorEdit4("##rgba", c,
                              ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_AlphaBar |
                                  ImGuiColorEditFlags_AlphaPreviewHalf |
                                  ImGuiColorEditFlags_NoLabel)) {
          apply({host::float_atom(c[0]), host::float_atom(c[1]), host::float_atom(c[2]),
                 host::float_atom(c[3])},
                true);
        }
        if (!ImGui::IsPopupOpen("picker", ImGuiPopupFlags_AnyPopupId)) runner.edits().seal();
        ImGui::SameLine();
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(mixed ? "\u2014" : colour_text(c).c_str());
      } else if (numeric(info) && !mixed && value.size() == std::max<size_t>(1, info.size) &&
                 !(fallback && fallback->size() == 1 && fallback->front().a_type == ATOM_SYM)) {
        std::vector<double> numbers;
        for (const h_atom &a : value) numbers.push_back(atom_getfloat(&a));
        const bool whole = info.type != common_symbols_gettable()->s_float64;
        if (number_fields("##n", numbers, whole)) {
          std::vector<h_atom> atoms;
          for (double v : numbers)
            atoms.push_back(whole ? host::long_atom(static_cast<int64_t>(std::llround(v)))
                                  : host::float_atom(v));
          apply(atoms, false);
        }
      } else {
        // A value typed as atoms. A value that is the attribute's default symbol (no
        // limit: "<none>") shows as that text greyed, and can be cleared back to it.
        const bool symbol_default =
            fallback && fallback->size() == 1 && fallback->front().a_type == ATOM_SYM;
        const bool at_default = symbol_default && same(value, *fallback);
        const std::string hint =
            mixed ? "\u2014" : (symbol_default ? atom_getsym(&fallback->front())->s_name : "");
        const bool clearable = symbol_default && !at_default && !mixed;
        const float clear_w = clearable ? ImGui::GetFrameHeight() : 0;
        std::string shown = mixed || at_default ? std::string() : host::atoms_text(value);
        if (info.type == common_symbols_gettable()->s_symbol && value.size() == 1 &&
            value.front().a_type == ATOM_SYM && !mixed)
          shown = atom_getsym(&value.front())->s_name;  // a symbol as it is, unquoted
        std::string typed;
        const float width = clearable ? ImGui::GetContentRegionAvail().x - clear_w -
                                            ImGui::GetStyle().ItemInnerSpacing.x
                                      : -FLT_MIN;
        const bool done = text_field("##value", hint.c_str(), shown, typed, width);
        if (clearable) {
          ImGui::SameLine(0, ImGui::GetStyle().ItemInnerSpacing.x);
          if (ImGui::Button("\u00d7", ImVec2(clear_w, 0))) apply(*fallback, false);
          if (ImGui::IsItemHovered()) ImGui::SetTooltip("Clear (%s)", hint.c_str());
        }
        if (done && typed != shown) {
          std::vector<h_atom> atoms;
          if (typed.find_first_not_of(" \t") == std::string::npos && symbol_default)
            atoms = *fallback;  // an emptied limit has none
          else if (info.type == common_symbols_gettable()->s_symbol)
            atoms = {host::sym_atom(typed.c_str())};
          else
            atoms = host::parse_atoms(typed);
          apply(atoms, false);
        }
      }
      ImGui::PopID();
    }
    ImGui::EndTable();
    ImGui::PopID();
  }
}

}  // namespace boxhost
