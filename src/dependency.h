// The closure of an attribute list and the dependency-preservation test.
#ifndef MORKATEL_DEPENDENCY_H_
#define MORKATEL_DEPENDENCY_H_

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "attribute_list.h"
#include "closure_engine.h"
#include "index_set.h"
#include "problem.h"
#include "schema_index.h"

// The closure of X under F by the counter method, over the universe U (see
// closure_engine.h for the counting rules). Returns X as passed (order and
// repeats kept) when nothing fires, otherwise a normalised list.
attribute_list Linlezar(const attribute_list& U, const dependency_list& F,
                        attribute_list X);

// Whether the decomposition R preserves every dependency of F: for each X->Y,
// Z grows from X by (Linlezar(Z & R) & R) schema by schema until a whole pass
// adds nothing, and Y must lie in Z. Stops at the first dependency that fails.
bool Fuggorzo(const decomposition& R, const dependency_list& F);
bool Fuggorzo(const compact_problem& p);

// Reads the problem from inf (writing the echo of the transcript) and
// decides it as above. After a failed read it returns false without
// deciding; the caller tells that case apart by read_failed().
bool Fuggorzo();

// The preservation test of one problem, dependency by dependency. Z grows
// as the passes over the schemas would grow it, but a schema is visited
// again only when its part of Z has grown (the same start set gives the
// same closure), and a dependency is settled as soon as Y lies in Z.
class preservation_test {
 public:
  // The problem must outlive the test.
  explicit preservation_test(const compact_problem& p);

  // Whether dependency i is preserved.
  bool preserves(std::uint32_t i);

  // With keep_z set, a lost dependency's test goes on until a whole pass
  // would add nothing, and z() then gives that Z: its distinct names, in the
  // order they came into it. Without it z() is empty.
  void keep_z(bool keep) { keep_z_ = keep; }
  const std::vector<std::uint32_t>& z() const { return z_; }

 private:
  enum class outcome { preserved, lost, open };
  void find_empty_closure();
  outcome start_dependency(std::uint32_t i);
  bool settled_in_one_schema(std::uint32_t i);
  void visit_schema(std::uint32_t s);
  void visit_marked_schema(std::uint32_t s);
  bool closure_part(std::uint32_t s, bool decisive, std::uint32_t open);
  bool same_closure_as_last();
  bool resumes_last_closure() const;
  void drop_blocked_start_names();
  void watch_quiet(std::uint32_t s);
  bool still_quiet(std::uint32_t s);
  void add_to_z(std::uint32_t n);
  void end_dependency();
  bool in_z(std::uint32_t n) const {
    return (mark_[n] >> 2) == dep_ && (mark_[n] & kInZ) != 0;
  }
  void set_mark(std::uint32_t n, std::uint32_t bit) {
    mark_[n] = (mark_[n] >> 2) == dep_ ? mark_[n] | bit : dep_ << 2 | bit;
  }
  bool wanted(std::uint32_t n) const {
    return (mark_[n] >> 2) == dep_ && (mark_[n] & kWanted) != 0;
  }

  const compact_problem& p_;
  bool keep_z_ = false;
  std::vector<std::uint32_t> z_;
  std::vector<char> in_universe_;
  closure_engine engine_;
  schema_index index_;
  // The closure of the empty list, the same in every schema: its names, and
  // the schemas it reaches (their first visit adds to Z with no name of Z).
  std::vector<char> in_empty_closure_;
  std::vector<std::uint32_t> empty_closure_schemas_;

  // Per dependency, reset by stamping: Z and the wanted right-side names
  // (per name, the dependency's number shifted left by two, with kInZ and
  // kWanted), the wanted names not yet in Z, and the schemas whose part of Z
  // has grown since their last visit, taken in order from the current
  // position, round and round.
  enum : std::uint32_t { kInZ = 1, kWanted = 2 };
  std::uint32_t dep_ = 0;
  std::vector<std::uint32_t> mark_;
  std::uint32_t missing_ = 0;
  index_set changed_;
  std::uint32_t position_ = 0;

  // Wide schemas whose last visit in this dependency gained only names
  // outside them that no left side holds, with the names Z has gained in
  // them since: a visit through whose new names nothing becomes ready that
  // gains more finds nothing again.
  std::vector<bool> wide_;
  struct quiet_schema {
    std::uint32_t dep = 0;
    std::vector<std::uint32_t> since;
    bool quiet = false;    // else only seen unable to gain anything
    bool counted = false;  // its closure has been worked out
  };
  std::unordered_map<std::uint32_t, quiet_schema> quiet_;

  // Per visit: the schema's names (set while it is visited), its names in
  // Z as the closure's start set, and what it adds.
  std::vector<char> in_visit_;
  std::vector<std::uint32_t> start_, part_, needed_;
  // A start set whose closure is the engine's last one, and the names the
  // closure of the visit's start names reaches at once.
  std::vector<std::uint32_t> generator_, reached_;
};

#endif  // MORKATEL_DEPENDENCY_H_
