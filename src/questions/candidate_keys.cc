#include "candidate_keys.h"

#include <algorithm>
#include <cassert>

#include "grouping.h"
#include "tuning.h"
#include "union_find.h"

void sort_sets(std::vector<std::vector<std::uint32_t>>& sets) {
  std::sort(sets.begin(), sets.end(),
            [](const std::vector<std::uint32_t>& a,
               const std::vector<std::uint32_t>& b) {
              return a.size() != b.size() ? a.size() < b.size() : a < b;
            });
}

bool holds_one_of(const std::vector<std::vector<std::uint32_t>>& keys,
                  const std::vector<std::vector<found_key_id>>& by_first,
                  const std::vector<std::uint32_t>& s, std::vector<char>& marks,
                  work_budget& budget) {
  assert(by_first.size() == marks.size());
  assert(std::none_of(marks.begin(), marks.end(), [](char m) { return m; }));
  for (std::uint32_t i : s) {
    assert(i < marks.size() && !marks[i]);
    marks[i] = 1;
  }
  bool found = false;
  for (std::size_t k = 0; !found && k < s.size(); ++k) {
    for (found_key_id j : by_first[s[k]]) {
      const std::vector<std::uint32_t>& candidate = keys[j.value];
      budget.spend(candidate.size());
      if (std::all_of(candidate.begin(), candidate.end(),
                      [&marks](std::uint32_t i) { return marks[i]; })) {
        found = true;
        break;
      }
    }
  }
  for (std::uint32_t i : s) marks[i] = 0;
  budget.spend(s.size() + 1);
  return found;
}

namespace {

using tuning::kBoundAfter;
using tuning::kBoundAfterWork;
using tuning::kBoundKeys;
using tuning::kBoundWork;
using tuning::kKnownTableNames;

}  // namespace

key_finder::key_finder(const list_closure& c, search_options options)
    : c_(c), options_(options) {}

bool key_finder::find(closure_probe& probe, std::vector<set>& keys) {
  assert(&probe.facts() == &c_);
  p_ = &probe;
  keys_ = &keys;
  keys.clear();
  next_key_ = found_key_id(0);
  const std::uint32_t r = probe.size();
  open_.clear();
  for (std::uint32_t i = 0; i < r; ++i)
    if (!probe.always(i)) open_.push_back(i);
  if (open_.empty()) {
    // R lies in E: the empty set is the one key.
    keys.emplace_back();
    return true;
  }
  // Names are dropped sinks first, so that along a chain each one is given
  // by the one before it, still there.
  set order = open_;
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const std::uint32_t ra = rank_of(c_, universe_name(probe, a)),
                        rb = rank_of(c_, universe_name(probe, b));
    return ra != rb ? ra < rb : a < b;
  });
  drop_place_.assign(r, 0);
  for (std::uint32_t k = 0; k < order.size(); ++k) drop_place_[order[k]] = k;
  mark_.assign(r, 0);
  other_mark_.assign(r, 0);
  keys_by_first_.assign(r, {});
  kept_holding_.assign(r, {});
  transversals_.assign(1, {{}, false, 0});
  closed_off_ = probe.closed_off();
  bits_ = r <= 64;
  key_bits_.clear();
  known_table_.clear();
  if (bits_ && r <= kKnownTableNames && !probe.budget().limited() &&
      options_.on(kKnownKeysTable))
    known_table_.assign(std::size_t{1} << r, 0);
  build_cover();
  bound_tried_ = false;
  used_at_start_ = probe.budget().used();
  set first = open_;
  bool done = minimize(first) && add_key(first);
  if (done) done = closed_off_ ? lucchesi_osborn() : dualize();
  for (const set& k : keys) probe.budget().release(k.size());
  std::uint64_t held = 0;
  for (const transversal& t : transversals_) held += t.names.size();
  probe.budget().release(held);
  transversals_.clear();
  sort_sets(keys);
  return done;
}

