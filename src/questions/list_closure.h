// The ordinary closure under every dependency of the list, as -n and -r
// read it: over every name of the problem, a name that no schema holds
// passing a closure on like any other, an empty left side applying always,
// and no counting rule.
//
// What every question about it needs is found once: the closure E of the
// empty set, which every closure holds; the dependencies as groups without
// E (each dependency's left names outside E once, its right names outside
// E once and none of its left names; those that give nothing more left
// out), so that the groups' closure of X is X's closure less the names of
// E outside X and no group fires in every closure; the groups that give
// each name; and the rank of each name among the strongly connected
// components of the graph from every left name to the right names of its
// group, sinks first. A closure of X gains beyond E only names that X
// reaches in that graph, so none ranked above every name of X - E; and a
// name is gained only through groups whose left names are ranked at or
// above it, so a closure asked about names at or above a rank takes in
// nothing below it (ordinary_closure's floor).
#ifndef MORKATEL_LIST_CLOSURE_H_
#define MORKATEL_LIST_CLOSURE_H_

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "dependency_groups.h"
#include "interning.h"
#include "ordinary_closure.h"
#include "problem.h"
#include "stamps.h"

// The shortcuts of -n and -r, one bit each, all on unless switched off
// (by the tests and benchmarks, never from the command line). Like those of
// the decision (decision_options.h), none changes a line: each only saves
// work, and each is described where it is taken.
enum search_shortcut : std::uint32_t {
  // candidate_keys.cc: a line whose keys are too many for the budget,
  // shown so from a few keys of each part of R.
  kKeyCountBound = 1u << 0,
  // list_closure.cc: a line with no budget, over at most 16 names, looks
  // its closures up in a table of all of them.
  kClosureTable = 1u << 1,
  // candidate_keys.cc: a line with no budget, over at most 16 names, tells
  // whether a set holds a key found by a table of the sets that do.
  kKnownKeysTable = 1u << 2,
  // list_closure.cc: in making a set minimal with no budget, a name
  // dropped before and ranked above the one asked about is given.
  kDroppedNamesGiven = 1u << 3,
  // list_closure.cc: a closure of a line with a budget, above every group
  // of more than one left name, told from the ranks and its work counted
  // when the budget needs it.
  kUnitComponents = 1u << 4,
};

constexpr int kSearchShortcutCount = 5;
constexpr std::uint32_t kAllSearchShortcuts = (1u << kSearchShortcutCount) - 1;

struct search_options {
  std::uint32_t shortcuts = kAllSearchShortcuts;

  bool on(search_shortcut s) const { return (shortcuts & s) != 0; }
  search_options without(std::uint32_t off) const { return {shortcuts & ~off}; }
};

// Every shortcut of -n and -r with its name, for tests and benchmarks.
struct search_shortcut_name {
  search_shortcut bit;
  const char* name;
};
extern const search_shortcut_name kSearchShortcutNames[kSearchShortcutCount];

class work_budget;

// A closure whose work a line counts but has not yet computed
// (kUnitComponents): the names it starts from, in order, at or above its
// floor; what ends it: `wanted` names of R (its names outside E, shared by
// the closures of one R) outside X come in, or (wanted 0) the name
// `target`, each start name then taken in and run in turn.
struct deferred_closure {
  std::uint32_t floor, wanted, target;
  std::vector<std::uint32_t> start, x;
  std::shared_ptr<const std::vector<std::uint32_t>> r;
};

class list_closure {
 public:
  // The rank of the names of E: above every other.
  static constexpr std::uint32_t kAlways = kNone;

  // The problem must outlive the closure.
  explicit list_closure(const compact_problem& p);

  const compact_problem& problem() const { return p_; }
  // The groups, without E.
  const dependency_groups& groups() const { return groups_; }
  std::uint32_t name_count() const { return groups_.name_count(); }

