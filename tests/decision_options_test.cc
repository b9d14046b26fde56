// What each shortcut saves: on a problem made for it, the decision with the
// shortcut switched off gives the same answers and does more of the work
// the shortcut is for. (That the answers are the same everywhere, with each
// shortcut off, is the differential test's.)
#include "decision_options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "dependency.h"
#include "lossless.h"
#include "test_util.h"

namespace {

struct answers {
  std::vector<bool> preserved;
  ordinary_decider::statistics ordinary;
  counting_decider::statistics counting;
};

// Every dependency tested, Z kept as for a list of the lost ones, in list
// order; or, when only the verdict is asked, in the plain run's order.
answers decide(const std::string& text, decision_options options, bool keep_z) {
  const compact_problem p = added(split_tokens(text));
  preservation_test test(p, options);
  test.keep_z(keep_z);
  answers a;
  a.preserved.assign(p.dependency_count(), false);
  std::vector<std::uint32_t> order(p.dependency_count());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  if (!keep_z) order = test.order();
  for (std::uint32_t i : order) a.preserved[i] = test.preserves(i);
  a.ordinary = test.ordinary_stats();
  a.counting = test.counting_stats();
  return a;
}

using measure = std::uint64_t (*)(const answers&);
std::uint64_t visits(const answers& a) { return a.ordinary.visits; }
std::uint64_t closures(const answers& a) { return a.ordinary.closures; }
std::uint64_t ordinary_work(const answers& a) {
  return a.ordinary.work + a.ordinary.visits + a.ordinary.closures;
}
std::uint64_t sure_groups(const answers& a) { return a.ordinary.sure_groups; }
std::uint64_t sure_search(const answers& a) { return a.ordinary.sure_search; }
std::uint64_t counting_tests(const answers& a) { return a.counting.tests; }
std::uint64_t counting_visits(const answers& a) { return a.counting.visits; }
std::uint64_t counting_closures(const answers& a) {
  return a.counting.closures;
}
std::uint64_t counting_work(const answers& a) { return a.counting.work; }

// Ten columns with every dependency x,y->z among them (45 groups, none
// implied by the others), and the lost G->Q whose Z is all of them: its
// closure counts through every group, or takes a few words a round.
std::string many_groups() {
  std::string text = "A,B,C,D,E,F,H,I,J,K\nA,G\nQ,R\n\nG->A\nA->B\nR->Q\n";
  const std::string names = "ABCDEFHIJK";
  for (char x : names)
    for (char y : names)
      for (char z : names)
        if (x < y && z != x && z != y)
          text += std::string{x, ',', y, '-', '>', z, '\n'};
  return text + "G->Q\n";
}
const std::string kManyGroups = many_groups();

// The chain a_k->a_(k+1) of 200 links over the schemas a_k,a_(k+1), and
// a_i->a200 for every i: taken sinks first, a test that walked far is kept,
// and the next one up finds it a link away.
std::string long_chain() {
  auto a = [](int k) { return "a" + std::to_string(k); };
  std::string schemas, dependencies;
  for (int k = 0; k < 200; ++k) {
    schemas += a(k) + "," + a(k + 1) + "\n";
    dependencies += a(k) + "->" + a(k + 1) + "\n";
  }
  for (int i = 0; i + 1 < 200; ++i) dependencies += a(i) + "->a200\n";
  return schemas + "\n" + dependencies;
}
const std::string kLongChain = long_chain();

// The relay of the schemas p_i,g_i and p_i,g_(i+1) with p_i->g_i,
// g_i->g_(i+1) and g_(i+1)->p_i: one component, so every visit after the
// first finds its closure known, and each test of g_i->g_(i+1) is settled
// by two visits while the sure steps g_i->p_(i-1)->g_(i-1)->... lead away.
std::string relay() {
  auto g = [](int k) { return "g" + std::to_string(k); };
  auto p = [](int k) { return "p" + std::to_string(k); };
  std::string schemas, dependencies;
  for (int i = 0; i < 12; ++i) {
    schemas += p(i) + "," + g(i) + "\n" + p(i) + "," + g(i + 1) + "\n";
    dependencies += p(i) + "->" + g(i) + "\n" + g(i) + "->" + g(i + 1) + "\n" +
                    g(i + 1) + "->" + p(i) + "\n";
  }
  return schemas + "\n" + dependencies;
}
const std::string kRelay = relay();

// A 3NF synthesis in small: 200 random schemas of five of the twelve
// columns, each column in about 80 of them; a dependency for every set of
// two, three or four columns, to one more; and the lost x0->Q. The schemas
// holding each of the 781 left sides are found among the 80 of a column,
// or by a pass over the trie of left sides for each schema.
std::string many_schemas() {
  std::uint64_t state = 20261222;
  auto below = [&state](int n) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<int>(state % static_cast<std::uint64_t>(n));
  };
  auto x = [](int i) { return "x" + std::to_string(i); };
  std::string text;
  for (int s = 0; s < 200; ++s) {
    int mask = 0;
    while (__builtin_popcount(mask) < 5) mask |= 1 << below(12);
    std::string schema;
    for (int c = 0; c < 12; ++c)
      if (mask >> c & 1) schema += (schema.empty() ? "" : ",") + x(c);
    text += schema + "\n";
  }
  text += "Q\n\n";
  for (int mask = 0; mask < 1 << 12; ++mask) {
    const int size = __builtin_popcount(mask);
    if (size < 2 || size > 4) continue;
    std::string left;
    int right = mask % 12;
    while (mask >> right & 1) right = (right + 1) % 12;
    for (int c = 0; c < 12; ++c)
      if (mask >> c & 1) left += (left.empty() ? "" : ",") + x(c);
    text += left + "->" + x(right) + "\n";
  }
  return text + "x0->Q\n";
}
const std::string kManySchemas = many_schemas();