void key_finder::build_cover() {
  closure_probe& p = *p_;
  cut_inner_groups();
  // With no budget over at most 16 names, the projection of the list on R
  // covers R's dependencies even where names outside R lead back into it.
  const std::vector<std::uint32_t>*left = nullptr, *right = nullptr;
  if (!closed_off_ && p.projection(left, right)) take_projection(*left, *right);
  by_right_ = invert(cover_right_, p.size());
  seen_.resize(cover_left_.size());
  bound_after_ = kBoundAfterWork * (p.size() + cover_left_.items.size() +
                                    cover_right_.items.size() + 1);
  cover_left_bits_.clear();
  cover_right_bits_.clear();
  if (bits_) {
    auto bits = [](const std::uint32_t* first, const std::uint32_t* last) {
      std::uint64_t mask = 0;
      for (; first != last; ++first) mask |= std::uint64_t{1} << *first;
      return mask;
    };
    for (std::uint32_t d = 0; d < cover_left_.size(); ++d) {
      cover_left_bits_.push_back(
          bits(cover_left_.first(d), cover_left_.last(d)));
      cover_right_bits_.push_back(
          bits(cover_right_.first(d), cover_right_.last(d)));
    }
  }
}

void key_finder::cut_inner_groups() {
  // The groups whose every left name lies in R (none holds a name of E),
  // each cut to its right names in R, found through the trie of left
  // sides: what a walk over the groups holding each of R's names outside
  // E would spend, one a group, and one over the inner groups, their left
  // and right names, is spent at once; those that give no name of R add
  // nothing.
  closure_probe& p = *p_;
  const dependency_groups& groups = c_.groups();
  std::uint64_t walked = 0;
  for (std::uint32_t i : open_)
    walked += c_.holding_count(universe_name(p, i).value);
  p.budget().spend(walked + p.inner_places());
  cover_exact_ = p.cover_exact();
  cover_left_ = slices();
  cover_right_ = slices();
  for (group_id id : p.inner_givers()) {
    for (const std::uint32_t* y = groups.right_begin(id);
         y != groups.right_end(id); ++y) {
      const std::uint32_t k = local_number(p, name_id(*y));
      if (k != kNone) cover_right_.push(k);
    }
    cover_right_.close_slice();
    for (const std::uint32_t* l = groups.left_begin(id);
         l != groups.left_end(id); ++l)
      cover_left_.push(local_number(p, name_id(*l)));
    std::sort(cover_left_.items.begin() + cover_left_.begin.back(),
              cover_left_.items.end());
    cover_left_.close_slice();
  }
}

void key_finder::take_projection(const std::vector<std::uint32_t>& left,
                                 const std::vector<std::uint32_t>& right) {
  cover_left_ = slices();
  cover_right_ = slices();
  for (std::size_t d = 0; d < left.size(); ++d) {
    for (std::uint32_t k = 0; k < open_.size(); ++k)
      if (left[d] >> k & 1) cover_left_.push(open_[k]);
    cover_left_.close_slice();
    for (std::uint32_t k = 0; k < open_.size(); ++k)
      if (right[d] >> k & 1) cover_right_.push(open_[k]);
    cover_right_.close_slice();
  }
  closed_off_ = cover_exact_ = true;
}

bool key_finder::too_many_keys() {
  // The parts of R: its names on the left of the cover, joined when one
  // dependency of the cover holds both. A closure of a subset of R grows
  // in each part by the part's dependencies alone, so the keys of R are
  // the unions of a key of each part with the names that nothing in R
  // gives; a name on no left side that something gives is in no key. The
  // keys of R then hold, in all, sum over parts P of (the names in P's
  // keys) times (the keys of the other parts), plus the names nothing
  // gives times the keys of every part; a few keys of each part bound that
  // from below. When the bound passes the ids the budget lets a search
  // hold, every search passes it, since it holds its keys at the end.
  // Example: x_i <-> y_i for i < 20 in one schema: twenty parts of two
  // keys of one name each, 20 * 2^19 ids, more than 2^20.
  closure_probe& p = *p_;
  const std::uint64_t limit = p.budget().hold_limit();
  if (limit == work_budget::kUnlimited) return false;
  const cover_parts parts = split_cover();
  if (parts.members.size() < 2) return false;
  work_budget own(kBoundWork * (p.size() + cover_left_.items.size() +
                                cover_right_.items.size() + 1));
  work_budget& line = p.charge_to(own);
  // Per part, the keys found (at most kBoundKeys) and their names in all.
  std::vector<std::uint64_t> count(parts.members.size()),
      names(parts.members.size());
  std::vector<set> found;
  for (std::size_t part = 0; part < parts.members.size() && !own.exhausted();
       ++part) {
    keys_of_part(parts.members[part], parts.dependencies[part], own, found);
    count[part] = found.size();
    for (const set& f : found) names[part] += f.size();
  }
  p.charge_to(line);
  if (own.exhausted()) return false;
  return held_past(count, names, parts.fixed, limit);
}

