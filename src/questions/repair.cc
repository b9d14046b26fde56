#include "repair.h"

#include <algorithm>
#include <cassert>

#include "grouping.h"
#include "name_components.h"
#include "tuning.h"

namespace {

using tuning::kSureStepWork;

using tuning::kLearntPlaces;

using tuning::kWorthLearning;

using tuning::kLookupCost;

using tuning::kHubSchemas;

// A name's Z*({n}) to be found, one never to be found (past the room for
// them), and one whose schemas one test, or two, have gone through (see
// close_hubs).
constexpr std::uint32_t kPending = kNone - 1;
constexpr std::uint32_t kNever = kNone - 2;
constexpr std::uint32_t kWalked = kNone - 4;
constexpr std::uint32_t kWalkedTwice = kNone - 3;

// A visit's closure runs at most this much work beyond the schema's names
// before the schema is looked at (see visit).
constexpr std::uint64_t kVisitSpare = 16;

}  // namespace

growing_schemas::growing_schemas(const compact_problem& p,
                                 std::uint32_t name_count,
                                 const std::vector<std::uint32_t>& byte_rank)
    : p_(p),
      byte_rank_(byte_rank),
      schemas_of_(invert(p.schemas, name_count)),
      words_(schema_words_for(name_count, p)),
      added_head_(name_count, kNone),
      added_per_name_(name_count, 0),
      in_universe_(name_count, 0) {
  for (std::uint32_t n : p_.schemas.items) in_universe_[n] = 1;
  if (words_ == 0) return;
  bits_.assign(std::size_t{words_} * p.schema_count(), 0);
  for (std::uint32_t s = 0; s < p.schema_count(); ++s)
    for (const std::uint32_t* n = p.schemas.first(s); n != p.schemas.last(s);
         ++n)
      bits_[std::size_t{s} * words_ + (*n >> 6)] |= std::uint64_t{1}
                                                    << (*n & 63);
}

bool growing_schemas::holds_by_names(std::uint32_t s, std::uint32_t n) const {
  if (s < p_.schema_count())
    return std::binary_search(schemas_of_.first(n), schemas_of_.last(n), s);
  const std::uint32_t k = s - p_.schema_count();
  return std::binary_search(added_.first(k), added_.last(k), n,
                            [this](std::uint32_t a, std::uint32_t b) {
                              return byte_rank_[a] < byte_rank_[b];
                            });
}

void growing_schemas::add(const std::vector<std::uint32_t>& names) {
  assert(std::adjacent_find(names.begin(), names.end(),
                            [this](std::uint32_t a, std::uint32_t b) {
                              return byte_rank_[a] >= byte_rank_[b];
                            }) == names.end());
  const std::uint32_t s = total();
  if (words_ != 0) bits_.resize(bits_.size() + words_, 0);
  for (std::uint32_t n : names) {
    if (words_ != 0)
      bits_[std::size_t{s} * words_ + (n >> 6)] |= std::uint64_t{1} << (n & 63);
    added_.push(n);
    added_links_.push_back({s, added_head_[n]});
    added_head_[n] = static_cast<std::uint32_t>(added_links_.size() - 1);
    ++added_per_name_[n];
    in_universe_[n] = 1;
  }
  added_.close_slice();
}

decomposition_repair::decomposition_repair(const list_closure& c,
                                           search_options options,
                                           decision_options shortcuts)
    : c_(c),
      options_(options),
      shortcuts_(shortcuts),
      p_(c.problem()),
      byte_rank_(byte_order_ranks(c.problem().names)),
      schemas_(c.problem(), c.name_count(), byte_rank_),
      visit_closure_(c.groups(),
                     ordinary_closure::kReasons | ordinary_closure::kNames),
      z_(c.name_count()),
      targets_(c.name_count()),
      queued_(c.problem().schema_count()),

      part_head_(c.problem().schema_count()),
      visited_(c.problem().schema_count()),
      idle_from_(c.problem().schema_count()),
      check_closure_(c.groups()) {
  sure_ = std::make_unique<dependency_groups>(c_.name_count());
  sure_closure_ =
      std::make_unique<ordinary_closure>(*sure_, ordinary_closure::kGrowing);
  learnt_limit_ = problem_ids(p_) + kLearntPlaces;
}

