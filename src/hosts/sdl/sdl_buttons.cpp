// Buttons released where the window could not see it: over another window
// after the focus went elsewhere (the window manager, or a window that
// takes the focus) and SDL let go of the pointer. Such a release never
// arrives; the host learns of it from the real button state when the
// pointer or the focus comes back, or as the pointer moves.

#include "hosts/sdl/sdl_host.h"

namespace kd::platform {

namespace {

// The program's button bits (left 1, right 2, middle 4) of an SDL mask.
std::uint16_t button_bits(Uint32 mask) {
  return static_cast<std::uint16_t>(((mask & SDL_BUTTON_LMASK) != 0 ? 1 : 0) |
                                    ((mask & SDL_BUTTON_RMASK) != 0 ? 2 : 0) |
                                    ((mask & SDL_BUTTON_MMASK) != 0 ? 4 : 0));
}

}  // namespace

void SdlHost::queue_button(HostEvent::Kind kind, std::uint16_t bits) {
  for (std::uint16_t bit = 1; bit <= 4; bit = static_cast<std::uint16_t>(bit << 1)) {
    if ((bits & bit) == 0) continue;
    HostEvent b;
    b.kind = kind;
    b.button = bit;
    queue(b);
  }
  held_ =
      static_cast<std::uint16_t>(kind == HostEvent::Kind::kPress ? held_ | bits : held_ & ~bits);
}

void SdlHost::take_button(bool down, std::uint16_t bit, int x, int y) {
  queue_pointer(x, y);
  if (down) {
    stale_ = static_cast<std::uint16_t>(stale_ & ~bit);
    queue_button(HostEvent::Kind::kPress, bit);
    return;
  }
  if ((stale_ & bit) != 0) {
    // SDL kept the lost release's button down, so it passed this press on
    // as nothing: the click came and went between two looks.
    stale_ = static_cast<std::uint16_t>(stale_ & ~bit);
    queue_button(HostEvent::Kind::kPress, bit);
  }
  if ((held_ & bit) != 0) queue_button(HostEvent::Kind::kRelease, bit);
}

void SdlHost::check_buttons() {
  if (held_ == 0 && stale_ == 0) return;
  std::uint16_t real = button_bits(SDL_GetGlobalMouseState(nullptr, nullptr));
  auto lost = static_cast<std::uint16_t>(held_ & ~real);
  if (lost != 0) {
    // A release the server sent before it answered is read now, and is not
    // lost: SDL then has the button up and its event comes in turn.
    SDL_PumpEvents();
    real = button_bits(SDL_GetGlobalMouseState(nullptr, nullptr));
    lost &= static_cast<std::uint16_t>(~real & button_bits(SDL_GetMouseState(nullptr, nullptr)));
  }
  // The pointer's press of a lost release's button: SDL passes none on.
  const auto pressed = static_cast<std::uint16_t>(stale_ & real & ~lost);
  if (lost == 0 && pressed == 0) return;
  // Delivered where the pointer is now, as every button is: on the window's
  // edge where it came back in, or where it was last seen.
  queue_pointer_here();
  queue_button(HostEvent::Kind::kRelease, lost);
  stale_ = static_cast<std::uint16_t>((stale_ | lost) & ~pressed);
  queue_button(HostEvent::Kind::kPress, pressed);
}

}  // namespace kd::platform
