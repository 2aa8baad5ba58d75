#pragma once

namespace kd {

// The title box: shows title and contact, waits for one key, erases itself.
void Start();

}  // namespace kd
