#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "hosts/web/web_events.h"
#include "hosts/web/web_keys.h"
#include "machine/history_step.h"
#include "machine/machine.h"
#include "text/printable.h"

// The page's side (web/kolvaro.js) is Module.kolvaroPage; these are its doors.
// JavaScript inside: clang-format would split its operators.
// clang-format off
EM_JS(void, kd_page_show, (const std::uint8_t* rgba, int x, int y, int width, int height), {
  Module.kolvaroPage.show(HEAPU8.slice(rgba, rgba + width * height * 4), x, y, width, height);
});
EM_JS(void, kd_page_cursor, (int visible), { Module.kolvaroPage.cursor(visible != 0); });
EM_JS(void, kd_page_computed, (double ms, double yielded_ms, int yields, int longest_run), {
  Module.kolvaroPage.computed(ms, yielded_ms, yields, longest_run);
});
// The last line comes with the notice: the page may not hold the module
// yet (a script can run out before the program's first turn).
EM_JS(void, kd_page_ended, (int status, const char* message, const char* last_line), {
  Module.kolvaroPage.ended(status, UTF8ToString(message), UTF8ToString(last_line));
});
EM_JS(void, kd_page_handed_over, (const char* message, const char* last_line), {
  Module.kolvaroPage.handedOver(UTF8ToString(message), UTF8ToString(last_line));
});
EM_JS(void, kd_page_png, (const std::uint8_t* png, int size, const char* name, int download), {
  Module.kolvaroPage.png(HEAPU8.slice(png, png + size), UTF8ToString(name), download != 0);
});
// The script's bytes as they are (NUL and all): their length (-1 when the
// run takes the page's keyboard and mouse instead), then the bytes copied
// straight into the host's string, so the heap holds them once.
EM_JS(double, kd_page_script_size, (), {
  const bytes = Module.kolvaroPage.script();
  Module.kolvaroScriptBytes = bytes;
  return bytes === null ? -1 : bytes.length;
});
EM_JS(void, kd_page_script_copy, (char* to), {
  HEAPU8.set(Module.kolvaroScriptBytes, to);
  Module.kolvaroScriptBytes = null;
});
// The most bytes the page asks a session to be kept to (0: no wish).
EM_JS(double, kd_page_session_cap, (), { return Module.kolvaroPage.sessionCap(); });
EM_JS(void, kd_page_session_full, (double cap), { Module.kolvaroPage.sessionFull(cap); });
EM_JS(void, kd_page_note, (const char* text), { Module.kolvaroPage.note(UTF8ToString(text)); });
EM_JS(int, kd_page_continues, (), { return Module.kolvaroPage.continues() ? 1 : 0; });
EM_JS(void, kd_page_keep, (const std::uint8_t* script, int size), {
  Module.kolvaroPage.keep(HEAPU8.slice(script, script + size));
});
// What the screen newly says, for the page's live region (web/live_region.js):
// lines of UTF-8, each a text, or a button the highlight moved to after a
// \x01, or \x02 alone for a diagram just drawn.
EM_JS(void, kd_page_said, (const char* text), {
  if (window.kolvaroLive) window.kolvaroLive.said(UTF8ToString(text));
});
// Gives the browser its turn: until an event arrives or max_ms pass (< 0: no limit).
EM_ASYNC_JS(void, kd_page_wait, (double max_ms), { await Module.kolvaroPage.waitEvent(max_ms); });
// Gives the browser its turn and comes back at once (no timer clamping).
EM_ASYNC_JS(void, kd_page_yield, (), { await Module.kolvaroPage.yieldNow(); });
// clang-format on

