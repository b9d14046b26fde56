#include "ordinary_decider.h"

#include <algorithm>
#include <cassert>

#include "grouping.h"
#include "sure_steps.h"
#include "tuning.h"

namespace {

using tuning::kWorthKeeping;
using tuning::kWorthRemembering;

// A name's Z*({n}) to be found, one never to be found (past the room for
// them), and one whose schemas one test has gone through (see close_hubs).
constexpr std::uint32_t kPending = kNone - 1;
constexpr std::uint32_t kNever = kNone - 2;
constexpr std::uint32_t kWalked = kNone - 3;

}  // namespace

// The closure of an exact visit, inside the schema: the closure just
// computed from the visit's start set (which knows how each name came), the
// last closure computed (of a start set with the same closure), or a part
// kept.
struct ordinary_decider::closure_view {
  enum { fresh, last, kept } kind = fresh;
  const ordinary_closure* live = nullptr;
  kept_parts::part part{nullptr, nullptr, false};
  bool quirky = false;

  bool contains(std::uint32_t n) const {
    return kind != kept ? live->contains(n)
                        : std::binary_search(part.first, part.last, n);
  }
};

ordinary_decider::ordinary_decider(const decision_facts& facts,
                                   decision_options options)
    : facts_(facts),
      p_(facts.problem),
      schemas_(facts),
      options_(options),
      u_(facts.universe_size),
      closed_of_(facts.universe_size, kNone),
      z_(facts.problem.names.size()),
      visited_at_(facts.problem.schema_count()),
      mark_(facts.problem.names.size()) {}

ordinary_decider::~ordinary_decider() = default;

const std::vector<std::uint32_t>& ordinary_decider::z() const {
  // (empty_closure_held) The names Z holds without their being put in come
  // after the others.
  if (z_.held == nullptr) return z_.list;
  whole_z_ = z_.list;
  for (std::uint32_t n : empty_closure_)
    if (!z_.in.contains(n)) whole_z_.push_back(n);
  return whole_z_;
}

ordinary_decider::statistics ordinary_decider::stats() const {
  statistics s = stats_;
  if (exact_) s.work += exact_->work();
  if (sure_closure_) s.work += sure_closure_->work();
  return s;
}

ordinary_decider::verdict ordinary_decider::test(dependency_id d,
                                                 bool whole_z) {
  ++stats_.tests;
  close_hubs();
  const bool reachable = begin_test(d);
  if (z_.missing == 0) return verdict::preserved;
  // unreachable_name: Z gains only names that a closure adds inside a
  // schema, so a name of Y outside X that lies in no schema or on no right
  // side never comes in, whatever the rules. Example: A->N with N in no
  // schema is lost at once.
  if (!reachable && !whole_z && options_.on(kUnreachableName)) {
    ++stats_.unreachable;
    return verdict::lost;
  }
  // embedded_dependency: when one schema R holds X's universe names and
  // the names of Y outside X, the visit of R finds d's own left side in Z,
  // so cl(Z & R) holds Y; and so it does name by name, each name of Y in a
  // schema with X, as the pass of schema_trie finds them (then without
  // looking through the schemas again). REQUIRES: d's key text is its own,
  // so that d is one of cl's dependencies. Example: A,B->C over the schema
  // A,B,C,D; A->B,C over the schemas A,B and A,C.
  if (reachable && options_.on(kEmbeddedDependency) && facts_.own_key(d) &&
      (built_ && !inside_.empty() ? inside_schemas(d) : embedded(d))) {
    ++stats_.embedded;
    return verdict::preserved;
  }
  if (!built_ && first_build(d)) return verdict::preserved;
  if (!grown_) start_growth(p_.left.first(d.value), p_.left.last(d.value));
  const std::uint64_t visits_before = stats_.visits;
  const std::uint64_t exact_before = exact_->work();
  const std::size_t z_before = z_.list.size();
  grow();
  if (z_.missing == 0) {
    if (stats_.visits == visits_before) ++stats_.sure_verdicts;
    // A kept step costs each later closure that counts a place per left
    // name (in words, a bit), so only a test whose derivation took more
    // than that many closures is kept: the work of its visits' closures
    // and the names Z gained (each about two places of a closure: a firing
    // and a name), which do not grow with the tests kept (the work of the
    // sure closure does: a closure made dearer by the tests kept would
    // make every later test seem worth keeping). And the tests kept are at
    // most as many as the other sure steps, so that they at most double
    // what a sure closure goes through.
    const std::uint64_t effort =
        exact_->work() - exact_before + 2 * (z_.list.size() - z_before);
    const std::size_t cost =
        sure_->keeps_bits() ? 1 : std::max<std::size_t>(1, left_.size());
    if (options_.on(kLearnedTests) && options_.on(kSureClosure) &&
        effort >= kWorthRemembering * cost &&
        2 * stats_.remembered < sure_->size())
      remember(d);
    return verdict::preserved;
  }
  if (!quirk_ready_ && skipped_) quirk_ready_ = quirky_in_closure_of_z();
  return quirk_ready_ ? verdict::undecided : verdict::lost;
}

bool ordinary_decider::first_build(dependency_id d) {
  // The facts are built on the first test that needs them; the names of
  // its Y that Z then holds (empty_closure_held) are no longer wanted.
  // Returns whether none is left.
  build_closure_facts();
  for (const std::uint32_t* y = p_.right.first(d.value);
       y != p_.right.last(d.value); ++y)
    if (z_.wanted.contains(*y) && z_.contains(*y)) {
      z_.wanted.erase(*y);
      --z_.missing;
    }
  return z_.missing == 0;
}