key_finder::cover_parts key_finder::split_cover() const {
  const std::uint32_t r = p_->size();
  union_find parts(r);
  std::vector<char> on_left(r, 0);
  for (std::uint32_t d = 0; d < cover_left_.size(); ++d) {
    const std::uint32_t root = parts.find(*cover_left_.first(d));
    for (const std::uint32_t* l = cover_left_.first(d);
         l != cover_left_.last(d); ++l) {
      on_left[*l] = 1;
      const std::uint32_t other = parts.find(*l);
      if (other != root) parts.join(root, other);
    }
  }
  for (std::uint32_t d = 0; d < cover_left_.size(); ++d) {
    const std::uint32_t root = parts.find(*cover_left_.first(d));
    for (const std::uint32_t* y = cover_right_.first(d);
         y != cover_right_.last(d); ++y)
      if (on_left[*y] && parts.find(*y) != root)
        parts.join(root, parts.find(*y));
  }
  cover_parts out;
  std::vector<std::uint32_t> part_of(r, kNone);
  for (std::uint32_t i : open_) {
    if (!on_left[i]) {
      out.fixed += by_right_.length(i) == 0;
      continue;
    }
    const std::uint32_t root = parts.find(i);
    if (part_of[root] == kNone) {
      part_of[root] = static_cast<std::uint32_t>(out.members.size());
      out.members.emplace_back();
    }
    out.members[part_of[root]].push_back(i);
  }
  if (out.members.size() < 2) return out;
  out.dependencies.resize(out.members.size());
  for (std::uint32_t d = 0; d < cover_left_.size(); ++d)
    out.dependencies[part_of[parts.find(*cover_left_.first(d))]].push_back(d);
  return out;
}

void key_finder::keys_of_part(const set& members,
                              const std::vector<std::uint32_t>& dependencies,
                              work_budget& own, std::vector<set>& found) {
  // Lucchesi and Osborn's method within the part, up to kBoundKeys keys.
  found.assign(1, members);
  minimize(found[0]);
  set s;
  for (std::size_t k = 0;
       k < found.size() && found.size() < kBoundKeys && !own.exhausted(); ++k) {
    const set key = found[k];
    for (std::uint32_t d : dependencies) {
      const bool meets = key_through(d, key, s);
      own.spend(s.size() + cover_right_.length(d));
      if (!meets) continue;
      std::sort(s.begin(), s.end());
      s.erase(std::unique(s.begin(), s.end()), s.end());
      const bool holds =
          std::any_of(found.begin(), found.end(), [&](const set& f) {
            own.spend(f.size() + 1);
            return std::includes(s.begin(), s.end(), f.begin(), f.end());
          });
      if (holds) continue;
      minimize(s);
      found.push_back(s);
      if (found.size() == kBoundKeys || own.exhausted()) break;
    }
  }
}

bool key_finder::held_past(const std::vector<std::uint64_t>& count,
                           const std::vector<std::uint64_t>& names,
                           std::uint64_t fixed, std::uint64_t limit) {
  assert(std::all_of(count.begin(), count.end(),
                     [](std::uint64_t k) { return k > 0; }));
  // Past 2^40 keys the bound is passed whatever their names.
  constexpr std::uint64_t kMany = std::uint64_t{1} << 40;
  std::uint64_t product = 1;
  for (std::uint64_t k : count) {
    product *= k;
    if (product >= kMany) return true;
  }
  if (fixed > 0 && product > limit) return true;
  std::uint64_t held = fixed * product;
  for (std::size_t part = 0; part < count.size(); ++part) {
    const std::uint64_t others = product / count[part];
    if (others > limit) return true;
    held += names[part] * others;
    if (held > limit) return true;
  }
  return false;
}

