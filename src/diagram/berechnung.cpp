#include "diagram/berechnung.h"

#include <array>
#include <cstdint>
#include <optional>

#include "gfx/graphics.h"
#include "input/mouse.h"
#include "numeric/extended.h"
#include "platform/machine.h"

namespace kd {

using numeric::Extended;

namespace {

constexpr std::size_t kSeedChunk = 1024;

// The row arithmetic, with the old 16-bit row formula done in 64 bits: the
// truncated heights of a narrow range exceed 16 bits but their difference
// is the same row.
struct RowMap {
  Extended lower, upper, range, resolution;
  std::int64_t yausg = 0;
  bool can_plot = false;

  explicit RowMap(const Beschreibung& b)
      : lower(b.Zyunten), upper(b.Zyoben), range(upper - lower), resolution(int{b.ZAufloesung}) {
    // Equal (or reversed, or NaN) bounds admit no value: nothing is plotted.
    if (!(b.Zyunten < b.Zyoben)) return;
    std::optional<std::int64_t> base =
        (lower * Extended(300) / Extended(500) * resolution / range).trunc_to_int64();
    if (!base) return;
    yausg = *base;
    can_plot = true;
  }

  // The screen row of an orbit value inside the range, or nullopt if none.
  std::optional<std::int64_t> row(double y) const {
    double yn = (Extended(y) * Extended(300) / Extended(500) * resolution).to_double();
    yn = (Extended(yn) / range).to_double();
    std::optional<std::int64_t> y2 = Extended(yn).trunc_to_int64();
    if (!y2) return std::nullopt;
    // Both terms are bounded far below 2^62 for finite float bounds.
    return 400 - *y2 + yausg;
  }
};

void plot_column(const Beschreibung& b, const RowMap& rows, OrbitKernel kernel, double r,
                 long column) {
  std::array<double, kSeedChunk> seeds;
  std::array<double, kSeedChunk> values;
  const Extended gen(b.gen);
  double xa = 0.001;
  bool more = true;
  while (more && xa <= 1.0) {
    std::size_t n = 0;
    while (n < kSeedChunk && xa <= 1.0) {
      seeds[n++] = xa;
      double next = (Extended(xa) + gen).to_double();
      // A step too small to move the seed would never end the loop.
      if (!(next > xa)) {
        more = false;
        break;
      }
      xa = next;
    }
    kernel(r, seeds.data(), values.data(), n);
    for (std::size_t i = 0; i < n; ++i) {
      double y = values[i];
      if (!(y >= b.Zyunten && y <= b.Zyoben)) continue;
      std::optional<std::int64_t> row = rows.row(y);
      if (!row || *row < 0 || *row >= platform::kScreenHeight) continue;
      gfx::setpixel(static_cast<short>(column), static_cast<short>(*row));
    }
  }
}

}  // namespace

void Berechnung(Beschreibung& b) { Berechnung(b, orbit_reference_kernel); }

void Berechnung(Beschreibung& b, OrbitKernel kernel) {
  SetZgrSicht(2);
  gfx::setcolor(15);
  gfx::rectangle(gfx::kGFillInterior, 1, 0, 510, 480);
  gfx::setcolor(8);
  gfx::rectangle(gfx::kGBorder, 1, 0, 510, 480);

  const double multi = (Extended(b.ZEndwert) - Extended(b.ZStartwert)).to_double();
  gfx::setcolor(4);
  double start = b.ZStartwert;
  const double ende = b.ZEndwert;
  const int teil = b.ZAufloesung / 2;
  const long x1 = 260 - teil;
  const RowMap rows(b);
  const Extended step = Extended(multi) / Extended(int{b.ZAufloesung});
  // A seed step of 0 or less would never leave the first seed: nothing is drawn.
  const bool seeds_advance = b.gen > 0;

  for (long x2 = 0; start <= ende; ++x2) {
    const long column = x1 + x2;
    // Columns right of the screen can show nothing, and there are no more to the left.
    if (column >= platform::kScreenWidth) break;
    if (rows.can_plot && seeds_advance && column >= 0) plot_column(b, rows, kernel, start, column);
    platform::machine().pump(platform::PumpReason::kBusy);
    const double next = (Extended(start) + step).to_double();
    // Equal start and end values (a step of 0) draw their single column once.
    if (!(next > start)) break;
    start = next;
  }

  SetZgrSicht(1);
}

}  // namespace kd
