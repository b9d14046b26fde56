#include "closure_engine.h"

#include <algorithm>
#include <string>
#include <utility>

closure_engine::closure_engine(const name_table& names, const slices& left,
                               const slices& right,
                               const std::vector<char>& in_universe)
    : left_(left), right_(right), in_universe_(in_universe) {
  const std::uint32_t n_names = names.size();
  if (left_.items.size() > 0x7FFFFFFFu) out_of_room();
  flags_.assign(n_names, 0);
  for (std::uint32_t n : right_.items) flags_[n] |= kDerivable;
  build_keys(names);
  build_occurrences();
  build_key_names();
  find_repeats();
  build_watches();
  drop_repeats_from_keys();
  find_quirks();
  find_blockers();
  find_always_ready();
  build_ranks();
  // Dependencies that fire at the start without a start name on their own
  // left side: those of keys without universe names, and those whose key
  // has universe names on other dependencies' left sides only.
  std::vector<char> own_universe_name(left_.size(), 0);
  for (std::uint32_t i = 0; i < left_.size(); ++i)
    for (const std::uint32_t* n = left_.first(i); n != left_.last(i); ++n)
      if (in_universe_[*n]) own_universe_name[i] = 1;
  for (std::uint32_t i = 0; i < left_.size(); ++i)
    if (!own_universe_name[i] && !always_done_[i])
      for (const std::uint32_t* y = right_.first(i); y != right_.last(i); ++y)
        always_rank_ = std::min(always_rank_, rank_[*y]);

  std::vector<char>().swap(always_done_);
  counters_.assign(left_.size(), counter_slot{0, 0});
  stamp_.assign(n_names, 0);
}

void closure_engine::build_keys(const name_table& names) {
  // Key texts, as FuggToString writes them, told apart by hash and text; a
  // key is named by its first dependency.
  auto key_text = [&](std::uint32_t i, std::string& out) {
    out.clear();
    for (const std::uint32_t* n = left_.first(i); n != left_.last(i); ++n)
      out += names.name(*n);
    out += "->";
    for (const std::uint32_t* n = right_.first(i); n != right_.last(i); ++n)
      out += names.name(*n);
  };
  const std::uint32_t n_deps = left_.size();
  repeat_.assign(n_deps, 0);
  {
    tagged_id_table keys;
    std::string key, other;
    key_of_.reserve(n_deps);
    for (std::uint32_t i = 0; i < n_deps; ++i) {
      key_text(i, key);
      const std::uint64_t hash = keyed_hash(key);
      std::uint32_t k = keys.find(hash, [&](std::uint32_t id) {
        key_text(id, other);
        return other == key;
      });
      if (k == kNone) {
        k = i;
        keys.add(hash, i, [&](std::uint32_t id) {
          key_text(id, other);
          return keyed_hash(other);
        });
      } else {
        repeat_[k] |= kSharedKey;
      }
      key_of_.push_back(k);
    }
  }
  // The dependencies of each shared key, in list order.
  std::vector<std::uint32_t> count;
  for (std::uint32_t i = 0; i < n_deps; ++i)
    if (repeat_[i] & kSharedKey) {
      shared_slot_.emplace(i, static_cast<std::uint32_t>(count.size()));
      count.push_back(0);
    }
  if (count.empty()) return;
  for (std::uint32_t i = 0; i < n_deps; ++i)
    if (repeat_[key_of_[i]] & kSharedKey) ++count[shared_slot_[key_of_[i]]];
  std::vector<std::uint32_t>& begin = shared_records_.begin;
  begin.assign(count.size() + 1, 0);
  for (std::size_t k = 0; k < count.size(); ++k)
    begin[k + 1] = begin[k] + count[k];
  shared_records_.items.resize(begin.back());
  std::vector<std::uint32_t> next(begin.begin(), begin.end() - 1);
  for (std::uint32_t i = 0; i < n_deps; ++i)
    if (repeat_[key_of_[i]] & kSharedKey)
      shared_records_.items[next[shared_slot_[key_of_[i]]]++] = i;
}

