#include "stamps.h"

#include <gtest/gtest.h>

namespace {

TEST(StampSet, ClearEmptiesInOneStep) {
  stamp_set set(10);
  EXPECT_TRUE(set.insert(3));
  EXPECT_FALSE(set.insert(3));
  EXPECT_TRUE(set.contains(3));
  EXPECT_FALSE(set.contains(4));
  set.erase(3);
  EXPECT_FALSE(set.contains(3));
  set.insert(9);
  set.clear();
  for (std::uint32_t i = 0; i < 10; ++i) EXPECT_FALSE(set.contains(i)) << i;
  // Marks of an earlier round are no members of a later one, and ids added
  // by resize start out absent.
  set.insert(1);
  set.resize(20);
  EXPECT_TRUE(set.contains(1));
  EXPECT_FALSE(set.contains(15));
}

TEST(StampedValues, AbsentUntilSetAgainAfterClear) {
  stamped_values<int> values(4);
  EXPECT_FALSE(values.has(2));
  values.set(2, 7);
  ASSERT_TRUE(values.has(2));
  EXPECT_EQ(values[2], 7);
  --values[2];
  EXPECT_EQ(values[2], 6);
  values.clear();
  EXPECT_FALSE(values.has(2));
  values.set(2, 1);
  EXPECT_EQ(values[2], 1);
  values.resize(8);
  EXPECT_FALSE(values.has(7));
}

}  // namespace