  // Whether n is in the closure of the empty set.
  bool always(std::uint32_t n) const { return rank_[n] == kAlways; }
  std::uint32_t rank(std::uint32_t n) const { return rank_[n]; }
  // n's strongly connected component, by its first name: names of one
  // component reach each other; between two components of one rank no
  // way leads.
  std::uint32_t component(std::uint32_t n) const { return component_[n]; }
  const std::uint32_t* ranks() const { return rank_.data(); }
  // Whether some closure holds n without starting from it: n is in E or a
  // group gives it.
  bool derivable(std::uint32_t n) const {
    return always(n) || producers_.length(n) > 0;
  }
  // The groups whose right side holds n, ascending.
  const std::uint32_t* producers_begin(std::uint32_t n) const {
    return producers_.first(n);
  }
  const std::uint32_t* producers_end(std::uint32_t n) const {
    return producers_.last(n);
  }
  // How many names outside E have a rank in [low, high].
  std::uint32_t ranked_within(std::uint32_t low, std::uint32_t high) const;
  // How many groups hold n on their left side.
  std::uint32_t holding_count(std::uint32_t n) const {
    count_places();
    return holding_count_[n];
  }
  // The left names and one of each of the producers of n up to and
  // including the k-th (from 0), as the walk over them spends; k =
  // producers' count gives them all.
  std::uint64_t producers_cost(std::uint32_t n, std::uint32_t k) const {
    count_places();
    return k == 0 ? 0 : producer_cost_[producers_.begin[n] + k - 1];
  }
  std::uint32_t producer_count(std::uint32_t n) const {
    return producers_.length(n);
  }

  // Calls found(v), in no order, for each distinct left side v of the
  // groups whose names all lie in the set of [first, last), names
  // ascending and distinct, that in(n) tells (in(n) for each of them, and
  // no other). The groups' left sides are a trie, each node's children
  // sorted by name, built at the first call: a node is stepped into when
  // the set holds its name, through the fewer of its children and of the
  // set's names after its own, so that a call costs the prefixes of left
  // sides within the set times at most the set's names, never the groups
  // or names of the problem outside it. A left side v is a node of the
  // trie, with the facts below.
  template <class In, class Found>
  void groups_within(const std::uint32_t* first, const std::uint32_t* last,
                     In&& in, Found&& found) const;

  // The groups of left side v, ascending; their left and right names in
  // all; the highest rank of their right names; calls f(g) for those whose
  // right side holds name n, ascending; and how many of those pairs v has.
  const std::uint32_t* side_groups_begin(std::uint32_t v) const {
    return trie_->ending.data() + trie_->ending_begin[v];
  }
  const std::uint32_t* side_groups_end(std::uint32_t v) const {
    return trie_->ending.data() + trie_->ending_begin[v + 1];
  }
  std::uint64_t side_places(std::uint32_t v) const { return trie_->places[v]; }
  std::uint32_t side_top_rank(std::uint32_t v) const {
    return trie_->top_rank[v];
  }
  template <class F>
  void side_giving(std::uint32_t v, std::uint32_t n, F&& f) const {
    const left_trie& t = *trie_;
    auto first = t.gives.begin() + t.gives_begin[v];
    auto last = t.gives.begin() + t.gives_begin[v + 1];
    for (auto at = std::lower_bound(first, last, std::make_pair(n, 0u));
         at != last && at->first == n; ++at)
      f(group_id(at->second));
  }
  std::uint32_t side_gives(std::uint32_t v) const {
    return trie_->gives_begin[v + 1] - trie_->gives_begin[v];
  }
  // Calls f(n, g) for each right name n of each group g of left side v.
  template <class F>
  void for_each_given(std::uint32_t v, F&& f) const {
    const left_trie& t = *trie_;
    for (std::uint32_t k = t.gives_begin[v]; k < t.gives_begin[v + 1]; ++k)
      f(t.gives[k].first, group_id(t.gives[k].second));
  }
  // The left side of group g.
  std::uint32_t side_of(group_id g) const { return trie_->side_of[g.value]; }

  // Whether every group with a left name ranked at least floor has one
  // left name: a closure with that floor then moves no watch of its
  // closure (ordinary_closure), so that its work is the same whatever
  // closures came before it.
  bool single_left_above(std::uint32_t floor) const {
    count_places();
    return multi_top_ == kNone || floor > multi_top_;
  }
  // The most work a closure with floor floor counts: each group with a
  // left name ranked at least floor costs at most three times its left
  // names (its watch goes round them once, and one look each) and its
  // right names once; and one.
  std::uint64_t work_bound(std::uint32_t floor) const;
  // The work the closure d counts, computed by a closure of its own.
  // REQUIRES: single_left_above(d.floor).
  std::uint64_t work_of(const deferred_closure& d) const;

 private:
  // The phases of construction: E, as a mark per name; the groups without
  // E; the rank of each name.
  std::vector<char> closure_of_nothing() const;
  void add_groups(const std::vector<char>& always);
  void rank_names(const std::vector<char>& always);

