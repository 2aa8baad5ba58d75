// The fuzzers' oracle: a record the dialogs could never leave must be caught
// after the step that left it, or the fuzzers would find nothing.

#include "record_checks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "support/record_builder.h"

namespace kd {
namespace {

using test::broken_promise;
using test::diagram_record;

// The step matters as much as the record: r from -3 to 7.5 is accepted after a zoom, while r below
// 1 is broken after the query.
struct Broken {
  const char* what;
  MenuStep step;
  Beschreibung b;
};

// Everything but gen stays as built for level 2, so gen alone can be what is caught.
Beschreibung with_gen(float gen) {
  Beschreibung b = diagram_record(2.8f, 4.0f, 500, 2);
  b.gen = gen;
  return b;
}

// Fills the whole array, leaving no terminating zero, so a check must stop at the array's size and
// not search on for the end.
Beschreibung unterminated() {
  Beschreibung b = diagram_record(2.8f, 4.0f, 500, 2);
  std::memset(b.yA, 'x', sizeof(b.yA));
  return b;
}

TEST(FuzzOracle, EveryKindOfBrokenRecordIsCaught) {
  // An infinite upper bound still makes a non-empty interval, since 2.8 < inf, so testing for
  // emptiness alone would let it through.
  const float inf = std::numeric_limits<float>::infinity();
  const Broken cases[] = {
      {"r below 1 after the query", MenuStep::kQuery, diagram_record(0.5f, 4.0f, 500, 2)},
      {"empty r interval after the query", MenuStep::kQuery, diagram_record(3.0f, 3.0f, 500, 2)},
      {"resolution 99 after the query", MenuStep::kQuery, diagram_record(2.8f, 4.0f, 99, 2)},
      {"level 5 after the query", MenuStep::kQuery, diagram_record(2.8f, 4.0f, 500, 5)},
      {"r above 4 after Start-Endwert:", MenuStep::kStartEnd, diagram_record(2.8f, 4.5f, 500, 2)},
      {"resolution 501 after Auflösung:", MenuStep::kResolution,
       diagram_record(2.8f, 4.0f, 501, 2)},
      {"a seed step no level has", MenuStep::kResolution, with_gen(0.003f)},
      {"a seed step no level has, later", MenuStep::kCompute, with_gen(0.0f)},
      {"y range below 0.000001", MenuStep::kRange,
       diagram_record(2.8f, 4.0f, 500, 2, 0.0000001f, 1.0f)},
      {"y range above 1", MenuStep::kRange, diagram_record(2.8f, 4.0f, 500, 2, 0.5f, 1.5f)},
      {"a zoom emptied r", MenuStep::kZoom, diagram_record(3.0f, 3.0f, 500, 2)},
      {"a zoom emptied y", MenuStep::kZoom, diagram_record(2.8f, 4.0f, 500, 2, 0.5f, 0.5f)},
      {"an infinite bound after a zoom", MenuStep::kZoom, diagram_record(2.8f, inf, 500, 2)},
      {"an infinite bound after help", MenuStep::kHelp,
       diagram_record(2.8f, 4.0f, 500, 2, -inf, 1.0f)},
      {"a text without its zero", MenuStep::kEnde, unterminated()},
  };
  for (const Broken& c : cases) {
    // A null result means the record is accepted. Only the fact of a complaint is tested, not
    // which one it is.
    EXPECT_NE(broken_promise(c.step, c.b), nullptr) << c.what;
  }
}

TEST(FuzzOracle, RecordsTheDialogsLeaveAreAccepted) {
  // The accepted record sits on the limits that the broken ones overstep: r from 1 to 4 and
  // resolution 100, against 0.5, 4.5 and 99 above.
  const MenuStep steps[] = {MenuStep::kQuery, MenuStep::kStartEnd, MenuStep::kResolution,
                            MenuStep::kRange, MenuStep::kCompute,  MenuStep::kHelp,
                            MenuStep::kEnde,  MenuStep::kZoom};
  // Levels 1 to 4 pass after all the steps listed; level 5 is among the broken cases.
  for (int level = 1; level <= 4; ++level) {
    for (MenuStep step : steps) {
      EXPECT_EQ(broken_promise(step, diagram_record(1.0f, 4.0f, 100, level)), nullptr) << level;
    }
  }
  // A zoom may leave the dialogs' ranges, as long as they stay non-empty and finite.
  EXPECT_EQ(broken_promise(MenuStep::kZoom, diagram_record(-3.0f, 7.5f, 500, 2, -2.0f, 3.0f)),
            nullptr);
}

}  // namespace
}  // namespace kd
