#include "platform/script/script_host.h"

#include <gtest/gtest.h>

#include "platform/machine.h"

namespace kd::platform {
namespace {

using Kind = ScriptEvent::Kind;

TEST(ScriptParse, EveryCommandBecomesItsEvents) {
  std::vector<ScriptEvent> e = parse_script(
      "# the typical start\n"
      "key Return\n"
      "\n"
      "type 2.8\n"
      "key 0 0x0F\n"
      "move 100 -5\n"
      "press left\n"
      "release left\n"
      "click 567 410\n"
      "wait 2\n");
  ASSERT_EQ(e.size(), 12u);
  EXPECT_EQ(e[0].kind, Kind::kKey);
  EXPECT_EQ(e[0].key, (KeyStroke{13, 0x1C}));
  EXPECT_EQ(e[0].line, 2);
  EXPECT_EQ(e[1].key, (KeyStroke{'2', 0x03}));
  EXPECT_EQ(e[2].key, (KeyStroke{'.', 0x34}));
  EXPECT_EQ(e[3].key, (KeyStroke{'8', 0x09}));
  EXPECT_EQ(e[3].line, 4);
  EXPECT_EQ(e[4].key, (KeyStroke{0, 0x0F}));
  EXPECT_EQ(e[5].kind, Kind::kMove);
  EXPECT_EQ(e[5].y, -5);
  EXPECT_EQ(e[6].kind, Kind::kPress);
  EXPECT_EQ(e[6].button, 1);
  EXPECT_EQ(e[7].kind, Kind::kRelease);
  EXPECT_EQ(e[8].kind, Kind::kMove);
  EXPECT_EQ(e[9].kind, Kind::kPress);
  EXPECT_EQ(e[10].kind, Kind::kRelease);
  EXPECT_EQ(e[11].kind, Kind::kIdle);
  EXPECT_EQ(e[11].pumps, 2u);
}

TEST(ScriptParse, ErrorsNameTheLine) {
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"key Return\nkey Hyper\n", "script line 2: unknown key"},
      {"move 1\n", "script line 1: 'move' takes 2"},
      {"\n\npress thumb\n", "script line 3: unknown button"},
      {"wait 0\n", "script line 1: '0' is outside"},
      {"jump 3\n", "script line 1: unknown command"},
      {"key 300 1\n", "script line 1: '300' is outside"},
      {"move 1x 2\n", "script line 1: not a number"},
      {"key Tab\nwait 1000001\n", "script line 2: '1000001' is outside 1..1000000"},
      {"wait 99999999999999999999999\n", "script line 1: '99999999999999999999999' is outside"},
      {"move -99999999999999999999 0\n", "is outside -32768..32767"},
      {"wait 1e6\n", "script line 1: not a number: '1e6'"},
      {"wait -\n", "not a number: '-'"},
      {"wait 0x\n", "not a number: '0x'"},
      {"wait +5\n", "not a number: '+5'"},
      {"wait\n", "script line 1: 'wait' takes 1 argument"},
      {"close now\n", "script line 1: 'close' takes 0 argument"},
      // A script's words are shown escaped and cut short.
      {"jump\x1b[31m\n", "unknown command 'jump\\x1b[31m'"},
      {"type a\x07\n", "cannot type '\\x07'"},
      {"key Tab\nkey AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n",
       "script line 2: unknown key 'AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA...'"},
  };
  for (const Case& c : cases) {
    try {
      parse_script(c.script);
      ADD_FAILURE() << "accepted: " << c.script;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find('\x1b'), std::string::npos) << e.what();
    }
  }
}

TEST(ScriptHost, DeliversOneEventPerPumpAndNothingWhileBusy) {
  Machine m;
  ScriptHost host("type 12\nmove 30 40\npress left\n");
  m.host = &host;
  m.pump(PumpReason::kBusy);
  EXPECT_TRUE(m.keys.empty());
  m.pump(PumpReason::kMouse);
  EXPECT_EQ(m.keys.size(), 1u);
  m.pump(PumpReason::kMouse);
  EXPECT_EQ(m.keys.size(), 2u);
  m.pump(PumpReason::kMouse);
  EXPECT_EQ(m.mouse.x(), 30);
  EXPECT_EQ(m.mouse.y(), 40);
  EXPECT_EQ(m.mouse.host_button_bits(), 0);
  m.pump(PumpReason::kMouse);
  EXPECT_EQ(m.mouse.host_button_bits(), 1);
  EXPECT_TRUE(host.finished());
  EXPECT_EQ(host.busy_pumps(), 1u);
}

