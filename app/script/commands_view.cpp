// The Runner's view commands: views, painting and what was drawn, text-field settings,
// rectangles, the host's state of a box, mouse gestures, focus, keystrokes and edits.
#include <climits>

#include "script/runner.hpp"

namespace boxhost {

namespace {

std::string flag(int64_t on) {
  return on ? "1" : "0";
}

// The code points of UTF-8 TEXT; false when it is not valid UTF-8.
bool decode_utf8(const std::string &text, std::vector<int32_t> &out) {
  out.clear();
  for (size_t i = 0; i < text.size();) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    uint8_t lead = byte(i);
    size_t length = lead < 0x80           ? 1
                    : (lead >> 5) == 0x6  ? 2
                    : (lead >> 4) == 0xe  ? 3
                    : (lead >> 3) == 0x1e ? 4
                                          : 0;
    if (length == 0 || i + length > text.size()) return false;
    uint32_t cp = length == 1 ? lead : lead & (0x7fu >> length);
    for (size_t k = 1; k < length; ++k) {
      if ((byte(i + k) & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (byte(i + k) & 0x3fu);
    }
    static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[length] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
    out.push_back(static_cast<int32_t>(cp));
    i += length;
  }
  return true;
}

// A rectangle as printed: X Y W H.
std::string rect_words(const h_rect &rect) {
  return host::float_text(rect.x) + " " + host::float_text(rect.y) + " " +
         host::float_text(rect.width) + " " + host::float_text(rect.height);
}

bool printable(int32_t cp) {
  return cp >= 0x20 && cp != 0x7f;
}

struct Key {
  int32_t keycode;
  int32_t textchar;
};

// A KEY word: a key name, or one printable character (its code is both the key code
// and the character).
Key key_of(const Word &word) {
  static const std::pair<const char *, int32_t> names[] = {
      {"escape", KEY_ESC},          {"return", KEY_RETURN},  {"tab", KEY_TAB},
      {"backspace", KEY_BACKSPACE}, {"delete", KEY_DELETE},  {"up", KEY_UPARROW},
      {"down", KEY_DOWNARROW},      {"left", KEY_LEFTARROW}, {"right", KEY_RIGHTARROW},
      {"home", KEY_HOME},           {"end", KEY_END}};
  for (const auto &[name, keycode] : names) {
    if (word.text == name) return {keycode, 0};
  }
  std::vector<int32_t> cps;
  if (decode_utf8(word.text, cps) && cps.size() == 1 && printable(cps[0])) {
    return {cps[0], cps[0]};
  }
  throw Failure{"key: KEY must be one character or a key name, got " + named(word.text)};
}

void cmd_view(Runner &r, const std::vector<Word> &args) {
  r.need(args, 1, 1);
  int64_t n = r.long_arg(args[0], "N");
  if (n < 1 || n > INT_MAX) throw Failure{"view: N must be 1 or more"};
  r.patcher().view(static_cast<int>(n));
  r.patcher().set_current_view(static_cast<int>(n));
}
const CommandRegistration view_command{
    {"view", "N", "Make view N current, creating it on first use.", cmd_view}};

void cmd_paint(Runner &r, const std::vector<Word> &args) {
  r.need(args, 1, 1);
  cairo_surface_t *surface = r.patcher().current_view().paint_box(r.box_arg(args[0]), 1);
  if (surface) cairo_surface_destroy(surface);
}
const CommandRegistration paint_command{
    {"paint", "ID", "Paint the box in the current view, as the host does when it draws.",
     cmd_paint}};

void cmd_show(Runner &r, const std::vector<Word> &args) {
  r.need(args, 1, 1);
  h_box *box = r.box_arg(args[0]);
  host::View &view = r.patcher().current_view();
  cairo_surface_t *surface = view.paint_box(box, 1);
  if (surface) cairo_surface_destroy(surface);
  std::string text = view.last_painted_text(box);
  if (text == "editing") {
    r.print(r.box_id(box) + " shows editing");
  } else if (text.empty()) {
    r.print(r.box_id(box) + " shows nothing");
  } else {
    r.print(r.box_id(box) + " shows " + host::symbol_text(text));
  }
}
const CommandRegistration show_command{
    {"show", "ID", "Paint the box, then print the text it showed.", cmd_show}};

void cmd_textfield(Runner &r, const std::vector<Word> &args) {
  r.need(args, 1, 1);
  h_box *box = r.box_arg(args[0]);
  h_textfield *tf = host::box_textfield(box);
  if (!tf) throw Failure{r.box_id(box) + " has no text field"};
  const std::string prefix = r.box_id(box) + " textfield ";
  double left = 0, top = 0, right = 0, bottom = 0;
  textfield_get_textmargins(tf, &left, &top, &right, &bottom);
  r.print(prefix + "text " + host::symbol_text(host::textfield_text(tf)));
  r.print(prefix + "margins " + host::float_text(left) + " " + host::float_text(top) + " " +
          host::float_text(right) + " " + host::float_text(bottom));
  r.print(prefix + "useellipsis " + flag(textfield_get_useellipsis(tf)));
  r.print(prefix + "wordwrap " + flag(textfield_get_wordwrap(tf)));
  r.print(prefix + "wantsreturn " + flag(textfield_get_wantsreturn(tf)));
  r.print(prefix + "wantstab " + flag(textfield_get_wantstab(tf)));
  r.print(prefix + "autoscroll " + flag(textfield_get_autoscroll(tf)));
  r.print(prefix + "noactivate " + flag(textfield_get_noactivate(tf)));
  r.print(prefix + "editonclick " + flag(textfield_get_editonclick(tf)));
  for (const auto &[name, value] : host::textfield_flags(tf)) {
    r.print(prefix + host::symbol_text(name->s_name) + " " + std::to_string(value));
  }
}
const CommandRegistration textfield_command{
    {"textfield", "ID", "Print the settings of the box's text field, one a line.", cmd_textfield}};

void cmd_rect(Runner &r, const std::vector<Word> &args) {
  r.need(args, 5, 5);
  h_box *box = r.box_arg(args[0]);
  h_rect proposed = {r.number_arg(args[1], "X"), r.number_arg(args[2], "Y"),
                     r.number_arg(args[3], "W"), r.number_arg(args[4], "H")};
  // In the patching view the rectangle is the box's patching_rect: an edit of the patcher.
  std::vector<h_atom> before;
  std::string error;
  const bool patching = r.patcher().current_view().number() == 1;
  h_symbol *rect_name = common_symbols_gettable()->s_patching_rect;
  if (patching) host::get_attribute(box, rect_name, before, error);
  h_rect kept = r.patcher().current_view().propose_rect(box, proposed);
  if (patching) r.document().record_attr(box, rect_name, std::move(before), "Move or Resize");
  r.print(r.box_id(box) + " rect " + rect_words(kept));
}
const CommandRegistration rect_command{
    {"rect", "ID X Y W H", "Propose a new rectangle for the box and print the one it keeps.",
     cmd_rect}};

void cmd_boxinfo(Runner &r, const std::vector<Word> &args) {
  r.need(args, 1, 1);
  h_box *box = r.box_arg(args[0]);
  host::View &view = r.patcher().current_view();
  const std::string prefix = r.box_id(box) + " box ";
  r.print(prefix + "rect " + rect_words(view.rect(box)));
  r.print(prefix + "opaque " + flag(host::box_opaque(box)));
  r.print(prefix + "dragdelta " + flag(host::box_dragdelta(box)));
  r.print(prefix + "focus " + flag(view.focused() == box));
  r.print(prefix + "editing " + flag(view.editing() == box));
}
const CommandRegistration boxinfo_command{
    {"boxinfo", "ID", "Print the host's state of the box, one item a line.", cmd_boxinfo}};

void cmd_mouse(Runner &r, const std::vector<Word> &args) {
  r.need(args, 4, 5);
  h_box *box = r.box_arg(args[0]);
  const std::string &action = args[1].text;
  bool drag = action == "drag";
  if (action != "down" && action != "up" && !drag) {
    throw Failure{"mouse: expected down, drag or up, got " + named(action)};
  }
  h_point pt = {r.number_arg(args[2], drag ? "DX" : "X"), r.number_arg(args[3], drag ? "DY" : "Y")};
  int64_t mods = args.size() > 4 ? r.mods_arg(args[4]) : 0;
  host::View &view = r.patcher().current_view();
  if (action == "down") {
    view.mouse_down(box, pt, mods);
  } else if (drag) {
    view.mouse_drag(box, pt, mods);
  } else {
    view.mouse_up(box, pt, mods);
  }
}
const CommandRegistration mouse_command{
    {"mouse", "ID down|drag|up X Y [MODS]",
     "Press on the box, drag by DX DY with the button held, or release.", cmd_mouse}};

void cmd_focus(Runner &r, const std::vector<Word> &args) {
  r.need(args, 1, 1);
  h_box *box = !args[0].quoted && args[0].text == "none" ? nullptr : r.box_arg(args[0]);
  r.patcher().current_view().focus(box);
}
const CommandRegistration focus_command{
    {"focus", "ID|none", "Give the keyboard focus in the current view to the box, or take it away.",
     cmd_focus}};

void cmd_key(Runner &r, const std::vector<Word> &args) {
  r.need(args, 2, 3);
  h_box *box = r.box_arg(args[0]);
  Key key = key_of(args[1]);
  int64_t mods = args.size() > 2 ? r.mods_arg(args[2]) : 0;
  r.patcher().current_view().key(box, key.keycode, static_cast<int32_t>(mods), key.textchar);
}
const CommandRegistration key_command{{"key", "ID KEY [MODS]",
                                       "Send one keystroke (a character or a key name) to the box.",
                                       cmd_key}};

void cmd_type(Runner &r, const std::vector<Word> &args) {
  r.need(args, 2, 2);
  h_box *box = r.box_arg(args[0]);
  std::vector<int32_t> cps;
  if (!decode_utf8(args[1].text, cps)) throw Failure{"type: TEXT is not valid UTF-8"};
  for (int32_t cp : cps) {
    if (!printable(cp)) throw Failure{"type: TEXT must hold printable characters only"};
  }
  // Each key may change the focus or end an edit; every one goes to the same box.
  for (int32_t cp : cps) r.patcher().current_view().key(box, cp, 0, cp);
}
const CommandRegistration type_command{
    {"type", "ID TEXT", "Send each character of TEXT to the box as a keystroke.", cmd_type}};

void cmd_commit(Runner &r, const std::vector<Word> &args) {
  r.need(args, 2, 2);
  h_box *box = r.box_arg(args[0]);
  r.patcher().current_view().commit(box, args[1].text);
}
const CommandRegistration commit_command{
    {"commit", "ID TEXT",
     "Paste TEXT into the box's editor and commit it, as a paste followed by Return.", cmd_commit}};

void cmd_editing(Runner &r, const std::vector<Word> &args) {
  r.need(args, 0, 0);
  h_box *box = r.patcher().current_view().editing();
  r.print(std::string("editing ") + (box ? r.box_id(box) : "none"));
}
const CommandRegistration editing_command{
    {"editing", "", "Print which box the current view is editing.", cmd_editing}};

void cmd_idle(Runner &r, const std::vector<Word> &args) {
  r.need(args, 0, 0);
  host::service_tasks();
}
const CommandRegistration idle_command{
    {"idle", "", "Run the host's deferred tasks that are due.", cmd_idle}};

}  // namespace

}  // namespace boxhost
