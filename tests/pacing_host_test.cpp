// A lesson played over another host: on a clock of its own, paced, with the
// user's host kept alive but never asked for input until the lesson is done.
// The user is a script host here, so the whole run is a script too.

#include "hosts/script/pacing_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "hosts/script/lesson_end.h"
#include "hosts/script/recording_host.h"
#include "hosts/script/script_host.h"
#include "os/write_file.h"
#include "support/host_run.h"

namespace kd {
namespace {

using std::chrono::milliseconds;
using Time = std::chrono::steady_clock::time_point;

// The user's window: a script host for input, a clock that moves only when
// the window is left waiting (and by a microsecond a look, so nothing spins
// for ever), and a record of what the lesson asked of it.
class FakeWindow : public platform::Host {
 public:
  explicit FakeWindow(const std::string& user) : user_(user) {}

  void start(platform::Machine& m) override { user_.start(m); }
  void pump(platform::Machine& m, platform::PumpReason reason) override {
    asked_for_input = true;
    user_.pump(m, reason);
  }
  void wait(platform::Machine& m) override {
    asked_for_input = true;
    user_.wait(m);
  }
  void present(const platform::Framebuffer&) override {}
  void idle(platform::Machine&, int wait_ms) override {
    ++idles;
    now_ += milliseconds(wait_ms);
    if (close_at && now_ >= *close_at) throw platform::ProgramExit("window closed");
  }
  void point_at(int x, int y) override { pointed.push_back({x, y}); }
  void set_status(const std::string& text) override { statuses.push_back(text); }

  Time now() {
    now_ += std::chrono::microseconds(1);
    return now_;
  }
  milliseconds elapsed() const { return std::chrono::duration_cast<milliseconds>(now_ - Time{}); }

  bool asked_for_input = false;
  long idles = 0;
  std::vector<std::pair<int, int>> pointed;
  std::vector<std::string> statuses;
  std::optional<Time> close_at;