void ordinary_decider::start_growth(const std::uint32_t* first,
                                    const std::uint32_t* last) {
  // Z holds X: the sure closure starts from X's universe names, or Z takes
  // in the closure of the empty set.
  grown_ = true;
  if (options_.on(kSureClosure)) {
    sure_closure_->clear();
    for (const std::uint32_t* x = first; x != last; ++x)
      if (*x < u_) sure_closure_->add(*x);
  } else if (z_.held == nullptr) {
    for (std::uint32_t n : empty_closure_) add_to_z(n, false);
  }
  quirk_ready_ = empty_closure_quirky_;
  cursor_ = cursor_at_ = 0;
  visited_at_.clear();
  visited_list_.clear();
  revisit_.clear();
}

const std::vector<std::uint32_t>& ordinary_decider::incomparable_taken(
    std::uint32_t n) {
  // (see close_hubs) A schema holding n and a name h whose Z*({h}) was
  // taken in whole may be left unvisited only when its part lies in one
  // Z*, as it does when h lies in Z*({n}) or n in Z*({h}); the names h of
  // which neither holds. Example: a schema h1,h2,t holding two such names,
  // with cl({h1,h2}) holding t and neither name in the other's Z*, must be
  // visited. REQUIRES: Z*({n}) is known.
  auto in_closed = [this](std::uint32_t of, std::uint32_t m) {
    const std::uint32_t c = closed_of_[of];
    return std::binary_search(closed_sorted_.first(c), closed_sorted_.last(c),
                              m);
  };
  assert(closed_of_[n] < kWalked);
  incomparable_.clear();
  for (std::uint32_t h : taken_whole_)
    if (!in_closed(h, n) && !in_closed(n, h)) incomparable_.push_back(h);
  return incomparable_;
}

void ordinary_decider::reset_z() {
  taken_whole_.clear();
  z_.in.clear();
  z_.list.clear();
  quirk_ready_ = false;
  skipped_ = false;
  grown_ = false;
  for (open_visit& o : open_) o.schema = kNone;
  idle_from_.clear();
}

void ordinary_decider::close_hubs() {
  // closed_sets: Z* is a closure operator, so a Z that holds a name n
  // holds Z*({n}), and a schema whose part of Z lies in Z*({n}) gives
  // nothing beyond it (cl(Z & R) & R lies in cl(Z*({n}) & R) & R, which
  // Z*({n}) holds). So once Z*({n}) is known, a test whose Z comes to n
  // takes it in whole and does not go through the schemas of n: one that
  // holds a name of Z outside it is visited through that name (those that
  // saw such a name before n came are visited again). Z*({n}) is found,
  // as a test of its own, for a name of many schemas once a second test
  // has gone through them: finding it costs about a walk through n's
  // schemas and on to the fixpoint, so it is paid for only when the walk
  // is seen to come again, and the tests that come to a name once (a
  // chain of names each in thousands of schemas, which one lost test
  // walks through) do not pay a closure for each. Example: in hub_walk,
  // every lost k_j->w_j comes to h; after the first two, each takes in
  // Z*({h}) = {h} and none visits the n schemas h,x_i,y_i.
  while (!hubs_.empty()) {
    const std::uint32_t n = hubs_.back();
    hubs_.pop_back();
    if (closed_names_.items.size() > problem_ids(p_)) {
      closed_of_[n] = kNever;
      continue;
    }
    ++stats_.closed_sets;
    reset_z();
    z_.wanted.clear();
    z_.missing = 1;  // nothing wanted: grow() goes on to the fixpoint
    add_to_z(n, false);
    start_growth(&n, &n + 1);
    grow();
    if (!quirk_ready_ && skipped_) quirk_ready_ = quirky_in_closure_of_z();
    for (std::uint32_t m : z_.list)
      if (m < u_) closed_names_.push(m);
    closed_names_.close_slice();
    const std::uint32_t c = closed_names_.size() - 1;
    closed_sorted_.items.insert(closed_sorted_.items.end(),
                                closed_names_.first(c), closed_names_.last(c));
    closed_sorted_.close_slice();
    std::sort(closed_sorted_.items.begin() + closed_sorted_.begin[c],
              closed_sorted_.items.end());
    closed_quirky_.push_back(quirk_ready_);
    closed_of_[n] = closed_names_.size() - 1;
    // The next test starts afresh.
    reset_z();
    left_.assign(1, kNone);
  }
}

void ordinary_decider::take_in_closed(std::uint32_t n) {
  // (see close_hubs) Z comes to n at z_.list[cursor_]: the schemas that
  // hold n and were visited before n came (among those visited in this
  // test, or those of n, whichever are fewer) are visited again, those
  // whose part lies in Z*({n}) to no gain; then Z takes in Z*({n}).
  const std::uint32_t c = closed_of_[n];
  ++stats_.closed_taken;
  // The schemas of n that hold a name taken in whole before it that n's
  // Z* is not comparable with are visited (see incomparable_taken), found
  // by their bits; without bits n's schemas are walked instead (see
  // next_schema).
  if (!incomparable_taken(n).empty()) {
    assert(facts_.schema_words != 0);
    std::vector<std::uint64_t>& mask = hub_mask_;
    mask.assign(facts_.schema_words, 0);
    for (std::uint32_t h : incomparable_)
      mask[h >> 6] |= std::uint64_t{1} << (h & 63);
    for (const std::uint32_t* s = facts_.schemas_of.first(n);
         s != facts_.schemas_of.last(n); ++s) {
      const std::uint64_t* bits =
          facts_.schema_bits.data() + std::size_t{*s} * facts_.schema_words;
      for (std::uint32_t w = 0; w < facts_.schema_words; ++w)
        if ((bits[w] & mask[w]) != 0) {
          revisit_.push_back(*s);
          break;
        }
    }
  }
  taken_whole_.push_back(n);
  auto seen_before = [&](std::uint32_t s) {
    return visited_at_.has(s) && visited_at_[s] <= cursor_;
  };
  if (visited_list_.size() <= facts_.schemas_of.length(n)) {
    for (std::uint32_t s : visited_list_)
      if (seen_before(s) && facts_.holds(s, n)) revisit_.push_back(s);
  } else {
    for (const std::uint32_t* s = facts_.schemas_of.first(n);
         s != facts_.schemas_of.last(n); ++s)
      if (seen_before(*s)) revisit_.push_back(*s);
  }
  for (const std::uint32_t* m = closed_names_.first(c);
       m != closed_names_.last(c); ++m)
    add_to_z(*m, true);
  if (closed_quirky_[c]) quirk_ready_ = true;
}

