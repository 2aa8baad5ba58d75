#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "app/observer.h"
#include "app/program.h"
#include "hosts/script/script_host.h"
#include "record_checks.h"
#include "support/scripts.h"

namespace kd {
namespace {

int g_bad_steps = 0;

int g_zooms = 0;

void count_broken(MenuStep step, const Beschreibung& b) {
  if (test::broken_promise(step, b) != nullptr) ++g_bad_steps;
  if (step == MenuStep::kZoom) ++g_zooms;
}

// Random drags from anywhere to anywhere, each followed by "Berechnen:",
// a readout and a second drag: every computation ends within its columns,
// and the record keeps its promises.
TEST(ZoomProperty, AnyDragLeavesAComputableRecord) {
  std::mt19937 rng(1995);
  std::uniform_int_distribution<int> xs(-40, 680), ys(-40, 520), pick(0, 9);
  auto point = [&](int kind) {
    // Now and then the same column or row as the press, or the diagram's edges.
    if (kind == 0) return std::pair{260, 250};
    return std::pair{xs(rng), ys(rng)};
  };
  for (int run = 0; run < 25; ++run) {
    std::string script = test::start_up({.resolution = "100"}) + test::click_button(3);
    for (int drag = 0; drag < 3; ++drag) {
      auto [x1, y1] =
          std::pair{210 + static_cast<int>(rng() % 101), 340 + static_cast<int>(rng() % 61)};
      auto [x2, y2] = point(pick(rng));
      if (pick(rng) == 1) x2 = x1;  // the same column
      if (pick(rng) == 2) y2 = y1;  // the same row
      script += "move " + std::to_string(x1) + " " + std::to_string(y1) + "\npress left\nmove " +
                std::to_string(x2) + " " + std::to_string(y2) + "\nrelease left\n";
      script += "move 260 370\n" + test::click_button(3);  // readout, then compute the zoom
    }
    script += test::click_button(5);
    platform::ScriptHost host(script);
    g_bad_steps = 0;
    set_menu_observer(count_broken);
    Beschreibung b{};
    const RunOutcome outcome = RunProgramOn(host, b);
    const int status = outcome.input_ran_out ? -1 : outcome.status;
    set_menu_observer(nullptr);
    EXPECT_EQ(status, 0) << script;
    EXPECT_EQ(g_bad_steps, 0) << script;
    EXPECT_TRUE(test::texts_terminated(b));
    // Five diagrams of at most 641 columns, each column one pump.
    EXPECT_LE(host.busy_pumps(), 5u * 641u) << script;
  }
}

// Each drag from one corner of the diagram to the far corner of the screen
// widens both ranges about fivefold; some fifty of them reach the end of the
// float range. From there on a drag is refused: record and panel stay as
// they were, "Zoomen" is gone, and a diagram of the widest range still ends.
TEST(ZoomProperty, RepeatedZoomOutsStayWithinTheFloats) {
  struct Direction {
    const char* name;
    int x1, y1, x2, y2;  // the diagram's corner and the screen's far corner
  } directions[] = {{"up and right", 210, 400, 639, 0}, {"down and left", 310, 340, 0, 479}};
  const std::string query = test::start_up({.resolution = "100"}) + test::click_button(3);
  for (const Direction& d : directions) {
    const std::string drag = "move " + std::to_string(d.x1) + " " + std::to_string(d.y1) +
                             "\npress left\nmove " + std::to_string(d.x2) + " " +
                             std::to_string(d.y2) + "\nrelease left\n";
    auto run = [&](int drags, bool compute, platform::Machine& machine, Beschreibung& b) {
      std::string script = query;
      for (int i = 0; i < drags; ++i) script += drag;
      if (compute) script += test::click_button(3);
      script += test::click_button(5);
      platform::ScriptHost host(script);
      g_bad_steps = 0;
      g_zooms = 0;
      set_menu_observer(count_broken);
      const RunOutcome outcome = RunProgramOn(machine, host, b);
      set_menu_observer(nullptr);
      EXPECT_FALSE(outcome.input_ran_out) << d.name << ": " << outcome.why;
      EXPECT_EQ(g_bad_steps, 0) << d.name;
      return host.busy_pumps();
    };
    platform::Machine m100, m101, computed;
    Beschreibung b100{}, b101{}, bc{};
    run(100, false, m100, b100);
    const int accepted = g_zooms;
    run(101, false, m101, b101);
    // The drags went as far as the floats reach, then were refused.
    EXPECT_GT(accepted, 30) << d.name;
    EXPECT_LT(accepted, 100) << d.name;
    EXPECT_EQ(g_zooms, accepted) << d.name;
    const float widest = std::max({std::fabs(b100.ZStartwert), std::fabs(b100.ZEndwert),
                                   std::fabs(b100.Zyunten), std::fabs(b100.Zyoben)});
    EXPECT_GT(widest, 1e36f) << d.name;
    EXPECT_EQ(std::memcmp(&b100, &b101, sizeof(Beschreibung)), 0) << d.name;
    EXPECT_EQ(std::memcmp(m100.fb.data(), m101.fb.data(),
                          platform::kScreenWidth * platform::kScreenHeight),
              0)
        << d.name;
    // The widest diagram is computed and ends within its columns.
    EXPECT_LE(run(100, true, computed, bc), 641u) << d.name;
  }
}

}  // namespace
}  // namespace kd
