#include "diagram/berechnung.h"

#include <thread>
#include <vector>

#include "diagram/columns.h"
#include "diagram/diagram_cache.h"
#include "diagram/rows.h"
#include "gfx/graphics.h"
#include "input/mouse.h"
#include "machine/machine.h"
#include "numeric/extended.h"
#include "numeric/x87_precision.h"

namespace kd {

namespace {

// One column of the diagram on the screen.
struct Column {
  long x;
  double r;
};

// The columns that lie on the screen, in order.
std::vector<Column> columns(const Beschreibung& b) {
  std::vector<Column> out;
  const long x1 = 260 - b.ZAufloesung / 2;
  each_column(b, [&](long x2, double r) {
    const long x = x1 + x2;
    // Columns right of the screen can show nothing, and there are no more to the left.
    if (x >= platform::kScreenWidth) return false;
    if (x >= 0) out.push_back(Column{x, r});
    return true;
  });
  return out;
}

}  // namespace

DiagramOptions& default_diagram_options() {
  static DiagramOptions options;
  return options;
}

unsigned diagram_threads(const DiagramOptions& options) {
  const unsigned threads =
      options.threads != 0 ? options.threads : std::thread::hardware_concurrency();
  return threads != 0 ? threads : 1;
}

void Berechnung(Beschreibung& b) {
  Berechnung(b, default_diagram_options());
}

void Berechnung(Beschreibung& b, OrbitKernel kernel) {
  Berechnung(b, DiagramOptions{kernel, 1});
}

void Berechnung(Beschreibung& b, const DiagramOptions& options) {
  // The columns' r, the rows and the reference need all 64 bits, whoever
  // made the calling thread.
  const numeric::ExtendedPrecision precision;
  SetZgrSicht(2);
  gfx::setcolor(15);
  gfx::rectangle(gfx::kGFillInterior, 1, 0, 510, 480);
  gfx::setcolor(8);
  gfx::rectangle(gfx::kGBorder, 1, 0, 510, 480);
  gfx::setcolor(4);

  const RowMap rows(b);
  // A seed step of 0 or less would never leave the first seed: nothing is drawn.
  const bool draw = rows.can_plot() && b.gen > 0;
  const std::vector<Column> cols = draw ? columns(b) : std::vector<Column>{};
  std::vector<double> r(cols.size());
  for (std::size_t c = 0; c < cols.size(); ++c) r[c] = cols[c].r;
  const Seeds seeds(draw ? b.gen : 1.0f);
  auto pump = [] { platform::machine().pump(platform::PumpReason::kBusy); };
  // Every screen a window closed during the computation can show is met at
  // a pump in every run (the waits' pumps come as the workers' speed has
  // it), so a recorded close replays on the same screen: this one before
  // the first column, then one after each.
  pump();
  auto plot = [&](std::size_t c, const ColumnRows& set) {
    set.each([&](int y) { gfx::setpixel(static_cast<short>(cols[c].x), static_cast<short>(y)); });
    pump();
  };
  const DiagramCache::Key key = DiagramCache::key(b, options.kernel);
  if (const std::vector<ColumnRows>* known =
          options.cache != nullptr ? options.cache->find(key) : nullptr;
      known != nullptr && known->size() == cols.size()) {
    // The same columns, plotted with the same pumps between them.
    for (std::size_t c = 0; c < cols.size(); ++c) plot(c, (*known)[c]);
  } else {
    std::vector<ColumnRows> kept;
    if (options.cache != nullptr) kept.reserve(cols.size());
    compute_columns(
        ColumnJob{seeds, rows, platform::kScreenHeight, options.kernel, r},
        diagram_threads(options),
        [&](std::size_t c, ColumnRows&& set) {
          if (options.cache != nullptr) kept.push_back(set);
          plot(c, set);
        },
        pump);
    // Only a whole diagram: a closed window has thrown before this.
    if (options.cache != nullptr) options.cache->keep(key, std::move(kept));
  }
  SetZgrSicht(1);
}

}  // namespace kd