  const compact_problem& p_;
  dependency_groups groups_;
  std::vector<std::uint32_t> rank_, component_;
  std::vector<std::uint32_t> sorted_ranks_;  // of the names outside E
  slices producers_;
  // Per place of producers_, the cost of the walk up to it, inclusive.
  void count_places() const;
  mutable bool counted_places_ = false;
  mutable std::vector<std::uint64_t> producer_cost_;
  mutable std::vector<std::uint32_t> holding_count_;
  // The trie of left sides (groups_within): per node, its children's range
  // in child_name_ and child_node_ (sorted by name) and the range of the
  // groups whose left side ends there in ending_.
  struct left_trie {
    std::vector<std::uint32_t> child_begin, child_name, child_node;
    std::vector<std::uint32_t> ending_begin, ending;
    // Per node, as side_places and side_top_rank; the range in gives of
    // its (right name, group) pairs, sorted; per group, its node.
    std::vector<std::uint64_t> places;
    std::vector<std::uint32_t> top_rank, gives_begin, side_of;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> gives;
  };
  void build_trie() const;
  void trie_facts(std::uint32_t node_count) const;
  mutable std::unique_ptr<left_trie> trie_;
  // The highest rank of a left name of a group of more than one (kNone
  // when there is none); the groups' top left ranks ascending, and per
  // place the work_bound cost of those from it on.
  mutable std::uint32_t multi_top_ = kNone;
  mutable std::vector<std::uint32_t> top_ranks_;
  mutable std::vector<std::uint64_t> cost_from_;
  // work_of's closure, and its marks of the counted names.
  mutable std::unique_ptr<ordinary_closure> replay_;
  mutable stamp_set counted_;
  mutable std::vector<std::pair<std::uint32_t, std::uint32_t>> trie_stack_;
};

template <class In, class Found>
void list_closure::groups_within(const std::uint32_t* first,
                                 const std::uint32_t* last, In&& in,
                                 Found&& found) const {
  if (!trie_) build_trie();
  const left_trie& t = *trie_;
  const std::uint32_t size = static_cast<std::uint32_t>(last - first);
  // Each entry: a node, and the place in the set after its name.
  std::vector<std::pair<std::uint32_t, std::uint32_t>>& stack = trie_stack_;
  stack.assign(1, {0u, 0u});
  while (!stack.empty()) {
    const auto [node, from] = stack.back();
    stack.pop_back();
    if (t.ending_begin[node] != t.ending_begin[node + 1]) found(node);
    const std::uint32_t* cb = t.child_name.data() + t.child_begin[node];
    const std::uint32_t* ce = t.child_name.data() + t.child_begin[node + 1];
    if (static_cast<std::uint32_t>(ce - cb) <= size - from) {
      for (const std::uint32_t* c = cb; c != ce; ++c) {
        if (!in(*c)) continue;
        const std::uint32_t at = static_cast<std::uint32_t>(
            std::lower_bound(first, last, *c) - first);
        stack.push_back({t.child_node[c - t.child_name.data()], at + 1});
      }
    } else {
      for (std::uint32_t j = from; j < size; ++j) {
        const std::uint32_t* c = std::lower_bound(cb, ce, first[j]);
        if (c != ce && *c == first[j])
          stack.push_back({t.child_node[c - t.child_name.data()], j + 1});
      }
    }
  }
}

// Work counted, and the most a search may do: every machine counts the
// same, so that a search that passes its limit does so everywhere. A unit
// is about one place of a group gone through by a closure. The ids a
// search holds at once (its sets) are limited too.
class work_budget {
 public:
  static constexpr std::uint64_t kUnlimited = ~std::uint64_t{0};

