#include "list_closure.h"

#include <algorithm>
#include <cassert>

#include "grouping.h"
#include "name_components.h"
#include "tuning.h"

const search_shortcut_name kSearchShortcutNames[kSearchShortcutCount] = {
    {kKeyCountBound, "key_count_bound"},
    {kClosureTable, "closure_table"},
    {kKnownKeysTable, "known_keys_table"},
    {kDroppedNamesGiven, "dropped_names_given"},
    {kUnitComponents, "unit_components"},
};

namespace {

using tuning::kBackwardSteps;
using tuning::kDeferredShare;
using tuning::kProjectionGrowth;
using tuning::kProjectionMost;
using tuning::kReachPlaces;
using tuning::kTableNames;

// Whether x holds distinct numbers below size: the local numbers of a
// subset of R, for the assertions of REQUIRES.
[[maybe_unused]] bool distinct_below(const std::vector<std::uint32_t>& x,
                                     std::uint32_t size) {
  std::vector<char> seen(size, 0);
  for (std::uint32_t i : x) {
    if (i >= size || seen[i]) return false;
    seen[i] = 1;
  }
  return true;
}

}  // namespace

list_closure::list_closure(const compact_problem& p)
    : p_(p), groups_(p.names.size()) {
  const std::vector<char> always = closure_of_nothing();
  add_groups(always);
  rank_names(always);
  slices rights;
  for (std::uint32_t g = 0; g < groups_.size(); ++g) {
    rights.items.insert(rights.items.end(), groups_.right_begin(group_id(g)),
                        groups_.right_end(group_id(g)));
    rights.close_slice();
  }
  producers_ = invert(rights, p.names.size());
}

void list_closure::count_places() const {
  // What the searches of -n spend by, made at the first need: per producer
  // place, the walk's cost up to it; per name, its holding groups; per
  // group, its top left rank and cost, and the highest top of a group of
  // more than one left name.
  if (counted_places_) return;
  counted_places_ = true;
  producer_cost_.resize(producers_.items.size());
  for (std::uint32_t n = 0; n < producers_.size(); ++n) {
    std::uint64_t cost = 0;
    for (std::uint32_t k = producers_.begin[n]; k < producers_.begin[n + 1];
         ++k) {
      cost += groups_.left_size(group_id(producers_.items[k])) + 1;
      producer_cost_[k] = cost;
    }
  }
  holding_count_.assign(p_.names.size(), 0);
  std::vector<std::pair<std::uint32_t, std::uint64_t>> tops;
  for (std::uint32_t g = 0; g < groups_.size(); ++g) {
    std::uint32_t top = 0;
    for (const std::uint32_t* l = groups_.left_begin(group_id(g));
         l != groups_.left_end(group_id(g)); ++l) {
      ++holding_count_[*l];
      top = std::max(top, rank_[*l]);
    }
    const std::uint32_t left = groups_.left_size(group_id(g));
    if (left > 1 && (multi_top_ == kNone || top > multi_top_)) multi_top_ = top;
    tops.push_back(
        {top, 3 * std::uint64_t{left} + groups_.right_size(group_id(g))});
  }
  std::sort(tops.begin(), tops.end());
  top_ranks_.resize(tops.size());
  cost_from_.assign(tops.size() + 1, 0);
  for (std::size_t k = tops.size(); k-- > 0;) {
    top_ranks_[k] = tops[k].first;
    cost_from_[k] = cost_from_[k + 1] + tops[k].second;
  }
}

std::uint64_t list_closure::work_bound(std::uint32_t floor) const {
  count_places();
  const std::size_t from =
      std::lower_bound(top_ranks_.begin(), top_ranks_.end(), floor) -
      top_ranks_.begin();
  return cost_from_[from] + 1;
}

std::uint64_t list_closure::work_of(const deferred_closure& d) const {
  assert(single_left_above(d.floor));
  if (!replay_) {
    replay_ = std::make_unique<ordinary_closure>(groups_);
    counted_.resize(name_count());
  }
  ordinary_closure& closure = *replay_;
  closure.clear();
  closure.set_floor(ranks(), d.floor);
  const std::uint64_t before = closure.work();
  if (d.wanted > 0) {
    // closure_probe::run_until's closure.
    for (std::uint32_t n : d.start) closure.add(n);
    counted_.clear();
    for (std::uint32_t n : *d.r) counted_.insert(n);
    for (std::uint32_t n : d.x) counted_.erase(n);
    std::uint32_t got = 0;
    closure.run([&](std::uint32_t n) {
      return counted_.contains(n) && ++got == d.wanted;
    });
  } else {
    // closure_probe::forwards' closure.
    bool found = false;
    for (std::size_t k = 0; !found && k < d.start.size(); ++k) {
      closure.add(d.start[k]);
      closure.run(
          [&](std::uint32_t g) { return found = found || g == d.target; });
    }
  }
  return closure.work() - before + 1;
}

void work_budget::settle() const {
  if (deferred_.empty()) return;
  for (const deferred_closure& d : deferred_) used_ += facts_->work_of(d);
  deferred_.clear();
  deferred_bound_ = 0;
}

void list_closure::build_trie() const {
  // The groups sorted by their left sides, names ascending, one after the
  // other; then the nodes level by level, each node a run of groups that
  // share its prefix, its children the runs of one name after it.
  trie_ = std::make_unique<left_trie>();
  left_trie& t = *trie_;
  slices sides;
  for (std::uint32_t g = 0; g < groups_.size(); ++g) {
    const std::size_t from = sides.items.size();
    sides.items.insert(sides.items.end(), groups_.left_begin(group_id(g)),
                       groups_.left_end(group_id(g)));
    std::sort(sides.items.begin() + static_cast<std::ptrdiff_t>(from),
              sides.items.end());
    sides.close_slice();
  }
  std::vector<std::uint32_t> order(groups_.size());
  for (std::uint32_t g = 0; g < order.size(); ++g) order[g] = g;
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return std::lexicographical_compare(sides.first(a), sides.last(a),
                                        sides.first(b), sides.last(b));
  });
  struct run {
    std::uint32_t depth, lo, hi;
  };
  std::vector<run> nodes(1, {0, 0, static_cast<std::uint32_t>(order.size())});
  t.child_begin.assign(1, 0);
  t.ending_begin.assign(1, 0);
  for (std::size_t v = 0; v < nodes.size(); ++v) {
    const run r = nodes[v];
    std::uint32_t at = r.lo;
    for (; at < r.hi && sides.length(order[at]) == r.depth; ++at)
      t.ending.push_back(order[at]);
    t.ending_begin.push_back(static_cast<std::uint32_t>(t.ending.size()));
    std::sort(t.ending.begin() + t.ending_begin[v], t.ending.end());
    while (at < r.hi) {
      const std::uint32_t name = sides.first(order[at])[r.depth];
      std::uint32_t end = at + 1;
      while (end < r.hi && sides.first(order[end])[r.depth] == name) ++end;
      t.child_name.push_back(name);
      t.child_node.push_back(static_cast<std::uint32_t>(nodes.size()));
      nodes.push_back({r.depth + 1, at, end});
      at = end;
    }
    t.child_begin.push_back(static_cast<std::uint32_t>(t.child_name.size()));
  }
  trie_facts(static_cast<std::uint32_t>(nodes.size()));
}

