#include "schema_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

slices make_slices(const std::vector<std::vector<std::uint32_t>>& lists) {
  slices s;
  for (const auto& list : lists) {
    for (std::uint32_t id : list) s.push(id);
    s.close_slice();
  }
  return s;
}

TEST(SchemaIndex, SchemasOfEachName) {
  const slices schemas = make_slices({{0, 1}, {1, 2}, {}, {2, 0, 3}});
  schema_index index(schemas, 5, 1 << 10);
  const std::vector<std::vector<std::uint32_t>> want = {
      {0, 3}, {0, 1}, {1, 3}, {3}, {}};
  for (std::uint32_t n = 0; n < 5; ++n) {
    std::vector<std::uint32_t> got(index.schemas_of().first(n),
                                   index.schemas_of().last(n));
    EXPECT_EQ(got, want[n]) << "name " << n;
    for (std::uint32_t s = 0; s < 4; ++s)
      EXPECT_EQ(index.holds(s, n),
                std::find(want[n].begin(), want[n].end(), s) != want[n].end())
          << "schema " << s << ", name " << n;
  }
}

// Parts are found by schema and start set; past the budget all are
// forgotten and keeping starts afresh.
TEST(SchemaIndex, KeptPartsAndTheirBudget) {
  const slices schemas = make_slices({{0, 1, 2}, {0, 1, 2}});
  schema_index index(schemas, 3, 16);
  std::vector<std::uint32_t> part;
  EXPECT_FALSE(index.keeps_parts(0));
  index.keep_part(0, {0}, {1, 2});
  index.keep_part(0, {0, 1}, {});
  EXPECT_TRUE(index.keeps_parts(0));
  EXPECT_FALSE(index.keeps_parts(1));
  ASSERT_TRUE(index.find_part(0, {0}, part));
  EXPECT_EQ(part, (std::vector<std::uint32_t>{1, 2}));
  ASSERT_TRUE(index.find_part(0, {0, 1}, part));
  EXPECT_TRUE(part.empty());
  EXPECT_FALSE(index.find_part(1, {0}, part));  // another schema
  EXPECT_FALSE(index.find_part(0, {1}, part));  // another start set
  // 6 + 5 ids are kept; 6 more pass the budget of 16.
  index.keep_part(1, {2}, {0, 1});
  EXPECT_FALSE(index.find_part(0, {0}, part));
  ASSERT_TRUE(index.find_part(1, {2}, part));
  EXPECT_EQ(part, (std::vector<std::uint32_t>{0, 1}));
  EXPECT_FALSE(index.keeps_parts(0));
}

}  // namespace
