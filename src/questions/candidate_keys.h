// The candidate keys of a set R of names (the universe, or a schema): the
// minimal subsets of R whose closure holds R, under the ordinary closure
// of every dependency of the list (list_closure.h).
//
// Lucchesi and Osborn's method: a first key is R less its names of E,
// made minimal by dropping each name that the rest still gives; then for
// each key K found and each dependency X->Y of a cover of the dependencies
// that hold in R, the superkey X + (K - Y), when it holds no key found
// yet, is made minimal into a new key. Once no such step finds one, every
// key is found: a superkey that holds no key found extends to a maximal
// such set M, which is not closed, so some X->Y of the cover has X within
// M and a name a of Y outside it; M + a holds a key K, which holds a, and
// X + (K - Y) lies within M, yet holds a key. Each step costs a look among
// the keys, and a new key the closures of making it minimal, so the work
// grows with the keys times the cover, not with the subsets of R.
//
// The cover is the groups (list_closure's, without E) whose left names lie
// in R, cut to R.
// It covers the dependencies of R when no derivation of a name of R can
// pass through a name outside R (closure_probe::closed_off). Otherwise the
// keys are completed by the closure alone (Gunopulos, Khardon, Mannila and
// Toivonen's dualize and advance): the maximal sets that hold no key found
// are the complements of the minimal transversals of the keys (kept by
// Berge's method as keys come); while one of them is a superkey, it is
// made minimal into a new key.
//
// A set is made minimal by closure_probe::make_minimal, names dropped sinks
// first. Over at most 64 names the sets of both methods are words of bits,
// spending what they spent as lists. With no budget over at most 16 names,
// the cover is the projection of the list on R (closure_probe::projection),
// exact however names outside R lead back into it, and whether a set holds
// a key found is a look-up (kKnownKeysTable). When the cover is exact, a
// search whose keys are too many for its budget is told so from a few keys
// of each part of R (kKeyCountBound, too_many_keys).
#ifndef MORKATEL_CANDIDATE_KEYS_H_
#define MORKATEL_CANDIDATE_KEYS_H_

#include <cstdint>
#include <vector>

#include "ids.h"
#include "list_closure.h"

// The universe name of local number i of the probe's set R, and the local
// number of universe name n (kNone when R does not hold it): where the
// searches of -n meet the problem's names, those are name_ids, so that
// neither numbering is taken for the other.
inline name_id universe_name(const closure_probe& p, std::uint32_t i) {
  return name_id(p.name(i));
}
inline std::uint32_t local_number(const closure_probe& p, name_id n) {
  return p.local(n.value);
}
inline std::uint32_t rank_of(const list_closure& c, name_id n) {
  return c.rank(n.value);
}

class key_finder {
 public:
  // The closure facts must outlive the finder, which keeps its scratch from
  // one set to the next.
  explicit key_finder(const list_closure& c, search_options options = {});

  // The keys of the probe's set R into keys, each its local numbers
  // ascending, fewest names first and then by their numbers one by one.
  // Returns false, keys partial, when the probe's budget ran out first.
  // REQUIRES: the probe asks about this finder's closure facts.
  bool find(closure_probe& probe,
            std::vector<std::vector<std::uint32_t>>& keys);

  // What the searches so far took, for tests.
  struct statistics {
    // Keys looked at for one that a set holds, over at most 64 names.
    std::uint64_t keys_looked_at = 0;
    std::uint64_t bounds = 0;    // key_count_bound tried
    std::uint64_t too_many = 0;  // key_count_bound passed
    // In Berge's step: kept transversals looked at, and those a walk over
    // every one of them in order would have looked at.
    std::uint64_t kept_looked_at = 0, kept_walked = 0;
  };
  const statistics& stats() const { return stats_; }

 private:
  using set = std::vector<std::uint32_t>;
  struct transversal {
    set names;
    bool tested;
    std::uint64_t bits;  // names as bits, when R has at most 64
  };

