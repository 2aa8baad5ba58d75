#include "hosts/script/lesson_end.h"

namespace kd::platform {

std::optional<ScriptPosition> lesson_end(std::string_view script,
                                         const std::function<bool(Host&)>& run) {
  ScriptHost host(script);
  if (!run(host)) return std::nullopt;
  // The program takes no input after the one that ends it: the last event
  // handed over is that action (or a "close", which the host threw).
  return host.last_delivered();
}

}  // namespace kd::platform
