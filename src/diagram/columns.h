#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "diagram/orbit.h"
#include "diagram/rows.h"
#include "numeric/extended.h"
#include "record/beschreibung.h"

// The diagram's computation as the screen and the poster share it: the
// columns' r, the seeds, and the workers that find the rows each column sets.

namespace kd {

// The rows one column sets, 64 to a word, so plotting visits only those.
class ColumnRows {
 public:
  explicit ColumnRows(int rows) : words_((static_cast<std::size_t>(rows) + 63) / 64) {}
  void set(int row) {
    words_[static_cast<std::size_t>(row) / 64] |= std::uint64_t{1} << (row % 64);
  }
  bool test(int row) const {
    return ((words_[static_cast<std::size_t>(row) / 64] >> (row % 64)) & 1) != 0;
  }
  ColumnRows& operator|=(const ColumnRows& other) {
    for (std::size_t w = 0; w < words_.size(); ++w) words_[w] |= other.words_[w];
    return *this;
  }
  // Calls f(row) for each set row, from the top down.
  template <typename F>
  void each(F&& f) const {
    for (std::size_t w = 0; w < words_.size(); ++w) {
      for (std::uint64_t bits = words_[w]; bits != 0; bits &= bits - 1) {
        f(static_cast<int>(w * 64) + std::countr_zero(bits));
      }
    }
  }

 private:
  std::vector<std::uint64_t> words_;
};

// Calls f(i, r) for the r of the i-th column (i from 0), in order, with r
// accumulated as the old loop did it: each step added in extended
// precision and rounded to double; stops early where f returns false.
template <typename F>
void each_column(const Beschreibung& b, F&& f) {
  using numeric::Extended;
  const double multi = (Extended(b.ZEndwert) - Extended(b.ZStartwert)).to_double();
  double start = b.ZStartwert;
  const double ende = b.ZEndwert;
  const Extended step = Extended(multi) / Extended(int{b.ZAufloesung});
  for (long i = 0; start <= ende; ++i) {
    if (!f(i, start)) return;
    const double next = (Extended(start) + step).to_double();
    // Equal start and end values (a step of 0) draw their single column once.
    if (!(next > start)) return;
    start = next;
  }
}

// The seeds from 0.001 up to 1, each step added in extended precision and
// rounded to double; the same for every column.
class Seeds {
 public:
  // Work items are one column times this many seeds (a multiple of five
  // vectors of up to 8 lanes), small enough that the slow chaotic columns
  // at the right leave no tail of idle workers.
  static constexpr std::size_t kChunk = 1040;

  explicit Seeds(float gen);

  // Work items per column: chunks of the stored seeds, then the rest.
  std::size_t items() const { return (stored_.size() + kChunk - 1) / kChunk + (rest_ > 0 ? 1 : 0); }
  // Calls f(seeds, n) for the seeds of item i, at most kChunk at a time.
  void each_chunk(std::size_t i, const std::function<void(const double*, std::size_t)>& f) const;

 private:
  // The next seed; false where the step is too small to move the seed,
  // which would never end the loop.
  bool advance(double& xa) const;

  numeric::Extended step_;
  std::vector<double> stored_;
  double rest_ = 0;  // the first seed not stored, if any (seeds are positive)
};

// What the workers compute: the rows of each r's column.
struct ColumnJob {
  const Seeds& seeds;
  const RowMap& rows;
  int row_count;  // the rows RowMap counts
  OrbitKernel kernel;
  const std::vector<double>& r;
};

// Computes the rows of every column of job on up to threads workers (on the
// calling thread alone for one, or when no thread can be started) and hands
// each column's rows, in order, to done(column, rows) on the calling thread;
// while it waits for the next column it calls waiting() about every 10 ms.
// An exception from done or waiting stops the workers and passes through.
void compute_columns(const ColumnJob& job, unsigned threads,
                     const std::function<void(std::size_t, ColumnRows&&)>& done,
                     const std::function<void()>& waiting);

}  // namespace kd