 private:
  platform::ScriptHost user_;
  Time now_{};
};

// A run's end and screen, and the recording made of it.
struct Session : test::HostRun {
  std::string recording;
};

Session run(platform::Host& host) {
  Session r;
  static_cast<test::HostRun&>(r) = test::run_on(host);
  return r;
}

// Plays lesson over a window whose user does `user`, recording the whole
// run as kolvaro-draw --play --record does.
// Where kolvaro-draw --play hands over: the lesson played headless once.
std::optional<platform::ScriptPosition> end_of(const std::string& lesson) {
  return platform::lesson_end(lesson, [](platform::Host& host) {
    const test::HostRun r = test::run_on(host);
    return r.outcome.status == 0 && !r.outcome.input_ran_out;
  });
}

Session play(const std::string& lesson, FakeWindow& window, double speed,
             std::optional<platform::ScriptPosition> stop = std::nullopt) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("kd-lesson-" + std::to_string(std::random_device()()) + ".script");
  Session r;
  {
    platform::os::OutputStream file(path.string());
    platform::PacingHost pacing(window, lesson, "lesson", speed, [&] { return window.now(); });
    if (stop) pacing.stop_before(*stop);
    platform::RecordingHost recorder(pacing, file, "test recording");
    r = run(recorder);
    recorder.finish();
  }
  std::stringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  std::filesystem::remove(path);
  r.recording = text.str();
  return r;
}

Session replay(const std::string& script) {
  platform::ScriptHost host(script);
  return run(host);
}

constexpr char kQuery[] =
    "key Return\ntype 2.8\nkey Return\ntype 4\nkey Return\n"
    "type 100\nkey Return\ntype 1\nkey Return\n";

TEST(PacingHost, ALessonThenTheUserIsTheirScriptAndItsRecordingReplaysIt) {
  const std::string lesson = std::string(kQuery) + "click 567 357\nmove 250 380\n";
  const std::string user = "move 260 360\nwait 4\nclick 567 357\nclick 567 407\n";
  FakeWindow window(user);
  const Session played = play(lesson, window, 8);
  EXPECT_EQ(played.outcome.status, 0);
  EXPECT_FALSE(played.outcome.input_ran_out);
  const Session whole = replay(lesson + user);
  EXPECT_TRUE(played.screen == whole.screen);
  const Session recorded = replay(played.recording);
  EXPECT_EQ(recorded.outcome.status, 0);
  EXPECT_FALSE(recorded.outcome.input_ran_out);
  EXPECT_TRUE(recorded.screen == whole.screen) << played.recording;
  // The status said so while it played, and went when the user had it.
  ASSERT_EQ(window.statuses.size(), 2u);
  EXPECT_NE(window.statuses[0].find("playing lesson"), std::string::npos);
  EXPECT_EQ(window.statuses[1], "");
}

TEST(PacingHost, TheUsersHostIsNeverAskedForInputWhileTheLessonPlays) {
  // The lesson ends the program: by "Ende:", and by a closed window.
  for (const char* end : {"click 567 357\nclick 567 407\n", "close\n"}) {
    SCOPED_TRACE(end);
    FakeWindow window("click 567 407\n");
    const Session played = play(std::string(kQuery) + end, window, 10);
    EXPECT_EQ(played.outcome.status, 0);
    EXPECT_FALSE(window.asked_for_input);
    EXPECT_GT(window.idles, 0);
  }
}

// The time a lesson takes at speed 1: 180 ms a key, 250 ms a button, 500 ms
// a move and 5 ms a waited pump.
TEST(PacingHost, ThePaceFollowsTheEventsAndTheSpeed) {
  const std::string lesson = "key Return\ntype 2.8\nwait 40\nkey Return\n";
  const long expected_ms = 5 * 180 + 40 * 5;
  for (double speed : {1.0, 0.5, 4.0}) {
    SCOPED_TRACE(speed);
    FakeWindow window("");
    const Session played = play(lesson, window, speed);
    EXPECT_TRUE(played.outcome.input_ran_out);  // the user had nothing to say
    const double ms = static_cast<double>(window.elapsed().count());
    EXPECT_GE(ms, expected_ms / speed - 5);
    EXPECT_LE(ms, expected_ms / speed * 1.05 + 20);
  }
}

TEST(PacingHost, ThePointerGlidesToEachMove) {
  const std::string lesson = std::string(kQuery) + "move 100 100\nmove 300 200\n";
  FakeWindow window("");
  play(lesson, window, 1);
  const auto& p = window.pointed;
  const auto first = std::find(p.begin(), p.end(), std::pair{100, 100});
  ASSERT_NE(first, p.end());
  ASSERT_EQ(p.back(), (std::pair{300, 200}));
  // Between the two: many steps, each further along the line.
  ASSERT_GT(p.end() - first, 20);
  for (auto i = first + 1; i != p.end(); ++i) {
    EXPECT_GE(i->first, (i - 1)->first);
    EXPECT_GE(i->second, (i - 1)->second);
    EXPECT_NEAR(i->second - 100, (i->first - 100) / 2.0, 1.0) << i->first;
  }
}

TEST(PacingHost, AWindowClosedWhileItPlaysEndsTheProgramThere) {
  FakeWindow window("");
  window.close_at = Time{} + milliseconds(1500);
  const Session played = play(std::string(kQuery) + "click 567 357\n", window, 1);
  EXPECT_EQ(played.outcome.status, 0);
  EXPECT_FALSE(window.asked_for_input);
  EXPECT_LT(window.elapsed(), milliseconds(1600));
  // Recorded as the window's close, after the keys played so far.
  EXPECT_EQ(played.recording.substr(played.recording.size() - 6), "close\n");
  EXPECT_EQ(played.recording.find("press"), std::string::npos);
}

// A recording of a window closed while it computed closes the lesson there
// too, at the same screen as the replay's.
TEST(PacingHost, ACloseDuringAComputationComesWhereTheScreenIsTheWindows) {
  // "Berechnen:" computes as its button goes down.
  const std::string lesson = std::string(kQuery) + "move 567 357\npress left\nclose 40\n";
  FakeWindow window("");
  const Session played = play(lesson, window, 10);
  EXPECT_EQ(played.outcome.status, 0);
  const Session replayed = replay(lesson);
  EXPECT_TRUE(played.screen == replayed.screen);
  // Stopped part way: fewer red points than the whole diagram has.
  const Session whole = replay(std::string(kQuery) + "move 567 357\npress left\nclose\n");
  const auto red = [](const Session& s) { return std::count(s.screen.begin(), s.screen.end(), 4); };
  EXPECT_LT(red(played), red(whole));
  EXPECT_GT(red(played), 0);
}

// A lesson that would end the program (recorded, or written by hand) stops
// before the action that ends it and hands over: the user goes on from its
// last screen, and the recording is the lesson without its end, then the user.
TEST(PacingHost, ALessonHandsOverBeforeTheActionThatWouldEndTheProgram) {
  const std::string diagram = std::string(kQuery) + "click 567 357\n";
  struct Case {
    const char* end;   // the lesson's last lines
    const char* kept;  // of them, what is played
  } cases[] = {
      {"click 567 407\n", "move 567 407\n"},
      // As --record writes it: the press ends the program, nothing after it comes.
      {"move 567 407\nwait 9\npress left\nwait 3\nrelease left\nwait 2\n",
       "move 567 407\nwait 9\n"},
      {"key Tab\nkey Tab\nkey Return\n", "key Tab\nkey Tab\n"},
      {"wait 5\nclose\n", "wait 5\n"},
  };
  const std::string user = "click 567 382\nkey Return\n";  // "Hilfe:", then back
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    const std::string lesson = diagram + c.end;
    const std::optional<platform::ScriptPosition> stop = end_of(lesson);
    ASSERT_TRUE(stop);
    FakeWindow window(user);
    const Session played = play(lesson, window, 10, stop);
    EXPECT_TRUE(window.asked_for_input);
    EXPECT_TRUE(played.outcome.input_ran_out);  // waiting for the user, not ended
    // A button the lesson held is let go first, where its pointer is.
    const bool held = std::string(c.kept).ends_with("press left\n");
    const Session expected = replay(diagram + c.kept + (held ? "release left\n" : "") + user);
    EXPECT_TRUE(played.screen == expected.screen);
    EXPECT_TRUE(replay(played.recording).screen == expected.screen) << played.recording;
  }
  // A lesson that leaves the program waiting is played whole.
  EXPECT_FALSE(end_of(diagram));
  EXPECT_FALSE(end_of(diagram + "move 567 407\n"));
}

