// The preservation test with the ordinary closure: the decider for every
// dependency whose test no counting rule can change.
//
// Its closure, cl, is the ordinary closure of the dependencies whose key
// text is their own (those that share one with a dependency of other sides
// are left out), their left names outside the universe dropped. It is
// extensive, monotone and idempotent, and so is the test's own operator:
// for X->Y, Z* is the least set holding X that no schema's step
// Z + (cl(Z & R) & R) changes, whatever the order of the visits, and
// X <= X' gives Z*(X) <= Z*(X'). The counting rules' Z holds this Z*, so a
// dependency whose Y lies in it is preserved under them too. When Y does not
// lie in Z*, the answer stands only when no quirky dependency (see
// decision_facts.h) is ready in any closure cl(Z* & R): then the counting
// rules compute the same closures and reach the same Z; otherwise the test
// is undecided and the counting decider answers.
//
// The test grows Z from X by sure steps first, then by exact visits:
// - sure steps: dependencies L->G, each with L and G inside one schema and
//   G within cl(L), so that any Z holding L holds G in Z*: the parts of the
//   dependencies inside schemas, reduced to a cover, the closure of the
//   empty set, and what earlier visits learnt. Their closure is kept open
//   for the whole test and takes in every name Z gains.
// - exact visits: for a schema whose part of Z has grown, the closure of
//   that part, kept by its start set; what it gives inside the schema goes
//   into Z, and is learnt as a sure step from the start names it rests on.
// Once no schema's part has grown since its visit, Z is Z*.
#ifndef MORKATEL_ORDINARY_DECIDER_H_
#define MORKATEL_ORDINARY_DECIDER_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "decision_facts.h"
#include "decision_options.h"
#include "dependency_groups.h"
#include "ids.h"
#include "kept_parts.h"
#include "ordinary_closure.h"
#include "stamps.h"
#include "sure_steps.h"
#include "tuning.h"

class ordinary_decider {
 public:
  enum class verdict { preserved, lost, undecided };

  // What the tests of the run cost, for tests and benchmarks.
  struct statistics {
    std::uint64_t tests = 0, embedded = 0, unreachable = 0;
    std::uint64_t sure_verdicts = 0;  // preserved before any visit
    std::uint64_t visits = 0, closures = 0, kept_hits = 0, learnt = 0,
                  remembered = 0;
    std::uint64_t resumed = 0;  // visits that went on from an open closure
    std::uint64_t closed_sets = 0, closed_taken = 0;  // see close_hubs
    std::uint64_t sure_groups = 0;  // sure steps before any was learnt
    std::uint64_t sure_search = 0;  // finding what schemas give them
    std::uint64_t work = 0;         // of every closure, sure and exact
  };

  // The facts must outlive the decider.
  ordinary_decider(const decision_facts& facts, decision_options options);
  ~ordinary_decider();

  // Tests dependency d. With whole_z, a test that does not find d preserved
  // goes on until Z is Z*, and z() then gives it: its distinct names, in
  // the order they came in (those of the closure of nothing last, see
  // empty_closure_held). Undecided: the counting rules may differ here.
  verdict test(dependency_id d, bool whole_z);
  const std::vector<std::uint32_t>& z() const;

  statistics stats() const;

 private:
  // A closure of an exact visit, kept or just computed.
  struct closure_view;
  // The next step of a test, as grow() plans it.
  struct step_plan;

  // The facts built on first use.
  void build_closure_facts();
  bool first_build(dependency_id d);
  // The phases of build_closure_facts: the items of cl's dependencies, the
  // groups made of them (by the trie or not), and the closure of nothing.
  group_source closure_items() const;
  void build_groups(group_source items);
  void find_empty_closure();
  bool bits_pay(const dependency_groups& groups) const;
  void build_sure_dependencies();
  void drop_held(group_source& steps) const;
  bool trie_pays(const group_source& items);
  bool schemas_by_trie(std::uint64_t& work);
  bool inside_schemas(dependency_id d) const;

  // The phases of a test.
  bool begin_test(dependency_id d);
  void start_growth(const std::uint32_t* first, const std::uint32_t* last);
  void reset_z();
  void close_hubs();
  void take_in_closed(std::uint32_t n);
  const std::vector<std::uint32_t>& incomparable_taken(std::uint32_t n);
  bool embedded(dependency_id d);
  void grow();
  schema_id next_schema();
  bool idle(schema_id s);
  // grow()'s phases: the next step planned, and the visit it takes.
  void plan_step(step_plan& step);
  std::uint64_t take_step(step_plan& step);
  bool prepare_visit(schema_id s, closure_view& view);
  std::uint64_t visit(schema_id s, bool kept, closure_view view);
  void compute_closure();
  bool quirky_in_closure_of_z();
  std::uint64_t sure_work() const;
  std::uint64_t mean_cost() const;
  void learn(schema_id s, ordinary_closure& c);
  struct open_visit;
  open_visit* find_open(schema_id s);
  std::uint64_t open(schema_id s);
  std::uint64_t resume(schema_id s, open_visit& slot);
  void remember(dependency_id d);
  void add_to_z(std::uint32_t n, bool from_visit);
  // early_verdict: Z only grows, so a test stops as soon as Y lies in Z.
  bool done() const { return z_.missing == 0 && options_.on(kEarlyVerdict); }

