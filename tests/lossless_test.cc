// The chase of a decomposition's tableau: published textbook decompositions
// with their answers, and random problems against a plain chase written
// here, tableau for tableau, with every shortcut of the test on and with
// each switched off.
#include "lossless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "problems.h"
#include "test_util.h"

namespace {

// The shortcuts of the lossless-join test.
const shortcut kChaseShortcuts[] = {kDistinguishedWords, kProjectedClosure,
                                    kHolderClosures};

// All shortcuts on, each of the test's switched off in turn, and none.
std::vector<decision_options> configurations() {
  std::vector<decision_options> all{decision_options{}};
  for (shortcut s : kChaseShortcuts)
    all.push_back(decision_options{}.without(s));
  all.push_back(decision_options{0});
  return all;
}

std::string describe(decision_options o) {
  for (const shortcut_name& s : kShortcutNames)
    if (o.shortcuts == (kAllShortcuts & ~s.bit))
      return std::string(" without ") + s.name;
  return o.shortcuts == 0 ? " with no shortcut" : "";
}

std::vector<std::string> chased_tableau(const compact_problem& p,
                                        bool& lossless,
                                        decision_options o = {}) {
  lossless_test test(p, o);
  lossless = test.decide(true);
  std::vector<std::string> lines;
  if (!lossless)
    test.write_tableau([&lines](const std::string& l) { lines.push_back(l); });
  return lines;
}

TEST(LosslessTest, TextbookDecompositions) {
  struct Case {
    Tokens problem;
    bool lossless;
  } cases[] = {
      // J. D. Ullman, Principles of Database and Knowledge-Base Systems,
      // vol. I (1988), section 7.4: R = ABCDE split five ways.
      {{{"A,D", "A,B", "B,E", "C,D,E", "A,E"},
        {"A->C", "B->C", "C->D", "D,E->C", "C,E->A"}},
       true},
      // H. Garcia-Molina, J. D. Ullman, J. Widom, Database Systems: The
      // Complete Book, 2nd ed. (2008), section 3.4: the chase of R(A,B,C,D)
      // split into AD, AC, BCD ...
      {{{"A,D", "A,C", "B,C,D"}, {"A->B", "B->C", "C,D->A"}}, true},
      // ... and of R(A,B,C,D) split into AB, BC, CD under B->AD.
      {{{"A,B", "B,C", "C,D"}, {"B->A,D"}}, false},
      // R. Elmasri, S. B. Navathe, Fundamentals of Database Systems, 7th ed.
      // (2016), section 15.2: EMP_PROJ split into EMP_LOCS and EMP_PROJ1,
      // the split with spurious tuples ...
      {{{"Ename,Plocation", "Ssn,Pnumber,Hours,Pname,Plocation"},
        {"Ssn->Ename", "Pnumber->Pname,Plocation", "Ssn,Pnumber->Hours"}},
       false},
      // ... and into EMP, PROJECT and WORKS_ON.
      {{{"Ssn,Ename", "Pnumber,Pname,Plocation", "Ssn,Pnumber,Hours"},
        {"Ssn->Ename", "Pnumber->Pname,Plocation", "Ssn,Pnumber->Hours"}},
       true},
      // A. Silberschatz, H. F. Korth, S. Sudarshan, Database System
      // Concepts, 6th ed. (2011), exercises 8.1 and 8.2: R(A,B,C,D,E) split
      // on A, which determines A,B,C; and on C, which determines nothing.
      {{{"A,B,C", "A,D,E"}, {"A->B,C", "C,D->E", "B->D", "E->A"}}, true},
      {{{"A,B,C", "C,D,E"}, {"A->B,C", "C,D->E", "B->D", "E->A"}}, false},
  };
  for (const Case& c : cases) {
    bool lossless = false;
    const compact_problem p = added(c.problem);
    chased_tableau(p, lossless);
    EXPECT_EQ(lossless, c.lossless) << show(c.problem);
    lossless_test quick(p);
    EXPECT_EQ(quick.decide(false), c.lossless) << show(c.problem);
  }
}

TEST(LosslessTest, EdgesOfTheUniverse) {
  struct Case {
    Tokens problem;
    bool lossless;
    std::vector<std::string> tableau;  // when lossy
  } cases[] = {
      // No schema: no row, lossy; an empty schema: a row with no cells.
      {{{}, {"A->B"}}, false, {""}},
      {{{""}, {}}, true, {}},
      // A left name outside the universe: never applied.
      {{{"A,B", "A,C"}, {"A,N->B"}},
       false,
       {"A\tB\tC", "a\ta\tb1", "a\tb2\ta"}},
      // Right names outside it are ignored.
      {{{"A,B", "A,C"}, {"A->N,B"}}, true, {}},
      // An empty left side makes every row agree.
      {{{"A,B", "C"}, {"->B"}}, false, {"A\tB\tC", "a\ta\tb1", "b2\ta\ta"}},
      {{{"A,B", "C"}, {"->A"}}, false, {"A\tB\tC", "a\ta\tb1", "a\tb2\ta"}},
      // Rows agree on symbols of their own, then on what those give.
      {{{"A,B", "A,C", "C,D"}, {"A->C", "C->D"}}, true, {}},
      // Names in byte order; cells named by the smallest row.
      {{{"b,a", "b,c", "d"}, {"b->c"}},
       false,
       {"a\tb\tc\td", "a\ta\ta\tb1", "b2\ta\ta\tb2", "b3\tb3\tb3\ta"}},
  };
  for (const Case& c : cases) {
    bool lossless = false;
    std::vector<std::string> tableau =
        chased_tableau(added(c.problem), lossless);
    EXPECT_EQ(lossless, c.lossless) << show(c.problem);
    EXPECT_EQ(tableau, c.tableau) << show(c.problem);
  }
}

// The chase as a textbook writes it: a full tableau of symbols (0 the
// distinguished one), every dependency applied to every pair of rows, over
// and over until nothing changes.
struct plain_chase {
  std::vector<std::uint32_t> columns;  // name ids, in byte order
  std::vector<std::vector<std::uint32_t>> cells;
  bool lossless = false;

