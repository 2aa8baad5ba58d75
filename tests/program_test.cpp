#include "app/program.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/menue.h"
#include "gfx/fonts.h"
#include "gfx/graphics.h"
#include "hosts/script/script_host.h"
#include "input/mouse.h"
#include "support/golden.h"
#include "support/program_fixture.h"
#include "support/scripts.h"

namespace kd {
namespace {

using test::click_button;
using test::start_up;

const std::string kClickEnde = click_button(5);

using Program = test::ProgramTest;

TEST_F(Program, TypicalRunScreensAndRecord) {
  const std::string query = start_up({.level = "2"});
  EXPECT_EQ(run_program(query), -1);
  EXPECT_TRUE(test::matches_golden(m().fb, "typical_after_query"));
  EXPECT_STREQ(b.Startwert, "2.8");
  EXPECT_STREQ(b.Endwert, "4");
  EXPECT_STREQ(b.Aufloesung, "500");
  EXPECT_STREQ(b.Genauigkeit, "2");
  EXPECT_STREQ(b.yunten, "0.001");
  EXPECT_STREQ(b.yoben, "1");
  EXPECT_EQ(b.ZStartwert, 2.8f);
  EXPECT_EQ(b.ZEndwert, 4.0f);
  EXPECT_EQ(b.ZAufloesung, 500);
  EXPECT_EQ(b.ZGenauigkeit, 2);
  EXPECT_EQ(b.gen, 0.0025f);
  EXPECT_EQ(b.Zyunten, 0.001f);
  EXPECT_EQ(b.Zyoben, 1.0f);

  const std::string diagram = query + "key Tab\nkey Tab\nkey Tab\nkey Return\n";
  EXPECT_EQ(run_program(diagram), -1);
  EXPECT_TRUE(highlighted(3));
  EXPECT_TRUE(test::matches_golden(m().fb, "typical_after_diagram"));

  EXPECT_EQ(run_program(diagram + click_button(4)), -1);
  EXPECT_TRUE(test::matches_golden(m().fb, "typical_after_help"));

  EXPECT_EQ(run_program(diagram + click_button(3) + kClickEnde), 0);
  EXPECT_TRUE(highlighted(5));
}

TEST_F(Program, TitleScreenShowsUntilAKeyAndLeavesBlack) {
  EXPECT_EQ(run_program("click 200 200\n"), -1);  // a click does not close it
  EXPECT_GT(count(120, 140, 400, 340, 7), 1000);
  EXPECT_EQ(run_program("key F1\n"), -1);  // any key does, and the query opens
  EXPECT_EQ(count(120, 140, 198, 340, 0), 79 * 201);
  EXPECT_EQ(px(120, 340), 0);
  EXPECT_GT(count(199, 140, 449, 270, 7), 1000);
}

TEST_F(Program, PanelDefaultsWhileTheTitleIsShown) {
  EXPECT_EQ(run_program(""), -1);
  EXPECT_GT(count(517, 230, 611, 244, 4), 0);  // 0.001 and 1 in red
  EXPECT_GT(count(517, 210, 611, 224, 4), 0);
  EXPECT_EQ(count(516, 51, 612, 63, 15), 97 * 13);  // the other four boxes are empty
  EXPECT_EQ(count(516, 171, 526, 183, 15), 11 * 13);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(highlighted(k), k == 0) << k;
  EXPECT_EQ(px(624, 0), 8);    // the panel frame's right edge
  EXPECT_EQ(px(625, 100), 0);  // right of it stays black
}

struct HitCase {
  int x, y;
  bool hit;
};

TEST_F(Program, ButtonHitRectanglesIncludeTheirEdges) {
  const HitCase cases[] = {{515, 280, true},  {619, 280, true},  {540, 274, true},
                           {540, 291, true},  {514, 280, false}, {620, 280, false},
                           {540, 273, false}, {540, 292, false}};
  for (const HitCase& c : cases) {
    EXPECT_EQ(
        run_program(start_up() + "click " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n"),
        -1);
    // A hit opens "Start-Endwert:": its light grey box over the black query area.
    EXPECT_EQ(px(300, 285) == 7, c.hit) << c.x << "," << c.y;
  }
}

TEST_F(Program, LeftAndRightTogetherRunNothing) {
  EXPECT_EQ(run_program(start_up() + "move 540 280\npress right\npress left\nwait 4\n"), -1);
  EXPECT_EQ(px(300, 285), 0);
}

TEST_F(Program, HoldingTheLeftButtonRepeatsTheAction) {
  // Each time the dialog returns with the button still down, it opens again.
  EXPECT_EQ(run_program(start_up() +
                        "move 540 280\npress left\ntype 2\nkey Return\ntype 3\nkey Return\n"
                        "wait 1\ntype 2.5\nkey Return\ntype 3.5\nkey Return\nrelease left\n" +
                        kClickEnde),
            0);
  EXPECT_EQ(b.ZStartwert, 2.5f);
  EXPECT_EQ(b.ZEndwert, 3.5f);
}

struct KeyCase {
  const char* what;
  const char* keys;
  int highlighted;
};

TEST_F(Program, TabAndShiftTabMoveTheHighlight) {
  const KeyCase cases[] = {
      {"tab", "key Tab\n", 1},
      {"tab wraps from Ende", "key Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\n", 0},
      {"shift+tab wraps to Ende", "key Shift+Tab\n", 5},
      {"shift+tab goes up", "key Tab\nkey Tab\nkey Shift+Tab\n", 1},
      {"ctrl+o acts like shift+tab", "key Ctrl+O\n", 5},
      {"ctrl+i acts like tab", "key Ctrl+I\n", 1},
      {"other keys change nothing", "key F1\nkey a\nkey Escape\n", 0},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(run_program(start_up() + c.keys), -1) << c.what;
    for (int k = 0; k < 6; ++k) EXPECT_EQ(highlighted(k), k == c.highlighted) << c.what << " " << k;
  }
}

TEST_F(Program, ShiftTabArrivesAsZeroThenFifteen) {
  // The title takes the 0 of Shift+Tab; the 15 reaches the menu and moves up.
  EXPECT_EQ(run_program("key Shift+Tab\ntype 2.8\nkey Return\ntype 4\nkey Return\ntype 500\n"
                        "key Return\ntype 1\nkey Return\n"),
            -1);
  EXPECT_TRUE(highlighted(5));
}

TEST_F(Program, CtrlMActsLikeReturnAndEndsOnEnde) {
  EXPECT_EQ(run_program(start_up() + "key Shift+Tab\nkey Ctrl+M\n"), 0);
}

TEST_F(Program, ClickOnEndeStillRunsTheKeyStepWithTheLastKey) {
  EXPECT_EQ(run_program(start_up() + "key Tab\n" + kClickEnde), 0);
  // The Tab read before moves the highlight once more, from Ende to the first button.
  EXPECT_TRUE(highlighted(0));
  EXPECT_FALSE(highlighted(5));
}

TEST_F(Program, WithoutAMouseTheKeyboardDoesEverything) {
  m().mouse.set_installed(false);
  EXPECT_EQ(run_program(start_up() + kClickEnde + "key Shift+Tab\nkey Return\n"), 0);
}

TEST_F(Program, ReturnOnEachButtonRunsItsDialog) {
  struct Case {
    const char* keys;
    int x, y;  // a pixel the action paints
    std::uint8_t colour;
  } cases[] = {
      {"key Return\n", 300, 285, 7},                    // Start-Endwert: dialog box
      {"key Tab\nkey Return\n", 300, 285, 7},           // Auflösung: dialog box
      {"key Tab\nkey Tab\nkey Return\n", 300, 285, 7},  // y-Bereich: dialog box
      {"key Tab\nkey Tab\nkey Tab\nkey Tab\nkey Return\n", 110, 450, 7},  // help page
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run_program(start_up() + c.keys), -1) << c.keys;
    EXPECT_EQ(px(c.x, c.y), c.colour) << c.keys;
  }
}

// A host that types keys while the diagram is being computed.
class TypingWhileBusy : public platform::ScriptHost {
 public:
  TypingWhileBusy(std::string_view script, std::vector<platform::KeyStroke> keys)
      : ScriptHost(script), keys_(std::move(keys)) {}
  void pump(platform::Machine& m, platform::PumpReason reason) override {
    if (reason == platform::PumpReason::kBusy && !keys_.empty()) {
      for (const platform::KeyStroke& k : keys_) m.keys.push(k);
      keys_.clear();
    }
    ScriptHost::pump(m, reason);
  }