// Two schemas of the names a0,...,a30, one with g and one with f; a0,f,g->
// a30, a_i,g->h_i (i even) and a_i,f->h_i (i odd), h_i->a_(i+1): the test
// of a0,f,g->a30 visits the two schemas in turn, one name gained each time.
std::string alternating() {
  std::string as, text;
  for (int i = 0; i <= 30; ++i) as += "a" + std::to_string(i) + ",";
  text = as + "g\n" + as + "f\n";
  for (int i = 0; i < 30; ++i) text += (i ? ",h" : "h") + std::to_string(i);
  text += "\n\na0,f,g->a30\n";
  for (int i = 0; i < 30; ++i) {
    const std::string a = "a" + std::to_string(i), h = "h" + std::to_string(i);
    text += a + (i % 2 == 0 ? ",g->" : ",f->") + h + "\n" + h + "->a" +
            std::to_string(i + 1) + "\n";
  }
  return text;
}
const std::string kAlternating = alternating();

// The name h in the 80 schemas h,x_i,y_i, with y_i->x_i; the schemas
// k_j,h and w_j,z, k_j->h and z->w_j, and the lost k_j->w_j for j < 5:
// each test comes to h, and only the first goes through h's schemas.
std::string hub() {
  std::string schemas, dependencies, lost;
  for (int i = 0; i < 80; ++i) {
    const std::string x = "x" + std::to_string(i), y = "y" + std::to_string(i);
    schemas += "h," + x + "," + y + "\n";
    dependencies += y + "->" + x + "\n";
  }
  for (int j = 0; j < 5; ++j) {
    const std::string k = "k" + std::to_string(j), w = "w" + std::to_string(j);
    schemas += k + ",h\n" + w + ",z\n";
    dependencies += k + "->h\nz->" + w + "\n";
    lost += k + "->" + w + "\n";
  }
  return schemas + "\n" + dependencies + lost;
}
const std::string kHub = hub();

struct saving {
  shortcut off;
  const char* what;  // the work it saves
  measure work;
  // Shortcuts off in both runs: the counting decider's are seen only where
  // it decides every test.
  std::uint32_t also_off;
  const char* problem;
  bool keep_z = true;
};