bool ordinary_decider::begin_test(dependency_id d) {
  // same_left_side: Z* depends on X alone, so a test whose X is the last
  // test's (as a set) goes on from the Z that test reached, its closure of
  // sure steps and its visits. Example: of A->B followed by A->C, the
  // second test starts from the first one's Z.
  last_left_.swap(left_);
  left_.assign(p_.left.first(d.value), p_.left.last(d.value));
  std::sort(left_.begin(), left_.end());
  left_.erase(std::unique(left_.begin(), left_.end()), left_.end());
  if (!options_.on(kSameLeftSide) || left_ != last_left_) {
    reset_z();
    for (std::uint32_t x : left_) add_to_z(x, false);
  }
  z_.wanted.clear();
  z_.missing = 0;
  bool reachable = true;
  for (const std::uint32_t* y = p_.right.first(d.value);
       y != p_.right.last(d.value); ++y) {
    if (z_.contains(*y) || !z_.wanted.insert(*y)) continue;
    ++z_.missing;
    if (*y >= u_ || !facts_.derivable[*y]) reachable = false;
  }
  return reachable;
}

bool ordinary_decider::embedded(dependency_id d) {
  assert(facts_.own_key(d));
  mark_.clear();
  needed_.clear();
  auto need = [&](std::uint32_t n) {
    if (n < u_ && mark_.insert(n)) needed_.push_back(n);
  };
  for (const std::uint32_t* x = p_.left.first(d.value);
       x != p_.left.last(d.value); ++x)
    need(*x);
  for (const std::uint32_t* y = p_.right.first(d.value);
       y != p_.right.last(d.value); ++y)
    if (z_.wanted.contains(*y)) need(*y);
  std::uint64_t work = 0;
  return one_schema_holds(schemas_, needed_.data(),
                          needed_.data() + needed_.size(), work);
}

bool ordinary_decider::inside_schemas(dependency_id d) const {
  assert(facts_.own_key(d) && !inside_.empty());
  const group_id g(group_of_key_[facts_.keys.key_of[d.value]]);
  const std::uint32_t* base = groups_->right_begin(group_id(0));
  std::uint32_t held = 0;
  for (const std::uint32_t* y = groups_->right_begin(g);
       y != groups_->right_end(g); ++y) {
    const std::size_t place = y - base;
    held +=
        z_.wanted.contains(*y) && ((inside_[place >> 6] >> (place & 63)) & 1);
  }
  return held == z_.missing;
}

namespace {

// The work of a visit beyond its closure: its start set, key and part
// (one unit is about one place gone through by a closure).
std::uint64_t visit_cost(std::size_t start, std::size_t schema) {
  return 16 + start + 2 * schema;
}

using tuning::kHubSchemas;

using tuning::kLookupCost;

using tuning::kSurePace;

using tuning::kWordClosureLimit;

}  // namespace

// The next step of a test as grow() plans it: the schema to visit (none
// when no schema is left), how (from a kept closure, from its open
// closure, opening one, or afresh), and what the step is likely to cost.
struct ordinary_decider::step_plan {
  schema_id next;
  bool kept = false;
  closure_view view;
  std::uint64_t estimate = 0;
  open_visit* resumed = nullptr;
  bool opens = false;
};

void ordinary_decider::grow() {
  // Z grows by sure steps and by visits. The sure steps are cheap and
  // settle most tests, but their closure can run far from Y while two
  // visits bring it, so they run only while their work so far is below
  // that of the visits with the next visit's cost (the mean cost of a
  // closure computed so far, and the schema's names): whichever settles the
  // test, the other does at most as much work. A visit whose closure is
  // known does not wait for them. Every schema that Z meets is
  // visited, in the order Z came to meet it, and again whenever its part of Z
  // grows; a schema Z does not meet would give the closure of the empty set,
  // which is in Z from the start.
  const std::uint64_t sure_start = sure_work();
  std::uint64_t visit_work = 0;
  bool sure_open = options_.on(kSureClosure);
  for (;;) {
    if (done()) return;
    step_plan step;
    plan_step(step);
    const std::uint64_t limit =
        step.next.valid() || hub_ != kNone
            ? sure_start + kSurePace * (visit_work + step.estimate)
            : ~std::uint64_t{0};
    // known_closures_first: a visit whose closure is known (kept, or the
    // last one computed) costs the schema's names and no closure, and it
    // gives everything the sure steps inside that schema give; so it goes
    // before them, and the sure steps run only ahead of a visit that
    // computes a closure (their room still counts the work of every
    // visit). Z* does not depend on the order. Example: in the relay of p_i,g_i
    // and p_i,g_(i+1) with p_i->g_i, g_i->g_(i+1), g_(i+1)->p_i, the test of
    // g_5->g_6 takes the two visits with g_5's component's closure and never
    // walks the sure steps g_5->p_4->g_4->... down the relay.
    const bool known_first = step.kept && options_.on(kKnownClosuresFirst);
    if (sure_open && !known_first && sure_work() < limit) {
      sure_open = !sure_closure_->run([&](std::uint32_t n) {
        add_to_z(n, false);
        return done() || sure_work() >= limit;
      });
      continue;
    }
    if (hub_ != kNone) {
      take_in_closed(hub_);
      cursor_at_ = facts_.schemas_of.length(hub_);
      visit_work += step.estimate;
      sure_open = options_.on(kSureClosure);
      continue;
    }
    if (!step.next.valid()) return;
    visit_work += take_step(step);
    sure_open = options_.on(kSureClosure);
  }
}

