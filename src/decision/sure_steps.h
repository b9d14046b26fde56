// The parts of the test of Z that do not depend on which closure it runs
// over: the decision's (ordinary_decider) and that of -r over every name
// of the list (decomposition_repair) share them.
//
// Over a closure cl and a list of schemas, the test of X->Y grows Z from X
// by the step Z + (cl(Z & R) & R) of each schema R until none changes it.
// A sure step is a dependency L->G with L and G inside one schema and G
// within cl(L): any Z holding L holds G once the test is done, so a
// closure of sure steps can grow Z without a visit. The sure steps of a
// run are found once from cl's groups (search_sure_steps), reduced to a
// cover (reduce_sure_steps), and grown as the visits and tests of the run
// learn (learn_gains). The schemas may grow between tests (-r adds them):
// Z* only grows with them, so every sure step found or learnt stays sure.
//
// A list of schemas, as these functions read it (class Schemas):
//   std::uint32_t count_of(std::uint32_t n) const: the schemas holding n;
//   const std::uint32_t* names_first(std::uint32_t s) const, names_last,
//     std::uint32_t length(std::uint32_t s) const: the names of schema s;
//   bool holds(std::uint32_t s, std::uint32_t n) const;
//   template <class F> void holding_all(std::uint32_t rarest,
//     const std::uint32_t* first, const std::uint32_t* last,
//     std::uint64_t& work, F&& f) const: calls f(s) for each schema s
//     holding rarest and every name of [first, last) until f returns true,
//     adding to work what looking at the schemas cost.
#ifndef MORKATEL_SURE_STEPS_H_
#define MORKATEL_SURE_STEPS_H_

#include <cstdint>
#include <vector>

#include "dependency_groups.h"
#include "grouping.h"
#include "ids.h"
#include "ordinary_closure.h"
#include "problem.h"
#include "stamps.h"

// The name of [first, last) that the fewest schemas hold (the first of
// them); kNone when the range is empty.
template <class Schemas>
std::uint32_t rarest_name(const Schemas& schemas, const std::uint32_t* first,
                          const std::uint32_t* last) {
  std::uint32_t rarest = kNone;
  for (const std::uint32_t* n = first; n != last; ++n)
    if (rarest == kNone || schemas.count_of(*n) < schemas.count_of(rarest))
      rarest = *n;
  return rarest;
}

// Whether a schema holding name n holds every name of [first, last).
template <class Schemas>
bool one_holding(const Schemas& schemas, std::uint32_t n,
                 const std::uint32_t* first, const std::uint32_t* last,
                 std::uint64_t& work) {
  bool found = false;
  schemas.holding_all(n, first, last, work,
                      [&found](std::uint32_t) { return found = true; });
  return found;
}

// embedded_dependency: whether one schema holds every name of [first,
// last), found among the schemas of the rarest of them. An empty range is
// held by none (there is nothing to ask).
template <class Schemas>
bool one_schema_holds(const Schemas& schemas, const std::uint32_t* first,
                      const std::uint32_t* last, std::uint64_t& work) {
  const std::uint32_t rarest = rarest_name(schemas, first, last);
  return rarest != kNone && one_holding(schemas, rarest, first, last, work);
}

// The ids of a problem: its schemas' names and its dependencies' names.
inline std::uint64_t problem_ids(const compact_problem& p) {
  return p.schemas.items.size() + p.left.items.size() + p.right.items.size();
}

// The work of finding the sure steps and reducing them, for a problem of
// ids ids: a few times them, and never less than a few million units.
inline std::uint64_t sure_step_budget(std::uint64_t ids) {
  return 64 * ids + (std::uint64_t{1} << 24);
}

// What the schemas of rarest that hold group g's left side hold of its
// right side, into gains; on_right and taken are scratch.
template <class Schemas>
void gains_of_schemas(const dependency_groups& groups, group_id g,
                      const Schemas& schemas, std::uint32_t rarest,
                      std::uint64_t& work, stamp_set& on_right,
                      stamp_set& taken, std::vector<std::uint32_t>& gains) {
  on_right.clear();
  taken.clear();
  for (const std::uint32_t* y = groups.right_begin(g); y != groups.right_end(g);
       ++y)
    on_right.insert(*y);
  const std::uint32_t right_size = groups.right_size(g);
  schemas.holding_all(rarest, groups.left_begin(g), groups.left_end(g), work,
                      [&](std::uint32_t s) {
                        // What the schema holds of the right side: by its names
                        // or by the right side's, whichever is shorter.
                        if (schemas.length(s) <= right_size) {
                          work += schemas.length(s);
                          for (const std::uint32_t* n = schemas.names_first(s);
                               n != schemas.names_last(s); ++n)
                            if (on_right.contains(*n) && taken.insert(*n))
                              gains.push_back(*n);
                        } else {
                          work += right_size;
                          for (const std::uint32_t* y = groups.right_begin(g);
                               y != groups.right_end(g); ++y)
                            if (!taken.contains(*y) && schemas.holds(s, *y)) {
                              taken.insert(*y);
                              gains.push_back(*y);
                            }
                        }
                        return false;
                      });
}

