// The fast closure and preservation test against the step-by-step model on
// thousands of generated problems rich in the counting quirks: names shared
// between key texts (A,B->C and AB->C), right-side names outside every
// schema, repeated names, empty sides and names, "-" and ">" inside names,
// bytes above 127. Seeded and reproducible; a failure prints the problem.
//
// MORKATEL_DIFFERENTIAL_PROBLEMS=N runs N problems instead of the default.
//
// Then the same comparison on small sizes of every benchmark family. On
// both, the test of Z of -r (under the ordinary closure of the whole list)
// against the textbook test, with each shortcut off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <set>
#include <sstream>

#include "dependency.h"
#include "list_closure.h"
#include "model.h"
#include "ordinary_model.h"
#include "problems.h"
#include "reader.h"
#include "repair.h"
#include "test_util.h"

namespace {

// A small generator of its own, so that a seed gives the same problems on
// every platform and library.
class generator {
 public:
  explicit generator(std::uint64_t seed)
      : state_(seed * 2862933555777941757u + 1) {}
  std::uint64_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  int below(int n) {
    return static_cast<int>(next() % static_cast<std::uint64_t>(n));
  }
  bool chance(int percent) { return below(100) < percent; }

 private:
  std::uint64_t state_;
};

const char* const kNames[] = {"A",   "B",   "C",        "D", "AB", "BC", "CD",
                              "A-B", "x>y", "\xC3\xA9", "N", "M",  ""};
const int kCommonNames = 8;  // the first ones, which schemas mostly hold

std::string pick(generator& g, int pool) { return kNames[g.below(pool)]; }

std::string schema_token(generator& g, int pool) {
  std::string token = pick(g, pool);
  for (int n = g.below(4); n > 0; --n) token += "," + pick(g, pool);
  if (g.chance(5)) token += ",";
  return token;
}

std::string name_of(generator& g, const attribute_list& schema) {
  return schema.empty() ? pick(g, kCommonNames)
                        : schema[g.below(static_cast<int>(schema.size()))];
}

// Mostly names of one or two schemas, so that many dependencies are
// preserved and some only through several schemas.
std::string dependency_token(generator& g, const decomposition& R) {
  if (!R.empty() && g.chance(75)) {
    auto schema = [&]() -> const attribute_list& {
      return R[g.below(static_cast<int>(R.size()))];
    };
    const attribute_list& first = schema();
    const attribute_list& second = schema();
    std::string token = name_of(g, first);
    if (g.chance(50)) token += "," + name_of(g, g.chance(50) ? first : second);
    token += "->" + name_of(g, g.chance(50) ? first : schema());
    if (g.chance(20)) token += "," + name_of(g, second);
    return token;
  }
  std::string token;
  int left = g.below(4);
  for (int i = 0; i < left; ++i) {
    if (i > 0) token += g.chance(80) ? "," : "-";
    token += pick(g, g.chance(85) ? kCommonNames : 13);
  }
  if (!g.chance(3)) token += "->";
  int right = g.below(4);
  for (int i = 0; i < right; ++i) {
    if (i > 0) token += ",";
    std::string name = pick(g, g.chance(80) ? kCommonNames : 13);
    if (g.chance(5)) name += ">";
    token += name;
    if (g.chance(10)) token += "," + name;  // a repeated right-side name
  }
  if (g.chance(10)) token += ",";
  return token;
}

// A dependency token with the same key text as d, its names joined
// differently: A,B->C,D may come back as AB->C,D or A,B->CD.
std::string twin(generator& g, const fuggoseg& d) {
  auto join = [&g](const attribute_list& side) {
    std::string text;
    for (std::size_t i = 0; i < side.size(); ++i)
      text += (i > 0 && g.chance(50) ? "," : "") + side[i];
    return text;
  };
  return join(d.X) + "->" + join(d.Y);
}

struct problem {
  std::vector<std::string> tokens;
  decomposition R;
  dependency_list F;
};

problem make_problem(generator& g) {
  problem p;
  bool large = g.chance(30);
  int schemas = g.below(large ? 10 : 5);
  int deps = 1 + g.below(large ? 30 : 5);
  int pool = g.chance(30) ? 13 : kCommonNames;
  for (int i = 0; i < schemas; ++i) {
    std::string token = schema_token(g, pool);
    if (token.find("->") != std::string::npos) continue;
    p.tokens.push_back(token);
    attribute_list schema;
    elemre_bont(schema, token);
    p.R.push_back(schema);
  }
  for (int i = 0; i < deps; ++i) {
    std::string token = dependency_token(g, p.R);
    fuggoseg d;
    szetvalaszt(token, d.X, d.Y);
    p.tokens.push_back(token);
    p.F.push_back(d);
    if (g.chance(25)) {
      p.tokens.push_back(twin(g, d));
      szetvalaszt(p.tokens.back(), d.X, d.Y);
      p.F.push_back(d);
    }
  }
  return p;
}

std::string show_problem(const problem& p) {
  std::string s;
  for (const std::string& t : p.tokens) s += "  '" + t + "'\n";
  return s;
}

// Start lists for closures: each schema, random picks in random order with
// repeats, names outside the universe, the empty list.
std::vector<attribute_list> start_lists(generator& g, const problem& p) {
  std::vector<attribute_list> lists = p.R;
  lists.push_back({});
  for (int i = 0; i < 6; ++i) {
    attribute_list X;
    for (int n = g.below(5); n > 0; --n) X.push_back(pick(g, 13));
    lists.push_back(X);
  }
  return lists;
}

// The shortcuts compared: all on, each switched off in turn, and none.
std::vector<decision_options> configurations() {
  std::vector<decision_options> all{decision_options{}};
  for (const shortcut_name& s : kShortcutNames)
    all.push_back(decision_options{}.without(s.bit));
  all.push_back(decision_options{0});
  return all;
}

std::string describe(decision_options o) {
  if (o.shortcuts == kAllShortcuts) return "all shortcuts";
  if (o.shortcuts == 0) return "no shortcut";
  for (const shortcut_name& s : kShortcutNames)
    if (o.shortcuts == (kAllShortcuts & ~s.bit))
      return std::string("without ") + s.name;
  return "shortcuts " + std::to_string(o.shortcuts);
}

// The fast verdict against the model's, which is set in want; then the fast
// test with Z kept, dependency by dependency: the same answer for each, and
// for a lost one the same Z as a set. Each with every configuration of the
// shortcuts. With all shortcuts, tally counts the lost verdicts of the
// ordinary decider and the tests left to the counting rules.
struct tally {
  int ordinary_lost = 0, by_counting_rules = 0;
};

void same_as_model(const problem& p, const std::string& context, bool& want,
                   tally* counts = nullptr) {
  want = model::Fuggorzo(p.R, p.F);
  std::vector<attribute_list> final_z;
  for (std::size_t i = 0; i < p.F.size(); ++i) {
    final_z.push_back(model::final_z(p.R, p.F, i));
    std::sort(final_z.back().begin(), final_z.back().end());
    final_z.back().erase(
        std::unique(final_z.back().begin(), final_z.back().end()),
        final_z.back().end());
  }
  const compact_problem compact = make_compact(p.R, p.F);
  for (decision_options o : configurations()) {
    const std::string where = context + describe(o) + ": ";
    ASSERT_EQ(Fuggorzo(compact, o), want) << where << "\n" << show_problem(p);
    preservation_test test(compact, o);
    test.keep_z(true);
    for (std::uint32_t i = 0; i < compact.dependency_count(); ++i) {
      const std::uint64_t counted = test.counting_stats().tests;
      const bool preserved = test.preserves(i);
      if (counts != nullptr && o.shortcuts == kAllShortcuts) {
        const bool by_counting = test.counting_stats().tests != counted;
        counts->by_counting_rules += by_counting;
        counts->ordinary_lost += !preserved && !by_counting;
      }
      ASSERT_EQ(preserved, Resze(p.F[i].Y, final_z[i]))
          << where << "dependency " << i << "\n"
          << show_problem(p);
      if (preserved) continue;
      attribute_list got;
      for (std::uint32_t n : test.z()) got.emplace_back(compact.names.name(n));
      std::sort(got.begin(), got.end());
      ASSERT_EQ(got, final_z[i]) << where << "Z of dependency " << i << "\n"
                                 << show_problem(p);
    }
    // The list of -e: the tests in the plain run's order, the Z of the lost
    // ones kept (or, with no room, found again by tests of their own after
    // the others have taught the decider), written in list order.
    std::vector<std::uint32_t> want_lost;
    for (std::uint32_t i = 0; i < compact.dependency_count(); ++i)
      if (!Resze(p.F[i].Y, final_z[i])) want_lost.push_back(i);
    for (std::uint64_t room : {kDefaultRoom, std::uint64_t{0}}) {
      std::vector<std::uint32_t> lost;
      const bool all = find_lost(
          compact, o,
          [&](std::uint32_t i, const std::vector<std::uint32_t>& z) {
            lost.push_back(i);
            attribute_list got;
            for (std::uint32_t n : z) got.emplace_back(compact.names.name(n));
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, final_z[i])
                << where << "find_lost, room " << room << ", Z of " << i << "\n"
                << show_problem(p);
          },
          {}, room);
      ASSERT_EQ(all, want) << where << "find_lost\n" << show_problem(p);
      ASSERT_EQ(lost, want_lost) << where << "find_lost, room " << room << "\n"
                                 << show_problem(p);
    }
  }
}