const saving kSavings[] = {
    // The ordinary decider.
    {kEmbeddedDependency, "closures", ordinary_work, 0,
     "A,B,C\n\nA,B->C\nA->B"},
    // Only for the verdict: a list of the lost ones needs Z whole.
    {kUnreachableName, "closures", ordinary_work, 0, "A,B\n\nA->B\nA->N",
     false},
    {kSureClosure, "visits", visits, 0,
     "A,B\nB,C\nC,D\n\nA->B\nB->C\nC->D\nA->D"},
    // A,B->C follows from A->B and B->C; C,D->E lost, so that the sure
    // steps are built.
    {kReducedCover, "sure steps", sure_groups, 0,
     "A,B,C\nE\n\nA->B\nB->C\nA,B->C\nC->E"},
    // Each test of a0,T->a3 would walk the chain of the x names through
    // every a schema; the first one learns a_i->a_(i+1).
    {kLearnedGains, "closures", closures, 0,
     "x1,x2,x3\na0,a1,t0,t1\na1,a2,t0,t1\na2,a3,t0,t1\n\n"
     "a0,t0->a3\na0,t1->a3\na0,t0,t1->a3\na0->x1\na1->x1\na2->x1\n"
     "x1->x2\nx2->x3\nx3,a0->a1\nx3,a1->a2\nx3,a2->a3"},
    // The lost tests from A all visit B,C,E with {B, C}.
    {kKeptClosures, "closures", closures, 0,
     "A,B\nB,C,E\nD,F\n\nA->B\nB->C\nC,F->E\nA->D\nA,B->D\nB,C->D"},
    {kKnownClosuresFirst, "sure closure work", ordinary_work, 0,
     kRelay.c_str()},
    // The visits of the cycle with {a0}, {a1}, {a2} find one closure.
    {kEquivalentNames, "closures", closures, 0,
     "a0,a1\na1,a2\na2,a3\n\na1->a0\na2->a1\na3->a2\na0->a3"},
    {kEarlyVerdict, "closure work", ordinary_work, 0,
     "A,B\nB,C\nC,D\nD,E\n\nA->B\nB->C\nC->D\nD->E\nA->C"},
    // Z holds the chain whole: none of its schemas is visited for A->Q.
    {kIdleSchemas, "visits", visits, 0,
     "A,B\nB,C\nC,D\nQ\n\nA->B\nB->C\nC->D\nA->Q"},
    {kWordClosures, "closure steps", ordinary_work, 0, kManyGroups.c_str()},
    {kLearnedTests, "closure work", ordinary_work, 0, kLongChain.c_str(),
     false},
    // The plain run takes A->E after A->D, going on from its Z.
    {kGroupedTests, "closure work", ordinary_work, 0,
     "A,B\nB,C\nC,D\nD,E\n\nA->B\nB->C\nC->D\nD->E\nA->D\nB->A\nA->E", false},
    // A->D goes on from the Z of A->C.
    {kSameLeftSide, "closure work", ordinary_work, 0,
     "A,B\nB,C\nC,D\nD,E\n\nA->B\nB->C\nC->D\nD->E\nA->D\nA->E"},
    // The dispatch: the shared key text of A->B,C, and A->BC is ready in no
    // closure of the lost test of E->G.
    {kLocalQuirks, "tests by the counting rules", counting_tests, 0,
     "A,B,C,BC\nE,F\nG\n\nA->B,C,\nA->BC\nF->G\nE->G"},
    // The counting decider, deciding every test of a problem with a quirk.
    {kChangedSchemas, "visits", counting_visits, kLocalQuirks,
     "A,B\nB,C\nC,D\nD,E\n\nA->B\nB->C\nC->D\nD->E\nA->E\nA->Q,R,\nA->QR"},
    // Closures long enough to keep: the lost tests of A->D and A,B->D both
    // visit A,B,C with {A, B, C} and C,D with {C}.
    {kKeptParts, "closures", counting_closures, kLocalQuirks,
     "A,B,C\nC,D\n\nA->B\nB->C\nC->X1\nX1->X2\nX2->X3\nX3->X4\nX4->X5\n"
     "X5->X6\nX6->X7\nX7->X8\nX8->X9\nX9->X10\nX10->X11\nX11->X12\n"
     "X12->X13\nX13->X14\nX14->X15\nA->B,C,\nA->BC\nA->D\nA,B->D"},
    {kEmptyClosureOnce, "closures", counting_closures, kLocalQuirks,
     "A,B\nC,D\n\n->A\nA->B\nC->D\nC->A\nA->Q,R,\nA->QR"},
    {kRepeatLists, "count-downs", counting_work, kLocalQuirks,
     "y,z\n\n->y,y,y,y,y,y\ny,y,y,y,y,y->z"},
    // The visit of a0,a1 with {a0} stops at a1, not at the chain's end.
    {kWholePart, "count-downs", counting_work, kLocalQuirks,
     "a0,a1\na1,a2\na2,a3\na3,a4\n\na0->a1\na1->a2\na2->a3\na3->a4\n"
     "a0->a1,\na0->a4\nA->Q,R,\nA->QR"},
    {kSchemaTrie, "schemas looked at for the sure steps", sure_search, 0,
     kManySchemas.c_str()},
    {kOpenVisits, "closures", closures, 0, kAlternating.c_str(), false},
    {kClosedSets, "visits", visits, 0, kHub.c_str()},
    // Every test of A->C puts E1 to E4 into Z without it.
    {kEmptyClosureHeld, "closure work", ordinary_work, 0,
     "A,B\nB,C\nE1,E2,E3,E4\n\n->E1\n->E2\n->E3\n->E4\nA->B\nB->C\nA->C\n"
     "B->A,C\nC->E1\nA,E2->C"},
    {kLazyCounters, "counters", counting_work, kLocalQuirks,
     "A,B\nC,D\nE,F\nG,H\n\nC->D\nE->F\nG->H\nD,F,H->C\nA->B\nA->Q,R,\nA->QR"},
};

