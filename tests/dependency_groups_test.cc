#include "dependency_groups.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ids = std::vector<std::uint32_t>;

TEST(DependencyGroups, MergeByLeftSide) {
  struct item {
    ids left, right;
    bool quirky;
  };
  group_source source;
  const std::vector<item> items = {
      {{2, 1}, {3}, false},          // {1,2} -> 3
      {{0}, {1, 1}, false},          // {0} -> 1, the repeat once
      {{1, 2, 1}, {1, 4, 3}, true},  // {1,2} again: its left names left out
      {{}, {0}, false},              // the empty left side
      {{0, 0}, {2}, false},          // {0} again, its name repeated
      {{3}, {4}, false},             // another one-name left side
      {{}, {3}, false},              // the empty left side again
  };
  for (const item& i : items)
    source.add(i.left.data(), i.left.data() + i.left.size(), i.right.data(),
               i.right.data() + i.right.size(), i.quirky);
  const group_source merged = merge_by_left_side(source, 5);
  ASSERT_EQ(merged.size(), 4u);
  auto side = [](const slices& s, std::uint32_t i) {
    return ids(s.first(i), s.last(i));
  };
  EXPECT_EQ(side(merged.left, 0), (ids{1, 2}));
  EXPECT_EQ(side(merged.right, 0), (ids{3, 4}));
  EXPECT_TRUE(merged.quirky[0]);
  EXPECT_EQ(side(merged.left, 1), (ids{0}));
  EXPECT_EQ(side(merged.right, 1), (ids{1, 2}));
  EXPECT_FALSE(merged.quirky[1]);
  EXPECT_EQ(side(merged.left, 2), ids{});
  EXPECT_EQ(side(merged.right, 2), (ids{0, 3}));
  EXPECT_EQ(side(merged.left, 3), (ids{3}));
  EXPECT_EQ(side(merged.right, 3), (ids{4}));

  dependency_groups groups(5);
  add_all(groups, merged);
  ids holding_two;
  groups.for_each_holding(2,
                          [&](group_id g) { holding_two.push_back(g.value); });
  EXPECT_EQ(holding_two, ids{0});
  EXPECT_EQ(groups.unconditional(), ids{2});
}

}  // namespace
