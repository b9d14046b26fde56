// What -r adds to a decomposition so that it preserves every dependency and
// is lossless, under the ordinary closure of every dependency of the list
// (list_closure.h).
//
// First, each dependency in list order is tested against the schemas so
// far (see mend for the order the tests are made in) by the textbook test: Z :=
// X, then Z := Z + (cl(Z & Ri) & Ri) over the schemas until nothing changes; it
// is preserved when Y lies in Z. A lost one adds the schema of its names;
// or, with the dependencies taken in runs (-r takes the parts X->y of the
// minimal cover, a run per left side), the lost ones of a run add one
// schema of all their names. Adding a schema only makes Z larger, so a
// dependency found preserved stays so, and once every dependency has been
// tested the decomposition preserves them all.
//
// The test visits a schema only when its part of Z has grown (every schema
// once with an empty part gives E's names in it, which Z holds from the
// start), and not when it holds no name outside Z that something gives; a
// dependency with Y within X, or whose names one schema holds, is
// preserved at once; one with a name of Y outside X that no schema holds,
// or that nothing gives, is lost at once; one whose X is the last grown
// test's goes on from that test's Z. Z grows first by sure steps, the
// decision's (sure_steps.h) over the schemas so far: the groups whose left
// side and a right name lie in one schema give that name to any Z that
// holds the left side, so their closure, kept open through the test, takes
// in each name Z gains; then by visits. A schema's first visit in a test
// takes the last closure computed when its start set has the same key (its
// names by their components), runs it for about the schema's names, and
// then, unless it ended, looks for the names of the schema it can give
// (none ranked above the part) and stops once it holds them all; a schema
// visited again goes on from a closure left open for it, with the names
// its part gained. What a visit gives is learnt as a sure step from the
// start names its derivation rests on, and a test that took work as a sure
// step from X to the names its Z reached. A name of many schemas has its
// Z*({n}) found once three tests have walked them, and later tests take it
// in whole without walking them.
//
// Then, when the decomposition so extended is lossy, a key of its universe
// U is added. Once it preserves every dependency, a name outside U is
// never given by a dependency (one that gave it would have been lost and
// brought it into U), so the chase of -l applies what the closure does;
// and the chase makes the row of a schema R wholly distinguished exactly
// when the closure of R holds U: a row never gets more than the closure of
// its schema, and under preservation the row of R gets every step of the
// test from R, whose Z is then closed under every dependency. So it is
// lossy exactly when no schema's closure holds U. The key is U with each
// name dropped, in byte order, whenever the closure of the rest still
// holds U.
#ifndef MORKATEL_REPAIR_H_
#define MORKATEL_REPAIR_H_

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "decision_facts.h"
#include "decision_options.h"
#include "dependency_groups.h"
#include "list_closure.h"
#include "ordinary_closure.h"
#include "problem.h"
#include "stamps.h"
#include "sure_steps.h"

// The given schemas and those -r adds, as the test of Z reads them
// (sure_steps.h): the schemas of each name, the given ones ascending, then
// the added ones, the last first.
class growing_schemas {
 public:
  // The problem must outlive the list. byte_rank: per name, its rank in
  // byte order, in which the added schemas keep their names.
  growing_schemas(const compact_problem& p, std::uint32_t name_count,
                  const std::vector<std::uint32_t>& byte_rank);

  std::uint32_t total() const { return p_.schema_count() + added_.size(); }
  std::uint32_t added_count() const { return added_.size(); }
  // Whether some schema holds n.
  bool in_universe(std::uint32_t n) const { return in_universe_[n] != 0; }
  std::uint32_t count_of(std::uint32_t n) const {
    return schemas_of_.length(n) + added_per_name_[n];
  }
  const std::uint32_t* names_first(std::uint32_t s) const {
    return s < p_.schema_count() ? p_.schemas.first(s)
                                 : added_.first(s - p_.schema_count());
  }
  const std::uint32_t* names_last(std::uint32_t s) const {
    return s < p_.schema_count() ? p_.schemas.last(s)
                                 : added_.last(s - p_.schema_count());
  }
  std::uint32_t length(std::uint32_t s) const {
    return static_cast<std::uint32_t>(names_last(s) - names_first(s));
  }
  bool holds(std::uint32_t s, std::uint32_t n) const {
    if (words_ != 0)
      return (bits_[std::size_t{s} * words_ + (n >> 6)] >> (n & 63)) & 1;
    return holds_by_names(s, n);
  }
  // Calls f(s) for each schema s holding n until f returns true; returns
  // whether one did.
  template <class F>
  bool any_of(std::uint32_t n, F&& f) const {
    for (const std::uint32_t* s = schemas_of_.first(n);
         s != schemas_of_.last(n); ++s)
      if (f(*s)) return true;
    for (std::uint32_t at = added_head_[n]; at != kNone;
         at = added_links_[at].next)
      if (f(added_links_[at].item)) return true;
    return false;
  }
  // Each schema looked at costs its words, or the names of the set.
  template <class F>
  void holding_all(std::uint32_t rarest, const std::uint32_t* first,
                   const std::uint32_t* last, std::uint64_t& work,
                   F&& f) const {
    if (words_ != 0) {
      mask_.assign(words_, 0);
      for (const std::uint32_t* n = first; n != last; ++n)
        mask_[*n >> 6] |= std::uint64_t{1} << (*n & 63);
      any_of(rarest, [&](std::uint32_t s) {
        work += words_;
        const std::uint64_t* bits = bits_.data() + std::size_t{s} * words_;
        for (std::uint32_t w = 0; w < words_; ++w)
          if ((bits[w] & mask_[w]) != mask_[w]) return false;
        return f(s);
      });
      return;
    }
    any_of(rarest, [&](std::uint32_t s) {
      work += last - first;
      return std::all_of(first, last,
                         [&](std::uint32_t n) { return holds(s, n); }) &&
             f(s);
    });
  }
  // Adds the schema of names, distinct and in byte order.
  void add(const std::vector<std::uint32_t>& names);