// Which dependencies the schemas lose by the test of -r
// (decomposition_repair::lost), against the textbook test over the
// ordinary closure of the whole list, with every configuration of the
// shortcuts.
void repair_same_as_model(const problem& p, const std::string& context) {
  const compact_problem compact = make_compact(p.R, p.F);
  std::vector<ordinary_model::ids> schemas;
  for (std::uint32_t s = 0; s < compact.schema_count(); ++s)
    schemas.emplace_back(compact.schemas.first(s), compact.schemas.last(s));
  std::vector<char> want(compact.dependency_count());
  for (std::uint32_t i = 0; i < compact.dependency_count(); ++i)
    want[i] = !ordinary_model::preserves(compact, schemas, i);
  const list_closure c(compact);
  for (decision_options o : configurations()) {
    decomposition_repair repair(c, {}, o);
    ASSERT_EQ(repair.lost(), want) << context << "-r " << describe(o) << "\n"
                                   << show_problem(p);
  }
}

// The closure with the shortcuts of the counting closure each switched off.
void same_closure_as_model(const attribute_list& U, const dependency_list& F,
                           const attribute_list& X,
                           const std::string& context) {
  const attribute_list want = model::Linlezar(U, F, X);
  for (decision_options o :
       {decision_options{}, decision_options{}.without(kLazyCounters),
        decision_options{}.without(kRepeatLists), decision_options{0}}) {
    ASSERT_EQ(Linlezar(U, F, X, o), want)
        << context << describe(o) << ", closure of " << show(X);
  }
}

