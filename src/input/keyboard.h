#pragma once

#include <cstdint>

namespace kd {

// Waits for one keystroke and returns its character code (1-255), or 256
// plus the scan code for a key without a character.
std::int16_t Tastaturerkennung();

// Non-zero when a key code is waiting; never blocks, consumes nothing.
int kbhit();

// The next key code, without echo: a key without a character gives 0 and
// then its scan code on the next call. Blocks while none is waiting.
int getch();

}  // namespace kd