void ordinary_decider::plan_step(step_plan& step) {
  const schema_id next = next_schema();
  step.next = next;
  // A schema visited before in this test goes on from its open closure,
  // or opens one (see open).
  if (next.valid() && options_.on(kOpenVisits) && visited_at_.has(next.value)) {
    step.resumed = find_open(next);
    step.opens = step.resumed == nullptr;
  }
  if (step.resumed != nullptr) {
    step.estimate = 16 + (z_.list.size() - step.resumed->seen);
  } else if (step.opens) {
    step.estimate = visit_cost(p_.schemas.length(next.value),
                               p_.schemas.length(next.value)) +
                    mean_cost();
  } else if (next.valid()) {
    step.kept = prepare_visit(next, step.view);
    step.estimate = visit_cost(start_.size(), p_.schemas.length(next.value)) +
                    (step.kept ? 0 : mean_cost());
  }
  if (hub_ != kNone)
    step.estimate = 16 + closed_names_.length(closed_of_[hub_]) + cursor_;
}

std::uint64_t ordinary_decider::take_step(step_plan& step) {
  const schema_id next = step.next;
  if (from_revisits_)
    revisit_.pop_back();
  else
    ++cursor_at_;
  std::uint64_t work;
  if (step.resumed != nullptr)
    work = resume(next, *step.resumed);
  else if (step.opens)
    work = open(next);
  else
    work = visit(next, step.kept, step.view);
  visited_at_.set(next.value, static_cast<std::uint32_t>(z_.list.size()));
  visited_list_.push_back(next.value);
  return work;
}

schema_id ordinary_decider::next_schema() {
  // The schemas of each name of Z in turn, the names in the order they came
  // in: a schema visited after a name came in has seen it. Passing an idle
  // schema is not visit work in the race with the sure steps: the names
  // the sure steps bring make idle schemas, and counting those as visits
  // would let the sure steps run on by the work they cause.
  from_revisits_ = false;
  hub_ = kNone;
  while (!revisit_.empty()) {
    const std::uint32_t s = revisit_.back();
    if (!idle(schema_id(s))) {
      from_revisits_ = true;
      return schema_id(s);
    }
    revisit_.pop_back();
    skipped_ = true;
    visited_at_.set(s, static_cast<std::uint32_t>(z_.list.size()));
  }
  for (; cursor_ < z_.list.size(); ++cursor_, cursor_at_ = 0) {
    const std::uint32_t n = z_.list[cursor_];
    if (n >= u_) continue;
    const std::uint32_t length = facts_.schemas_of.length(n);
    // (closed_sets) A name of many schemas whose Z*({n}) is known is taken
    // in by grow() in place of a walk through them; one whose schemas this
    // test has gone through by many, as an earlier test did, has it found
    // before the next test.
    const bool hub = options_.on(kClosedSets) && length >= kHubSchemas;
    if (hub && cursor_at_ == 0 && closed_of_[n] < kWalked &&
        (facts_.schema_words != 0 || incomparable_taken(n).empty())) {
      hub_ = n;
      return schema_id();
    }
    for (; cursor_at_ < length; ++cursor_at_) {
      if (hub && cursor_at_ == kHubSchemas) {
        if (closed_of_[n] == kNone) {
          closed_of_[n] = kWalked;
        } else if (closed_of_[n] == kWalked) {
          closed_of_[n] = kPending;
          hubs_.push_back(n);
        }
      }
      const std::uint32_t s = facts_.schemas_of.first(n)[cursor_at_];
      if (visited_at_.has(s) && visited_at_[s] > cursor_) continue;
      if (!idle(schema_id(s))) return schema_id(s);
      skipped_ = true;
      visited_at_.set(s, static_cast<std::uint32_t>(z_.list.size()));
    }
  }
  return schema_id();
}

std::uint64_t ordinary_decider::sure_work() const {
  return sure_closure_ ? sure_closure_->work() : 0;
}

std::uint64_t ordinary_decider::mean_cost() const {
  if (closure_work_count_ == 0)
    return groups_->left_places() + groups_->right_places();
  return closure_work_ / closure_work_count_;
}