namespace kd::platform {

namespace {

constexpr double kFrameMs = 16;  // about 60 frames a second at most
// However fast the machine, a computation gives the page its turn (and
// shows its screen) at least every this many busy pumps, one a column and
// the waits for the workers: the screen fills as it goes even where a whole
// diagram takes less than a frame.
constexpr int kBusyPumpsPerTurn = 64;
// An idle menu pass waits for the page's next event: any event ends the
// wait at once, and nothing in the program moves without input, so the
// limit only bounds the wait (the desktop polls every 10 ms).
constexpr double kIdleWaitMs = 100;

WebHost* g_host = nullptr;
WebEventQueue g_events;

}  // namespace

WebHost::WebHost() {
  if (g_host != nullptr) throw std::logic_error("one web host per page");
  g_host = this;
}

WebHost::~WebHost() {
  g_host = nullptr;
}

void WebHost::start(Machine& m) {
  fb_ = &m.fb;
  m.texts.keep(true);
  texts_ = &m.texts;
  reading_.reset(m.texts);
  diagram_done_ = false;
  if (script_ != nullptr) script_->start(m);
  g_events.clear();
  shown_generation_ = ~std::uint64_t{0};
  busy_since_ms_ = -1;
  cursor_shown_ = -1;
}

const std::string* WebHost::next_script() {
  restart_ = false;
  script_text_.reset();
  const double size = kd_page_script_size();
  if (size < 0) return nullptr;
  script_text_.emplace(static_cast<std::size_t>(size), '\0');
  kd_page_script_copy(script_text_->data());
  return &*script_text_;
}

std::uint64_t WebHost::session_cap() const {
  const double wish = kd_page_session_cap();
  return wish >= 1 && wish < static_cast<double>(UINT64_MAX) ? static_cast<std::uint64_t>(wish) : 0;
}

void WebHost::session_full(std::uint64_t cap) {
  kd_page_session_full(static_cast<double>(cap));
}

std::string WebHost::script_line(long number) const {
  if (!script_text_ || !line_reader_) return {};
  std::string_view line = line_reader_(*script_text_, number);
  const std::size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  line = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
  // As the native messages show a script's words: cut short, escaped.
  constexpr std::size_t kShown = 40;
  return printable(line.substr(0, kShown)) + (line.size() > kShown ? "..." : "");
}

void WebHost::show(bool force) {
  if (fb_ == nullptr) return;
  const double now = emscripten_get_now();
  if (fb_->generation() == shown_generation_) return;
  if (!force && now - last_show_ms_ < kFrameMs) return;
  if (const std::optional<FrameDiff::Rect> r = frame_.update(*fb_, rgba_)) {
    kd_page_show(rgba_.data(), r->x, r->y, r->width, r->height);
  }
  shown_generation_ = fb_->generation();
  last_show_ms_ = now;
}

void WebHost::tell_page() {
  if (texts_ == nullptr) return;
  std::string lines = diagram_done_ ? "\x02" : "";
  diagram_done_ = false;
  for (const ScreenReading::Said& said : reading_.take(*texts_)) {
    if (!lines.empty()) lines += '\n';
    if (said.kind == ScreenReading::Said::Kind::kHighlight) lines += '\x01';
    lines += said.text;
  }
  if (!lines.empty()) kd_page_said(lines.c_str());
}

void WebHost::present(const Framebuffer& fb) {
  // Drawing reaches the page only when the browser gets its turn, so the
  // picture is sent just before that (see maybe_yield and wait_for_page).
  fb_ = &fb;
}

void WebHost::maybe_yield() {
  const double now = emscripten_get_now();
  if (now - last_yield_ms_ < kFrameMs && busy_pumps_since_turn_ < kBusyPumpsPerTurn) return;
  longest_busy_run_ = std::max(longest_busy_run_, busy_pumps_since_turn_);
  busy_pumps_since_turn_ = 0;
  show(true);
  tell_page();
  kd_page_yield();
  last_yield_ms_ = emscripten_get_now();
  if (busy_since_ms_ >= 0) {
    busy_yielded_ms_ += last_yield_ms_ - now;
    ++busy_yields_;
  }
}

void WebHost::give_turn() {
  if (restart_) throw ProgramExit("the page starts the program again");
  if (emscripten_get_now() - last_yield_ms_ < kFrameMs) return;
  kd_page_yield();
  last_yield_ms_ = emscripten_get_now();
}

void WebHost::wait_for_page(double max_ms) {
  // A picture held back by the frame limit is shown when its frame is due.
  if (fb_ != nullptr && fb_->generation() != shown_generation_) {
    const double due = kFrameMs - (emscripten_get_now() - last_show_ms_);
    if (due <= 0) {
      show(true);
    } else if (max_ms < 0 || due < max_ms) {
      max_ms = due;
    }
  }
  tell_page();
  kd_page_wait(max_ms);
  last_yield_ms_ = emscripten_get_now();
  busy_pumps_since_turn_ = 0;
}

void WebHost::note_pump(PumpReason reason) {
  // The time from the input that started a computation to its last column,
  // for the page's benchmark.
  const double now = emscripten_get_now();
  if (reason == PumpReason::kBusy) {
    ++busy_pumps_since_turn_;
    if (busy_since_ms_ < 0) {
      busy_since_ms_ = last_input_pump_ms_;
      busy_yielded_ms_ = 0;
      busy_yields_ = 0;
      busy_pumps_since_turn_ = 1;
      longest_busy_run_ = 0;
    }
    last_busy_ms_ = now;
    return;
  }
  if (busy_since_ms_ >= 0) {
    // (The pumps since the last turn, the computation's last stretch, count too.)
    kd_page_computed(last_busy_ms_ - busy_since_ms_, busy_yielded_ms_, busy_yields_,
                     std::max(longest_busy_run_, busy_pumps_since_turn_));
    busy_since_ms_ = -1;
    diagram_done_ = true;
  }
  last_input_pump_ms_ = now;
}

void WebHost::sync_cursor(const Machine& m) {
  int visible = m.mouse.was_reset() && m.mouse.pointer_visible() ? 1 : 0;
  if (visible != cursor_shown_) {
    kd_page_cursor(visible);
    cursor_shown_ = visible;
  }
}

void WebHost::take_step() {
  if (step_ == 0) return;
  const bool back = step_ < 0;
  step_ = 0;
  throw HistoryStep(back ? HistoryStep::Direction::kBack : HistoryStep::Direction::kForward);
}

void WebHost::step_from_page(bool back) {
  step_ = back ? -1 : 1;
}

bool WebHost::continues() const {
  return kd_page_continues() != 0;
}

void WebHost::keep_session(const std::string& script) {
  kd_page_keep(reinterpret_cast<const std::uint8_t*>(script.data()),
               static_cast<int>(script.size()));
}

void WebHost::note(const std::string& text) {
  kd_page_note(text.c_str());
}

void WebHost::set_status(const std::string& text) {
  if (!text.empty()) kd_page_note(text.c_str());
}

void WebHost::idle(Machine& m, int /*wait_ms*/) {
  if (restart_) throw ProgramExit("the page starts the program again");
  fb_ = &m.fb;
  g_events.clear();
  step_ = 0;
  maybe_yield();
}

void WebHost::pump(Machine& m, PumpReason reason) {
  if (restart_) throw ProgramExit("the page starts the program again");
  take_step();
  note_pump(reason);
  if (script_ != nullptr) {
    g_events.clear();
    try {
      script_->pump(m, reason);
      maybe_yield();
      return;
    } catch (const ScriptExhausted& e) {
      hand_over(m, e.what());
    }
  }
  // One event a pump, by the rule the other hosts follow.
  const bool delivered = g_events.deliver_one(m, reason);
  sync_cursor(m);
  // An idle menu pass gives the processor away, as the desktop does; the
  // key check and the mouse read come in pairs, so one wait per pass.
  if (reason == PumpReason::kMouse && !delivered && g_events.empty()) {
    wait_for_page(kIdleWaitMs);
    if (restart_) throw ProgramExit("the page starts the program again");
    g_events.deliver_one(m, reason);
    sync_cursor(m);
  } else {
    maybe_yield();
  }
}

void WebHost::wait(Machine& m) {
  if (script_ != nullptr) {
    g_events.clear();
    try {
      script_->wait(m);
      maybe_yield();
      return;
    } catch (const ScriptExhausted& e) {
      hand_over(m, e.what());
    }
  }
  sync_cursor(m);
  while (true) {
    if (restart_) throw ProgramExit("the page starts the program again");
    take_step();
    // A blocking read takes whatever comes first.
    if (g_events.deliver_one(m, PumpReason::kMouse)) break;
    wait_for_page(-1);
  }
  sync_cursor(m);
}

void WebHost::hand_over(Machine& m, const std::string& why) {
  script_ = nullptr;
  g_events.clear();
  // What the script still holds is let go where its pointer is, as the
  // window's lessons do: the person's first click is a click, not the end
  // of the script's drag.
  g_events.let_go(m.mouse.host_button_bits());
  show(true);
  cursor_shown_ = -1;
  if (stop_line_ > 0) {
    const std::string stopped =
        "stopped before line " + std::to_string(stop_line_) + ", which would end the program";
    kd_page_handed_over(stopped.c_str(), script_line(stop_line_).c_str());
  } else {
    kd_page_handed_over(why.c_str(), last_line_of(why).c_str());
  }
}

std::string WebHost::last_line_of(const std::string& message) const {
  // The script host names it "... after line N: ...".
  constexpr std::string_view kAfter = "after line ";
  const std::size_t at = message.find(kAfter);
  if (at == std::string::npos) return {};
  const char* digits = message.c_str() + at + kAfter.size();
  char* end = nullptr;
  const long number = std::strtol(digits, &end, 10);
  return end != digits ? script_line(number) : std::string();
}

void WebHost::finish(int status, const std::string& message) {
  show(true);
  tell_page();
  texts_ = nullptr;
  script_ = nullptr;
  // A run the page stopped to start again needs no notice.
  if (restart_) return;
  kd_page_cursor(1);
  kd_page_ended(status, message.c_str(), last_line_of(message).c_str());
  while (!restart_) kd_page_wait(-1);
}

int WebHost::key_from_page(const char* code, std::uint32_t typed, int modifiers) {
  // Ctrl+Z back, Ctrl+Y and Ctrl+Shift+Z forward, by the keys' labels, as
  // in the window: the page's, never the program's.
  if ((modifiers & 2) != 0 && (modifiers & (4 | 8)) == 0 &&
      (typed == 'z' || typed == 'Z' || typed == 'y' || typed == 'Y')) {
    const bool shift = (modifiers & 1) != 0;
    const bool z = typed == 'z' || typed == 'Z';
    if (z || !shift) {
      step_from_page(z && !shift);
      return static_cast<int>(KeyOwner::kScreenshot);  // the page's own key
    }
  }
  BrowserKey key;
  key.code = code;
  key.typed = typed;
  key.shift = (modifiers & 1) != 0;
  key.ctrl = (modifiers & 2) != 0;
  key.alt = (modifiers & 4) != 0;
  key.meta = (modifiers & 8) != 0;
  const WebKey k = translate_browser_key(key);
  if (k.owner == KeyOwner::kProgram) {
    g_events.key(k.stroke);
  } else if (k.owner == KeyOwner::kScreenshot) {
    send_png(true);
  }
  return static_cast<int>(k.owner);
}

void WebHost::pointer_from_page(int x, int y, int buttons) {
  g_events.pointer(x, y, static_cast<std::uint16_t>(buttons & 0x7));
}

void WebHost::restart_from_page() {
  restart_ = true;
}

void WebHost::send_png(bool download) {
  if (fb_ == nullptr || !png_writer_) return;
  const Screenshot png = png_writer_(*fb_);
  if (png.bytes.empty()) return;
  kd_page_png(png.bytes.data(), static_cast<int>(png.bytes.size()), png.name.c_str(),
              download ? 1 : 0);
}

}  // namespace kd::platform

