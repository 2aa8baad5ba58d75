// A recording of a run, replayed, gives the same screen and the same end:
// the recorder sits on the script host here, so any session is a script.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>

#include "app/program.h"
#include "diagram/berechnung.h"
#include "hosts/script/recording_host.h"
#include "hosts/script/script_host.h"
#include "machine/bios_keys.h"
#include "script_from_bytes.h"
#include "support/host_run.h"

namespace kd {
namespace {

using Run = test::HostRun;
Run run(platform::Host& host) {
  return test::run_on(host);
}

// Runs the program on inner while recording it, at most limit bytes
// (0: no limit); the recording's text. full: whether it stopped there.
std::string record_on(platform::Host& inner, Run* original, std::uint64_t limit = 0,
                      bool* full = nullptr) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("kd-recording-" + std::to_string(std::random_device()()) + ".script");
  {
    platform::os::OutputStream file(path.string());
    platform::RecordingHost recorder(inner, file, "test recording", limit);
    *original = run(recorder);
    recorder.finish();
    EXPECT_EQ(recorder.ok(), !recorder.full());
    if (full != nullptr) *full = recorder.full();
  }
  std::stringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  std::filesystem::remove(path);
  return text.str();
}

std::string record(const std::string& script, Run* original) {
  platform::ScriptHost inner(script);
  return record_on(inner, original);
}

void expect_same_replay(const std::string& script) {
  Run original;
  const std::string recording = record(script, &original);
  platform::ScriptHost replay_host(recording);
  const Run replay = run(replay_host);
  EXPECT_EQ(replay.outcome.status, original.outcome.status);
  EXPECT_EQ(replay.outcome.input_ran_out, original.outcome.input_ran_out);
  EXPECT_TRUE(replay.screen == original.screen) << "recording:\n" << recording;
}

constexpr char kQuery[] =
    "move 630 470\nkey Return\ntype 2.8\nkey Return\ntype 4\nkey Return\n"
    "type 100\nkey Return\ntype 1\nkey Return\n";

TEST(Recording, SessionsReplayToTheSameScreenAndEnd) {
  const std::string query = kQuery;
  const std::string cases[] = {
      // Ended by "Ende:", by keys.
      query + "key Tab\nkey Tab\nkey Tab\nkey Return\nwait 7\nclick 567 407\n",
      // A zoom drag with waits while the button is held, then Berechnen.
      query +
          "click 567 357\nmove 435 400\npress left\nwait 5\nmove 440 300\nwait 3\n"
          "move 452 100\nrelease left\nclick 567 357\nmove 100 100\nwait 40\n",
      // Help, a pointer off the screen, right and middle buttons.
      query +
          "click 567 382\nmove -50 900\nwait 2\npress right\nrelease right\n"
          "press middle\nwait 1\nrelease middle\nkey F1\nkey Shift+Tab\n",
      // Closed window.
      query + "click 567 357\nwait 3\nclose\n",
      // The title only, then the input runs out.
      "wait 3\n",
  };
  for (const std::string& script : cases) {
    SCOPED_TRACE(script);
    expect_same_replay(script);
  }
}

// A recording stops before the pump that would take it past its limit:
// what it holds is the start of the whole recording, in whole lines, and
// replays as far as it goes.
TEST(Recording, ALimitKeepsTheFirstWholePumps) {
  const std::string script = std::string(kQuery) +
                             "click 567 357\nmove 435 400\npress left\nwait 5\n"
                             "move 452 100\nrelease left\nkey Tab\nkey Tab\nwait 3\n";
  test::HostRun original;
  const std::string whole = record(script, &original);
  ASSERT_GT(whole.size(), 100u);
  // limit, whether it stops
  const std::pair<std::uint64_t, bool> cases[] = {
      {1, true},
      {20, true},
      {whole.size() / 2, true},
      {whole.size() - 1, true},
      {whole.size(), false},
      {whole.size() + 100, false},
  };
  for (const auto& [limit, stops] : cases) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    platform::ScriptHost inner(script);
    test::HostRun run_limited;
    bool full = false;
    const std::string part = record_on(inner, &run_limited, limit, &full);
    EXPECT_EQ(full, stops);
    EXPECT_LE(part.size(), limit);
    EXPECT_EQ(whole.compare(0, part.size(), part), 0) << part;
    if (!stops) {
      EXPECT_EQ(part, whole);
    }
    if (!part.empty()) {
      EXPECT_EQ(part.back(), '\n');
    }
    // The part replays to the end of its input: a script, line for line.
    platform::ScriptHost replay_host(part);
    const test::HostRun replay = run(replay_host);
    if (stops) {
      EXPECT_TRUE(replay.outcome.input_ran_out) << replay.outcome.why;
    }
  }
}