int problem_count() {
  const char* env = std::getenv("MORKATEL_DIFFERENTIAL_PROBLEMS");
  return env != nullptr ? std::atoi(env) : 4000;
}

TEST(Differential, FastEngineEqualsModel) {
  const std::uint64_t seed = 20261216;
  int preserved = 0, total = problem_count();
  tally counts;
  for (int i = 0; i < total; ++i) {
    generator g(seed + i);
    problem p = make_problem(g);
    attribute_list U;
    attributal(U, p.R);
    // Closures over the universe of the problem, and over a universe that
    // misses some of the schemas' names.
    attribute_list partial;
    for (const std::string& name : U)
      if (g.chance(70)) partial.push_back(name);
    for (const attribute_list* universe : {&U, &partial}) {
      for (const attribute_list& X : start_lists(g, p)) {
        ASSERT_NO_FATAL_FAILURE(same_closure_as_model(
            *universe, p.F, X,
            "problem " + std::to_string(i) + " (seed " +
                std::to_string(seed + i) + "):\n" + show_problem(p) +
                "universe " + show(*universe) + ", "));
      }
    }
    bool want = false;
    ASSERT_NO_FATAL_FAILURE(same_as_model(p,
                                          "problem " + std::to_string(i) +
                                              " (seed " +
                                              std::to_string(seed + i) + "): ",
                                          want, &counts));
    ASSERT_NO_FATAL_FAILURE(
        repair_same_as_model(p, "problem " + std::to_string(i) + " (seed " +
                                    std::to_string(seed + i) + "): "));
    preserved += want;
  }
  // The generator must give both verdicts often, and both deciders must
  // answer many tests, or the comparison says little.
  EXPECT_GT(preserved, total / 5);
  EXPECT_LT(preserved, total - total / 5);
  EXPECT_GT(counts.ordinary_lost, total / 5);
  EXPECT_GT(counts.by_counting_rules, total / 5);
  std::cout << preserved << " of " << total << " problems preserved; "
            << counts.ordinary_lost << " lost dependencies decided by the "
            << "ordinary decider, " << counts.by_counting_rules
            << " tests by the counting rules\n";
}