bool key_finder::key_through(std::uint32_t d, const set& key, set& s) {
  assert(std::none_of(key.begin(), key.end(),
                      [this](std::uint32_t n) { return mark_[n]; }));
  for (const std::uint32_t* y = cover_right_.first(d);
       y != cover_right_.last(d); ++y)
    mark_[*y] = 1;
  s.assign(cover_left_.first(d), cover_left_.last(d));
  bool meets = false;
  for (std::uint32_t n : key) {
    if (mark_[n])
      meets = true;
    else
      s.push_back(n);
  }
  for (const std::uint32_t* y = cover_right_.first(d);
       y != cover_right_.last(d); ++y)
    mark_[*y] = 0;
  return meets;
}

bool key_finder::minimize(set& s) {
  // Drops each name, in the order of drop_place_, that the rest of s gives.
  closure_probe& p = *p_;
  s.erase(std::remove_if(s.begin(), s.end(),
                         [&p](std::uint32_t i) { return p.always(i); }),
          s.end());
  std::sort(s.begin(), s.end(), [this](std::uint32_t a, std::uint32_t b) {
    return drop_place_[a] < drop_place_[b];
  });
  const bool done = p.make_minimal(s);
  std::sort(s.begin(), s.end());
  return done;
}

bool key_finder::known(const set& s) {
  return holds_one_of(*keys_, keys_by_first_, s, other_mark_, p_->budget());
}

bool key_finder::known_bits(std::uint64_t s) {
  // holds_one_of over bits: the same keys looked at, and spent, in the
  // same order; or, with no budget over at most 16 names, the table of the
  // sets found to hold a key (kKnownKeysTable): each key found marks every
  // set above it, once (mark_supersets), 2^|R| |R| steps in all, and each
  // look is a word read. Example: a_i <-> b_i for i < 8 in one schema, 256
  // keys of 8 names: each of the thousands of sets X + (K - Y) is told
  // known at once, where the keys whose first name it holds are hundreds.
  assert(bits_);
  work_budget& budget = p_->budget();
  if (!known_table_.empty()) {
    budget.spend(1);
    return known_table_[s] != 0;
  }
  bool found = false;
  for (std::uint64_t rest = s; rest != 0 && !found; rest &= rest - 1) {
    const std::uint32_t i = static_cast<std::uint32_t>(__builtin_ctzll(rest));
    for (found_key_id j : keys_by_first_[i]) {
      budget.spend((*keys_)[j.value].size());
      ++stats_.keys_looked_at;
      if ((key_bits_[j.value] & ~s) == 0) {
        found = true;
        break;
      }
    }
  }
  budget.spend(static_cast<std::uint64_t>(__builtin_popcountll(s)) + 1);
  return found;
}

bool key_finder::add_key(const set& k) {
  assert(!k.empty() &&
         std::adjacent_find(k.begin(), k.end(),
                            std::greater_equal<std::uint32_t>()) == k.end());
  keys_->push_back(k);
  keys_by_first_[k.front()].push_back(
      found_key_id(static_cast<std::uint32_t>(keys_->size() - 1)));
  p_->budget().hold(k.size());
  if (bits_) {
    std::uint64_t mask = 0;
    for (std::uint32_t i : k) mask |= std::uint64_t{1} << i;
    key_bits_.push_back(mask);
    if (!known_table_.empty()) mark_supersets(mask);
  }
  if (!closed_off_) add_transversals(k);
  return keys_may_fit();
}

