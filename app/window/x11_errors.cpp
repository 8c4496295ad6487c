// SDL wakes a thread that sleeps in SDL_WaitEvent by sending a client message to the
// window over a second X connection. The server may handle that message after the
// window's own connection has destroyed the window (it serves the two connections in
// any order, and a busy machine makes that likely at quit). The error comes back when
// SDL closes its second connection, and Xlib's default handler would then end the whole
// program, with status 1, over a message nobody needs any more. Only that error is
// dropped here.
#include "window/x11_errors.hpp"

#ifdef BOXHOST_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#endif

namespace boxhost {

#ifdef BOXHOST_HAVE_X11
namespace {

XErrorHandler previous_handler = nullptr;
bool installed = false;

int on_x_error(Display *display, XErrorEvent *error) {
  if (error->request_code == X_SendEvent && error->error_code == BadWindow) return 0;
  return previous_handler ? previous_handler(display, error) : 0;
}

}  // namespace

void tolerate_late_wakeups() {
  if (installed) return;
  installed = true;
  previous_handler = XSetErrorHandler(on_x_error);
}
#else
void tolerate_late_wakeups() {}
#endif

}  // namespace boxhost
