// kolvaro-web: the program in a web page. It runs until "Ende:" (a script
// the page plays hands the program over to the page's keyboard and mouse
// when it runs out, or just before the action that would end the program,
// as kolvaro-draw --play does), tells the page, and starts again when the
// page asks.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/program.h"
#include "bin/history_run.h"
#include "bin/screenshot.h"
#include "hosts/script/hand_over_host.h"
#include "hosts/script/history_host.h"
#include "hosts/script/lesson_end.h"
#include "hosts/script/recording_host.h"
#include "hosts/script/script_host.h"
#include "hosts/script/script_reader.h"
#include "hosts/script/script_size.h"
#include "hosts/web/web_host.h"
#include "machine/machine.h"
#include "os/write_file.h"

namespace {

// Each run is recorded as --record does on the desktop, into a file of the
// in-memory file system that the page reads back as a script.
constexpr char kSessionPath[] = "/tmp/session.script";

std::string read_session() {
  std::ifstream in(kSessionPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The desktop's screenshot file, written into the in-memory file system
// and read back for the page.
kd::platform::WebHost::Screenshot screenshot(const kd::platform::Framebuffer& fb) {
  const std::filesystem::path dir = "/tmp/screenshots";
  kd::platform::WebHost::Screenshot shot;
  try {
    std::filesystem::create_directories(dir);
    // The picture holds the session that draws it, as the desktop's do.
    const std::filesystem::path path =
        kd::write_screenshot(fb, dir, std::time(nullptr), read_session()).path;
    std::ifstream in(path, std::ios::binary);
    shot.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    shot.name = path.filename().string();
    std::filesystem::remove(path);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kolvaro-web: screenshot failed: %s\n", e.what());
    shot = {};
  }
  return shot;
}

// A session is kept to what kolvaro-replay reads (the page may ask for
// less, from a KiB on); past it, recording stops and the page is told once.
std::uint64_t session_cap(const kd::platform::WebHost& host) {
  const std::uint64_t most = kd::platform::kMaxScriptBytes;
  const std::uint64_t wish = host.session_cap();
  return wish == 0 ? most : std::clamp<std::uint64_t>(wish, 1024, most);
}

// While a script is played headless to find its end, the page keeps its
// turns: the browser stays responsive, and nothing of it reaches the screen.
class PageTurns : public kd::platform::HostWrapper {
 public:
  PageTurns(kd::platform::Host& script, kd::platform::WebHost& page)
      : HostWrapper(script), page_(page) {}
  void pump(kd::platform::Machine& m, kd::platform::PumpReason reason) override {
    page_.give_turn();
    inner_.pump(m, reason);
  }
  void wait(kd::platform::Machine& m) override {
    page_.give_turn();
    inner_.wait(m);
  }

 private:
  kd::platform::WebHost& page_;
};

// Where a script played to the person hands over: before the action that
// would end the program at its end (nullopt: it is played whole).
std::optional<kd::platform::ScriptPosition> lesson_end(const std::string& script,
                                                       kd::platform::WebHost& page) {
  return kd::platform::lesson_end(script, [&page](kd::platform::Host& headless) {
    PageTurns turns(headless, page);
    // A script may step back and forward, as the page's buttons do.
    kd::platform::HistoryHost history(turns);
    std::unique_ptr<kd::platform::Machine> machine;
    kd::Beschreibung b{};
    const kd::RunOutcome outcome = kd::RunWithHistory(machine, history, b);
    // (A run the page stopped to start again ended nowhere.)
    return outcome.status == 0 && !outcome.input_ran_out && !page.restarting();
  });
}

// The line of a script that event number index (from 0) comes from.
long line_of_event(const std::string& script, std::uint64_t index) {
  kd::platform::ScriptReader reader(script);
  for (std::uint64_t n = 0;; ++n) {
    const kd::platform::ScriptEvent* e = reader.next();
    if (e == nullptr) return reader.line();
    if (n == index) return e->line;
  }
}

}  // namespace

int main() {
  kd::platform::WebHost host;
  host.on_png(screenshot);
  host.on_session(read_session);
  host.on_script_line(kd::platform::script_line);
  // The last run's machine stays, so its screen can still be saved.
  std::unique_ptr<kd::platform::Machine> machine;
  // The last run's session stays readable too.
  std::unique_ptr<kd::platform::os::OutputStream> session;
  while (true) {
    const std::string* script_text = host.next_script();
    int status = 0;
    std::string message;
    try {
      std::optional<kd::platform::ScriptHost> script;
      const bool continues = script_text != nullptr && host.continues();
      // A script played to the person (a link, ?script=, the page's box)
      // hands over where it would end the program; a kept session ends
      // nowhere, it only goes on.
      std::optional<kd::platform::ScriptPosition> end;
      if (script_text != nullptr && !continues) end = lesson_end(*script_text, host);
      if (script_text != nullptr) script.emplace(*script_text);
      if (end) script->stop_before(*end);
      // A kept session goes on in the page once replayed; any other script plays.
      std::optional<kd::platform::HandOverHost> continued;
      if (continues) continued.emplace(*script, host);
      host.play(script && !continued ? &*script : nullptr,
                end ? line_of_event(*script_text, end->event) : 0);
      kd::platform::Host& input = continued ? static_cast<kd::platform::Host&>(*continued) : host;
      session.reset();
      session = std::make_unique<kd::platform::os::OutputStream>(kSessionPath);
      const std::string header = std::string("# A session of Kolvaro-Draw ") + KD_VERSION +
                                 " in a web page; replay it with kolvaro-replay FILE.\n";
      session->write(header);
      const std::uint64_t cap = session_cap(host);
      kd::platform::RecordingHost recorder(input, *session, "the page's session",
                                           cap - header.size());
      recorder.on_full([&host, cap] { host.session_full(cap); });
      // Back and forward as in the window; the page keeps the session of the
      // way it is on after each checkpoint, for its next visit.
      kd::platform::HistoryHost history(recorder, kd::platform::kMaxScriptBytes);
      history.on_checkpoint([&] { host.keep_session(history.session()); });
      kd::Beschreibung record{};
      const kd::RunOutcome outcome = kd::RunWithHistory(machine, history, record);
      recorder.finish();
      if (outcome.status == 0 && !outcome.input_ran_out) {
        host.keep_session(history.closed() ? history.session() : history.session_at_checkpoint());
      }
      status = outcome.input_ran_out ? 2 : outcome.status;
      message = outcome.input_ran_out ? outcome.why
                : outcome.status != 0 ? "no font could be registered"
                                      : "";
    } catch (const std::exception& e) {
      status = 1;
      message = e.what();
    }
    host.play(nullptr);
    host.finish(status, message);
  }
}
