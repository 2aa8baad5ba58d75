/*
 * Drawing calls become entries in a fixed ring, numbered by a counter that only grows. An entry's
 * slot is its number modulo kCapacity, so once the ring is full each new entry overwrites the
 * oldest.
 */
#include "machine/text_log.h"

#include <algorithm>
#include <utility>

namespace kd::platform {

namespace {

ScreenText box(ScreenText::Kind kind, int x1, int y1, int x2, int y2) {
  ScreenText e;
  e.kind = kind;
  e.x1 = std::min(x1, x2);
  e.x2 = std::max(x1, x2);
  e.y1 = std::min(y1, y2);
  e.y2 = std::max(y1, y2);
  return e;
}

}  // namespace

void TextLog::add(ScreenText&& e) {
  ring_[end_ % kCapacity] = std::move(e);
  ++end_;
}

void TextLog::text(int x, int y, int colour, const char* bytes) {
  if (!on_ || bytes == nullptr) return;
  ScreenText e;
  e.x1 = e.x2 = x;
  e.y1 = e.y2 = y;
  e.colour = colour;
  // The scan stops at kMaxBytes, so longer input needs no terminator within reach.
  std::size_t n = 0;
  while (n < kMaxBytes && bytes[n] != 0) ++n;
  e.text.assign(bytes, n);
  add(std::move(e));
}

void TextLog::fill(int x1, int y1, int x2, int y2) {
  if (on_) add(box(ScreenText::Kind::kFill, x1, y1, x2, y2));
}

void TextLog::raised(int x1, int y1, int x2, int y2) {
  if (on_) add(box(ScreenText::Kind::kRaised, x1, y1, x2, y2));
}

const ScreenText* TextLog::at(std::uint64_t n) const {
  // With 300 entries added, 44 to 299 remain: 43 gives null and 299 is in slot 43.
  if (n >= end_ || n < first()) return nullptr;
  return &ring_[n % kCapacity];
}

}  // namespace kd::platform
