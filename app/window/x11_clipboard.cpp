// Reading the clipboard of another program over an X connection of its own. SDL reads a
// selection only when its owner sends it in one piece; X11 programs send a large one (from
// about a megabyte, by what the X server takes in one request) in pieces, through the
// INCR protocol, and SDL then reads nothing at all. Here the clipboard is asked for as
// UTF-8 text (else as Latin-1 text) into a window of this connection, and read whole or
// piece by piece, each piece awaited for a bounded time.
#include "window/x11_clipboard.hpp"

#include <SDL.h>
#ifdef BOXHOST_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#endif

#include <chrono>

namespace boxhost {

#ifdef BOXHOST_HAVE_X11
namespace {

// How long the owner may take to answer, and to send each piece after the one before.
constexpr int kWaitMilliseconds = 3000;

// An X connection with a window of its own, closed with it.
struct Connection {
  Display *display = XOpenDisplay(nullptr);
  Window window = 0;
  Connection() {
    if (!display) return;
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    // The pieces of a large selection are announced as changes of the window's property.
    XSelectInput(display, window, PropertyChangeMask);
  }
  ~Connection() {
    if (!display) return;
    if (window) XDestroyWindow(display, window);
    XCloseDisplay(display);
  }
  Atom atom(const char *name) const { return XInternAtom(display, name, False); }

  // Waits for the next event of WINDOW for which WANTED answers true, up to
  // kWaitMilliseconds. False when none came.
  template <typename Wanted>
  bool wait_for(XEvent &event, Wanted wanted) {
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMilliseconds);
    for (;;) {
      while (XPending(display) > 0) {
        XNextEvent(display, &event);
        if (event.xany.window == window && wanted(event)) return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            until - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) return false;
      pollfd fd{ConnectionNumber(display), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(left));
    }
  }
};

// Reads and deletes the window's property PROPERTY: its type, and its bytes appended to
// TEXT. False when it cannot be read.
bool take_property(Connection &c, Atom property, Atom &type, std::string &text) {
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char *data = nullptr;
  // The length is in 32-bit units: all of it at once.
  if (XGetWindowProperty(c.display, c.window, property, 0, 0x1fffffff, True, AnyPropertyType, &type,
                         &format, &items, &after, &data) != Success)
    return false;
  if (data) {
    const size_t unit = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
    if (type != c.atom("INCR")) text.append(reinterpret_cast<const char *>(data), items * unit);
    XFree(data);
  }
  return true;
}

// The window that owns the clipboard, or None.
Window clipboard_owner() {
  Connection c;
  return c.display ? XGetSelectionOwner(c.display, c.atom("CLIPBOARD")) : None;
}

// Whether windows A and B belong to one X client. The server gives each client a range of
// ids that differ only in their low bits (21 of them, fewer when it serves more than 256
// clients); SDL serves its copies from a window of its own made beside the main one.
bool one_client(Window a, Window b) {
  return (a ^ b) < (Window{1} << 18);
}

bool read_x11_clipboard(std::string &text, std::string &error) {
  text.clear();
  Connection c;
  if (!c.display) {
    error = "cannot reach the X display";
    return false;
  }
  const Atom clipboard = c.atom("CLIPBOARD"), property = c.atom("BOXHOST_PASTE");
  if (XGetSelectionOwner(c.display, clipboard) == None) return true;
  Atom type = None;
  bool answered = false;
  for (Atom target : {c.atom("UTF8_STRING"), XA_STRING}) {
    XConvertSelection(c.display, clipboard, target, property, c.window, CurrentTime);
    XEvent e;
    if (!c.wait_for(e, [](const XEvent &ev) { return ev.type == SelectionNotify; })) {
      error = "the program that holds the clipboard did not send it";
      return false;
    }
    if (e.xselection.property == None) continue;  // not in this form
    if (!take_property(c, property, type, text)) {
      error = "the clipboard could not be read";
      return false;
    }
    answered = true;
    break;
  }
  if (!answered) {
    error = "the clipboard holds no text";
    return false;
  }
  if (type != c.atom("INCR")) return true;
  // In pieces: deleting the property (done as it was read) asks for each next one, and an
  // empty piece ends the text.
  for (;;) {
    XEvent e;
    const bool came = c.wait_for(e, [&](const XEvent &ev) {
      return ev.type == PropertyNotify && ev.xproperty.atom == property &&
             ev.xproperty.state == PropertyNewValue;
    });
    if (!came) {
      error = "the program that holds the clipboard stopped sending it after " +
              std::to_string(text.size()) + " bytes";
      return false;
    }
    const size_t before = text.size();
    if (!take_property(c, property, type, text)) {
      error = "the clipboard could not be read";
      return false;
    }
    if (text.size() == before) return true;
    if (text.size() > kMaxClipboardBytes) {
      error = "the clipboard holds more than the limit of " +
              std::to_string(kMaxClipboardBytes >> 30) + " GiB";
      text.clear();
      return false;
    }
  }
}

// The X id of WINDOW, or None when it is not an X11 window.
Window x11_window(SDL_Window *window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return None;
  return info.info.x11.window;
}

}  // namespace
#endif

bool read_clipboard(SDL_Window *window, std::string &text, std::string &error) {
#ifdef BOXHOST_HAVE_X11
  // Another program's clipboard is read here: SDL reads only what is sent in one piece,
  // and a request of its own that it gave up can keep the owner from answering this one.
  // The window's own copy can only come from SDL, which serves it.
  if (const Window own = x11_window(window); own != None) {
    const Window owner = clipboard_owner();
    if (owner != None && !one_client(owner, own)) return read_x11_clipboard(text, error);
  }
#endif
  char *clip = SDL_GetClipboardText();
  text = clip ? clip : "";
  SDL_free(clip);
  return true;
}

bool clipboard_may_hold_text(SDL_Window *window) {
  if (SDL_HasClipboardText()) return true;
#ifdef BOXHOST_HAVE_X11
  static uint64_t asked = 0;
  static bool held = false;
  const uint64_t now = SDL_GetTicks64();
  if (asked == 0 || now - asked >= 500) {
    held = x11_window(window) != None && clipboard_owner() != None;
    asked = now;
  }
  return held;
#else
  return false;
#endif
}

}  // namespace boxhost
