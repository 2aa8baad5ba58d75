#pragma once

namespace kd {

// The title box: shows title and contact, waits for one key, erases itself.
void Start();
// The help page over the diagram area; draws and returns at once.
void Hilfe();

}  // namespace kd