// The shortcuts of the lossless-join test (lossless.h), by the rows the
// chase looks up.
struct chase_saving {
  shortcut off;
  const char* problem;
  std::uint32_t also_off = 0;  // switched off in both runs
};

const chase_saving kChaseSavings[] = {
    // The distinguished steps alone make k,g0 whole, though no step of it
    // lies inside one schema.
    {kDistinguishedWords, "k,g0\np,g0\np,g1\n\np->g0\ng0->g1\ng1->p",
     kProjectedClosure},
    // So do the schemas' steps from k,g0, with no row looked up, where
    // the chase cell by cell looks rows up.
    {kProjectedClosure, "k,g0\np,g0\np,g1\n\np->g0\ng0->g1\ng1->p",
     kDistinguishedWords},
    // Only w,q,y holds q, and its closure does not hold g0,g1: no row holds
    // k, w and every name that never spreads, so no chase is needed.
    {kHolderClosures,
     "k,g0,w\np,g0\np,g1\nw,q,y\n\np->g0\ng0->g1\ng1->p\ng0,g1->q\nq->y"},
};

TEST(DecisionOptions, EachShortcutSavesWhatItIsFor) {
  std::set<std::uint32_t> shown;
  for (const chase_saving& s : kChaseSavings) {
    const compact_problem p = added(split_tokens(s.problem));
    const decision_options with = decision_options{}.without(s.also_off);
    lossless_test fast(p, with), slow(p, with.without(s.off));
    std::string name;
    for (const shortcut_name& n : kShortcutNames)
      if (n.bit == s.off) name = n.name;
    EXPECT_EQ(fast.decide(false), slow.decide(false)) << name;
    EXPECT_LT(fast.stats().probes, slow.stats().probes) << name;
    shown.insert(s.off);
  }
  for (const saving& s : kSavings) {
    const decision_options with = decision_options{}.without(s.also_off);
    const decision_options without = with.without(s.off);
    const answers fast = decide(s.problem, with, s.keep_z);
    const answers slow = decide(s.problem, without, s.keep_z);
    std::string name;
    for (const shortcut_name& n : kShortcutNames)
      if (n.bit == s.off) name = n.name;
    EXPECT_EQ(fast.preserved, slow.preserved) << name;
    EXPECT_LT(s.work(fast), s.work(slow)) << name << ": " << s.what;
    shown.insert(s.off);
  }
  // Every shortcut is shown here.
  for (const shortcut_name& n : kShortcutNames)
    EXPECT_EQ(shown.count(n.bit), 1u) << n.name;
}

TEST(DecisionOptions, NamesAreDistinctBits) {
  std::uint32_t all = 0;
  std::set<std::string> names;
  for (const shortcut_name& n : kShortcutNames) {
    EXPECT_EQ(n.bit & (n.bit - 1), 0u) << n.name;
    EXPECT_EQ(all & n.bit, 0u) << n.name;
    all |= n.bit;
    names.insert(n.name);
  }
  EXPECT_EQ(all, kAllShortcuts);
  EXPECT_EQ(names.size(), static_cast<std::size_t>(kShortcutCount));
}

}  // namespace
