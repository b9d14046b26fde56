// Candidate keys: random universes against the model's search of every
// subset, a key that only a name outside every schema leads to, and the
// work of Lucchesi and Osborn's method where the subsets are too many.
#include "candidate_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ordinary_model.h"
#include "test_util.h"

namespace {

using ids = std::vector<std::uint32_t>;

// The keys of the universe of the problem of t, as names.
std::vector<std::vector<std::string>> universe_keys(const Tokens& t,
                                                    work_budget& budget,
                                                    bool& done) {
  const compact_problem p = added(t);
  const list_closure c(p);
  closure_probe probe(c);
  const ids universe = ordinary_model::in_byte_order(p, p.schemas.items);
  probe.set_target(universe.data(), universe.data() + universe.size(), budget);
  key_finder finder(c);
  std::vector<ids> keys;
  done = finder.find(probe, keys);
  std::vector<std::vector<std::string>> named;
  for (const ids& key : keys) {
    named.emplace_back();
    for (std::uint32_t i : key)
      named.back().emplace_back(p.names.name(universe[i]));
  }
  return named;
}

TEST(CandidateKeys, RandomUniversesAgainstEverySubset) {
  std::mt19937 random(5);
  auto below = [&](std::uint32_t n) {
    return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(random);
  };
  auto name = [](std::uint32_t k) { return "n" + std::to_string(k); };
  std::uint32_t many = 0;
  for (int round = 0; round < 3000; ++round) {
    // The first `inside` names in schemas, a few more only in dependencies.
    const std::uint32_t inside = 1 + round % 12, names = inside + round % 3;
    Tokens t;
    for (std::uint32_t k = 0; k < inside; k += 3) {
      std::string token;
      for (std::uint32_t j = k; j < std::min(inside, k + 4); ++j)
        token += (j > k ? "," : "") + name(j);
      t.schemas.push_back(token);
    }
    for (std::uint32_t d = below(3 * inside); d > 0; --d) {
      std::string token;
      for (std::uint32_t k = below(10) == 0 ? 0 : 1 + below(3); k > 0; --k)
        token += name(below(names)) + ",";
      token += "->" + name(below(names));
      t.dependencies.push_back(token);
    }
    const compact_problem p = added(t);
    const ids universe = ordinary_model::in_byte_order(p, p.schemas.items);
    std::vector<std::vector<std::string>> want;
    for (const ids& key :
         ordinary_model::keys(ordinary_model::subsets(p, universe))) {
      want.emplace_back();
      for (std::uint32_t i : key)
        want.back().emplace_back(p.names.name(universe[i]));
    }
    work_budget budget;
    bool done = false;
    ASSERT_EQ(universe_keys(t, budget, done), want) << show(t);
    ASSERT_TRUE(done);
    many += want.size() > 3;
  }
  EXPECT_GT(many, 100u);
}

TEST(CandidateKeys, KeysThroughANameOfNoSchema) {
  // A gives B only through O, which no schema holds: no dependency inside
  // A,B,C says so, yet A,C is a key beside B,C.
  work_budget budget;
  bool done = false;
  EXPECT_EQ(universe_keys({{"A,B,C"}, {"A->O", "O->B", "B->A"}}, budget, done),
            (std::vector<std::vector<std::string>>{{"A", "C"}, {"B", "C"}}));
  EXPECT_TRUE(done);
  // Through two names of no schema, from two names of the universe.
  EXPECT_EQ(universe_keys({{"A,B,C"}, {"A->O", "B->P", "O,P->C", "C->A,B"}},
                          budget, done),
            (std::vector<std::vector<std::string>>{{"C"}, {"A", "B"}}));
}

TEST(CandidateKeys, PairsOfKeysFoundWithoutTheSubsets) {
  // x_i,y_i -> everything for i < 20: the twenty pairs are the keys, and
  // the maximal sets holding none of them are 2^20, yet the cover finds
  // them all with little work.
  Tokens t;
  std::string all;
  for (int i = 0; i < 20; ++i)
    all += (i ? ",x" : "x") + std::to_string(i) + ",y" + std::to_string(i);
  t.schemas.push_back(all);
  for (int i = 0; i < 20; ++i)
    t.dependencies.push_back("x" + std::to_string(i) + ",y" +
                             std::to_string(i) + "->" + all);
  work_budget budget(std::uint64_t{1} << 20);
  bool done = false;
  const auto keys = universe_keys(t, budget, done);
  EXPECT_TRUE(done);
  EXPECT_EQ(keys.size(), 20u);
  EXPECT_EQ(keys[0], (std::vector<std::string>{"x0", "y0"}));
}

TEST(CandidateKeys, ExponentiallyManyKeysPassTheBudget) {
  // x_i <-> y_i for i < 24: a key picks one of each pair, 2^24 keys.
  Tokens t;
  std::string all;
  for (int i = 0; i < 24; ++i) {
    const std::string x = "x" + std::to_string(i), y = "y" + std::to_string(i);
    all += (i ? "," : "") + x + "," + y;
    t.dependencies.push_back(x + "->" + y);
    t.dependencies.push_back(y + "->" + x);
  }
  t.schemas.push_back(all);
  work_budget budget(std::uint64_t{1} << 22);
  bool done = true;
  universe_keys(t, budget, done);
  EXPECT_FALSE(done);
  EXPECT_TRUE(budget.exhausted());
}

}  // namespace
