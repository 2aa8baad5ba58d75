#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/host.h"

namespace kd::platform {

// The real window: shows the framebuffer scaled by a whole factor, turns
// keys and the mouse into BIOS keystrokes and driver state.
class SdlHost : public Host {
 public:
  // Opens the window; nullptr and a reason when there is no display.
  static std::unique_ptr<SdlHost> open(std::string* error);
  ~SdlHost() override;

  // Where the screenshot key's picture goes; the host itself writes no files.
  void on_screenshot(std::function<void(const Framebuffer&)> writer) {
    screenshot_ = std::move(writer);
  }
  // Puts the driver's pointer where the desktop's pointer is.
  void start(Machine& m) override;

  void pump(Machine& m, PumpReason reason) override;
  void wait(Machine& m) override;
  void present(const Framebuffer& fb) override;

 private:
  SdlHost() = default;
  // Handles one event; true when it gave the program input.
  bool handle(Machine& m, const SDL_Event& e);
  void show(const Framebuffer& fb);
  void sync_cursor(const Machine& m);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::uint64_t shown_generation_ = ~std::uint64_t{0};
  Uint64 last_present_ms_ = 0;
  bool dirty_ = true;
  const Framebuffer* last_fb_ = nullptr;
  std::optional<std::uint8_t> pending_scan_;  // a key whose character comes as text
  bool skip_text_ = false;                    // the text of a key already delivered
  int cursor_shown_ = -1;
  std::function<void(const Framebuffer&)> screenshot_;
};

}  // namespace kd::platform
