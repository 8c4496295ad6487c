// The properties dialog: right-click, Properties (or a double-click in edit mode), a Tk
// window made through Pd's GUI calls from the box's attribute sheet, the same groups,
// order, labels and editors as the host program's inspector, then Pd's own settings.
// Apply and OK send the settings changed in the window back as one "dialog" message;
// the object takes them through the same paths as messages, as one step of Pd's undo.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pd_number.h"

namespace {

// The window, in Tcl. It shows groups of rows and sends
//   STUB dialog NAME COUNT VALUE... NAME COUNT VALUE...
// with the rows whose value changed since it opened or was last applied.
const char *const kDialogTcl = R"tcl(
namespace eval ::number_dialog {
    variable rows
    variable widget
}
proc ::number_dialog::word {text} {
    return [string map {\\ \\\\ ; \\; , \\, $ \\$} $text]
}
proc ::number_dialog::current {w name editor count choices} {
    set v ::number_dialog::v($w,$name)
    switch -- $editor {
        menu { return [lsearch -exact $choices [set $v]] }
        numbers {
            set out {}
            for {set k 0} {$k < $count} {incr k} { lappend out [string trim [set ${v}_$k]] }
            return [join $out " "]
        }
        default { return [string trim [set $v]] }
    }
}
proc ::number_dialog::show_colour {w name button} {
    lassign [set ::number_dialog::v($w,$name)] r g b
    set hex [format "#%02x%02x%02x" [expr {round($r * 255)}] [expr {round($g * 255)}] \
        [expr {round($b * 255)}]]
    $button configure -background $hex -activebackground $hex -text $hex \
        -foreground [expr {$r + $g + $b > 1.5 ? "black" : "white"}]
}
proc ::number_dialog::choose {w name button} {
    set v ::number_dialog::v($w,$name)
    lassign [set $v] r g b a
    set hex [format "#%02x%02x%02x" [expr {round($r * 255)}] [expr {round($g * 255)}] \
        [expr {round($b * 255)}]]
    set chosen [tk_chooseColor -initialcolor $hex -parent $w]
    if {$chosen eq ""} { return }
    scan $chosen "#%2x%2x%2x" r g b
    set $v [list [expr {$r / 255.0}] [expr {$g / 255.0}] [expr {$b / 255.0}] $a]
    ::number_dialog::show_colour $w $name $button
}
proc ::number_dialog::apply {w} {
    variable rows
    set message ""
    set kept {}
    foreach row $rows($w) {
        lassign $row name editor count choices none was
        set now [::number_dialog::current $w $name $editor $count $choices]
        if {$now ne $was} {
            if {$now eq "" && $none ne ""} { set words [list $none] } else {
                set words {}
                foreach word [regexp -all -inline {\S+} $now] {
                    lappend words [::number_dialog::word $word]
                }
            }
            append message " $name [llength $words] [join $words " "]"
        }
        lappend kept [list $name $editor $count $choices $none $now]
    }
    set rows($w) $kept
    if {$message ne ""} { pdsend "$::number_dialog::stub($w) dialog$message" }
}
proc ::number_dialog::close {w} {
    destroy $w
}
proc ::number_dialog::text {hex} {
    return [encoding convertfrom utf-8 [binary format H* $hex]]
}
# FIELDS: nine a row, each the hex of its UTF-8 text: category, name, label, editor,
# count, whole, choices (one a line), none, value. Rows of a category are together.
proc ::number_dialog::open {stub window title fields} {
    set groups {}
    set category ""
    set items {}
    foreach {c name label editor count whole choices none value} $fields {
        set c [::number_dialog::text $c]
        if {$c ne $category && $items ne {}} {
            lappend groups [list $category $items]
            set items {}
        }
        set category $c
        set row {}
        foreach field [list $name $label $editor $count $whole] {
            lappend row [::number_dialog::text $field]
        }
        lappend row [split [::number_dialog::text $choices] "\n"]
        lappend row [::number_dialog::text $none] [::number_dialog::text $value]
        lappend items $row
    }
    if {$items ne {}} { lappend groups [list $category $items] }
    ::number_dialog::build $stub $window $title $groups
}
proc ::number_dialog::build {stub window title groups} {
    variable rows
    variable widget
    destroy $window
    set w $window
    toplevel $w -class DialogWindow
    wm title $w $title
    wm group $w .
    wm resizable $w 0 0
    set ::number_dialog::stub($w) $stub
    set rows($w) {}
    set f [frame $w.f -padx 10 -pady 6]
    pack $f -side top -fill both
    # The groups in two columns of about as many rows, the first filled first.
    set total 0
    foreach group $groups { incr total [llength [lindex $group 1]] }
    set g 0
    set done 0
    set column 0
    foreach group $groups {
        lassign $group category items
        if {$column == 0 && $done > 0 && 2 * ($done + [llength $items]) > $total + 4} {
            set column 1
        }
        incr done [llength $items]
        if {![winfo exists $f.c$column]} {
            pack [frame $f.c$column] -side left -anchor n -fill y -padx 4
        }
        set lf [labelframe $f.c$column.g$g -text $category -padx 6 -pady 4]
        pack $lf -side top -fill x -pady 3
        grid columnconfigure $lf 0 -minsize 190
        incr g
        set i 0
        set r 0
        foreach item $items {
            lassign $item name label editor count whole choices none value
            set v ::number_dialog::v($w,$name)
            label $lf.l$i -text $label
            grid $lf.l$i -row $r -column 0 -sticky w -padx {0 10}
            set e $lf.e$i
            switch -- $editor {
                menu {
                    set $v [lindex $choices $value]
                    tk_optionMenu $e $v {*}$choices
                    $e configure -width 22
                }
                check { set $v $value; checkbutton $e -variable $v -onvalue 1 -offvalue 0 }
                colour {
                    set $v $value
                    button $e -width 8 -command [list ::number_dialog::choose $w $name $e]
                    ::number_dialog::show_colour $w $name $e
                }
                numbers {
                    frame $e
                    for {set k 0} {$k < $count} {incr k} {
                        set ${v}_$k [lindex $value $k]
                        entry $e.n$k -width [expr {$count > 1 ? 6 : 10}] -textvariable ${v}_$k
                        pack $e.n$k -side left
                    }
                }
                default {
                    set $v $value
                    entry $e -width 18 -textvariable $v
                    # What an empty field means, under it (beside it, the dialog
                    # grew wider than a small screen).
                    if {$none ne ""} {
                        label $lf.h$i -text "empty: $none" -foreground gray40
                        grid $lf.h$i -row [expr {$r + 1}] -column 1 -sticky nw
                    }
                }
            }
            grid $e -row $r -column 1 -sticky w -pady 1
            incr r [expr {[winfo exists $lf.h$i] ? 2 : 1}]
            set widget($w,$name) $e
            lappend rows($w) [list $name $editor $count $choices $none \
                [::number_dialog::current $w $name $editor $count $choices]]
            incr i
        }
    }
    set b [frame $w.buttons -pady 8]
    pack $b -side bottom -fill x
    button $b.cancel -text [_ "Cancel"] -command [list ::number_dialog::close $w]
    button $b.apply -text [_ "Apply"] -command [list ::number_dialog::apply $w]
    button $b.ok -text [_ "OK"] -default active \
        -command "[list ::number_dialog::apply $w]; [list ::number_dialog::close $w]"
    pack $b.cancel $b.apply $b.ok -side left -expand 1 -padx 10
    set widget($w,ok) $b.ok
    bind $w <KeyPress-Escape> [list ::number_dialog::close $w]
    bind $w <KeyPress-Return> [list $b.ok invoke]
    focus $w
}
)tcl";