  explicit work_budget(std::uint64_t limit = kUnlimited,
                       std::uint64_t hold_limit = kUnlimited)
      : limit_(limit), hold_limit_(hold_limit) {}
  void spend(std::uint64_t units) { used_ += units; }
  // Ids taken into the search's sets, or given back.
  void hold(std::uint64_t ids) { held_ += ids; }
  void release(std::uint64_t ids) { held_ -= ids; }
  // Whether the work or the ids passed their limits. Work deferred is
  // counted first by its bound; only when that passes the limit is it
  // computed (settle), so that the answer is always that of the work
  // itself.
  bool exhausted() const {
    if (!deferred_.empty() && used_ + deferred_bound_ > limit_) settle();
    return used_ > limit_ || held_ > hold_limit_;
  }
  // The work spent, deferred work computed.
  std::uint64_t used() const {
    settle();
    return used_;
  }
  // The work spent is at least the first and at most the second, without
  // computing what is deferred.
  std::uint64_t used_at_least() const { return used_; }
  std::uint64_t used_at_most() const { return used_ + deferred_bound_; }
  std::uint64_t hold_limit() const { return hold_limit_; }
  std::uint64_t limit() const { return limit_; }
  // Whether anything is counted against a limit.
  bool limited() const {
    return limit_ != kUnlimited || hold_limit_ != kUnlimited;
  }
  // Spends the work of closure d, at most bound, once it is needed.
  // REQUIRES: facts outlives the budget; facts.single_left_above(d.floor).
  void defer(const list_closure& facts, deferred_closure&& d,
             std::uint64_t bound) {
    assert(facts_ == nullptr || facts_ == &facts);
    facts_ = &facts;
    deferred_.push_back(std::move(d));
    deferred_bound_ += bound;
  }

 private:
  void settle() const;
  mutable std::uint64_t used_ = 0, deferred_bound_ = 0;
  std::uint64_t limit_, hold_limit_, held_ = 0;
  const list_closure* facts_ = nullptr;
  mutable std::vector<deferred_closure> deferred_;
};

// Closures asked about one set R of names at a time (a schema, or the
// universe), each stopped as soon as it can tell nothing more of R. R's
// names are numbered by their place in R (local numbers); a subset of R is
// its local numbers, ascending. Every closure's work and the steps around
// it are spent from the budget given. A line with a budget spends for
// every closure what it always has, so that it passes its budget where it
// always did: each is computed, or, above every group of more than one
// left name, told from the components and its work computed only when the
// budget needs it (kUnitComponents); with no budget, whether a name
// follows from the rest of a set is asked forwards and backwards in turns,
// and over at most 16 names of R the closures are looked up in a table
// (kClosureTable). What a walk over the groups about R would spend (those
// holding its names, those inside it, those giving a name) is spent at
// once, the groups found through a trie of left sides
// (list_closure::groups_within), so that a set costs its neighbourhood.
class closure_probe {
 public:
  // The closure facts must outlive the probe.
  explicit closure_probe(const list_closure& c, search_options options = {});

  // Makes [first, last) the set R asked about, spending from budget from
  // now on. REQUIRES: the names distinct, each below name_count().
  void set_target(const std::uint32_t* first, const std::uint32_t* last,
                  work_budget& budget);
  std::uint32_t size() const { return static_cast<std::uint32_t>(r_.size()); }
  std::uint32_t name(std::uint32_t i) const { return r_[i]; }
  // The local number of name n, or kNone when R does not hold it.
  std::uint32_t local(std::uint32_t n) const {
    return local_.has(n) ? local_[n] : kNone;
  }
  bool always(std::uint32_t i) const { return c_.always(r_[i]); }
  bool derivable(std::uint32_t i) const { return c_.derivable(r_[i]); }
  // Whether a closure of a subset of R can gain a name of R only through
  // names of R and E: no name outside both is both reached from R and
  // ranked at or above a derivable name of R.
  bool closed_off() const;
  // Whether a closure of a subset of R gains a name of R only through
  // the groups whose left names lie in R: closed_off(), or no group that
  // a name of R leads to gives a name outside R and E ranked at or above
  // a derivable name of R (nothing reached through one can lead back).
  bool cover_exact();
  const list_closure& facts() const { return c_; }
  // The left sides within R (list_closure::groups_within), in no order;
  // the left and right names of their groups in all; and the groups of
  // those whose right side holds a name of R, ascending. Each found once
  // for R, at the cost of R's neighbourhood.
  const std::vector<std::uint32_t>& inner_sides();
  std::uint64_t inner_places();
  const std::vector<group_id>& inner_givers();
  work_budget& budget() { return *budget_; }
  // Spends from budget from now on; returns the budget spent from before.
  work_budget& charge_to(work_budget& budget) {
    work_budget& before = *budget_;
    budget_ = &budget;
    return before;
  }
  // The lowest rank of R's derivable names outside E; kNone when none is.
  std::uint32_t lowest_derivable_rank() const {
    return derivable_ranks_.empty() ? kNone : derivable_ranks_.front();
  }