 private:
  const compact_problem& p_;
  const std::vector<std::uint32_t>& byte_rank_;
  bool holds_by_names(std::uint32_t s, std::uint32_t n) const;

  // Per name, the given schemas holding it, ascending; per schema, given or
  // added, its names as words_ words of bits, when they are a few
  // (schema_words_for).
  slices schemas_of_;
  std::uint32_t words_ = 0;
  std::vector<std::uint64_t> bits_;
  mutable std::vector<std::uint64_t> mask_;
  slices added_;
  struct link {
    std::uint32_t item, next;
  };
  std::vector<link> added_links_;
  std::vector<std::uint32_t> added_head_, added_per_name_;
  std::vector<char> in_universe_;
};

// The shortcuts of the decision that the test of Z of -r takes, each as
// the decision takes it: sure_closure, reduced_cover and learned_gains
// (sure_steps.h); learned_tests, a test that took work kept as a sure step
// (here from X to every name its Z reached, see learn_test);
// kept_closures, here the last closure of a visit only, with
// equivalent_names by the key of its start set; embedded_dependency,
// unreachable_name, early_verdict, open_visits, idle_schemas, closed_sets
// (here found after a third walk, and kept while an added schema gives no
// more from it, see close_hubs) and same_left_side (ordinary_decider.cc).
constexpr std::uint32_t kRepairShortcuts =
    kSureClosure | kReducedCover | kLearnedGains | kLearnedTests |
    kKeptClosures | kEquivalentNames | kEmbeddedDependency | kUnreachableName |
    kEarlyVerdict | kOpenVisits | kIdleSchemas | kClosedSets | kSameLeftSide;

class decomposition_repair {
 public:
  // The closure facts (and their problem) must outlive the repair. The
  // test of Z takes the shortcuts of the decision's that options names
  // (those of sure_steps.h and of ordinary_decider.h that it shares).
  explicit decomposition_repair(const list_closure& c,
                                search_options options = {},
                                decision_options shortcuts = {});
  ~decomposition_repair();

  // Tests each dependency in list order against the schemas so far, adding
  // the schema of each lost one; returns the lost ones, in list order.
  // progress(k) is called as the k-th test begins.
  std::vector<std::uint32_t> mend(
      const std::function<void(std::uint32_t)>& progress = nullptr);
  // The same by runs of dependencies, run k being [run_begins[k],
  // run_begins[k + 1]): for each run in order, its dependencies that the
  // schemas so far do not preserve add one schema of all their names.
  // Returns, per schema added, the dependencies it is for, ascending.
  // REQUIRES: run_begins ascending from 0 to the dependency count.
  std::vector<std::vector<std::uint32_t>> mend_runs(
      const std::vector<std::uint32_t>& run_begins,
      const std::function<void(std::uint32_t)>& progress = nullptr);
  // A mark per dependency: whether the given schemas (and those added so
  // far) lose it.
  std::vector<char> lost(
      const std::function<void(std::uint32_t)>& progress = nullptr);
  // The schemas added so far, each its names in byte order.
  std::uint32_t added_count() const { return schemas_.added_count(); }
  std::vector<std::uint32_t> added(std::uint32_t k) const;

  // Whether the decomposition with the schemas added is lossless; when it
  // is not, key holds a key of its universe, names in byte order.
  bool lossless(std::vector<std::uint32_t>& key);

  // The work of the tests so far, for tests: the visits, the sure steps
  // found and learnt, the work of every closure.
  std::uint64_t visits() const { return visits_; }
  std::uint64_t sure_steps() const { return sure_->size(); }
  std::uint64_t work() const { return closure_work(); }
  // How often a test took in a name's Z*({n}) (see close_hubs).
  std::uint64_t closed_taken() const { return closed_taken_; }

