// The reference's extended arithmetic gives the same bits whoever made the
// thread: a thread of the system's own (on Windows such a thread starts
// with the x87 unit at 53 bits) draws the golden diagram, byte for byte,
// and so does one a library left at 24 bits (Direct3D 9 sets that on the
// thread that makes its device); the caller's precision is put back.

#include <gtest/gtest.h>

#include "diagram/berechnung.h"
#include "diagram/orbit.h"
#include "numeric/x87_precision.h"
#include "os/system_thread.h"
#include "support/golden.h"
#include "support/record_builder.h"
#include "support/screen_fixture.h"

namespace kd {
namespace {

class X87Thread : public test::ScreenTest {
 protected:
  X87Thread() { use_script(""); }
};

// Runs body on a system thread set to `bits` (53 as Windows starts one),
// and notes the precision it started with and the one it was left with.
struct AtPrecision {
  void (*body)(AtPrecision&);
  unsigned threads = 1;
  int bits = 53;
  int started_with = 0;
  int left_with = 0;
  double orbit = 0;
  // False where no thread can be made (a page's build without workers).
  bool run() {
    return platform::os::run_on_system_thread(
        [](void* p) {
          AtPrecision& self = *static_cast<AtPrecision*>(p);
          self.started_with = numeric::x87_precision_bits();
          numeric::set_x87_precision_bits(self.bits);
          self.body(self);
          self.left_with = numeric::x87_precision_bits();
        },
        this);
  }
};

TEST_F(X87Thread, FiftyThreeBitsWouldChangeTheReference) {
  if (numeric::x87_precision_bits() == 0) GTEST_SKIP() << "no x87 unit on this CPU";
  // The orbit of a chaotic r, at 53 bits and at 64.
  AtPrecision t{[](AtPrecision& self) { self.orbit = orbit_reference(3.9, 0.3); }};
  if (!t.run()) GTEST_SKIP() << "no threads in this build";
  std::printf("a system thread started at %d bits\n", t.started_with);
  EXPECT_NE(t.orbit, orbit_reference(3.9, 0.3)) << "the test below would prove nothing";
}

TEST_F(X87Thread, TheDiagramIsTheSameFromASystemThreadAtFiftyThreeBits) {
  for (unsigned threads : {1u, 4u}) {
    AtPrecision t{[](AtPrecision& self) {
                    Beschreibung b = test::diagram_record(2.8f, 4.0f, 500, 2);
                    Berechnung(b, DiagramOptions{orbit_fast_kernel, self.threads});
                  },
                  threads};
    if (!t.run()) GTEST_SKIP() << "no threads in this build";
    EXPECT_TRUE(test::matches_golden(m().fb, "diagram_2.8_4_500_level2")) << threads << " threads";
    // What the caller had is put back.
    if (numeric::x87_precision_bits() != 0) {
      EXPECT_EQ(t.left_with, 53);
    }
  }
}

TEST_F(X87Thread, TheDiagramIsTheSameFromAThreadLeftAtTwentyFourBits) {
  AtPrecision t{[](AtPrecision& self) {
                  Beschreibung b = test::diagram_record(2.8f, 4.0f, 500, 2);
                  Berechnung(b, DiagramOptions{orbit_fast_kernel, self.threads});
                },
                4, 24};
  if (!t.run()) GTEST_SKIP() << "no threads in this build";
  EXPECT_TRUE(test::matches_golden(m().fb, "diagram_2.8_4_500_level2"));
  if (numeric::x87_precision_bits() != 0) {
    EXPECT_EQ(t.left_with, 24);
  }
}

}  // namespace
}  // namespace kd
