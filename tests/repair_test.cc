// What -r adds: random problems against the textbook test over every
// schema and the chase of -l, and the step-by-step definition of each
// addition.
#include "repair.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "lossless.h"
#include "ordinary_model.h"
#include "test_util.h"

namespace {

using ids = std::vector<std::uint32_t>;

Tokens random_problem(std::mt19937& random, std::uint32_t names,
                      std::uint32_t inside) {
  return random_problem(random, names, inside, random_shape{0, 5, 5, 8, 10, 2});
}

// Every shortcut of -n and -r on, and each off in turn; then each shortcut
// of the decision that the test of Z of -r takes off in turn, and all of
// them.
struct variant {
  search_options search;
  decision_options decision;
};

std::vector<variant> every_variant() {
  std::vector<variant> all;
  for (const search_options& o : ordinary_model::every_search_options())
    all.push_back({o, decision_options{}});
  for (const shortcut_name& s : kShortcutNames)
    if ((s.bit & kRepairShortcuts) != 0)
      all.push_back({search_options{}, decision_options{}.without(s.bit)});
  all.push_back({search_options{}, decision_options{0}});
  return all;
}

TEST(Repair, RandomProblemsAgainstTheDefinitions) {
  const std::vector<variant> variants = every_variant();
  std::mt19937 random(11);
  int added_lost = 0, added_key = 0;
  Tokens t;
  for (int round = 0; round < 20000 * static_cast<int>(variants.size());
       ++round) {
    // Each problem with each variant in turn.
    const variant& options = variants[round % variants.size()];
    const int problem = round / static_cast<int>(variants.size());
    if (round % variants.size() == 0)
      t = random_problem(random, 1 + problem % 10 + problem % 3,
                         1 + problem % 10);
    compact_problem p = added(t);
    std::vector<ids> schemas;
    for (std::uint32_t s = 0; s < p.schema_count(); ++s)
      schemas.emplace_back(p.schemas.first(s), p.schemas.last(s));
    const list_closure c(p);
    decomposition_repair repair(c, options.search, options.decision);
    const ids mended = repair.mend();
    ids want_mended;
    for (std::uint32_t i = 0; i < p.dependency_count(); ++i) {
      if (ordinary_model::preserves(p, schemas, i)) continue;
      ids names(p.left.first(i), p.left.last(i));
      names.insert(names.end(), p.right.first(i), p.right.last(i));
      names = ordinary_model::in_byte_order(p, names);
      ASSERT_LT(want_mended.size(), repair.added_count()) << show(t);
      ASSERT_EQ(repair.added(want_mended.size()), names) << show(t);
      want_mended.push_back(i);
      schemas.push_back(names);
      ++added_lost;
    }
    ASSERT_EQ(mended, want_mended) << show(t);
    for (std::uint32_t i = 0; i < p.dependency_count(); ++i)
      ASSERT_TRUE(ordinary_model::preserves(p, schemas, i)) << show(t);
    ids key;
    const bool lossless = repair.lossless(key);
    compact_problem extended = added(t);
    for (std::size_t k = p.schema_count(); k < schemas.size(); ++k) {
      for (std::uint32_t n : schemas[k]) extended.schemas.push(n);
      extended.schemas.close_slice();
    }
    {
      lossless_test chase(extended);
      ASSERT_EQ(chase.decide(false), lossless) << show(t);
    }
    if (lossless) continue;
    ++added_key;
    // The universe less each name, in byte order, that the rest gives.
    ids universe = ordinary_model::in_byte_order(p, extended.schemas.items);
    std::vector<char> rest(p.names.size(), 0);
    for (std::uint32_t n : universe) rest[n] = 1;
    for (std::uint32_t n : universe) {
      rest[n] = 0;
      if (!ordinary_model::closure(p, rest)[n]) rest[n] = 1;
    }
    ids want;
    for (std::uint32_t n : universe)
      if (rest[n]) want.push_back(n);
    ASSERT_EQ(key, want) << show(t);
    for (std::uint32_t n : key) extended.schemas.push(n);
    extended.schemas.close_slice();
    lossless_test chase(extended);
    ASSERT_TRUE(chase.decide(false)) << show(t);
  }
  // Both steps add schemas, often.
  EXPECT_GT(added_lost, 1000 * static_cast<int>(variants.size()));
  EXPECT_GT(added_key, 1000 * static_cast<int>(variants.size()));
}

// Problems of hundreds of schemas over a few names, so that every name
// lies in many of them and the tests take in Z*({n}) of such names
// (closed_sets), some before a schema is added that meets it: the same
// schemas added as by the definitions, with each variant.
TEST(Repair, ManySchemasAgainstTheDefinitions) {
  const std::vector<variant> variants = every_variant();
  std::mt19937 random(12);
  int taken = 0;
  for (int problem = 0; problem < 60; ++problem) {
    const Tokens t =
        random_problem(random, 14, 14, random_shape{500, 200, 3, 30, 20, 3});
    const compact_problem p = added(t);
    std::vector<ids> schemas;
    for (std::uint32_t s = 0; s < p.schema_count(); ++s)
      schemas.emplace_back(p.schemas.first(s), p.schemas.last(s));
    ids want;
    for (std::uint32_t i = 0; i < p.dependency_count(); ++i) {
      if (ordinary_model::preserves(p, schemas, i)) continue;
      ids names(p.left.first(i), p.left.last(i));
      names.insert(names.end(), p.right.first(i), p.right.last(i));
      schemas.push_back(ordinary_model::in_byte_order(p, names));
      want.push_back(i);
    }
    const list_closure c(p);
    for (const variant& options : variants) {
      decomposition_repair repair(c, options.search, options.decision);
      ASSERT_EQ(repair.mend(), want) << show(t);
      for (std::uint32_t k = 0; k < want.size(); ++k)
        ASSERT_EQ(repair.added(k), schemas[p.schema_count() + k]) << show(t);
    }
    decomposition_repair repair(c);
    repair.mend();
    taken += repair.closed_taken() > 0;
  }
  // Many of them take in a name's Z*({n}).
  EXPECT_GT(taken, 20);
}

// h lies in 70 schemas h,x_i, b in b,y; the tests of h->b, k->b and
// k2->b go through them, so that Z*({h}) = {h} is found before the next
// test. Then the schema h,b added for h->b gives b from it: k->b and
// k2->b, through k->h and k2->h, are preserved, Z*({h}) having grown.
TEST(Repair, AnAddedSchemaGrowsAKnownClosedSet) {
  std::string text;
  for (int i = 0; i < 70; ++i) text += "h,x" + std::to_string(i) + "\n";
  text += "k,h\nk2,h\nb,y\n\nh->b\nk->b\nk2->b\nk->h\nk2->h\n";
  const compact_problem p = added(split_tokens(text));
  const list_closure c(p);
  // Without sure steps, which would give b from h->b.
  for (decision_options o :
       {decision_options{}, decision_options{}.without(kSureClosure)}) {
    decomposition_repair repair(c, {}, o);
    EXPECT_EQ(repair.mend(), ids{0}) << o.shortcuts;
  }
}

// Each shortcut of the decision that -r takes, by what it saves: the same
// lost dependencies with it and without it (with also_off off in both), and
// less of the work measured with it.
struct repair_saving {
  shortcut off;
  std::uint32_t also_off;
  const char* what;
  std::uint64_t (*work)(const decomposition_repair&);
  std::string problem;
};

// The schemas h,x_i,y_i for i < n, k_j,h and w_j,z for j < n; y_i->x_i,
// k_j->h, z->w_j, then k_j->w_j for every j.
std::string hub_walk(int n) {
  std::string schemas, dependencies, lost;
  for (int i = 0; i < n; ++i) {
    const std::string x = "x" + std::to_string(i), y = "y" + std::to_string(i);
    const std::string k = "k" + std::to_string(i), w = "w" + std::to_string(i);
    schemas += "h," + x + "," + y + "\n" + k + ",h\n" + w + ",z\n";
    dependencies += y + "->" + x + "\n" + k + "->h\nz->" + w + "\n";
    lost += k + "->" + w + "\n";
  }
  return schemas + "\n" + dependencies + lost;
}

// The schemas a0,...,an,g and a0,...,an,f and h0,...,h(n-1); a0,f,g->an,
// then a_i,g->h_i for even i, a_i,f->h_i for odd i, and h_i->a_(i+1).
std::string alternating(int n) {
  std::string as, hs, steps;
  for (int i = 0; i <= n; ++i) as += "a" + std::to_string(i) + ",";
  for (int i = 0; i < n; ++i) {
    const std::string a = "a" + std::to_string(i), h = "h" + std::to_string(i);
    hs += (i ? "," : "") + h;
    steps += a + (i % 2 == 0 ? ",g->" : ",f->") + h + "\n" + h + "->a" +
             std::to_string(i + 1) + "\n";
  }
  return as + "g\n" + as + "f\n" + hs + "\n\na0,f,g->a" + std::to_string(n) +
         "\n" + steps;
}

std::uint64_t visits(const decomposition_repair& r) { return r.visits(); }
std::uint64_t closure_work(const decomposition_repair& r) { return r.work(); }
// The steps found or learnt, so that fewer means the more: kept negated.
std::uint64_t fewer_steps(const decomposition_repair& r) {
  return ~r.sure_steps();
}
std::uint64_t steps(const decomposition_repair& r) { return r.sure_steps(); }

const repair_saving kRepairSavings[] = {
    // The sure steps a->b and b->c settle a->c without a visit.
    {kSureClosure, kEmbeddedDependency, "visits", visits,
     "a,b\nb,c\n\na->b\nb->c\na->c"},
    // Of a->b, b->c and a->c inside a,b,c the last is left out.
    {kReducedCover, kEmbeddedDependency, "sure steps", steps,
     "a,b,c\n\na->b\nb->c\na->c"},
    // The visit of a,b learns a->b through x, that of b,c b->c through
    // y.
    {kLearnedGains, 0, "sure steps learnt", fewer_steps,
     "a,b\nb,c\n\na->x\nx->b\nb->y\ny->c\na->c"},
    // The test of a->c, through x1 ... x12 to b and y1 ... y12 to c, is
    // learnt as the step a->b,c.
    {kLearnedTests, kLearnedGains, "sure steps learnt", fewer_steps,
     "a,b\nb,c\n\na->x1\nx1->x2\nx2->x3\nx3->x4\nx4->x5\nx5->x6\nx6->x7\n"
     "x7->x8\nx8->x9\nx9->x10\nx10->x11\nx11->x12\nx12->b\nb->y1\ny1->y2\n"
     "y2->y3\ny3->y4\ny4->y5\ny5->y6\ny6->y7\ny7->y8\ny8->y9\ny9->y10\n"
     "y10->y11\ny11->y12\ny12->c\na->c"},
    // The tests of a->b and a->c visit a,b,c with the start set {a}: the
    // second goes on from the first one's closure.
    {kKeptClosures,
     kEmbeddedDependency | kLearnedGains | kLearnedTests | kSureClosure |
         kSameLeftSide,
     "closure work", closure_work,
     "a,b,c\n\na->x1\nx1->x2\nx2->x3\nx3->b\nb->x4\nx4->x5\nx5->c\n"
     "a->b\na->c"},
    // The test of a0->a5 round the cycle visits a_i,a_(i+1) with {a_i}:
    // every start set has the key {a0}, and the closure of the first visit
    // serves the rest.
    {kEquivalentNames, 0, "closure work", closure_work,
     "a0,a1\na1,a2\na2,a3\na3,a4\na4,a5\n\na1->a0\na2->a1\na3->a2\n"
     "a4->a3\na5->a4\na0->a5"},
    // In the test of a0,f,g->a24 the schemas of g and f each gain one name
    // a visit, the other schema next: from the third visit on, each goes
    // on from its open closure.
    {kOpenVisits, kLearnedGains | kLearnedTests | kSureClosure, "closure work",
     closure_work, alternating(24)},
    // Round the cycle, a_i,a_(i+1) is not visited again once Z holds both.
    {kIdleSchemas, 0, "visits", visits,
     "a0,a1\na1,a2\na2,a3\na3,a4\na4,a5\n\na1->a0\na2->a1\na3->a2\n"
     "a4->a3\na5->a4\na0->a5"},
    // Every lost k_j->w_j comes to h, of 80 schemas h,x_i,y_i: after the
    // first three, each takes in Z*({h}) = {h} and visits none of them.
    {kClosedSets, 0, "visits", visits, hub_walk(80)},
    // The test of a->c goes on from the Z of the test of a->b, which holds
    // c.
    {kSameLeftSide, kEarlyVerdict | kEmbeddedDependency, "closure work",
     closure_work, "a,x\nx,b,c\n\na->x\nx->b\nx->c\na->b\na->c"},
    // a,b,c holds the names of a,b->c.
    {kEmbeddedDependency, kSureClosure, "visits", visits, "a,b,c\n\na,b->c"},
    // n lies in no schema: a->n is lost without a visit.
    {kUnreachableName, kIdleSchemas, "visits", visits, "a,b\n\nb->a\na->n"},
    // The test of a->b stops once b is in Z, before the visits of b,c and
    // c,d.
    {kEarlyVerdict, kEmbeddedDependency | kSureClosure, "visits", visits,
     "a,b\nb,c\nc,d\n\nb->c\nc->d\na->b"},
};

TEST(Repair, EachShortcutSavesWhatItIsFor) {
  std::uint32_t shown = 0;
  for (const repair_saving& s : kRepairSavings) {
    std::string name;
    for (const shortcut_name& n : kShortcutNames)
      if (n.bit == s.off) name = n.name;
    const compact_problem p = added(split_tokens(s.problem));
    const list_closure c(p);
    const decision_options with = decision_options{}.without(s.also_off);
    decomposition_repair fast(c, {}, with), slow(c, {}, with.without(s.off));
    EXPECT_EQ(fast.lost(), slow.lost()) << name;
    EXPECT_LT(s.work(fast), s.work(slow)) << name << ": " << s.what;
    shown |= s.off;
  }
  // Every shortcut that -r takes is shown here.
  EXPECT_EQ(shown, kRepairShortcuts);
}

}  // namespace
