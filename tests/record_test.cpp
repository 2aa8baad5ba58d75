/*
 * Fills a record with non-empty texts and non-zero numbers, calls Nullstellen once, and checks
 * which of them are cleared and which survive.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "record/beschreibung.h"

namespace kd {
namespace {

TEST(Record, NullstellenEmptiesOnlyTheEntryAndTheInterval) {
  Beschreibung b{};
  std::strcpy(b.Wert, "12");
  std::strcpy(b.Startwert, "2.8");
  std::strcpy(b.Endwert, "4");
  std::strcpy(b.Aufloesung, "500");
  std::strcpy(b.Genauigkeit, "2");
  std::strcpy(b.yunten, "0.001");
  std::strcpy(b.yoben, "1");
  b.ZWert = 12;
  b.ZStartwert = 2.8f;
  b.ZEndwert = 4;
  b.ZAufloesung = 500;
  b.ZGenauigkeit = 2;
  b.gen = 0.0025f;
  b.Zyunten = 0.001f;
  b.Zyoben = 1;
  // The copy keeps the values from before the call, so the floats can be compared exactly.
  Beschreibung before = b;
  Nullstellen(b);
  EXPECT_STREQ(b.Wert, "");
  EXPECT_STREQ(b.Startwert, "");
  EXPECT_STREQ(b.Endwert, "");
  // In "2.8" the characters '2' and '.' become zero, so the text reads as empty although the '8'
  // at index 2 remains.
  EXPECT_EQ(b.Startwert[2], '8');  // only the first two characters are cleared
  EXPECT_EQ(b.ZWert, 0);
  EXPECT_EQ(b.ZStartwert, 0);
  EXPECT_EQ(b.ZEndwert, 0);
  EXPECT_STREQ(b.Aufloesung, "500");
  EXPECT_STREQ(b.Genauigkeit, "2");
  EXPECT_EQ(b.ZAufloesung, 500);
  EXPECT_EQ(b.ZGenauigkeit, 2);
  EXPECT_EQ(b.gen, before.gen);
  EXPECT_EQ(b.Zyunten, before.Zyunten);
  EXPECT_EQ(b.Zyoben, before.Zyoben);
  EXPECT_STREQ(b.yunten, "0.001");
  EXPECT_STREQ(b.yoben, "1");
}

}  // namespace
}  // namespace kd
