# A test aid that Pd's GUI loads from the GUI test's search path (never installed).
# Every 200 ms it writes, for each patch window shown, the window's file name and where
# the canvas's point (0, 0) lies on the screen, one window a line, to the file named by
# NUMBER_PD_GUI_REPORT: the test then clicks on boxes it knows by their patch
# coordinates. An open properties dialog's widgets are reported too.
if {[info exists ::env(NUMBER_PD_GUI_REPORT)]} {
    proc ::number_gui_test_report {} {
        set lines {}
        foreach w [winfo children .] {
            if {[winfo class $w] ne "PatchWindow" || ![winfo ismapped $w]} {continue}
            set c [tkcanvas_name $w]
            set x [expr {[winfo rootx $c] - int([$c canvasx 0])}]
            set y [expr {[winfo rooty $c] - int([$c canvasy 0])}]
            lappend lines "[lindex [wm title $w] 0] $x $y"
        }
        # The properties dialog's widgets by setting ("dialog format X Y", the middle of
        # the widget on the screen), and the entries of a menu it has posted.
        if {[array exists ::number_dialog::widget]} {
            foreach key [array names ::number_dialog::widget] {
                lassign [split $key ,] w name
                set e $::number_dialog::widget($key)
                if {![winfo exists $e] || ![winfo ismapped $e]} {continue}
                set x [expr {[winfo rootx $e] + [winfo width $e] / 2}]
                set y [expr {[winfo rooty $e] + [winfo height $e] / 2}]
                lappend lines "dialog $name $x $y"
                if {[winfo exists $e.menu] && [winfo ismapped $e.menu]} {
                    for {set i 0} {$i <= [$e.menu index end]} {incr i} {
                        set my [expr {[winfo rooty $e.menu] + [$e.menu yposition $i] + 8}]
                        lappend lines "menu $name $i [expr {[winfo rootx $e.menu] + 20}] $my"
                    }
                }
            }
        }
        set file $::env(NUMBER_PD_GUI_REPORT)
        set out [open $file.tmp w]
        puts $out [join $lines "\n"]
        close $out
        file rename -force $file.tmp $file
        after 200 ::number_gui_test_report
    }
    after 200 ::number_gui_test_report
}
