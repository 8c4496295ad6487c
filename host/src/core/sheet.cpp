// Attribute sheets (see embed.hpp): what an inspector or a properties dialog shows of a
// class, read from the meta-attributes the class registered.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

#include "core/core.hpp"

namespace host {

namespace {

const std::vector<h_atom> *meta(const AttrInfo &info, const char *name) {
  return attr_meta(info.attr, gensym(name));
}

// Only the first atom counts: a missing or empty list and a first atom of 0 all read as off.
bool meta_on(const AttrInfo &info, const char *name) {
  const std::vector<h_atom> *value = meta(info, name);
  return value && !value->empty() && atom_getlong(&value->front()) != 0;
}

// Gives empty text for a missing value, an empty list or a first atom that is no symbol, so
// callers need a single test for "not given".
std::string meta_symbol(const AttrInfo &info, const char *name) {
  const std::vector<h_atom> *value = meta(info, name);
  if (!value || value->empty() || value->front().a_type != ATOM_SYM) return "";
  return atom_getsym(&value->front())->s_name;
}

// Picks the editor by the first test that holds: enumvals beats style, and style beats the type. A
// long attribute with enumvals thus becomes a menu even when its style is "onoff". When no test
// holds, the row keeps the editor SheetRow starts with.
SheetRow row_of(const AttrInfo &info) {
  const h_common_symbols *cs = common_symbols_gettable();
  SheetRow row;
  row.info = info;
  row.label = meta_symbol(info, "label");
  if (row.label.empty()) row.label = info.name->s_name;
  const std::string style = meta_symbol(info, "style");
  const std::vector<h_atom> *enumvals = meta(info, "enumvals");
  const std::vector<h_atom> *fallback = meta(info, "default");
  // A default of exactly one symbol keeps a char, long or float64 attribute from getting number
  // fields; the last branch then stores that symbol in the row.
  const bool symbol_default =
      fallback && fallback->size() == 1 && fallback->front().a_type == ATOM_SYM;
  if (enumvals && !enumvals->empty()) {
    row.editor = SheetRow::Editor::kMenu;
    for (const h_atom &a : *enumvals)
      row.choices.push_back(a.a_type == ATOM_SYM ? atom_getsym(&a)->s_name : atom_text(a));
  } else if (style == "onoff") {
    row.editor = SheetRow::Editor::kCheckbox;
  } else if (style == "rgba") {
    row.editor = SheetRow::Editor::kColour;
    row.count = 4;
  } else if ((info.type == cs->s_char || info.type == cs->s_long || info.type == cs->s_float64) &&
             !symbol_default) {
    row.editor = SheetRow::Editor::kNumbers;
    row.whole = info.type != cs->s_float64;
    // The clamp comes before the cast, so a size of 0 gives one field and a negative size cannot
    // wrap to a huge count.
    row.count = static_cast<size_t>(std::max<int64_t>(1, info.size));
  } else if (symbol_default) {
    row.none = atom_getsym(&fallback->front());
  }
  return row;
}

}  // namespace

// Groups form in the order their categories first turn up. Rows are then sorted within each group,
// and last the groups themselves are split in two.
std::vector<SheetGroup> attribute_sheet(h_class *c) {
  std::vector<SheetGroup> groups;
  std::vector<SheetRow> uncategorised;
  std::vector<int64_t> orders;  // beside the rows: the class's order, unordered ones last
  for (const AttrInfo &info : class_attributes(c)) {
    if (meta_on(info, "invisible") || meta_on(info, "obsolete")) continue;
    SheetRow row = row_of(info);
    const std::string category = meta_symbol(info, "category");
    if (category.empty()) {
      uncategorised.push_back(std::move(row));
      continue;
    }
    auto it = std::find_if(groups.begin(), groups.end(),
                           [&](const SheetGroup &g) { return g.category == category; });
    if (it == groups.end()) it = groups.insert(groups.end(), SheetGroup{category, {}});
    it->rows.push_back(std::move(row));
  }
  if (!uncategorised.empty()) groups.push_back(SheetGroup{"Other", std::move(uncategorised)});
  // A row without an order gets the largest value and so goes last: orders 2, none, 1 come out as
  // 1, 2, none. The stable sort leaves equal rows in the order class_attributes gave them.
  const auto order_of = [](const SheetRow &r) {
    const std::vector<h_atom> *o = meta(r.info, "order");
    return o && !o->empty() ? atom_getlong(&o->front()) : INT64_MAX;
  };
  for (SheetGroup &g : groups)
    std::stable_sort(g.rows.begin(), g.rows.end(), [&](const SheetRow &a, const SheetRow &b) {
      return order_of(a) < order_of(b);
    });
  // The class's own settings come first; what every box has (its rectangle, its font),
  // which the host registers before the class's own, last.
  const auto common_only = [](const SheetGroup &g) {
    static const std::set<std::string> every_box = {"patching_rect", "fontname", "fontsize",
                                                    "fontface", "style"};
    return std::all_of(g.rows.begin(), g.rows.end(),
                       [](const SheetRow &r) { return every_box.count(r.info.name->s_name) != 0; });
  };
  // Stable, so each half keeps the order in which its groups were made.
  std::stable_partition(groups.begin(), groups.end(),
                        [&](const SheetGroup &g) { return !common_only(g); });
  return groups;
}

}  // namespace host
