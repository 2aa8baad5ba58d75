#include "hosts/sdl/sdl_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hosts/sdl/sdl_keys.h"
#include "machine/history_step.h"
#include "machine/machine.h"
#include "machine/palette.h"
#include "os/signals.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace kd::platform {

namespace {

constexpr Uint64 kFrameMs = 16;  // about 60 frames a second at most
constexpr Uint32 kIdleWaitMs = 10;

// SDL turns SIGINT and SIGTERM into a quit event; a hang-up (the terminal
// closed) must end the program just as cleanly instead of killing it.
void end_if_hung_up() {
  if (os::hung_up()) throw ProgramExit("hung up");
}

constexpr Uint64 kTitleNoteMs = 4000;
constexpr char kTitle[] = "Kolvaro-Draw 1.0";
// Room for a title bar and the desktop's own furniture beyond the usable area.
constexpr int kDecorationHeight = 40;
// Beyond this many events not yet delivered, moves are dropped (the newest
// position is kept); keys and buttons are never dropped.
constexpr std::size_t kQueueLimit = 1 << 16;

// The largest whole scale whose window, with a title bar, fits the usable
// area of the desktop (2 on 1920 x 1080), and that area.
int scale_for_desktop(SDL_Rect* usable) {
  if (SDL_GetDisplayUsableBounds(0, usable) != 0) return 1;
  return whole_scale(usable->w, usable->h - kDecorationHeight);
}

// Decodes the UTF-8 of a text event one character at a time.
std::vector<std::uint32_t> code_points(const char* s) {
  std::vector<std::uint32_t> out;
  const std::size_t n = std::strlen(s);
  for (std::size_t i = 0; i < n;) out.push_back(next_code_point(s, n, i));
  return out;
}

// Ctrl+Z back, Ctrl+Y and Ctrl+Shift+Z forward, by the keys' labels in the
// desktop's layout, as every editor has them.
std::optional<HistoryStep::Direction> history_key(const SDL_Keysym& k) {
  if ((k.mod & KMOD_CTRL) == 0 || (k.mod & (KMOD_ALT | KMOD_GUI)) != 0) return std::nullopt;
  const bool shift = (k.mod & KMOD_SHIFT) != 0;
  if (k.sym == SDLK_z)
    return shift ? HistoryStep::Direction::kForward : HistoryStep::Direction::kBack;
  if (k.sym == SDLK_y && !shift) return HistoryStep::Direction::kForward;
  return std::nullopt;
}

}  // namespace

int whole_scale(int width, int height) {
  return std::max(1, std::min(width / kScreenWidth, height / kScreenHeight));
}

std::unique_ptr<SdlHost> SdlHost::open(const WindowOptions& options, std::string* error,
                                       std::string* note) {
  note->clear();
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
  // SDL reads the class from these when it makes the window; the user's own
  // setting still wins.
  if (!options.window_class.empty()) {
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", options.window_class.c_str(), 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", options.window_class.c_str(), 0);
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    *error = std::string("cannot open a window (") + SDL_GetError() +
             "); without a display run scripts headless with kolvaro-replay";
    return nullptr;
  }
  os::catch_hang_up();
  std::unique_ptr<SdlHost> host(new SdlHost());
  host->scaling_ = options.scaling;
  SDL_Rect usable{};
  const int fitting = scale_for_desktop(&usable);
  int scale = options.scale > 0 ? options.scale : fitting;
  if (scale > fitting) {
    // A window larger than the desktop would stand partly off it, the
    // readout bar hidden.
    *note = "a window of " + std::to_string(scale) + " x 640 x 480 does not fit the desktop (" +
            std::to_string(usable.w) + " x " + std::to_string(usable.h) + " usable); scale " +
            std::to_string(fitting) + " instead";
    scale = fitting;
  }
  // High-DPI aware: the window is sized in the desktop's points, the picture
  // drawn in its real pixels.
  host->window_ =
      SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * scale,
                       kScreenHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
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
  // Mouse events arrive in screen pixels 0..639 and 0..479 at any window
  // size. Whole-pixel scaling letterboxes; sharp scaling fills the largest
  // rectangle of the screen's aspect, its whole factor drawn first.
  SDL_RenderSetLogicalSize(host->renderer_, kScreenWidth, kScreenHeight);
  SDL_RenderSetIntegerScale(host->renderer_,
                            options.scaling == Scaling::kInteger ? SDL_TRUE : SDL_FALSE);
  SDL_SetTextureScaleMode(host->texture_, SDL_ScaleModeNearest);
  // Smaller, the menu would be cut off.
  SDL_SetWindowMinimumSize(host->window_, kScreenWidth, kScreenHeight);
  if (options.full_screen) host->full_screen_.toggle(host->window_);
  SDL_StartTextInput();
  return host;
}

