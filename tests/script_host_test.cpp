#include "hosts/script/script_host.h"

#include <gtest/gtest.h>

#include "hosts/script/script_reader.h"
#include "machine/machine.h"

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
  ASSERT_EQ(e.size(), 10u);
  EXPECT_EQ(e[0].kind, Kind::kKey);
  EXPECT_EQ(e[0].key, (KeyStroke{13, 0x1C}));
  EXPECT_EQ(e[0].line, 2);
  // A typed text stays text, one pump a character.
  EXPECT_EQ(e[1].kind, Kind::kType);
  EXPECT_EQ(e[1].text, "2.8");
  EXPECT_EQ(e[1].pumps, 3u);
  EXPECT_EQ(e[1].line, 4);
  EXPECT_EQ(e[2].key, (KeyStroke{0, 0x0F}));
  EXPECT_EQ(e[3].kind, Kind::kMove);
  EXPECT_EQ(e[3].y, -5);
  EXPECT_EQ(e[4].kind, Kind::kPress);
  EXPECT_EQ(e[4].button, 1);
  EXPECT_EQ(e[5].kind, Kind::kRelease);
  EXPECT_EQ(e[6].kind, Kind::kMove);
  EXPECT_EQ(e[7].kind, Kind::kPress);
  EXPECT_EQ(e[8].kind, Kind::kRelease);
  EXPECT_EQ(e[9].kind, Kind::kIdle);
  EXPECT_EQ(e[9].pumps, 2u);
}

// One sign at most and digits after it (after "0x" hex digits); anything
// else is not a number, so no form can negate the smallest long.
TEST(ScriptParse, NumbersTakeOneSignAndDigits) {
  struct Good {
    const char* word;
    long value;
  } good[] = {{"260", 260},     {"-260", -260},     {"0", 0},         {"-0", 0},
              {"007", 7},       {"0x1C", 28},       {"0X1c", 28},     {"-0x5", -5},
              {"32767", 32767}, {"-32768", -32768}, {"0x7FFF", 32767}};
  for (const Good& g : good) {
    // The word is tried as the x of a move because that argument may be negative, which lets
    // signed words through to the range check.
    const std::vector<ScriptEvent> e = parse_script(std::string("move ") + g.word + " 0\n");
    ASSERT_EQ(e.size(), 1u) << g.word;
    EXPECT_EQ(e[0].x, g.value) << g.word;
  }
  // The form is judged before the size: "--9223372036854775808" must be reported as not a number,
  // not as out of range.
  const char* not_numbers[] = {"--260", "-+5",  "+5",  "0x-5", "-0x-5", "--9223372036854775808",
                               "-",     "0x",   "-0x", "x5",   "0x+5",  "5-",
                               "1e6",   "0x5g", "0b1", "--0",  "-0x0x5"};
  for (const char* w : not_numbers) {
    try {
      parse_script(std::string("move ") + w + " 0\n");
      // ADD_FAILURE records the word and goes on, so one accepted word does not hide the ones
      // after it.
      ADD_FAILURE() << "accepted: " << w;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("script line 1: not a number"), std::string::npos)
          << w << ": " << e.what();
    }
  }
  // These are well formed and must get the range message, even where the value does not fit 64
  // bits. The near misses are one step out: 0x8000 is 32768 and -0x8001 is -32769.
  const char* outside[] = {
      "-9223372036854775808",   "9223372036854775808", "-32769", "0x8000", "-0x8001",
      "99999999999999999999999"};
  for (const char* w : outside) {
    try {
      parse_script(std::string("move ") + w + " 0\n");
      ADD_FAILURE() << "accepted: " << w;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("is outside -32768..32767"), std::string::npos)
          << w << ": " << e.what();
    }
  }
}

