// The normal form of a schema R under the ordinary closure of every
// dependency of the list (list_closure.h). The dependencies that hold in R
// are the X->A with X within R, A in R and A in the closure of X; a name is
// prime when a key of R holds it. R is in
// - BCNF when the closure of every X with such an A outside X holds R;
// - 3NF when for every such X->A the closure of X holds R or A is prime;
// - 2NF when no X->A holds with X a proper subset of a key and A not prime;
// - 1NF otherwise.
// Below BCNF, the witness is the first dependency that holds in R and
// breaks the next form up: fewest names in X, then X's names one by one,
// then A, all in byte order (which the local numbers of R follow).
//
// A name of E (the closure of the empty set) in R outside a key {} breaks
// 2NF with the empty X at once. Otherwise each witness is sought level by
// level, by the size of X, among the sets that can break:
// - a closure of X gains a name beyond E only through a group whose left
//   names outside E all lie in X, so X holds the left side of a group
//   inside R whose right side may lead into R;
// - the smallest breaking X has every proper subset "clean": for BCNF,
//   closed (a subset that gains a name breaks BCNF or is a superkey, and
//   so is each set above it); for 3NF and 2NF, gaining no name that is not
//   prime and, for 3NF, no superkey.
// So the sets of a level are those left sides and the clean sets of the
// level below with one name more, each kept only when all its subsets one
// name smaller that hold a left side are clean; they are tried in byte
// order, and the first that breaks the form is the witness. For 2NF only
// proper subsets of keys are tried.
#ifndef MORKATEL_NORMAL_FORMS_H_
#define MORKATEL_NORMAL_FORMS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "candidate_keys.h"
#include "list_closure.h"
#include "tuning.h"

enum class normal_form { first, second, third, boyce_codd };

// The budget of one line of -n: the work units and the ids held at once.
// A problem of at most kExactNames names in its universe and at most
// kExactDependencies dependencies has no budget: each of its searches ends
// within its 2^16 sets, each a closure of at most a thousand dependencies.
// A small universe with many more dependencies (every 8 of 16 names a key,
// 12,870 of them) can take hours without one, so it has the budget too.
// (The values are in tuning.h, with the program's other constants.)
using tuning::kExactDependencies;
using tuning::kExactNames;
using tuning::kLineHold;
using tuning::kLineWork;

struct schema_answer {
  // The keys, as key_finder gives them.
  std::vector<std::vector<std::uint32_t>> keys;
  normal_form form = normal_form::boyce_codd;
  // Below BCNF: the witness X->A, as local numbers.
  std::vector<std::uint32_t> witness_left;
  std::uint32_t witness_right = kNone;
};

class normal_form_finder {
 public:
  // The closure facts must outlive the finder.
  explicit normal_form_finder(const list_closure& c,
                              search_options options = {});

  // The keys and the normal form of the probe's set R. Returns false when
  // the probe's budget ran out first. REQUIRES: the probe asks about this
  // finder's closure facts.
  bool find(closure_probe& probe, schema_answer& out);

 private:
  using set = std::vector<std::uint32_t>;
  enum class kind { boyce_codd, third, second };

  template <class Sets>
  class level_search;
  // The level search's sets and scratch, kept from one search to the next,
  // by the type of a set (bits, or a list of local numbers).
  template <class Set>
  struct level_room {
    std::vector<Set> left, keys, clean, level, next_clean;
    std::vector<std::uint32_t> left_size, extensions, members, gained;
    std::vector<std::uint64_t> seen, index;  // tables of masks
  };

  // A dependency X->A that holds in R, as local numbers.
  struct witness {
    set left;
    std::uint32_t right = kNone;
  };
  // What a search for the first X->A that breaks a form found: whether the
  // budget lasted and, when it did, that X->A if there is one.
  struct break_search {
    bool lasted = true;
    std::optional<witness> breaking;
  };

  void find_left_sides();
  // The first X->A that breaks the form, by kind. REQUIRES: the keys,
  // prime names and left sides of the probe's set are found.
  break_search first_break(kind k);

  const list_closure& c_;
  key_finder keys_;
  closure_probe* p_ = nullptr;
  const schema_answer* answer_ = nullptr;
  std::vector<char> prime_;
  // The left sides inside R, as local numbers ascending, distinct; per
  // local number, those whose first name it is.
  std::vector<set> left_sides_;
  std::vector<std::vector<std::uint32_t>> by_first_;
  // find_left_sides' scratch: the left sides of groups that give a name
  // of R, sorted.
  std::vector<std::uint32_t> useful_;
  level_room<std::uint64_t> bit_room_;
  level_room<set> list_room_;
};

#endif  // MORKATEL_NORMAL_FORMS_H_
