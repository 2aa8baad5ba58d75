#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "diagram/berechnung.h"
#include "diagram/columns.h"
#include "record/beschreibung.h"

namespace kd {

// The widths a poster may have, in columns of the diagram's resolution.
inline constexpr int kPosterMinWidth = 100;
inline constexpr int kPosterMaxWidth = 16384;

// The diagram Berechnung would draw for a record at another resolution,
// off screen: one column for each r the computation makes (the resolution
// or one more), and floor(0.6 resolution) + 1 rows, the screen's rows
// 400 - floor(0.6 resolution) to 400, top down. One bit a pixel.
struct Poster {
  int width = 0, height = 0;
  std::vector<ColumnRows> columns;  // columns[x].test(y): a red point
  bool point(int x, int y) const { return columns[static_cast<std::size_t>(x)].test(y); }
};

// The poster of record b at resolution w (kPosterMinWidth to
// kPosterMaxWidth), computed by the same formulas, kernel and workers as
// the screen. progress(done, total) is called on the calling thread as
// columns are done, and about every 10 ms while it waits. Memory is one bit
// a pixel and the seeds (about 20 MiB at the largest width).
Poster compute_poster(const Beschreibung& b, int w, const DiagramOptions& options,
                      const std::function<void(std::size_t, std::size_t)>& progress);

}  // namespace kd
