#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/host_event.h"
#include "platform/sdl/full_screen.h"

namespace kd::platform {

// How the window first appears.
struct WindowOptions {
  int scale = 0;  // whole factor of 640 x 480; 0: the largest that fits the desktop
  bool full_screen = false;
};

// The largest whole factor by which 640 x 480 fits width x height; at least 1.
int whole_scale(int width, int height);

// The real window: shows the framebuffer scaled by a whole factor, turns
// keys and the mouse into BIOS keystrokes and driver state.
class SdlHost : public Host {
 public:
  // Opens the window; nullptr and a reason when there is no display.
  static std::unique_ptr<SdlHost> open(const WindowOptions& options, std::string* error);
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

 private:
  SdlHost() = default;
  // Takes every waiting SDL event into the queue.
  void poll();
  // Turns one SDL event into queued input, or handles it as the window's own.
  void take(const SDL_Event& e);
  void queue(const HostEvent& e);
  void queue_pointer(int x, int y);
  // Delivers the queue's first event when the rule allows; true if it did.
  bool deliver_one(Machine& m, PumpReason reason);
  void flash_title(const std::string& note);
  void show(const Framebuffer& fb);
  void sync_cursor(const Machine& m);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  FullScreen full_screen_;
  std::uint64_t shown_generation_ = ~std::uint64_t{0};
  Uint64 last_present_ms_ = 0;
  bool dirty_ = true;
  const Framebuffer* last_fb_ = nullptr;
  // Input not yet delivered, in order; the pointer position it leaves.
  std::deque<HostEvent> queue_;
  int queued_x_ = 320, queued_y_ = 240;
  std::optional<std::uint8_t> pending_scan_;  // a key whose character comes as text
  bool skip_text_ = false;                    // the text of a key already delivered
  int cursor_shown_ = -1;
  Uint64 title_until_ms_ = 0;  // when a note in the title goes away; 0: none shown
  std::function<std::string(const Framebuffer&)> screenshot_;
};

}  // namespace kd::platform
