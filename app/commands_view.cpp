// The Runner's view commands: views, painting and what was drawn, text-field settings,
// rectangles, the host's state of a box, mouse gestures, focus, keystrokes and edits.
#include <climits>

#include "runner.hpp"

namespace boxhost {

namespace {

// Any value other than 0 counts as on and prints as 1.
std::string flag(int64_t on) {
  return on ? "1" : "0";
}

// The code points of UTF-8 TEXT; false when it is not valid UTF-8.
bool decode_utf8(const std::string &text, std::vector<int32_t> &out) {
  out.clear();
  for (size_t i = 0; i < text.size();) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    uint8_t lead = byte(i);
    // The high bits of the first byte give the length of the sequence. A continuation byte
    // (10xxxxxx) in this place matches no case and gives 0, which is refused below.
    size_t length = lead < 0x80           ? 1
                    : (lead >> 5) == 0x6  ? 2
                    : (lead >> 4) == 0xe  ? 3
                    : (lead >> 3) == 0x1e ? 4
                                          : 0;
    // Tested before the continuation bytes are read, so a sequence cut off at the end of the text
    // is never read past it.
    if (length == 0 || i + length > text.size()) return false;
    // The mask drops the length bits: 0x1f for two bytes, 0x0f for three, 0x07 for four. For C3
    // A9, C3 leaves 3, and 3 shifted by 6 with 0x29 added is 0xE9.
    uint32_t cp = length == 1 ? lead : lead & (0x7fu >> length);
    for (size_t k = 1; k < length; ++k) {
      if ((byte(i + k) & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (byte(i + k) & 0x3fu);
    }
    // The smallest code point that needs each length, indexed by length. It refuses overlong
    // forms: C0 80 decodes to 0, which is below 0x80. Surrogates and values above 0x10ffff are
    // refused as well.
    static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[length] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
    out.push_back(static_cast<int32_t>(cp));
    i += length;
  }
  return true;
}

bool printable(int32_t cp) {
  // Leaves out the control characters below 0x20 and delete (0x7f); tab, return and the like have
  // to be sent by name with the key command.
  return cp >= 0x20 && cp != 0x7f;
}

// What one keystroke hands to the view. A named key carries 0 as its textchar, since it types no
// character.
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
  // Names are tried first and must match exactly in lower case. "Tab" is not a name and has more
  // than one character, so it ends in the failure below.
  for (const auto &[name, keycode] : names) {
    if (word.text == name) return {keycode, 0};
  }
  std::vector<int32_t> cps;
  if (decode_utf8(word.text, cps) && cps.size() == 1 && printable(cps[0])) {
    return {cps[0], cps[0]};
  }
  throw Failure{"key: KEY must be one character or a key name, got " + named(word.text)};
}

}  // namespace

void Runner::cmd_view(const std::vector<Word> &args) {
  need(args, 1, 1);
  int64_t n = long_arg(args[0], "N");
  // The upper bound protects the casts to int below.
  if (n < 1 || n > INT_MAX) throw Failure{"view: N must be 1 or more"};
  patcher_->view(static_cast<int>(n));
  patcher_->set_current_view(static_cast<int>(n));
}

void Runner::cmd_paint(const std::vector<Word> &args) {
  need(args, 1, 1);
  // The command is there for the effect of painting. The surface is not used, but it is owned here
  // and must be released; it can be null when there was nothing to paint.
  cairo_surface_t *surface = patcher_->current_view().paint_box(box_arg(args[0]), 1);
  if (surface) cairo_surface_destroy(surface);
}

void Runner::cmd_show(const std::vector<Word> &args) {
  need(args, 1, 1);
  h_box *box = box_arg(args[0]);
  host::View &view = patcher_->current_view();
  // Painted first so that last_painted_text below reports the box as it is now and not as some
  // earlier paint left it.
  cairo_surface_t *surface = view.paint_box(box, 1);
  if (surface) cairo_surface_destroy(surface);
  std::string text = view.last_painted_text(box);
  if (text == "editing") {
    print(box_id(box) + " shows editing");
  } else if (text.empty()) {
    print(box_id(box) + " shows nothing");
  } else {
    print(box_id(box) + " shows " + format_symbol(text));
  }
}

void Runner::cmd_textfield(const std::vector<Word> &args) {
  need(args, 1, 1);
  h_box *box = box_arg(args[0]);
  h_textfield *tf = host::box_textfield(box);
  // A box without a text field fails here, before any line is printed.
  if (!tf) throw Failure{box_id(box) + " has no text field"};
  const std::string prefix = box_id(box) + " textfield ";
  double left = 0, top = 0, right = 0, bottom = 0;
  textfield_get_textmargins(tf, &left, &top, &right, &bottom);
  print(prefix + "text " + format_symbol(host::textfield_text(tf)));
  print(prefix + "margins " + format_float(left) + " " + format_float(top) + " " +
        format_float(right) + " " + format_float(bottom));
  print(prefix + "useellipsis " + flag(textfield_get_useellipsis(tf)));
  print(prefix + "wordwrap " + flag(textfield_get_wordwrap(tf)));
  print(prefix + "wantsreturn " + flag(textfield_get_wantsreturn(tf)));
  print(prefix + "wantstab " + flag(textfield_get_wantstab(tf)));
  print(prefix + "autoscroll " + flag(textfield_get_autoscroll(tf)));
  print(prefix + "noactivate " + flag(textfield_get_noactivate(tf)));
  print(prefix + "editonclick " + flag(textfield_get_editonclick(tf)));
  // The flags the host lists for the field follow the fixed settings, so the number of lines can
  // differ between fields.
  for (const auto &[name, value] : host::textfield_flags(tf)) {
    print(prefix + format_symbol(name->s_name) + " " + std::to_string(value));
  }
}

void Runner::cmd_rect(const std::vector<Word> &args) {
  need(args, 5, 5);
  h_box *box = box_arg(args[0]);
  h_rect proposed = {number_arg(args[1], "X"), number_arg(args[2], "Y"), number_arg(args[3], "W"),
                     number_arg(args[4], "H")};
  std::vector<h_atom> before;
  std::string error;
  // View 1 is the patching view. In any other view the rectangle is changed without a step in the
  // edit history.
  const bool patching = patcher_->current_view().number() == 1;
  h_symbol *rect_name = common_symbols_gettable()->s_patching_rect;
  // The old value has to be read before propose_rect changes it; it is what record_attr is given
  // as the state before the edit.
  if (patching) host::get_attribute(box, rect_name, before, error);
  // The rectangle is a proposal, so the line printed below uses the one that came back and not the
  // one asked for.
  h_rect r = patcher_->current_view().propose_rect(box, proposed);
  // In the patching view the rectangle is the box's patching_rect: an edit of the patcher.
  if (patching) record_attr(box, rect_name, std::move(before), "Move or Resize");
  print(box_id(box) + " rect " + format_float(r.x) + " " + format_float(r.y) + " " +
        format_float(r.width) + " " + format_float(r.height));
}

void Runner::cmd_boxinfo(const std::vector<Word> &args) {
  need(args, 1, 1);
  h_box *box = box_arg(args[0]);
  host::View &view = patcher_->current_view();
  h_rect r = view.rect(box);
  const std::string prefix = box_id(box) + " box ";
  print(prefix + "rect " + format_float(r.x) + " " + format_float(r.y) + " " +
        format_float(r.width) + " " + format_float(r.height));
  print(prefix + "opaque " + flag(host::box_opaque(box)));
  print(prefix + "dragdelta " + flag(host::box_dragdelta(box)));
  // Focus and editing are asked of the current view, so the answers depend on which view was
  // chosen last.
  print(prefix + "focus " + flag(view.focused() == box));
  print(prefix + "editing " + flag(view.editing() == box));
}

void Runner::cmd_mouse(const std::vector<Word> &args) {
  need(args, 4, 5);
  h_box *box = box_arg(args[0]);
  const std::string &action = args[1].text;
  bool drag = action == "drag";
  // The action is checked before the numbers are read, because it decides how they are named in
  // errors: X and Y for a position, DX and DY for a drag.
  if (action != "down" && action != "up" && !drag) {
    throw Failure{"mouse: expected down, drag or up, got " + named(action)};
  }
  h_point pt = {number_arg(args[2], drag ? "DX" : "X"), number_arg(args[3], drag ? "DY" : "Y")};
  int64_t mods = args.size() > 4 ? mods_arg(args[4]) : 0;
  host::View &view = patcher_->current_view();
  if (action == "down") {
    view.mouse_down(box, pt, mods);
  } else if (drag) {
    view.mouse_drag(box, pt, mods);
  } else {
    // Only "up" can get here, as other words were refused above.
    view.mouse_up(box, pt, mods);
  }
}

void Runner::cmd_focus(const std::vector<Word> &args) {
  need(args, 1, 1);
  // Unquoted, none takes the focus away from every box; quoted, it is the id of a box.
  h_box *box = !args[0].quoted && args[0].text == "none" ? nullptr : box_arg(args[0]);
  patcher_->current_view().focus(box);
}

void Runner::cmd_key(const std::vector<Word> &args) {
  need(args, 2, 3);
  h_box *box = box_arg(args[0]);
  Key key = key_of(args[1]);
  // Without a MODS word the key is sent with no modifiers.
  int64_t mods = args.size() > 2 ? mods_arg(args[2]) : 0;
  patcher_->current_view().key(box, key.keycode, static_cast<int32_t>(mods), key.textchar);
}

void Runner::cmd_type(const std::vector<Word> &args) {
  need(args, 2, 2);
  h_box *box = box_arg(args[0]);
  std::vector<int32_t> cps;
  if (!decode_utf8(args[1].text, cps)) throw Failure{"type: TEXT is not valid UTF-8"};
  // The whole text is checked before the first key is sent, so a tab in the middle of it leaves
  // the box untouched instead of half typed.
  for (int32_t cp : cps) {
    if (!printable(cp)) throw Failure{"type: TEXT must hold printable characters only"};
  }
  // Each key may change the focus or end an edit; every one goes to the same box.
  for (int32_t cp : cps) patcher_->current_view().key(box, cp, 0, cp);
}

void Runner::cmd_commit(const std::vector<Word> &args) {
  need(args, 2, 2);
  h_box *box = box_arg(args[0]);
  patcher_->current_view().commit(box, args[1].text);
}

void Runner::cmd_editing(const std::vector<Word> &args) {
  need(args, 0, 0);
  h_box *box = patcher_->current_view().editing();
  // Null means that no box is being edited in the current view, which prints as "editing none".
  print(std::string("editing ") + (box ? box_id(box) : "none"));
}

void Runner::cmd_idle(const std::vector<Word> &args) {
  need(args, 0, 0);
  host::service_tasks();
}

}  // namespace boxhost