void list_closure::trie_facts(std::uint32_t node_count) const {
  // The facts of each left side of the trie's node_count nodes: its
  // groups' places, the highest rank they give, and what each gives.
  left_trie& t = *trie_;
  t.places.assign(node_count, 0);
  t.top_rank.assign(node_count, 0);
  t.gives_begin.assign(1, 0);
  t.side_of.assign(groups_.size(), kNone);
  for (std::uint32_t v = 0; v < node_count; ++v) {
    const std::size_t from = t.gives.size();
    for (std::uint32_t e = t.ending_begin[v]; e < t.ending_begin[v + 1]; ++e) {
      const group_id g(t.ending[e]);
      t.side_of[g.value] = v;
      t.places[v] += groups_.left_size(g) + groups_.right_size(g);
      for (const std::uint32_t* y = groups_.right_begin(g);
           y != groups_.right_end(g); ++y) {
        t.gives.push_back({*y, g.value});
        t.top_rank[v] = std::max(t.top_rank[v], rank_[*y]);
      }
    }
    std::sort(t.gives.begin() + static_cast<std::ptrdiff_t>(from),
              t.gives.end());
    t.gives_begin.push_back(static_cast<std::uint32_t>(t.gives.size()));
  }
}

std::vector<char> list_closure::closure_of_nothing() const {
  // E, the ordinary closure of the empty set under the dependencies as
  // read, each left name once. It starts from the empty left sides, so
  // with none it is empty and no group need be made.
  const std::uint32_t n_names = p_.names.size();
  std::vector<char> always(n_names, 0);
  bool empty_left = false;
  for (std::uint32_t i = 0; i < p_.dependency_count() && !empty_left; ++i)
    empty_left = p_.left.length(i) == 0;
  if (!empty_left) return always;
  group_source source;
  source.reserve(p_.dependency_count(), p_.left.items.size(),
                 p_.right.items.size());
  stamp_set seen(n_names);
  std::vector<std::uint32_t> left;
  for (std::uint32_t i = 0; i < p_.dependency_count(); ++i) {
    seen.clear();
    left.clear();
    for (const std::uint32_t* n = p_.left.first(i); n != p_.left.last(i); ++n)
      if (seen.insert(*n)) left.push_back(*n);
    source.add(left.data(), left.data() + left.size(), p_.right.first(i),
               p_.right.last(i), false);
  }
  const dependency_groups all(n_names, std::move(source));
  ordinary_closure empty(all);
  empty.run([&always](std::uint32_t n) {
    always[n] = 1;
    return false;
  });
  return always;
}

void list_closure::add_groups(const std::vector<char>& always) {
  // Each dependency a group of its left names outside E once and its
  // right names outside E once, none of them a left name; one that gives
  // nothing so is left out.
  stamp_set seen(p_.names.size());
  std::vector<std::uint32_t> left, right;
  for (std::uint32_t i = 0; i < p_.dependency_count(); ++i) {
    seen.clear();
    left.clear();
    right.clear();
    for (const std::uint32_t* n = p_.left.first(i); n != p_.left.last(i); ++n)
      if (seen.insert(*n) && !always[*n]) left.push_back(*n);
    for (const std::uint32_t* n = p_.right.first(i); n != p_.right.last(i); ++n)
      if (seen.insert(*n) && !always[*n]) right.push_back(*n);
    if (right.empty()) continue;
    groups_.add(left.data(), left.data() + left.size(), right.data(),
                right.data() + right.size());
  }
}

void list_closure::rank_names(const std::vector<char>& always) {
  // The graph has a node per name and one per group: a left name leads
  // to its group, a group to its right names.
  const std::uint32_t n_names = p_.names.size();
  const std::uint32_t n_groups = groups_.size();
  std::vector<std::uint32_t> source_of;
  slices targets;
  for (std::uint32_t n = 0; n < n_names; ++n) {
    bool any = false;
    groups_.for_each_holding(n, [&](group_id g) {
      targets.push(n_names + g.value);
      any = true;
    });
    if (!any) continue;
    targets.close_slice();
    source_of.push_back(n);
  }
  for (std::uint32_t g = 0; g < n_groups; ++g) {
    targets.items.insert(targets.items.end(), groups_.right_begin(group_id(g)),
                         groups_.right_end(group_id(g)));
    targets.close_slice();
    source_of.push_back(n_names + g);
  }
  const name_components c =
      find_components(n_names + n_groups, source_of, targets);
  rank_.resize(n_names);
  component_.assign(c.first.begin(), c.first.begin() + n_names);
  for (std::uint32_t n = 0; n < n_names; ++n) {
    rank_[n] = always[n] ? kAlways : c.rank[n];
    if (!always[n]) sorted_ranks_.push_back(rank_[n]);
  }
  std::sort(sorted_ranks_.begin(), sorted_ranks_.end());
}

std::uint32_t list_closure::ranked_within(std::uint32_t low,
                                          std::uint32_t high) const {
  if (low > high) return 0;
  return static_cast<std::uint32_t>(
      std::upper_bound(sorted_ranks_.begin(), sorted_ranks_.end(), high) -
      std::lower_bound(sorted_ranks_.begin(), sorted_ranks_.end(), low));
}

closure_probe::closure_probe(const list_closure& c, search_options options)
    : c_(c),
      closure_(c.groups()),
      local_(c.name_count()),
      asked_(c.name_count()),
      derived_(c.name_count()),
      missing_(c.groups().size()),
      waiting_head_(c.name_count()),
      options_(options) {}

const std::vector<std::uint32_t>& closure_probe::inner_sides() {
  if (inner_known_) return inner_sides_;
  inner_known_ = true;
  inner_sides_.clear();
  inner_places_ = 0;
  // No group holds a name of E, nor has an empty left side.
  sorted_names_.clear();
  for (std::uint32_t i : by_rank_) sorted_names_.push_back(r_[i]);
  std::sort(sorted_names_.begin(), sorted_names_.end());
  c_.groups_within(
      sorted_names_.data(), sorted_names_.data() + sorted_names_.size(),
      [this](std::uint32_t n) { return local_.has(n) && !c_.always(n); },
      [this](std::uint32_t v) {
        inner_sides_.push_back(v);
        inner_places_ += c_.side_places(v);
      });
  return inner_sides_;
}

std::uint64_t closure_probe::inner_places() {
  inner_sides();
  return inner_places_;
}