// sure_closure: a group L->G of cl whose left side lies in a schema R
// gives G & R to every Z holding L, since cl(Z & R) holds cl(L). Each
// group gives so what the schemas holding its left side hold of its right
// side; the groups with a left side and a right name are taken, fewest
// left names first, until work reaches budget, so that a budget spent
// leaves out the ones least likely to lie in a schema. Example: with the
// schemas A,B,C and C,D, the group A->C,D gives A->C. With inside, a bit
// per right place of the groups telling whether a schema holding the
// group's left side holds the name there (found schema by schema, see
// ordinary_decider's schema_trie), the schemas are not looked at. The
// steps go into steps, with what their longest left side is.
template <class Schemas>
void search_sure_steps(const dependency_groups& groups, const Schemas& schemas,
                       const std::vector<std::uint64_t>* inside,
                       std::uint64_t budget, std::uint64_t& work,
                       group_source& steps, std::uint32_t& longest) {
  stamp_set on_right(groups.name_count()), taken(groups.name_count());
  steps.reserve(groups.size(), groups.left_places(), groups.right_places());
  std::vector<std::uint32_t> gains, size_of(groups.size());
  longest = 0;
  for (std::uint32_t g = 0; g < size_of.size(); ++g) {
    size_of[g] = groups.left_size(group_id(g));
    longest = std::max(longest, size_of[g]);
  }
  const slices by_size = group_by(size_of, longest + 1);
  const std::uint32_t* right_base =
      groups.size() != 0 ? groups.right_begin(group_id(0)) : nullptr;
  for (std::uint32_t g : by_size.items) {
    if (work >= budget) break;
    const group_id id(g);
    if (groups.left_size(id) == 0 ||
        groups.right_begin(id) == groups.right_end(id))
      continue;
    gains.clear();
    if (inside != nullptr) {
      for (const std::uint32_t* y = groups.right_begin(id);
           y != groups.right_end(id); ++y) {
        const std::size_t place = y - right_base;
        if (((*inside)[place >> 6] >> (place & 63)) & 1) gains.push_back(*y);
      }
    } else {
      // The schemas holding the left side are looked for among those of its
      // rarest name, or, when the right names' schemas are fewer in all,
      // among those of each right name (a schema gives a name only when it
      // holds it): whichever looks at fewer. Example: the group A->B with A
      // in a hundred schemas and B in two looks at the two.
      const std::uint32_t rarest =
          rarest_name(schemas, groups.left_begin(id), groups.left_end(id));
      std::uint64_t by_right = 0;
      for (const std::uint32_t* y = groups.right_begin(id);
           y != groups.right_end(id) && by_right < schemas.count_of(rarest);
           ++y)
        by_right += schemas.count_of(*y);
      if (by_right < schemas.count_of(rarest)) {
        for (const std::uint32_t* y = groups.right_begin(id);
             y != groups.right_end(id); ++y)
          if (one_holding(schemas, *y, groups.left_begin(id),
                          groups.left_end(id), work))
            gains.push_back(*y);
      } else {
        gains_of_schemas(groups, id, schemas, rarest, work, on_right, taken,
                         gains);
      }
    }
    if (!gains.empty())
      steps.add(groups.left_begin(id), groups.left_end(id), gains.data(),
                gains.data() + gains.size(), false);
  }
}

// Adds the steps to sure: with reduce (reduced_cover), each reduced by
// the steps of fewer left names kept before it, while work is below budget
// (see the source). longest: the longest left side of the steps.
void reduce_sure_steps(const group_source& steps, std::uint32_t longest,
                       bool reduce, std::uint64_t budget, std::uint64_t& work,
                       dependency_groups& sure);

// learned_gains: what a visit's closure c holds inside the schema R beyond
// its start set follows from the start names its derivation rests on; that
// step lies inside R, so it is a sure step for any later Z holding those
// names. Adds it to sure, its left side left in left. REQUIRES: the names
// [first, last) are of R and c, which knows how each name came, derived
// them. Example: with a0->x1, x1->x2, x2,a0->a1 and the schema a0,a1,t, the
// visit with {a0, t} learns a0->a1.
void learn_gains(ordinary_closure& c, const std::uint32_t* first,
                 const std::uint32_t* last, std::vector<std::uint32_t>& left,
                 dependency_groups& sure);

// The Z of a test: its names, in the order they came in, and the names of
// Y still missing from it.
struct z_names {
  stamp_set in;  // the names of list
  std::vector<std::uint32_t> list;
  stamp_set wanted;
  std::uint32_t missing = 0;
  // Names every Z holds without their being put in (not in list), or none.
  const stamp_set* held = nullptr;

  explicit z_names(std::uint32_t names) : in(names), wanted(names) {}
  bool is_held(std::uint32_t n) const {
    return held != nullptr && held->contains(n);
  }
  bool contains(std::uint32_t n) const { return in.contains(n) || is_held(n); }
  // Puts n into Z; returns whether it was not there.
  bool add(std::uint32_t n) {
    if (is_held(n)) return false;
    if (!in.insert(n)) return false;
    list.push_back(n);
    if (wanted.contains(n)) --missing;
    return true;
  }
  // Empties Z and Y.
  void clear() {
    in.clear();
    list.clear();
    wanted.clear();
    missing = 0;
  }
};

#endif  // MORKATEL_SURE_STEPS_H_