decomposition_repair::~decomposition_repair() = default;

void decomposition_repair::build_sure_steps() {
  // The sure steps of the groups over the schemas so far (sure_steps.h),
  // found on the first test that grows Z, as the decision finds its facts:
  // when one schema holds each dependency or its Y cannot be reached, no
  // test needs them. A group whose left side no schema holds gives none.
  if (sure_built_) return;
  sure_built_ = true;
  if (!shortcuts_.on(kSureClosure)) return;
  const std::uint64_t budget = kSureStepWork * (problem_ids(p_) + 1);
  std::uint64_t work = 0;
  group_source steps;
  std::uint32_t longest = 0;
  search_sure_steps(c_.groups(), schemas_, nullptr, budget, work, steps,
                    longest);
  reduce_sure_steps(steps, longest, shortcuts_.on(kReducedCover), budget, work,
                    *sure_);
}

std::vector<std::uint32_t> decomposition_repair::added(std::uint32_t k) const {
  const std::uint32_t s = p_.schema_count() + k;
  return std::vector<std::uint32_t>(schemas_.names_first(s),
                                    schemas_.names_last(s));
}

void decomposition_repair::add_schema(const std::vector<std::uint32_t>& names) {
  schemas_.add(names);
  grown_ = false;  // Z* grows with the schemas
  if (!closed_hubs_.empty()) keep_closed(schemas_.total() - 1);
  queued_.resize(schemas_.total());
  part_head_.resize(schemas_.total());
  visited_.resize(schemas_.total());
  idle_from_.resize(schemas_.total());
}

bool decomposition_repair::in_z(std::uint32_t n) const {
  // Every schema's visit with an empty part gives the names of E in it.
  return z_.in.contains(n) || (c_.always(n) && schemas_.in_universe(n));
}

void decomposition_repair::link(std::uint32_t s, std::uint32_t n, bool queue) {
  if (!part_head_.has(s)) part_head_.set(s, kNone);
  part_links_.push_back({n, part_head_[s]});
  part_head_[s] = static_cast<std::uint32_t>(part_links_.size() - 1);
  if (queue && queued_.insert(s)) queue_.push_back(s);
}

bool decomposition_repair::add_to_z(std::uint32_t n) {
  if ((c_.always(n) && schemas_.in_universe(n)) || !z_.add(n)) return done();
  if (shortcuts_.on(kClosedSets) && schemas_.count_of(n) >= kHubSchemas) {
    if (closed_of_.empty()) closed_of_.assign(c_.name_count(), kNone);
    std::uint32_t& state = closed_of_[n];
    if (state < kWalked && takes_closed(n)) return take_in_closed(n);
    // A name of many schemas walked by a third test has its Z*({n})
    // found before the next one (see close_hubs).
    if (state == kNone) {
      state = kWalked;
    } else if (state == kWalked) {
      state = kWalkedTwice;
    } else if (state == kWalkedTwice) {
      state = kPending;
      hubs_.push_back(n);
    }
  }
  schemas_.any_of(n, [&](std::uint32_t s) {
    link(s, n);
    return false;
  });
  return done();
}

bool decomposition_repair::in_closed(std::uint32_t c, std::uint32_t n) const {
  return std::binary_search(closed_names_.first(c), closed_names_.last(c), n);
}

bool decomposition_repair::takes_closed(std::uint32_t n) const {
  // (see close_hubs) The names of Z left out of the parts of their
  // schemas must be such that of any two, one lies in the Z*({m}) of the
  // other: a schema whose part is only such names then has it within the
  // Z*({m}) of one of them, and gives nothing beyond it.
  const std::uint32_t c = closed_of_[n];
  for (std::uint32_t m : hubs_in_z_)
    if (!in_closed(c, m) && !in_closed(closed_of_[m], n)) return false;
  return true;
}

