#pragma once

#include <memory>

#include "app/program.h"
#include "hosts/script/history_host.h"
#include "machine/machine.h"

namespace kd {

// Runs the program on history until it ends, and again on a fresh machine
// each time the history goes to another checkpoint (where its next run
// replays to). machine is then the last run's, b its record. The diagrams
// are shared between the runs through a cache, so going back replots them.
RunOutcome RunWithHistory(std::unique_ptr<platform::Machine>& machine,
                          platform::HistoryHost& history, Beschreibung& b);

}  // namespace kd