// The problem in text split as kinyer splits it: tokens before the first
// one holding "->" are schemas, the rest dependencies, a dependency token
// equal to the one just before it skipped.
problem split_problem(const std::string& text) {
  problem p;
  std::istringstream in(text);
  std::string token;
  bool schemas = true;
  while (in >> token) {
    schemas = schemas && token.find("->") == std::string::npos;
    if (!schemas && !p.F.empty() && token == p.tokens.back()) continue;
    p.tokens.push_back(token);
    if (schemas) {
      p.R.emplace_back();
      elemre_bont(p.R.back(), token);
    } else {
      p.F.emplace_back();
      szetvalaszt(token, p.F.back().X, p.F.back().Y);
    }
  }
  return p;
}

// The closures compared on a family: each schema, each dependency's left
// side and the empty list, each once.
std::set<attribute_list> family_start_lists(const problem& p) {
  std::set<attribute_list> lists(p.R.begin(), p.R.end());
  for (const fuggoseg& d : p.F) lists.insert(d.X);
  lists.insert(attribute_list{});
  return lists;
}
// Problems with a schema wide enough that its visits are told by the names
// Z gained in it since the last one: many names, narrow schemas x,w_k,w_k+1
// in any order that bring a chain of them one by one, and dependencies on
// the chain and across it, some with the counting quirks.
problem make_wide_problem(generator& g) {
  problem p;
  const int names = 34 + g.below(8);
  auto name = [](int i) { return "w" + std::to_string(i); };
  std::string wide;
  for (int i = 0; i < names; ++i)
    if (i < 32 || g.chance(70)) wide += (wide.empty() ? "" : ",") + name(i);
  const int first = g.below(names - 8), links = 2 + g.below(6);
  std::vector<std::string> schemas{wide}, links_tokens;
  for (int k = first; k < first + links; ++k) {
    schemas.insert(
        schemas.begin() + g.below(static_cast<int>(schemas.size()) + 1),
        "x," + name(k) + "," + name(k + 1));
    std::string link = "x," + name(k) + "->" + name(k + 1);
    if (g.chance(10)) link += "," + name(k + 1);  // a repeat on the right
    if (g.chance(10)) link += ",N";               // a name outside U
    links_tokens.push_back(link);
  }
  // Names outside the wide schema that its closures gain, some that no
  // left side holds, some that one does.
  std::vector<std::string> gains;
  for (int k = first; k < first + links; ++k) {
    if (!g.chance(40)) continue;
    const std::string outside = "g" + std::to_string(k);
    schemas.push_back(name(k) + "," + outside);
    gains.push_back(name(k) + "->" + outside);
    if (g.chance(25)) gains.push_back(outside + "->" + name(g.below(names)));
  }
  for (std::string& token : schemas) {
    p.tokens.push_back(token);
    p.R.emplace_back();
    elemre_bont(p.R.back(), token);
  }
  std::vector<std::string> tokens = links_tokens;
  tokens.insert(tokens.end(), gains.begin(), gains.end());
  for (int n = 1 + g.below(3); n > 0; --n) {
    const int from = first + g.below(links);
    const int to = g.chance(70) ? first + links - g.below(2) : g.below(names);
    std::string token = (g.chance(80) ? "x," : "") + name(from);
    if (g.chance(20)) token += "," + name(g.below(names));
    tokens.push_back(token + "->" + name(to));
  }
  if (g.chance(20)) tokens.push_back("x" + name(first) + "->w");  // a twin key
  for (std::string& token : tokens) {
    p.tokens.push_back(token);
    p.F.emplace_back();
    szetvalaszt(token, p.F.back().X, p.F.back().Y);
  }
  return p;
}

