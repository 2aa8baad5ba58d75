#pragma once

namespace kd {

// Raised frame: white left and top edges, dark grey right and bottom edges.
void Fenster1(short x1, short y1, short x2, short y2);
// Sunken frame: the mirror image.
void Fenster2(short x1, short y1, short x2, short y2);

}  // namespace kd
