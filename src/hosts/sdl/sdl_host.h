#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/sdl/full_screen.h"
#include "machine/host.h"
#include "machine/host_event.h"

namespace kd::platform {

// How the picture fills a window or screen that is not a whole multiple of
// 640 x 480: letterboxed at the largest whole factor, or that factor then a
// smooth step up to the largest size of the same aspect.
enum class Scaling { kInteger, kSharp };

// How the window first appears.
struct WindowOptions {
  int scale = 0;  // whole factor of 640 x 480; 0: the largest that fits the desktop
  bool full_screen = false;
  Scaling scaling = Scaling::kInteger;
  // The window's class (X11 WM_CLASS, Wayland app id), which the desktop
  // entry's StartupWMClass names; empty: SDL's choice, the executable's name.
  std::string window_class;
};

// The largest whole factor by which 640 x 480 fits width x height; at least 1.
int whole_scale(int width, int height);

// The real window: shows the framebuffer scaled by a whole factor, turns
// keys and the mouse into BIOS keystrokes and driver state.
class SdlHost : public Host {
 public:
  // Opens the window; nullptr and a reason when there is no display. A
  // scale too large for the desktop's usable area becomes the largest that
  // fits, and *note says so (else it is left empty).
  static std::unique_ptr<SdlHost> open(const WindowOptions& options, std::string* error,
                                       std::string* note);
  ~SdlHost() override;

  // Where the screenshot key's picture goes; the host itself writes no
  // files. The writer returns a short note the title shows for a moment.
  void on_screenshot(std::function<std::string(const Framebuffer&)> writer) {
    screenshot_ = std::move(writer);
  }
  // The window's icon, size x size pixels as 0xAARRGGBB.
  void set_icon(const std::vector<std::uint32_t>& argb, int size);
  // Puts the driver's pointer where the desktop's pointer is.
  void start(Machine& m) override;

  void pump(Machine& m, PumpReason reason) override;
  void wait(Machine& m) override;
  void present(const Framebuffer& fb) override;
  // While a lesson plays (sdl_play.cpp): the desktop's pointer is moved
  // where the played pointer goes, and the user's input is dropped.
  void idle(Machine& m, int wait_ms) override;
  void point_at(int x, int y) override;
  void set_status(const std::string& text) override;
  void note(const std::string& text) override { flash_title(text); }

 private:
  SdlHost() = default;
  // Takes every waiting SDL event into the queue.
  void poll();
  // Turns one SDL event into queued input, or handles it as the window's own.
  void take(const SDL_Event& e);
  void queue(const HostEvent& e);
  void queue_pointer(int x, int y);
  // The pointer where the desktop has it, when it is over the window.
  void queue_pointer_here();
  // Button input (sdl_buttons.cpp): presses and releases of these bits,
  // an SDL button event, and the real button state read back.
  void queue_button(HostEvent::Kind kind, std::uint16_t bits);
  void take_button(bool down, std::uint16_t bit, int x, int y);
  // Delivers a release the window never saw (the button let go over
  // another window) and a press SDL passes on as nothing after it.
  void check_buttons();
  // Delivers the queue's first event when the rule allows; true if it did.
  bool deliver_one(Machine& m, PumpReason reason);
  void flash_title(const std::string& note);
  void show(const Framebuffer& fb);
  // The sharp step's target at the largest whole factor of the output that
  // fits, or nullptr where a whole factor fills it exactly (or targets are
  // not supported: then the picture is letterboxed).
  SDL_Texture* sharp_target();
  void sync_cursor(const Machine& m);
  // Drops the input not yet delivered; the pointer is taken to be where m has it.
  void forget_input(const Machine& m);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  Scaling scaling_ = Scaling::kInteger;
  SDL_Texture* sharp_ = nullptr;
  int sharp_factor_ = 0;
  FullScreen full_screen_;
  std::uint64_t shown_generation_ = ~std::uint64_t{0};
  Uint64 last_present_ms_ = 0;
  bool dirty_ = true;
  const Framebuffer* last_fb_ = nullptr;
  // Input not yet delivered, in order; the pointer position it leaves.
  std::deque<HostEvent> queue_;
  int queued_x_ = 320, queued_y_ = 240;
  std::uint16_t held_ = 0;                    // the buttons the queue leaves down
  std::uint16_t stale_ = 0;                   // up, but down for SDL: their release was lost
  std::optional<std::uint8_t> pending_scan_;  // a key whose character comes as text
  bool skip_text_ = false;                    // the text of a key already delivered
  int cursor_shown_ = -1;
  Uint64 title_until_ms_ = 0;            // when a note in the title goes away; 0: none shown
  std::string status_;                   // shown in the title after the program's name
  int pointed_x_ = -1, pointed_y_ = -1;  // where point_at last put the desktop's pointer
  std::function<std::string(const Framebuffer&)> screenshot_;
};

}  // namespace kd::platform