TEST(Differential, WideSchemasEqualModel) {
  const std::uint64_t seed = 20261217;
  int preserved = 0;
  const int total = problem_count() / 10;
  for (int i = 0; i < total; ++i) {
    generator g(seed + i);
    problem p = make_wide_problem(g);
    bool want = false;
    ASSERT_NO_FATAL_FAILURE(same_as_model(p,
                                          "wide problem " + std::to_string(i) +
                                              " (seed " +
                                              std::to_string(seed + i) + "): ",
                                          want));
    preserved += want;
  }
  EXPECT_GT(preserved, total / 10);
  EXPECT_LT(preserved, total - total / 10);
}

// Problems with a name h in more schemas than it takes for its Z*({h}) to
// be found and taken in whole (closed_sets): h with a name of its own in
// each of 70 to 90 schemas, some with one of a few shared names too; small
// schemas of the shared names; dependencies among the shared names, h and
// the names of h's schemas, so that tests come to h from several sides and
// a few of h's schemas gain, some with the counting quirks.
problem make_hub_problem(generator& g) {
  problem p;
  auto shared = [](int i) { return "p" + std::to_string(i); };
  auto own = [](int i) { return "a" + std::to_string(i); };
  const int spokes = 70 + g.below(21), pool = 4 + g.below(4);
  std::vector<std::string> schemas;
  for (int i = 0; i < spokes; ++i) {
    std::string schema = "h," + own(i);
    if (g.chance(30)) schema += "," + shared(g.below(pool));
    schemas.push_back(schema);
  }
  for (int k = g.below(5); k > 0; --k)
    schemas.insert(schemas.begin() + g.below(static_cast<int>(schemas.size())),
                   shared(g.below(pool)) + "," +
                       (g.chance(50) ? "h" : shared(g.below(pool))));
  for (std::string& token : schemas) {
    p.tokens.push_back(token);
    p.R.emplace_back();
    elemre_bont(p.R.back(), token);
  }
  // Mostly dependencies inside one schema (held), some across two (held
  // through h or lost), left sides of two names often, so that a schema
  // that saw one of them before h came gains once h has.
  auto name_of_schema = [&](int r) {
    const attribute_list& schema = p.R[r];
    return schema[g.below(static_cast<int>(schema.size()))];
  };
  const int count = static_cast<int>(p.R.size());
  for (int d = 4 + g.below(16); d > 0; --d) {
    const int r = g.below(count), other = g.chance(12) ? g.below(count) : r;
    std::string token = name_of_schema(r);
    if (g.chance(40))
      token += "," + name_of_schema(g.chance(50) ? r : g.below(count));
    token += "->" + name_of_schema(other);
    if (g.chance(8)) token += "," + name_of_schema(g.below(count));
    if (g.chance(4)) token += ",N";  // a name outside every schema
    p.tokens.push_back(token);
    p.F.emplace_back();
    szetvalaszt(token, p.F.back().X, p.F.back().Y);
    if (g.chance(8)) {  // a twin key text
      p.tokens.push_back(twin(g, p.F.back()));
      p.F.emplace_back();
      szetvalaszt(p.tokens.back(), p.F.back().X, p.F.back().Y);
    }
  }
  return p;
}

