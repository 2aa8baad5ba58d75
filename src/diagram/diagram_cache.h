#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "diagram/columns.h"
#include "diagram/orbit.h"
#include "record/beschreibung.h"

namespace kd {

// The rows of every column of diagrams already computed, by their exact
// parameters, so that a session replayed to one of its checkpoints (going
// back, or continuing a kept session) plots them again without computing:
// the pixels and the pumps between the columns are those of the
// computation. Used from the thread that runs the program only; holds at
// most a bounded number of bytes, the oldest diagrams going first.
class DiagramCache {
 public:
  // What a diagram's pixels depend on: the record's numbers the columns,
  // the rows and the seeds are made from (their bits: -0 and NaN are their
  // own), and the kernel.
  struct Key {
    std::array<std::uint32_t, 6> bits{};  // start, end, gen, y low, y high, resolution
    OrbitKernel kernel = nullptr;
    bool operator==(const Key&) const = default;
  };
  static Key key(const Beschreibung& b, OrbitKernel kernel);

  explicit DiagramCache(std::size_t max_bytes = std::size_t{16} << 20) : max_bytes_(max_bytes) {}

  // The columns of key's diagram, or nullptr.
  const std::vector<ColumnRows>* find(const Key& key) const;
  // Keeps a whole diagram's columns (a stopped one is never kept).
  void keep(const Key& key, std::vector<ColumnRows> columns);

  std::size_t diagrams() const { return entries_.size(); }
  std::size_t bytes() const { return bytes_; }

 private:
  struct Entry {
    Key key;
    std::vector<ColumnRows> columns;
    std::size_t bytes = 0;
  };
  std::deque<Entry> entries_;  // the oldest first
  std::size_t bytes_ = 0;
  std::size_t max_bytes_;
};

}  // namespace kd
