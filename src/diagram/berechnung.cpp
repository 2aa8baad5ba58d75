#include "diagram/berechnung.h"

#include <array>
#include <atomic>
#include <bitset>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "gfx/graphics.h"
#include "input/mouse.h"
#include "numeric/extended.h"
#include "platform/machine.h"

namespace kd {

using numeric::Extended;

namespace {

constexpr std::size_t kSeedChunk = 1024;
using ColumnRows = std::bitset<platform::kScreenHeight>;

// The row arithmetic, with the old 16-bit row formula done in 64 bits: the
// truncated heights of a narrow range exceed 16 bits but their difference
// is the same row.
struct RowMap {
  float lower_bound, upper_bound;
  Extended range, resolution;
  std::int64_t yausg = 0;
  bool can_plot = false;

  explicit RowMap(const Beschreibung& b)
      : lower_bound(b.Zyunten),
        upper_bound(b.Zyoben),
        range(Extended(b.Zyoben) - Extended(b.Zyunten)),
        resolution(int{b.ZAufloesung}) {
    // Equal (or reversed, or NaN) bounds admit no value: nothing is plotted.
    if (!(b.Zyunten < b.Zyoben)) return;
    std::optional<std::int64_t> base =
        (Extended(b.Zyunten) * Extended(300) / Extended(500) * resolution / range).trunc_to_int64();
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

// One column of the diagram: the r it shows and where it goes on the screen.
struct Column {
  long x;
  double r;
};

// The rows one column sets: every seed's 601st iterate inside the range.
void compute_column(float gen, const RowMap& rows, OrbitKernel kernel, double r, ColumnRows& out) {
  std::array<double, kSeedChunk> seeds;
  std::array<double, kSeedChunk> values;
  const Extended step(gen);
  double xa = 0.001;
  bool more = true;
  while (more && xa <= 1.0) {
    std::size_t n = 0;
    while (n < kSeedChunk && xa <= 1.0) {
      seeds[n++] = xa;
      double next = (Extended(xa) + step).to_double();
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
      if (!(y >= rows.lower_bound && y <= rows.upper_bound)) continue;
      std::optional<std::int64_t> row = rows.row(y);
      if (!row || *row < 0 || *row >= platform::kScreenHeight) continue;
      out.set(static_cast<std::size_t>(*row));
    }
  }
}

void plot(const Column& c, const ColumnRows& rows) {
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    if (rows.test(static_cast<std::size_t>(y))) {
      gfx::setpixel(static_cast<short>(c.x), static_cast<short>(y));
    }
  }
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

// Workers compute columns in any order; the caller's thread plots them in
// order, so the screen still fills from left to right, and keeps pumping
// the host while it waits.
void compute_parallel(const Beschreibung& b, const RowMap& rows, OrbitKernel kernel,
                      const std::vector<Column>& cols, unsigned threads) {
  std::vector<ColumnRows> results(cols.size());
  std::vector<char> done(cols.size(), 0);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable ready;
  const float gen = b.gen;

  auto work = [&] {
    while (!stop.load(std::memory_order_relaxed)) {
      const std::size_t i = next.fetch_add(1);
      if (i >= cols.size()) return;
      compute_column(gen, rows, kernel, cols[i].r, results[i]);
      {
        std::lock_guard<std::mutex> lock(mutex);
        done[i] = 1;
      }
      ready.notify_one();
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
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);

  for (std::size_t i = 0; i < cols.size(); ++i) {
    while (true) {
      std::unique_lock<std::mutex> lock(mutex);
      if (ready.wait_for(lock, std::chrono::milliseconds(10), [&] { return done[i] != 0; })) {
        break;
      }
      lock.unlock();
      platform::machine().pump(platform::PumpReason::kBusy);
    }
    plot(cols[i], results[i]);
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
  const std::vector<Column> cols = rows.can_plot && b.gen > 0 ? columns(b) : std::vector<Column>{};
  unsigned threads = options.threads != 0 ? options.threads : std::thread::hardware_concurrency();
  if (threads == 0) threads = 1;
  if (threads > cols.size()) threads = static_cast<unsigned>(cols.size());
  if (threads <= 1) {
    for (const Column& c : cols) {
      ColumnRows set;
      compute_column(b.gen, rows, options.kernel, c.r, set);
      plot(c, set);
      platform::machine().pump(platform::PumpReason::kBusy);
    }
  } else {
    compute_parallel(b, rows, options.kernel, cols, threads);
  }
  SetZgrSicht(1);
}

}  // namespace kd