// A byte-order mark is skipped where editors put it, the very start, and is
// an error anywhere else; a NUL byte is an error of its line, not the end of
// the script. Both are shown escaped.
TEST(ScriptParse, ByteOrderMarkOnlyAtTheStartAndNoNulBytes) {
  using namespace std::string_literals;
  const std::string bom = "\xEF\xBB\xBF";
  // In the last script the mark stands before an empty CRLF line, so the mark and the carriage
  // return must both go for the line to count as empty.
  for (const std::string& ok :
       {bom + "key Tab\n", bom + "# comment\nkey Tab\n", bom + "\r\nkey Tab\r\n"}) {
    const std::vector<ScriptEvent> e = parse_script(ok);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].key, (KeyStroke{9, 0x0F}));
  }
  // The script is a std::string and the literals holding a NUL carry the s suffix, so their length
  // reaches past it; a plain C string would end there and the parser would not see the byte. "type
  // 1\0" is split from "2\n" because "\02" would be read as one octal escape.
  struct Case {
    std::string script;
    const char* message;
  } cases[] = {
      {bom + bom + "key Tab\n", "script line 1: a byte-order mark"},
      {"key Tab\n" + bom + "key Tab\n", "script line 2: a byte-order mark"},
      {"key Tab\n# note " + bom + "\n", "script line 2: a byte-order mark"},
      {"type 2" + bom + "\n", "script line 1: a byte-order mark"},
      {"key Return\nclose\n\0garbage\n"s, "script line 3: a NUL byte in '\\x00garbage'"},
      {"\0key Tab\n"s, "script line 1: a NUL byte"},
      {"key Tab\0\n"s, "script line 1: a NUL byte in 'key Tab\\x00'"},
      {"# \0\n"s, "script line 1: a NUL byte"},
      {"type 1\0"
       "2\n"s,
       "script line 1: a NUL byte"},
  };
  for (const Case& c : cases) {
    try {
      parse_script(c.script);
      ADD_FAILURE() << "accepted: " << c.script;
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
      EXPECT_EQ(what.find('\0'), std::string::npos) << what;
      EXPECT_EQ(what.find(bom), std::string::npos) << what;
    }
  }
  // The mark inside is shown escaped.
  try {
    parse_script("key Tab\n" + bom + "key Tab\n");
    ADD_FAILURE() << "accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("'\\xef\\xbb\\xbfkey Tab'"), std::string::npos)
        << e.what();
  }
}

// An old Mac editor ends lines with a lone CR, Windows with CR LF: each is
// one line end, as LF is, so the lines and their numbers are the same.
TEST(ScriptParse, LineEndsAreLfCrLfOrALoneCr) {
  const std::vector<std::string> lines = {"# a lesson", "key Return", "", "type 2.8", "click 1 2"};
  for (const char* end : {"\n", "\r\n", "\r"}) {
    std::string script;
    for (const std::string& l : lines) script += l + end;
    SCOPED_TRACE(testing::PrintToString(script));
    long last = 0;
    const std::vector<ScriptEvent> e = parse_script(script, &last);
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].line, 2);
    EXPECT_EQ(e[1].text, "2.8");
    EXPECT_EQ(e[1].line, 4);
    EXPECT_EQ(e[4].line, 5);
    EXPECT_EQ(last, 5);
    for (long n = 1; n <= 5; ++n) EXPECT_EQ(script_line(script, n), lines[n - 1]);
    EXPECT_EQ(script_line(script, 6), "");
    // A bad line is named by the same count.
    try {
      parse_script(script + "jump" + end);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& x) {
      EXPECT_NE(std::string(x.what()).find("script line 6: unknown command"), std::string::npos)
          << x.what();
    }
  }
  // Mixed: CR LF is one end, LF CR two.
  long last = 0;
  EXPECT_EQ(parse_script("key Tab\r\nkey Tab\n\rkey Tab\rkey Tab", &last).size(), 4u);
  EXPECT_EQ(last, 5);
}

// Saved as UTF-16 (Notepad's "Unicode"), a script is ASCII with a NUL
// before or after each character: the message says what to do about it.
TEST(ScriptParse, AUtf16ScriptIsNamedAsSuch) {
  auto utf16 = [](std::string_view text, bool big_endian, bool mark) {
    std::string out = mark ? (big_endian ? "\xFE\xFF" : "\xFF\xFE") : "";
    for (char c : text) out += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
  };
  for (bool big_endian : {false, true}) {
    for (bool mark : {false, true}) {
      const std::string script = utf16("key Return\r\ntype 2.8\r\n", big_endian, mark);
      try {
        parse_script(script);
        ADD_FAILURE() << big_endian << mark;
      } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("script line 1: a NUL byte: the script looks like "
                                             "UTF-16; save it as UTF-8"),
                  std::string::npos)
            << e.what();
      }
    }
  }
  // A NUL in UTF-8 text is only that.
  try {
    parse_script(std::string("key Tab\nk\0ey Tab\n", 17));
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).find("UTF-16"), std::string::npos) << e.what();
  }
}

