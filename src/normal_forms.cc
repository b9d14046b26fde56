#include "normal_forms.h"

#include <algorithm>

normal_form_finder::normal_form_finder(const list_closure& c)
    : c_(c), keys_(c) {}

bool normal_form_finder::find(closure_probe& probe, schema_answer& out) {
  p_ = &probe;
  answer_ = &out;
  out = schema_answer();
  if (!keys_.find(probe, out.keys)) return false;
  const std::uint32_t r = probe.size();
  if (out.keys.size() == 1 && out.keys[0].empty()) return true;
  prime_.assign(r, 0);
  for (const set& key : out.keys)
    for (std::uint32_t i : key) prime_[i] = 1;
  // A name of E in R: the empty X gives it, and it is no key's.
  for (std::uint32_t i = 0; i < r; ++i) {
    if (!probe.always(i)) continue;
    out.form = normal_form::first;
    out.witness_right = i;
    return true;
  }
  mark_.assign(r, 0);
  find_left_sides();
  bool found = false;
  set x;
  std::uint32_t a = kNone;
  if (!first_break(kind::third, found, x, a)) return false;
  if (!found) {
    if (!first_break(kind::boyce_codd, found, x, a)) return false;
    if (found) {
      out.form = normal_form::third;
      out.witness_left = x;
      out.witness_right = a;
    }
    return true;
  }
  out.form = normal_form::second;
  out.witness_left = x;
  out.witness_right = a;
  if (!first_break(kind::second, found, x, a)) return false;
  if (found) {
    out.form = normal_form::first;
    out.witness_left = x;
    out.witness_right = a;
  }
  return true;
}

void normal_form_finder::find_left_sides() {
  // The left sides of the groups inside R whose right side holds a name of
  // R, or one outside R and E ranked at least as a derivable name of R (it
  // may lead back into R).
  closure_probe& p = *p_;
  const dependency_groups& groups = c_.groups();
  std::uint32_t lowest = kNone;
  for (std::uint32_t i = 0; i < p.size(); ++i)
    if (p.derivable(i)) lowest = std::min(lowest, c_.rank(p.name(i)));
  left_sides_.clear();
  set left;
  for (std::uint32_t g : keys_.inner_groups()) {
    const group_id id(g);
    p.budget().spend(groups.left_size(id) + groups.right_size(id));
    const bool useful = std::any_of(
        groups.right_begin(id), groups.right_end(id), [&](std::uint32_t y) {
          return p.local(y) != kNone || c_.rank(y) >= lowest;
        });
    if (!useful) continue;
    left.clear();
    for (const std::uint32_t* l = groups.left_begin(id);
         l != groups.left_end(id); ++l)
      left.push_back(p.local(*l));
    std::sort(left.begin(), left.end());
    left_sides_.push_back(left);
  }
  std::sort(left_sides_.begin(), left_sides_.end());
  left_sides_.erase(std::unique(left_sides_.begin(), left_sides_.end()),
                    left_sides_.end());
  by_first_.assign(p.size(), {});
  for (std::uint32_t k = 0; k < left_sides_.size(); ++k)
    by_first_[left_sides_[k].front()].push_back(k);
}

bool normal_form_finder::holds_left_side(const set& x) {
  return holds_one_of(left_sides_, by_first_, x, mark_, p_->budget());
}

bool normal_form_finder::proper_subset_of_key(const set& x) const {
  for (const set& key : answer_->keys)
    if (key.size() > x.size() &&
        std::includes(key.begin(), key.end(), x.begin(), x.end()))
      return true;
  return false;
}

bool normal_form_finder::first_break(kind k, bool& found, set& x,
                                     std::uint32_t& a) {
  closure_probe& p = *p_;
  work_budget& budget = p.budget();
  found = false;
  const std::uint32_t r = p.size();
  // The names a set of a level may gain: for 2NF only prime ones, as every
  // name of a key is.
  set extensions;
  for (std::uint32_t i = 0; i < r; ++i)
    if (k != kind::second || prime_[i]) extensions.push_back(i);
  std::size_t longest = 0;
  for (const set& left : left_sides_) longest = std::max(longest, left.size());
  std::vector<set> clean, level, next_clean;
  set gained, smaller;
  std::uint64_t held = 0;
  auto give_back = [&] {
    budget.release(held);
    held = 0;
  };
  for (std::size_t size = 1; size <= r; ++size) {
    if (clean.empty() && size > longest) break;
    level.clear();
    for (const set& left : left_sides_)
      if (left.size() == size) level.push_back(left);
    for (const set& c : clean) {
      for (std::uint32_t b : extensions) {
        if (std::binary_search(c.begin(), c.end(), b)) continue;
        set grown = c;
        grown.insert(std::upper_bound(grown.begin(), grown.end(), b), b);
        budget.spend(size);
        budget.hold(size);
        held += size;
        level.push_back(std::move(grown));
      }
      if (budget.exhausted()) {
        give_back();
        return false;
      }
    }
    std::sort(level.begin(), level.end());
    level.erase(std::unique(level.begin(), level.end()), level.end());
    next_clean.clear();
    for (const set& candidate : level) {
      if (budget.exhausted()) {
        give_back();
        return false;
      }
      if (k == kind::second && !proper_subset_of_key(candidate)) continue;
      bool below_clean = true;
      for (std::size_t drop = 0; below_clean && drop < size && size > 1;
           ++drop) {
        smaller.assign(candidate.begin(), candidate.end());
        smaller.erase(smaller.begin() + drop);
        if (holds_left_side(smaller))
          below_clean = std::binary_search(clean.begin(), clean.end(), smaller);
      }
      if (!below_clean) continue;
      const bool whole = p.part(candidate, gained);
      std::uint32_t breaking = kNone;
      bool dirty = false;
      switch (k) {
        case kind::boyce_codd:
          dirty = whole || !gained.empty();
          if (!whole && !gained.empty()) breaking = gained.front();
          break;
        case kind::third:
        case kind::second:
          for (std::uint32_t g : gained)
            if (!prime_[g]) {
              breaking = g;
              break;
            }
          dirty = breaking != kNone || (k == kind::third && whole);
          if (whole) breaking = kNone;
          break;
      }
      if (breaking != kNone) {
        found = true;
        x = candidate;
        a = breaking;
        give_back();
        return true;
      }
      if (!dirty) next_clean.push_back(candidate);
    }
    clean.swap(next_clean);
  }
  give_back();
  return !budget.exhausted();
}
