#include <gtest/gtest.h>

#include <type_traits>

#include "diagram/berechnung.h"
#include "numeric/extended.h"
#include "record/beschreibung.h"
#include "support/golden.h"
#include "support/record_builder.h"
#include "support/screen_fixture.h"

namespace kd {
namespace {

// This binary's diagram code is built with the software extended type: the
// form that CPUs without x87 `long double` use must draw the same screens.
static_assert(std::is_same_v<numeric::Extended, numeric::SoftExtended>);

using SoftDiagram = test::ScreenTest;

TEST_F(SoftDiagram, DrawsTheSameCascadeAsTheHardware) {
  Beschreibung b = test::diagram_record(2.8f, 4.0f, 500, 2);
  Berechnung(b);
  EXPECT_TRUE(test::matches_golden(m().fb, "diagram_2.8_4_500_level2"));
}

}  // namespace
}  // namespace kd
