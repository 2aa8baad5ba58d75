#include "diagram/rows.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "numeric/bit_cast.h"

namespace kd {

using numeric::Extended;

namespace {

// Doubles in the order of their values as unsigned integers, and back.
std::uint64_t ordered(double v) {
  const auto bits = kd::bit_cast<std::uint64_t>(v);
  return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

double from_ordered(std::uint64_t k) {
  return kd::bit_cast<double>((k >> 63) != 0 ? k & ~(std::uint64_t{1} << 63) : ~k);
}

}  // namespace

// The row arithmetic, with the old 16-bit row formula done in 64 bits: the
// truncated heights of a narrow range exceed 16 bits but their difference
// is the same row.
RowMap::RowMap(const Beschreibung& b, int first_row, int rows)
    : lower_bound_(b.Zyunten),
      upper_bound_(b.Zyoben),
      range_(Extended(b.Zyoben) - Extended(b.Zyunten)),
      resolution_(int{b.ZAufloesung}),
      first_(first_row),
      rows_(rows > 0 ? rows : 0) {
  // Equal (or reversed, or NaN) bounds admit no value: nothing is plotted.
  if (!(b.Zyunten < b.Zyoben)) return;
  std::optional<std::int64_t> base =
      (Extended(b.Zyunten) * Extended(300) / Extended(500) * resolution_ / range_).trunc_to_int64();
  if (!base) return;
  yausg_ = *base;
  can_plot_ = true;
  // Only a positive resolution makes the height rise with y.
  if (b.ZAufloesung <= 0) return;
  table_ = true;
  least_.resize(static_cast<std::size_t>(rows_) + 1);
  // The lowest row has the greatest height: 400 + yausg - 479 on the screen.
  const std::int64_t lowest = 400 + yausg_ - (std::int64_t{first_} + rows_ - 1);
  slope_ = (Extended(300) / Extended(500) * resolution_ / range_).to_double();
  offset_ = static_cast<double>(lowest) - 1;
  const std::uint64_t first = ordered(lower_bound_);
  const std::uint64_t last = ordered(upper_bound_);
  // The thresholds rise with j, and each lies near its linear guess: gallop
  // out from the guess to bracket it, then bisect. The height only rises
  // with the value, so this finds what a bisection of the whole range finds.
  std::uint64_t from = first;
  for (int j = 0; j <= rows_; ++j) {
    const std::int64_t v = lowest + j;
    // Past the range (last + 1) counts as reached.
    auto reached = [&](std::uint64_t k) { return k > last || height_at_least(from_ordered(k), v); };
    // The height truncates toward zero: at or above v from v on where v is
    // positive, from just above v - 1 where it is not.
    std::uint64_t start = from;
    const double guess = static_cast<double>(v > 0 ? v : v - 1) / slope_;
    if (guess == guess) start = std::clamp(ordered(guess), from, last + 1);
    // The least reached k is in [lo, hi], and hi is reached. The steps
    // double until they pass the range's end (or wrap to 0 across the
    // whole of the doubles).
    std::uint64_t lo = from, hi = last + 1;
    if (reached(start)) {
      hi = start;
      for (std::uint64_t step = 1; step != 0 && step <= hi - from; step *= 2) {
        if (!reached(hi - step)) {
          lo = hi - step + 1;
          break;
        }
        hi -= step;
      }
    } else {
      lo = start + 1;
      for (std::uint64_t step = 1; step != 0 && step <= last - start; step *= 2) {
        if (reached(start + step)) {
          hi = start + step;
          break;
        }
        lo = start + step + 1;
      }
    }
    while (lo < hi) {
      const std::uint64_t mid = lo + (hi - lo) / 2;
      if (reached(mid)) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    least_[static_cast<std::size_t>(j)] =
        lo > last ? std::numeric_limits<double>::infinity() : from_ordered(lo);
    from = lo;
  }
}

double RowMap::height(double y) const {
  double yn = (Extended(y) * Extended(300) / Extended(500) * resolution_).to_double();
  return (Extended(yn) / range_).to_double();
}

bool RowMap::height_at_least(double y, std::int64_t v) const {
  const double h = height(y);
  std::optional<std::int64_t> t = Extended(h).trunc_to_int64();
  // Too large to truncate: beyond every row, above or below.
  if (!t) return h > 0;
  return *t >= v;
}

int RowMap::row_by_formula(double y) const {
  if (!can_plot_ || !(y >= lower_bound_ && y <= upper_bound_)) return -1;
  std::optional<std::int64_t> t = Extended(height(y)).trunc_to_int64();
  if (!t) return -1;
  // Both terms are bounded far below 2^62 for finite float bounds.
  const std::int64_t row = 400 - *t + yausg_ - first_;
  return row >= 0 && row < rows_ ? static_cast<int>(row) : -1;
}

int RowMap::row(double y) const {
  if (!table_) return row_by_formula(y);
  if (!(y >= lower_bound_ && y <= upper_bound_)) return -1;
  // k thresholds at or below y: the height is that of the lowest row plus
  // k - 1. The height is nearly linear in y, which gives k to within one or
  // two; the thresholds settle it.
  const double guess = y * slope_ - offset_;
  int k = guess >= 0 ? (guess < rows_ ? static_cast<int>(guess) : rows_) : 0;
  while (k <= rows_ && least_[static_cast<std::size_t>(k)] <= y) ++k;
  while (k > 0 && least_[static_cast<std::size_t>(k - 1)] > y) --k;
  return k == 0 || k > rows_ ? -1 : rows_ - k;
}

}  // namespace kd
