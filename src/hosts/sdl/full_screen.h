#pragma once

#include <SDL.h>

namespace kd::platform {

// Alt+Enter. SDL's desktop full screen asks the window manager; on an X
// server without one nobody carries it out, yet SDL then believes the window
// has the display's size (the picture shows a magnified corner and stays so).
// There the window itself is moved over the whole display and back.
class FullScreen {
 public:
  void toggle(SDL_Window* window);
  bool on(SDL_Window* window) const;

 private:
  bool own_ = false;  // our own full screen is on
  int saved_x_ = 0, saved_y_ = 0, saved_w_ = 0, saved_h_ = 0;
};

// Whether the window is on an X server that has no window manager.
bool x11_without_window_manager(SDL_Window* window);

}  // namespace kd::platform
