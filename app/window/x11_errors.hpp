// A guard against one X11 race of SDL's event loop; see x11_errors.cpp.
#pragma once

namespace boxhost {

// Called before SDL's video starts, so that SDL keeps this handler as the one it
// restores when its video ends (and closes its connections). An X error that only
// says SDL's wake-up message reached a window that is already gone is dropped; every
// other error goes to the handler that was in place (Xlib's own ends the program).
// Does nothing where boxhost is built without Xlib.
void tolerate_late_wakeups();

}  // namespace boxhost
