#pragma once

#include <cstddef>
#include <cstdint>

namespace kd::test {

// Runs the whole program on the script the bytes make, checking the record
// after every menu step; aborts with a message on a broken promise.
// Returns the number of diagram columns computed (for bounds checks).
std::uint64_t run_program_on_bytes(const std::uint8_t* data, std::size_t size);

}  // namespace kd::test
