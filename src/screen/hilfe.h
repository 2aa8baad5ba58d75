#pragma once

namespace kd {

// The help page over the diagram area; draws and returns at once.
void Hilfe();

}  // namespace kd
