#include "diagram/poster.h"

#include <stdexcept>
#include <string>

#include "diagram/rows.h"

namespace kd {

namespace {

// More columns than the computation could make from a sound record; a
// record of rounding extremes stops there rather than growing.
constexpr long kMostColumns = 2 * kPosterMaxWidth + 2;

}  // namespace

Poster compute_poster(const Beschreibung& record, int w, const DiagramOptions& options,
                      const std::function<void(std::size_t, std::size_t)>& progress) {
  if (w < kPosterMinWidth || w > kPosterMaxWidth) {
    throw std::invalid_argument("a poster is " + std::to_string(kPosterMinWidth) + " to " +
                                std::to_string(kPosterMaxWidth) + " columns wide");
  }
  Beschreibung b = record;
  b.ZAufloesung = static_cast<std::int16_t>(w);
  const int height = 3 * w / 5 + 1;
  std::vector<double> r;
  each_column(b, [&](long i, double ri) {
    if (i >= kMostColumns) return false;
    r.push_back(ri);
    return true;
  });
  Poster poster;
  poster.width = static_cast<int>(r.size());
  poster.height = height;
  const RowMap rows(b, 400 - (height - 1), height);
  // As on the screen: no y range or no seed step, no points.
  if (!rows.can_plot() || !(b.gen > 0)) {
    poster.columns.assign(r.size(), ColumnRows(height));
    return poster;
  }
  const Seeds seeds(b.gen);
  // The columns come in order, each handed over once: the picture is the
  // only copy.
  poster.columns.reserve(r.size());
  compute_columns(
      ColumnJob{seeds, rows, height, options.kernel, r}, diagram_threads(options),
      [&](std::size_t, ColumnRows&& set) {
        poster.columns.push_back(std::move(set));
        progress(poster.columns.size(), r.size());
      },
      [&] { progress(poster.columns.size(), r.size()); });
  return poster;
}

}  // namespace kd