bool ordinary_decider::prepare_visit(schema_id s, closure_view& view) {
  // kept_closures: the part inside a schema of the closure of a start set
  // is kept by schema and set (kept_parts.h), and the last closure computed
  // serves every visit whose start set has the same closure. With
  // equivalent_names, a start set is first rid of the names of the closure
  // of the empty set and each name replaced by its component's first name,
  // which changes nothing of cl: cl(T) = cl(T - cl({})), and two names of
  // one component of the graph of one-name left sides each lie in the
  // other's closure. Example: over the cycle a0->a3, a3->a2, a2->a1, a1->a0
  // and the schemas a_i,a_(i+1), the visits with {a0}, {a1} and {a2} all
  // use the closure of {a0}. Returns whether the visit needs no closure
  // computed.
  // Z & R from Z when it is much the shorter (each of its names is looked
  // up among the schema's, by a search when the schema is no bits).
  start_.clear();
  if (kLookupCost * z_.list.size() < p_.schemas.length(s.value)) {
    for (std::uint32_t n : z_.list)
      if (n < u_ && facts_.holds(s.value, n)) start_.push_back(n);
  } else {
    for (const std::uint32_t* n = p_.schemas.first(s.value);
         n != p_.schemas.last(s.value); ++n)
      if (z_.in.contains(*n)) start_.push_back(*n);
  }
  key_.clear();
  for (std::uint32_t t : start_) {
    if (!options_.on(kEquivalentNames)) {
      key_.push_back(t);
    } else if (!in_empty_closure_.contains(t)) {
      key_.push_back(facts_.components.first[t]);
    }
  }
  std::sort(key_.begin(), key_.end());
  key_.erase(std::unique(key_.begin(), key_.end()), key_.end());
  view = closure_view{};
  if (!options_.on(kKeptClosures)) return false;
  if (last_valid_ && key_ == last_key_) {
    view.kind = closure_view::last;
    view.live = exact_.get();
    view.quirky = exact_->triggered();
    return true;
  }
  if (kept_->find(s.value, key_, view.part)) {
    view.kind = closure_view::kept;
    view.quirky = view.part.flag;
    return true;
  }
  return false;
}

std::uint64_t ordinary_decider::visit(schema_id s, bool kept,
                                      closure_view view) {
  // The visit of s with the start set and key prepare_visit found.
  ++stats_.visits;
  std::uint64_t cost = visit_cost(start_.size(), p_.schemas.length(s.value));
  if (kept) {
    ++stats_.kept_hits;
  } else {
    const std::uint64_t before = exact_->work();
    work_before_closure_ = before;
    compute_closure();
    view.kind = closure_view::fresh;
    view.live = exact_.get();
    view.quirky = exact_->triggered();
    cost += exact_->work() - before;
  }
  quirk_ready_ = quirk_ready_ || view.quirky;
  // The closure's part inside s, from the closure when it is much the
  // shorter.
  gained_.clear();
  part_.clear();
  if (view.kind != closure_view::kept &&
      kLookupCost * view.live->names().size() < p_.schemas.length(s.value)) {
    for (std::uint32_t n : view.live->names())
      if (n < u_ && facts_.holds(s.value, n)) part_.push_back(n);
  } else {
    for (const std::uint32_t* n = p_.schemas.first(s.value);
         n != p_.schemas.last(s.value); ++n)
      if (view.contains(*n)) part_.push_back(*n);
  }
  for (std::uint32_t n : part_)
    if (!z_.contains(n)) gained_.push_back(n);
  // Parts are kept of the closures that took work; a part of the last
  // closure, or of a cheap one, is as cheap to find again.
  if (view.kind == closure_view::fresh && options_.on(kKeptClosures) &&
      exact_->work() - work_before_closure_ >= kWorthKeeping) {
    std::sort(part_.begin(), part_.end());
    kept_->add(s.value, key_, part_, view.quirky);
  }
  if (view.kind == closure_view::fresh && options_.on(kLearnedGains) &&
      options_.on(kSureClosure)) {
    learnt_right_.clear();
    for (std::uint32_t n : part_)
      if (exact_->reason(n) != kNone) learnt_right_.push_back(n);
    learn(s, *exact_);
  }
  for (std::uint32_t n : gained_) add_to_z(n, true);
  return cost;
}

ordinary_decider::open_visit* ordinary_decider::find_open(schema_id s) {
  for (open_visit& o : open_)
    if (o.schema == s.value) return &o;
  return nullptr;
}

std::uint64_t ordinary_decider::open(schema_id s) {
  // open_visits: a schema visited again in a test has a closure of its
  // part left open, which later visits go on from: its part only grows
  // while Z does, and cl(cl(T) + A) = cl(T + A), so each of them costs the
  // names Z gained since and the closure's growth, not the schema's names
  // and a closure of the whole part. A few are kept open, the least lately
  // used given up. Example: in alternating, the schemas a0,...,an,g and
  // a0,...,an,f each gain one name a visit, the other schema next; each
  // visit after the first two takes in one name and fires two groups.
  ++stats_.visits;
  ++stats_.closures;
  open_visit* slot = nullptr;
  if (open_.size() < kOpenClosures) {
    open_.emplace_back();
    open_.back().closure = std::make_unique<ordinary_closure>(
        *groups_, ordinary_closure::kReasons);
    slot = &open_.back();
  } else {
    slot = &*std::min_element(open_.begin(), open_.end(),
                              [](const open_visit& a, const open_visit& b) {
                                return a.used < b.used;
                              });
  }
  slot->schema = s.value;
  slot->used = ++open_clock_;
  ordinary_closure& c = *slot->closure;
  const std::uint64_t before = c.work();
  c.clear();
  for (const std::uint32_t* n = p_.schemas.first(s.value);
       n != p_.schemas.last(s.value); ++n)
    if (z_.in.contains(*n)) c.add(*n);
  c.run();
  std::uint64_t cost =
      visit_cost(p_.schemas.length(s.value), p_.schemas.length(s.value)) +
      c.work() - before;
  quirk_ready_ = quirk_ready_ || c.triggered();
  gained_.clear();
  learnt_right_.clear();
  for (const std::uint32_t* n = p_.schemas.first(s.value);
       n != p_.schemas.last(s.value); ++n) {
    if (!c.contains(*n)) continue;
    if (!z_.contains(*n)) gained_.push_back(*n);
    if (c.reason(*n) != kNone) learnt_right_.push_back(*n);
  }
  if (options_.on(kLearnedGains) && options_.on(kSureClosure)) learn(s, c);
  for (std::uint32_t n : gained_) add_to_z(n, true);
  slot->seen = static_cast<std::uint32_t>(z_.list.size());
  return cost;
}