bool decomposition_repair::take_in_closed(std::uint32_t n) {
  // (see close_hubs) n is left out of the parts of its schemas but for
  // those visited before in this test (among those visited, or those of
  // n, whichever are fewer), which take it in and are visited again; a
  // schema visited later takes it in at its first visit. Then Z takes in
  // Z*({n}).
  hubs_in_z_.push_back(n);
  ++closed_taken_;
  if (visited_list_.size() <= schemas_.count_of(n)) {
    for (std::uint32_t s : visited_list_)
      if (schemas_.holds(s, n)) link(s, n);
  } else {
    schemas_.any_of(n, [&](std::uint32_t s) {
      if (visited_.contains(s)) link(s, n);
      return false;
    });
  }
  const std::uint32_t c = closed_of_[n];
  const bool sure = shortcuts_.on(kSureClosure);
  for (const std::uint32_t* m = closed_names_.first(c);
       m != closed_names_.last(c); ++m) {
    if (in_z(*m)) continue;
    if (sure) sure_closure_->add(*m);
    if (add_to_z(*m)) return true;
  }
  return done();
}

void decomposition_repair::close_hubs() {
  // closed_sets: Z* is a closure operator, so a Z that holds a name n
  // holds Z*({n}), and a schema whose part of Z lies in Z*({n}) gives
  // nothing beyond it (cl(Z & R) & R lies in cl(Z*({n}) & R) & R, which
  // Z*({n}) holds). So once Z*({n}) is known, a test whose Z comes to n
  // takes it in whole and does not go through the schemas of n: n goes
  // only into the parts of schemas that Z meets through other names. It
  // is found, as a test of its own, for a name of many schemas once a
  // third test has gone through them: finding it costs about such a walk,
  // so that it costs at most a third more than the walks it saves, and the
  // tests that come to a name once or twice do not pay for it (over the
  // 40,000 schemas of chase_sloppy_guarded, every name in thousands of
  // them, finding each after a second walk doubled the time of -r). A schema
  // added later leaves it as it is unless its step from Z*({n}) gives more (see
  // add_schema). Example: in hub_walk, every lost k_j->w_j comes to h; after
  // the first three, each takes in Z*({h}) = {h} and none visits the n schemas
  // h,x_i,y_i.
  while (!hubs_.empty()) {
    const std::uint32_t n = hubs_.back();
    hubs_.pop_back();
    if (closed_names_.items.size() > problem_ids(p_)) {
      closed_of_[n] = kNever;
      continue;
    }
    x_.assign(1, n);
    y_.clear();
    z_.clear();
    z_.missing = 1;  // nothing wanted: grow() goes on to the fixpoint
    grown_ = false;
    build_sure_steps();
    grow();
    grown_ = false;  // the next test starts afresh
    closed_.assign(z_.list.begin(), z_.list.end());
    std::sort(closed_.begin(), closed_.end());
    for (std::uint32_t m : closed_) closed_names_.push(m);
    closed_names_.close_slice();
    closed_of_[n] = closed_names_.size() - 1;
    closed_hubs_.push_back(n);
  }
}

void decomposition_repair::keep_closed(std::uint32_t s) {
  // (see close_hubs) The added schema s leaves Z*({n}) as it is when its
  // step from Z*({n}) gives nothing more: Z*({n}) is then still a fixpoint
  // holding n, and the least one, the schemas having only grown.
  std::vector<std::uint32_t> kept;
  for (std::uint32_t n : closed_hubs_) {
    const std::uint32_t c = closed_of_[n];
    check_closure_.clear();
    bool meets = false;
    for (const std::uint32_t* m = schemas_.names_first(s);
         m != schemas_.names_last(s); ++m)
      if (in_closed(c, *m) && !c_.always(*m)) {
        check_closure_.add(*m);
        meets = true;
      }
    bool more = false;
    if (meets)
      check_closure_.run([&](std::uint32_t m) {
        return more = schemas_.holds(s, m) && !in_closed(c, m);
      });
    if (more) {
      closed_of_[n] = kNone;
    } else {
      kept.push_back(n);
    }
  }
  closed_hubs_.swap(kept);
}

bool decomposition_repair::run_sure() {
  if (!shortcuts_.on(kSureClosure)) return done();
  bool stop = done();
  sure_closure_->run([&](std::uint32_t n) { return stop = add_to_z(n); });
  return stop;
}

std::vector<std::uint32_t> decomposition_repair::mend(
    const std::function<void(std::uint32_t)>& progress) {
  std::vector<std::uint32_t> each(p_.dependency_count() + 1);
  for (std::uint32_t i = 0; i < each.size(); ++i) each[i] = i;
  std::vector<std::uint32_t> mended;
  for (const std::vector<std::uint32_t>& run : mend_runs(each, progress))
    mended.push_back(run.front());
  return mended;
}

