#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kd::test {

// Turns arbitrary bytes into an input script: keys from the whole BIOS
// table, typed digits, pointer moves anywhere on and off the screen,
// presses and releases of any button, clicks on the menu, drags from
// anywhere (or from anywhere a diagram can be) to anywhere, waits.
// Coordinates take two bytes each and are spread evenly over their range.
std::string script_from_bytes(const std::uint8_t* data, std::size_t size);

}  // namespace kd::test
