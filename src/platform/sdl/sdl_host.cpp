#include "platform/sdl/sdl_host.h"

#include <signal.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/cp437.h"
#include "platform/machine.h"
#include "platform/palette.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/utf8.h"

namespace kd::platform {

namespace {

constexpr Uint64 kFrameMs = 16;  // about 60 frames a second at most
constexpr Uint32 kIdleWaitMs = 10;

// SDL turns SIGINT and SIGTERM into a quit event; a hang-up (the terminal
// closed) must end the program just as cleanly instead of killing it.
volatile std::sig_atomic_t hung_up = 0;

void on_hangup(int) {
  hung_up = 1;
}

void catch_hangup() {
  struct sigaction sa {};
  sa.sa_handler = on_hangup;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGHUP, &sa, nullptr);
}

void end_if_hung_up() {
  if (hung_up != 0) throw ProgramExit("hung up");
}

// The largest whole scale that leaves room for the desktop's own furniture.
int scale_for_desktop() {
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 1;
  int by_width = (mode.w * 9 / 10) / kScreenWidth;
  int by_height = (mode.h * 85 / 100) / kScreenHeight;
  return std::max(1, std::min(by_width, by_height));
}

// Decodes the UTF-8 of a text event one character at a time.
std::vector<std::uint32_t> code_points(const char* s) {
  std::vector<std::uint32_t> out;
  const std::size_t n = std::strlen(s);
  for (std::size_t i = 0; i < n;) out.push_back(next_code_point(s, n, i));
  return out;
}

}  // namespace

std::unique_ptr<SdlHost> SdlHost::open(std::string* error) {
  // A desktop's window system only: without one SDL would fall back to an
  // invisible offscreen or console driver and the program would wait for
  // keys nobody can type. SDL_VIDEODRIVER still chooses, as SDL documents.
  if (std::getenv("SDL_VIDEODRIVER") == nullptr) {
#if defined(__APPLE__)
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "cocoa");
#elif defined(_WIN32)
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "windows");
#else
    std::string drivers;
    if (std::getenv("WAYLAND_DISPLAY") != nullptr) drivers += "wayland,";
    if (std::getenv("DISPLAY") != nullptr) drivers += "x11";
    if (drivers.empty()) {
      *error =
          "cannot open a window: no display (DISPLAY is not set); without a display run "
          "scripts headless with kolvaro-replay";
      return nullptr;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
#endif
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    *error = std::string("cannot open a window (") + SDL_GetError() +
             "); without a display run scripts headless with kolvaro-replay";
    return nullptr;
  }
  catch_hangup();
  std::unique_ptr<SdlHost> host(new SdlHost());
  const int scale = scale_for_desktop();
  host->window_ =
      SDL_CreateWindow("Kolvaro-Draw 1.0", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       kScreenWidth * scale, kScreenHeight * scale, SDL_WINDOW_RESIZABLE);
  if (host->window_ != nullptr) {
    host->renderer_ = SDL_CreateRenderer(host->window_, -1, 0);
  }
  if (host->renderer_ != nullptr) {
    host->texture_ = SDL_CreateTexture(host->renderer_, SDL_PIXELFORMAT_RGB888,
                                       SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
  }
  if (host->texture_ == nullptr) {
    *error = std::string("cannot open a window (") + SDL_GetError() +
             "); without a display run scripts headless with kolvaro-replay";
    return nullptr;
  }
  // Letterboxed, whole-pixel scaling at any window size; mouse events then
  // arrive in screen pixels 0..639 and 0..479.
  SDL_RenderSetLogicalSize(host->renderer_, kScreenWidth, kScreenHeight);
  SDL_RenderSetIntegerScale(host->renderer_, SDL_TRUE);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_StartTextInput();
  return host;
}

SdlHost::~SdlHost() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_Quit();
}

void SdlHost::start(Machine& m) {
  int wx = 0, wy = 0;
  SDL_GetMouseState(&wx, &wy);
  float lx = 0, ly = 0;
  SDL_RenderWindowToLogical(renderer_, wx, wy, &lx, &ly);
  m.mouse.host_move(static_cast<int>(lx), static_cast<int>(ly));
  present(m.fb);
}

void SdlHost::sync_cursor(const Machine& m) {
  int visible = m.mouse.was_reset() && m.mouse.pointer_visible() ? 1 : 0;
  if (visible != cursor_shown_) {
    SDL_ShowCursor(visible != 0 ? SDL_ENABLE : SDL_DISABLE);
    cursor_shown_ = visible;
  }
}