std::vector<char> decomposition_repair::lost(
    const std::function<void(std::uint32_t)>& progress) {
  // Those whose left side lies lowest in the graph first: along a chain,
  // each test then finds the step that the test before it learnt.
  const std::uint32_t count = p_.dependency_count();
  std::vector<std::uint32_t> order(count), top(count, 0);
  for (std::uint32_t i = 0; i < count; ++i) {
    order[i] = i;
    for (const std::uint32_t* x = p_.left.first(i); x != p_.left.last(i); ++x)
      if (!c_.always(*x)) top[i] = std::max(top[i], c_.rank(*x) + 1);
  }
  std::stable_sort(
      order.begin(), order.end(),
      [&top](std::uint32_t a, std::uint32_t b) { return top[a] < top[b]; });
  std::vector<char> lost(count, 0);
  for (std::uint32_t k = 0; k < count; ++k) {
    if (progress) progress(k);
    lost[order[k]] = !test(order[k]);
  }
  return lost;
}

std::vector<std::vector<std::uint32_t>> decomposition_repair::mend_runs(
    const std::vector<std::uint32_t>& run_begins,
    const std::function<void(std::uint32_t)>& progress) {
  // A dependency preserved by the given schemas is preserved at its turn,
  // whatever has been added before it, so every dependency is first tested
  // against the given schemas; then those found lost are taken again, run
  // by run, against the schemas added so far: until one is added, the
  // first tests stand.
  assert(!run_begins.empty() && run_begins.front() == 0 &&
         run_begins.back() == p_.dependency_count() &&
         std::is_sorted(run_begins.begin(), run_begins.end()));
  const std::vector<char> lost_first = lost(progress);
  std::vector<std::vector<std::uint32_t>> mended;
  std::vector<std::uint32_t> run;
  for (std::size_t k = 0; k + 1 < run_begins.size(); ++k) {
    run.clear();
    for (std::uint32_t i = run_begins[k]; i < run_begins[k + 1]; ++i)
      if (lost_first[i] && (mended.empty() || !test(i))) run.push_back(i);
    if (run.empty()) continue;
    add_schema_of(run);
    mended.push_back(run);
  }
  return mended;
}

bool decomposition_repair::test(std::uint32_t i) {
  if (shortcuts_.on(kClosedSets)) close_hubs();
  // same_left_side: Z* depends on X and the schemas alone, so a test whose
  // X is the last grown test's (as a set), with no schema added since,
  // goes on from the Z that test reached, its closure of sure steps, its
  // queue and its visits. Example: in chase_b_chain, the tests of c_n->q_j
  // for every j each start from the Z of the one before, where each would
  // walk the sure steps down the chain c_n, ..., c_1 again.
  left_.assign(p_.left.first(i), p_.left.last(i));
  std::sort(left_.begin(), left_.end());
  left_.erase(std::unique(left_.begin(), left_.end()), left_.end());
  const bool same =
      shortcuts_.on(kSameLeftSide) && grown_ && left_ == x_sorted_;
  y_.clear();
  if (same) {
    z_.wanted.clear();
    z_.missing = 0;
  } else {
    grown_ = false;
    x_.clear();
    z_.clear();
    for (const std::uint32_t* n = p_.left.first(i); n != p_.left.last(i); ++n)
      if (z_.in.insert(*n)) x_.push_back(*n);
  }
  bool unreachable = false;
  for (const std::uint32_t* n = p_.right.first(i); n != p_.right.last(i); ++n) {
    if (in_z(*n) || !z_.wanted.insert(*n)) continue;
    ++z_.missing;
    y_.push_back(*n);
    // unreachable_name: Z gains only names of schemas, and only those
    // something gives.
    unreachable = unreachable || !schemas_.in_universe(*n) || !c_.derivable(*n);
  }
  if (z_.missing == 0) return true;
  if (unreachable && shortcuts_.on(kUnreachableName)) return false;
  if (shortcuts_.on(kEmbeddedDependency)) {
    std::vector<std::uint32_t>& names = start_;
    names = x_;
    names.insert(names.end(), y_.begin(), y_.end());
    std::uint64_t work = 0;
    if (one_schema_holds(schemas_, names.data(), names.data() + names.size(),
                         work))
      return true;
  }
  build_sure_steps();
  const std::uint64_t before = closure_work();
  const bool preserved = same ? grow_on() : grow();
  if (shortcuts_.on(kLearnedTests) && shortcuts_.on(kSureClosure))
    learn_test(closure_work() - before);
  return preserved;
}