// A test whose Z comes to the name h of 70 schemas after it visited the
// schema q,h,y with {q} alone: h's Z*({h}) (known from the lost h->z and
// h,s0->z before it, which both go through h's schemas) is taken in, and
// q,h,y must be visited again, with {q, h}, for y (q,h->t and t->y, no
// step inside a schema).
TEST(Differential, SchemaSeenBeforeTheHubIsVisitedAgain) {
  std::string text = "q,h,y\nk,h\nt\nm\nz\n";
  for (int i = 0; i < 70; ++i) text += "h,s" + std::to_string(i) + "\n";
  text += "\nh->z\nq,h->t\nt->y\nk->m\nm->h\nq,k->y\nh,s0->z\n";
  const problem p = split_problem(text);
  bool want = false;
  ASSERT_NO_FATAL_FAILURE(same_as_model(p, "", want));
  const compact_problem compact = make_compact(p.R, p.F);
  preservation_test test(compact);
  test.keep_z(true);
  EXPECT_FALSE(test.preserves(0));  // h->z, lost: h's schemas gone through
  EXPECT_FALSE(test.preserves(6));  // h,s0->z, lost: and again
  EXPECT_TRUE(test.preserves(5));   // q,k->y
  EXPECT_GT(test.ordinary_stats().closed_taken, 0u);
}

// Two names of 70 schemas each, h1 and h2, whose Z*({h}) are known (the
// lost a_i->x0 and b_i->y0 go through their schemas twice), and the schema
// h1,h2,t that neither Z* holds: k->t takes in both Z* whole, and h1,h2,t
// must still be visited, with {h1, h2}, for t (h1->p, h2->q, p,q->t, no
// step inside a schema).
TEST(Differential, SchemaOfTwoHubsIsVisited) {
  // With schemas as bits, and over a universe too wide for them (a schema
  // of 1,100 more names).
  for (bool wide : {false, true}) {
    std::string text =
        "a0,h1\na1,h1\nb0,h2\nb1,h2\nk,h1,h2\nh1,h2,t\np,z1\nq,z2\n";
    for (int i = 0; i < 70; ++i)
      text += "h1,x" + std::to_string(i) + "\nh2,y" + std::to_string(i) + "\n";
    if (wide) {
      for (int i = 0; i < 1100; ++i)
        text += (i ? ",w" : "w") + std::to_string(i);
      text += "\n";
    }
    text +=
        "\na0->h1\na1->h1\nb0->h2\nb1->h2\na0->x0\na1->x0\nb0->y0\nb1->y0\n"
        "k->h1\nk->h2\nh1->p\nh2->q\np,q->t\nk->t\n";
    const problem p = split_problem(text);
    bool want = false;
    ASSERT_NO_FATAL_FAILURE(same_as_model(p, wide ? "wide: " : "", want));
    const compact_problem compact = make_compact(p.R, p.F);
    preservation_test test(compact);
    for (std::uint32_t i : test.order()) test.preserves(i);
    EXPECT_GT(test.ordinary_stats().closed_sets, 0u) << wide;
    EXPECT_TRUE(test.preserves(13)) << wide;  // k->t
  }
}

TEST(Differential, HubSchemasEqualModel) {
  const std::uint64_t seed = 20261223;
  int preserved = 0;
  const int total = problem_count() / 20;
  for (int i = 0; i < total; ++i) {
    generator g(seed + i);
    problem p = make_hub_problem(g);
    bool want = false;
    ASSERT_NO_FATAL_FAILURE(same_as_model(p,
                                          "hub problem " + std::to_string(i) +
                                              " (seed " +
                                              std::to_string(seed + i) + "): ",
                                          want));
    preserved += want;
  }
  EXPECT_GT(preserved, total / 10);
  EXPECT_LT(preserved, total - total / 10);
}