bool SdlHost::handle(Machine& m, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      throw ProgramExit("window closed");
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) throw ProgramExit("window closed");
      dirty_ = true;  // exposed or resized: draw again
      return false;
    case SDL_KEYDOWN: {
      const SDL_Keysym& k = e.key.keysym;
      // The host's own keys, taken before the program sees them.
      if (k.scancode == SDL_SCANCODE_RETURN && (k.mod & KMOD_ALT) != 0) {
        if (e.key.repeat == 0) {
          bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
          SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
          dirty_ = true;
        }
        return false;
      }
      if (k.scancode == SDL_SCANCODE_F12 || k.scancode == SDL_SCANCODE_PRINTSCREEN) {
        if (e.key.repeat == 0 && last_fb_ != nullptr && screenshot_) screenshot_(*last_fb_);
        return false;
      }
      KeyTranslation t = translate_key(k.scancode, static_cast<Uint16>(k.mod));
      pending_scan_.reset();
      skip_text_ = false;
      if (t.now) {
        m.keys.push(*t.now);
        skip_text_ = true;
        return true;
      }
      if (t.wait_for_text) pending_scan_ = t.scan;
      return false;
    }
    case SDL_TEXTINPUT: {
      if (skip_text_) {
        skip_text_ = false;
        return false;
      }
      bool any = false;
      for (std::uint32_t u : code_points(e.text.text)) {
        std::optional<std::uint8_t> ch = unicode_to_cp437(u);
        if (!ch) continue;
        std::uint8_t scan = pending_scan_.value_or(0);
        if (!pending_scan_) {
          std::optional<KeyStroke> us = keystroke_for_char(static_cast<char>(*ch));
          if (us) scan = us->scan;
        }
        m.keys.push(KeyStroke{*ch, scan});
        any = true;
      }
      pending_scan_.reset();
      return any;
    }
    case SDL_MOUSEMOTION:
      m.mouse.host_move(e.motion.x, e.motion.y);
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      std::uint16_t bit = e.button.button == SDL_BUTTON_LEFT     ? 1
                          : e.button.button == SDL_BUTTON_RIGHT  ? 2
                          : e.button.button == SDL_BUTTON_MIDDLE ? 4
                                                                 : 0;
      std::uint16_t bits = m.mouse.host_button_bits();
      bits = e.type == SDL_MOUSEBUTTONDOWN ? static_cast<std::uint16_t>(bits | bit)
                                           : static_cast<std::uint16_t>(bits & ~bit);
      m.mouse.host_move(e.button.x, e.button.y);
      m.mouse.host_buttons(bits);
      return bit != 0;
    }
    default:
      return false;
  }
}

void SdlHost::pump(Machine& m, PumpReason reason) {
  SDL_Event e;
  bool input = false;
  end_if_hung_up();
  SDL_PumpEvents();
  // Every mouse event must be seen by a read of the driver, as the script
  // host does it: a quick click, or a drag whose last move and release come
  // in one batch, would otherwise lose its corner. The key check leaves
  // mouse events queued; the mouse read takes events up to the first one.
  while (SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
    const bool mouse =
        e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP;
    if (mouse && reason == PumpReason::kKeyboard) break;
    SDL_PollEvent(&e);
    input = handle(m, e) || input;
    if (mouse && reason == PumpReason::kMouse) break;
  }
  sync_cursor(m);
  // An idle menu loop gives the processor away between its passes; the
  // keyboard check and the mouse read come in pairs, so one wait per pass.
  if (reason == PumpReason::kMouse && !input) {
    present(m.fb);
    if (SDL_WaitEventTimeout(&e, static_cast<int>(kIdleWaitMs)) != 0) {
      handle(m, e);
      sync_cursor(m);
    }
  }
}

void SdlHost::wait(Machine& m) {
  sync_cursor(m);
  while (true) {
    end_if_hung_up();
    present(m.fb);
    SDL_Event e;
    // Wake at least once a frame so a throttled picture still gets shown.
    if (SDL_WaitEventTimeout(&e, static_cast<int>(kFrameMs)) == 0) continue;
    bool input = handle(m, e);
    while (SDL_PollEvent(&e) != 0) input = handle(m, e) || input;
    sync_cursor(m);
    if (input) return;
  }
}

void SdlHost::present(const Framebuffer& fb) {
  last_fb_ = &fb;
  if (fb.generation() == shown_generation_ && !dirty_) return;
  const Uint64 now = SDL_GetTicks64();
  if (now - last_present_ms_ < kFrameMs && !dirty_) return;
  show(fb);
  last_present_ms_ = now;
}

void SdlHost::show(const Framebuffer& fb) {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
    for (int y = 0; y < kScreenHeight; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(pixels) +
                                            static_cast<std::ptrdiff_t>(y) * pitch);
      const std::uint8_t* src = fb.row(y);
      for (int x = 0; x < kScreenWidth; ++x) {
        const Rgb& c = kPalette[src[x]];
        row[x] = (Uint32{c.r} << 16) | (Uint32{c.g} << 8) | Uint32{c.b};
      }
    }
    SDL_UnlockTexture(texture_);
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
  shown_generation_ = fb.generation();
  dirty_ = false;
}

}  // namespace kd::platform