void decomposition_repair::add_schema_of(
    const std::vector<std::uint32_t>& dependencies) {
  // The schema of their names, in byte order; their dependencies are then
  // sure steps.
  std::vector<std::uint32_t> names, left, right;
  stamp_set& seen = z_.wanted;
  for (std::uint32_t i : dependencies) {
    names.insert(names.end(), p_.left.first(i), p_.left.last(i));
    names.insert(names.end(), p_.right.first(i), p_.right.last(i));
  }
  std::sort(names.begin(), names.end(),
            [this](std::uint32_t a, std::uint32_t b) {
              return byte_rank_[a] < byte_rank_[b];
            });
  names.erase(std::unique(names.begin(), names.end()), names.end());
  add_schema(names);
  for (std::uint32_t i : dependencies) {
    seen.clear();
    left.clear();
    right.clear();
    for (const std::uint32_t* n = p_.left.first(i); n != p_.left.last(i); ++n)
      if (seen.insert(*n) && !c_.always(*n)) left.push_back(*n);
    for (const std::uint32_t* n = p_.right.first(i); n != p_.right.last(i); ++n)
      if (seen.insert(*n) && !c_.always(*n)) right.push_back(*n);
    if (!right.empty() && shortcuts_.on(kSureClosure))
      sure_->add(left.data(), left.data() + left.size(), right.data(),
                 right.data() + right.size());
  }
}

bool decomposition_repair::grow() {
  // Z starts as X and grows by sure steps, then by visits of the schemas
  // whose part has grown, until Y lies in Z or no part grows.
  queue_.clear();
  queue_next_ = 0;
  queued_.clear();
  part_head_.clear();
  part_links_.clear();
  visited_.clear();
  visited_list_.clear();
  hubs_in_z_.clear();
  idle_from_.clear();
  for (open_visit& o : open_) o.schema = kNone;
  x_sorted_ = x_;
  std::sort(x_sorted_.begin(), x_sorted_.end());
  z_.in.clear();
  z_.list.clear();
  if (shortcuts_.on(kSureClosure)) {
    sure_closure_->clear();
    for (std::uint32_t n : x_)
      if (!c_.always(n)) sure_closure_->add(n);
  }
  for (std::uint32_t n : x_) add_to_z(n);
  grown_ = true;
  return grow_on();
}

bool decomposition_repair::grow_on() {
  if (run_sure()) return true;
  while (queue_next_ < queue_.size()) {
    const std::uint32_t s = queue_[queue_next_++];
    queued_.erase(s);
    if (visit(s)) return true;
    if (run_sure()) return true;
  }
  return z_.missing == 0;
}

std::uint64_t decomposition_repair::closure_work() const {
  std::uint64_t work = sure_closure_->work() + visit_closure_.work();
  for (const open_visit& o : open_) work += o.closure->work();
  return work;
}

void decomposition_repair::learn_test(std::uint64_t work) {
  // A test that took work is kept as a sure step from X to the names Z
  // reached, all of them in the least Z that holds X, when that pays; else
  // to the names of Y it reached, when that does.
  learnt_.clear();
  for (std::uint32_t n : x_)
    if (!c_.always(n)) learnt_.push_back(n);
  for (const std::vector<std::uint32_t>* names : {&z_.list, &y_}) {
    gained_.clear();
    for (std::uint32_t n : *names)
      if (!c_.always(n) && z_.in.contains(n) &&
          !std::binary_search(x_sorted_.begin(), x_sorted_.end(), n))
        gained_.push_back(n);
    const std::uint64_t places = learnt_.size() + gained_.size();
    if (gained_.empty() || work < kWorthLearning * places ||
        learnt_places_ + places > learnt_limit_)
      continue;
    learnt_places_ += places;
    sure_->add(learnt_.data(), learnt_.data() + learnt_.size(), gained_.data(),
               gained_.data() + gained_.size());
    return;
  }
}

