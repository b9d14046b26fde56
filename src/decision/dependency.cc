#include "dependency.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "counting_closure.h"
#include "grouping.h"
#include "platform.h"
#include "reader.h"
#include "sure_steps.h"
#include "tuning.h"

const std::vector<std::uint32_t> preservation_test::kNoZ;

namespace {

// A lost test whose Z find_lost did not keep.
constexpr std::uint64_t kNotKept = ~std::uint64_t{0};

}  // namespace

attribute_list Linlezar(const attribute_list& U, const dependency_list& F,
                        attribute_list X) {
  return Linlezar(U, F, std::move(X), decision_options{});
}

attribute_list Linlezar(const attribute_list& U, const dependency_list& F,
                        attribute_list X, decision_options options) {
  // The universe's names first, so that they are the ids below its size.
  compact_problem p;
  for (const std::string& name : U) p.names.intern(name);
  const std::uint32_t universe = p.names.size();
  for (const fuggoseg& d : F) {
    for (const std::string& name : d.X) p.left.push(p.names.intern(name));
    p.left.close_slice();
    for (const std::string& name : d.Y) p.right.push(p.names.intern(name));
    p.right.close_slice();
  }
  std::vector<std::uint32_t> start;
  for (const std::string& name : X) {
    const std::uint32_t id = p.names.intern(name);
    if (std::find(start.begin(), start.end(), id) == start.end())
      start.push_back(id);
  }
  const key_table keys = find_keys(p);
  counting_closure closure(p, keys, universe, options);
  closure.run(start.data(), start.data() + start.size());
  if (!closure.fired_any()) return X;
  for (std::uint32_t n : closure.gained()) X.emplace_back(p.names.name(n));
  racionalizal(X);
  return X;
}

bool Fuggorzo(const compact_problem& p, decision_options options,
              const std::function<void(std::uint32_t)>& before_each) {
  preservation_test test(p, options);
  const std::vector<std::uint32_t> order = test.order();
  assert(order.size() == p.dependency_count());
  for (std::uint32_t k = 0; k < order.size(); ++k) {
    if (before_each) before_each(k);
    if (!test.preserves(order[k])) return false;
  }
  return true;
}

bool find_lost(
    const compact_problem& p, decision_options options,
    const lost_dependency& lost,
    const std::function<void(std::uint32_t, std::uint32_t)>& before_each,
    std::uint64_t room) {
  // The first pass keeps the Z of its lost tests while they fit in room;
  // the second writes them in list order, testing again those whose Z was
  // not kept.
  preservation_test test(p, options);
  test.keep_z(true);
  const std::vector<std::uint32_t> order = test.order();
  struct lost_test {
    std::uint32_t dependency;
    std::uint64_t first = kNotKept, last = kNotKept;  // in kept
  };
  std::vector<lost_test> lost_ones;
  std::vector<std::uint32_t> kept;
  if (room == kDefaultRoom) room = problem_ids(p) + tuning::kKeptLostNames;
  for (std::uint32_t k = 0; k < order.size(); ++k) {
    if (before_each) before_each(k, order.size());
    if (test.preserves(order[k])) continue;
    lost_test t{order[k]};
    const std::vector<std::uint32_t>& z = test.z();
    if (kept.size() + z.size() <= room) {
      t.first = kept.size();
      kept.insert(kept.end(), z.begin(), z.end());
      t.last = kept.size();
    }
    lost_ones.push_back(t);
  }
  std::sort(lost_ones.begin(), lost_ones.end(),
            [](const lost_test& a, const lost_test& b) {
              return a.dependency < b.dependency;
            });
  std::vector<std::uint32_t> z;
  for (std::uint32_t k = 0; k < lost_ones.size(); ++k) {
    if (before_each) before_each(k, lost_ones.size());
    const lost_test& t = lost_ones[k];
    if (t.first != kNotKept) {
      z.assign(kept.begin() + t.first, kept.begin() + t.last);
      lost(t.dependency, z);
      continue;
    }
    const bool preserved = test.preserves(t.dependency);
    assert(!preserved);
    (void)preserved;
    lost(t.dependency, test.z());
  }
  return lost_ones.empty();
}

