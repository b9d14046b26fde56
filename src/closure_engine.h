// The counter method over name ids: the closure of a start set under a
// dependency list, computed with the program's counting rules.
//
// One counter of missing left-side names per key text (dependencies whose
// key texts are equal share it), counted up over the universe names outside
// the start set; a name gained counts down every dependency whose left side
// holds it, once per occurrence and once per repeat in the right side that
// brought it, even a name outside the universe; only a counter that reaches
// exactly 0 queues the dependency that brought it there; the queue fires
// first in, first out.
#ifndef MORKATEL_CLOSURE_ENGINE_H_
#define MORKATEL_CLOSURE_ENGINE_H_

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "interning.h"

class closure_engine {
 public:
  // The tables for the dependencies whose sides are left and right, over
  // the names of `names`; in_universe[n] tells the universe names. All
  // four must outlive the engine.
  closure_engine(const name_table& names, const slices& left,
                 const slices& right, const std::vector<char>& in_universe);

  // Begins the closure of the distinct names [first, last), dropping the
  // closure before it. Nothing fires until advance().
  void start(const std::uint32_t* first, const std::uint32_t* last);

  // Fires dependencies of the closure begun last, calling gained(n) for
  // each name a firing adds, in the order added; stops after the firing in
  // which gained returned true. Returns whether the closure is complete
  // (nothing is left to fire); a later call goes on where this one stopped.
  template <class Gained>
  bool advance(Gained&& gained) {
    for (;;) {
      const std::uint32_t record = next_record();
      if (record == kNone) return true;
      const std::size_t first_fresh = fresh_.size();
      fire(record);
      bool stop = false;
      for (std::size_t i = first_fresh; i < fresh_.size(); ++i)
        stop = gained(fresh_[i]) || stop;
      fresh_.resize(first_fresh);
      if (stop) return false;
    }
  }

  bool complete() const { return done_; }
  // Whether any dependency has fired in the closure so far, those taken as
  // done before it starts included.
  bool fired_any() const { return fired_any_; }

  // For a name that is never gained (no right side names it, or its gain
  // blocker is not a start name): another such name that every key whose
  // left sides hold it waits for (no name of those left sides counting it
  // down more often than it was counted up), or kNone. A start name whose
  // blocker is never gained changes nothing in the closure but for being
  // in it.
  std::uint32_t blocker(std::uint32_t n) const { return blocker_[n]; }
  // A universe name that no right side names and that every dependency
  // naming n on its right side waits for (counting down fairly), or kNone:
  // n is gained only in closures that start with it.
  std::uint32_t gain_blocker(std::uint32_t n) const { return gain_blocker_[n]; }

  // Whether a closure of the start names in_start(m) tells would find ready
  // at its start, through the universe name n, a dependency that gains a
  // name that counts(y) (one outside the start names and those every
  // closure gains).
  template <class InStart, class Counts>
  bool gains_through(std::uint32_t n, InStart&& in_start,
                     Counts&& counts) const {
    if (!in_universe_[n]) return false;
    auto gains = [&](std::uint32_t r) {
      for (const std::uint32_t* y = right_.first(r); y != right_.last(r); ++y)
        if (!in_start(*y) && !always_gained(*y) && counts(*y)) return true;
      return false;
    };
    for (const std::uint32_t* e = occurrences_.first(n);
         e != occurrences_.last(n); ++e) {
      const std::uint32_t k = key_of_[*e];
      const id_range names = key_left_names(k), records = key_records(k);
      bool ready = true;
      for (const std::uint32_t* m = names.first; m != names.last && ready; ++m)
        ready = !in_universe_[*m] || in_start(*m);
      if (ready && std::any_of(records.first, records.last, gains)) return true;
    }
    return false;
  }
  bool in_start(std::uint32_t n) const {
    return stamp_[n] == (epoch_ << 1 | 1);
  }
  bool in_result(std::uint32_t n) const {
    return (stamp_[n] >> 1) == epoch_ || (flags_[n] & kAlwaysGained) != 0;
  }
  // Whether every closure gains n at its start: a right-side name of a
  // dependency that fires in every closure, when no left side holds any of
  // that dependency's right-side names (so that its firing counts nothing
  // down and can be taken as done before the closure starts).
  bool always_gained(std::uint32_t n) const {
    return (flags_[n] & kAlwaysGained) != 0;
  }
  // A measure of the work done by all closures so far.
  std::uint64_t work() const { return work_; }
  std::uint32_t start_size() const { return start_size_; }

  // Whether some dependency's right side names n: a name that none names
  // is never gained.
  bool derivable(std::uint32_t n) const {
    return (flags_[n] & kDerivable) != 0;
  }

  // A rank per name such that a closure gains a name only when the name's
  // rank is at least that of some start name or at least always_rank():
  // the order of the components of the graph from a name to the right
  // sides of the dependencies whose left side holds it.
  std::uint32_t rank(std::uint32_t n) const { return rank_[n]; }
  std::uint32_t always_rank() const { return always_rank_; }

  // The number of left-side occurrences of name n.
  std::uint32_t left_occurrences(std::uint32_t n) const {
    return occurrences_.length(n);
  }

  // Whether every closure is the plain closure of the dependencies with
  // their left-side names outside the universe dropped: then a closure
  // grows with its start set, and two start sets each within the other's
  // closure have the same closure.
  bool plain() const { return plain_; }