bool decomposition_repair::visit(std::uint32_t s) {
  // The closure of the schema's part of Z, and what it gives inside the
  // schema beyond Z.
  if (shortcuts_.on(kIdleSchemas) && idle(s)) return false;
  ++visits_;
  if (shortcuts_.on(kOpenVisits) && visited_.contains(s)) {
    open_visit* slot = find_open(s);
    return slot != nullptr ? resume(s, *slot) : open(s);
  }
  if (!visited_.contains(s)) {
    visited_.insert(s);
    visited_list_.push_back(s);
    // (closed_sets) The names of Z left out of the parts of their schemas.
    for (std::uint32_t n : hubs_in_z_)
      if (schemas_.holds(s, n)) link(s, n, false);
  }
  std::uint32_t top = 0;
  if (!part_start(s, top)) return false;
  const bool own_start = start_closure();
  if (!find_gains(s, top)) return false;
  return take_gains(own_start);
}

bool decomposition_repair::part_start(std::uint32_t s, std::uint32_t& top) {
  // The schema's part of Z into start_, ascending, and the highest rank of
  // its names outside E; false when all of them lie in E.
  start_.clear();
  bool any = false;
  for (std::uint32_t at = part_head_[s]; at != kNone;
       at = part_links_[at].next) {
    const std::uint32_t n = part_links_[at].item;
    start_.push_back(n);
    if (c_.always(n)) continue;
    top = any ? std::max(top, c_.rank(n)) : c_.rank(n);
    any = true;
  }
  if (!any) return false;
  std::sort(start_.begin(), start_.end());
  return true;
}

bool decomposition_repair::start_closure() {
  // kept_closures: the closure of the last visit serves the next one with
  // the same closure, and goes on from where it stopped. With
  // equivalent_names, that is a start set of the same key: its names
  // outside E, each replaced by the first name of its component of the
  // graph of one-name left sides, which changes nothing of the closure
  // (the groups hold no name of E, and two names of one component each lie
  // in the other's closure). Example: in cycle, a0->a6399, a_(i+1)->a_i
  // over the schemas a_i,a_(i+1), the test of a0->a6399 visits a_i,a_(i+1)
  // with {a_i} for each i; every start set has the key {a0}, so the closure
  // of {a0}, which runs once round the cycle, serves every visit, where
  // computed afresh each would run round it again.
  key_.clear();
  if (shortcuts_.on(kEquivalentNames)) {
    build_components();
    for (std::uint32_t n : start_)
      if (!c_.always(n)) key_.push_back(component_first_[n]);
    std::sort(key_.begin(), key_.end());
    key_.erase(std::unique(key_.begin(), key_.end()), key_.end());
  } else {
    key_ = start_;
  }
  const bool fresh =
      !shortcuts_.on(kKeptClosures) || !last_valid_ || key_ != last_key_;
  if (fresh) {
    visit_closure_.clear();
    for (std::uint32_t n : start_) visit_closure_.add(n);
    last_start_.swap(start_);
    last_key_.swap(key_);
    last_valid_ = true;
    last_complete_ = false;
  }
  // A closure of another start set knows how each name came from its own
  // start names, which the schema need not hold: it teaches nothing here.
  return fresh || start_ == last_start_;
}

