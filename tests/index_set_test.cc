#include "index_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace {

// Against std::set on ranges that take one, two and three levels, with
// members at word and level boundaries.
TEST(IndexSet, NextAgreesWithAnOrderedSet) {
  const std::uint32_t sizes[] = {1, 63, 64, 65, 4096, 4097, 300000};
  for (std::uint32_t size : sizes) {
    index_set set(size);
    std::set<std::uint32_t> model;
    std::uint64_t state = 88172645463325252u + size;
    auto below = [&state](std::uint32_t m) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      return static_cast<std::uint32_t>(state % m);
    };
    for (std::uint32_t i : {0u, size - 1, size / 2, 63u % size, 64u % size}) {
      set.insert(i);
      model.insert(i);
    }
    for (int step = 0; step < 2000; ++step) {
      const std::uint32_t i = below(size);
      if (below(3) == 0) {
        set.erase(i);
        model.erase(i);
      } else {
        set.insert(i);
        model.insert(i);
      }
      const std::uint32_t from = below(size + 1);
      auto it = model.lower_bound(from);
      const std::uint32_t want = it == model.end() ? kNone : *it;
      ASSERT_EQ(set.next(from), want) << "size " << size << ", from " << from;
      ASSERT_EQ(set.contains(i), model.count(i) == 1) << "size " << size;
    }
    for (std::uint32_t i = set.next(0); i != kNone; i = set.next(i))
      set.erase(i);
    EXPECT_EQ(set.next(0), kNone) << "size " << size;
  }
}

TEST(IndexSet, EmptyRange) {
  index_set set(0);
  EXPECT_EQ(set.next(0), kNone);
}

}  // namespace