bool key_finder::keys_may_fit() {
  // Once the keys are many, or the search long, whether the keys can be
  // too many for the budget.
  // The work is told from its bounds where they tell it (work deferred,
  // kUnitComponents), and computed only where they do not.
  if (bound_tried_ || !cover_exact_ || !options_.on(kKeyCountBound))
    return true;
  const work_budget& budget = p_->budget();
  if (keys_->size() < kBoundAfter &&
      (budget.used_at_most() - used_at_start_ < bound_after_ ||
       (budget.used_at_least() - used_at_start_ < bound_after_ &&
        budget.used() - used_at_start_ < bound_after_)))
    return true;
  bound_tried_ = true;
  ++stats_.bounds;
  if (!too_many_keys()) return true;
  ++stats_.too_many;
  return false;
}

void key_finder::mark_supersets(std::uint64_t key) {
  assert(!known_table_.empty() && key < known_table_.size());
  // Each set is marked once: the sets above a marked one are marked too,
  // by the key that marked it, so the walk stops there; 2^r r in all.
  const std::uint64_t all = known_table_.size() - 1;
  std::vector<std::uint64_t> stack(1, key);
  while (!stack.empty()) {
    const std::uint64_t s = stack.back();
    stack.pop_back();
    if (known_table_[s]) continue;
    known_table_[s] = 1;
    for (std::uint64_t out = all & ~s; out != 0; out &= out - 1)
      if (!known_table_[s | (out & (~out + 1))])
        stack.push_back(s | (out & (~out + 1)));
  }
}

bool key_finder::lucchesi_osborn() {
  // For each key K and each dependency X->Y of the cover whose Y meets K
  // (else X + (K - Y) holds K), the set X + (K - Y).
  closure_probe& p = *p_;
  set s;
  if (bits_) {
    // The same, each set as bits.
    while (next_key_.value < keys_->size()) {
      const std::uint64_t key = key_bits_[next_key_.value];
      const set names = (*keys_)[next_key_.value++];
      seen_.clear();
      for (std::uint32_t k : names) {
        for (const std::uint32_t* d = by_right_.first(k);
             d != by_right_.last(k); ++d) {
          if (!seen_.insert(*d)) continue;
          const std::uint64_t bits =
              cover_left_bits_[*d] | (key & ~cover_right_bits_[*d]);
          p.budget().spend(
              static_cast<std::uint64_t>(__builtin_popcountll(bits)) +
              cover_right_.length(*d));
          if (!keys_may_fit()) return false;
          if (known_bits(bits)) continue;
          s.clear();
          for (std::uint64_t rest = bits; rest != 0; rest &= rest - 1)
            s.push_back(static_cast<std::uint32_t>(__builtin_ctzll(rest)));
          if (!minimize(s) || !add_key(s) || p.budget().exhausted())
            return false;
        }
      }
    }
    return !p.budget().exhausted();
  }
  while (next_key_.value < keys_->size()) {
    const set key = (*keys_)[next_key_.value++];
    seen_.clear();
    for (std::uint32_t k : key) {
      for (const std::uint32_t* d = by_right_.first(k); d != by_right_.last(k);
           ++d) {
        if (!seen_.insert(*d)) continue;
        key_through(*d, key, s);
        std::sort(s.begin(), s.end());
        s.erase(std::unique(s.begin(), s.end()), s.end());
        p.budget().spend(s.size() + cover_right_.length(*d));
        if (!keys_may_fit()) return false;
        if (known(s)) continue;
        if (!minimize(s) || !add_key(s) || p.budget().exhausted()) return false;
      }
    }
  }
  return !p.budget().exhausted();
}