std::uint64_t ordinary_decider::resume(schema_id s, open_visit& slot) {
  // The visit of s that goes on from its open closure (see open): the
  // names of Z it holds that came since the last visit are taken in.
  ++stats_.visits;
  ++stats_.resumed;
  slot.used = ++open_clock_;
  ordinary_closure& c = *slot.closure;
  const std::uint64_t before = c.work();
  for (std::size_t k = slot.seen; k < z_.list.size(); ++k) {
    const std::uint32_t n = z_.list[k];
    if (n < u_ && facts_.holds(s.value, n)) c.add(n);
  }
  gained_.clear();
  c.run([&](std::uint32_t n) {
    if (facts_.holds(s.value, n) && !z_.contains(n)) gained_.push_back(n);
    return false;
  });
  const std::uint64_t cost =
      16 + (z_.list.size() - slot.seen) + c.work() - before;
  quirk_ready_ = quirk_ready_ || c.triggered();
  if (options_.on(kLearnedGains) && options_.on(kSureClosure)) {
    learnt_right_.assign(gained_.begin(), gained_.end());
    learn(s, c);
  }
  for (std::uint32_t n : gained_) add_to_z(n, true);
  slot.seen = static_cast<std::uint32_t>(z_.list.size());
  return cost;
}

void ordinary_decider::remember(dependency_id d) {
  // learned_tests: a dependency found preserved is a sure step for every
  // later test, Z* being monotone: a Z holding its left side's universe
  // names holds its right side in Z*. A test that took some work is kept
  // so. Example: the tests of a_i->a_n over the chain a_k->a_(k+1), taken
  // from the last i down, each find a_(i+1)->a_n among the sure steps.
  // REQUIRES: the test of d has just found it preserved.
  assert(z_.missing == 0);
  learnt_left_.clear();
  learnt_right_.clear();
  for (std::uint32_t x : left_)
    if (x < u_ && !z_.is_held(x)) learnt_left_.push_back(x);
  for (const std::uint32_t* y = p_.right.first(d.value);
       y != p_.right.last(d.value); ++y)
    if (z_.wanted.contains(*y) && *y < u_ &&
        std::find(learnt_right_.begin(), learnt_right_.end(), *y) ==
            learnt_right_.end())
      learnt_right_.push_back(*y);
  sure_->add(learnt_left_.data(), learnt_left_.data() + learnt_left_.size(),
             learnt_right_.data(), learnt_right_.data() + learnt_right_.size());
  ++stats_.remembered;
}

bool ordinary_decider::idle(schema_id s) {
  // idle_schemas: a visit adds only names of the schema outside Z that a
  // group of cl gives, so a schema without such names is not visited; a
  // lost test then checks quirks in the closure of the whole Z, which holds
  // every closure such a visit would compute. Example: a chain of schemas
  // a_i,a_(i+1) that Z holds whole is not walked again. Z only grows in a
  // test, so a name found in Z or not given stays so: each look goes on
  // from the name the last one stopped at, and all the looks at a schema
  // in a test go once through its names.
  if (!options_.on(kIdleSchemas)) return false;
  if (idle_from_.size() == 0) idle_from_.resize(p_.schema_count());
  const std::uint32_t* first = p_.schemas.first(s.value);
  const std::uint32_t length = p_.schemas.length(s.value);
  std::uint32_t i = idle_from_.has(s.value) ? idle_from_[s.value] : 0;
  for (; i < length; ++i)
    if (!z_.contains(first[i]) && gainable_[first[i]]) break;
  idle_from_.set(s.value, i);
  return i == length;
}

bool ordinary_decider::quirky_in_closure_of_z() {
  if (!any_quirky_group_) return false;
  ++stats_.closures;
  last_valid_ = false;
  exact_->clear();
  for (std::uint32_t n : z_.list)
    if (n < u_) exact_->add(n);
  exact_->run();
  return exact_->triggered();
}

void ordinary_decider::compute_closure() {
  ++stats_.closures;
  const std::uint64_t before = exact_->work();
  exact_->clear();
  for (std::uint32_t t : start_) exact_->add(t);
  exact_->run();
  closure_work_ += exact_->work() - before;
  ++closure_work_count_;
  last_key_.assign(key_.begin(), key_.end());
  last_valid_ = true;
}

void ordinary_decider::learn([[maybe_unused]] schema_id s,
                             ordinary_closure& c) {
  // learned_gains (sure_steps.h), in this test and the next: the run so
  // learns each projection it had to compute once. REQUIRES: learnt_right_
  // holds names of s that c derived.
  if (learnt_right_.empty()) return;
  learn_gains(c, learnt_right_.data(),
              learnt_right_.data() + learnt_right_.size(), learnt_left_,
              *sure_);
  assert(
      std::all_of(learnt_left_.begin(), learnt_left_.end(),
                  [&](std::uint32_t m) { return facts_.holds(s.value, m); }));
  ++stats_.learnt;
}

