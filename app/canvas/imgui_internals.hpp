// The few things boxhost asks of Dear ImGui that its public interface does not offer,
// answered in one place (imgui_internals.cpp is the only file that includes ImGui's
// internal header, whose names change between ImGui's versions).
#pragma once

#include <imgui.h>

namespace boxhost::imgui {

// The area of the current window inside its scroll bars and decorations, in screen
// coordinates.
void current_inner_rect(ImVec2 &min, ImVec2 &max);

// Marks the next items as showing a mixed value (a check box of several selected boxes
// that differ) until pop_mixed_value().
void push_mixed_value();
void pop_mixed_value();

// The scroll position of the next window begun (-1 on an axis leaves it), clamped to
// what it can scroll in that very frame.
void set_next_scroll(ImVec2 scroll);

// Closes every open popup and menu but the modal dialogs.
void close_popups();

// Takes the keyboard and mouse from the item that holds them (an input field being
// edited), so that the program can change what the item shows.
void clear_active_item();

// Takes the keyboard from the text field being edited, if one is (any other item that
// holds the mouse keeps it).
void release_text_field();

// Makes Dear ImGui forget the editing state (cursor, selection and undo) of the text
// field that is not being edited any more. ImGui keeps that state for the field last
// edited and takes it up again when the field is edited next, whatever text the program
// has given the field meanwhile: an undo then replays edits of the old text into the new
// one, past its end. Called once a frame, before the fields are drawn, so that every
// edit starts from the text the field shows.
void forget_idle_text_state();

// Forgets the undo of the text field being edited, in its input callback, once the
// program has replaced the field's text (a history entry, a completion).
void clear_text_undo();

// How a splitter divides its space: between two rows (it drags up and down) or two
// columns (it drags left and right).
enum class Split { kRows, kColumns };

// A bar at AT, LENGTH long and THICKNESS across, that drags to share the space between
// FIRST and SECOND (above and below it, or left and right of it), neither falling under
// its minimum. It shows as a 1-pixel line in the border colour along its first edge (a
// filled rectangle on whole pixels: SDL's software renderer draws thin lines a pixel too
// thick along half their length); HOVER_EXTEND widens the area that takes the pointer.
void splitter(const char *id, Split split, ImVec2 at, float length, float thickness, float &first,
              float &second, float min_first, float min_second, float hover_extend);

}  // namespace boxhost::imgui
