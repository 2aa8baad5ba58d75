#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kd::test {

// Runs the whole program on the script the bytes make (script_from_bytes.h),
// checking the record after every menu step and that no diagram computes
// more than 641 columns; aborts with a message on a broken promise.
// Diagrams are computed with the cheap kernel on one worker, and a session
// ends after its eighth.
// Returns the number of diagram columns computed (for bounds checks).
std::uint64_t run_program_on_bytes(const std::uint8_t* data, std::size_t size);

// The bytes as a script, as the replay tool would take them: parsed, and
// when it parses and stays short enough to run quickly, run as above.
// Returns the columns computed (0 when the script was refused or skipped).
std::uint64_t run_program_on_script(std::string_view script);

// Scripts of more pumps than this are only parsed: a wait of a million
// pumps shows nothing that a wait of a few does not.
inline constexpr std::uint64_t kMaxScriptPumps = 20000;

}  // namespace kd::test
