/*
 * Sends each pump and wait to the script until it has finished, then switches once, for good, to
 * the other host.
 */
#include "hosts/script/hand_over_host.h"

#include "machine/machine.h"

namespace kd::platform {

void HandOverHost::hand_over(Machine& m) {
  handed_over_ = true;
  then_.idle(m, 0);
  then_.point_at(m.mouse.host_x(), m.mouse.host_y());
}

void HandOverHost::pump(Machine& m, PumpReason reason) {
  if (handed_over_) {
    then_.pump(m, reason);
    return;
  }
  if (reason == PumpReason::kBusy) {
    // A long computation of the script's: the window stays alive.
    first_.pump(m, reason);
    then_.idle(m, 0);
    return;
  }
  if (!first_.finished()) {
    first_.pump(m, reason);
    return;
  }
  hand_over(m);
  then_.pump(m, reason);
}

// When only waits are left, the script throws ScriptExhausted, and this same call goes on to the
// other host for input.
void HandOverHost::wait(Machine& m) {
  if (!handed_over_ && !first_.finished()) {
    try {
      first_.wait(m);
      return;
    } catch (const ScriptExhausted&) {
      // Only waits were left.
    }
  }
  if (!handed_over_) hand_over(m);
  then_.wait(m);
}

}  // namespace kd::platform