SdlHost::~SdlHost() {
  if (sharp_ != nullptr) SDL_DestroyTexture(sharp_);
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_Quit();
}

void SdlHost::set_icon(const std::vector<std::uint32_t>& argb, int size) {
  if (size <= 0 || argb.size() != static_cast<std::size_t>(size) * size) return;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint32_t*>(argb.data()), size, size, 32, size * 4, SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
}

void SdlHost::start(Machine& m) {
  // The desktop's pointer becomes the program's first input, delivered as
  // any other, so a recording sees it.
  queue_pointer_here();
  present(m.fb);
}

void SdlHost::sync_cursor(const Machine& m) {
  int visible = m.mouse.was_reset() && m.mouse.pointer_visible() ? 1 : 0;
  if (visible != cursor_shown_) {
    SDL_ShowCursor(visible != 0 ? SDL_ENABLE : SDL_DISABLE);
    cursor_shown_ = visible;
  }
}

void SdlHost::flash_title(const std::string& note) {
  SDL_SetWindowTitle(window_, (std::string(kTitle) + " - " + note).c_str());
  title_until_ms_ = std::max<Uint64>(SDL_GetTicks64() + kTitleNoteMs, 1);
}

void SdlHost::set_status(const std::string& text) {
  status_ = text.empty() ? "" : " - " + text;
  if (title_until_ms_ == 0) SDL_SetWindowTitle(window_, (kTitle + status_).c_str());
}

void SdlHost::queue(const HostEvent& e) {
  if (e.kind == HostEvent::Kind::kMove && !queue_.empty() &&
      queue_.back().kind == HostEvent::Kind::kMove) {
    // Nobody has seen the earlier position: only the newest counts.
    queue_.back() = e;
  } else if (e.kind != HostEvent::Kind::kMove || queue_.size() < kQueueLimit) {
    queue_.push_back(e);
  }
  if (e.kind == HostEvent::Kind::kMove) {
    queued_x_ = e.x;
    queued_y_ = e.y;
  }
}

void SdlHost::queue_pointer(int x, int y) {
  if (x == queued_x_ && y == queued_y_) return;
  HostEvent e;
  e.kind = HostEvent::Kind::kMove;
  e.x = x;
  e.y = y;
  queue(e);
}

void SdlHost::queue_pointer_here() {
  if (SDL_GetMouseFocus() != window_) return;
  int wx = 0, wy = 0;
  SDL_GetMouseState(&wx, &wy);
  float lx = 0, ly = 0;
  SDL_RenderWindowToLogical(renderer_, wx, wy, &lx, &ly);
  queue_pointer(static_cast<int>(lx), static_cast<int>(ly));
}

void SdlHost::take(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      throw ProgramExit("window closed");
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) throw ProgramExit("window closed");
      // The pointer or the focus back: a button may have been let go meanwhile.
      if (e.window.event == SDL_WINDOWEVENT_ENTER ||
          e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        check_buttons();
      }
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !full_screen_.on(window_) &&
          (e.window.data1 < kScreenWidth || e.window.data2 < kScreenHeight)) {
        // Without a window manager nobody holds the minimum size: we do.
        SDL_SetWindowSize(window_, std::max(e.window.data1, kScreenWidth),
                          std::max(e.window.data2, kScreenHeight));
      }
      dirty_ = true;  // exposed or resized: draw again
      return;
    case SDL_KEYDOWN: {
      const SDL_Keysym& k = e.key.keysym;
      // The window's own keys, taken before the program sees them.
      if (k.scancode == SDL_SCANCODE_RETURN && (k.mod & KMOD_ALT) != 0) {
        if (e.key.repeat == 0) full_screen_.toggle(window_);
        dirty_ = true;
        return;
      }
      if (k.scancode == SDL_SCANCODE_F12 || k.scancode == SDL_SCANCODE_PRINTSCREEN) {
        if (e.key.repeat == 0 && last_fb_ != nullptr && screenshot_) {
          flash_title(screenshot_(*last_fb_));
        }
        return;
      }
      if (std::optional<HistoryStep::Direction> step = history_key(k)) {
        // Back and forward through the session: the history above takes it.
        if (e.key.repeat == 0) throw HistoryStep(*step);
        return;
      }
      KeyTranslation t = translate_key(k.scancode, static_cast<Uint16>(k.mod));
      pending_scan_.reset();
      skip_text_ = false;
      if (t.now) {
        queue(HostEvent{HostEvent::Kind::kKey, *t.now, 0, 0, 0});
        skip_text_ = true;
        return;
      }
      if (t.wait_for_text) pending_scan_ = t.scan;
      return;
    }
    case SDL_TEXTINPUT: {
      if (skip_text_) {
        skip_text_ = false;
        return;
      }
      for (std::uint32_t u : code_points(e.text.text)) {
        std::optional<std::uint8_t> ch = unicode_to_cp437(u);
        if (!ch) continue;
        std::uint8_t scan = pending_scan_.value_or(0);
        if (!pending_scan_) {
          std::optional<KeyStroke> us = keystroke_for_char(static_cast<char>(*ch));
          if (us) scan = us->scan;
        }
        queue(HostEvent{HostEvent::Kind::kKey, KeyStroke{*ch, scan}, 0, 0, 0});
      }
      pending_scan_.reset();
      return;
    }
    case SDL_MOUSEMOTION:
      queue_pointer(e.motion.x, e.motion.y);
      if (held_ != 0) check_buttons();
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      std::uint16_t bit = e.button.button == SDL_BUTTON_LEFT     ? 1
                          : e.button.button == SDL_BUTTON_RIGHT  ? 2
                          : e.button.button == SDL_BUTTON_MIDDLE ? 4
                                                                 : 0;
      if (bit != 0) take_button(e.type == SDL_MOUSEBUTTONDOWN, bit, e.button.x, e.button.y);
      return;
    }
    default:
      return;
  }
}