  // The questions below REQUIRE set_target called, and X (x) distinct
  // local numbers of R, S (s) a mark per local number, i one of them.
  //
  // Whether the closure of X holds R (X is a superkey of R).
  bool holds_all(const std::vector<std::uint32_t>& x);
  // The names of R outside E and X that the closure of X holds, ascending,
  // into gained; returns whether the closure holds R.
  bool part(const std::vector<std::uint32_t>& x,
            std::vector<std::uint32_t>& gained);
  // Whether the closure of the members of S but i holds i, S given by a
  // mark per local number (S[i] set or not).
  bool derives_from_rest(const std::vector<char>& s, std::uint32_t i);
  // Makes S, the distinct local numbers of s, minimal within its closure:
  // each name in turn, in the order of s, is dropped when the closure of
  // the rest of S holds it (a name of E always is, one that nothing gives
  // never). s keeps the names kept, in their order. Returns false, s then
  // the names kept and those not yet tried, when the budget ran out first.
  // Its closure is S's: each name dropped lies in the closure of the rest.
  bool make_minimal(std::vector<std::uint32_t>& s);

  // With no budget and at most 16 names of R outside E: the dependencies
  // that hold among them, each a left side and the names it gives as bits
  // (name k of R outside E, by local number, bit k), whose closure within R
  // is that of the whole list; false when R has more names, the line has a
  // budget, or names outside R would make too many of them.
  bool projection(const std::vector<std::uint32_t>*& left,
                  const std::vector<std::uint32_t>*& right);

  // What the questions about the sets so far took, for tests.
  struct statistics {
    std::uint64_t closures = 0;   // closures computed
    std::uint64_t looked_up = 0;  // closures looked up in a table
    std::uint64_t tables = 0;     // tables of closures made
    std::uint64_t through = 0;    // projections that took names outside R out
    std::uint64_t deferred = 0;   // closures told from the ranks
  };
  const statistics& stats() const { return stats_; }

 private:
  // Marks X's names in in_x_, spending for them, and counts those outside E
  // and, of those, the derivable ones.
  void take_x(const std::vector<std::uint32_t>& x, std::uint32_t& outside_e,
              std::uint32_t& derivable);
  // Starts a closure of X's names ranked at least floor. REQUIRES: take_x
  // has marked X.
  void start(const std::vector<std::uint32_t>& x, std::uint32_t floor);
  // Runs the closure until `wanted` names of R outside X, E and below
  // floor have come in (each passed to gained), or it is complete.
  template <class Gained>
  void run_until(std::uint32_t wanted, Gained&& gained);
  // kUnitComponents: whether a closure with this floor is told from the
  // components; whether the components (and a short walk backwards) tell,
  // for each of `wanted`'s names outside X (X marked by take_x), whether
  // the closure of X from floor holds it, those it holds into in; the closure
  // of X from floor, wanted names to come, deferred.
  bool deferring(std::uint32_t floor) const;
  bool told_by_components(const std::vector<std::uint32_t>& x,
                          std::uint32_t floor,
                          const std::vector<std::uint32_t>& wanted,
                          std::vector<std::uint32_t>& in);
  void defer(const std::vector<std::uint32_t>& x, std::uint32_t floor,
             std::uint32_t wanted);
  // The names that lead to n, ranked at most top, n first, into
  // back_queue_ (and back_seen_); false when they are too many to walk.
  bool walk_back(std::uint32_t n, std::uint32_t top);
  // R's names outside E for the closures deferred, made at the first.
  std::shared_ptr<const std::vector<std::uint32_t>> deferred_r_;
  std::vector<std::uint32_t> x_components_, coming_, told_, back_queue_;
  stamp_set back_seen_;
  // The closure of name m alone from floor, its names ascending into
  // [first, last); false when it would pass what may be kept. Per name,
  // the floor of the closure kept (kNone for none) and its range in
  // one_items_ (begin kNone when it was too large).
  bool closure_of_one(std::uint32_t m, std::uint32_t floor,
                      const std::uint32_t*& first, const std::uint32_t*& last);
  struct one_closure {
    std::uint32_t floor, begin, end;
  };
  std::vector<one_closure> one_at_;
  std::vector<std::uint32_t> one_items_;
  // The highest rank of X's names outside E; 0 when there is none.
  std::uint32_t top_rank(const std::vector<std::uint32_t>& x) const;
  // derives_from_rest, told the highest rank of S's names but i outside E
  // (any: whether there is one).
  bool derives_within(const std::vector<char>& s, std::uint32_t i, bool any,
                      std::uint32_t top);
  // The test of derives_within with no budget, forwards and backwards in
  // turns.
  bool in_turns(const std::vector<char>& s, std::uint32_t i, std::uint32_t top);
  // The test of derives_within by the closure forwards from S but i alone.
  bool forwards(const std::vector<char>& s, std::uint32_t i);
  bool deferred_forwards(const std::vector<char>& s, std::uint32_t i,
                         std::uint32_t floor, std::size_t from, bool& answer);
  // The test backwards from name n, a step at a time: found, when n is
  // derived; none, when it cannot be; open, when more steps are to come.
  enum class step { found, none, open };
  void start_backwards(std::uint32_t n);
  step step_backwards(const std::vector<char>& s, std::uint32_t i,
                      std::uint32_t top);
  // Fires group g of a test backwards and what it makes ready; returns
  // whether name n came in.
  bool fire(std::uint32_t g, std::uint32_t n);