const std::vector<group_id>& closure_probe::inner_givers() {
  if (inner_givers_known_) return inner_;
  inner_givers_known_ = true;
  inner_.clear();
  // Through the fewer of a side's (name, group) pairs and R's names.
  for (std::uint32_t v : inner_sides()) {
    if (c_.side_gives(v) <= sorted_names_.size()) {
      c_.for_each_given(v, [this](std::uint32_t n, group_id g) {
        if (local(n) != kNone) inner_.push_back(g);
      });
    } else {
      for (std::uint32_t n : sorted_names_)
        c_.side_giving(v, n, [this](group_id g) { inner_.push_back(g); });
    }
  }
  std::sort(inner_.begin(), inner_.end());
  inner_.erase(std::unique(inner_.begin(), inner_.end()), inner_.end());
  return inner_;
}

void closure_probe::find_givers() {
  givers_known_ = true;
  const dependency_groups& groups = c_.groups();
  std::vector<std::uint32_t> count(size() + 1, 0);
  for (group_id g : inner_givers())
    for (const std::uint32_t* y = groups.right_begin(g);
         y != groups.right_end(g); ++y)
      if (local(*y) != kNone) ++count[local(*y) + 1];
  givers_.begin.assign(size() + 1, 0);
  for (std::uint32_t i = 0; i < size(); ++i)
    givers_.begin[i + 1] = givers_.begin[i] + count[i + 1];
  givers_.items.resize(givers_.begin.back());
  std::vector<std::uint32_t> at(givers_.begin.begin(), givers_.begin.end() - 1);
  for (group_id g : inner_)
    for (const std::uint32_t* y = groups.right_begin(g);
         y != groups.right_end(g); ++y)
      if (local(*y) != kNone) givers_.items[at[local(*y)]++] = g.value;
}

bool closure_probe::reach_of(std::uint32_t n) {
  if (reach_at_.empty()) reach_at_.assign(c_.name_count(), kNone);
  if (reach_at_[n] != kNone) return true;
  const dependency_groups& groups = c_.groups();
  const std::size_t most =
      kReachPlaces * (groups.right_places() + c_.name_count() + 1);
  reach_seen_.resize(c_.name_count());
  reach_seen_.clear();
  const std::size_t from = reach_items_.size();
  bool kept = true;
  groups.for_each_holding(n, [&](group_id g) {
    for (const std::uint32_t* y = groups.right_begin(g);
         kept && y != groups.right_end(g); ++y) {
      if (!reach_seen_.insert(*y)) continue;
      reach_items_.push_back(*y);
      kept = reach_items_.size() <= most;
    }
  });
  if (!kept) {
    reach_items_.resize(from);
    return false;
  }
  std::sort(reach_items_.begin() + static_cast<std::ptrdiff_t>(from),
            reach_items_.end(), [this](std::uint32_t a, std::uint32_t b) {
              return c_.rank(a) > c_.rank(b);
            });
  reach_items_.push_back(kNone);  // the end of n's list
  reach_at_[n] = static_cast<std::uint32_t>(from);
  return true;
}

void closure_probe::set_target(const std::uint32_t* first,
                               const std::uint32_t* last, work_budget& budget) {
  budget_ = line_ = &budget;
  r_.assign(first, last);
  local_.clear();
  by_rank_.clear();
  derivable_by_rank_.clear();
  fixed_ = 0;
  for (std::uint32_t i = 0; i < r_.size(); ++i) {
    assert(r_[i] < c_.name_count() && !local_.has(r_[i]));
    local_.set(r_[i], i);
    if (c_.always(r_[i])) continue;
    by_rank_.push_back(i);
    if (c_.derivable(r_[i]))
      derivable_by_rank_.push_back(i);
    else
      ++fixed_;
  }
  auto by_rank = [this](std::uint32_t a, std::uint32_t b) {
    const std::uint32_t ra = c_.rank(r_[a]), rb = c_.rank(r_[b]);
    return ra != rb ? ra < rb : a < b;
  };
  std::sort(by_rank_.begin(), by_rank_.end(), by_rank);
  std::sort(derivable_by_rank_.begin(), derivable_by_rank_.end(), by_rank);
  derivable_ranks_.resize(derivable_by_rank_.size());
  for (std::size_t k = 0; k < derivable_by_rank_.size(); ++k)
    derivable_ranks_[k] = c_.rank(r_[derivable_by_rank_[k]]);
  in_x_.resize(size());
  dropped_.assign(size(), 0);
  inner_known_ = givers_known_ = inner_givers_known_ = false;
  deferred_r_.reset();
  exact_ = -1;
  tabled_ = false;
  projected_ = -1;
  budget.spend(r_.size() + 1);
  used_at_target_ = budget.used();
}

bool closure_probe::cover_exact() {
  if (exact_ >= 0) return exact_ != 0;
  bool exact = closed_off();
  if (!exact) {
    // The groups that R's names lead to, each looked at once.
    const dependency_groups& groups = c_.groups();
    const std::uint32_t low = lowest_derivable_rank();
    missing_.clear();
    exact = true;
    for (std::size_t k = 0; exact && k < by_rank_.size(); ++k) {
      const std::uint32_t n = r_[by_rank_[k]];
      if (reach_of(n)) {
        for (const std::uint32_t* y = reach_items_.data() + reach_at_[n];
             exact && *y != kNone && c_.rank(*y) >= low; ++y)
          if (local(*y) == kNone && !c_.always(*y)) exact = false;
        continue;
      }
      groups.for_each_holding(n, [&](group_id g) {
        if (!exact || missing_.has(g.value)) return;
        missing_.set(g.value, 0);
        for (const std::uint32_t* y = groups.right_begin(g);
             y != groups.right_end(g); ++y)
          if (local(*y) == kNone && !c_.always(*y) && c_.rank(*y) >= low)
            exact = false;
      });
    }
  }
  exact_ = exact ? 1 : 0;
  return exact;
}

bool closure_probe::look_up() {
  // Taken on a line with no budget, whose closures need no counting, over
  // at most kTableNames names outside E, once the line has done a quarter
  // of the work the table takes (a search that asks for few closures is
  // not made to pay for it): the table of every closure is then made at
  // once from the projection of the list on R, in time 2^n n for n names,
  // and each closure is a look-up. Example: x_i <-> y_i for i < 8 in a
  // schema of the 16 names: the search for the first form it breaks asks
  // for the closures of tens of thousands of subsets.
  if (tabled_) {
    ++stats_.looked_up;
    return true;
  }
  if (!options_.on(kClosureTable) || line_->limited() ||
      by_rank_.size() > kTableNames)
    return false;
  const std::uint64_t n = by_rank_.size();
  if (budget_->used() - used_at_target_ < (n << n) / 4) return false;
  if (!project()) return false;
  make_table();
  ++stats_.looked_up;
  return true;
}

bool closure_probe::projection(const std::vector<std::uint32_t>*& left,
                               const std::vector<std::uint32_t>*& right) {
  if (!options_.on(kClosureTable) || line_->limited() ||
      by_rank_.size() > kTableNames || !project())
    return false;
  left = &projected_left_;
  right = &projected_right_;
  return true;
}

