// The ordinary closure of the whole list: its facts on small problems, and
// each question of a probe against the closure by definition.
#include "list_closure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "normal_forms.h"
#include "ordinary_model.h"
#include "test_util.h"

namespace {

using ids = std::vector<std::uint32_t>;

TEST(ListClosure, FactsOfTheList) {
  // ->E first; E and A give B; B,O->C through O, a name of no schema;
  // A->A gives nothing.
  const compact_problem p =
      added({{"A,B,C,E"}, {"->E", "E,A->B", "B->O", "B,O->C", "A->A"}});
  const list_closure c(p);
  auto id = [&](const char* name) { return p.names.find(name); };
  EXPECT_TRUE(c.always(id("E")));
  EXPECT_FALSE(c.always(id("A")));
  EXPECT_EQ(c.rank(id("E")), list_closure::kAlways);
  // The groups leave E out: E,A->B is A->B.
  ASSERT_EQ(c.groups().size(), 3u);
  EXPECT_EQ(c.groups().left_size(group_id(0)), 1u);
  EXPECT_FALSE(c.derivable(id("A")));
  EXPECT_TRUE(c.derivable(id("C")));
  EXPECT_TRUE(c.derivable(id("E")));
  EXPECT_EQ(c.producers_end(id("O")) - c.producers_begin(id("O")), 1);
  // Sinks first: A reaches B, B reaches O and C, O reaches C.
  EXPECT_GT(c.rank(id("A")), c.rank(id("B")));
  EXPECT_GT(c.rank(id("B")), c.rank(id("O")));
  EXPECT_GT(c.rank(id("O")), c.rank(id("C")));
  EXPECT_EQ(c.ranked_within(c.rank(id("C")), c.rank(id("B"))), 3u);
}

// A problem over n0, n1, ...: the first `inside` names in schemas.
Tokens random_problem(std::mt19937& random, std::uint32_t names,
                      std::uint32_t inside) {
  auto name = [](std::uint32_t k) { return "n" + std::to_string(k); };
  auto below = [&](std::uint32_t n) {
    return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(random);
  };
  Tokens t;
  std::string all;
  for (std::uint32_t k = 0; k < inside; ++k) all += (k ? "," : "") + name(k);
  t.schemas.push_back(all);
  for (std::uint32_t d = below(10); d > 0; --d) {
    std::string token;
    for (std::uint32_t k = below(8) == 0 ? 0 : 1 + below(3); k > 0; --k)
      token += name(below(names)) + ",";
    token += "->";
    for (std::uint32_t k = 1 + below(3); k > 0; --k)
      token += name(below(names)) + ",";
    t.dependencies.push_back(token);
  }
  return t;
}

TEST(ListClosure, ProbesAgainstTheClosureByDefinition) {
  // Each with every shortcut on and each off, with no budget (the tables,
  // and the tests backwards) and with one too large to pass (the closure
  // forwards).
  std::mt19937 random(3);
  std::uint32_t closed_off = 0;
  std::uint64_t looked_up = 0;
  struct variant {
    search_options options;
    bool budget;
  };
  std::vector<variant> variants;
  for (const search_options& o : ordinary_model::every_search_options()) {
    variants.push_back({o, false});
    variants.push_back({o, true});
  }
  for (int round = 0; round < 3000 * static_cast<int>(variants.size());
       ++round) {
    const variant& v = variants[round % variants.size()];
    const std::uint32_t inside = 1 + round / variants.size() % 8;
    const Tokens t =
        random_problem(random, inside + round / variants.size() % 4, inside);
    const compact_problem p = added(t);
    const list_closure c(p);
    closure_probe probe(c, v.options);
    const ids r = ordinary_model::in_byte_order(
        p, ids(p.schemas.first(0), p.schemas.last(0)));
    const ordinary_model::subsets s(p, r);
    work_budget budget =
        v.budget ? work_budget(std::uint64_t{1} << 40, std::uint64_t{1} << 40)
                 : work_budget();
    probe.set_target(r.data(), r.data() + r.size(), budget);
    // The groups inside R, for closed_off.
    std::vector<char> in_r(p.names.size(), 0);
    for (std::uint32_t n : r) in_r[n] = 1;
    const bool off = probe.closed_off();
    closed_off += off;
    for (std::uint32_t x = 0; x <= s.all(); ++x) {
      const ids members = ordinary_model::members(x);
      ASSERT_EQ(probe.holds_all(members), s.superkey(x)) << show(t);
      ids gained;
      const bool whole = probe.part(members, gained);
      ASSERT_EQ(whole, s.superkey(x)) << show(t);
      ids want;
      for (std::uint32_t k = 0; k < r.size(); ++k)
        if ((s.closed[x] >> k & 1) && !(x >> k & 1) && !c.always(r[k]))
          want.push_back(k);
      ASSERT_EQ(gained, want) << show(t) << " x " << x;
      std::vector<char> marks(r.size(), 0);
      for (std::uint32_t k : members) marks[k] = 1;
      for (std::uint32_t k : members)
        ASSERT_EQ(probe.derives_from_rest(marks, k),
                  (s.closed[x & ~(1u << k)] >> k & 1) != 0)
            << show(t) << " x " << x << " name " << k;
      if (!off) continue;
      // Closed off: the groups whose left names lie in R give R's part.
      std::vector<char> in(p.names.size(), 0);
      for (std::uint32_t k : members) in[r[k]] = 1;
      for (bool changed = true; changed;) {
        changed = false;
        for (std::uint32_t g = 0; g < c.groups().size(); ++g) {
          const group_id id(g);
          bool ready = true;
          for (const std::uint32_t* l = c.groups().left_begin(id);
               l != c.groups().left_end(id); ++l)
            ready = ready && in_r[*l] && in[*l];
          if (!ready) continue;
          for (const std::uint32_t* y = c.groups().right_begin(id);
               y != c.groups().right_end(id); ++y)
            if (in_r[*y] && !in[*y]) {
              in[*y] = 1;
              changed = true;
            }
        }
      }
      for (std::uint32_t k = 0; k < r.size(); ++k) {
        if (c.always(r[k])) continue;
        ASSERT_EQ(in[r[k]] != 0, (s.closed[x] >> k & 1) != 0) << show(t);
      }
    }
    if (v.budget || !v.options.on(kClosureTable))
      ASSERT_EQ(probe.stats().looked_up, 0u);
    else
      looked_up += probe.stats().looked_up;
  }
  EXPECT_GT(closed_off, 100u * variants.size());
  EXPECT_LT(closed_off, 2900u * variants.size());
  EXPECT_GT(looked_up, 10000u);
}

TEST(ListClosure, InnerGroupsAndExactCoverByDefinition) {
  // The left sides whose names all lie in R, found through the trie of
  // left sides, and the groups of those that give a name of R; whether a name
  // of R leads to a group that gives a name outside R and E ranked at least as
  // a derivable name of R: each against a walk over every group, for R each
  // subset of the names in turn, on one probe (what it keeps across sets must
  // not leak from one to the next).
  std::mt19937 random(11);
  for (int round = 0; round < 400; ++round) {
    const std::uint32_t names = 2 + round % 7;
    const Tokens t = random_problem(random, names, names);
    const compact_problem p = added(t);
    const list_closure c(p);
    closure_probe probe(c);
    const dependency_groups& groups = c.groups();
    work_budget budget;
    for (std::uint32_t x = 1; x < (1u << p.names.size()); ++x) {
      ids r;
      for (std::uint32_t n = 0; n < p.names.size(); ++n)
        if (x >> n & 1) r.push_back(n);
      probe.set_target(r.data(), r.data() + r.size(), budget);
      std::vector<group_id> want;
      std::set<ids> want_sides;
      std::uint64_t want_places = 0;
      bool exact = true;
      std::uint32_t low = kNone;
      for (std::uint32_t n : r)
        if (c.derivable(n) && !c.always(n)) low = std::min(low, c.rank(n));
      for (std::uint32_t g = 0; g < groups.size(); ++g) {
        const group_id id(g);
        bool all = true, any = false;
        for (const std::uint32_t* l = groups.left_begin(id);
             l != groups.left_end(id); ++l) {
          all = all && (x >> *l & 1);
          any = any || (x >> *l & 1);
        }
        bool gives = false;
        for (const std::uint32_t* y = groups.right_begin(id);
             y != groups.right_end(id); ++y)
          gives = gives || (x >> *y & 1);
        if (all && gives) want.push_back(id);
        if (all) {
          ids side(groups.left_begin(id), groups.left_end(id));
          std::sort(side.begin(), side.end());
          want_sides.insert(side);
          want_places += groups.left_size(id) + groups.right_size(id);
        }
        if (!any) continue;
        for (const std::uint32_t* y = groups.right_begin(id);
             y != groups.right_end(id); ++y)
          if (!(x >> *y & 1) && !c.always(*y) && c.rank(*y) >= low)
            exact = false;
      }
      const std::string shown = show(t) + " R " + std::to_string(x);
      ASSERT_EQ(probe.inner_givers(), want) << shown;
      std::set<ids> sides;
      for (std::uint32_t v : probe.inner_sides()) {
        ids side;
        for (const std::uint32_t* g = c.side_groups_begin(v);
             g != c.side_groups_end(v); ++g) {
          ids left(groups.left_begin(group_id(*g)),
                   groups.left_end(group_id(*g)));
          std::sort(left.begin(), left.end());
          if (g != c.side_groups_begin(v)) {
            ASSERT_EQ(left, side) << shown;
          }
          side = left;
        }
        sides.insert(side);
      }
      ASSERT_EQ(sides, want_sides) << shown;
      ASSERT_EQ(probe.inner_places(), want_places) << shown;
      ASSERT_EQ(probe.cover_exact(), exact || probe.closed_off()) << shown;
    }
  }
}

TEST(ListClosure, ProbesAlongAChainTakeLittleWork) {
  // a0->a1->...: the closure of a_i asked about a_i,a_(i+1) stops at once,
  // and that of a_(i+1) is told by the ranks alone.
  Tokens t;
  const int n = 5000;
  for (int i = 0; i < n; ++i) {
    t.schemas.push_back("a" + std::to_string(i) + ",a" + std::to_string(i + 1));
    t.dependencies.push_back("a" + std::to_string(i) + "->a" +
                             std::to_string(i + 1));
  }
  const compact_problem p = added(t);
  const list_closure c(p);
  closure_probe probe(c);
  work_budget budget;
  for (std::uint32_t s = 0; s < p.schema_count(); ++s) {
    probe.set_target(p.schemas.first(s), p.schemas.last(s), budget);
    ASSERT_TRUE(probe.holds_all({0}));
    ASSERT_FALSE(probe.holds_all({1}));
    std::vector<char> both = {1, 1};
    ASSERT_TRUE(probe.derives_from_rest(both, 1));
    ASSERT_FALSE(probe.derives_from_rest(both, 0));
  }
  EXPECT_LT(budget.used(), 40u * n);
}

TEST(ListClosure, MakingTheUniverseMinimalTakesLittleWork) {
  // The universe whose key -r adds, each name dropped in byte order when
  // the rest gives it: a_i <-> b_i, where every b_i must be shown not to
  // follow once a_i is gone; and the chain c00000 -> c00001 -> ..., where
  // c_i is given by c_(i-1), dropped just before it. Each test is a step
  // or two, never a closure of the whole universe; without
  // dropped_names_given, each name of the chain is walked back to c00000.
  struct Case {
    const char* shape;
    search_options options;
    std::uint32_t kept;
    bool little;
  } cases[] = {
      {"pairs", {}, 5000, true},
      {"chain", {}, 1, true},
      {"chain", search_options{}.without(kDroppedNamesGiven), 1, false},
  };
  const int n = 5000;
  auto c_name = [](int i) {
    std::string digits = std::to_string(i);
    return "c" + std::string(5 - digits.size(), '0') + digits;
  };
  for (const Case& k : cases) {
    Tokens t;
    const std::string shape = k.shape;
    for (int i = 0; i < n; ++i) {
      const std::string x = shape == "pairs" ? "a" + std::to_string(i)
                                             : c_name(i),
                        y = shape == "pairs" ? "b" + std::to_string(i)
                                             : c_name(i + 1);
      t.schemas.push_back(x + "," + y);
      t.dependencies.push_back(x + "->" + y);
      if (shape == "pairs") t.dependencies.push_back(y + "->" + x);
    }
    const compact_problem p = added(t);
    const list_closure c(p);
    closure_probe probe(c, k.options);
    const ids universe = ordinary_model::in_byte_order(p, p.schemas.items);
    work_budget budget;
    probe.set_target(universe.data(), universe.data() + universe.size(),
                     budget);
    ids rest(universe.size());
    for (std::uint32_t i = 0; i < rest.size(); ++i) rest[i] = i;
    ASSERT_TRUE(probe.make_minimal(rest)) << k.shape;
    EXPECT_EQ(rest.size(), k.kept) << k.shape;
    if (k.little)
      EXPECT_LT(budget.used(), 40u * universe.size()) << k.shape;
    else
      EXPECT_GT(budget.used(), std::uint64_t{n} * n / 4) << k.shape;
  }
}

// The answers of -n's searches, schema by schema on one probe (a
// closure's work may depend on those before it), each with a budget of
// `limit` when `only` is negative or the schema's number, else one it
// does not pass; and the work each spent.
struct search_lines {
  std::vector<std::string> answers;
  std::vector<std::uint64_t> used;
  std::uint64_t deferred = 0;
};

search_lines lines_of(const compact_problem& p, const list_closure& c,
                      search_options o, std::uint64_t limit, int only) {
  search_lines out;
  closure_probe probe(c, o);
  normal_form_finder finder(c, o);
  for (std::uint32_t s = 0; s < p.schema_count(); ++s) {
    const ids r = ordinary_model::in_byte_order(
        p, ids(p.schemas.first(s), p.schemas.last(s)));
    const bool limited = only < 0 || static_cast<std::uint32_t>(only) == s;
    work_budget budget(limited ? limit : std::uint64_t{1} << 40,
                       std::uint64_t{1} << 40);
    probe.set_target(r.data(), r.data() + r.size(), budget);
    schema_answer a;
    std::string shown = "over";
    if (finder.find(probe, a)) {
      shown.clear();
      for (const ids& key : a.keys) {
        shown += " {";
        for (std::uint32_t k : key) shown += std::to_string(k) + ",";
        shown += "}";
      }
      shown += " " + std::to_string(static_cast<int>(a.form)) + " " +
               std::to_string(a.witness_right);
    }
    out.answers.push_back(shown);
    out.used.push_back(budget.used());
  }
  out.deferred = probe.stats().deferred;
  return out;
}

// With unit_components and without, the same answers and work; and each
// line with a limit just below and at its work passes it, or not, as
// without. Returns the closures deferred.
std::uint64_t same_lines_without_units(const Tokens& t) {
  const compact_problem p = added(t);
  const list_closure c(p);
  const search_options off = search_options{}.without(kUnitComponents);
  const std::uint64_t large = std::uint64_t{1} << 40;
  const search_lines with = lines_of(p, c, {}, large, -1);
  const search_lines without = lines_of(p, c, off, large, -1);
  EXPECT_EQ(with.answers, without.answers) << show(t);
  EXPECT_EQ(with.used, without.used) << show(t);
  EXPECT_EQ(without.deferred, 0u);
  for (std::uint32_t s = 0; s < p.schema_count(); ++s)
    for (std::uint64_t limit : {without.used[s] - 1, without.used[s]})
      EXPECT_EQ(lines_of(p, c, {}, limit, static_cast<int>(s)).answers,
                lines_of(p, c, off, limit, static_cast<int>(s)).answers)
          << show(t) << " schema " << s;
  return with.deferred;
}

TEST(ListClosure, UnitComponentsSpendWhatTheClosuresWould) {
  // unit_components: closures above every group of more than one left
  // name told from the components (a walk back, the closure of one name),
  // their work computed only when the budget needs it. Random problems of
  // mostly one-name left sides, cycles and names joined, and two shapes
  // whose walks back are long: a cycle, and a chain into a wide group.
  std::mt19937 random(5);
  auto below = [&](std::uint32_t n) {
    return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(random);
  };
  auto name = [](const char* base, std::uint32_t k) {
    return base + std::to_string(k);
  };
  std::uint64_t deferred = 0;
  for (int round = 0; round < 300; ++round) {
    const std::uint32_t names = 17 + below(8);
    Tokens t;
    for (std::uint32_t s = 0; s < 6; ++s) {
      std::string schema;
      for (std::uint32_t k = 0; k < 2 + below(5); ++k)
        schema += (k ? "," : "") + name("n", below(names));
      t.schemas.push_back(schema);
    }
    std::string all;
    for (std::uint32_t k = 0; k < names; ++k)
      all += (k ? "," : "") + name("n", k);
    t.schemas.push_back(all);
    for (std::uint32_t d = 0; d < 10 + below(30); ++d) {
      std::string token;
      for (std::uint32_t k = below(5) == 0 ? 2 : 1; k > 0; --k)
        token += name("n", below(names)) + ",";
      t.dependencies.push_back(token + "->" + name("n", below(names)));
    }
    deferred += same_lines_without_units(t);
    if (HasFailure()) return;
  }
  EXPECT_GT(deferred, 500u);
  // c0 -> c1 -> ... -> c400 -> q0,...,q9 with the schemas {c0, q_i}; and
  // the cycle a0 <- a1 <- ... <- a400 <- a0 with the schemas {a_i, a_i+1}.
  Tokens chain, cycle;
  std::string wide;
  for (std::uint32_t k = 0; k < 400; ++k) {
    chain.dependencies.push_back(name("c", k) + "->" + name("c", k + 1));
    cycle.dependencies.push_back(name("a", k + 1) + "->" + name("a", k));
    cycle.schemas.push_back(name("a", k) + "," + name("a", k + 1));
  }
  cycle.dependencies.push_back("a0->a400");
  for (std::uint32_t k = 0; k < 10; ++k) {
    wide += (k ? "," : "") + name("q", k);
    chain.schemas.push_back("c0," + name("q", k));
  }
  chain.dependencies.push_back("c400->" + wide);
  for (const Tokens* t : {&chain, &cycle})
    EXPECT_GT(same_lines_without_units(*t), 10u);
}

TEST(ListClosure, BudgetCountsWorkAndHeldIds) {
  work_budget budget(10, 5);
  budget.spend(10);
  EXPECT_FALSE(budget.exhausted());
  budget.hold(6);
  EXPECT_TRUE(budget.exhausted());
  budget.release(6);
  budget.spend(1);
  EXPECT_TRUE(budget.exhausted());
  EXPECT_EQ(budget.used(), 11u);
}

}  // namespace
