#include "dependency.h"

#include <gtest/gtest.h>

#include "model.h"
#include "test_util.h"

namespace {

using L = attribute_list;

// Every table runs against the fast engine and the step-by-step model.
struct implementation {
  const char* name;
  L (*closure)(const L&, const dependency_list&, L);
  bool (*preserves)(const decomposition&, const dependency_list&);
} const kImplementations[] = {
    {"fast", Linlezar, Fuggorzo},
    {"model", model::Linlezar, model::Fuggorzo},
};

TEST(Linlezar, CountingRules) {
  struct Case {
    const char* what;
    L U;
    dependency_list F;
    L X, want;
  } cases[] = {
      // Plain closures.
      {"chain",
       {"A", "B", "C"},
       {{{"A"}, {"B"}}, {{"B"}, {"C"}}},
       {"A"},
       {"A", "B", "C"}},
      {"nothing fires: X as passed",
       {"A", "B"},
       {{{"B"}, {"A"}}},
       {"A", "A", "Q"},
       {"A", "A", "Q"}},
      {"something fires: normalised",
       {"A", "B"},
       {{{"A"}, {"B"}}},
       {"A", "A", "Q"},
       {"A", "B", "Q"}},
      {"empty left side fires always", {"A", "C"}, {{{}, {"C"}}}, {}, {"C"}},
      // Shared key texts: A,B->C and AB->C wait for A, B and AB together.
      {"shared key waits for every name",
       {"A", "AB", "B"},
       {{{"A", "B"}, {"C"}}, {{"AB"}, {"C"}}},
       {"A", "B"},
       {"A", "B"}},
      {"shared key fires once all are in",
       {"A", "AB", "B"},
       {{{"A", "B"}, {"C"}}, {{"AB"}, {"C"}}},
       {"A", "AB", "B"},
       {"A", "AB", "B", "C"}},
      // A->B,C, and A->BC share A->BC; the countdown queues only the later.
      {"only the record that reaches 0 fires",
       {"A", "Q"},
       {{{"Q"}, {"A"}}, {{"A"}, {"B", "C"}}, {{"A"}, {"BC"}}},
       {"Q"},
       {"A", "BC", "Q"}},
      // Both records of a shared key fire when it starts at 0.
      {"shared key at 0 queues both",
       {"A", "Q"},
       {{{"A"}, {"B", "C"}}, {{"A"}, {"BC"}}},
       {"A"},
       {"A", "B", "BC", "C"}},
      // A right-side name outside every schema is still counted down.
      {"name outside U counts down",
       {"A", "B", "C"},
       {{{"A"}, {"N"}}, {{"N", "B"}, {"C"}}},
       {"A"},
       {"A", "C", "N"}},
      // ... and a counter below 0 never fires.
      {"counter below 0",
       {"A", "B", "C"},
       {{{"A"}, {"N"}}, {{"A"}, {"B"}}, {{"N", "B"}, {"C"}}},
       {"A"},
       {"A", "B", "C", "N"}},
      // A name repeated in the firing right side counts down per repeat.
      {"repeat in right side",
       {"A", "B", "C", "D"},
       {{{"A"}, {"C", "C"}}, {{"B", "C"}, {"D"}}},
       {"A"},
       {"A", "C", "D"}},
      // A left-side name outside every schema never holds its record back.
      {"left name outside U", {"A", "B"}, {{{"N"}, {"B"}}}, {}, {"B"}},
      // The queue is first in, first out: A->N fires before K->N,N, which
      // A->K queued, so N counts N,M->Z down once, not twice, and Z is not
      // gained.
      {"first in, first out",
       {"A", "K", "M", "N"},
       {{{"A"}, {"K"}},
        {{"A"}, {"N"}},
        {{"K"}, {"N", "N"}},
        {{"N", "M"}, {"Z"}}},
       {"A"},
       {"A", "K", "N"}},
      {"doubled N from the start",
       {"A", "K", "M", "N"},
       {{{"A"}, {"N", "N"}}, {{"A"}, {"N"}}, {{"N", "M"}, {"Z"}}},
       {"A"},
       {"A", "N", "Z"}},
  };
  for (const implementation& impl : kImplementations) {
    for (const Case& c : cases) {
      L got = impl.closure(c.U, c.F, c.X);
      EXPECT_EQ(got, c.want)
          << impl.name << ", " << c.what << ": got " << show(got);
    }
  }
}

TEST(Fuggorzo, Decisions) {
  struct Case {
    const char* what;
    decomposition R;
    dependency_list F;
    bool want;
  } cases[] = {
      // The two worked examples.
      {"chain through two schemas",
       {{"A", "B"}, {"B", "C"}},
       {{{"A"}, {"B"}}, {{"B"}, {"C"}}},
       true},
      {"lost dependency",
       {{"A", "C"}, {"B", "C"}},
       {{{"A", "B"}, {"C"}}, {{"C"}, {"B"}}},
       false},
      // Preserved only through a closure across schemas.
      {"across schemas",
       {{"A", "B"}, {"B", "C"}},
       {{{"A"}, {"B"}}, {{"B"}, {"C"}}, {{"A"}, {"C"}}},
       true},
      {"across schemas, a cycle",
       {{"A", "B"}, {"B", "C"}, {"C", "D"}},
       {{{"B"}, {"A"}}, {{"C"}, {"B"}}, {{"D"}, {"C"}}, {{"A"}, {"D"}}},
       true},
      // A second pass: B reaches A,B,D only through C,B, and then A,B->D
      // fires in A,B,D.
      {"second pass",
       {{"A", "B", "D"}, {"C", "B"}},
       {{{"C"}, {"B"}}, {{"A", "B"}, {"D"}}, {{"A", "C"}, {"D"}}},
       true},
      // Empty sides.
      {"empty right side", {{"B"}}, {{{"A"}, {}}}, true},
      {"empty left side, in a schema", {{"A"}, {"C"}}, {{{}, {"C"}}}, true},
      {"empty left side, outside", {{"A"}}, {{{}, {"C"}}}, false},
      // No schema at all.
      {"no schema, trivial", {}, {{{"A", "B"}, {"B"}}}, true},
      {"no schema, not trivial", {}, {{{"A"}, {"B"}}}, false},
      {"right side within left side",
       {{"Q"}},
       {{{"A", "B"}, {"B", "A"}}},
       true},
      // A left-side name outside every schema does not hold back.
      {"left name outside U", {{"A", "B"}}, {{{"N"}, {"B"}}}, true},
      // The first failing dependency decides.
      {"later failure",
       {{"A", "B"}, {"C"}},
       {{{"A"}, {"B"}}, {{"A"}, {"C"}}, {{"B"}, {"A"}}},
       false},
      // The empty problem of an empty file.
      {"empty problem", {{}}, {{{}, {}}}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(Fuggorzo(c.R, c.F), c.want) << c.what;
}

}  // namespace