void closure_engine::build_occurrences() {
  occurrences_ = invert(left_, static_cast<std::uint32_t>(flags_.size()));
}

void closure_engine::build_key_names() {
  // Each shared key's universe names once, with their number of
  // occurrences: a key text that many dependencies share costs no more per
  // closure than one.
  const std::uint32_t n_names = static_cast<std::uint32_t>(flags_.size());
  std::vector<std::uint32_t> slot(n_names, kNone);
  for (std::uint32_t k = 0; k < shared_records_.size(); ++k) {
    const std::uint32_t first =
        static_cast<std::uint32_t>(shared_names_.items.size());
    for (const std::uint32_t* r = shared_records_.first(k);
         r != shared_records_.last(k); ++r)
      for (const std::uint32_t* n = left_.first(*r); n != left_.last(*r); ++n) {
        if (!in_universe_[*n]) continue;
        if (slot[*n] == kNone || slot[*n] < first) {
          slot[*n] = static_cast<std::uint32_t>(shared_names_.items.size());
          shared_names_.push(*n);
          shared_name_count_.push_back(0);
        }
        ++shared_name_count_[slot[*n]];
      }
    shared_names_.close_slice();
  }
}

void closure_engine::find_repeats() {
  // A dependency with the same sides as an earlier one adds nothing when it
  // fires in a first queue: the earlier one has fired before it. Only
  // dependencies that share a key text can have the same sides.
  const std::uint32_t n_deps = left_.size();
  auto hash_of = [this](std::uint32_t i) {
    return keyed_hash(left_.first(i), left_.last(i),
                      keyed_hash(right_.first(i), right_.last(i), 1));
  };
  auto same_sides = [this](std::uint32_t a, std::uint32_t b) {
    return std::equal(left_.first(a), left_.last(a), left_.first(b),
                      left_.last(b)) &&
           std::equal(right_.first(a), right_.last(a), right_.first(b),
                      right_.last(b));
  };
  tagged_id_table contents;
  for (std::uint32_t i : shared_records_.items) {
    const std::uint64_t hash = hash_of(i);
    if (contents.find(
            hash, [&](std::uint32_t j) { return same_sides(i, j); }) != kNone)
      repeat_[i] |= kRepeat;
    else
      contents.add(hash, i, hash_of);
  }
  contents.clear();

  // Right sides that name a name twice, whose firing must tell the repeats.
  std::vector<std::uint32_t> seen_in(flags_.size(), kNone);
  for (std::uint32_t i = 0; i < n_deps; ++i)
    for (const std::uint32_t* y = right_.first(i); y != right_.last(i); ++y) {
      if (seen_in[*y] == i) repeat_[i] |= kRepeatsRight;
      seen_in[*y] = i;
    }
}

void closure_engine::find_quirks() {
  // The counting rules give the plain closure of the dependencies (left
  // names outside the universe dropped) unless a gained name can count a
  // key down more often than the count-up counted it up: a repeat in a
  // right side, or a name outside the universe, that some left side holds;
  // or a key shared by dependencies of different sides.
  plain_ = true;
  for (std::uint32_t i = 0; i < left_.size() && plain_; ++i)
    for (const std::uint32_t* y = right_.first(i); y != right_.last(i); ++y)
      if (occurrences_.length(*y) != 0 &&
          (!in_universe_[*y] || (repeat_[i] & kRepeatsRight)))
        plain_ = false;
  for (std::uint32_t k = 0; k < shared_records_.size() && plain_; ++k)
    if (shared_records_.length(k) > 1) plain_ = false;
}