  bool minimize(set& s);
  // Adds key k; returns false when the keys are too many for the budget
  // (key_count_bound). REQUIRES: k is not empty, ascending, distinct.
  bool add_key(const set& k);
  // False when key_count_bound, once due, shows the keys too many.
  bool keys_may_fit();
  bool known(const set& s);
  // REQUIRES: R has at most 64 names.
  bool known_bits(std::uint64_t s);
  // REQUIRES: the table of known keys is kept; key a set of R.
  void mark_supersets(std::uint64_t key);
  void build_cover();
  void cut_inner_groups();
  // The projection's dependencies (closure_probe::projection) as the cover.
  void take_projection(const std::vector<std::uint32_t>& left,
                       const std::vector<std::uint32_t>& right);
  bool too_many_keys();
  // The parts of R (too_many_keys): per part its names and the
  // dependencies of the cover whose left side lies in it; and how many
  // names of R outside E nothing in R gives.
  struct cover_parts {
    std::vector<set> members;
    std::vector<std::vector<std::uint32_t>> dependencies;
    std::uint64_t fixed = 0;
  };
  cover_parts split_cover() const;
  // Up to kBoundKeys keys of one part into found, spending from own.
  void keys_of_part(const set& members,
                    const std::vector<std::uint32_t>& dependencies,
                    work_budget& own, std::vector<set>& found);
  // Whether keys of count[part] of each part, names[part] names in all,
  // with fixed names in every key, hold more than limit ids. REQUIRES:
  // every count is at least 1.
  static bool held_past(const std::vector<std::uint64_t>& count,
                        const std::vector<std::uint64_t>& names,
                        std::uint64_t fixed, std::uint64_t limit);
  // s := X + (K - Y) for dependency d of the cover, X->Y, and key K, in no
  // order; returns whether Y meets K (if not, s holds K). REQUIRES: mark_
  // 0 for K's names and Y's (and so left).
  bool key_through(std::uint32_t d, const set& key, set& s);
  bool lucchesi_osborn();
  bool dualize();
  void add_transversals(const set& k);
  // Whether a transversal of kept lies within t + a (t's names marked in
  // other_mark_), so that t + a is not minimal. REQUIRES: kept_holding_
  // and kept_spent_ made for kept, a a name of the key.
  bool within_kept(const std::vector<transversal>& kept, const transversal& t,
                   std::uint32_t a);

  const list_closure& c_;
  const search_options options_;
  // The state of one set: the probe, its budget and keys; the names outside
  // E; per local number, its place in the order names are dropped in
  // (ascending rank), marks, and the keys whose first name it is.
  closure_probe* p_ = nullptr;
  std::vector<set>* keys_ = nullptr;
  found_key_id next_key_;
  set open_;
  std::vector<std::uint32_t> drop_place_;
  std::vector<char> mark_, other_mark_;
  std::vector<std::vector<found_key_id>> keys_by_first_;
  // The cover: per dependency, its left side and right side as local
  // numbers; per local number, the dependencies whose right side holds it.
  slices cover_left_, cover_right_, by_right_;
  stamp_set seen_;
  // Whether the ranks tell that R is closed off (closure_probe), and
  // whether the cover is that of R's dependencies, by the ranks or by the
  // groups that R's names lead to.
  bool closed_off_ = true, cover_exact_ = true, bound_tried_ = false;
  std::uint64_t used_at_start_ = 0, bound_after_ = 0;
  // Sets of R as bits, name i bit i, when R has at most 64 names: the
  // cover's sides, the keys found (by found_key_id), and with no budget a
  // mark per set of R that holds one of them.
  bool bits_ = false;
  std::vector<std::uint64_t> cover_left_bits_, cover_right_bits_, key_bits_;
  std::vector<char> known_table_;
  std::vector<transversal> transversals_;
  // In Berge's step for key k: per name of k, the places of the kept
  // transversals that hold it, ascending; per place, what the kept ones
  // before it spend when looked at.
  std::vector<std::vector<std::uint32_t>> kept_holding_;
  std::vector<std::uint64_t> kept_spent_;
  statistics stats_;
};

// Whether s, local numbers ascending, holds one of keys; only the keys
// whose first number s holds are looked at (by_first[i]: the keys whose
// first number is i). marks: one per local number, all 0, and left so.
// What is looked at is spent from budget. REQUIRES: s's numbers distinct,
// each below by_first.size() and marks.size(); marks all 0.
bool holds_one_of(const std::vector<std::vector<std::uint32_t>>& keys,
                  const std::vector<std::vector<found_key_id>>& by_first,
                  const std::vector<std::uint32_t>& s, std::vector<char>& marks,
                  work_budget& budget);

// Sorts keys (or any sets of local numbers) fewest names first, then by
// their numbers one by one.
void sort_sets(std::vector<std::vector<std::uint32_t>>& sets);

#endif  // MORKATEL_CANDIDATE_KEYS_H_