// A text as the hex of its bytes: it reaches Tcl as it is, whatever it holds.
std::string hex(const std::string &text) {
  // High digit first, two digits a byte, so "é" in UTF-8 (bytes C3 A9) becomes "c3a9". An empty
  // text gives an empty string, which the Tcl side turns back into empty text.
  static const char digits[] = "0123456789abcdef";
  std::string out;
  // The loop variable has to be unsigned: where char is signed, a byte from 0x80 up would be
  // negative and index outside the digits.
  for (unsigned char c : text) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Indexed by nb_editor, whose values start at 1, so slot 0 only fills the gap. The words are the
// ones the Tcl switches in "current" and "build" compare with; "text" has no branch of its own
// there and takes the default one.
const char *const kEditors[] = {"", "menu", "check", "colour", "numbers", "text"};

// One row of the dialog with strings of its own, so that the box's settings and Pd's can stand in
// one list after the host half's rows have expired. Rows are filled by position in braces, so a
// change in the order of the members has to be made in add_pd_rows and properties too.
struct Row {
  std::string category, name, label, editor;
  int count = 1;
  int whole = 0;
  std::vector<std::string> choices;
  std::string none, value;
};

// Pd's own settings, after the box's.
void add_pd_rows(const t_numberobj *x, std::vector<Row> &rows) {
  // A null symbol, which is how an unset name is kept, shows as an empty field.
  const auto name = [](const t_symbol *s) { return s ? std::string(s->s_name) : std::string(); };
  // The order is that of the labelpos numbers and of kLabelPositions in external.cpp, because the
  // menu travels as an index: with labelpos 2 it shows "top", and a change to "bottom" comes back
  // as the number 3, which set_pd_setting takes as a position.
  static const char *const positions[] = {"left", "right", "top", "bottom"};
  // With an empty word for no value, a cleared field is sent with a count of 0 and no words;
  // set_pd_setting reads that as no name and clears it.
  rows.push_back({"Send and Receive", "send", "Send Name", "text", 1, 0, {}, "", name(x->send)});
  rows.push_back(
      {"Send and Receive", "receive", "Receive Name", "text", 1, 0, {}, "", name(x->receive)});
  rows.push_back({"Label", "label", "Label", "text", 1, 0, {}, "", name(x->label)});
  rows.push_back({"Label",
                  "labelpos",
                  "Label Position",
                  "menu",
                  1,
                  0,
                  {positions, positions + 4},
                  "",
                  std::to_string(x->labelpos)});
}

// The rows as the dialog's FIELDS.
std::vector<std::string> fields_of(const std::vector<Row> &rows) {
  std::vector<std::string> fields;
  for (const Row &r : rows) {
    std::string choices;
    // One string for the whole menu, the labels separated by newlines as the Tcl side splits them:
    // "left" and "right" become "left\nright". A label therefore must not hold a newline itself.
    for (const std::string &c : r.choices) choices += (choices.empty() ? "" : "\n") + c;
    // Nine fields are pushed for each row, empty ones included, in the order of the foreach in
    // "open". That loop tells rows apart by position alone, so a field left out would shift all
    // that follow.
    for (const std::string *f : {&r.category, &r.name, &r.label, &r.editor})
      fields.push_back(hex(*f));
    fields.push_back(hex(std::to_string(r.count)));
    fields.push_back(hex(std::to_string(r.whole)));
    fields.push_back(hex(choices));
    fields.push_back(hex(r.none));
    fields.push_back(hex(r.value));
  }
  return fields;
}

// The window's Tk path, made from the object's address: each living object has its own, and it can
// be worked out again later without being stored. The leading dot makes it a child of the main
// window, and the name starts in lower case as Tk requires.
std::string window_of(const t_numberobj *x) {
  char name[48];
  std::snprintf(name, sizeof name, ".nbprops%lx", reinterpret_cast<unsigned long>(x));
  return name;
}

void properties(t_gobj *z, t_glist *) {
  // The cast relies on the Pd object being the first member of t_numberobj, so that both pointers
  // have the same address.
  auto *x = reinterpret_cast<t_numberobj *>(z);
  const nb_row *sheet = nullptr;
  // The rows stay valid only until the next call into the host half, so the loop below copies
  // every text before anything else is asked of it.
  const int n = number_host->box_sheet(x->box, &sheet);
  std::vector<Row> rows;
  for (int i = 0; i < n; ++i) {
    const nb_row &r = sheet[i];
    // An editor number outside 1 to 5 is shown as a plain text field rather than read past the
    // table. A null word for no value becomes empty, since a std::string cannot be made from a
    // null pointer; the other texts must not be null.
    Row row{r.category, r.name,  r.label, kEditors[r.editor >= 1 && r.editor <= 5 ? r.editor : 5],
            r.count,    r.whole, {},      r.none ? r.none : "",
            r.value};
    for (int k = 0; k < r.nchoices; ++k) row.choices.emplace_back(r.choices[k]);
    rows.push_back(std::move(row));
  }
  add_pd_rows(x, rows);
  // The procedures have to be defined in the GUI before the call to "open" below. They are sent
  // again at each opening, which leaves other open dialogs intact: "variable" without a value
  // keeps what the arrays hold.
  sys_gui(kDialogTcl);
  // Tells number_free that there may be a stub and a window to remove.
  x->dialog_open = 1;
  const std::string title = std::string(x->classname->s_name) + " Properties";
  const std::string window = window_of(x);
  const std::vector<std::string> fields = fields_of(rows);
  std::vector<const char *> words;
  // These pointers lead into the strings of "fields", which must stay alive and unchanged until
  // the call below has used them.
  for (const std::string &f : fields) words.push_back(f.c_str());
  // Pd puts the stub's name before these arguments, as the first parameter of "open", and passes
  // what the window sends to the stub on to this object. X is also the key by which
  // number_dialog_free finds the stub. "S" takes two arguments, a count and an array of strings,
  // and makes one Tcl list of them.
  pdgui_stub_vnew(&x->ob.ob_pd, "::number_dialog::open", x, "s s S", window.c_str(), title.c_str(),
                  static_cast<int>(words.size()), words.data());
}

// Where X is in its canvas's list of objects, as Pd's undo names an object.
int index_in(t_glist *glist, const t_gobj *y) {
  int n = 0;
  // Counts from 0, so the third object gives 2; an object that is not in the list gives the list's
  // length.
  for (t_gobj *g = glist->gl_list; g && g != y; g = g->g_next) ++n;
  return n;
}

// "dialog NAME COUNT VALUE... ...": the settings changed in the window.
void dialog(t_numberobj *x, t_symbol *, int argc, t_atom *argv) {
  // Set with the first valid group, so that a message with several settings is undone in one step.
  bool undo_set = false;
  for (int i = 0; i + 1 < argc;) {
    // A malformed group ends the loop, because without a sound count the start of the next group
    // is unknown. Settings already applied stay.
    if (argv[i].a_type != A_SYMBOL || argv[i + 1].a_type != A_FLOAT) break;
    const t_float count = argv[i + 1].a_w.w_float;
    // Written as a negated range so that a NaN fails too. The limit is the atoms left after the
    // name and the count: in "labelpos 1 2 receive 1 in" (6 atoms) the second group starts at 3
    // and may have at most 6 - 3 - 2 = 1 value.
    if (!(count >= 0 && count <= argc - i - 2)) break;
    const int n = static_cast<int>(count);
    if (!undo_set && x->glist) {
      t_canvas *canvas = x->glist;
      // Has to come before the first setting is applied, since it records the object as it stands
      // now, the state that undo returns to.
      canvas_undo_add(canvas, UNDO_APPLY, "props",
                      canvas_undo_set_apply(canvas, index_in(canvas, &x->ob.te_g)));
      undo_set = true;
    }
    // A value that does not fit is reported on the console, and the loop goes on with the next
    // setting.
    number_apply_setting(x, argv[i].a_w.w_symbol, n, argv + i + 2);
    i += 2 + n;
  }
  // No group was recorded for undo, so there is nothing to redraw or to mark as edited.
  if (!undo_set) return;
  // Once for all the settings, after the last is in place.
  number_gui_refresh(x);
  if (x->glist) canvas_dirty(x->glist, 1);
}

}  // namespace

void number_dialog_setup(t_class *c) {
  class_setpropertiesfn(c, properties);
  // The selector is the word that "apply" sends. Without this method the message would fall
  // through to number_anything and be tried as a setting of the box.
  class_addmethod(c, pd_fn<t_method>(dialog), gensym("dialog"), A_GIMME, 0);
}

void number_dialog_open(t_numberobj *x) {
  properties(&x->ob.te_g, x->glist);
}

void number_dialog_free(t_numberobj *x) {
  // The stub goes first, so that nothing the window still sends can reach the object while it is
  // being freed.
  pdgui_stub_deleteforkey(x);
  // Tk ignores a destroy for a window that no longer exists, so this also holds when the user has
  // already closed the dialog.
  pdgui_vmess("destroy", "s", window_of(x).c_str());
}