void closure_engine::build_watches() {
  // Each key with universe names is watched by the one of them that the
  // fewest left sides hold: a closure finds the keys ready at its start
  // among those its start names watch, each key once.
  const std::uint32_t n_names = static_cast<std::uint32_t>(flags_.size());
  std::vector<std::uint32_t> watch(left_.size(), kNone);
  std::vector<std::uint32_t>& begin = watched_.begin;
  begin.assign(n_names + 1, 0);
  for (std::uint32_t k = 0; k < left_.size(); ++k) {
    if (key_of_[k] != k) continue;
    const id_range names = key_left_names(k);
    std::uint32_t best = kNone;
    for (const std::uint32_t* m = names.first; m != names.last; ++m)
      if (in_universe_[*m] && (best == kNone || occurrences_.length(*m) <
                                                    occurrences_.length(best)))
        best = *m;
    watch[k] = best;
    if (best != kNone) ++begin[best + 1];
  }
  for (std::uint32_t n = 0; n < n_names; ++n) begin[n + 1] += begin[n];
  watched_.items.resize(begin.back());
  std::vector<std::uint32_t> next(begin.begin(), begin.end() - 1);
  for (std::uint32_t k = 0; k < left_.size(); ++k)
    if (watch[k] != kNone) watched_.items[next[watch[k]]++] = k;
}

void closure_engine::drop_repeats_from_keys() {
  // Only the first of dependencies with the same sides can enter a first
  // queue, so each shared key lists just those; its counter still counts
  // the names of all (shared_names_).
  slices kept;
  kept.begin.reserve(shared_records_.begin.size());
  for (std::uint32_t k = 0; k < shared_records_.size(); ++k) {
    for (const std::uint32_t* r = shared_records_.first(k);
         r != shared_records_.last(k); ++r)
      if (!(repeat_[*r] & kRepeat)) kept.push(*r);
    kept.close_slice();
  }
  shared_records_ = std::move(kept);
}

void closure_engine::find_blockers() {
  // A key whose left sides hold a universe name that no right side names,
  // and that is not a start name, never fires, unless some name of its left
  // sides can count it down more often than it was counted up (a repeat in
  // a right side, or a name outside the universe that a right side names).
  // A start name that no right side names either, all of whose keys are
  // held back so by one such name besides it, is its blocker.
  const std::uint32_t n_names = static_cast<std::uint32_t>(flags_.size());
  auto underivable = [this](std::uint32_t m) {
    return in_universe_[m] && !(flags_[m] & kDerivable);
  };
  std::vector<char> counts_more(n_names, 0);
  for (std::uint32_t i = 0; i < right_.size(); ++i)
    for (const std::uint32_t* y = right_.first(i); y != right_.last(i); ++y)
      if (!in_universe_[*y] || (repeat_[i] & kRepeatsRight))
        counts_more[*y] = 1;
  auto counted_fairly = [&](std::uint32_t k) {
    const id_range records = key_records(k);
    for (const std::uint32_t* r = records.first; r != records.last; ++r)
      for (const std::uint32_t* m = left_.first(*r); m != left_.last(*r); ++m)
        if (counts_more[*m]) return false;
    return true;
  };
  find_gain_blockers(counted_fairly);
  // A name that is never gained while another is not a start name.
  auto held_back = [&](std::uint32_t m) {
    return in_universe_[m] && (underivable(m) || gain_blocker_[m] != kNone);
  };
  blocker_.assign(n_names, kNone);
  for (std::uint32_t n = 0; n < n_names; ++n) {
    if (!held_back(n) || occurrences_.length(n) == 0) continue;
    std::uint32_t common = kNone;
    bool blocked = true;
    for (const std::uint32_t* e = occurrences_.first(n);
         e != occurrences_.last(n) && blocked; ++e) {
      std::uint32_t found = kNone;
      for (const std::uint32_t* m = left_.first(*e); m != left_.last(*e); ++m)
        if (*m != n && held_back(*m) && (common == kNone || *m == common)) {
          found = *m;
          break;
        }
      blocked = found != kNone && counted_fairly(key_of_[*e]);
      common = found;
    }
    if (blocked) blocker_[n] = common;
  }
}