// Sessions made of random events of every kind, as the program fuzzer
// makes them, on a cheap kernel: the recording replays each one exactly.
void cheap_kernel(double r, const double* seeds, double* out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = seeds[i] * (r - 2.0) / 2.0;
}

TEST(Recording, RandomSessionsReplayExactly) {
  DiagramOptions& options = default_diagram_options();
  const DiagramOptions saved = options;
  options.kernel = cheap_kernel;
  options.threads = 1;
  std::mt19937 random(1234);
  for (int i = 0; i < 40; ++i) {
    std::vector<std::uint8_t> bytes(300);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
    const std::string script = kQuery + test::script_from_bytes(bytes.data(), bytes.size());
    SCOPED_TRACE(script);
    expect_same_replay(script);
    if (HasFailure()) break;
  }
  options = saved;
}

// A window closed during a computation: the host ends the program at the
// n-th pump of the first diagram.
class ClosedWhileComputing : public platform::ScriptHost {
 public:
  ClosedWhileComputing(std::string_view script, int n) : ScriptHost(script), left_(n) {}
  void pump(platform::Machine& m, platform::PumpReason reason) override {
    if (reason == platform::PumpReason::kBusy && --left_ == 0) {
      throw platform::ProgramExit("window closed");
    }
    ScriptHost::pump(m, reason);
  }

 private:
  int left_;
};

// The recording says where in the computation the window was closed, and
// the replay closes there too: on the same half-drawn screen, whichever
// pumps the workers' speed gave either run.
TEST(Recording, AWindowClosedDuringAComputationReplaysHalfDrawn) {
  const std::string script = std::string(kQuery) + "click 567 357\nwait 3\nclick 567 407\n";
  platform::ScriptHost whole(script);
  const kd::Run finished = run(whole);
  DiagramOptions& options = default_diagram_options();
  const DiagramOptions saved = options;
  for (const unsigned threads : {1u, 0u}) {  // in order, and on every core
    options.threads = threads;
    for (const int n : {1, 2, 40, 90}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, closed at pump " + std::to_string(n));
      ClosedWhileComputing inner(script, n);
      kd::Run original;
      const std::string recording = record_on(inner, &original);
      EXPECT_NE(recording.find("\nclose "), std::string::npos) << recording;
      EXPECT_FALSE(original.screen == finished.screen);  // half drawn
      platform::ScriptHost replay_host(recording);
      const kd::Run replay = run(replay_host);
      EXPECT_EQ(replay.outcome.status, 0);
      EXPECT_FALSE(replay.outcome.input_ran_out);
      EXPECT_TRUE(replay.screen == original.screen) << recording;
    }
  }
  options = saved;
}

TEST(Recording, EveryKeyIsWrittenAsALineThatReadsBack) {
  using platform::KeyStroke;
  std::vector<KeyStroke> keys = {{0, 0}, {255, 255}, {'a', 0}, {0, 0x85}, {27, 1}};
  for (const platform::BiosKey& k : platform::bios_keys()) {
    keys.insert(keys.end(), {k.plain, k.shift, k.ctrl, k.alt});
  }
  for (const KeyStroke& k : keys) {
    const std::string line = platform::key_line(k.ch, k.scan);
    SCOPED_TRACE(line);
    const std::vector<platform::ScriptEvent> e = platform::parse_script(line);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].key, k);
  }
  EXPECT_EQ(platform::key_line(9, 15), "key Tab");
}

}  // namespace
}  // namespace kd