void key_finder::add_transversals(const set& k) {
  // Berge's step: a transversal that meets k stays; one that does not
  // gives way to itself with each name a of k, unless a kept one lies in
  // that (such a one holds a, and the rest of it lies in the old one).
  // Over at most 64 names each transversal is its bits too, and each look
  // a word; what is spent is the same.
  work_budget& budget = p_->budget();
  std::uint64_t k_bits = 0;
  for (std::uint32_t i : k) {
    mark_[i] = 1;
    if (bits_) k_bits |= std::uint64_t{1} << i;
  }
  std::vector<transversal> kept, old;
  kept.reserve(transversals_.size());
  old.reserve(transversals_.size());
  kept_spent_.assign(1, 0);
  for (transversal& t : transversals_) {
    budget.spend(t.names.size() + 1);
    const bool meets =
        bits_ ? (t.bits & k_bits) != 0
              : std::any_of(t.names.begin(), t.names.end(),
                            [this](std::uint32_t i) { return mark_[i]; });
    if (meets) {
      const std::uint32_t place = static_cast<std::uint32_t>(kept.size());
      if (bits_) {
        for (std::uint64_t in = t.bits & k_bits; in != 0; in &= in - 1)
          kept_holding_[__builtin_ctzll(in)].push_back(place);
      } else {
        for (std::uint32_t i : t.names)
          if (mark_[i]) kept_holding_[i].push_back(place);
      }
      kept_spent_.push_back(kept_spent_.back() + t.names.size() + 1);
    }
    (meets ? kept : old).push_back(std::move(t));
  }
  for (std::uint32_t i : k) mark_[i] = 0;
  std::vector<transversal> grown;
  for (const transversal& t : old) {
    for (std::uint32_t i : t.names) other_mark_[i] = 1;
    for (std::uint32_t a : k) {
      const std::uint64_t a_bit = bits_ ? std::uint64_t{1} << a : 0;
      if (within_kept(kept, t, a)) continue;
      set names = t.names;
      names.insert(std::upper_bound(names.begin(), names.end(), a), a);
      budget.hold(names.size());
      grown.push_back({std::move(names), false, t.bits | a_bit});
    }
    for (std::uint32_t i : t.names) other_mark_[i] = 0;
    budget.release(t.names.size());
    if (budget.exhausted()) break;
  }
  for (std::uint32_t i : k) kept_holding_[i].clear();
  transversals_ = std::move(kept);
  for (transversal& t : grown) transversals_.push_back(std::move(t));
}

bool key_finder::within_kept(const std::vector<transversal>& kept,
                             const transversal& t, std::uint32_t a) {
  // The kept transversals are looked at in their order until one lies in
  // t + a, each spending its names and one; only those that hold a can,
  // so those are the ones tried (kept_holding_), and what the others
  // before the first found would have spent is spent at once
  // (kept_spent_): the same as trying them all, in a walk over those
  // holding a. Example: a key of 20 names among 10,000 kept transversals
  // of which 50 hold a: 50 looks, not 10,000.
  work_budget& budget = p_->budget();
  const std::uint64_t a_bit = bits_ ? std::uint64_t{1} << a : 0;
  for (std::uint32_t j : kept_holding_[a]) {
    const transversal& other = kept[j];
    ++stats_.kept_looked_at;
    const bool within =
        bits_ ? (other.bits & ~(t.bits | a_bit)) == 0
              : std::all_of(
                    other.names.begin(), other.names.end(),
                    [&](std::uint32_t i) { return i == a || other_mark_[i]; });
    if (within) {
      budget.spend(kept_spent_[j + 1]);
      stats_.kept_walked += j + 1;
      return true;
    }
  }
  budget.spend(kept_spent_.back());
  stats_.kept_walked += kept.size();
  return false;
}

bool key_finder::dualize() {
  // The keys are all found once no maximal set holding none of them (the
  // names outside E less a minimal transversal) is a superkey.
  closure_probe& p = *p_;
  set complement;
  for (;;) {
    if (!lucchesi_osborn()) return false;
    std::size_t t = 0;
    while (t < transversals_.size() && transversals_[t].tested) ++t;
    p.budget().spend(t + 1);
    if (t == transversals_.size()) return true;
    if (!keys_may_fit()) return false;
    for (std::uint32_t i : transversals_[t].names) mark_[i] = 1;
    complement.clear();
    for (std::uint32_t i : open_)
      if (!mark_[i]) complement.push_back(i);
    for (std::uint32_t i : transversals_[t].names) mark_[i] = 0;
    if (!p.holds_all(complement)) {
      transversals_[t].tested = true;
    } else {
      if (!minimize(complement) || !add_key(complement)) return false;
    }
    if (p.budget().exhausted()) return false;
  }
}
