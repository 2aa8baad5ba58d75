#pragma once

#include <cstdint>
#include <vector>

#include "machine/framebuffer.h"
#include "numeric/extended.h"
#include "record/beschreibung.h"

namespace kd {

// Which row an orbit value sets, by the old program's row formula, among
// the rows first_row .. first_row + rows - 1 of the screen's numbering (the screen
// itself by default; a poster's rows reach above it). The formula only
// rises with the value, so the rows are also had from a table of the least
// value of each row, built once per diagram.
class RowMap {
 public:
  explicit RowMap(const Beschreibung& b, int first_row = 0, int rows = platform::kScreenHeight);

  // Whether any value can be plotted (the y range is not empty).
  bool can_plot() const { return can_plot_; }
  // The row of y counted from first_row, or -1 where y shows on no row; from the table.
  int row(double y) const;
  // The same by the formula itself.
  int row_by_formula(double y) const;

 private:
  // The formula's height of y before the truncation; the row is 400 minus
  // its truncation plus yausg_.
  double height(double y) const;
  // Whether the truncated height of y is at least v.
  bool height_at_least(double y, std::int64_t v) const;

  float lower_bound_, upper_bound_;
  numeric::Extended range_, resolution_;
  std::int64_t yausg_ = 0;
  int first_ = 0, rows_ = 0;
  bool can_plot_ = false;
  bool table_ = false;
  // least_[j], j = 0 .. rows: the least value in the range whose truncated
  // height is at least that of the lowest row plus j (+inf if none), rising
  // with j.
  std::vector<double> least_;
  // k is about y * slope_ - offset_.
  double slope_ = 0, offset_ = 0;
};

}  // namespace kd
