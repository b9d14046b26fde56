#include "normal_forms.h"

#include <algorithm>
#include <cassert>
#include <functional>
#include <utility>

normal_form_finder::normal_form_finder(const list_closure& c,
                                       search_options options)
    : c_(c), keys_(c, options) {}

bool normal_form_finder::find(closure_probe& probe, schema_answer& out) {
  assert(&probe.facts() == &c_);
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
  find_left_sides();
  auto show = [&out](normal_form form, const witness& w) {
    out.form = form;
    out.witness_left = w.left;
    out.witness_right = w.right;
  };
  const break_search third = first_break(kind::third);
  if (!third.lasted) return false;
  if (!third.breaking) {
    const break_search boyce_codd = first_break(kind::boyce_codd);
    if (!boyce_codd.lasted) return false;
    if (boyce_codd.breaking) show(normal_form::third, *boyce_codd.breaking);
    return true;
  }
  show(normal_form::second, *third.breaking);
  const break_search second = first_break(kind::second);
  if (!second.lasted) return false;
  if (second.breaking) show(normal_form::first, *second.breaking);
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
    if (p.derivable(i))
      lowest = std::min(lowest, rank_of(c_, universe_name(p, i)));
  // Each distinct left side within R once (the trie's), its groups' left
  // and right names spent in all, as a walk over them spends.
  p.budget().spend(p.inner_places());
  useful_.clear();
  for (group_id id : p.inner_givers()) useful_.push_back(c_.side_of(id));
  std::sort(useful_.begin(), useful_.end());
  left_sides_.clear();
  set left;
  for (std::uint32_t v : p.inner_sides()) {
    const bool useful = c_.side_top_rank(v) >= lowest ||
                        std::binary_search(useful_.begin(), useful_.end(), v);
    if (!useful) continue;
    const group_id id(*c_.side_groups_begin(v));
    left.clear();
    for (const std::uint32_t* l = groups.left_begin(id);
         l != groups.left_end(id); ++l)
      left.push_back(local_number(p, name_id(*l)));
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

namespace {

// A set of nonzero masks, by open addressing, in slots kept by the caller.
class mask_table {
 public:
  explicit mask_table(std::vector<std::uint64_t>& slots) : slots_(slots) {}
  void reset(std::size_t count) {
    std::size_t size = 16;
    while (size < 2 * count) size *= 2;
    slots_.assign(size, 0);
  }
  // Adds m; returns whether it was not there before.
  bool insert(std::uint64_t m) {
    for (std::size_t at = slot(m);; at = (at + 1) & (slots_.size() - 1)) {
      if (slots_[at] == m) return false;
      if (slots_[at] == 0) {
        slots_[at] = m;
        return true;
      }
    }
  }
  bool contains(std::uint64_t m) const {
    for (std::size_t at = slot(m);; at = (at + 1) & (slots_.size() - 1)) {
      if (slots_[at] == m) return true;
      if (slots_[at] == 0) return false;
    }
  }

 private:
  std::size_t slot(std::uint64_t m) const {
    return static_cast<std::size_t>((m * 0x9E3779B97F4A7C15u) >> 32) &
           (slots_.size() - 1);
  }
  std::vector<std::uint64_t>& slots_;
};

// Sets of R's local numbers as bits, when R has at most 64 names: name i
// is bit r - 1 - i, so that the sets of one size in byte order are their
// masks in descending order.
class bit_sets {
 public:
  using set = std::uint64_t;

  // REQUIRES: r at most 64.
  bit_sets(std::uint32_t r, std::vector<std::uint64_t>& seen,
           std::vector<std::uint64_t>& index)
      : seen_(seen), index_(index), r_(r) {
    assert(r <= 64);
  }
  set from(const std::vector<std::uint32_t>& names) const {
    set s = 0;
    for (std::uint32_t i : names) s |= bit(i);
    return s;
  }
  void names(set s, std::vector<std::uint32_t>& out) const {
    out.clear();
    for_each(s, [&out](std::uint32_t i) { out.push_back(i); });
  }
  static std::uint32_t size(set s) {
    return static_cast<std::uint32_t>(__builtin_popcountll(s));
  }
  bool has(set s, std::uint32_t i) const { return (s & bit(i)) != 0; }
  set with(set s, std::uint32_t i) const { return s | bit(i); }
  static bool within(set a, set b) { return (a & ~b) == 0; }
  // Calls f(i) for the names of s, ascending.
  template <class F>
  void for_each(set s, F&& f) const {
    while (s != 0) {
      const int high = 63 - __builtin_clzll(s);
      f(r_ - 1 - static_cast<std::uint32_t>(high));
      s &= ~(std::uint64_t{1} << high);
    }
  }
  // Calls f(t) for s less each of its names in turn, ascending; stops when
  // f returns false.
  template <class F>
  void for_each_smaller(set s, F&& f) const {
    for (set rest = s; rest != 0;) {
      const set high = std::uint64_t{1} << (63 - __builtin_clzll(rest));
      rest &= ~high;
      if (!f(s & ~high)) return;
    }
  }
  void sort_unique(std::vector<set>& sets) {
    seen_.reset(sets.size());
    sets.erase(std::remove_if(sets.begin(), sets.end(),
                              [this](set s) { return !seen_.insert(s); }),
               sets.end());
    std::sort(sets.begin(), sets.end(), std::greater<set>());
  }
  // Makes sets, sorted, those that indexed() looks among.
  void index(const std::vector<set>& sets) {
    index_.reset(sets.size());
    for (set s : sets) index_.insert(s);
  }
  bool indexed(set s) const { return s != 0 && index_.contains(s); }

 private:
  mask_table seen_, index_;
  set bit(std::uint32_t i) const { return std::uint64_t{1} << (r_ - 1 - i); }
  std::uint32_t r_;
};

// Sets of R's local numbers as lists, ascending, for any R.
class list_sets {
 public:
  using set = std::vector<std::uint32_t>;

  explicit list_sets(std::uint32_t) {}
  set from(const std::vector<std::uint32_t>& names) const { return names; }
  void names(const set& s, std::vector<std::uint32_t>& out) const { out = s; }
  static std::uint32_t size(const set& s) {
    return static_cast<std::uint32_t>(s.size());
  }
  bool has(const set& s, std::uint32_t i) const {
    return std::binary_search(s.begin(), s.end(), i);
  }
  set with(const set& s, std::uint32_t i) const {
    set grown;
    grown.reserve(s.size() + 1);
    grown.assign(s.begin(), s.end());
    grown.insert(std::upper_bound(grown.begin(), grown.end(), i), i);
    return grown;
  }
  static bool within(const set& a, const set& b) {
    return std::includes(b.begin(), b.end(), a.begin(), a.end());
  }
  template <class F>
  void for_each(const set& s, F&& f) const {
    for (std::uint32_t i : s) f(i);
  }
  template <class F>
  void for_each_smaller(const set& s, F&& f) {
    for (std::size_t drop = 0; drop < s.size(); ++drop) {
      smaller_.assign(s.begin(), s.end());
      smaller_.erase(smaller_.begin() + static_cast<std::ptrdiff_t>(drop));
      if (!f(smaller_)) return;
    }
  }
  static void sort_unique(std::vector<set>& sets) {
    std::sort(sets.begin(), sets.end());
    sets.erase(std::unique(sets.begin(), sets.end()), sets.end());
  }
  void index(const std::vector<set>& sets) { index_ = &sets; }
  bool indexed(const set& s) const {
    return std::binary_search(index_->begin(), index_->end(), s);
  }

 private:
  const std::vector<set>* index_ = nullptr;
  set smaller_;
};

}  // namespace

// The level search of first_break over one representation of sets. What it
// spends from the budget, and when it looks whether the budget ran out, is
// the same for every representation, so that a line's answer is too.
template <class Sets>
class normal_form_finder::level_search {
 public:
  using set = typename Sets::set;

  level_search(normal_form_finder& f, Sets sets, level_room<set>& room)
      : f_(f),
        p_(*f.p_),
        sets_(std::move(sets)),
        room_(room),
        left_(room.left),
        keys_(room.keys),
        left_size_(room.left_size) {
    left_.clear();
    left_size_.clear();
    keys_.clear();
    for (const std::vector<std::uint32_t>& left : f.left_sides_) {
      left_.push_back(sets_.from(left));
      left_size_.push_back(static_cast<std::uint32_t>(left.size()));
    }
    for (const std::vector<std::uint32_t>& key : f.answer_->keys)
      keys_.push_back(sets_.from(key));
  }

  break_search run(kind k);

 private:
  // What the closure of a set tells: the name of R by which it breaks the
  // form (kNone when it does not), and whether it is not clean.
  struct judged {
    std::uint32_t breaking = kNone;
    bool dirty = false;
  };
  void choose_extensions(kind k);
  // The sets of a level into room_.level, unsorted; false when the budget
  // ran out.
  bool make_level(std::uint32_t size);
  bool below_clean(const set& candidate);
  // The closure of candidate, its names left in room_.members.
  judged judge(kind k, const set& candidate);
  // Gives back what the levels made hold.
  void give_back() {
    p_.budget().release(held_);
    held_ = 0;
  }
  // Whether s holds a left side, spending as holds_one_of does: the left
  // sides whose first name s holds, by s's names ascending, until one lies
  // in s.
  bool holds_left_side(const set& s) {
    work_budget& budget = p_.budget();
    bool holds = false;
    sets_.for_each(s, [&](std::uint32_t i) {
      if (holds) return;
      for (std::uint32_t j : f_.by_first_[i]) {
        budget.spend(left_size_[j]);
        if (Sets::within(left_[j], s)) {
          holds = true;
          return;
        }
      }
    });
    budget.spend(Sets::size(s) + 1);
    return holds;
  }
  bool proper_subset_of_key(const set& s) const {
    const std::uint32_t size = Sets::size(s);
    return std::any_of(keys_.begin(), keys_.end(), [&](const set& key) {
      return Sets::size(key) > size && Sets::within(s, key);
    });
  }

  normal_form_finder& f_;
  closure_probe& p_;
  Sets sets_;
  level_room<set>& room_;
  std::vector<set>&left_, &keys_;
  std::vector<std::uint32_t>& left_size_;
  std::uint64_t held_ = 0;
};

template <class Sets>
normal_form_finder::break_search normal_form_finder::level_search<Sets>::run(
    kind k) {
  work_budget& budget = p_.budget();
  const break_search ran_out{false, std::nullopt};
  choose_extensions(k);
  std::size_t longest = 0;
  for (std::uint32_t size : left_size_)
    longest = std::max<std::size_t>(longest, size);
  std::vector<set>&clean = room_.clean, &level = room_.level,
  &next_clean = room_.next_clean;
  clean.clear();
  held_ = 0;
  for (std::uint32_t size = 1; size <= p_.size(); ++size) {
    if (clean.empty() && size > longest) break;
    if (!make_level(size)) {
      give_back();
      return ran_out;
    }
    sets_.sort_unique(level);
    sets_.index(clean);
    next_clean.clear();
    for (const set& candidate : level) {
      if (budget.exhausted()) {
        give_back();
        return ran_out;
      }
      if (k == kind::second && !proper_subset_of_key(candidate)) continue;
      if (size > 1 && !below_clean(candidate)) continue;
      const judged j = judge(k, candidate);
      if (j.breaking != kNone) {
        give_back();
        return {true, witness{room_.members, j.breaking}};
      }
      if (!j.dirty) next_clean.push_back(candidate);
    }
    clean.swap(next_clean);
  }
  give_back();
  return {!budget.exhausted(), std::nullopt};
}

template <class Sets>
void normal_form_finder::level_search<Sets>::choose_extensions(kind k) {
  // The names a set of a level may gain: for 2NF only prime ones, as every
  // name of a key is.
  std::vector<std::uint32_t>& extensions = room_.extensions;
  extensions.clear();
  for (std::uint32_t i = 0; i < p_.size(); ++i)
    if (k != kind::second || f_.prime_[i]) extensions.push_back(i);
}

template <class Sets>
bool normal_form_finder::level_search<Sets>::make_level(std::uint32_t size) {
  // The left sides of this size, and each clean set of the level below
  // with one name more: spent and held as it is made.
  work_budget& budget = p_.budget();
  std::vector<set>& level = room_.level;
  level.clear();
  for (std::size_t j = 0; j < left_.size(); ++j)
    if (left_size_[j] == size) level.push_back(left_[j]);
  for (const set& c : room_.clean) {
    std::uint64_t made = 0;
    for (std::uint32_t b : room_.extensions) {
      if (sets_.has(c, b)) continue;
      level.push_back(sets_.with(c, b));
      ++made;
    }
    budget.spend(made * size);
    budget.hold(made * size);
    held_ += made * size;
    if (budget.exhausted()) return false;
  }
  return true;
}

template <class Sets>
bool normal_form_finder::level_search<Sets>::below_clean(const set& candidate) {
  // Each subset one name smaller that holds a left side is clean.
  bool clean = true;
  sets_.for_each_smaller(candidate, [&](const set& smaller) {
    if (holds_left_side(smaller)) clean = sets_.indexed(smaller);
    return clean;
  });
  return clean;
}

template <class Sets>
typename normal_form_finder::level_search<Sets>::judged
normal_form_finder::level_search<Sets>::judge(kind k, const set& candidate) {
  std::vector<std::uint32_t>&members = room_.members, &gained = room_.gained;
  sets_.names(candidate, members);
  const bool whole = p_.part(members, gained);
  judged j;
  switch (k) {
    case kind::boyce_codd:
      j.dirty = whole || !gained.empty();
      if (!whole && !gained.empty()) j.breaking = gained.front();
      break;
    case kind::third:
    case kind::second:
      for (std::uint32_t g : gained)
        if (!f_.prime_[g]) {
          j.breaking = g;
          break;
        }
      j.dirty = j.breaking != kNone || (k == kind::third && whole);
      if (whole) j.breaking = kNone;
      break;
  }
  return j;
}

normal_form_finder::break_search normal_form_finder::first_break(kind k) {
  const std::uint32_t r = p_->size();
  assert(prime_.size() == r && by_first_.size() == r);
  // No set holds a left side: none gains a name.
  if (left_sides_.empty()) return {!p_->budget().exhausted(), std::nullopt};
  if (r <= 64)
    return level_search<bit_sets>(
               *this, bit_sets(r, bit_room_.seen, bit_room_.index), bit_room_)
        .run(k);
  return level_search<list_sets>(*this, list_sets(r), list_room_).run(k);
}
