/*
 * Checks a record against fixed rules after a menu step and hands back the first breach as a fixed
 * message, or nullptr. Text termination is tested first, then the rule belonging to the step, then
 * the rules common to the steps. The functions only read the record, so the caller decides what a
 * breach means.
 */
#include "record_checks.h"

#include <cmath>
#include <cstring>

#include "app/observer.h"
#include "record/seed_steps.h"

namespace kd::test {

namespace {

// Taking the array by reference keeps sizeof at 80, so the search stops at the field's end even
// when no zero is there.
bool terminated(const char (&t)[80]) {
  return std::memchr(t, 0, sizeof(t)) != nullptr;
}

}  // namespace

bool texts_terminated(const Beschreibung& b) {
  return terminated(b.Wert) && terminated(b.Startwert) && terminated(b.Endwert) &&
         terminated(b.Aufloesung) && terminated(b.Genauigkeit) && terminated(b.yunten) &&
         terminated(b.yoben) && terminated(b.Lausg) && terminated(b.Rausg) && terminated(b.xA) &&
         terminated(b.yA);
}

const char* broken_promise(MenuStep step, const Beschreibung& b) {
  if (!texts_terminated(b)) return "a text field lost its terminating zero";
  // A NaN bound makes these comparisons false, so it counts as a bad interval; so do equal bounds,
  // such as 2.5 to 2.5.
  const bool r_interval = 1.0f <= b.ZStartwert && b.ZStartwert < b.ZEndwert && b.ZEndwert <= 4.0f;
  const bool resolution = b.ZAufloesung >= 100 && b.ZAufloesung <= 500;
  const bool level = is_level(b.ZGenauigkeit) && is_seed_step(b.gen);
  const bool y_range = 0.000001 <= b.Zyunten && b.Zyunten < b.Zyoben && b.Zyoben <= 1.0f;
  switch (step) {
    case MenuStep::kQuery:
      if (!r_interval) return "start-up query left a bad r interval";
      if (!resolution || !level) return "start-up query left a bad resolution or level";
      break;
    case MenuStep::kStartEnd:
      if (!r_interval) return "Start-Endwert: left a bad r interval";
      break;
    case MenuStep::kResolution:
      if (!resolution || !level) return "Auflösung: left a bad resolution or level";
      break;
    case MenuStep::kRange:
      if (!y_range) return "y-Bereich: left a bad y range";
      break;
    case MenuStep::kZoom:
      // A zoom may leave the shown ranges, but never empties them.
      if (!(b.ZStartwert < b.ZEndwert) || !(b.Zyunten < b.Zyoben)) return "zoom emptied a range";
      break;
    // Other steps have no rule of their own but still reach the common checks below.
    default:
      break;
  }
  if (step != MenuStep::kQuery && (!resolution || !level))
    return "resolution or level out of range";
  // Whatever a zoom did, the bounds stay finite floats.
  if (!std::isfinite(b.ZStartwert) || !std::isfinite(b.ZEndwert) || !std::isfinite(b.Zyunten) ||
      !std::isfinite(b.Zyoben)) {
    return "a bound is not a finite float";
  }
  return nullptr;
}

}  // namespace kd::test