// A group as its names of R as bits (by bit_of_) and its names outside R
// (by their numbers in reach_outside), each list ascending.
struct closure_probe::rule_through {
  std::uint32_t left, right;
  std::vector<std::uint32_t> left_out, right_out;
};

bool closure_probe::project() {
  // The groups that a closure of a subset of R can fire: those whose left
  // names lie in R or among the names outside R that R's names lead to,
  // ranked at least as a derivable name of R (nothing ranked below can
  // lead back). Each name outside R is then taken out: each group that
  // needs it gets, in its place, the left names of each group that gives
  // it, as a derivation through it would. What is left speaks of R alone.
  if (projected_ >= 0) return projected_ != 0;
  projected_ = 0;
  bit_of_.assign(size(), kNone);
  for (std::uint32_t i = 0, bit = 0; i < size(); ++i)
    if (!c_.always(r_[i])) bit_of_[i] = bit++;
  projected_left_.clear();
  projected_right_.clear();
  std::vector<std::uint32_t> reached, touched;
  if (!reach_outside(reached, touched)) return false;
  std::vector<rule_through> rules = rules_through(touched);
  if (!take_out(rules, static_cast<std::uint32_t>(reached.size())))
    return false;
  for (const rule_through& d : rules) {
    if (d.right == 0) continue;
    projected_left_.push_back(d.left);
    projected_right_.push_back(d.right);
  }
  projected_ = 1;
  stats_.through += !reached.empty();
  return true;
}

bool closure_probe::reach_outside(std::vector<std::uint32_t>& reached,
                                  std::vector<std::uint32_t>& touched) {
  // The names outside R reached, numbered in turn (in waiting_head_), and
  // the groups touched (marked in missing_); false past kProjectionMost
  // groups.
  const dependency_groups& groups = c_.groups();
  const std::uint32_t low = lowest_derivable_rank();
  stamped_values<std::uint32_t>& outside = waiting_head_;
  outside.clear();
  missing_.clear();
  auto reach = [&](std::uint32_t n) {
    if (local(n) != kNone || c_.always(n) || c_.rank(n) < low || outside.has(n))
      return;
    outside.set(n, static_cast<std::uint32_t>(reached.size()));
    reached.push_back(n);
  };
  auto visit = [&](std::uint32_t n) {
    groups.for_each_holding(n, [&](group_id g) {
      if (missing_.has(g.value)) return;
      missing_.set(g.value, 0);
      touched.push_back(g.value);
      for (const std::uint32_t* y = groups.right_begin(g);
           y != groups.right_end(g); ++y)
        reach(*y);
    });
  };
  for (std::uint32_t m : by_rank_) visit(r_[m]);
  for (std::size_t k = 0; k < reached.size(); ++k) {
    visit(reached[k]);
    if (touched.size() > kProjectionMost) return false;
  }
  return true;
}

std::vector<closure_probe::rule_through> closure_probe::rules_through(
    const std::vector<std::uint32_t>& touched) const {
  // Each group touched whose left names are all in R or reached.
  const dependency_groups& groups = c_.groups();
  const stamped_values<std::uint32_t>& outside = waiting_head_;
  std::vector<rule_through> rules;
  for (std::uint32_t g : touched) {
    const group_id id(g);
    rule_through d{0, 0, {}, {}};
    bool fires = true;
    for (const std::uint32_t* l = groups.left_begin(id);
         fires && l != groups.left_end(id); ++l) {
      const std::uint32_t k = local(*l);
      if (k != kNone)
        d.left |= 1u << bit_of_[k];
      else if (outside.has(*l))
        d.left_out.push_back(outside[*l]);
      else
        fires = false;
    }
    if (!fires) continue;
    for (const std::uint32_t* y = groups.right_begin(id);
         y != groups.right_end(id); ++y) {
      const std::uint32_t k = local(*y);
      if (k != kNone && bit_of_[k] != kNone)
        d.right |= 1u << bit_of_[k];
      else if (k == kNone && outside.has(*y))
        d.right_out.push_back(outside[*y]);
    }
    std::sort(d.left_out.begin(), d.left_out.end());
    std::sort(d.right_out.begin(), d.right_out.end());
    rules.push_back(std::move(d));
  }
  return rules;
}

bool closure_probe::take_out(std::vector<rule_through>& rules,
                             std::uint32_t outside_count) {
  // Names outside R in turn: each rule that needs o is joined with each
  // that gives it; rules that give nothing more are dropped. False when
  // the rules grow past kProjectionGrowth times those touched (and
  // kProjectionMost).
  const std::size_t most =
      std::min(kProjectionMost, kProjectionGrowth * (rules.size() + 1));
  auto has = [](const std::vector<std::uint32_t>& v, std::uint32_t o) {
    return std::binary_search(v.begin(), v.end(), o);
  };
  std::vector<rule_through> kept, made;
  for (std::uint32_t o = 0; o < outside_count; ++o) {
    std::vector<const rule_through*> givers;
    for (const rule_through& d : rules)
      if (has(d.right_out, o)) givers.push_back(&d);
    made.clear();
    for (const rule_through& d : rules) {
      if (!has(d.left_out, o)) continue;
      for (const rule_through* giver : givers) {
        rule_through e{d.left | giver->left, 0, {}, {}};
        std::set_union(d.left_out.begin(), d.left_out.end(),
                       giver->left_out.begin(), giver->left_out.end(),
                       std::back_inserter(e.left_out));
        e.left_out.erase(std::remove(e.left_out.begin(), e.left_out.end(), o),
                         e.left_out.end());
        e.right = d.right & ~e.left;
        std::set_difference(d.right_out.begin(), d.right_out.end(),
                            e.left_out.begin(), e.left_out.end(),
                            std::back_inserter(e.right_out));
        if (e.right != 0 || !e.right_out.empty()) made.push_back(std::move(e));
      }
    }
    kept.clear();
    for (rule_through& d : rules) {
      if (has(d.left_out, o)) continue;
      d.right_out.erase(std::remove(d.right_out.begin(), d.right_out.end(), o),
                        d.right_out.end());
      if (d.right != 0 || !d.right_out.empty()) kept.push_back(std::move(d));
    }
    for (rule_through& e : made) kept.push_back(std::move(e));
    rules.swap(kept);
    if (rules.size() > most) return false;
  }
  return true;
}

void closure_probe::make_table() {
  // The gain of one step from every set: each dependency of the projection
  // gives its right names to every set that holds its left ones (a sum
  // over the subsets); a set's closure is then that of the set with its
  // gain, which is larger, so the sets are taken from the largest down.
  const std::uint32_t n = static_cast<std::uint32_t>(by_rank_.size());
  const std::uint32_t sets = 1u << n;
  table_.assign(sets, 0);
  for (std::size_t d = 0; d < projected_left_.size(); ++d)
    table_[projected_left_[d]] |= projected_right_[d];
  for (std::uint32_t b = 0; b < n; ++b)
    for (std::uint32_t x = 0; x < sets; ++x)
      if (x >> b & 1) table_[x] |= table_[x ^ (1u << b)];
  for (std::uint32_t x = sets; x-- > 0;) {
    const std::uint32_t grown = x | table_[x];
    table_[x] = grown == x ? x : table_[grown];
  }
  tabled_ = true;
  ++stats_.tables;
}