 private:
  void build_sure_steps();
  // Whether the schemas so far preserve dependency i.
  bool test(std::uint32_t i);
  // Adds the schema of the names of the dependencies, and their steps as
  // sure ones.
  void add_schema_of(const std::vector<std::uint32_t>& dependencies);
  void add_schema(const std::vector<std::uint32_t>& names);
  // Puts n into Z; returns whether the test may stop: every wanted name is
  // in Z (and early_verdict is on).
  bool add_to_z(std::uint32_t n);
  bool in_z(std::uint32_t n) const;
  bool done() const { return z_.missing == 0 && shortcuts_.on(kEarlyVerdict); }
  bool run_sure();
  bool grow();
  bool grow_on();
  // same_left_side: whether Z, its queue and its visits are those of the
  // last test's X grown over the schemas so far; X's names, ascending.
  bool grown_ = false;
  std::vector<std::uint32_t> left_;
  std::uint64_t closure_work() const;
  void learn_test(std::uint64_t work);
  bool visit(std::uint32_t s);
  // visit's phases: the part of Z that starts the closure, the closure
  // kept or begun, what it gives inside the schema, and taking that in.
  bool part_start(std::uint32_t s, std::uint32_t& top);
  bool start_closure();
  bool find_gains(std::uint32_t s, std::uint32_t top);
  bool take_gains(bool own_start);

  const list_closure& c_;
  const search_options options_;
  const decision_options shortcuts_;
  const compact_problem& p_;
  std::vector<std::uint32_t> byte_rank_;
  growing_schemas schemas_;
  // Sure steps and their closure; the closure of visits, kept with its
  // start set for the next visit.
  std::unique_ptr<dependency_groups> sure_;
  std::unique_ptr<ordinary_closure> sure_closure_;
  ordinary_closure visit_closure_;
  std::vector<std::uint32_t> last_start_, start_, gained_, learnt_;
  // equivalent_names: the key of a start set, and of the last closure's;
  // per name, the first name of its component (see visit).
  std::vector<std::uint32_t> key_, last_key_, component_first_;
  void build_components();
  bool sure_built_ = false;
  bool last_valid_ = false, last_complete_ = false;
  std::uint64_t learnt_places_ = 0, learnt_limit_ = 0;
  // The state of one test: X's names, Z and the wanted names of Y, the
  // schemas waiting for a visit, and per schema its names in Z (a list
  // through a pool); a visit's targets.
  std::vector<std::uint32_t> x_, x_sorted_, y_, target_list_;
  z_names z_;
  stamp_set targets_;
  std::vector<std::uint32_t> queue_;
  std::size_t queue_next_ = 0;
  stamp_set queued_;
  stamped_values<std::uint32_t> part_head_;
  struct link {
    std::uint32_t item, next;
  };
  std::vector<link> part_links_;
  std::uint64_t visits_ = 0;
  // open_visits: the schemas visited in the test, and the closures left
  // open for those visited again: the schema (kNone once Z starts again),
  // the part's links it has taken in (those below seen), when it was last
  // used.
  stamp_set visited_;
  stamped_values<std::uint32_t> idle_from_;  // see idle
  bool idle(std::uint32_t s);
  struct open_visit {
    std::uint32_t schema = kNone;
    std::uint32_t seen = 0;
    std::uint64_t used = 0;
    std::unique_ptr<ordinary_closure> closure;
  };
  std::vector<open_visit> open_;
  std::uint64_t open_clock_ = 0;
  open_visit* find_open(std::uint32_t s);
  bool open(std::uint32_t s);
  bool resume(std::uint32_t s, open_visit& slot);
  bool take_open(std::uint32_t s, open_visit& slot);
  // Puts n into the part of s, and s in the queue when queue.
  void link(std::uint32_t s, std::uint32_t n, bool queue = true);
  // The schemas visited in the test, in order.
  std::vector<std::uint32_t> visited_list_;
  // closed_sets (see close_hubs): per name, its Z*({n}) as a slice of
  // closed_names_, ascending (kNone: not known; kWalked, kWalkedTwice: one
  // test, or two, have gone through its schemas; kPending: to be found;
  // kNever: past the room),
  // the names whose Z*({n}) is known, the names whose Z*({n}) is to be
  // found, and the names of Z left out of the parts of their schemas.
  std::vector<std::uint32_t> closed_of_;
  slices closed_names_;
  std::vector<std::uint32_t> closed_hubs_, hubs_, hubs_in_z_, closed_;
  ordinary_closure check_closure_;
  std::uint64_t closed_taken_ = 0;
  void close_hubs();
  bool in_closed(std::uint32_t c, std::uint32_t n) const;
  bool takes_closed(std::uint32_t n) const;
  bool take_in_closed(std::uint32_t n);
  void keep_closed(std::uint32_t s);
};

#endif  // MORKATEL_REPAIR_H_