bool decomposition_repair::find_gains(std::uint32_t s, std::uint32_t top) {
  // Into gained_, what the closure gives inside s beyond Z; false when s
  // has no name the closure may give.
  // The closure runs first for at most about the schema's names of work:
  // when it ends so, what it gives inside the schema is found from its
  // names or the schema's, whichever are fewer; else the names of the
  // schema it may give (outside Z, derivable, ranked at most as the part's
  // top) are its targets, and it stops once it holds them all. Either way
  // a visit costs at most about twice the less of its closure to the end
  // and the schema's names with the closure to its last target. Example:
  // in alternating, the test of a_i,g->h_i visits a0,...,an,g with
  // {a_i, g}, whose closure ends at a_(i+1) after four names, where a look
  // at the schema's names would go through n of them.
  const std::uint32_t length = schemas_.length(s);
  if (!last_complete_) {
    const std::uint64_t before = visit_closure_.work();
    last_complete_ = visit_closure_.run([&](std::uint32_t) {
      return visit_closure_.work() - before >= kVisitSpare + length;
    });
  }
  gained_.clear();
  if (last_complete_) {
    const std::vector<std::uint32_t>& names = visit_closure_.names();
    if (kLookupCost * names.size() < length) {
      for (std::uint32_t n : names)
        if (!in_z(n) && schemas_.holds(s, n)) gained_.push_back(n);
    } else {
      for (const std::uint32_t* n = schemas_.names_first(s);
           n != schemas_.names_last(s); ++n)
        if (!in_z(*n) && visit_closure_.contains(*n)) gained_.push_back(*n);
    }
  } else {
    targets_.clear();
    target_list_.clear();
    for (const std::uint32_t* n = schemas_.names_first(s);
         n != schemas_.names_last(s); ++n)
      if (!in_z(*n) && c_.derivable(*n) && c_.rank(*n) <= top &&
          targets_.insert(*n))
        target_list_.push_back(*n);
    if (target_list_.empty()) return false;
    std::uint32_t got = 0;
    for (std::uint32_t n : target_list_) got += visit_closure_.contains(n);
    if (got < target_list_.size())
      last_complete_ = visit_closure_.run([&](std::uint32_t n) {
        return targets_.contains(n) && ++got == target_list_.size();
      });
    for (std::uint32_t n : target_list_)
      if (visit_closure_.contains(n)) gained_.push_back(n);
  }
  return true;
}

bool decomposition_repair::take_gains(bool own_start) {
  // learned_gains (sure_steps.h), each name from the start names its own
  // derivation rests on.
  const bool sure = shortcuts_.on(kSureClosure);
  if (sure && own_start && shortcuts_.on(kLearnedGains))
    for (const std::uint32_t& n : gained_) {
      if (learnt_places_ >= learnt_limit_) break;
      learn_gains(visit_closure_, &n, &n + 1, learnt_, *sure_);
      learnt_places_ += learnt_.size() + 1;
    }
  for (std::uint32_t n : gained_) {
    if (sure) sure_closure_->add(n);
    if (add_to_z(n)) return true;
  }
  return false;
}

void decomposition_repair::build_components() {
  // The graph of one-name left sides of the groups, its components found
  // on first use.
  if (!component_first_.empty()) return;
  const dependency_groups& groups = c_.groups();
  std::vector<std::uint32_t> source_of;
  slices targets;
  for (std::uint32_t g = 0; g < groups.size(); ++g) {
    const group_id id(g);
    if (groups.left_size(id) != 1) continue;
    source_of.push_back(*groups.left_begin(id));
    for (const std::uint32_t* y = groups.right_begin(id);
         y != groups.right_end(id); ++y)
      targets.push(*y);
    targets.close_slice();
  }
  component_first_ = find_components(c_.name_count(), source_of, targets).first;
}

bool decomposition_repair::idle(std::uint32_t s) {
  // idle_schemas: a visit adds only names of the schema outside Z that
  // something gives, so a schema without such names is not visited. Z only
  // grows in a test, so a name found in Z or not given stays so: each look
  // goes on from the name the last one stopped at, and all the looks at a
  // schema in a test go once through its names. Example: in cycle, the
  // schema a_i,a_(i+1) is not visited again once Z holds both.
  const std::uint32_t* first = schemas_.names_first(s);
  const std::uint32_t length = schemas_.length(s);
  std::uint32_t i = idle_from_.has(s) ? idle_from_[s] : 0;
  for (; i < length; ++i)
    if (!in_z(first[i]) && c_.derivable(first[i])) break;
  idle_from_.set(s, i);
  return i == length;
}

decomposition_repair::open_visit* decomposition_repair::find_open(
    std::uint32_t s) {
  for (open_visit& o : open_)
    if (o.schema == s) return &o;
  return nullptr;
}

