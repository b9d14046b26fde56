#include "name_components.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The graph 0 -> 1 -> 2 -> 0 (a cycle), 2 -> 3, 3 -> 4, 5 alone, 4 -> 3.
TEST(NameComponents, CyclesAndTheirOrder) {
  std::vector<std::uint32_t> source_of;
  slices targets;
  const std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>>
      edges = {{0, {1}}, {1, {2}}, {2, {0, 3}}, {3, {4}}, {4, {3}}};
  for (const auto& e : edges) {
    source_of.push_back(e.first);
    for (std::uint32_t t : e.second) targets.push(t);
    targets.close_slice();
  }
  const name_components c = find_components(6, source_of, targets);
  EXPECT_EQ(c.first, (std::vector<std::uint32_t>{0, 0, 0, 3, 3, 5}));
  // The component {3, 4} leads nowhere, {0, 1, 2} leads to it, and 5 is
  // alone.
  EXPECT_EQ(c.rank, (std::vector<std::uint32_t>{1, 1, 1, 0, 0, 0}));
}

// A chain a long way down: no recursion, and each name its own component.
TEST(NameComponents, LongChain) {
  const std::uint32_t n = 200000;
  std::vector<std::uint32_t> source_of;
  slices targets;
  for (std::uint32_t i = 0; i + 1 < n; ++i) {
    source_of.push_back(i);
    targets.push(i + 1);
    targets.close_slice();
  }
  const name_components c = find_components(n, source_of, targets);
  for (std::uint32_t i = 0; i < n; ++i) {
    ASSERT_EQ(c.first[i], i);
    ASSERT_EQ(c.rank[i], n - 1 - i);
  }
}

}  // namespace
