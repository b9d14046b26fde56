// The closure of an attribute list and the dependency-preservation test.
#ifndef MORKATEL_DEPENDENCY_H_
#define MORKATEL_DEPENDENCY_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "attribute_list.h"
#include "counting_decider.h"
#include "decision_facts.h"
#include "decision_options.h"
#include "ids.h"
#include "ordinary_decider.h"
#include "problem.h"

// The closure of X under F by the counter method, over the universe U (see
// counting_closure.h for the counting rules). Returns X as passed (order and
// repeats kept) when nothing fires, otherwise a normalised list.
attribute_list Linlezar(const attribute_list& U, const dependency_list& F,
                        attribute_list X);
attribute_list Linlezar(const attribute_list& U, const dependency_list& F,
                        attribute_list X, decision_options options);

// Whether the decomposition R preserves every dependency of F: for each X->Y,
// Z grows from X by (Linlezar(Z & R) & R) schema by schema until a whole pass
// adds nothing, and Y must lie in Z. Stops at the first dependency that fails.
// The decision reads and writes nothing; before_each, when given, is called
// with the number of dependencies tested so far before each test (for a
// progress line). The tests may come in another order than the list's.
bool Fuggorzo(const decomposition& R, const dependency_list& F);
bool Fuggorzo(const compact_problem& p, decision_options options = {},
              const std::function<void(std::uint32_t)>& before_each = {});

// Tests every dependency of p and calls lost(i, z) for each lost one, in
// list order, with its whole Z (see preservation_test::keep_z); returns
// whether every one is preserved. The tests are taken in the plain run's
// order, where each builds on what the ones before it learnt, and the Z of
// each lost one is kept, while the names kept number at most room (by
// default the problem's ids and tuning::kKeptLostNames), to be written in
// list order; a lost one whose Z was not kept is tested again: a test's
// verdict and its Z* do not depend on which tests came before it.
// before_each(k, n) comes before the k-th test of n in either pass (for a
// progress line).
using lost_dependency =
    std::function<void(std::uint32_t, const std::vector<std::uint32_t>&)>;
constexpr std::uint64_t kDefaultRoom = ~std::uint64_t{0};
bool find_lost(
    const compact_problem& p, decision_options options,
    const lost_dependency& lost,
    const std::function<void(std::uint32_t, std::uint32_t)>& before_each = {},
    std::uint64_t room = kDefaultRoom);

// Reads the problem from inf (writing the echo of the transcript) and
// decides it as above, showing a progress line while it runs long. After a
// failed read it returns false without deciding; the caller tells that case
// apart by read_failed().
bool Fuggorzo();

// The preservation test of one problem, dependency by dependency, behind
// one dispatch: the ordinary decider answers every test that no counting
// rule can change, and the counting decider the others. The decision reads
// and writes nothing.
class preservation_test {
 public:
  // The problem must outlive the test.
  explicit preservation_test(const compact_problem& p,
                             decision_options options = {});
  ~preservation_test();

  // Whether dependency i is preserved.
  bool preserves(std::uint32_t i);

  // The order in which the plain run tests the dependencies: all of them,
  // each once (see grouped_tests in the source).
  std::vector<std::uint32_t> order() const;

  // With keep_z set, a lost dependency's test goes on until a whole pass
  // would add nothing, and z() then gives that Z: its distinct names, in the
  // order they came into it. Without it z() says nothing.
  void keep_z(bool keep) { keep_z_ = keep; }
  const std::vector<std::uint32_t>& z() const { return *z_; }

  // The work of each decider so far.
  ordinary_decider::statistics ordinary_stats() const {
    return ordinary_.stats();
  }
  counting_decider::statistics counting_stats() const;

 private:
  bool by_counting_rules(dependency_id d);

  const decision_facts facts_;
  const decision_options options_;
  ordinary_decider ordinary_;
  std::unique_ptr<counting_decider> counting_;  // made on first use
  bool keep_z_ = false;
  const std::vector<std::uint32_t>* z_;
  static const std::vector<std::uint32_t> kNoZ;
};

#endif  // MORKATEL_DEPENDENCY_H_
