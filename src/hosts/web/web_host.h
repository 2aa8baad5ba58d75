#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/web/web_frame.h"
#include "hosts/web/web_said.h"
#include "machine/host.h"

namespace kd::platform {

// The program in a web page: the framebuffer goes to the page's <canvas>,
// the page's keys and pointer come back as BIOS keystrokes and driver
// state. The program runs on the page's main thread; at its pump points
// the host gives the browser its turn (Asyncify), during a computation at
// least once a frame and once every 64 busy pumps, and whenever the
// program waits for input.
// One host lives for the whole page; each run of the program attaches its
// machine anew.
class WebHost : public Host {
 public:
  // A screen as the desktop's screenshot file: its name and its bytes.
  struct Screenshot {
    std::string name;
    std::vector<std::uint8_t> bytes;
  };
  // Encodes a screen as PNG; the host itself knows no PNG.
  using PngWriter = std::function<Screenshot(const Framebuffer&)>;
  // The run's session so far as a script; the host itself records nothing.
  using SessionReader = std::function<std::string()>;
  // Line NUMBER (from 1) of a script as the script host counts lines (a
  // line ends at LF, CR LF or a lone CR), without its line end.
  using LineReader = std::function<std::string_view(std::string_view script, long number)>;

  WebHost();
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  void on_png(PngWriter writer) { png_writer_ = std::move(writer); }
  void on_session(SessionReader reader) { session_reader_ = std::move(reader); }
  void on_script_line(LineReader reader) { line_reader_ = std::move(reader); }
  // Where the next run's events come from: the page, or a script host
  // when the page plays a script (the page's own input is then ignored).
  // stop_line: the line the script stops before, the action that would end
  // the program (0 when it is played whole).
  void play(Host* script, long stop_line = 0) {
    script_ = script;
    stop_line_ = stop_line;
  }
  // Gives the browser its turn when a frame's time has passed, showing
  // nothing (while a script is played headless before its run); throws
  // ProgramExit once the page starts the program again.
  void give_turn();
  bool restarting() const { return restart_; }

  void start(Machine& m) override;
  void pump(Machine& m, PumpReason reason) override;
  void wait(Machine& m) override;
  void present(const Framebuffer& fb) override;
  // While a kept session replays: the page gets its turn, its input is dropped.
  void idle(Machine& m, int wait_ms) override;
  // The page's status line.
  void note(const std::string& text) override;
  void set_status(const std::string& text) override;

  // A run begins: the script the page asks to play (its bytes as they
  // are, valid until the next call), none for a run on the page's keyboard
  // and mouse. A script that runs out while the program waits for input
  // hands the program over to the page's keyboard and mouse, on the
  // screen the script reached; one that ends the program ends the run.
  const std::string* next_script();
  // Line NUMBER of that script as a message shows outside text: trimmed,
  // cut to 40 bytes, escaped.
  std::string script_line(long number) const;
  // Tells the page how the run ended (0 ended by the program, 2 a script
  // ran out, 1 an error), shows the last screen, and waits until the page
  // asks to start again.
  void finish(int status, const std::string& message);

  // Whether the page asks the next run to go on from its script (a kept
  // session, replayed at once) rather than play it.
  bool continues() const;
  // Gives the page the session to keep (after each checkpoint).
  void keep_session(const std::string& script);

  // The bytes the page wants the session kept to (0: any).
  std::uint64_t session_cap() const;
  // Tells the page the session stopped being recorded at cap bytes.
  void session_full(std::uint64_t cap);

  // Called from the page's event handlers.
  int key_from_page(const char* code, std::uint32_t typed, int modifiers);
  void pointer_from_page(int x, int y, int buttons);
  void restart_from_page();
  // Back (or forward) asked by the page's button or key: taken at the next pump.
  void step_from_page(bool back);
  // The current screen as PNG to the page, as a download or kept for it.
  void send_png(bool download);
  std::string session() const { return session_reader_ ? session_reader_() : std::string(); }

 private:
  void maybe_yield();
  void hand_over(Machine& m, const std::string& why);
  // The line a script host's message names, as script_line shows it.
  std::string last_line_of(const std::string& message) const;
  void wait_for_page(double max_ms);
  void show(bool force);
  void note_pump(PumpReason reason);
  void sync_cursor(const Machine& m);
  void tell_page();

  const Framebuffer* fb_ = nullptr;
  // The run's words on the screen, told to the page's live region.
  const TextLog* texts_ = nullptr;
  ScreenReading reading_;
  bool diagram_done_ = false;
  Host* script_ = nullptr;
  long stop_line_ = 0;
  std::optional<std::string> script_text_;
  PngWriter png_writer_;
  SessionReader session_reader_;
  LineReader line_reader_;
  FrameDiff frame_;
  std::vector<std::uint8_t> rgba_;
  std::uint64_t shown_generation_ = ~std::uint64_t{0};
  double last_yield_ms_ = 0, last_show_ms_ = 0;
  // A computation's span, and the time the browser had meanwhile.
  double busy_since_ms_ = -1, last_input_pump_ms_ = 0, last_busy_ms_ = 0;
  double busy_yielded_ms_ = 0;
  int busy_yields_ = 0;
  // Busy pumps since the page's last turn, and the most between two turns
  // during this computation.
  int busy_pumps_since_turn_ = 0;
  int longest_busy_run_ = 0;
  bool restart_ = false;
  int cursor_shown_ = -1;
  int step_ = 0;  // a step the page asked for: -1 back, 1 forward
  // Throws the step the page asked for, if any.
  void take_step();
};

}  // namespace kd::platform