TEST(ScriptParse, ErrorsNameTheLine) {
  // Messages are matched as parts of the whole text, so a case need only give the part it is
  // about. For close, "-1" and "1 2" are answered with the argument count, but 2147483648, one
  // past the largest 32-bit int, with the range.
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
      {"close -1\n", "script line 1: 'close' takes 0 argument"},
      {"close 1 2\n", "script line 1: 'close' takes 0 argument"},
      {"close 2147483648\n", "script line 1: '2147483648' is outside 0..2147483647"},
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
      // A raw escape byte would act on the terminal that prints the message, so it may appear only
      // spelled out.
      EXPECT_EQ(std::string(e.what()).find('\x1b'), std::string::npos) << e.what();
    }
  }
}

// Read as it plays: the events of a line at a time, the whole script
// checked once before (a bad last line is found before anything runs).
TEST(ScriptReader, ReadsALineAtATimeAfterTheWholeIsChecked) {
  const std::string script = "key Tab\nclick 1 2\nwait 7\ntype 12\n";
  const ScriptSummary s = check_script(script);
  EXPECT_EQ(s.last_line, 4);
  EXPECT_EQ(s.events, 6u);
  EXPECT_EQ(s.pumps, 1u + 3u + 7u + 2u);
  ScriptReader reader(script);
  std::vector<Kind> kinds;
  while (const ScriptEvent* e = reader.next()) kinds.push_back(e->kind);
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::kKey, Kind::kMove, Kind::kPress, Kind::kRelease,
                                      Kind::kIdle, Kind::kType}));
  EXPECT_THROW(ScriptHost(script + "jump\n"), std::runtime_error);
}

// Where a lesson hands over: the host plays up to a position and is then
// done, as at a script's end; and it says where its last event stood.
TEST(ScriptHost, StopsBeforeAPositionAndSaysWhereItsLastEventWas) {
  Machine m;
  ScriptHost host("key Tab\ntype 123\nwait 2\nkey Return\n");
  host.stop_before({1, 2});  // after "12"
  host.start(m);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(host.finished());
    host.pump(m, PumpReason::kKeyboard);
  }
  EXPECT_TRUE(host.finished());
  EXPECT_EQ(m.keys.size(), 3u);
  EXPECT_EQ(host.last_delivered(), (ScriptPosition{1, 1}));
  EXPECT_THROW(host.pump(m, PumpReason::kKeyboard), ScriptExhausted);
  // Waits are not events the machine is handed.
  ScriptHost whole("key Tab\nwait 2\n");
  whole.start(m);
  for (int i = 0; i < 3; ++i) whole.pump(m, PumpReason::kKeyboard);
  EXPECT_EQ(whole.last_delivered(), (ScriptPosition{0, 0}));
}

TEST(ScriptHost, DeliversOneEventPerPumpAndNothingWhileBusy) {
  Machine m;
  ScriptHost host("type 12\nmove 30 40\npress left\n");
  m.host = &host;
  // The busy pump leaves the script where it was and is only counted, which busy_pumps() shows at
  // the end.
  m.pump(PumpReason::kBusy);
  EXPECT_TRUE(m.keys.empty());
  m.pump(PumpReason::kMouse);
  EXPECT_EQ(m.keys.size(), 1u);
  m.pump(PumpReason::kMouse);
  EXPECT_EQ(m.keys.size(), 2u);
  // Move and press are separate events: after this pump the pointer is at 30, 40 and the button is
  // still up, and the next one sets bit 0 for the left button.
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
  // What remains is counted in pumps, not events: 200 waits of 1000000 and one key make 200000001.
  EXPECT_EQ(host.remaining(), 200000001u);
  m.wait_input();  // a blocking read passes every idle step at once
  EXPECT_EQ(m.keys.size(), 1u);
  EXPECT_TRUE(host.finished());
  EXPECT_EQ(host.remaining(), 0u);
  // Polls count the pumps one by one.
  ScriptHost polled("wait 3\nkey Tab\n");
  m.host = &polled;
  // The machine still holds the Tab from the first host, so the count stays at 1 through the three
  // idle pumps and reaches 2 with the fourth.
  for (int i = 0; i < 3; ++i) m.pump(PumpReason::kKeyboard);
  EXPECT_EQ(m.keys.size(), 1u);
  EXPECT_EQ(polled.remaining(), 1u);
  m.pump(PumpReason::kKeyboard);
  EXPECT_EQ(m.keys.size(), 2u);
}

