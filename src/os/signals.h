#pragma once

namespace kd::platform::os {

// A write to a pipe or socket nobody reads fails with a reason (EPIPE)
// instead of ending the program without a word. Called first by main.
void ignore_broken_pipes();

// From now on a hang-up (the terminal closed) does not kill the program but
// is noted, so it can end as cleanly as a closed window.
void catch_hang_up();
// True once a hang-up has arrived since catch_hang_up().
bool hung_up();

}  // namespace kd::platform::os