template <class CountedFairly>
void closure_engine::find_gain_blockers(CountedFairly&& counted_fairly) {
  // A name whose every dependency that names it on the right waits for one
  // universe name that no right side names is gained only once that name
  // is a start name.
  const std::uint32_t n_names = static_cast<std::uint32_t>(flags_.size());
  auto underivable = [this](std::uint32_t m) {
    return in_universe_[m] && !(flags_[m] & kDerivable);
  };
  gain_blocker_.assign(n_names, kNone);
  std::vector<char> seen(n_names, 0);  // 1: a blocker so far, 2: none
  for (std::uint32_t r = 0; r < right_.size(); ++r) {
    const bool fair = counted_fairly(key_of_[r]);
    auto waits_for = [&](std::uint32_t g) {
      return fair &&
             std::find(left_.first(r), left_.last(r), g) != left_.last(r);
    };
    std::uint32_t first = kNone;
    if (fair)
      for (const std::uint32_t* m = left_.first(r); m != left_.last(r); ++m)
        if (underivable(*m)) {
          first = *m;
          break;
        }
    for (const std::uint32_t* y = right_.first(r); y != right_.last(r); ++y) {
      if (seen[*y] == 2) continue;
      if (seen[*y] == 0 && first != kNone) {
        seen[*y] = 1;
        gain_blocker_[*y] = first;
      } else if (seen[*y] == 0 || !waits_for(gain_blocker_[*y])) {
        seen[*y] = 2;
        gain_blocker_[*y] = kNone;
      }
    }
  }
}

void closure_engine::find_always_ready() {
  // Dependencies whose key has no universe name fire first in every
  // closure. Those whose right-side names no left side holds count nothing
  // down: their names are taken as gained from the start.
  std::vector<char> has_universe_name(left_.size(), 0);
  for (std::uint32_t i = 0; i < left_.size(); ++i)
    for (const std::uint32_t* n = left_.first(i); n != left_.last(i); ++n)
      if (in_universe_[*n]) has_universe_name[key_of_[i]] = 1;

  always_done_.assign(left_.size(), 0);
  for (std::uint32_t i = 0; i < left_.size(); ++i) {
    if (has_universe_name[key_of_[i]] || (repeat_[i] & kRepeat)) continue;
    const bool counts_down = std::any_of(
        right_.first(i), right_.last(i),
        [this](std::uint32_t y) { return occurrences_.length(y) != 0; });
    if (counts_down) {
      always_ready_.push_back(i);
      continue;
    }
    always_done_[i] = 1;
    any_always_done_ = true;
    for (const std::uint32_t* y = right_.first(i); y != right_.last(i); ++y)
      flags_[*y] |= kAlwaysGained;
  }
}

namespace {

// The graph that ranks are taken from: a name leads to the right-side names
// of the dependencies whose left side holds it, through a node of the
// dependency's own where it has several names on both sides (so that there
// are no more edges than names in the lists).
class name_graph {
 public:
  name_graph(const slices& occurrences, const slices& left, const slices& right)
      : occurrences_(occurrences), right_(right), n_names_(occurrences.size()) {
    for (std::uint32_t e = 0; e < left.size(); ++e)
      if (left.length(e) > 1 && right.length(e) > 1) node_records_.push_back(e);
    if (node_records_.empty()) return;
    node_of_.assign(left.size(), kNone);
    for (std::uint32_t b = 0; b < node_records_.size(); ++b)
      node_of_[node_records_[b]] = n_names_ + b;
  }

  std::size_t size() const { return n_names_ + node_records_.size(); }
  bool is_name(std::uint32_t v) const { return v < n_names_; }

  // A node and how far its successors have been taken.
  struct cursor {
    std::uint32_t node, at, next;
  };
  // The next successor of c's node, or kNone.
  std::uint32_t successor(cursor& c) const {
    if (!is_name(c.node)) {
      const std::uint32_t e = node_records_[c.node - n_names_];
      return c.at < right_.length(e) ? right_.first(e)[c.at++] : kNone;
    }
    for (; c.at < occurrences_.length(c.node); ++c.at, c.next = 0) {
      const std::uint32_t e = occurrences_.first(c.node)[c.at];
      if (!node_of_.empty() && node_of_[e] != kNone) {
        if (c.next++ == 0) return node_of_[e];
        continue;
      }
      if (c.next < right_.length(e)) return right_.first(e)[c.next++];
    }
    return kNone;
  }

