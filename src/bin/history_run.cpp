#include "bin/history_run.h"

#include "diagram/berechnung.h"
#include "diagram/diagram_cache.h"

namespace kd {

RunOutcome RunWithHistory(std::unique_ptr<platform::Machine>& machine,
                          platform::HistoryHost& history, Beschreibung& b) {
  DiagramCache cache;
  DiagramOptions& options = default_diagram_options();
  // Put back however the runs end.
  struct Restore {
    DiagramOptions& options;
    DiagramCache* before;
    ~Restore() { options.cache = before; }
  } restore{options, options.cache};
  if (options.cache == nullptr) options.cache = &cache;
  while (true) {
    machine = std::make_unique<platform::Machine>();
    b = Beschreibung{};
    try {
      return RunProgramOn(*machine, history, b);
    } catch (const platform::HistoryHost::Restart&) {
      // Each restart took a step of the source's input, so this ends.
    }
  }
}

}  // namespace kd