void ordinary_decider::add_to_z(std::uint32_t n, bool from_visit) {
  if (z_.add(n) && from_visit && options_.on(kSureClosure))
    sure_closure_->add(n);
}

void ordinary_decider::build_closure_facts() {
  if (built_) return;
  built_ = true;
  build_groups(closure_items());
  gainable_.assign(u_, 0);
  for (std::uint32_t g = 0; g < groups_->size(); ++g) {
    for (const std::uint32_t* y = groups_->right_begin(group_id(g));
         y != groups_->right_end(group_id(g)); ++y)
      gainable_[*y] = 1;
    any_quirky_group_ = any_quirky_group_ || groups_->quirky(group_id(g));
  }
  find_empty_closure();
  // The closures kept by their start sets take at most about half the ids
  // of the problem, and never less than a few MiB.
  if (options_.on(kKeptClosures))
    kept_ = std::make_unique<kept_parts>(
        std::max<std::size_t>(std::size_t{1} << 20, problem_ids(p_) / 2));
  sure_ = std::make_unique<dependency_groups>(u_);
  sure_closure_ =
      std::make_unique<ordinary_closure>(*sure_, ordinary_closure::kGrowing);
  if (options_.on(kSureClosure)) build_sure_dependencies();
  if (bits_pay(*sure_)) sure_->keep_bits();
}

group_source ordinary_decider::closure_items() const {
  // cl's dependencies, their sides in the universe: one per key text whose
  // dependencies have one right side, with all their left sides; a
  // dependency sharing its key text with one of another right side only
  // marks its left side quirky.
  group_source items;
  std::vector<std::uint32_t> left, right;
  const key_table& keys = facts_.keys;
  items.reserve(p_.dependency_count(), p_.left.items.size(),
                p_.right.items.size());
  for (std::uint32_t k = 0; k < keys.key_count(); ++k) {
    const std::uint32_t* first = keys.dependencies.first(k);
    const std::uint32_t* last = keys.dependencies.last(k);
    const bool shared = (facts_.quirks[*first] & kSharedKey) != 0;
    for (const std::uint32_t* d = first; d != last; ++d) {
      if (d == first || shared) left.clear();
      for (const std::uint32_t* x = p_.left.first(*d); x != p_.left.last(*d);
           ++x)
        if (*x < u_) left.push_back(*x);
      if (!shared && d + 1 != last) continue;
      right.clear();
      if (!shared)
        for (const std::uint32_t* y = p_.right.first(*d);
             y != p_.right.last(*d); ++y)
          if (*y < u_) right.push_back(*y);
      items.add(left.data(), left.data() + left.size(), right.data(),
                right.data() + right.size(), !facts_.plain(dependency_id(*d)));
    }
  }
  return items;
}

void ordinary_decider::build_groups(group_source items) {
  by_trie_ = trie_pays(items);
  std::vector<std::uint32_t> merged_into;
  group_source merged =
      merge_by_left_side(items, u_, by_trie_ ? &merged_into : nullptr);
  if (by_trie_) {
    // Each key text of its own is one item, in key order.
    const key_table& keys = facts_.keys;
    group_of_key_.assign(keys.key_count(), kNone);
    std::uint32_t item = 0;
    for (std::uint32_t k = 0; k < keys.key_count(); ++k) {
      const std::uint32_t* first = keys.dependencies.first(k);
      if ((facts_.quirks[*first] & kSharedKey) != 0) {
        item += keys.dependencies.length(k);
      } else {
        group_of_key_[k] = merged_into[item];
        ++item;
      }
    }
  }
  items = group_source();  // freed before the groups are built
  groups_ = std::make_unique<dependency_groups>(u_, std::move(merged));
  if (bits_pay(*groups_)) groups_->keep_bits();
}

void ordinary_decider::find_empty_closure() {
  exact_ = std::make_unique<ordinary_closure>(
      *groups_, ordinary_closure::kReasons | ordinary_closure::kNames);
  exact_->clear();
  in_empty_closure_.resize(p_.names.size());  // z_.held is asked of any name
  exact_->run([this](std::uint32_t n) {
    empty_closure_.push_back(n);
    in_empty_closure_.insert(n);
    return false;
  });
  empty_closure_quirky_ = exact_->triggered();
  // empty_closure_held: the closure of nothing lies in every Z* (each of
  // its names lies in some schema, whose step gives it whatever Z is), so
  // Z holds it without its names being put in, and the steps learnt leave
  // them out of their left sides: cl(T) = cl(T - cl({})). A test then costs
  // nothing for them, where putting them in costs every test their number.
  // Example: with ->e_j for a thousand names e_j of one schema, no test
  // puts a single e_j into Z, and Y = {e_5} is in Z from the start.
  if (!empty_closure_.empty() && options_.on(kEmptyClosureHeld))
    z_.held = &in_empty_closure_;
}

bool ordinary_decider::bits_pay(const dependency_groups& groups) const {
  // word_closures: a closure in rounds of words of groups costs at most
  // the universe's names times the words of groups a round, so it is taken
  // when a round costs no more than counting through every place of the
  // groups once: a few dozen columns and a few thousand groups. A closure
  // whose derivations run long goes on counting after a few rounds
  // (ordinary_closure).
  // Example: the 12,000 groups of a discovery tool's dependencies over 31
  // columns take 6,000 word operations a round, where counting through
  // them takes tens of thousands of steps a closure.
  if (!options_.on(kWordClosures)) return false;
  const std::uint64_t words = (std::uint64_t{groups.size()} + 63) / 64 + 1;
  const std::uint64_t round = std::uint64_t{u_} * words;
  return round <= kWordClosureLimit &&
         round <= groups.left_places() + groups.right_places();
}