 private:
  const slices& occurrences_;
  const slices& right_;
  const std::uint32_t n_names_;
  std::vector<std::uint32_t> node_records_, node_of_;
};

}  // namespace

void closure_engine::build_ranks() {
  // Tarjan's strongly connected components, without recursion. Components
  // are completed sinks first, so ranks count down from the last.
  const name_graph graph(occurrences_, left_, right_);
  constexpr std::uint32_t kDone = kNone - 1;
  std::vector<std::uint32_t> index(graph.size(), kNone), low(graph.size());
  std::vector<std::uint32_t> stack;
  std::vector<name_graph::cursor> calls;
  rank_.assign(occurrences_.size(), 0);
  std::uint32_t counter = 0, components = 0;
  auto enter = [&](std::uint32_t v) {
    index[v] = low[v] = counter++;
    stack.push_back(v);
    calls.push_back({v, 0, 0});
  };
  for (std::uint32_t root = 0; root < rank_.size(); ++root) {
    if (index[root] != kNone) continue;
    enter(root);
    while (!calls.empty()) {
      const std::uint32_t v = calls.back().node;
      const std::uint32_t w = graph.successor(calls.back());
      if (w != kNone) {
        if (index[w] == kNone)
          enter(w);
        else if (index[w] != kDone)
          low[v] = std::min(low[v], index[w]);
        continue;
      }
      calls.pop_back();
      if (!calls.empty())
        low[calls.back().node] = std::min(low[calls.back().node], low[v]);
      if (low[v] != index[v]) continue;
      std::uint32_t u;
      do {
        u = stack.back();
        stack.pop_back();
        index[u] = kDone;
        if (graph.is_name(u)) rank_[u] = components;
      } while (u != v);
      ++components;
    }
  }
  for (std::uint32_t& r : rank_) r = components - 1 - r;
}

