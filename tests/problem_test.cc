#include "problem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader.h"
#include "test_util.h"

namespace {

using L = attribute_list;
using Lists = std::vector<L>;
using namespace std::string_literals;

// The lists that elemre_bont and szetvalaszt make of the same tokens.
void split(const Tokens& t, decomposition& R, dependency_list& F) {
  for (std::string token : t.schemas) {
    R.emplace_back();
    elemre_bont(R.back(), token);
  }
  for (const std::string& token : t.dependencies) {
    F.emplace_back();
    szetvalaszt(token, F.back().X, F.back().Y);
  }
}

TEST(Problem, AddSchemaAndDependency) {
  struct Case {
    Tokens tokens;
    Lists schemas, left, right;
    L names;  // by id
  } cases[] = {
      // A schema keeps each name at its first occurrence; empty names count.
      {{{"B,A,B,A,C"}, {}}, {{"B", "A", "C"}}, {}, {}, {"B", "A", "C"}},
      {{{",,A,,"}, {}}, {{"", "A"}}, {}, {}, {"", "A"}},
      {{{""}, {}}, {{}}, {}, {}, {}},
      // Each schema has its own repeats: names seen in an earlier schema are
      // kept again, in this schema's order.
      {{{"A,B", "B,A,B", "A"}, {}},
       {{"A", "B"}, {"B", "A"}, {"A"}},
       {},
       {},
       {"A", "B"}},
      // Dependency sides keep order and repeats; left names are interned
      // before right ones, schema names before all.
      {{{"C"}, {"B,A,B->A,A", "A->"}},
       {{"C"}},
       {{"B", "A", "B"}, {"A"}},
       {{"A", "A"}, {}},
       {"C", "B", "A"}},
      {{{}, {"Y>Z->X>Y", "-->", "P,Q"}},
       {},
       {{"Y>Z"}, {}, {"P"}},
       {{"XY"}, {}, {"Q"}},
       {"Y>Z", "XY", "P", "Q"}},
      // NUL and high bytes are name bytes; a prefix is another name.
      {{{"a\0,a,a\0b,a\0"s}, {"\xFF->\xFF\xFE"}},
       {{"a\0"s, "a", "a\0b"s}},
       {{"\xFF"}},
       {{"\xFF\xFE"}},
       {"a\0"s, "a", "a\0b"s, "\xFF", "\xFF\xFE"}},
  };
  for (const Case& c : cases) {
    compact_problem p = added(c.tokens);
    EXPECT_EQ(spelled(p, p.schemas), c.schemas) << show(c.tokens);
    EXPECT_EQ(spelled(p, p.left), c.left) << show(c.tokens);
    EXPECT_EQ(spelled(p, p.right), c.right) << show(c.tokens);
    EXPECT_EQ(all_names(p), c.names) << show(c.tokens);
    EXPECT_EQ(p.dependency_count(), c.tokens.dependencies.size())
        << show(c.tokens);

    // The lists of the same tokens give the same problem, ids and all.
    decomposition R;
    dependency_list F;
    split(c.tokens, R, F);
    compact_problem q = make_compact(R, F);
    EXPECT_EQ(all_names(q), all_names(p)) << show(c.tokens);
    EXPECT_EQ(q.schemas.begin, p.schemas.begin) << show(c.tokens);
    EXPECT_EQ(q.schemas.items, p.schemas.items) << show(c.tokens);
    EXPECT_EQ(q.left.begin, p.left.begin) << show(c.tokens);
    EXPECT_EQ(q.left.items, p.left.items) << show(c.tokens);
    EXPECT_EQ(q.right.begin, p.right.begin) << show(c.tokens);
    EXPECT_EQ(q.right.items, p.right.items) << show(c.tokens);
  }
}

// The tokens as read, kept only where the names do not spell them.
TEST(Problem, TokensAsRead) {
  const Tokens t{{"B,A,B", "A,B", ",,A,,", ""},
                 {"A,B->C", "A-B->C", "p->q>", "x>y->p-q", "A"}};
  compact_problem p;
  p.keep_tokens = true;
  p.keep_schema_tokens = true;
  for (const std::string& token : t.schemas) add_schema(p, token);
  for (const std::string& token : t.dependencies) add_dependency(p, token);
  for (std::uint32_t s = 0; s < t.schemas.size(); ++s)
    EXPECT_EQ(schema_token(p, s), t.schemas[s]);
  for (std::uint32_t i = 0; i < t.dependencies.size(); ++i)
    EXPECT_EQ(dependency_token(p, i), t.dependencies[i]);
  EXPECT_EQ(p.odd_schemas.index, (std::vector<std::uint32_t>{0, 2}));
  EXPECT_EQ(p.odd_dependencies.index, (std::vector<std::uint32_t>{1, 2, 4}));
  // Unkept, the names spell them.
  const compact_problem q = added(t);
  EXPECT_EQ(schema_token(q, 0), "B,A");
  EXPECT_EQ(dependency_token(q, 1), "A,B->C");
}

// Tokens of millions of names; a schema's repeats must be found without
// searching the schema.
TEST(Problem, HugeSchemaTokens) {
  const std::size_t n = std::size_t{1} << 20;
  compact_problem p;
  add_schema(p, std::string(n, ','));
  std::string distinct;
  for (std::size_t i = 0; i < n; ++i) distinct += std::to_string(i) + ",";
  add_schema(p, distinct);
  ASSERT_EQ(p.schema_count(), 2u);
  ASSERT_EQ(p.schemas.length(0), 1u);
  EXPECT_EQ(p.names.name(p.schemas.first(0)[0]), "");
  // The trailing comma adds the empty name, which the first schema held too.
  ASSERT_EQ(p.schemas.length(1), n + 1);
  for (std::size_t i = 0; i < n; i += n / 64)
    EXPECT_EQ(p.names.name(p.schemas.first(1)[i]), std::to_string(i));
  EXPECT_EQ(p.names.name(p.schemas.first(1)[n]), "");
}

}  // namespace
