#pragma once

#include <string>

#include "machine/host.h"
#include "machine/machine.h"
#include "record/beschreibung.h"

namespace kd {

// How a run of the program ended.
struct RunOutcome {
  // 0 after "Ende:" or a closed window, 1 when no font could be registered.
  int status = 0;
  // The host had no input left while the program waited for some (a script
  // host that ran out); why then names the script's last line, and status
  // stays 0. The screen is the one shown at that moment.
  bool input_ran_out = false;
  std::string why;
};

// The one way to run the program on a host. In order it:
//  - attaches host to machine and makes machine the current one for the
//    program's procedures (until it returns);
//  - starts the mouse layer afresh;
//  - calls host.start(machine), the host's chance to set up the machine
//    before the program draws or reads anything;
//  - runs the old main on b: video mode, fonts, the menu until "Ende:" (or
//    until the host throws ProgramExit), shutdown.
// It blocks until the program ends. Every poll and wait for input, and
// every pause of a long computation, goes through host.pump() and
// host.wait(), so a host that must not block its thread (a browser page)
// suspends there or runs this on a thread of its own. A ScriptExhausted from the host ends the run
// and is reported in the outcome; any other exception passes through, after the shutdown has run.
// When it returns, machine still holds the last screen and b the record as the program left them. b
// usually starts empty (Beschreibung{}); a wrapper host (one that records, say) forwards all of
// Host's calls, start included, to the host it wraps.
RunOutcome RunProgramOn(platform::Machine& machine, platform::Host& host, Beschreibung& b);
// The same on a fresh machine, for callers that need nothing of the screen.
RunOutcome RunProgramOn(platform::Host& host, Beschreibung& b);

}  // namespace kd