  // Calls yield(y) for each right-side name of the dependencies that a
  // closure of the start names in_start(m) tells would find ready at its
  // start through the universe names [first, last) (repeats possible).
  template <class InStart, class Yield>
  void ready_yields(const std::uint32_t* first, const std::uint32_t* last,
                    InStart&& in_start, Yield&& yield) const {
    for (const std::uint32_t* n = first; n != last; ++n) {
      if (!in_universe_[*n]) continue;
      for (const std::uint32_t* e = occurrences_.first(*n);
           e != occurrences_.last(*n); ++e) {
        const std::uint32_t k = key_of_[*e];
        bool ready = true;
        for (const std::uint32_t* m = left_.first(k);
             m != left_.last(k) && ready; ++m)
          ready = !in_universe_[*m] || in_start(*m);
        if (ready)
          for (const std::uint32_t* y = right_.first(*e); y != right_.last(*e);
               ++y)
            yield(*y);
      }
    }
  }

  // The universe names of the left sides of the dependencies that share
  // dependency i's key text, each once, in no particular order.
  void key_names(std::uint32_t i, std::vector<std::uint32_t>& out) const;

 private:
  void build_keys(const name_table& names);
  void build_occurrences();
  void build_key_names();
  void find_repeats();
  void build_watches();
  void drop_repeats_from_keys();
  void find_quirks();
  void find_blockers();
  template <class CountedFairly>
  void find_gain_blockers(CountedFairly&& counted_fairly);
  void find_always_ready();
  void build_ranks();
  std::uint32_t next_record();
  void fire(std::uint32_t record);
  void count_down();
  // Counts down the occurrences of a name gained with repeats, its first
  // time; returns the slot of those whose keys may still reach 0.
  std::uint32_t count_down_repeated(std::uint32_t n);
  void count_down_again(std::uint32_t slot);
  // Counts key k down once for the occurrence of record e; true while the
  // key can still reach 0 later.
  bool count_down_key(std::uint32_t e);
  // The dependencies of key k that can enter a first queue (for a key of
  // one dependency, that one), and the left-side names its counter counts
  // (for a shared key, its universe names once each).
  struct id_range {
    const std::uint32_t *first, *last;
  };
  id_range key_records(std::uint32_t k) const {
    if (!(repeat_[k] & kSharedKey)) return {&key_of_[k], &key_of_[k] + 1};
    const std::uint32_t shared = shared_slot_.at(k);
    return {shared_records_.first(shared), shared_records_.last(shared)};
  }
  id_range key_left_names(std::uint32_t k) const {
    if (!(repeat_[k] & kSharedKey)) return {left_.first(k), left_.last(k)};
    const std::uint32_t shared = shared_slot_.at(k);
    return {shared_names_.first(shared), shared_names_.last(shared)};
  }
  std::int32_t& counter(std::uint32_t k) {
    counter_slot& slot = counters_[k];
    if (slot.stamp != epoch_) first_count(k);
    return slot.value;
  }
  void first_count(std::uint32_t k);

  const slices& left_;
  const slices& right_;
  const std::vector<char>& in_universe_;
  enum : unsigned char { kDerivable = 1, kAlwaysGained = 2 };
  std::vector<unsigned char> flags_;  // per name

  // Per dependency: its key, named by the key's first dependency.
  std::vector<std::uint32_t> key_of_;
  // Per dependency, flags: kRepeat when it has the same sides as an earlier
  // one, kRepeatsRight when its right side names a name more than once,
  // kSharedKey on the first dependency of a key that others share.
  enum : char { kRepeat = 1, kRepeatsRight = 2, kSharedKey = 4 };
  std::vector<char> repeat_;
  // Per shared key (by its slot): its dependencies in order but for repeats
  // of earlier ones, and its universe names once each with their number of
  // occurrences, so that a key many dependencies share costs no more per
  // closure than one.
  std::unordered_map<std::uint32_t, std::uint32_t> shared_slot_;
  slices shared_records_, shared_names_;
  std::vector<std::uint32_t> shared_name_count_;
  slices occurrences_;  // per name: dependencies, once per left occurrence
  // Per name: the keys it watches (by their first dependency), each key
  // watched by one of its universe names.
  slices watched_;
  std::vector<std::uint32_t> always_ready_;  // keys without universe names
  std::vector<char> always_done_;
  bool any_always_done_ = false;
  bool plain_ = false;
  std::vector<std::uint32_t> blocker_, gain_blocker_;  // per name
  std::vector<std::uint32_t> rank_;
  std::uint32_t always_rank_ = kNone;

  // Per closure, reset by stamping.
  std::uint32_t epoch_ = 0;
  // Per name: the closure's epoch, shifted left by one, with the low bit
  // set for a start name; a name is in the result when the epoch matches.
  std::vector<std::uint32_t> stamp_;
  struct counter_slot {
    std::uint32_t stamp;
    std::int32_t value;
  };
  std::vector<counter_slot> counters_;  // per key
  std::uint32_t start_size_ = 0;
  bool done_ = true, fired_any_ = false;
  std::uint64_t work_ = 0;
  // The queue: level 0 merges the always-ready dependencies with those the
  // start set makes ready; each later level is what the count-down of the
  // names gained by the level before queued, in the order it queued them.
  bool level_zero_ = true;
  std::size_t always_pos_ = 0, level_pos_ = 0;
  std::vector<std::uint32_t> level_, pending_, events_, fresh_;
  // Names gained with repeats: their live slot (kNone until their first
  // count-down), and the occurrences whose keys may still reach 0.
  std::unordered_map<std::uint32_t, std::uint32_t> live_slot_;
  std::vector<std::uint32_t> live_begin_, live_end_, live_items_;
  std::unordered_set<std::uint32_t> gained_in_firing_;
};

#endif  // MORKATEL_CLOSURE_ENGINE_H_
