#include "grouping.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::vector<std::uint32_t>> lists(const slices& s) {
  std::vector<std::vector<std::uint32_t>> out(s.size());
  for (std::uint32_t i = 0; i < s.size(); ++i)
    out[i].assign(s.first(i), s.last(i));
  return out;
}

TEST(Grouping, GroupByKeepsItemOrderAndLeavesOutNone) {
  const std::vector<std::uint32_t> key_of = {2, 0, kNone, 2, 0, 3};
  using L = std::vector<std::vector<std::uint32_t>>;
  EXPECT_EQ(lists(group_by(key_of, 4)), (L{{1, 4}, {}, {0, 3}, {5}}));
  EXPECT_EQ(lists(group_by({}, 2)), (L{{}, {}}));
}

TEST(Grouping, InvertCountsEveryOccurrence) {
  slices s;
  for (std::vector<std::uint32_t> slice :
       std::vector<std::vector<std::uint32_t>>{{1, 0, 1}, {}, {2, 1}}) {
    for (std::uint32_t id : slice) s.push(id);
    s.close_slice();
  }
  using L = std::vector<std::vector<std::uint32_t>>;
  EXPECT_EQ(lists(invert(s, 4)), (L{{0}, {0, 0, 2}, {2}, {}}));
}

TEST(Grouping, NumberSetsReadsSlicesAsSets) {
  // One name, none, and sets of several names in any order or with
  // repeats, each numbered by its first use.
  slices s;
  for (std::vector<std::uint32_t> slice :
       std::vector<std::vector<std::uint32_t>>{
           {2, 1}, {1}, {1, 2}, {}, {1, 1}, {3, 2, 1}, {2, 1, 2}, {}}) {
    for (std::uint32_t id : slice) s.push(id);
    s.close_slice();
  }
  const numbered_sets n = number_sets(s, 4);
  using L = std::vector<std::vector<std::uint32_t>>;
  EXPECT_EQ(lists(n.sets), (L{{1, 2}, {1}, {}, {1, 2, 3}}));
  EXPECT_EQ(n.set_of, (std::vector<std::uint32_t>{0, 1, 0, 2, 1, 3, 0, 2}));
}

}  // namespace