void closure_engine::key_names(std::uint32_t i,
                               std::vector<std::uint32_t>& out) const {
  out.clear();
  const std::uint32_t k = key_of_[i];
  if (repeat_[k] & kSharedKey) {
    const id_range names = key_left_names(k);
    out.assign(names.first, names.last);
    return;
  }
  for (const std::uint32_t* n = left_.first(i); n != left_.last(i); ++n)
    if (in_universe_[*n]) out.push_back(*n);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

void closure_engine::first_count(std::uint32_t k) {
  // On first use in a closure: the number of the key's universe names
  // outside the start set, as the count-up leaves it.
  long long c = 0;
  if (repeat_[k] & kSharedKey) {
    const std::uint32_t shared = shared_slot_.at(k);
    for (std::uint32_t i = shared_names_.begin[shared];
         i < shared_names_.begin[shared + 1]; ++i)
      if (!in_start(shared_names_.items[i])) c += shared_name_count_[i];
  } else {
    for (const std::uint32_t* n = left_.first(k); n != left_.last(k); ++n)
      if (in_universe_[*n] && !in_start(*n)) ++c;
  }
  counters_[k] = {epoch_, static_cast<std::int32_t>(c)};
}

void closure_engine::start(const std::uint32_t* first,
                           const std::uint32_t* last) {
  if (++epoch_ > 0x7FFFFFFFu) {  // the stamps wrapped around: start afresh
    std::fill(stamp_.begin(), stamp_.end(), 0);
    for (counter_slot& c : counters_) c.stamp = 0;
    epoch_ = 1;
  }
  start_size_ = static_cast<std::uint32_t>(last - first);
  for (const std::uint32_t* n = first; n != last; ++n)
    stamp_[*n] = epoch_ << 1 | 1;
  done_ = false;
  fired_any_ = any_always_done_;
  level_zero_ = true;
  always_pos_ = level_pos_ = 0;
  level_.clear();
  pending_.clear();
  fresh_.clear();
  live_begin_.clear();
  live_end_.clear();
  live_items_.clear();
  if (live_slot_.bucket_count() > 64)
    std::unordered_map<std::uint32_t, std::uint32_t>().swap(live_slot_);
  else
    live_slot_.clear();
  // The first queue: the dependencies whose counter the count-up leaves at
  // 0, those with no universe name on the left merged in later.
  for (const std::uint32_t* n = first; n != last; ++n) {
    if (!in_universe_[*n]) continue;
    work_ += watched_.length(*n);
    for (const std::uint32_t* k = watched_.first(*n); k != watched_.last(*n);
         ++k) {
      if (counter(*k) != 0) continue;
      const id_range records = key_records(*k);
      level_.insert(level_.end(), records.first, records.last);
    }
  }
  std::sort(level_.begin(), level_.end());
}

std::uint32_t closure_engine::next_record() {
  // First in, first out, a level at a time: the dependencies that one
  // level's firings queue come after the whole level, and a firing reads no
  // counter, so the count-down of a level's gained names waits until the
  // level has fired.
  if (done_) return kNone;
  for (;;) {
    if (level_zero_) {
      const bool always = always_pos_ < always_ready_.size();
      const bool ready = level_pos_ < level_.size();
      if (always || ready) {
        fired_any_ = true;
        if (!ready ||
            (always && always_ready_[always_pos_] < level_[level_pos_]))
          return always_ready_[always_pos_++];
        return level_[level_pos_++];
      }
      level_zero_ = false;
    } else if (level_pos_ < level_.size()) {
      return level_[level_pos_++];
    }
    if (pending_.empty()) {
      done_ = true;
      return kNone;
    }
    count_down();
  }
}

void closure_engine::fire(std::uint32_t record) {
  // The right-side names not yet in the closure, repeats kept, taken before
  // it grows; a repeat is remembered for the count-down.
  work_ += 1 + right_.length(record);
  const bool repeats = (repeat_[record] & kRepeatsRight) != 0;
  if (repeats) gained_in_firing_.clear();
  for (const std::uint32_t* y = right_.first(record); y != right_.last(record);
       ++y) {
    if (!in_result(*y)) {
      stamp_[*y] = epoch_ << 1;
      pending_.push_back(*y);
      fresh_.push_back(*y);
      if (repeats) gained_in_firing_.insert(*y);
    } else if (repeats && gained_in_firing_.count(*y) != 0) {
      pending_.push_back(*y);
      live_slot_.emplace(*y, kNone);
    }
  }
}

void closure_engine::count_down() {
  events_.swap(pending_);
  pending_.clear();
  level_.clear();
  level_pos_ = 0;
  for (std::uint32_t n : events_) {
    auto live = live_slot_.empty() ? live_slot_.end() : live_slot_.find(n);
    if (live == live_slot_.end()) {
      for (const std::uint32_t* e = occurrences_.first(n);
           e != occurrences_.last(n); ++e)
        count_down_key(*e);
    } else if (live->second == kNone)
      live->second = count_down_repeated(n);
    else
      count_down_again(live->second);
  }
}

bool closure_engine::count_down_key(std::uint32_t e) {
  ++work_;
  std::int32_t& c = counter(key_of_[e]);
  if (c <= 0) return false;  // it can never come back to 0
  if (--c == 0) {
    level_.push_back(e);
    return false;
  }
  return true;
}

std::uint32_t closure_engine::count_down_repeated(std::uint32_t n) {
  // A name gained with repeats keeps the occurrences whose keys may still
  // reach 0, so that each later repeat costs only what it can change.
  const std::uint32_t begin = static_cast<std::uint32_t>(live_items_.size());
  for (const std::uint32_t* e = occurrences_.first(n);
       e != occurrences_.last(n); ++e)
    if (count_down_key(*e)) live_items_.push_back(*e);
  live_begin_.push_back(begin);
  live_end_.push_back(static_cast<std::uint32_t>(live_items_.size()));
  return static_cast<std::uint32_t>(live_begin_.size() - 1);
}

void closure_engine::count_down_again(std::uint32_t slot) {
  std::uint32_t kept = live_begin_[slot];
  for (std::uint32_t i = live_begin_[slot]; i < live_end_[slot]; ++i)
    if (count_down_key(live_items_[i])) live_items_[kept++] = live_items_[i];
  live_end_[slot] = kept;
}