// A lesson that ends with a button down (a zoom's drag) lets it go at the
// hand-over, and the recording says so: the user's first click is a click
// ("Berechnen:" draws the zoomed diagram), not the end of the lesson's drag
// over the menu.
TEST(PacingHost, AtTheHandOverTheLessonLetsGoOfItsButtons) {
  const std::string lesson =
      std::string(kQuery) +
      "click 567 357\nmove 230 350\npress left\nwait 4\nmove 290 390\nwait 4\n";
  const std::string user = "wait 6\nclick 567 357\n";
  FakeWindow window(user);
  const Session played = play(lesson, window, 10);
  const Session expected = replay(lesson + "release left\n" + user);
  EXPECT_TRUE(played.screen == expected.screen);
  const Session dragged_on = replay(lesson + user);
  EXPECT_FALSE(played.screen == dragged_on.screen);
  // Recorded where it was let go, before the user's first move.
  const std::size_t last_move = played.recording.find("move 290 390\n");
  const std::size_t release = played.recording.find("release left\n", last_move);
  EXPECT_LT(release, played.recording.find("move 567 357\n", last_move)) << played.recording;
  EXPECT_TRUE(replay(played.recording).screen == expected.screen);
}

// Held on "Start-Endwert:", whose dialog then waits for keys (a blocking
// read): let go there, before the user's first key, as the recording says.
TEST(PacingHost, AButtonHeldIntoADialogIsLetGoThere) {
  const std::string lesson = std::string(kQuery) + "move 567 282\npress left\n";
  const std::string user = "type 3\nkey Return\ntype 3.9\nkey Return\nclick 567 357\n";
  FakeWindow window(user);
  const Session played = play(lesson, window, 10);
  const Session expected = replay(lesson + "release left\n" + user);
  EXPECT_TRUE(played.screen == expected.screen);
  const std::size_t press =
      played.recording.rfind("press left\n", played.recording.find("key 3\n"));
  EXPECT_NE(played.recording.substr(press).find("press left\nrelease left\n"), std::string::npos)
      << played.recording;
  EXPECT_TRUE(replay(played.recording).screen == expected.screen) << played.recording;
}

TEST(PacingHost, SpeedsByNameOrFactor) {
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"slow", 0.5},
      {"normal", 1.0},
      {"fast", 4.0},
      {"2.5", 2.5},
      {"0.1", 0.1},
      {"100", 100.0},
      {"0.09", std::nullopt},
      {"101", std::nullopt},
      {"", std::nullopt},
      {"2x", std::nullopt},
      {"nan", std::nullopt},
      {"-1", std::nullopt},
      // The options' number rule: digits, a point and digits, nothing else.
      {"100.0", 100.0},
      {" 2", std::nullopt},
      {"2 ", std::nullopt},
      {"0x10", std::nullopt},
      {"1e2", std::nullopt},
      {"+2", std::nullopt},
      {"2.", std::nullopt},
      {".5", std::nullopt},
      {"inf", std::nullopt},
  };
  for (const auto& [text, speed] : cases) EXPECT_EQ(platform::play_speed(text), speed) << text;
}

}  // namespace
}  // namespace kd