// A type line is kept as the script's text and typed a character a pump,
// by polls and blocking reads alike: a long line costs its bytes, not an
// event a character.
TEST(ScriptHost, TypedTextIsKeptAsTextAndTypedACharacterAPump) {
  const std::string line = "type " + std::string(1000000, '7') + "\n";
  const std::vector<ScriptEvent> e = parse_script(line);
  ASSERT_EQ(e.size(), 1u);
  // The 5 skips "type ". As the text points into the script, it may be read only while that string
  // lives.
  EXPECT_EQ(e[0].text.data(), line.data() + 5);  // a view, not a copy
  Machine m;
  ScriptHost host("type 2.8\nkey Tab\ntype 4 \n" + line);
  m.host = &host;
  // Characters and keys add up: 3 for "2.8", 1 for Tab, 1 for "4", whose trailing blank is not
  // typed, and 1000000 for the long line.
  EXPECT_EQ(host.remaining(), 1000005u);
  m.pump(PumpReason::kBusy);  // a computation's pumps type nothing
  EXPECT_TRUE(m.keys.empty());
  // Five deliveries, polls and blocking reads mixed, must give one key each and keep the script's
  // order across the three lines. That leaves 1000005 - 5 = 1000000 for the long line.
  m.pump(PumpReason::kKeyboard);
  m.pump(PumpReason::kMouse);
  m.wait_input();
  m.wait_input();
  m.pump(PumpReason::kKeyboard);
  const KeyStroke expected[] = {{'2', 0x03}, {'.', 0x34}, {'8', 0x09}, {9, 0x0F}, {'4', 0x05}};
  ASSERT_EQ(m.keys.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(m.keys.at(i), expected[i]) << i;
  EXPECT_EQ(host.remaining(), 1000000u);
  m.pump(PumpReason::kKeyboard);
  EXPECT_EQ(m.keys.at(5), (KeyStroke{'7', 0x08}));
}

TEST(ScriptHost, BlockingWaitSkipsIdleStepsAndThrowsWhenTheScriptEnds) {
  Machine m;
  ScriptHost host("wait 3\nkey Tab\n");
  m.host = &host;
  m.wait_input();
  EXPECT_EQ(m.keys.size(), 1u);
  try {
    // With the script used up no key can come any more, so a blocking read throws instead of
    // waiting for ever. The message names the last line reached, and a later poll throws as well.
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
  // The busy pump took nothing and the first keyboard pump took the Tab, so the close is reached
  // only here.
  EXPECT_THROW(m.pump(PumpReason::kKeyboard), ProgramExit);
  ScriptHost waiting("wait 2\nclose\n");
  m.host = &waiting;
  // The blocking read runs through both idle steps and meets the close within the same call.
  EXPECT_THROW(m.wait_input(), ProgramExit);
}

// "close N", written for a window closed during a computation, comes at the
// computation's first pump after the screen has changed N times since the
// last pump that could deliver; a plain close waits for such a pump.
TEST(ScriptHost, ACloseDuringAComputationComesWhenTheScreenIsAsItWas) {
  Machine m;
  ScriptHost host("key Tab\nclose 3\n");
  m.host = &host;
  host.start(m);
  m.pump(PumpReason::kKeyboard);
  EXPECT_EQ(m.keys.size(), 1u);
  // Two changes with two busy pumps each must not close yet: the second pump of a pair sees the
  // same screen and adds nothing. Counting pumps instead of changes would close too early. The
  // third change brings the count to 3.
  for (int change = 1; change < 3; ++change) {
    m.fb.set(change, 0, 4);
    m.pump(PumpReason::kBusy);
    m.pump(PumpReason::kBusy);
  }
  m.fb.set(3, 0, 4);
  EXPECT_THROW(m.pump(PumpReason::kBusy), ProgramExit);
  ScriptHost plain("key Tab\nclose\n");
  m.host = &plain;
  m.pump(PumpReason::kKeyboard);
  m.fb.set(3, 0, 4);
  m.pump(PumpReason::kBusy);
  EXPECT_THROW(m.pump(PumpReason::kKeyboard), ProgramExit);
  // Zero asks for no change at all, so the very first busy pump closes, even with no delivering
  // pump before it.
  ScriptHost at_once("close 0\n");
  m.host = &at_once;
  EXPECT_THROW(m.pump(PumpReason::kBusy), ProgramExit);
}

}  // namespace
}  // namespace kd::platform

namespace kd::platform {
namespace {

TEST(ScriptHost, MouseEventsWaitForTheNextDriverRead) {
  Machine m;
  // Events keep the script's order, so the Tab cannot overtake the mouse events and arrives only
  // with the last pump. Press and release each need a mouse pump of their own, so the button is
  // seen down before it goes up.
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
  // With no driver there is no mouse read to wait for, and a move that waited for one would block
  // the Tab behind it. The first keyboard pump therefore uses up the move, the second types the
  // Tab and the third finds the script at its end.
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