bool ordinary_decider::trie_pays(const group_source& items) {
  // (see schemas_by_trie) The search group by group looks at the schemas
  // of each left side's rarest name, a few words each; making the trie
  // sorts the left sides. The items' left sides stand for the groups'
  // (the same sets, some more than once).
  if (!options_.on(kSchemaTrie) || facts_.schema_words == 0) return false;
  by_groups_ = 0;
  std::uint64_t places = 0;
  for (std::uint32_t i = 0; i < items.size(); ++i) {
    if (items.left.length(i) == 0 || items.right.length(i) == 0) continue;
    std::uint32_t rarest = *items.left.first(i);
    for (const std::uint32_t* n = items.left.first(i); n != items.left.last(i);
         ++n)
      if (facts_.schemas_of.length(*n) < facts_.schemas_of.length(rarest))
        rarest = *n;
    by_groups_ +=
        std::uint64_t{facts_.schemas_of.length(rarest)} * facts_.schema_words;
    places += items.left.length(i);
  }
  std::uint64_t sorting = places + 1;
  for (std::uint32_t g = items.size(); g > 1; g >>= 1) sorting += places;
  return by_groups_ > 2 * sorting;
}

bool ordinary_decider::schemas_by_trie(std::uint64_t& work) {
  // schema_trie: the schemas holding a group's left side are found group by
  // group among the schemas of its rarest name, which over a few dozen
  // names are thousands each when the schemas are many (the 3NF synthesis
  // of a discovery tool's dependencies); schema by schema, the groups whose
  // left side lies in the schema are found by one pass over the trie of
  // left sides, at the cost of those among the schema's subsets that begin
  // a left side. The pass is taken when the universe is a few words (a
  // schema is then its bits) and given at most the work of the search
  // group by group (and taken only when that costs more than sorting the
  // left sides for the trie), so that whichever is cheaper costs at most
  // about twice its work. Example: over the schemas A,B,C and C,D and the
  // groups A->C,D and C->D, the pass of A,B,C finds A and gives it C; that of
  // C,D finds C and gives it D.
  if (!by_trie_) return false;
  const std::uint32_t words = facts_.schema_words;
  const left_side_trie trie(*groups_);
  const std::uint32_t* right_base =
      groups_->size() != 0 ? groups_->right_begin(group_id(0)) : nullptr;
  std::vector<std::uint64_t>& inside = inside_;
  inside.assign((groups_->right_places() + 63) / 64, 0);
  std::uint64_t spent = trie.size();
  for (std::uint32_t s = 0; s < p_.schema_count(); ++s) {
    if (spent > by_groups_) {
      inside.clear();
      group_of_key_ = std::vector<std::uint32_t>();
      return false;
    }
    const std::uint64_t* bits =
        facts_.schema_bits.data() + std::size_t{s} * words;
    auto in = [bits](std::uint32_t n) {
      return (bits[n >> 6] >> (n & 63)) & 1;
    };
    spent += trie.within(in, [&](group_id g) {
      for (const std::uint32_t* y = groups_->right_begin(g);
           y != groups_->right_end(g); ++y) {
        ++spent;
        if (!in(*y)) continue;
        const std::size_t place = y - right_base;
        inside[place >> 6] |= std::uint64_t{1} << (place & 63);
      }
    });
  }
  work += spent;
  return true;
}

void ordinary_decider::drop_held(group_source& steps) const {
  // (empty_closure_held) The names every Z holds leave the steps: a step
  // holding one on its left would wait for it in vain, and one giving only
  // such names gives nothing.
  group_source kept;
  kept.reserve(steps.size(), steps.left.items.size(), steps.right.items.size());
  std::vector<std::uint32_t> left, right;
  auto outside = [&](const std::uint32_t* first, const std::uint32_t* last,
                     std::vector<std::uint32_t>& out) {
    out.clear();
    for (const std::uint32_t* n = first; n != last; ++n)
      if (!z_.is_held(*n)) out.push_back(*n);
  };
  for (std::uint32_t k = 0; k < steps.size(); ++k) {
    outside(steps.right.first(k), steps.right.last(k), right);
    if (right.empty()) continue;
    outside(steps.left.first(k), steps.left.last(k), left);
    kept.add(left.data(), left.data() + left.size(), right.data(),
             right.data() + right.size(), steps.quirky[k] != 0);
  }
  steps = std::move(kept);
}

void ordinary_decider::build_sure_dependencies() {
  // The closure of the empty set lies in every Z*: each of its names lies
  // in some schema, whose closure holds it whatever Z is.
  if (!empty_closure_.empty() && z_.held == nullptr)
    sure_->add(nullptr, nullptr, empty_closure_.data(),
               empty_closure_.data() + empty_closure_.size());
  // The sure steps of the groups (sure_steps.h), what the schemas hold
  // found schema by schema when that pays (see schemas_by_trie).
  const std::uint64_t budget = sure_step_budget(problem_ids(p_));
  std::uint64_t work = 0;
  const bool by_trie = schemas_by_trie(work);
  group_source steps;
  std::uint32_t longest = 0;
  search_sure_steps(*groups_, schemas_, by_trie ? &inside_ : nullptr, budget,
                    work, steps, longest);
  stats_.sure_search = work;
  if (z_.held != nullptr) drop_held(steps);
  reduce_sure_steps(steps, longest, options_.on(kReducedCover), budget, work,
                    *sure_);
  stats_.sure_groups = sure_->size();
}