bool decomposition_repair::open(std::uint32_t s) {
  // open_visits: a schema visited again in a test has a closure of its
  // part left open, which later visits go on from: its part only grows
  // while Z does, and cl(cl(T) + A) = cl(T + A), so each of them costs the
  // names its part gained since and the closure's growth, not the schema's
  // names and a closure of the whole part. A few are kept open, the least
  // lately used given up. Example: in alternating, the schemas a0,...,an,g
  // and a0,...,an,f each gain one name a visit, the other schema next;
  // each visit after the first two takes in one name and fires two groups.
  open_visit* slot = nullptr;
  if (open_.size() < tuning::kOpenClosures) {
    open_.emplace_back();
    open_.back().closure = std::make_unique<ordinary_closure>(
        c_.groups(), ordinary_closure::kReasons);
    slot = &open_.back();
  } else {
    slot = &*std::min_element(open_.begin(), open_.end(),
                              [](const open_visit& a, const open_visit& b) {
                                return a.used < b.used;
                              });
  }
  slot->schema = s;
  slot->closure->clear();
  for (std::uint32_t at = part_head_[s]; at != kNone; at = part_links_[at].next)
    if (!c_.always(part_links_[at].item))
      slot->closure->add(part_links_[at].item);
  return take_open(s, *slot);
}

bool decomposition_repair::resume(std::uint32_t s, open_visit& slot) {
  // (see open) The names of the part that came since the last visit, the
  // newest first in the part's list, are taken in.
  for (std::uint32_t at = part_head_[s]; at != kNone && at >= slot.seen;
       at = part_links_[at].next)
    if (!c_.always(part_links_[at].item))
      slot.closure->add(part_links_[at].item);
  return take_open(s, slot);
}

bool decomposition_repair::take_open(std::uint32_t s, open_visit& slot) {
  // The open closure runs to its end; what it gives inside the schema
  // beyond Z goes into Z, each name learnt from the part's names its
  // derivation rests on (learned_gains).
  slot.used = ++open_clock_;
  ordinary_closure& c = *slot.closure;
  gained_.clear();
  c.run([&](std::uint32_t n) {
    if (!in_z(n) && schemas_.holds(s, n)) gained_.push_back(n);
    return false;
  });
  const bool sure = shortcuts_.on(kSureClosure);
  if (sure && shortcuts_.on(kLearnedGains))
    for (const std::uint32_t& n : gained_) {
      if (learnt_places_ >= learnt_limit_) break;
      learn_gains(c, &n, &n + 1, learnt_, *sure_);
      learnt_places_ += learnt_.size() + 1;
    }
  bool stop = false;
  for (std::uint32_t n : gained_) {
    if (sure) sure_closure_->add(n);
    if ((stop = add_to_z(n))) break;
  }
  slot.seen = static_cast<std::uint32_t>(part_links_.size());
  return stop;
}

bool decomposition_repair::lossless(std::vector<std::uint32_t>& key) {
  // Lossless exactly when some schema's closure holds the universe.
  std::vector<std::uint32_t> universe;
  for (std::uint32_t n = 0; n < c_.name_count(); ++n)
    if (schemas_.in_universe(n)) universe.push_back(n);
  std::sort(universe.begin(), universe.end(),
            [this](std::uint32_t a, std::uint32_t b) {
              return byte_rank_[a] < byte_rank_[b];
            });
  closure_probe probe(c_, options_);
  work_budget unlimited;
  probe.set_target(universe.data(), universe.data() + universe.size(),
                   unlimited);
  // A name that nothing gives must be in the schema.
  std::vector<std::uint32_t>& fixed = start_;
  fixed.clear();
  for (std::uint32_t n : universe)
    if (!c_.derivable(n)) fixed.push_back(n);
  const std::uint32_t rarest =
      rarest_name(schemas_, fixed.data(), fixed.data() + fixed.size());
  std::vector<std::uint32_t> x;
  auto superkey = [&](std::uint32_t s) {
    x.clear();
    for (const std::uint32_t* n = schemas_.names_first(s);
         n != schemas_.names_last(s); ++n)
      x.push_back(probe.local(*n));
    std::sort(x.begin(), x.end());
    return probe.holds_all(x);
  };
  bool found = false;
  if (rarest != kNone) {
    found = schemas_.any_of(rarest, superkey);
  } else {
    for (std::uint32_t s = 0; s < schemas_.total() && !found; ++s)
      found = superkey(s);
  }
  if (found) return true;
  std::vector<std::uint32_t> rest(universe.size());
  for (std::uint32_t i = 0; i < universe.size(); ++i) rest[i] = i;
  probe.make_minimal(rest);
  key.clear();
  for (std::uint32_t i : rest) key.push_back(universe[i]);
  return false;
}