// The page's event handlers call these; each returns at once.
extern "C" {

EMSCRIPTEN_KEEPALIVE int kd_web_key(const char* code, std::uint32_t typed, int modifiers) {
  if (kd::platform::g_host == nullptr) return 0;
  return kd::platform::g_host->key_from_page(code, typed, modifiers);
}

EMSCRIPTEN_KEEPALIVE void kd_web_pointer(int x, int y, int buttons) {
  if (kd::platform::g_host != nullptr) kd::platform::g_host->pointer_from_page(x, y, buttons);
}

// The page's Back (1) and Forward (0) buttons.
EMSCRIPTEN_KEEPALIVE void kd_web_step(int back) {
  if (kd::platform::g_host != nullptr) kd::platform::g_host->step_from_page(back != 0);
}

EMSCRIPTEN_KEEPALIVE void kd_web_restart() {
  if (kd::platform::g_host != nullptr) kd::platform::g_host->restart_from_page();
}

// The current screen as PNG, handed to the page: downloaded as a file, or
// kept for kolvaroScreenPNG().
EMSCRIPTEN_KEEPALIVE void kd_web_png(int download) {
  if (kd::platform::g_host != nullptr) kd::platform::g_host->send_png(download != 0);
}

// The run's session as a script (docs/SCRIPTS.md), valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* kd_web_session() {
  static std::string text;
  text = kd::platform::g_host != nullptr ? kd::platform::g_host->session() : std::string();
  return text.c_str();
}

}  // extern "C"