void SdlHost::poll() {
  if (title_until_ms_ != 0 && SDL_GetTicks64() >= title_until_ms_) {
    SDL_SetWindowTitle(window_, (kTitle + status_).c_str());
    title_until_ms_ = 0;
  }
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) take(e);
  // A button whose release was lost is pressed again without an event.
  if (stale_ != 0) check_buttons();
}

bool SdlHost::deliver_one(Machine& m, PumpReason reason) {
  if (queue_.empty() || !deliverable(queue_.front(), reason, m.mouse)) return false;
  deliver(m, queue_.front());
  queue_.pop_front();
  return true;
}

void SdlHost::pump(Machine& m, PumpReason reason) {
  // One event a pump, by the rule the script host follows: what a session
  // in the window does, a script can do again.
  end_if_hung_up();
  poll();
  const bool delivered = deliver_one(m, reason);
  sync_cursor(m);
  // An idle menu loop gives the processor away between its passes; the
  // keyboard check and the mouse read come in pairs, so one wait per pass.
  if (reason == PumpReason::kMouse && !delivered && queue_.empty()) {
    present(m.fb);
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(kIdleWaitMs)) != 0) {
      take(e);
      deliver_one(m, reason);
      sync_cursor(m);
    }
  }
}

void SdlHost::wait(Machine& m) {
  sync_cursor(m);
  while (true) {
    end_if_hung_up();
    poll();
    // A blocking read takes whatever comes first, as the script host does.
    if (deliver_one(m, PumpReason::kMouse)) break;
    present(m.fb);
    SDL_Event e;
    // Wake at least once a frame so a throttled picture still gets shown.
    if (SDL_WaitEventTimeout(&e, static_cast<int>(kFrameMs)) != 0) take(e);
  }
  sync_cursor(m);
}

void SdlHost::idle(Machine& m, int wait_ms) {
  end_if_hung_up();
  // While a lesson plays or a step replays, Back and Forward are the
  // user's input too, and forgotten with it.
  auto poll_all = [&] {
    while (true) {
      try {
        poll();
        return;
      } catch (const HistoryStep&) {
      }
    }
  };
  poll_all();
  SDL_Event e;
  if (wait_ms > 0 && SDL_WaitEventTimeout(&e, wait_ms) != 0) {
    try {
      take(e);
    } catch (const HistoryStep&) {
    }
    poll_all();
  }
  // A closed window has thrown by now; the rest is the user's, dropped.
  forget_input(m);
  sync_cursor(m);
  present(m.fb);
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
  SDL_Texture* sharp = scaling_ == Scaling::kSharp ? sharp_target() : nullptr;
  if (sharp != nullptr && SDL_SetRenderTarget(renderer_, sharp) == 0) {
    // The whole factor, pixel-exact; then the smooth step to the window.
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
  } else {
    sharp = nullptr;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, sharp != nullptr ? sharp : texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
  shown_generation_ = fb.generation();
  dirty_ = false;
}

SDL_Texture* SdlHost::sharp_target() {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return nullptr;
  const int factor = whole_scale(w, h);
  // A whole multiple of the screen in one direction is filled exactly by
  // it: the picture then equals whole-pixel scaling.
  const bool exact =
      std::min(w * kScreenHeight, h * kScreenWidth) == factor * kScreenWidth * kScreenHeight;
  if (exact || SDL_RenderTargetSupported(renderer_) != SDL_TRUE) return nullptr;
  if (sharp_ != nullptr && factor == sharp_factor_) return sharp_;
  if (sharp_ != nullptr) SDL_DestroyTexture(sharp_);
  sharp_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                             kScreenWidth * factor, kScreenHeight * factor);
  sharp_factor_ = factor;
  if (sharp_ != nullptr) SDL_SetTextureScaleMode(sharp_, SDL_ScaleModeLinear);
  return sharp_;
}

}  // namespace kd::platform