 private:
  std::vector<platform::KeyStroke> keys_;
};

TEST_F(Program, KeysTypedDuringTheComputationAreHandledAfterwardsInOrder) {
  gfx::unregisterfonts();
  // Tab, Return: the highlight moves from "Berechnen:" to "Hilfe:", which then runs.
  TypingWhileBusy host(start_up() + "key Tab\nkey Tab\nkey Tab\nkey Return\n",
                       {platform::KeyStroke{9, 0x0F}, platform::KeyStroke{13, 0x1C}});
  b = Beschreibung{};
  EXPECT_TRUE(RunProgramOn(m(), host, b).input_ran_out);
  EXPECT_TRUE(highlighted(4));
  EXPECT_EQ(px(110, 450), 7);  // the help page covers the diagram
  EXPECT_GT(count(1, 0, 510, 479, 4), 0);
}

}  // namespace
}  // namespace kd

namespace kd {
namespace {

// Notes how the machine stood when the host was started.
class StartWatcher : public platform::ScriptHost {
 public:
  using ScriptHost::ScriptHost;
  void start(platform::Machine& m) override {
    ++starts;
    current = &platform::machine() == &m && m.host == this;
    mouse_layer_fresh = ev.x == 0 && ev.fsBtn == 0 && mi_state().fInit == 0;
    mode = m.video.mode;
  }
  int starts = 0;
  bool current = false, mouse_layer_fresh = false;
  int mode = -1;
};

using RunOn = test::ProgramTest;

TEST_F(RunOn, StartsTheHostOnceBeforeTheProgramDrawsAndReportsTheEndOfTheScript) {
  gfx::unregisterfonts();   // the program registers its own
  ev = EVENT{100, 100, 1};  // left over from an earlier run
  StartWatcher host(start_up() + "type 3\n");
  platform::Machine machine;
  Beschreibung record{};
  const RunOutcome outcome = RunProgramOn(machine, host, record);
  EXPECT_EQ(host.starts, 1);
  EXPECT_TRUE(host.current);
  EXPECT_TRUE(host.mouse_layer_fresh);
  EXPECT_EQ(host.mode, platform::VideoState{}.mode);  // nothing drawn yet
  EXPECT_TRUE(outcome.input_ran_out);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_NE(outcome.why.find("after line 10"), std::string::npos) << outcome.why;
  // The machine keeps the last screen and the record what was typed.
  EXPECT_EQ(machine.fb.get(567, 5), 7);  // the panel
  EXPECT_STREQ(record.Aufloesung, "500");
}

}  // namespace
}  // namespace kd