  explicit plain_chase(const compact_problem& p) {
    std::vector<char> in_universe(p.names.size(), 0);
    for (std::uint32_t n : p.schemas.items) in_universe[n] = 1;
    for (std::uint32_t n = 0; n < p.names.size(); ++n)
      if (in_universe[n]) columns.push_back(n);
    std::sort(columns.begin(), columns.end(),
              [&](std::uint32_t a, std::uint32_t b) {
                return p.names.name(a) < p.names.name(b);
              });
    auto column = [&](std::uint32_t n) {
      return std::find(columns.begin(), columns.end(), n) - columns.begin();
    };
    const std::size_t width = columns.size();
    for (std::uint32_t r = 0; r < p.schema_count(); ++r) {
      cells.emplace_back(width);
      for (std::size_t c = 0; c < width; ++c) cells[r][c] = 1 + r * width + c;
      for (const std::uint32_t* n = p.schemas.first(r); n != p.schemas.last(r);
           ++n)
        cells[r][column(*n)] = 0;
    }
    for (bool changed = true; changed;) {
      changed = false;
      for (std::uint32_t d = 0; d < p.dependency_count(); ++d) {
        std::vector<std::size_t> x, y;
        bool applies = true;
        for (const std::uint32_t* n = p.left.first(d); n != p.left.last(d); ++n)
          if (in_universe[*n])
            x.push_back(column(*n));
          else
            applies = false;
        for (const std::uint32_t* n = p.right.first(d); n != p.right.last(d);
             ++n)
          if (in_universe[*n]) y.push_back(column(*n));
        if (!applies) continue;
        for (auto& a : cells)
          for (auto& b : cells) {
            if (!std::all_of(x.begin(), x.end(),
                             [&](std::size_t c) { return a[c] == b[c]; }))
              continue;
            for (std::size_t c : y) {
              if (a[c] == b[c]) continue;
              const std::uint32_t keep = std::min(a[c], b[c]),
                                  drop = std::max(a[c], b[c]);
              for (auto& row : cells)
                if (row[c] == drop) row[c] = keep;
              changed = true;
            }
          }
      }
    }
    for (const auto& row : cells)
      if (std::all_of(row.begin(), row.end(),
                      [](std::uint32_t s) { return s == 0; }))
        lossless = true;
  }

  std::vector<std::string> tableau(const compact_problem& p) const {
    std::vector<std::string> lines(1);
    for (std::size_t c = 0; c < columns.size(); ++c)
      lines[0] += (c ? "\t" : "") + std::string(p.names.name(columns[c]));
    for (const auto& row : cells) {
      std::string line;
      for (std::size_t c = 0; c < row.size(); ++c) {
        if (c > 0) line += '\t';
        std::size_t first = 0;
        while (cells[first][c] != row[c]) ++first;
        line += row[c] == 0 ? "a" : "b" + std::to_string(first + 1);
      }
      lines.push_back(line);
    }
    return lines;
  }
};

class generator {
 public:
  explicit generator(std::uint64_t seed)
      : state_(seed * 2862933555777941757u + 1) {}
  int below(int n) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<int>(state_ % static_cast<std::uint64_t>(n));
  }