bool Fuggorzo(const decomposition& R, const dependency_list& F) {
  return Fuggorzo(make_compact(R, F));
}

bool Fuggorzo() {
  compact_problem p;
  read_problem(p);
  if (read_failed() || read_refused()) return false;
  progress_line progress(p.dependency_count());
  return Fuggorzo(p, decision_options{},
                  [&progress](std::uint32_t i) { progress.update(i); });
}

preservation_test::preservation_test(const compact_problem& p,
                                     decision_options options)
    : facts_(p), options_(options), ordinary_(facts_, options), z_(&kNoZ) {}

preservation_test::~preservation_test() = default;

counting_decider::statistics preservation_test::counting_stats() const {
  return counting_ ? counting_->stats() : counting_decider::statistics{};
}

bool preservation_test::preserves(std::uint32_t i) {
  // local_quirks: a quirky dependency sends to the counting rules only the
  // tests in whose closures it is ready; without the shortcut a problem
  // with any quirk is decided wholly by them. Example: A,B->C and AB->C in
  // one corner of a thousand schemas leave every test that never holds A,
  // B and AB to the ordinary decider.
  const dependency_id d(i);
  if (facts_.any_quirk && !options_.on(kLocalQuirks))
    return by_counting_rules(d);
  switch (ordinary_.test(d, keep_z_)) {
    case ordinary_decider::verdict::preserved:
      return true;
    case ordinary_decider::verdict::lost:
      z_ = &ordinary_.z();
      return false;
    case ordinary_decider::verdict::undecided:
      break;
  }
  return by_counting_rules(d);
}

bool preservation_test::by_counting_rules(dependency_id d) {
  if (!counting_)
    counting_ = std::make_unique<counting_decider>(facts_, options_);
  const bool preserved = counting_->test(d);
  if (!preserved) z_ = &counting_->z();
  return preserved;
}

std::vector<std::uint32_t> preservation_test::order() const {
  // grouped_tests: the tests are independent of one another, and the
  // verdict needs only whether every one preserves, so they are taken
  // grouped by left side (as a set), so that the next test of a group goes
  // on from the last one's Z (same_left_side); and the groups are taken
  // the nearest to a sink first, by the rank of their left side's names
  // among the components of the graph of one-name left sides (the longest
  // way down to a sink), so that a test whose Z reaches the left side of
  // one done before it finds that one's answer among the sure steps
  // (learned_tests), and otherwise in list order. Example: A->B, C->D,
  // B,A->E, B->F over the schemas A,B and B,F are tested C->D, B->F, A->B,
  // B,A->E (D, F lead nowhere; B leads to F, A to B).
  const compact_problem& p = facts_.problem;
  const std::uint32_t n = p.dependency_count();
  std::vector<std::uint32_t> order(n);
  if (!options_.on(kGroupedTests)) {
    for (std::uint32_t i = 0; i < n; ++i) order[i] = i;
    return order;
  }
  const numbered_sets groups = number_sets(p.left, p.names.size());
  std::vector<std::uint32_t> rank_of_group(groups.sets.size(), 0);
  for (std::uint32_t g = 0; g < groups.sets.size(); ++g)
    for (const std::uint32_t* m = groups.sets.first(g);
         m != groups.sets.last(g); ++m)
      if (facts_.in_universe(*m))
        rank_of_group[g] =
            std::max(rank_of_group[g], facts_.components.rank[*m]);
  const slices groups_by_rank =
      group_by(rank_of_group, facts_.universe_size + 1);
  const slices members = group_by(groups.set_of, groups.sets.size());
  std::uint32_t k = 0;
  for (std::uint32_t g : groups_by_rank.items)
    for (const std::uint32_t* i = members.first(g); i != members.last(g); ++i)
      order[k++] = *i;
  return order;
}