// Each benchmark family up to a size the model decides quickly (past the
// wrap from z to a for one_byte_schemas), and its verdict from n = 2 on (at
// n = 1 the lost dependency of schemas lies inside its one schema).
struct family_case {
  const char* family;
  int largest;
  bool preserved;
};

const family_case kFamilies[] = {
    {"chain", 16, true},
    {"cycle", 16, true},
    {"schemas", 12, false},
    {"mined", 24, true},
    {"long_names", 24, true},
    {"dead_chain", 16, true},
    {"dead_chain_empty", 12, true},
    {"dead_chain_gainable", 16, false},
    {"dead_chain_one", 24, true},
    {"dead_chain_one_gainable", 16, false},
    {"hub", 12, true},
    {"hub_gainable", 12, false},
    {"repeat", 64, true},
    {"empty_fanout", 16, true},
    {"wide_schema", 12, true},
    {"wide_fire", 12, true},
    {"chain_tags", 8, false},
    {"chain_tags_derivable_start", 8, false},
    {"chain_tags_derivable_tags", 8, false},
    {"wide_gain", 12, true},
    {"chase_relay", 6, true},
    {"chase_b_chain", 16, false},
    {"chase_b_chain_wide", 16, false},
    {"chase_fanout", 12, false},
    {"chase_candidates", 12, false},
    {"chase_empty_full", 16, false},
    {"chase_shared_left", 16, false},
    {"dead_chain_lost_first", 16, false},
    {"mined_cross", 24, false},
    {"mined_cross_shared", 24, false},
    {"mined_cross_repeat", 24, false},
    {"wide_left", 12, true},
    {"mined_3nf", 42, true},
    {"student", 16, false},
    {"wide_keys", 4, true},
    {"mined_lost_late", 24, false},
    {"one_byte_schemas", 30, false},
    {"commas", 64, false},
    {"chase_sloppy", 12, false},
    {"chase_sloppy_guarded", 12, false},
    {"prime_schemas", 4, true},
    {"student_schemas", 12, false},
    {"budget_parts", 2, true},
    {"budget_linked", 2, true},
    {"budget_mined", 4, false},
    {"repair_cycles", 12, false},
    {"repair_textbook", 8, false},
    {"alternating", 16, false},
    {"alternating_ring", 16, false},
    {"hub_walk", 12, false},
    {"hub_walk_closure", 12, false},
    {"random_sloppy", 24, false},
    {"random_few", 24, false},
    {"wide_right", 2, true},
    {"wide_right_shared", 2, true},
};

TEST(BenchmarkFamilies, AllCompared) {
  std::set<std::string> listed;
  for (const family_case& f : kFamilies) listed.insert(f.family);
  for (const std::string& family : problem_families())
    EXPECT_EQ(listed.count(family), 1u) << family << " is not compared";
  EXPECT_EQ(listed.size(), problem_families().size());
}

class BenchmarkFamily : public testing::TestWithParam<family_case> {};

TEST_P(BenchmarkFamily, FastEngineEqualsModel) {
  const family_case& f = GetParam();
  for (int n = 1; n <= f.largest; ++n) {
    SCOPED_TRACE(std::string(f.family) + " " + std::to_string(n));
    problem p = split_problem(::make_problem(f.family, n));
    ASSERT_FALSE(p.tokens.empty());
    attribute_list U;
    attributal(U, p.R);
    for (const attribute_list& X : family_start_lists(p)) {
      ASSERT_NO_FATAL_FAILURE(
          same_closure_as_model(U, p.F, X, show_problem(p)));
    }
    bool want = false;
    ASSERT_NO_FATAL_FAILURE(same_as_model(p, "", want));
    ASSERT_NO_FATAL_FAILURE(repair_same_as_model(p, ""));
    if (n >= 2) {
      EXPECT_EQ(want, f.preserved) << show_problem(p);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Each, BenchmarkFamily, testing::ValuesIn(kFamilies),
                         [](const testing::TestParamInfo<family_case>& info) {
                           return std::string(info.param.family);
                         });

}  // namespace
