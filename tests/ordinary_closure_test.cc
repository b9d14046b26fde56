#include "ordinary_closure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

using ids = std::vector<std::uint32_t>;

struct group {
  ids left, right;
  bool quirky;
};

// The closure by its definition: fire every group whose left side is held,
// over and over, until nothing changes.
std::vector<char> by_definition(const std::vector<group>& groups,
                                std::uint32_t names, const ids& start) {
  std::vector<char> in(names, 0);
  for (std::uint32_t n : start) in[n] = 1;
  for (bool changed = true; changed;) {
    changed = false;
    for (const group& g : groups) {
      bool ready = true;
      for (std::uint32_t n : g.left) ready = ready && in[n];
      if (!ready) continue;
      for (std::uint32_t n : g.right) {
        changed = changed || !in[n];
        in[n] = 1;
      }
    }
  }
  return in;
}

bool quirky_ready(const std::vector<group>& groups,
                  const std::vector<char>& in) {
  for (const group& g : groups) {
    bool ready = g.quirky;
    for (std::uint32_t n : g.left) ready = ready && in[n];
    if (ready) return true;
  }
  return false;
}

class generator {
 public:
  explicit generator(std::uint64_t seed)
      : state_(seed * 2862933555777941757u + 1) {}
  std::uint32_t below(std::uint32_t n) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<std::uint32_t>(state_ % n);
  }

 private:
  std::uint64_t state_;
};

ids distinct_names(generator& g, std::uint32_t names, std::uint32_t most) {
  ids out;
  for (std::uint32_t k = g.below(most + 1); k > 0; --k) {
    const std::uint32_t n = g.below(names);
    bool seen = false;
    for (std::uint32_t m : out) seen = seen || m == n;
    if (!seen) out.push_back(n);
  }
  return out;
}

void add(dependency_groups& to, const group& g) {
  to.add(g.left.data(), g.left.data() + g.left.size(), g.right.data(),
         g.right.data() + g.right.size(), g.quirky);
}

// On random groups: a closure from a start set, more names taken in after
// it completed, groups added while it is open, a run stopped early and
// resumed; each time the closure by definition, and whether a quirky group
// is ready in it. With the groups counted and kept as bits, the bits begun
// before or after the first groups.
TEST(OrdinaryClosure, EqualsTheClosureByDefinition) {
  const std::uint32_t names = 10;
  for (std::uint64_t seed = 1; seed <= 6000; ++seed) {
    generator g(seed);
    std::vector<group> all;
    for (std::uint32_t k = g.below(12); k > 0; --k)
      all.push_back({distinct_names(g, names, 3), distinct_names(g, names, 3),
                     g.below(8) == 0});
    // The first groups added one by one, or taken over from a source.
    const bool taken_over = seed % 5 == 0;
    group_source source;
    if (taken_over)
      for (const group& x : all)
        source.add(x.left.data(), x.left.data() + x.left.size(), x.right.data(),
                   x.right.data() + x.right.size(), x.quirky);
    dependency_groups groups = taken_over
                                   ? dependency_groups(names, std::move(source))
                                   : dependency_groups(names);
    const int bits = seed % 3;  // 0: counters; 1: bits first; 2: bits later
    if (bits == 1) groups.keep_bits();
    if (!taken_over)
      for (const group& x : all) add(groups, x);
    if (bits == 2) groups.keep_bits();
    ordinary_closure closure(groups, ordinary_closure::kGrowing);
    ids start = distinct_names(g, names, 3);
    closure.clear();
    for (std::uint32_t n : start) closure.add(n);
    // Stopped after its first gain, then resumed.
    std::uint32_t gains = 0;
    if (!closure.run([&](std::uint32_t) { return ++gains == 1; })) {
      EXPECT_GE(gains, 1u);  // the names of one firing
    }
    closure.run();
    auto check = [&](const char* when) {
      const std::vector<char> want = by_definition(all, names, start);
      for (std::uint32_t n = 0; n < names; ++n)
        ASSERT_EQ(closure.contains(n), want[n] != 0)
            << when << ", seed " << seed << ", name " << n << ", bits " << bits;
      ASSERT_EQ(closure.triggered(), quirky_ready(all, want))
          << when << ", seed " << seed << ", bits " << bits;
    };
    ASSERT_NO_FATAL_FAILURE(check("from the start set"));
    const std::uint32_t more = g.below(names);
    start.push_back(more);
    closure.add(more);
    closure.run();
    ASSERT_NO_FATAL_FAILURE(check("a name taken in later"));
    // Enough groups added to take more words of bits, at times.
    for (std::uint32_t k = g.below(4) + (seed % 7 == 0 ? 60 : 0); k > 0; --k) {
      all.push_back({distinct_names(g, names, 3), distinct_names(g, names, 2),
                     g.below(8) == 0});
      add(groups, all.back());
    }
    closure.run();
    ASSERT_NO_FATAL_FAILURE(check("groups added while open"));
  }
}