std::uint32_t closure_probe::mask_of(
    const std::vector<std::uint32_t>& x) const {
  std::uint32_t mask = 0;
  for (std::uint32_t i : x)
    if (bit_of_[i] != kNone) mask |= 1u << bit_of_[i];
  return mask;
}

bool closure_probe::closed_off() const {
  // A name outside R that a derivation of a name t of R needs leads to t,
  // so it is ranked at least as t; and it is reached from R, so it is
  // ranked at most as R's top.
  if (derivable_by_rank_.empty()) return true;
  const std::uint32_t low = derivable_ranks_.front();
  const std::uint32_t high = c_.rank(r_[by_rank_.back()]);
  const std::uint32_t inside = static_cast<std::uint32_t>(
      by_rank_.end() -
      std::lower_bound(by_rank_.begin(), by_rank_.end(), low,
                       [this](std::uint32_t i, std::uint32_t rank) {
                         return c_.rank(r_[i]) < rank;
                       }));
  return c_.ranked_within(low, high) == inside;
}

std::uint32_t closure_probe::top_rank(
    const std::vector<std::uint32_t>& x) const {
  std::uint32_t top = 0;
  for (std::uint32_t i : x)
    if (!c_.always(r_[i])) top = std::max(top, c_.rank(r_[i]));
  return top;
}

void closure_probe::start(const std::vector<std::uint32_t>& x,
                          std::uint32_t floor) {
  assert(std::all_of(x.begin(), x.end(),
                     [this](std::uint32_t i) { return in_x_.contains(i); }));
  closure_.clear();
  closure_.set_floor(c_.ranks(), floor);
  for (std::uint32_t i : x)
    if (!c_.always(r_[i]) && c_.rank(r_[i]) >= floor) closure_.add(r_[i]);
}

bool closure_probe::deferring(std::uint32_t floor) const {
  // kUnitComponents: on a line with a budget, a closure with a floor above
  // every group of more than one left name takes in names only through
  // groups of one, so that a name gives every name of its strongly
  // connected component, the closure of a set is the union of those of
  // its names, and the closure's work is the same whatever came before it
  // (it moves no watch). So the answer is told from the components, or a
  // short walk back from the name asked about, or the closure of one name
  // kept for every later question (closure_of_one); and the work is spent
  // first by its bound (list_closure::work_bound), computed only when the
  // budget cannot be told without it (work_budget::exhausted), so that a
  // line spends, and passes its budget, as it always has. Example: the
  // cycle a0 <- a1 <- ... <- a6399 <- a0 with the schemas {a_i, a_i+1}:
  // whether a_i gives a_i+1 is a look at their components, where the
  // closure goes round the whole cycle; and c0 -> ... -> c16000 -> q0, ...
  // with the schemas {c0, q_i}: the closure of c0 is made once, not once
  // a schema.
  // Deferred work is kept within a share of the limit (kDeferredShare),
  // so that a line that passes its budget, or a budget spent over many
  // sets, computes few of the closures it deferred, and each at most once.
  return options_.on(kUnitComponents) && budget_ == line_ &&
         line_->limit() != work_budget::kUnlimited &&
         c_.single_left_above(floor) &&
         line_->used_at_most() + c_.work_bound(floor) <=
             line_->limit() / kDeferredShare;
}

bool closure_probe::told_by_components(const std::vector<std::uint32_t>& x,
                                       std::uint32_t floor,
                                       const std::vector<std::uint32_t>& wanted,
                                       std::vector<std::uint32_t>& in) {
  // A name of a component of X's is held; one of no component of X's,
  // ranked at least as X's top, is not (no way leads up, nor across one
  // rank); any other is open.
  std::vector<std::uint32_t>& components = x_components_;
  components.clear();
  std::uint32_t top = 0;
  for (std::uint32_t i : x) {
    const std::uint32_t n = r_[i];
    if (c_.always(n) || c_.rank(n) < floor) continue;
    components.push_back(c_.component(n));
    top = std::max(top, c_.rank(n));
  }
  std::sort(components.begin(), components.end());
  auto of_x = [&](std::uint32_t n) {
    return std::binary_search(components.begin(), components.end(),
                              c_.component(n));
  };
  in.clear();
  for (std::uint32_t i : wanted) {
    if (in_x_.contains(i)) continue;
    const std::uint32_t n = r_[i];
    if (of_x(n)) {
      in.push_back(i);
      continue;
    }
    if (c_.rank(n) >= top) continue;
    // Else the names that lead to n tell, or the closures of X's names.
    if (walk_back(n, top)) {
      for (std::uint32_t l : back_queue_)
        if (l != n && of_x(l)) {
          in.push_back(i);
          break;
        }
      continue;
    }
    bool held = false;
    for (std::uint32_t k : x) {
      const std::uint32_t m = r_[k];
      if (c_.always(m) || c_.rank(m) < floor) continue;
      const std::uint32_t* first = nullptr;
      const std::uint32_t* last = nullptr;
      if (!closure_of_one(m, floor, first, last)) return false;
      if (std::binary_search(first, last, n)) {
        held = true;
        break;
      }
    }
    if (held) in.push_back(i);
  }
  return true;
}

bool closure_probe::closure_of_one(std::uint32_t m, std::uint32_t floor,
                                   const std::uint32_t*& first,
                                   const std::uint32_t*& last) {
  // Through groups of one left name, a closure is the union of those of
  // its names: the closure of m alone, above floor, is kept for every
  // later question with a floor at least as high (it holds the same names
  // up there), made again for a lower one. Kept while all of them take at
  // most kReachPlaces per place of the groups and name; false past it.
  // REQUIRES: c_.single_left_above(floor), m ranked at least floor.
  if (one_at_.empty()) one_at_.assign(c_.name_count(), {kNone, 0, 0});
  one_closure& kept = one_at_[m];
  if (kept.floor != kNone && kept.floor <= floor) {
    if (kept.begin == kNone) return false;
    first = one_items_.data() + kept.begin;
    last = one_items_.data() + kept.end;
    return true;
  }
  const dependency_groups& groups = c_.groups();
  const std::size_t most =
      kReachPlaces * (groups.right_places() + c_.name_count() + 1);
  kept.floor = floor;
  kept.begin = kNone;
  const std::size_t from = one_items_.size();
  back_seen_.resize(c_.name_count());
  back_seen_.clear();
  back_seen_.insert(m);
  one_items_.push_back(m);
  for (std::size_t k = from; k < one_items_.size(); ++k) {
    if (one_items_.size() > most) {
      one_items_.resize(from);
      return false;
    }
    groups.for_each_holding(one_items_[k], [&](group_id g) {
      for (const std::uint32_t* y = groups.right_begin(g);
           y != groups.right_end(g); ++y)
        if (c_.rank(*y) >= floor && back_seen_.insert(*y))
          one_items_.push_back(*y);
    });
  }
  std::sort(one_items_.begin() + static_cast<std::ptrdiff_t>(from),
            one_items_.end());
  kept.begin = static_cast<std::uint32_t>(from);
  kept.end = static_cast<std::uint32_t>(one_items_.size());
  first = one_items_.data() + kept.begin;
  last = one_items_.data() + kept.end;
  return true;
}