  // The facts of the problem.
  const decision_facts& facts_;
  const compact_problem& p_;
  const given_schemas schemas_;
  const decision_options options_;
  const std::uint32_t u_;

  // Built on first use: the closure's dependencies grouped by left side,
  // the closure of the empty set, and whether a quirky dependency is ready
  // in it.
  bool built_ = false;
  std::unique_ptr<dependency_groups> groups_;
  std::vector<std::uint32_t> empty_closure_;
  stamp_set in_empty_closure_;
  bool empty_closure_quirky_ = false;
  // Per key text of its own, its group; and, when they were found schema by
  // schema, whether a schema holding a group's left side holds each name of
  // its right side (a bit per right place of the groups).
  std::vector<std::uint32_t> group_of_key_;
  std::vector<std::uint64_t> inside_;
  bool by_trie_ = false;         // see schemas_by_trie
  std::uint64_t by_groups_ = 0;  // the search group by group would cost
  // Per universe name, whether some group gives it; whether any group is
  // quirky.
  std::vector<char> gainable_;
  bool any_quirky_group_ = false;
  std::unique_ptr<ordinary_closure> exact_;

  // What the run has learnt: the sure steps, the parts of closures kept by
  // schema and start set, and the key of the last closure computed (see
  // kept_closures in the source).
  std::unique_ptr<dependency_groups> sure_;
  std::unique_ptr<ordinary_closure> sure_closure_;
  std::unique_ptr<kept_parts> kept_;
  std::vector<std::uint32_t> last_key_;
  bool last_valid_ = false;
  std::uint64_t work_before_closure_ = 0;
  std::uint64_t closure_work_ = 0, closure_work_count_ = 0;

  // closed_sets (see close_hubs): per universe name, its Z*({n}) as a
  // slice of closed_names_ (kNone: not known; kWalked: one test has gone
  // through its schemas; kPending: to be found), and
  // whether a quirky dependency was ready in it; the names whose Z*({n})
  // is to be found.
  std::vector<std::uint32_t> closed_of_;
  slices closed_names_;
  slices closed_sorted_;  // the same, each ascending
  std::vector<char> closed_quirky_;
  std::vector<std::uint32_t> hubs_;

  // The state of one test, kept for the next one when it has the same X:
  // X, Z (its names in order, and the wanted names of Y not in it), whether
  // Z has begun to grow, the schemas of
  // the names of Z gone through (those of z_.list[cursor_] up to
  // cursor_at_), per schema the size of Z when it was last visited, whether
  // a quirky dependency was ready in a visit's closure, and whether a
  // schema was left unvisited as idle.
  std::vector<std::uint32_t> left_, last_left_;
  z_names z_;
  mutable std::vector<std::uint32_t> whole_z_;  // see z()
  bool grown_ = false;
  std::size_t cursor_ = 0;
  std::uint32_t cursor_at_ = 0;
  stamped_values<std::uint32_t> visited_at_;
  stamped_values<std::uint32_t> idle_from_;  // see idle
  // Schemas to visit again before the walk goes on (see take_in_closed),
  // and whether the next one comes from them.
  std::vector<std::uint32_t> revisit_;
  bool from_revisits_ = false;
  std::vector<std::uint32_t> visited_list_;  // the schemas visited
  // The name whose Z*({n}) next_schema found next, in place of a schema.
  std::uint32_t hub_ = kNone;
  // The names whose Z*({n}) this Z took in whole (see take_in_closed).
  std::vector<std::uint32_t> taken_whole_;
  std::vector<std::uint32_t> incomparable_;  // see incomparable_taken
  std::vector<std::uint64_t> hub_mask_;
  bool quirk_ready_ = false, skipped_ = false;

  // The closures left open for schemas visited again in the test (see
  // open in the source): the schema (kNone once Z starts again), the names
  // of Z gone through, when it was last used.
  struct open_visit {
    std::uint32_t schema = kNone;
    std::uint32_t seen = 0;
    std::uint64_t used = 0;
    std::unique_ptr<ordinary_closure> closure;
  };
  static constexpr std::size_t kOpenClosures = tuning::kOpenClosures;
  std::vector<open_visit> open_;
  std::uint64_t open_clock_ = 0;

  // The state of one visit: the start set, its key, the closure's names,
  // what it gave, and what it taught.
  std::vector<std::uint32_t> start_, key_, part_, gained_;
  std::vector<std::uint32_t> learnt_left_, learnt_right_, needed_;
  stamp_set mark_;  // scratch of single steps

  statistics stats_;
};

#endif  // MORKATEL_ORDINARY_DECIDER_H_
