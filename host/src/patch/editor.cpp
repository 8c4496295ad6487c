// A view's text editor: opening an edit of a box's text field ("inserttext"), the keys
// it takes (characters, Backspace, Delete, arrows, Home, End, Return; Shift with the
// arrows, Home and End selects), a selection that typing replaces, and ending an
// edit, which commits at once through the box's "enter", unless the box itself set the
// edited text last (its cancel key puts the value's own text back, then ends the edit:
// reading that text back could change the value). The editor works on the text field's
// own text; it keeps only the edited box, a cursor, the selection's other end and who set
// the text last.
#include <algorithm>

#include "patch/patch.hpp"

namespace host {
namespace detail {
namespace {

bool continuation(const std::string &t, size_t i) {
  return i < t.size() && (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80;
}

size_t previous_char(const std::string &t, size_t i) {
  if (i == 0) return 0;
  --i;
  while (i > 0 && continuation(t, i)) --i;
  return i;
}

size_t next_char(const std::string &t, size_t i) {
  if (i >= t.size()) return t.size();
  ++i;
  while (continuation(t, i)) ++i;
  return i;
}

// The UTF-8 form of code point C; empty for what is not a character.
std::string utf8(int32_t c) {
  std::string out;
  const auto u = static_cast<uint32_t>(c);
  if (c < 0 || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return out;
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
  return out;
}

// The edited text changed: the view shows it at its next paint. This is the host's own
// repaint, not a request of the box, so the program's listener does not hear of it.
void mark(h_box *box) {
  mark_for_paint(box);
}

// Opens an edit of BOX in V with TEXT, ending any other edit the view or the text
// field is part of. False when BOX cannot be edited.
bool open_edit(View &v, h_box *box, const std::string &text) {
  View::Impl &im = *v.impl();
  h_textfield *tf = textfield_of(box);
  if (!tf) return false;
  if (im.edit && im.edit != box) v.end_edit();
  if (View *other = view_of(tf->editview); other && other != &v) other->end_edit();
  // Ending those edits ran their boxes' enter, which may have changed anything.
  tf = textfield_of(box);
  if (!tf || im.edit) return im.edit == box;
  im.edit = box;
  im.box_set_text = false;
  tf->editview = im.handle;
  tf->text = text;
  im.cursor = im.anchor = tf->text.size();
  mark(box);
  return true;
}

// Takes the selected text out of T, the cursor where it was: whether there was any.
bool erase_selection(View::Impl &im, std::string &t) {
  im.anchor = std::min(im.anchor, t.size());
  if (im.anchor == im.cursor) return false;
  const size_t from = std::min(im.anchor, im.cursor), to = std::max(im.anchor, im.cursor);
  t.erase(from, to - from);
  im.cursor = im.anchor = from;
  return true;
}

// Separators of the words a double click selects: blanks and the message separators.
bool separates(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == ',' || c == ';';
}

}  // namespace

void editor_select_word(View &v, size_t at) {
  View::Impl &im = *v.impl();
  h_textfield *tf = textfield_of(im.edit);
  if (!tf) return;
  const std::string &t = tf->text;
  at = std::min(at, t.size());
  // The character under the pointer: the one that starts at AT, or at the end the last.
  if (at == t.size() && at > 0) at = previous_char(t, at);
  while (at > 0 && continuation(t, at)) --at;
  if (t.empty()) return;
  const bool sep = separates(t[at]);
  size_t from = at, to = next_char(t, at);
  while (from > 0) {
    const size_t p = previous_char(t, from);
    if (separates(t[p]) != sep) break;
    from = p;
  }
  while (to < t.size() && separates(t[to]) == sep) to = next_char(t, to);
  im.anchor = from;
  im.cursor = to;
  mark(im.edit);
}

void editor_place_cursor(View &v, size_t at) {
  View::Impl &im = *v.impl();
  h_textfield *tf = textfield_of(im.edit);
  if (!tf) return;
  at = std::min(at, tf->text.size());
  while (at > 0 && continuation(tf->text, at)) --at;
  im.cursor = im.anchor = at;
  mark(im.edit);
}

void editor_insert(View &v, h_box *box, const char *text) {
  View::Impl &im = *v.impl();
  im.touch(box);
  const std::string given = text ? text : "";
  if (im.edit != box) {
    open_edit(v, box, given);
    return;
  }
  h_textfield *tf = textfield_of(box);
  if (!tf) return;
  im.cursor = std::min(im.cursor, tf->text.size());
  const bool replaced = erase_selection(im, tf->text);
  tf->text.insert(im.cursor, given);
  im.cursor += given.size();
  im.anchor = im.cursor;
  if (!given.empty() || replaced) im.box_set_text = false;
  mark(box);
}

void editor_key(View &v, int32_t keycode, int32_t mods, int32_t textchar) {
  View::Impl &im = *v.impl();
  h_textfield *tf = textfield_of(im.edit);
  if (!tf) return;
  std::string &t = tf->text;
  size_t &c = im.cursor;
  c = std::min(c, t.size());
  im.anchor = std::min(im.anchor, t.size());
  bool changed = false;  // typing, Backspace and Delete change the text; moving does not
  const bool extend = (mods & MOD_SHIFT) != 0;
  const size_t from = std::min(c, im.anchor), to = std::max(c, im.anchor);
  // A cursor key moves the cursor; with Shift the selection's other end stays. Without
  // Shift, Left and Right first close a selection at its start or its end.
  const auto move = [&](size_t where) {
    c = where;
    if (!extend) im.anchor = c;
  };
  switch (keycode) {
    case KEY_RETURN:
      v.end_edit();
      return;
    case KEY_BACKSPACE: {
      if ((changed = erase_selection(im, t))) break;
      const size_t p = previous_char(t, c);
      changed = p != c;
      t.erase(p, c - p);
      c = im.anchor = p;
      break;
    }
    case KEY_DELETE:
      if ((changed = erase_selection(im, t))) break;
      changed = c < t.size();
      t.erase(c, next_char(t, c) - c);
      break;
    case KEY_LEFTARROW:
      move(!extend && from != to ? from : previous_char(t, c));
      break;
    case KEY_RIGHTARROW:
      move(!extend && from != to ? to : next_char(t, c));
      break;
    case KEY_HOME:
      move(0);
      break;
    case KEY_END:
      move(t.size());
      break;
    default: {
      // Other named keys (Escape, Tab, up, down) do nothing in the editor; control
      // characters are not typed. A character typed replaces the selection.
      if (keycode < 0 || textchar < 0x20 || textchar == 0x7F) return;
      const std::string s = utf8(textchar);
      erase_selection(im, t);
      t.insert(c, s);
      c += s.size();
      im.anchor = c;
      changed = !s.empty();
      break;
    }
  }
  if (changed) im.box_set_text = false;
  mark(im.edit);
}

}  // namespace detail

void View::end_edit() {
  Impl &im = *impl_;
  if (!im.edit || im.ending) return;
  h_box *box = im.edit;
  const bool commit = !im.box_set_text;
  im.ending = true;
  im.edit = nullptr;
  im.cursor = im.anchor = 0;
  im.box_set_text = false;
  if (h_textfield *tf = detail::textfield_of(box); tf && tf->editview == im.handle)
    tf->editview = nullptr;
  detail::mark(box);
  // Ending an edit commits it: the box reads its text field's text back.
  if (h_method fn = detail::box_method(box, "enter"); fn && commit)
    reinterpret_cast<h_box_enter_method>(fn)(box);
  im.ending = false;
}

void View::commit(h_box *box, const std::string &text) {
  if (!detail::textfield_of(box)) return;
  impl_->touch(box);
  if (impl_->edit != box && !detail::open_edit(*this, box, text)) return;
  h_textfield *tf = detail::textfield_of(box);
  if (!tf || impl_->edit != box) return;
  tf->text = text;
  impl_->cursor = impl_->anchor = tf->text.size();
  impl_->box_set_text = false;  // pasted text commits
  end_edit();
}

h_box *View::editing() {
  return impl_->edit;
}

std::string View::editor_text() {
  h_textfield *tf = detail::textfield_of(impl_->edit);
  return tf ? tf->text : std::string();
}

size_t View::editor_cursor() {
  return impl_->edit ? impl_->cursor : 0;
}

size_t View::editor_anchor() {
  return impl_->edit ? impl_->anchor : 0;
}

}  // namespace host