bool closure_probe::walk_back(std::uint32_t n, std::uint32_t top) {
  // Backwards from n through the groups that give it, each of one left
  // name (ranked at least as n, above the floor), to the names ranked at
  // most top; false past kBackwardSteps groups looked at.
  back_seen_.resize(c_.name_count());
  back_seen_.clear();
  back_queue_.assign(1, n);
  back_seen_.insert(n);
  std::size_t steps = 0;
  for (std::size_t k = 0; k < back_queue_.size(); ++k) {
    const std::uint32_t m = back_queue_[k];
    for (const std::uint32_t* g = c_.producers_begin(m);
         g != c_.producers_end(m); ++g) {
      if (++steps > kBackwardSteps) return false;
      const std::uint32_t l = *c_.groups().left_begin(group_id(*g));
      if (c_.rank(l) <= top && back_seen_.insert(l)) back_queue_.push_back(l);
    }
  }
  return true;
}

void closure_probe::defer(const std::vector<std::uint32_t>& x,
                          std::uint32_t floor, std::uint32_t wanted) {
  // The closure start() and run_until() would compute, spent later.
  deferred_closure d{floor, wanted, kNone, {}, {}, nullptr};
  for (std::uint32_t i : x) {
    d.x.push_back(r_[i]);
    if (!c_.always(r_[i]) && c_.rank(r_[i]) >= floor) d.start.push_back(r_[i]);
  }
  if (!deferred_r_) {
    auto names = std::make_shared<std::vector<std::uint32_t>>();
    for (std::uint32_t i : by_rank_) names->push_back(r_[i]);
    deferred_r_ = std::move(names);
  }
  d.r = deferred_r_;
  ++stats_.closures;
  ++stats_.deferred;
  budget_->defer(c_, std::move(d), c_.work_bound(floor));
}

template <class Gained>
void closure_probe::run_until(std::uint32_t wanted, Gained&& gained) {
  ++stats_.closures;
  const std::uint64_t before = closure_.work();
  if (wanted > 0) {
    std::uint32_t got = 0;
    closure_.run([&](std::uint32_t n) {
      const std::uint32_t i = local(n);
      if (i == kNone || in_x_.contains(i) || c_.always(n)) return false;
      gained(i);
      return ++got == wanted;
    });
  }
  budget_->spend(closure_.work() - before + 1);
}

void closure_probe::take_x(const std::vector<std::uint32_t>& x,
                           std::uint32_t& outside_e, std::uint32_t& derivable) {
  budget_->spend(x.size() + 1);
  in_x_.clear();
  outside_e = derivable = 0;
  for (std::uint32_t i : x) {
    in_x_.insert(i);
    if (c_.always(r_[i])) continue;
    ++outside_e;
    derivable += c_.derivable(r_[i]);
  }
}

bool closure_probe::holds_all(const std::vector<std::uint32_t>& x) {
  assert(budget_ != nullptr && distinct_below(x, size()));
  // R - E - X must hold no name that nothing gives, none ranked above X's
  // names, and come in whole.
  if (look_up()) {
    budget_->spend(x.size() + 1);
    return table_[mask_of(x)] == (1u << by_rank_.size()) - 1;
  }
  std::uint32_t x_outside_e, x_derivable;
  take_x(x, x_outside_e, x_derivable);
  if (x_outside_e - x_derivable < fixed_) return false;
  const std::uint32_t wanted =
      static_cast<std::uint32_t>(by_rank_.size()) - x_outside_e;
  if (wanted == 0) return true;
  std::size_t hi = by_rank_.size(), lo = 0;
  while (in_x_.contains(by_rank_[hi - 1])) --hi;
  while (in_x_.contains(by_rank_[lo])) ++lo;
  budget_->spend(by_rank_.size() - hi + lo);
  if (x_outside_e == 0 || c_.rank(r_[by_rank_[hi - 1]]) > top_rank(x))
    return false;
  const std::uint32_t floor = c_.rank(r_[by_rank_[lo]]);
  if (deferring(floor) && told_by_components(x, floor, by_rank_, told_)) {
    defer(x, floor, wanted);
    return told_.size() == wanted;
  }
  start(x, floor);
  std::uint32_t got = 0;
  run_until(wanted, [&got](std::uint32_t) { ++got; });
  return got == wanted;
}

bool closure_probe::part(const std::vector<std::uint32_t>& x,
                         std::vector<std::uint32_t>& gained) {
  assert(budget_ != nullptr && distinct_below(x, size()));
  // Only derivable names of R ranked at most X's top can come in.
  gained.clear();
  if (look_up()) {
    budget_->spend(x.size() + 1);
    const std::uint32_t in = mask_of(x), closure = table_[in];
    for (std::uint32_t i = 0; i < size(); ++i)
      if (bit_of_[i] != kNone && (closure & ~in) >> bit_of_[i] & 1)
        gained.push_back(i);
    return closure == (1u << by_rank_.size()) - 1;
  }
  std::uint32_t x_outside_e, x_derivable;
  take_x(x, x_outside_e, x_derivable);
  if (x_outside_e > 0) {
    const std::uint32_t top = top_rank(x);
    const std::uint32_t reachable = static_cast<std::uint32_t>(
        std::upper_bound(derivable_ranks_.begin(), derivable_ranks_.end(),
                         top) -
        derivable_ranks_.begin());
    const std::uint32_t wanted = reachable - x_derivable;
    if (wanted > 0) {
      std::size_t lo = 0;
      while (in_x_.contains(derivable_by_rank_[lo])) ++lo;
      budget_->spend(lo);
      const std::uint32_t floor = derivable_ranks_[lo];
      std::vector<std::uint32_t>& coming = coming_;
      coming.assign(derivable_by_rank_.begin() + lo,
                    derivable_by_rank_.begin() + lo + reachable - lo);
      coming.erase(
          std::remove_if(coming.begin(), coming.end(),
                         [this](std::uint32_t i) { return in_x_.contains(i); }),
          coming.end());
      if (deferring(floor) && told_by_components(x, floor, coming, gained)) {
        defer(x, floor, wanted);
      } else {
        gained.clear();
        start(x, floor);
        run_until(wanted, [&gained](std::uint32_t i) { gained.push_back(i); });
      }
      std::sort(gained.begin(), gained.end());
    }
  }
  return gained.size() + x_outside_e == by_rank_.size();
}

