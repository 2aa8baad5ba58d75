#include <gtest/gtest.h>

#include <random>
#include <string>

#include "app/observer.h"
#include "app/program.h"
#include "platform/script/script_host.h"
#include "record_checks.h"

namespace kd {
namespace {

int g_bad_steps = 0;

void count_broken(int event, const Beschreibung& b) {
  if (test::broken_promise(event, b) != nullptr) ++g_bad_steps;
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
    std::string script =
        "key Return\ntype 2.8\nkey Return\ntype 4\nkey Return\ntype 100\nkey Return\ntype 1\n"
        "key Return\nclick 567 357\n";
    for (int drag = 0; drag < 3; ++drag) {
      auto [x1, y1] =
          std::pair{210 + static_cast<int>(rng() % 101), 340 + static_cast<int>(rng() % 61)};
      auto [x2, y2] = point(pick(rng));
      if (pick(rng) == 1) x2 = x1;  // the same column
      if (pick(rng) == 2) y2 = y1;  // the same row
      script += "move " + std::to_string(x1) + " " + std::to_string(y1) + "\npress left\nmove " +
                std::to_string(x2) + " " + std::to_string(y2) + "\nrelease left\n";
      script += "move 260 370\nclick 567 357\n";  // readout, then compute the zoom
    }
    script += "click 567 407\n";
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

}  // namespace
}  // namespace kd
