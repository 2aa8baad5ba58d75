// Back and forward land exactly where the session was at the checkpoint:
// the screen, the record and everything the program does afterwards equal a
// plain replay of the session's script cut there.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "app/program.h"
#include "bin/history_run.h"
#include "hosts/script/history_host.h"
#include "hosts/script/recording_host.h"
#include "hosts/script/script_host.h"
#include "support/host_run.h"
#include "support/scripts.h"

namespace kd {
namespace {

// Small, quick diagrams: what is compared is where the session lands.
const test::Query kQuery{"2.8", "4", "101", "1"};
const std::string kFirst = test::computed(kQuery);  // checkpoint 1: drawn by keys
// Checkpoint 2: the same drawn again by a click (the computation starts on
// the press, so the checkpoint comes before the release).
const std::string kAgainPressed = "move 567 357\npress left\n";
const std::string kAgain = kAgainPressed + "release left\n";
// Checkpoint 3: a box dragged in the diagram, then computed.
const std::string kZoomPressed =
    "move 240 400\npress left\nmove 280 200\nrelease left\nmove 567 357\npress left\n";
const std::string kZoom = kZoomPressed + "release left\n";
// After every case, the same input again: the program must go on alike.
const std::string kAfter = "move 300 300\nwait 4\nkey Tab\nkey Tab\nwait 2\n";

struct Ended {
  test::HostRun run;
  Beschreibung record{};
  std::string session;  // the history's own script of where it is
};

Ended with_history(const std::string& script) {
  platform::ScriptHost source(script);
  platform::HistoryHost history(source);
  std::unique_ptr<platform::Machine> machine;
  Ended e;
  e.run.outcome = RunWithHistory(machine, history, e.record);
  e.run.screen.assign(machine->fb.data(),
                      machine->fb.data() + platform::kScreenWidth * platform::kScreenHeight);
  e.session = history.session();
  return e;
}

Ended plainly(const std::string& script) {
  platform::ScriptHost host(script);
  platform::Machine machine;
  Ended e;
  e.run.outcome = RunProgramOn(machine, host, e.record);
  e.run.screen.assign(machine.fb.data(),
                      machine.fb.data() + platform::kScreenWidth * platform::kScreenHeight);
  return e;
}

struct Case {
  const char* name;
  std::string session;  // with back and forward
  std::string cut;      // the script cut at the checkpoint it must reach, then what followed
  bool moved = true;    // whether that is another screen than without the steps
};

// A window's session with history, recorded as --record writes it.
struct Recorded {
  RunOutcome outcome;
  std::unique_ptr<platform::Machine> machine;
  std::string written;  // the recording
  bool closed = false;
  std::string session;  // the history's own script of where it is
};

Recorded recorded(platform::Host& input) {
  Recorded r;
  platform::RecordingHost recorder(
      input,
      [&](std::string_view b) {
        r.written.append(b);
        return std::string();
      },
      "test");
  platform::HistoryHost history(recorder);
  Beschreibung b{};
  r.outcome = RunWithHistory(r.machine, history, b);
  recorder.finish();
  r.closed = history.closed();
  r.session = history.session();
  return r;
}

TEST(History, BackAndForwardLandOnTheCheckpointsReplay) {
  const Case cases[] = {
      {"one diagram, back refused", kFirst + "back\n", kFirst, false},
      {"zoom then back", kFirst + kAgain + kZoom + "back\n", kFirst + kAgainPressed},
      {"back twice", kFirst + kAgain + kZoom + "back\nback\n", kFirst},
      {"back twice then forward", kFirst + kAgain + kZoom + "back\nback\nforward\n",
       kFirst + kAgainPressed},
      {"forward to the end", kFirst + kAgain + kZoom + "back\nback\nforward\nforward\n",
       kFirst + kAgain + kZoomPressed, false},
      {"back, new input, forward refused",
       kFirst + kAgain + kZoom + "back\nback\nkey Tab\nforward\n", kFirst + "key Tab\n"},
      {"moves after a back keep the way forward",
       kFirst + kAgain + kZoom + "back\nmove 100 100\nforward\n", kFirst + kAgain + kZoomPressed,
       false},
      {"back during a drag",
       kFirst + kAgain + kZoom + "move 240 400\npress left\nmove 260 300\nback\n",
       kFirst + kAgain + kZoomPressed},
      {"back before the first diagram", test::start_up(kQuery) + "back\n", test::start_up(kQuery),
       false},
      {"back while typing the query", "key Return\ntype 2.8\nback\nkey Return\n",
       "key Return\ntype 2.8\nkey Return\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ended got = with_history(c.session + kAfter);
    const Ended want = plainly(c.cut + kAfter);
    EXPECT_TRUE(got.run.outcome.input_ran_out);
    EXPECT_TRUE(want.run.outcome.input_ran_out);
    EXPECT_EQ(got.run.screen, want.run.screen);
    EXPECT_EQ(std::memcmp(&got.record, &want.record, sizeof got.record), 0);
    // Where a step went, it left the screen it came from.
    if (c.moved) {
      const std::string no_steps = c.session.substr(0, c.session.find("back\n"));
      EXPECT_NE(plainly(no_steps + kAfter).run.screen, got.run.screen);
    }
    // The kept script, replayed plainly, is the same session.
    const Ended kept = plainly(got.session);
    EXPECT_EQ(kept.run.screen, got.run.screen);
  }
}

TEST(History, AStepIsRecordedWhereItCame) {
  // A back with nowhere to go is written too: the replay refuses it alike.
  platform::ScriptHost source(kFirst + "back\n" + kAgain + kZoom + "back\n");
  const std::string written = recorded(source).written;
  const Ended window = with_history(kFirst + "back\n" + kAgain + kZoom + "back\n");
  const Ended replayed = with_history(written);
  EXPECT_EQ(replayed.run.screen, window.run.screen);
  EXPECT_NE(written.find("\nback\n"), std::string::npos);
}

// A window whose user presses Ctrl+Z while the n-th diagram is being
// computed, once its screen has changed so many times.
class BackWhileComputing : public platform::HostWrapper {
 public:
  BackWhileComputing(platform::Host& inner, int n, int changes)
      : HostWrapper(inner), n_(n), changes_(changes) {}
  void pump(platform::Machine& m, platform::PumpReason reason) override {
    if (reason != platform::PumpReason::kBusy) {
      at_input_ = m.fb.generation();
      busy_ = false;
    } else {
      if (!busy_) ++computations_;
      busy_ = true;
      if (computations_ == n_ && m.fb.generation() - at_input_ >= std::uint64_t(changes_)) {
        n_ = 0;
        throw platform::HistoryStep(platform::HistoryStep::Direction::kBack);
      }
    }
    inner_.pump(m, reason);
  }

 private:
  int n_, changes_;
  int computations_ = 0;
  bool busy_ = false;
  std::uint64_t at_input_ = 0;
};

TEST(History, BackDuringAComputationIsRecordedAndReplayed) {
  // The zoom's diagram is half drawn when the user goes back: to the diagram before it.
  platform::ScriptHost input(kFirst + kAgain + kZoom + kAfter);
  BackWhileComputing window(input, 3, 40);
  const Recorded r = recorded(window);
  const std::string& written = r.written;
  const std::vector<std::uint8_t> live(
      r.machine->fb.data(),
      r.machine->fb.data() + platform::kScreenWidth * platform::kScreenHeight);
  ASSERT_NE(written.find("\nback\n"), std::string::npos) << written;
  EXPECT_EQ(with_history(written).run.screen, live);
  EXPECT_EQ(plainly(kFirst + kAgainPressed + "release left\n" + kAfter).run.screen, live);
}

// A window closed while a step replays: the hand-over finds it closed.
class ClosedWhileReplaying : public platform::HostWrapper {
 public:
  using HostWrapper::HostWrapper;
  void idle(platform::Machine&, int) override { throw platform::ProgramExit("window closed"); }
};

TEST(History, AWindowClosedWhileAStepReplaysIsRecordedClosed) {
  platform::ScriptHost input(kFirst + kAgain + kZoom + "back\n" + kAfter);
  ClosedWhileReplaying window(input);
  const Recorded r = recorded(window);
  EXPECT_FALSE(r.outcome.input_ran_out);
  EXPECT_TRUE(r.closed);
  EXPECT_TRUE(r.written.ends_with("back\nclose\n")) << r.written;
  const Ended replayed = with_history(r.written);
  EXPECT_FALSE(replayed.run.outcome.input_ran_out);
  EXPECT_EQ(replayed.run.screen, plainly(kFirst + kAgainPressed).run.screen);
  // Kept, it goes on from that checkpoint.
  EXPECT_EQ(plainly(r.session).run.screen, replayed.run.screen);
}

// The source's status line.
class StatusTaker : public platform::HostWrapper {
 public:
  using HostWrapper::HostWrapper;
  void set_status(const std::string& text) override { status = text; }
  std::string status;
};

TEST(History, ABranchOverItsCapKeepsWhatFitsAndSaysSo) {
  // Room for the first diagram's way there, not for the second's.
  const std::size_t limit = with_history(kFirst).session.size() + 10;
  platform::ScriptHost input(kFirst + kAgain + kZoom + "back\n" + kAfter);
  StatusTaker source(input);
  platform::HistoryHost history(source, limit);
  std::unique_ptr<platform::Machine> machine;
  Beschreibung b{};
  std::string status_when_full;
  history.on_checkpoint([&] { status_when_full = source.status; });
  RunWithHistory(machine, history, b);
  EXPECT_EQ(history.checkpoints(), 1u);
  EXPECT_LE(history.session_at_checkpoint().size(), limit);
  // Back from past the cap goes to the last diagram it holds.
  const std::vector<std::uint8_t> screen(
      machine->fb.data(), machine->fb.data() + platform::kScreenWidth * platform::kScreenHeight);
  EXPECT_EQ(plainly(kFirst + kAfter).run.screen, screen);
  // Said while it was full.
  platform::ScriptHost again(kFirst + kAgain + kZoom);
  StatusTaker watched(again);
  platform::HistoryHost full(watched, limit);
  RunWithHistory(machine, full, b);
  EXPECT_TRUE(full.full());
  EXPECT_NE(watched.status.find("session kept to its first"), std::string::npos) << watched.status;
}

TEST(History, WithoutClose) {
  EXPECT_EQ(platform::without_close("key Tab\nclose\n"), "key Tab\n");
  EXPECT_EQ(platform::without_close("key Tab\nclose 12\n# end\n\n"), "key Tab\n");
  EXPECT_EQ(platform::without_close("close\n"), "");
  EXPECT_EQ(platform::without_close("key Tab\nwait 3\n"), "key Tab\nwait 3\n");
  EXPECT_EQ(platform::without_close(""), "");
}

TEST(History, ScriptCommands) {
  EXPECT_NO_THROW(platform::parse_script("back\nforward\n  back  \n"));
  EXPECT_THROW(platform::parse_script("back 2\n"), std::runtime_error);
  EXPECT_THROW(platform::parse_script("forward x\n"), std::runtime_error);
}

}  // namespace
}  // namespace kd