bool closure_probe::derives_from_rest(const std::vector<char>& s,
                                      std::uint32_t i) {
  assert(budget_ != nullptr && s.size() >= size() && i < size());
  // The highest rank of S's names but i, outside E.
  bool any = false;
  std::uint32_t top = 0;
  for (std::size_t k = by_rank_.size(); !any && k-- > 0;) {
    const std::uint32_t m = by_rank_[k];
    budget_->spend(1);
    if (m == i || !s[m]) continue;
    any = true;
    top = c_.rank(r_[m]);
  }
  return derives_within(s, i, any, top);
}

bool closure_probe::derives_within(const std::vector<char>& s, std::uint32_t i,
                                   bool any, std::uint32_t top) {
  const std::uint32_t n = r_[i];
  budget_->spend(1);
  if (c_.always(n)) return true;
  if (!c_.derivable(n)) return false;
  ++stats_.closures;
  // A line with a budget counts what it always has: the closure forwards
  // from the rest of S, so that every line that passed its budget, or kept
  // within it, still does.
  if (budget_ == line_ && line_->limited()) return forwards(s, i);
  if (!any || c_.rank(n) > top) return false;
  if (look_up()) {
    std::uint32_t rest = 0;
    for (std::uint32_t k = 0; k < size(); ++k)
      if (k != i && s[k] && bit_of_[k] != kNone) rest |= 1u << bit_of_[k];
    return (table_[rest] >> bit_of_[i] & 1) != 0;
  }
  return in_turns(s, i, top);
}

bool closure_probe::in_turns(const std::vector<char>& s, std::uint32_t i,
                             std::uint32_t top) {
  // Forwards and backwards in turns, each taking a step while its
  // work is not above the other's: the first to tell ends the test, which
  // so costs at most about twice the cheaper of the two. Forwards is cheap
  // when the rest of S reaches n soon (a small S, in a search for keys);
  // backwards when little that leads to n lies outside S (a large one, as
  // the universe whose key -r adds).
  //
  // kDroppedNamesGiven: within make_minimal, a name dropped before lies in
  // the closure of S (the closure of S never changes, each name dropped
  // being in that of the rest), and one ranked above n is given by names
  // that n does not lead to: both sides take it as given, so that along a
  // chain dropped name by name each test is a step or two, not a walk back
  // to the last name kept. Example: the chain a0 -> a1 -> ... -> a9,
  // dropped in byte order: a1 goes, given by a0; then a2, given by a1,
  // dropped but ranked above it; and so on, each test a step.
  const std::uint32_t n = r_[i];
  const std::uint32_t floor = c_.rank(n);
  closure_.clear();
  closure_.set_floor(c_.ranks(), floor);
  std::size_t next =
      std::lower_bound(by_rank_.begin(), by_rank_.end(), floor,
                       [this](std::uint32_t k, std::uint32_t rank) {
                         return c_.rank(r_[k]) < rank;
                       }) -
      by_rank_.begin();
  const std::uint64_t before = closure_.work();
  std::uint64_t passed = 0;  // names of R passed over, not in the rest
  start_backwards(n);
  step told = step::open;
  while (told == step::open) {
    if (closure_.work() - before + passed <= backward_work_) {
      bool found = false;
      const bool complete = closure_.run([&](std::uint32_t g) {
        found = found || g == n;
        return true;
      });
      if (found) {
        told = step::found;
      } else if (complete) {
        // The closure of the rest of S, above the floor, lacks n when it
        // has taken in every name of the rest.
        if (next == by_rank_.size()) {
          told = step::none;
        } else {
          const std::uint32_t m = by_rank_[next++];
          if ((m != i && s[m]) || (dropped_[m] && c_.rank(r_[m]) > floor))
            closure_.add(r_[m]);
          else
            ++passed;
        }
      }
    } else {
      told = step_backwards(s, i, top);
    }
  }
  budget_->spend(closure_.work() - before + passed + backward_work_ + 1);
  return told == step::found;
}

bool closure_probe::forwards(const std::vector<char>& s, std::uint32_t i) {
  const std::uint32_t n = r_[i];
  // A group that gives n from names of S but i settles it: such a group
  // lies inside R, so only the inner groups that give n are looked at, and
  // what the walk over n's producers up to the first of them would spend
  // is spent at once.
  const dependency_groups& groups = c_.groups();
  if (!givers_known_) find_givers();
  for (const std::uint32_t* g = givers_.first(i); g != givers_.last(i); ++g) {
    const group_id id(*g);
    bool ready = true;
    for (const std::uint32_t* l = groups.left_begin(id);
         ready && l != groups.left_end(id); ++l) {
      const std::uint32_t k = local(*l);
      ready = k != kNone && k != i && s[k];
    }
    if (!ready) continue;
    const std::uint32_t at = static_cast<std::uint32_t>(
        std::lower_bound(c_.producers_begin(n), c_.producers_end(n), *g) -
        c_.producers_begin(n));
    budget_->spend(c_.producers_cost(n, at + 1));
    return true;
  }
  budget_->spend(c_.producers_cost(n, c_.producer_count(n)));
  // Else only names of S ranked at least as n can lead to it: they are
  // taken in nearest n's rank first, the closure run after each, so that a
  // name given by a name just above it is found at once.
  const std::uint32_t floor = c_.rank(n);
  closure_.clear();
  closure_.set_floor(c_.ranks(), floor);
  const std::size_t from =
      std::lower_bound(by_rank_.begin(), by_rank_.end(), floor,
                       [this](std::uint32_t k, std::uint32_t rank) {
                         return c_.rank(r_[k]) < rank;
                       }) -
      by_rank_.begin();
  bool answer = false;
  if (deferring(floor) && deferred_forwards(s, i, floor, from, answer))
    return answer;
  const std::uint64_t before = closure_.work();
  bool found = false;
  for (std::size_t k = from; !found && k < by_rank_.size(); ++k) {
    const std::uint32_t m = by_rank_[k];
    budget_->spend(1);
    if (m == i || !s[m]) continue;
    closure_.add(r_[m]);
    closure_.run([&](std::uint32_t g) { return found = found || g == n; });
  }
  budget_->spend(closure_.work() - before + 1);
  return found;
}