// 200 lines of the longest wait take 200 events, not 200 million: memory
// follows the script's length, whatever its numbers say.
TEST(ScriptHost, WaitsAreCountedNotStored) {
  std::string script;
  for (int i = 0; i < 200; ++i) script += "wait 1000000\n";
  EXPECT_EQ(parse_script(script).size(), 200u);
  Machine m;
  ScriptHost host(script + "key Tab\n");
  m.host = &host;
  EXPECT_EQ(host.remaining(), 200000001u);
  m.wait_input();  // a blocking read passes every idle step at once
  EXPECT_EQ(m.keys.size(), 1u);
  EXPECT_TRUE(host.finished());
  EXPECT_EQ(host.remaining(), 0u);
  // Polls count the pumps one by one.
  ScriptHost polled("wait 3\nkey Tab\n");
  m.host = &polled;
  for (int i = 0; i < 3; ++i) m.pump(PumpReason::kKeyboard);
  EXPECT_EQ(m.keys.size(), 1u);
  EXPECT_EQ(polled.remaining(), 1u);
  m.pump(PumpReason::kKeyboard);
  EXPECT_EQ(m.keys.size(), 2u);
}

TEST(ScriptHost, BlockingWaitSkipsIdleStepsAndThrowsWhenTheScriptEnds) {
  Machine m;
  ScriptHost host("wait 3\nkey Tab\n");
  m.host = &host;
  m.wait_input();
  EXPECT_EQ(m.keys.size(), 1u);
  try {
    m.wait_input();
    FAIL() << "no exception";
  } catch (const ScriptExhausted& e) {
    EXPECT_NE(std::string(e.what()).find("after line 2"), std::string::npos) << e.what();
  }
  EXPECT_THROW(m.pump(PumpReason::kMouse), ScriptExhausted);
}

TEST(ScriptHost, CloseEndsTheProgramAsAClosedWindowDoes) {
  Machine m;
  ScriptHost host("key Tab\nclose\n");
  m.host = &host;
  m.pump(PumpReason::kBusy);
  m.pump(PumpReason::kKeyboard);
  EXPECT_THROW(m.pump(PumpReason::kKeyboard), ProgramExit);
  ScriptHost waiting("wait 2\nclose\n");
  m.host = &waiting;
  EXPECT_THROW(m.wait_input(), ProgramExit);
}

}  // namespace
}  // namespace kd::platform

namespace kd::platform {
namespace {

TEST(ScriptHost, MouseEventsWaitForTheNextDriverRead) {
  Machine m;
  ScriptHost host("press left\nrelease left\nkey Tab\n");
  m.host = &host;
  m.pump(PumpReason::kKeyboard);  // the press is left for the mouse read
  EXPECT_EQ(m.mouse.host_button_bits(), 0);
  m.pump(PumpReason::kMouse);
  EXPECT_EQ(m.mouse.host_button_bits(), 1);
  m.pump(PumpReason::kKeyboard);
  EXPECT_EQ(m.mouse.host_button_bits(), 1);
  m.pump(PumpReason::kMouse);
  EXPECT_EQ(m.mouse.host_button_bits(), 0);
  m.pump(PumpReason::kKeyboard);
  EXPECT_EQ(m.keys.size(), 1u);
}

TEST(ScriptHost, WithoutADriverMouseEventsPassWithTheKeys) {
  Machine m;
  m.mouse.set_installed(false);
  ScriptHost host("move 5 5\nkey Tab\n");
  m.host = &host;
  m.pump(PumpReason::kKeyboard);
  m.pump(PumpReason::kKeyboard);
  EXPECT_EQ(m.keys.size(), 1u);
  EXPECT_THROW(m.pump(PumpReason::kKeyboard), ScriptExhausted);
}

}  // namespace
}  // namespace kd::platform
