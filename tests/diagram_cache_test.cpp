// The diagrams kept for going back: found only by their exact parameters,
// and never more bytes than the cache was given.

#include "diagram/diagram_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "diagram/orbit.h"

namespace kd {
namespace {

Beschreibung record(float start) {
  Beschreibung b{};
  b.ZStartwert = start;
  b.ZEndwert = 4;
  b.ZAufloesung = 500;
  b.gen = 0.001f;
  b.Zyunten = 0;
  b.Zyoben = 1;
  return b;
}

std::vector<ColumnRows> columns(int n, int row) {
  std::vector<ColumnRows> c(n, ColumnRows(480));
  c[0].set(row);
  return c;
}

TEST(DiagramCache, FoundByEveryParameterExactly) {
  DiagramCache cache;
  const Beschreibung b = record(2.8f);
  cache.keep(DiagramCache::key(b, orbit_fast_kernel), columns(3, 7));
  ASSERT_NE(cache.find(DiagramCache::key(b, orbit_fast_kernel)), nullptr);
  EXPECT_TRUE((*cache.find(DiagramCache::key(b, orbit_fast_kernel)))[0].test(7));
  // Each parameter the pixels depend on, changed by its least step, is another diagram.
  auto changed = [&](auto change) {
    Beschreibung other = b;
    change(other);
    return cache.find(DiagramCache::key(other, orbit_fast_kernel)) == nullptr;
  };
  EXPECT_TRUE(changed([](Beschreibung& o) { o.ZStartwert = std::nextafter(o.ZStartwert, 5.0f); }));
  EXPECT_TRUE(changed([](Beschreibung& o) { o.ZEndwert = std::nextafter(o.ZEndwert, 5.0f); }));
  EXPECT_TRUE(changed([](Beschreibung& o) { o.ZAufloesung = 501; }));
  EXPECT_TRUE(changed([](Beschreibung& o) { o.gen = std::nextafter(o.gen, 1.0f); }));
  EXPECT_TRUE(changed([](Beschreibung& o) { o.Zyunten = -0.0f; }));
  EXPECT_TRUE(changed([](Beschreibung& o) { o.Zyoben = std::nextafter(o.Zyoben, 2.0f); }));
  EXPECT_EQ(cache.find(DiagramCache::key(b, orbit_reference_kernel)), nullptr);
  // What the pixels do not depend on is not in the key.
  Beschreibung texts = b;
  texts.Startwert[0] = '9';
  texts.xk = 3.5f;
  EXPECT_NE(cache.find(DiagramCache::key(texts, orbit_fast_kernel)), nullptr);
}

TEST(DiagramCache, StaysWithinItsBytesTheOldestGoingFirst) {
  DiagramCache cache(64 * 1024);
  for (int i = 0; i < 40; ++i) {
    cache.keep(DiagramCache::key(record(2.8f + 0.01f * i), orbit_fast_kernel), columns(500, 1));
    EXPECT_LE(cache.bytes(), std::size_t{64 * 1024});
  }
  EXPECT_GE(cache.diagrams(), 1u);
  EXPECT_NE(cache.find(DiagramCache::key(record(2.8f + 0.01f * 39), orbit_fast_kernel)), nullptr);
  EXPECT_EQ(cache.find(DiagramCache::key(record(2.8f), orbit_fast_kernel)), nullptr);
  // One diagram larger than the whole cache is not kept at all.
  DiagramCache tiny(1024);
  tiny.keep(DiagramCache::key(record(2.8f), orbit_fast_kernel), columns(500, 1));
  EXPECT_EQ(tiny.diagrams(), 0u);
}

}  // namespace
}  // namespace kd