bool closure_probe::deferred_forwards(const std::vector<char>& s,
                                      std::uint32_t i, std::uint32_t floor,
                                      std::size_t from, bool& answer) {
  // (unit_components) forwards' answer from the components, with the work
  // deferred; false when a closure past what closure_of_one keeps must be
  // computed.
  const std::uint32_t n = r_[i];
  // The names of S are taken in nearest n's rank first: the first that
  // leads to n gives it. One of n's component does; one of another of
  // n's rank does not; one ranked above n does when it is among the names
  // that lead to n, walked back from n (at most kBackwardSteps groups),
  // or else when its closure holds n (closure_of_one; past what those
  // may keep, the closure is computed).
  deferred_closure d{floor, 0, n, {}, {}, nullptr};
  bool walked = false, through_closures = false, open = false;
  for (std::size_t k = from; !open && k < by_rank_.size(); ++k) {
    const std::uint32_t m = by_rank_[k];
    if (m == i || !s[m]) continue;
    if (c_.rank(r_[m]) != floor && !walked) {
      walked = true;
      through_closures = !walk_back(n, c_.rank(r_[by_rank_.back()]));
    }
    bool gives = c_.component(r_[m]) == c_.component(n);
    if (!gives && walked && !through_closures) {
      gives = back_seen_.contains(r_[m]);
    } else if (!gives && walked) {
      const std::uint32_t* first = nullptr;
      const std::uint32_t* last = nullptr;
      open = !closure_of_one(r_[m], floor, first, last);
      if (open) break;
      gives = std::binary_search(first, last, n);
    }
    d.start.push_back(r_[m]);
    if (!gives) continue;
    budget_->spend(k - from + 1);
    ++stats_.deferred;
    budget_->defer(c_, std::move(d), c_.work_bound(floor));
    answer = true;
    return true;
  }
  if (open) return false;
  budget_->spend(by_rank_.size() - from);
  if (d.start.empty()) {
    budget_->spend(1);
  } else {
    ++stats_.deferred;
    budget_->defer(c_, std::move(d), c_.work_bound(floor));
  }
  answer = false;
  return true;
}

void closure_probe::start_backwards(std::uint32_t n) {
  asked_.clear();
  derived_.clear();
  missing_.clear();
  waiting_head_.clear();
  waiting_.clear();
  queue_.assign(1, n);
  asked_.insert(n);
  next_asked_ = 0;
  backward_work_ = 0;
}

closure_probe::step closure_probe::step_backwards(const std::vector<char>& s,
                                                  std::uint32_t i,
                                                  std::uint32_t top) {
  // Asked backwards from n, one name asked about a step: a group that
  // gives it is looked at once; its left names that S but i (or E, or a
  // group fired already) does not give are asked about in turn, and a
  // group whose left names are all given fires at once. Only names that
  // lead to n are asked about, so none ranked below it; and the closure of
  // S but i holds no name ranked above its top, so a group that needs one,
  // or n itself, never fires. All steps cost the groups that give n or a
  // name asked about, each with its left and right names: the derivations
  // of n that leave S but i.
  const std::uint32_t n = r_[i];
  if (next_asked_ == queue_.size()) return step::none;
  const std::uint32_t floor = c_.rank(n);
  auto given = [&](std::uint32_t m) {
    if (c_.always(m) || derived_.contains(m)) return true;
    const std::uint32_t k = local(m);
    return k != kNone &&
           ((k != i && s[k]) || (dropped_[k] && c_.rank(m) > floor));
  };
  const dependency_groups& groups = c_.groups();
  const std::uint32_t m = queue_[next_asked_++];
  for (const std::uint32_t* g = c_.producers_begin(m);
       g != c_.producers_end(m) && !derived_.contains(m); ++g) {
    if (missing_.has(*g)) continue;
    const group_id id(*g);
    backward_work_ += groups.left_size(id) + 1;
    std::uint32_t count = 0;
    for (const std::uint32_t* l = groups.left_begin(id);
         l != groups.left_end(id); ++l) {
      if (given(*l)) continue;
      if (*l == n || c_.rank(*l) > top) {
        count = kNone;
        break;
      }
      ++count;
    }
    missing_.set(*g, count);
    if (count == kNone) continue;
    if (count == 0) {
      if (fire(*g, n)) return step::found;
      continue;
    }
    for (const std::uint32_t* l = groups.left_begin(id);
         l != groups.left_end(id); ++l) {
      if (given(*l)) continue;
      if (!waiting_head_.has(*l)) waiting_head_.set(*l, kNone);
      waiting_.push_back({*g, waiting_head_[*l]});
      waiting_head_[*l] = static_cast<std::uint32_t>(waiting_.size() - 1);
      if (asked_.insert(*l)) queue_.push_back(*l);
    }
  }
  return next_asked_ == queue_.size() ? step::none : step::open;
}

bool closure_probe::fire(std::uint32_t g, std::uint32_t n) {
  const dependency_groups& groups = c_.groups();
  ready_.assign(1, g);
  while (!ready_.empty()) {
    const group_id id(ready_.back());
    ready_.pop_back();
    backward_work_ += groups.right_size(id) + 1;
    for (const std::uint32_t* y = groups.right_begin(id);
         y != groups.right_end(id); ++y) {
      if (!derived_.insert(*y)) continue;
      if (*y == n) return true;
      if (!waiting_head_.has(*y)) continue;
      for (std::uint32_t at = waiting_head_[*y]; at != kNone;
           at = waiting_[at].next) {
        std::uint32_t& left = missing_[waiting_[at].item];
        if (left != kNone && --left == 0) ready_.push_back(waiting_[at].item);
      }
    }
  }
  return false;
}

bool closure_probe::make_minimal(std::vector<std::uint32_t>& s) {
  assert(budget_ != nullptr && distinct_below(s, size()));
  // S's names outside E are linked by rank, so that the top of the rest
  // of S is the last of them, or the one before it: each test is then
  // bounded by the ranks on both sides.
  budget_->spend(s.size() + 1);
  in_s_.resize(size(), 0);
  lower_.resize(size());
  higher_.resize(size());
  std::vector<std::uint32_t>& ranked = ranked_;
  ranked.clear();
  for (std::uint32_t i : s) {
    in_s_[i] = 1;
    if (!c_.always(r_[i])) ranked.push_back(i);
  }
  std::sort(ranked.begin(), ranked.end(),
            [this](std::uint32_t a, std::uint32_t b) {
              const std::uint32_t ra = c_.rank(r_[a]), rb = c_.rank(r_[b]);
              return ra != rb ? ra < rb : a < b;
            });
  std::uint32_t last = kNone;
  for (std::uint32_t i : ranked) {
    lower_[i] = last;
    higher_[i] = kNone;
    if (last != kNone) higher_[last] = i;
    last = i;
  }
  bool done = true;
  for (std::uint32_t i : s) {
    const bool always = c_.always(r_[i]);
    if (!always && !c_.derivable(r_[i])) continue;
    const std::uint32_t top_name =
        last != i ? last : (last == kNone ? kNone : lower_[last]);
    const bool drop =
        always || derives_within(in_s_, i, top_name != kNone,
                                 top_name == kNone ? 0 : c_.rank(r_[top_name]));
    if (drop) {
      in_s_[i] = 0;
      dropped_[i] = options_.on(kDroppedNamesGiven);
      if (!always) {
        if (lower_[i] != kNone) higher_[lower_[i]] = higher_[i];
        if (higher_[i] != kNone) lower_[higher_[i]] = lower_[i];
        if (last == i) last = lower_[i];
      }
    }
    if (budget_->exhausted()) {
      done = false;
      break;
    }
  }
  std::size_t kept = 0;
  for (std::size_t k = 0; k < s.size(); ++k) {
    const std::uint32_t i = s[k];
    if (in_s_[i]) s[kept++] = i;
    in_s_[i] = 0;
    dropped_[i] = 0;
  }
  s.resize(kept);
  return done;
}
