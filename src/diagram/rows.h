#pragma once

#include <array>
#include <cstdint>

#include "numeric/extended.h"
#include "platform/framebuffer.h"
#include "record/beschreibung.h"

namespace kd {

// Which screen row an orbit value sets, by the old program's row formula.
// The formula only rises with the value, so the rows are also had from a
// table of the least value of each row, built once per diagram.
class RowMap {
 public:
  explicit RowMap(const Beschreibung& b);

  // Whether any value can be plotted (the y range is not empty).
  bool can_plot() const { return can_plot_; }
  // The row of y, or -1 where y shows on no row; from the table.
  int row(double y) const;
  // The same by the formula itself.
  int row_by_formula(double y) const;

 private:
  static constexpr int kRows = platform::kScreenHeight;
  // The formula's height of y before the truncation; the row is 400 minus
  // its truncation plus yausg_.
  double height(double y) const;
  // Whether the truncated height of y is at least v.
  bool height_at_least(double y, std::int64_t v) const;

  float lower_bound_, upper_bound_;
  numeric::Extended range_, resolution_;
  std::int64_t yausg_ = 0;
  bool can_plot_ = false;
  bool table_ = false;
  // least_[j]: the least value in the range whose truncated height is at
  // least that of the lowest row plus j (+inf if none), rising with j.
  std::array<double, kRows + 1> least_{};
  // k is about y * slope_ - offset_.
  double slope_ = 0, offset_ = 0;
};

}  // namespace kd
