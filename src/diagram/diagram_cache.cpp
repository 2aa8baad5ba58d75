/*
 * Keeps computed columns in a deque that is searched from the oldest entry on and emptied from the
 * front until a new diagram fits the byte limit.
 */
#include "diagram/diagram_cache.h"

#include <cstring>

#include "machine/framebuffer.h"

namespace kd {

namespace {

std::uint32_t bits_of(float f) {
  std::uint32_t u = 0;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

}  // namespace

DiagramCache::Key DiagramCache::key(const Beschreibung& b, OrbitKernel kernel) {
  Key k;
  // Going through 16 unsigned bits keeps a negative resolution from being sign-extended: -1
  // becomes 65535.
  k.bits = {
      bits_of(b.ZStartwert), bits_of(b.ZEndwert),
      bits_of(b.gen),        bits_of(b.Zyunten),
      bits_of(b.Zyoben),     static_cast<std::uint32_t>(static_cast<std::uint16_t>(b.ZAufloesung))};
  k.kernel = kernel;
  return k;
}

const std::vector<ColumnRows>* DiagramCache::find(const Key& key) const {
  for (const Entry& e : entries_) {
    // The pointer stays valid until keep drops this entry; adding or dropping others does not move
    // it.
    if (e.key == key) return &e.columns;
  }
  return nullptr;
}

void DiagramCache::keep(const Key& key, std::vector<ColumnRows> columns) {
  if (find(key) != nullptr) return;
  // A column's rows: the vector and its words, one bit a screen row.
  constexpr std::size_t kWords = (platform::kScreenHeight + 63) / 64;
  const std::size_t bytes =
      sizeof(Entry) + columns.size() * (sizeof(ColumnRows) + kWords * sizeof(std::uint64_t));
  // Tested before anything is dropped, so a diagram larger than the whole limit does not empty the
  // cache in vain.
  if (bytes > max_bytes_) return;
  while (!entries_.empty() && bytes_ + bytes > max_bytes_) {
    bytes_ -= entries_.front().bytes;
    entries_.pop_front();
  }
  entries_.push_back(Entry{key, std::move(columns), bytes});
  bytes_ += bytes;
}

}  // namespace kd