 private:
  std::uint64_t state_;
};

// Names of a few letters, now and then one outside every schema; repeated
// rows and names, empty sides and schemas.
std::string names(generator& g, int most, int pool) {
  std::string token;
  for (int k = g.below(most + 1); k > 0; --k) {
    if (!token.empty()) token += ',';
    token += static_cast<char>('A' + g.below(pool));
  }
  return token;
}

Tokens random_problem(generator& g) {
  Tokens t;
  const int pool = 3 + g.below(5);
  const bool large = g.below(4) == 0;
  for (int k = g.below(large ? 10 : 6); k > 0; --k)
    t.schemas.push_back(names(g, 4, pool));
  if (!t.schemas.empty() && t.schemas.front().empty()) t.schemas.front() = "A";
  for (int k = g.below(large ? 16 : 9); k > 0; --k)
    t.dependencies.push_back(names(g, 2, pool + 1) + "->" +
                             names(g, 3, pool + 1));
  return t;
}

// The verdict and, when lossy, the tableau against the plain chase's, with
// each configuration of the shortcuts.
void same_as_plain_chase(const compact_problem& p, const std::string& what) {
  const plain_chase expected(p);
  for (decision_options o : configurations()) {
    bool lossless = false;
    const std::vector<std::string> tableau = chased_tableau(p, lossless, o);
    ASSERT_EQ(lossless, expected.lossless) << what << describe(o);
    lossless_test quick(p, o);
    ASSERT_EQ(quick.decide(false), expected.lossless) << what << describe(o);
    if (!lossless) {
      ASSERT_EQ(tableau, expected.tableau(p)) << what << describe(o);
    }
  }
}

TEST(LosslessTest, SameAsThePlainChase) {
  for (std::uint64_t seed = 1; seed <= 100000; ++seed) {
    generator g(seed);
    const Tokens t = random_problem(g);
    same_as_plain_chase(added(t), show(t));
    if (HasFatalFailure()) return;
  }
}

TEST(LosslessTest, BenchmarkFamiliesAsThePlainChase) {
  for (const std::string& family : problem_families()) {
    for (int n = 1; n <= 12; ++n) {
      same_as_plain_chase(added(split_tokens(make_problem(family, n))),
                          family + " " + std::to_string(n));
      if (HasFatalFailure()) return;
    }
  }
}

// Families where the chase makes nearly every row distinguished on nearly
// every name: lossless ones, where the schemas' steps show the key row, and
// chase_relay made lossy by a name q that never leaves its schema w,q,y,
// where the closure of w,q,y shows that q never spreads. Neither looks up
// a row, where the chase cell by cell (the one past the words' room) looks
// up a number of rows that grows with the square of the schemas.
TEST(LosslessTest, VerdictWithoutTheTableau) {
  std::string guarded = make_problem("chase_relay", 200);
  guarded.replace(0, 5, "k,g0,w\n");
  guarded.insert(guarded.find("\n\n") + 1, "w,q,y\n");
  guarded += "g1,g2->q\nq->y\n";
  const struct {
    std::string what, problem;
    bool lossless;
  } cases[] = {
      {"chase_relay", make_problem("chase_relay", 200), true},
      {"chase_b_chain", make_problem("chase_b_chain", 200), true},
      {"chase_b_chain_wide", make_problem("chase_b_chain_wide", 200), true},
      {"chase_relay guarded", guarded, false},
  };
  for (const auto& c : cases) {
    const compact_problem p = added(split_tokens(c.problem));
    const std::uint64_t size =
        p.schemas.items.size() + p.left.items.size() + p.right.items.size();
    lossless_test cells(p, decision_options{}.without(kDistinguishedWords));
    EXPECT_EQ(cells.decide(false), c.lossless) << c.what;
    EXPECT_EQ(cells.stats().probes, 0u) << c.what;
    lossless_test chase(
        p, decision_options{}.without(kDistinguishedWords | kProjectedClosure |
                                      kHolderClosures));
    EXPECT_EQ(chase.decide(false), c.lossless) << c.what;
    EXPECT_GT(chase.stats().probes, 10 * size) << c.what;
  }
}

}  // namespace