// With a floor of ranks that order the graph from left names to right
// names (here, how many names each reaches), every name at or above the
// floor is in the closure exactly when the closure by definition holds it.
TEST(OrdinaryClosure, FloorKeepsEveryNameAtOrAboveIt) {
  const std::uint32_t names = 10;
  std::uint32_t below_missed = 0;
  for (std::uint64_t seed = 1; seed <= 3000; ++seed) {
    generator g(seed);
    std::vector<group> all;
    dependency_groups groups(names);
    for (std::uint32_t k = g.below(12); k > 0; --k) {
      all.push_back(
          {distinct_names(g, names, 3), distinct_names(g, names, 3), false});
      add(groups, all.back());
    }
    std::vector<std::uint32_t> rank(names);
    for (std::uint32_t n = 0; n < names; ++n) {
      std::vector<char> reach(names, 0);
      reach[n] = 1;
      for (bool changed = true; changed;) {
        changed = false;
        for (const group& e : all)
          for (std::uint32_t l : e.left)
            for (std::uint32_t y : e.right)
              if (reach[l] && !reach[y]) {
                reach[y] = 1;
                changed = true;
              }
      }
      for (char r : reach) rank[n] += r;
    }
    const ids start = distinct_names(g, names, 3);
    const std::uint32_t floor = g.below(names + 1);
    ordinary_closure closure(groups);
    closure.clear();
    closure.set_floor(rank.data(), floor);
    for (std::uint32_t n : start) closure.add(n);
    closure.run();
    const std::vector<char> want = by_definition(all, names, start);
    for (std::uint32_t n = 0; n < names; ++n) {
      if (rank[n] >= floor)
        ASSERT_EQ(closure.contains(n), want[n] != 0)
            << "seed " << seed << ", name " << n;
      else
        below_missed += want[n] && !closure.contains(n);
    }
    // Cleared, the floor is gone.
    closure.clear();
    for (std::uint32_t n : start) closure.add(n);
    closure.run();
    for (std::uint32_t n = 0; n < names; ++n)
      ASSERT_EQ(closure.contains(n), want[n] != 0) << "seed " << seed;
  }
  // The floor saves work: names below it are left out.
  EXPECT_GT(below_missed, 0u);
}

// What explain names are start names, and their closure holds the names
// explained.
TEST(OrdinaryClosure, ExplainNamesTheStartNamesADerivationRestsOn) {
  const std::uint32_t names = 10;
  for (std::uint64_t seed = 1; seed <= 2000; ++seed) {
    generator g(seed);
    std::vector<group> all;
    dependency_groups groups(names);
    if (seed % 2 == 0) groups.keep_bits();
    for (std::uint32_t k = g.below(12); k > 0; --k) {
      all.push_back(
          {distinct_names(g, names, 3), distinct_names(g, names, 3), false});
      add(groups, all.back());
    }
    const ids start = distinct_names(g, names, 4);
    ordinary_closure closure(groups, ordinary_closure::kReasons);
    closure.clear();
    for (std::uint32_t n : start) closure.add(n);
    closure.run();
    ids held;
    for (std::uint32_t n = 0; n < names; ++n)
      if (closure.contains(n)) held.push_back(n);
    ids used;
    closure.explain(held.data(), held.data() + held.size(),
                    [&](std::uint32_t m) { used.push_back(m); });
    const std::vector<char> from_used = by_definition(all, names, used);
    for (std::uint32_t m : used) {
      bool in_start = false;
      for (std::uint32_t s : start) in_start = in_start || s == m;
      EXPECT_TRUE(in_start) << "seed " << seed << ", name " << m;
    }
    for (std::uint32_t n : held)
      EXPECT_TRUE(from_used[n]) << "seed " << seed << ", name " << n;
  }
}

// A chain of words deeper than the rounds a closure in words takes: it
// turns to counting half way and still reaches the end, and takes in a
// group added after the turn.
TEST(OrdinaryClosure, WordsTurnToCountingOnLongDerivations) {
  const std::uint32_t names = 40;
  for (bool growing : {false, true}) {
    dependency_groups groups(names);
    groups.keep_bits();
    std::vector<group> all;
    for (std::uint32_t k = 0; k + 2 < names; ++k) {
      all.push_back({{k}, {k + 1}, k == 20});
      add(groups, all.back());
    }
    ordinary_closure closure(groups, growing ? ordinary_closure::kGrowing
                                             : ordinary_closure::kReasons);
    closure.clear();
    closure.add(0);
    closure.run();
    for (std::uint32_t n = 0; n < names; ++n)
      EXPECT_EQ(closure.contains(n), n + 1 < names) << n;
    EXPECT_TRUE(closure.triggered());
    if (!growing) {
      const std::uint32_t end = names - 2;
      ids used;
      closure.explain(&end, &end + 1,
                      [&](std::uint32_t m) { used.push_back(m); });
      EXPECT_EQ(used, ids{0});
      continue;
    }
    all.push_back({{names - 2}, {names - 1}, false});
    add(groups, all.back());
    closure.run();
    EXPECT_TRUE(closure.contains(names - 1));
  }
}

// A chain explained from its end rests on its first name only.
TEST(OrdinaryClosure, ExplainFollowsTheGroupsThatFired) {
  dependency_groups groups(5);
  const std::vector<group> chain = {
      {{0}, {1}, false}, {{1}, {2}, false}, {{2, 4}, {3}, false}};
  for (const group& g : chain) add(groups, g);
  ordinary_closure closure(groups, ordinary_closure::kReasons);
  closure.clear();
  for (std::uint32_t n : {0u, 4u}) closure.add(n);
  closure.run();
  ids used;
  const std::uint32_t two = 2;
  closure.explain(&two, &two + 1, [&](std::uint32_t m) { used.push_back(m); });
  EXPECT_EQ(used, ids{0});
  EXPECT_EQ(closure.reason(1), 0u);
  EXPECT_EQ(closure.reason(0), kNone);
}

}  // namespace
