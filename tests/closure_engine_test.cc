#include "closure_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "reader.h"

namespace {

// A dependency list given as tokens, over a universe given as names.
struct engine_fixture {
  name_table names;
  slices left, right;
  std::vector<char> in_universe;

  engine_fixture(const std::vector<std::string>& tokens,
                 const std::vector<std::string>& universe) {
    for (const std::string& token : tokens) {
      attribute_list X, Y;
      szetvalaszt(token, X, Y);
      for (const std::string& n : X) left.push(names.intern(n));
      left.close_slice();
      for (const std::string& n : Y) right.push(names.intern(n));
      right.close_slice();
    }
    for (const std::string& n : universe) names.intern(n);
    in_universe.assign(names.size(), 0);
    for (const std::string& n : universe) in_universe[names.find(n)] = 1;
  }

  std::vector<std::uint32_t> ids(const std::vector<std::string>& list) {
    std::vector<std::uint32_t> out;
    for (const std::string& n : list) out.push_back(names.intern(n));
    return out;
  }

  // The result of a closure, as sorted names.
  std::vector<std::string> result(const closure_engine& engine) const {
    std::vector<std::string> out;
    for (std::uint32_t n = 0; n < names.size(); ++n)
      if (engine.in_result(n)) out.emplace_back(names.name(n));
    std::sort(out.begin(), out.end());
    return out;
  }
};

struct Case {
  const char* what;
  std::vector<std::string> tokens, universe, start;
} const cases[] = {
    // Plain chains and fan-outs.
    {"chain", {"A->B", "B->C", "C->D"}, {"A", "B", "C", "D"}, {"A"}},
    {"fan", {"A->B,C,D", "B,C->E", "D->F"}, {"A", "B", "C", "D"}, {"A"}},
    // The counting quirks: shared keys, repeats, names outside U.
    {"shared key", {"Q->A", "A->B,C,", "A->BC"}, {"A", "Q"}, {"Q"}},
    {"repeats", {"A->C,C", "B,C->D", "C,C,C->E"}, {"A", "B", "C", "D"}, {"A"}},
    {"outside U",
     {"A->N", "N,B->C", "N->M,M", "M,B->Z"},
     {"A", "B", "C"},
     {"A"}},
    // Several names on both sides.
    {"wide",
     {"A,B->C,D", "C,D->E,F", "F->G", "G,E->A,H"},
     {"A", "B", "C"},
     {"A", "B"}},
    // Empty left sides, some counting down, some not.
    {"empty left", {"->E", "->F,G", "G->H", "E,H->K"}, {"E", "G", "H"}, {}},
};

// Stopping after every firing that gains a name and going on gives the
// closure that one uninterrupted run gives.
TEST(ClosureEngine, AdvanceGoesOnWhereItStopped) {
  for (const Case& c : cases) {
    engine_fixture f(c.tokens, c.universe);
    std::vector<std::uint32_t> start = f.ids(c.start);
    f.in_universe.resize(f.names.size(), 0);
    closure_engine whole(f.names, f.left, f.right, f.in_universe);
    whole.start(start.data(), start.data() + start.size());
    std::vector<std::uint32_t> gained_whole;
    EXPECT_TRUE(whole.advance([&](std::uint32_t n) {
      gained_whole.push_back(n);
      return false;
    })) << c.what;

    closure_engine stepwise(f.names, f.left, f.right, f.in_universe);
    stepwise.start(start.data(), start.data() + start.size());
    std::vector<std::uint32_t> gained_stepwise;
    int calls = 0;
    while (!stepwise.advance([&](std::uint32_t n) {
      gained_stepwise.push_back(n);
      return true;
    }))
      ASSERT_LT(++calls, 100) << c.what;
    EXPECT_EQ(gained_stepwise, gained_whole) << c.what;
    EXPECT_EQ(f.result(stepwise), f.result(whole)) << c.what;
    EXPECT_TRUE(stepwise.complete()) << c.what;
  }
}

// A name is gained only when its rank is at least that of a start name or
// the rank of what fires in every closure; a name no right side names is
// never gained.
TEST(ClosureEngine, RanksBoundWhatCanBeGained) {
  for (const Case& c : cases) {
    engine_fixture f(c.tokens, c.universe);
    std::vector<std::uint32_t> start = f.ids(c.start);
    f.in_universe.resize(f.names.size(), 0);
    closure_engine engine(f.names, f.left, f.right, f.in_universe);
    std::uint32_t sources = engine.always_rank();
    for (std::uint32_t n : start) sources = std::min(sources, engine.rank(n));
    engine.start(start.data(), start.data() + start.size());
    engine.advance([&](std::uint32_t n) {
      EXPECT_TRUE(engine.derivable(n)) << c.what << ": " << f.names.name(n);
      EXPECT_GE(engine.rank(n), sources) << c.what << ": " << f.names.name(n);
      return false;
    });
    for (std::uint32_t n = 0; n < f.names.size(); ++n) {
      if (engine.always_gained(n)) {
        EXPECT_TRUE(engine.in_result(n)) << c.what << ": " << f.names.name(n);
      }
    }
  }
}

// In a chain, a later link's name ranks after an earlier one's, so the
// closure of a later link cannot be asked for an earlier name.
TEST(ClosureEngine, ChainRanksFollowTheChain) {
  engine_fixture f({"A->B", "B->C", "C->D"}, {"A", "B", "C", "D"});
  closure_engine engine(f.names, f.left, f.right, f.in_universe);
  const std::vector<std::uint32_t> chain = f.ids({"A", "B", "C", "D"});
  for (std::size_t i = 0; i + 1 < chain.size(); ++i)
    EXPECT_LT(engine.rank(chain[i]), engine.rank(chain[i + 1])) << i;
}

// A cycle is one component: every name of it ranks the same, also through
// dependencies with several names on both sides.
TEST(ClosureEngine, CycleRanksAlike) {
  const std::vector<std::string> cycles[] = {
      {"A->B", "B->C", "C->A", "C->D"},
      {"A,X->B,Y", "B,Y->C,Z", "C->A", "C->D"},
  };
  for (const std::vector<std::string>& tokens : cycles) {
    engine_fixture f(tokens, {"A", "B", "C", "D"});
    f.in_universe.resize(f.names.size(), 0);
    closure_engine engine(f.names, f.left, f.right, f.in_universe);
    const std::vector<std::uint32_t> ids = f.ids({"A", "B", "C", "D"});
    EXPECT_EQ(engine.rank(ids[0]), engine.rank(ids[1])) << tokens[0];
    EXPECT_EQ(engine.rank(ids[1]), engine.rank(ids[2])) << tokens[0];
    EXPECT_LT(engine.rank(ids[2]), engine.rank(ids[3])) << tokens[0];
  }
}

}  // namespace
