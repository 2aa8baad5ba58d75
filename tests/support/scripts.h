#pragma once

#include <string>

#include "screen/panel.h"

// Input scripts that many tests, the fuzzer and the soak run start from.
namespace kd::test {

// The four answers of the start-up query.
struct Query {
  std::string start = "2.8", end = "4", resolution = "500", level = "1";
};

// The title closed by a key, then the start-up query answered.
inline std::string start_up(const Query& q = {}) {
  return "key Return\ntype " + q.start + "\nkey Return\ntype " + q.end + "\nkey Return\ntype " +
         q.resolution + "\nkey Return\ntype " + q.level + "\nkey Return\n";
}

// A click in the middle of menu button k (0 "Start-Endwert:" to 5 "Ende:").
inline std::string click_button(int k) {
  return "click " + std::to_string(panel::kButtonLabelCentre) + " " +
         std::to_string(panel::button(k).y1 + 8) + "\n";
}

// The start-up query, then "Berechnen:" by Tab Tab Tab and Return.
inline std::string computed(const Query& q = {}) {
  return start_up(q) + "key Tab\nkey Tab\nkey Tab\nkey Return\n";
}

}  // namespace kd::test
