#include "diagram/berechnung.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "diagram/rows.h"
#include "gfx/graphics.h"
#include "input/mouse.h"
#include "numeric/extended.h"
#include "platform/machine.h"

namespace kd {

using numeric::Extended;

namespace {

// Work items are one column times this many seeds (a multiple of five
// vectors of up to 8 lanes), small enough that the
// slow chaotic columns at the right leave no tail of idle workers.
constexpr std::size_t kSeedChunk = 1040;
// Seeds kept for all columns; more (only from tiny seed steps) are made
// anew by each column, so memory stays bounded.
constexpr std::size_t kStoredSeeds = 64 * kSeedChunk;

// The rows one column sets, 64 to a word, so plotting visits only those.
class ColumnRows {
 public:
  void set(int row) {
    words_[static_cast<std::size_t>(row) / 64] |= std::uint64_t{1} << (row % 64);
  }
  ColumnRows& operator|=(const ColumnRows& other) {
    for (std::size_t w = 0; w < kWords; ++w) words_[w] |= other.words_[w];
    return *this;
  }
  // Calls f(row) for each set row, from the top down.
  template <typename F>
  void each(F&& f) const {
    for (std::size_t w = 0; w < kWords; ++w) {
      for (std::uint64_t bits = words_[w]; bits != 0; bits &= bits - 1) {
        f(static_cast<int>(w * 64) + std::countr_zero(bits));
      }
    }
  }

 private:
  static constexpr std::size_t kWords = (platform::kScreenHeight + 63) / 64;
  std::array<std::uint64_t, kWords> words_{};
};

// One column of the diagram: the r it shows and where it goes on the screen.
struct Column {
  long x;
  double r;
};

// The seeds from 0.001 up to 1, each step added in extended precision and
// rounded to double; the same for every column.
class Seeds {
 public:
  explicit Seeds(float gen) : step_(gen) {
    double xa = 0.001;
    while (xa <= 1.0 && stored_.size() < kStoredSeeds) {
      stored_.push_back(xa);
      if (!advance(xa)) return;
    }
    if (xa <= 1.0) rest_ = xa;
  }

  // Work items per column: chunks of the stored seeds, then the rest.
  std::size_t items() const {
    return (stored_.size() + kSeedChunk - 1) / kSeedChunk + (rest_ > 0 ? 1 : 0);
  }

  // Calls f(seeds, n) for the seeds of item i, at most kSeedChunk at a time.
  template <typename F>
  void each_chunk(std::size_t i, F&& f) const {
    const std::size_t begin = i * kSeedChunk;
    if (begin < stored_.size()) {
      f(stored_.data() + begin, std::min(kSeedChunk, stored_.size() - begin));
      return;
    }
    std::array<double, kSeedChunk> seeds;
    double xa = rest_;
    bool more = true;
    while (more && xa <= 1.0) {
      std::size_t n = 0;
      while (n < kSeedChunk && xa <= 1.0) {
        seeds[n++] = xa;
        if (!advance(xa)) {
          more = false;
          break;
        }
      }
      f(seeds.data(), n);
    }
  }

 private:
  // The next seed; false where the step is too small to move the seed,
  // which would never end the loop.
  bool advance(double& xa) const {
    const double next = (Extended(xa) + step_).to_double();
    if (!(next > xa)) return false;
    xa = next;
    return true;
  }

