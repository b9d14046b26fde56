#include "union_find.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Against a list of labels, relabelled on every join.
TEST(UnionFind, JoinsAsLabelsDo) {
  union_find sets(6);
  std::vector<std::uint32_t> label = {0, 1, 2, 3, 4, 5};
  auto join = [&](std::uint32_t a, std::uint32_t b) {
    const std::uint32_t ra = sets.find(a), rb = sets.find(b);
    if (ra == rb) return;
    sets.join(ra, rb);
    const std::uint32_t from = label[b], to = label[a];
    for (std::uint32_t& l : label)
      if (l == from) l = to;
  };
  join(0, 1);
  join(2, 3);
  join(3, 1);
  EXPECT_EQ(sets.add(), 6u);
  label.push_back(6);
  join(6, 5);
  for (std::uint32_t a = 0; a < sets.size(); ++a)
    for (std::uint32_t b = 0; b < sets.size(); ++b)
      EXPECT_EQ(sets.find(a) == sets.find(b), label[a] == label[b])
          << a << " " << b;
  // The root the caller kept names the union.
  EXPECT_EQ(sets.find(3), sets.find(2));
  EXPECT_EQ(sets.find(1), 2u);
}

}  // namespace
