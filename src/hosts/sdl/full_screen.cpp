/*
 * Switches an SDL window in and out of full screen. SDL's desktop full screen does the work unless
 * the window is on X11 with no window manager found; then the window is moved and sized to cover
 * its display. SDL's flags don't show that second state, so own_ records it, and the saved
 * position and size count only while it is set.
 */
#include "hosts/sdl/full_screen.h"

#include <SDL_syswm.h>

namespace kd::platform {

bool x11_without_window_manager(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo fails unless the caller has filled in the version.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  // SDL has loaded Xlib already; its functions are looked up rather than
  // linked, so the program needs no X library of its own.
  static void* xlib = SDL_LoadObject("libX11.so.6");
  if (xlib == nullptr) return false;
  using InternAtom = Atom (*)(Display*, const char*, Bool);
  using DefaultRoot = Window (*)(Display*);
  using GetProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                              unsigned long*, unsigned long*, unsigned char**);
  using Free = int (*)(void*);
  auto intern = reinterpret_cast<InternAtom>(SDL_LoadFunction(xlib, "XInternAtom"));
  auto root = reinterpret_cast<DefaultRoot>(SDL_LoadFunction(xlib, "XDefaultRootWindow"));
  auto get = reinterpret_cast<GetProperty>(SDL_LoadFunction(xlib, "XGetWindowProperty"));
  auto release = reinterpret_cast<Free>(SDL_LoadFunction(xlib, "XFree"));
  if (intern == nullptr || root == nullptr || get == nullptr || release == nullptr) return false;
  Display* display = info.info.x11.display;
  // A window manager of our time announces itself on the root window.
  const Atom check = intern(display, "_NET_SUPPORTING_WM_CHECK", True);
  // With only-if-exists True, None means no client has created this atom on the server.
  if (check == None) return true;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = get(display, root(display), check, 0, 1, False, AnyPropertyType, &type,
                         &format, &items, &after, &data);
  if (data != nullptr) release(data);
  // An absent property also returns Success, with type None and no items, so the count decides:
  // the atom outlives a manager that has quit.
  return status != Success || items == 0;
#else
  (void)window;
  return false;
#endif
}

bool FullScreen::on(SDL_Window* window) const {
  // SDL_WINDOW_FULLSCREEN_DESKTOP contains this bit, so one test covers both of SDL's modes.
  return own_ || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void FullScreen::toggle(SDL_Window* window) {
  if (own_) {
    SDL_SetWindowSize(window, saved_w_, saved_h_);
    SDL_SetWindowPosition(window, saved_x_, saved_y_);
    own_ = false;
    return;
  }
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0) {
    SDL_SetWindowFullscreen(window, 0);
    return;
  }
  if (!x11_without_window_manager(window)) {
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  SDL_Rect bounds;
  // On failure nothing has changed yet: the window stays as it was and own_ stays false.
  if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &bounds) != 0) return;
  SDL_GetWindowPosition(window, &saved_x_, &saved_y_);
  SDL_GetWindowSize(window, &saved_w_, &saved_h_);
  SDL_SetWindowPosition(window, bounds.x, bounds.y);
  SDL_SetWindowSize(window, bounds.w, bounds.h);
  own_ = true;
}

}  // namespace kd::platform