  const list_closure& c_;
  ordinary_closure closure_;
  // The budget spent from, and that of the line (set_target's).
  work_budget *budget_ = nullptr, *line_ = nullptr;
  std::vector<std::uint32_t> r_;
  stamped_values<std::uint32_t> local_;
  // R's names outside E: all, ascending by rank (then local number); the
  // derivable ones, ascending by rank, and their ranks; how many are not
  // derivable.
  std::vector<std::uint32_t> by_rank_, derivable_by_rank_, derivable_ranks_;
  std::uint32_t fixed_ = 0;
  stamp_set in_x_;
  // The state of one test of derives_within: the names asked about and
  // those derived; per group looked at, its left names still missing (or
  // kNone when it can never fire); per name asked about, the groups
  // waiting for it (a list through a pool).
  stamp_set asked_, derived_;
  stamped_values<std::uint32_t> missing_, waiting_head_;
  struct link {
    std::uint32_t item, next;
  };
  std::vector<link> waiting_;
  std::vector<std::uint32_t> queue_, ready_;
  std::size_t next_asked_ = 0;
  std::uint64_t backward_work_ = 0;
  // make_minimal's scratch: a mark per local number, and S's names outside
  // E linked in the order of their ranks.
  std::vector<char> in_s_, dropped_;
  std::vector<std::uint32_t> lower_, higher_, ranked_;

  // The table of closures (kClosureTable): R's names outside E as bits, in
  // the order of their local numbers; per set of them, its closure's.
  bool look_up();
  bool project();
  // The phases of project(): the names outside R that R leads to and the
  // groups on the way; those groups as rules over R's bits and the names
  // reached; the names reached taken out of the rules.
  struct rule_through;
  bool reach_outside(std::vector<std::uint32_t>& reached,
                     std::vector<std::uint32_t>& touched);
  std::vector<rule_through> rules_through(
      const std::vector<std::uint32_t>& touched) const;
  static bool take_out(std::vector<rule_through>& rules,
                       std::uint32_t outside_count);
  void make_table();
  std::uint32_t mask_of(const std::vector<std::uint32_t>& x) const;
  // The inner groups, once found for R, and per local number the inner
  // groups that give it, ascending (forwards).
  bool inner_known_ = false, givers_known_ = false, inner_givers_known_ = false;
  std::vector<std::uint32_t> inner_sides_;
  std::uint64_t inner_places_ = 0;
  std::vector<group_id> inner_;
  std::vector<std::uint32_t> sorted_names_;
  slices givers_;
  void find_givers();
  // Per name, the right names of the groups whose left side holds it, each
  // once, by rank descending (cover_exact), made at the first need and
  // kept for every R after; reach_at_[n] is kNone until then, and stays
  // so when keeping them would pass kReachPlaces per place of the groups.
  std::vector<std::uint32_t> reach_at_, reach_items_;
  stamp_set reach_seen_;
  bool reach_of(std::uint32_t n);
  const search_options options_;
  int exact_ = -1;  // cover_exact(), once known
  std::uint64_t used_at_target_ = 0;
  bool tabled_ = false;
  int projected_ = -1;  // project(), once known
  std::vector<std::uint32_t> bit_of_, table_, projected_left_, projected_right_;
  statistics stats_;
};

#endif  // MORKATEL_LIST_CLOSURE_H_
