// The Runner's box commands: messages, attributes, the host's direct calls (tostring,
// parameter state, assist), presets and watching a box's host events.
#include <climits>

#include "script/runner.hpp"

namespace boxhost {

namespace {

void cmd_send(Runner &r, const std::vector<Word> &args) {
  r.need(args, 2, SIZE_MAX);
  h_box *box = r.box_arg(args[0]);
  const h_common_symbols *common = common_symbols_gettable();
  const Word &message = args[1];
  h_atom first = host::word_atom(message);
  h_symbol *selector = nullptr;
  std::vector<h_atom> atoms;
  if (first.a_type == ATOM_LONG || first.a_type == ATOM_FLOAT) {
    // A number alone is "int" or "float"; numbers with more atoms make a list.
    atoms = read_atoms(args, 1);
    if (atoms.size() > 1) {
      selector = common->s_list;
    } else {
      selector = first.a_type == ATOM_LONG ? common->s_int : common->s_float;
    }
  } else {
    selector = gensym(message.text.c_str());
    atoms = read_atoms(args, 2);
  }
  std::string error;
  if (!host::send_message(box, selector, static_cast<int64_t>(atoms.size()), atoms.data(), error)) {
    throw Failure{r.box_id(box) + ": " + error};
  }
}
const CommandRegistration send_command{
    {"send", "ID MESSAGE [ATOM ...]",
     "Send a message to the box's inlet by name, as the host does; a number alone is int or float.",
     cmd_send}};

void cmd_attr(Runner &r, const std::vector<Word> &args) {
  r.need(args, 2, SIZE_MAX);
  h_box *box = r.box_arg(args[0]);
  r.attr_arg(box, args[1]);
  std::vector<h_atom> atoms = read_atoms(args, 2);
  std::string error;
  if (!r.document().set_attr(box, gensym(args[1].text.c_str()), atoms, error)) {
    throw Failure{r.box_id(box) + ": " + error};
  }
}
const CommandRegistration attr_command{
    {"attr", "ID NAME [ATOM ...]",
     "Set an attribute as a patcher or the inspector does: its filters, then its setter.",
     cmd_attr}};

void cmd_get(Runner &r, const std::vector<Word> &args) {
  r.need(args, 2, 2);
  h_box *box = r.box_arg(args[0]);
  r.attr_arg(box, args[1]);
  std::vector<h_atom> atoms;
  std::string error;
  if (!host::get_attribute(box, gensym(args[1].text.c_str()), atoms, error)) {
    throw Failure{r.box_id(box) + ": " + error};
  }
  std::string line = r.box_id(box) + " " + host::symbol_text(args[1].text);
  if (!atoms.empty()) line += " " + host::atoms_text(atoms);
  r.print(line);
}
const CommandRegistration get_command{
    {"get", "ID NAME", "Print what the attribute's getter reports.", cmd_get}};

void cmd_disabled(Runner &r, const std::vector<Word> &args) {
  r.need(args, 2, 2);
  h_box *box = r.box_arg(args[0]);
  r.attr_arg(box, args[1]);
  int64_t disabled = object_attr_getdisabled(box, gensym(args[1].text.c_str()));
  r.print(r.box_id(box) + " " + host::symbol_text(args[1].text) + " disabled " +
          (disabled ? "1" : "0"));
}
const CommandRegistration disabled_command{
    {"disabled", "ID NAME", "Print whether the box has disabled the attribute.", cmd_disabled}};

void cmd_tostring(Runner &r, const std::vector<Word> &args) {
  r.need(args, 1, 1);
  h_box *box = r.box_arg(args[0]);
  auto tostring = reinterpret_cast<h_box_tostring_method>(r.direct_method(box, "tostring"));
  if (!tostring) throw Failure{r.box_id(box) + ": no method tostring"};
  char text[1024] = {};
  tostring(box, text, sizeof text);
  text[sizeof text - 1] = '\0';
  r.print(r.box_id(box) + " tostring " + host::symbol_text(text));
}
const CommandRegistration tostring_command{
    {"tostring", "ID", "Print the text the box's tostring method writes.", cmd_tostring}};

void cmd_getvalueof(Runner &r, const std::vector<Word> &args) {
  r.need(args, 1, 1);
  h_box *box = r.box_arg(args[0]);
  auto getvalueof = reinterpret_cast<h_box_getvalueof_method>(r.direct_method(box, "getvalueof"));
  if (!getvalueof) throw Failure{r.box_id(box) + ": no method getvalueof"};
  int64_t ac = 0;
  h_atom *av = nullptr;
  h_err err = getvalueof(box, &ac, &av);
  std::string line = r.box_id(box) + " value";
  if (err == H_ERR_NONE && ac > 0 && av)
    line += " " + host::atoms_text(av, static_cast<size_t>(ac));
  if (av) sysmem_freeptr(av);
  if (err != H_ERR_NONE) throw Failure{r.box_id(box) + ": getvalueof failed"};
  r.print(line);
}
const CommandRegistration getvalueof_command{
    {"getvalueof", "ID", "Print the box's parameter state.", cmd_getvalueof}};

void cmd_setvalueof(Runner &r, const std::vector<Word> &args) {
  r.need(args, 1, SIZE_MAX);
  h_box *box = r.box_arg(args[0]);
  auto setvalueof = reinterpret_cast<h_box_setvalueof_method>(r.direct_method(box, "setvalueof"));
  if (!setvalueof) throw Failure{r.box_id(box) + ": no method setvalueof"};
  std::vector<h_atom> atoms = read_atoms(args, 1);
  if (setvalueof(box, static_cast<int64_t>(atoms.size()), atoms.data()) != H_ERR_NONE) {
    throw Failure{r.box_id(box) + ": setvalueof failed"};
  }
}
const CommandRegistration setvalueof_command{
    {"setvalueof", "ID ATOM ...", "Set the box's parameter state.", cmd_setvalueof}};

void cmd_assist(Runner &r, const std::vector<Word> &args) {
  r.need(args, 3, 3);
  h_box *box = r.box_arg(args[0]);
  int64_t kind = 0;
  if (args[1].text == "inlet") {
    kind = ASSIST_INLET;
  } else if (args[1].text == "outlet") {
    kind = ASSIST_OUTLET;
  } else {
    throw Failure{"assist: expected inlet or outlet, got " + named(args[1].text)};
  }
  int64_t index = r.long_arg(args[2], "N");
  auto assist = reinterpret_cast<h_box_assist_method>(r.direct_method(box, "assist"));
  if (!assist) throw Failure{r.box_id(box) + ": no method assist"};
  char text[ASSIST_TEXT_MAX] = {};
  assist(box, box, kind, index, text);
  text[ASSIST_TEXT_MAX - 1] = '\0';
  r.print(r.box_id(box) + " assist " + args[1].text + " " + std::to_string(index) + " " +
          host::symbol_text(text));
}
const CommandRegistration assist_command{{"assist", "ID inlet|outlet N",
                                          "Print the box's help text for an inlet or an outlet.",
                                          cmd_assist}};

void cmd_preset(Runner &r, const std::vector<Word> &args) {
  r.need(args, 2, 2);
  const std::string &action = args[0].text;
  if (action != "store" && action != "recall" && action != "show") {
    throw Failure{"preset: expected store, recall or show, got " + named(action)};
  }
  int64_t slot = r.long_arg(args[1], "SLOT");
  if (slot < 1 || slot > INT_MAX) throw Failure{"preset: SLOT must be 1 or more"};
  int n = static_cast<int>(slot);
  if (action == "store") {
    host::preset_store(r.patcher(), n);
  } else if (action == "recall") {
    std::string error;
    if (!host::preset_recall(r.patcher(), n, error)) throw Failure{"preset: " + error};
  } else {
    for (const host::PresetRecord &record : host::preset_records(n)) {
      std::string id = r.box_id(record.box);
      if (id.empty()) continue;  // a box no longer in the patcher
      std::string line = "preset " + std::to_string(n) + " " + id;
      if (!record.items.empty()) line += " " + host::atoms_text(record.items);
      r.print(line);
    }
  }
}
const CommandRegistration preset_command{
    {"preset", "store|recall|show SLOT",
     "Store every box's preset record in a slot, recall the slot, or print its records.",
     cmd_preset}};

void cmd_watch(Runner &r, const std::vector<Word> &args) {
  r.need(args, 1, 1);
  r.document().watch(r.box_arg(args[0]), true);
}
const CommandRegistration watch_command{
    {"watch", "ID", "Print the box's host events (modified, redraw, attr) as they happen.",
     cmd_watch}};

void cmd_unwatch(Runner &r, const std::vector<Word> &args) {
  r.need(args, 1, 1);
  r.document().watch(r.box_arg(args[0]), false);
}
const CommandRegistration unwatch_command{
    {"unwatch", "ID", "Stop printing the box's host events.", cmd_unwatch}};

}  // namespace

}  // namespace boxhost
