#include "diagram/columns.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "numeric/x87_precision.h"

namespace kd {

using numeric::Extended;

namespace {

// Seeds kept for all columns; more (only from tiny seed steps) are made
// anew by each column, so memory stays bounded.
constexpr std::size_t kStoredSeeds = 64 * Seeds::kChunk;

// The rows one work item sets: each of its seeds' 601st iterate, where it
// shows.
void compute_item(const ColumnJob& job, double r, std::size_t item, ColumnRows& out) {
  std::array<double, Seeds::kChunk> values;
  job.seeds.each_chunk(item, [&](const double* x, std::size_t n) {
    job.kernel(r, x, values.data(), n);
    for (std::size_t i = 0; i < n; ++i) {
      const int row = job.rows.row(values[i]);
      if (row >= 0) out.set(row);
    }
  });
}

// One column after the other on the calling thread.
void compute_in_order(const ColumnJob& job,
                      const std::function<void(std::size_t, ColumnRows&&)>& done) {
  for (std::size_t c = 0; c < job.r.size(); ++c) {
    ColumnRows set(job.row_count);
    for (std::size_t i = 0; i < job.seeds.items(); ++i) compute_item(job, job.r[c], i, set);
    done(c, std::move(set));
  }
}

// Workers whose thread has not returned yet. One let go (below) may still
// be starting when the program ends; the end waits for it, since a
// process that exits under a thread still starting is not sure to end
// cleanly (Node's workers abort). Let go, it returns at once, seeing stop.
std::atomic<unsigned> g_live_workers{0};

void wait_for_workers_let_go() {
  while (g_live_workers.load() != 0) std::this_thread::yield();
}

}  // namespace

Seeds::Seeds(float gen) : step_(gen) {
  double xa = 0.001;
  while (xa <= 1.0 && stored_.size() < kStoredSeeds) {
    stored_.push_back(xa);
    if (!advance(xa)) return;
  }
  if (xa <= 1.0) rest_ = xa;
}

bool Seeds::advance(double& xa) const {
  const double next = (Extended(xa) + step_).to_double();
  if (!(next > xa)) return false;
  xa = next;
  return true;
}

void Seeds::each_chunk(std::size_t i,
                       const std::function<void(const double*, std::size_t)>& f) const {
  const std::size_t begin = i * kChunk;
  if (begin < stored_.size()) {
    f(stored_.data() + begin, std::min(kChunk, stored_.size() - begin));
    return;
  }
  std::array<double, kChunk> seeds;
  double xa = rest_;
  bool more = true;
  while (more && xa <= 1.0) {
    std::size_t n = 0;
    while (n < kChunk && xa <= 1.0) {
      seeds[n++] = xa;
      if (!advance(xa)) {
        more = false;
        break;
      }
    }
    f(seeds.data(), n);
  }
}

// Workers compute items in any order; the caller's thread takes the columns
// in order, so the screen still fills from left to right, and keeps the
// host alive while it waits.
void compute_columns(const ColumnJob& job, unsigned threads,
                     const std::function<void(std::size_t, ColumnRows&&)>& done,
                     const std::function<void()>& waiting) {
  // The reference's extended arithmetic needs all 64 bits on this thread
  // and on each worker, whoever made the thread (Windows starts its own at
  // 53).
  const numeric::ExtendedPrecision precision;
  const std::size_t columns = job.r.size();
  if (threads <= 1 || columns == 0) {
    compute_in_order(job, done);
    return;
  }
  const std::size_t per_column = job.seeds.items();
  const std::size_t items = columns * per_column;
  // Held by the workers too: one the caller does not wait for (below)
  // still finds it.
  struct Shared {
    Shared(std::size_t columns, int rows, std::size_t per_column, unsigned threads)
        : results(columns, ColumnRows(rows)), left(columns, per_column), entered(threads) {}
    std::vector<ColumnRows> results;
    std::vector<std::size_t> left;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable ready;
    std::vector<std::atomic<bool>> entered;  // set by each worker as it begins
  };
  const auto shared = std::make_shared<Shared>(columns, job.row_count, per_column, threads);

  auto work = [shared, &job, items, per_column](unsigned t) {
    struct Leaving {
      ~Leaving() { g_live_workers.fetch_sub(1); }
    } leaving;
    // A worker that begins after the caller has gone on leaves job alone:
    // it may be gone (the caller's store to stop, then its look at
    // entered, against these two).
    shared->entered[t].store(true);
    if (shared->stop.load()) return;
    const numeric::ExtendedPrecision worker_precision;
    while (!shared->stop.load(std::memory_order_relaxed)) {
      const std::size_t i = shared->next.fetch_add(1);
      if (i >= items) return;
      const std::size_t c = i / per_column;
      ColumnRows set(job.row_count);
      compute_item(job, job.r[c], i % per_column, set);
      bool column_done = false;
      {
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->results[c] |= set;
        column_done = --shared->left[c] == 0;
      }
      if (column_done) shared->ready.notify_one();
    }
  };
  std::vector<std::thread> pool;
  // Stops the workers however the caller's side ends (a closed window
  // throws) and joins those that have begun. One that has not is let go:
  // in a page a worker starts only when the page has its turn again, which
  // a join would never give it.
  struct Joiner {
    Shared& shared;
    std::vector<std::thread>& pool;
    ~Joiner() {
      shared.stop.store(true);
      for (std::size_t t = 0; t < pool.size(); ++t) {
        if (shared.entered[t].load()) {
          pool[t].join();
        } else {
          pool[t].detach();
        }
      }
    }
  } joiner{*shared, pool};
  try {
    static const bool waits_at_exit = std::atexit(wait_for_workers_let_go) == 0;
    (void)waits_at_exit;
    for (unsigned t = 0; t < threads; ++t) {
      g_live_workers.fetch_add(1);
      try {
        pool.emplace_back(work, t);
      } catch (...) {
        g_live_workers.fetch_sub(1);
        throw;
      }
    }
  } catch (const std::system_error&) {
    // Fewer threads than asked for, or none (a page without workers).
  }
  if (pool.empty()) {
    compute_in_order(job, done);
    return;
  }

  for (std::size_t c = 0; c < columns; ++c) {
    while (true) {
      std::unique_lock<std::mutex> lock(shared->mutex);
      if (shared->ready.wait_for(lock, std::chrono::milliseconds(10),
                                 [&] { return shared->left[c] == 0; })) {
        break;
      }
      lock.unlock();
      waiting();
    }
    // Handed over whole: a poster's columns are its picture.
    done(c, std::move(shared->results[c]));
  }
}

}  // namespace kd