  Extended step_;
  std::vector<double> stored_;
  double rest_ = 0;  // the first seed not stored, if any (seeds are positive)
};

// The rows one work item sets: each of its seeds' 601st iterate, where it
// shows.
void compute_item(const Seeds& seeds, const RowMap& rows, OrbitKernel kernel, double r,
                  std::size_t item, ColumnRows& out) {
  std::array<double, kSeedChunk> values;
  seeds.each_chunk(item, [&](const double* x, std::size_t n) {
    kernel(r, x, values.data(), n);
    for (std::size_t i = 0; i < n; ++i) {
      const int row = rows.row(values[i]);
      if (row >= 0) out.set(row);
    }
  });
}

void plot(const Column& c, const ColumnRows& rows) {
  rows.each([&](int y) { gfx::setpixel(static_cast<short>(c.x), static_cast<short>(y)); });
}

// The columns in order, with r accumulated as the old loop did it: each
// step added in extended precision and rounded to double.
std::vector<Column> columns(const Beschreibung& b) {
  std::vector<Column> out;
  const double multi = (Extended(b.ZEndwert) - Extended(b.ZStartwert)).to_double();
  double start = b.ZStartwert;
  const double ende = b.ZEndwert;
  const long x1 = 260 - b.ZAufloesung / 2;
  const Extended step = Extended(multi) / Extended(int{b.ZAufloesung});
  for (long x2 = 0; start <= ende; ++x2) {
    const long x = x1 + x2;
    // Columns right of the screen can show nothing, and there are no more to the left.
    if (x >= platform::kScreenWidth) break;
    if (x >= 0) out.push_back(Column{x, start});
    const double next = (Extended(start) + step).to_double();
    // Equal start and end values (a step of 0) draw their single column once.
    if (!(next > start)) break;
    start = next;
  }
  return out;
}

// One column after the other on the calling thread.
void compute_in_order(const Seeds& seeds, const RowMap& rows, OrbitKernel kernel,
                      const std::vector<Column>& cols) {
  for (const Column& c : cols) {
    ColumnRows set;
    for (std::size_t i = 0; i < seeds.items(); ++i) compute_item(seeds, rows, kernel, c.r, i, set);
    plot(c, set);
    platform::machine().pump(platform::PumpReason::kBusy);
  }
}

// Workers compute items in any order; the caller's thread plots the
// columns in order, so the screen still fills from left to right, and keeps
// pumping the host while it waits.
void compute_parallel(const Seeds& seeds, const RowMap& rows, OrbitKernel kernel,
                      const std::vector<Column>& cols, unsigned threads) {
  const std::size_t per_column = seeds.items();
  const std::size_t items = cols.size() * per_column;
  std::vector<ColumnRows> results(cols.size());
  std::vector<std::size_t> left(cols.size(), per_column);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable ready;

  auto work = [&] {
    while (!stop.load(std::memory_order_relaxed)) {
      const std::size_t i = next.fetch_add(1);
      if (i >= items) return;
      const std::size_t c = i / per_column;
      ColumnRows set;
      compute_item(seeds, rows, kernel, cols[c].r, i % per_column, set);
      bool column_done = false;
      {
        std::lock_guard<std::mutex> lock(mutex);
        results[c] |= set;
        column_done = --left[c] == 0;
      }
      if (column_done) ready.notify_one();
    }
  };
  std::vector<std::thread> pool;
  // Stops and joins the workers however the plotting ends (a closed window throws).
  struct Joiner {
    std::atomic<bool>& stop;
    std::vector<std::thread>& pool;
    ~Joiner() {
      stop = true;
      for (std::thread& t : pool) t.join();
    }
  } joiner{stop, pool};
  try {
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer threads than asked for, or none (a page without workers).
  }
  if (pool.empty()) {
    compute_in_order(seeds, rows, kernel, cols);
    return;
  }

  for (std::size_t c = 0; c < cols.size(); ++c) {
    while (true) {
      std::unique_lock<std::mutex> lock(mutex);
      if (ready.wait_for(lock, std::chrono::milliseconds(10), [&] { return left[c] == 0; })) {
        break;
      }
      lock.unlock();
      platform::machine().pump(platform::PumpReason::kBusy);
    }
    plot(cols[c], results[c]);
    platform::machine().pump(platform::PumpReason::kBusy);
  }
}

}  // namespace

DiagramOptions& default_diagram_options() {
  static DiagramOptions options;
  return options;
}

void Berechnung(Beschreibung& b) {
  Berechnung(b, default_diagram_options());
}

void Berechnung(Beschreibung& b, OrbitKernel kernel) {
  Berechnung(b, DiagramOptions{kernel, 1});
}

void Berechnung(Beschreibung& b, const DiagramOptions& options) {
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
  const Seeds seeds(draw ? b.gen : 1.0f);
  unsigned threads = options.threads != 0 ? options.threads : std::thread::hardware_concurrency();
  if (threads == 0) threads = 1;
  if (threads <= 1 || cols.empty()) {
    compute_in_order(seeds, rows, options.kernel, cols);
  } else {
    compute_parallel(seeds, rows, options.kernel, cols, threads);
  }
  SetZgrSicht(1);
}

}  // namespace kd
