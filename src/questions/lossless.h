// Whether a decomposition is lossless-join: the chase of its tableau, with
// the ordinary meaning of a functional dependency.
#ifndef MORKATEL_LOSSLESS_H_
#define MORKATEL_LOSSLESS_H_

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "decision_options.h"
#include "dependency_groups.h"
#include "interning.h"
#include "ordinary_closure.h"
#include "problem.h"
#include "schema_holders.h"
#include "stamps.h"
#include "union_find.h"

// The symbols of a tableau's cells by (row, column): open addressing with
// linear probing, the slots hashed with the run's secret.
class cell_map {
 public:
  // The value of key, or kNone when it has none.
  std::uint32_t find(std::uint64_t key) const;
  // Gives key its value. REQUIRES: key has none yet.
  void insert(std::uint64_t key, std::uint32_t value);
  // Calls f(key, value) for every key, in no particular order.
  template <class F>
  void for_each(F f) const {
    for (std::size_t k = 0; k < keys_.size(); ++k)
      if (keys_[k] != kEmpty) f(keys_[k], values_[k]);
  }

 private:
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
  std::size_t slot(std::uint64_t key) const;
  void grow();
  std::vector<std::uint64_t> keys_;
  std::vector<std::uint32_t> values_;
  std::size_t count_ = 0;
};

// The tableau has a row per schema, in input order, and a column per name
// of the universe (every name of every schema). A dependency X->Y makes rows
// that agree on X agree on Y; one with a left name outside the universe is
// never applied, and its right names outside the universe are ignored.
class lossless_test {
 public:
  // The problem must outlive the test. The shortcuts of options that the
  // test takes (kDistinguishedWords, kProjectedClosure,
  // kHolderClosures) only save work.
  explicit lossless_test(const compact_problem& p,
                         decision_options options = {});

  // Whether some row of the chased tableau is wholly distinguished. With no
  // schema at all, false. With need_tableau a lossy decomposition is chased
  // to the end, for write_tableau. REQUIRES: decide not called before (a
  // test chases once).
  bool decide(bool need_tableau);

  // The final tableau, one call per line: the universe's names in byte
  // order, then one line per row; fields separated by a tab, a cell "a"
  // when distinguished, else "b" and the smallest 1-based row among the
  // cells equated with it. REQUIRES: decide(true) returned false.
  void write_tableau(const std::function<void(const std::string&)>& line);
  // The same lines as their fields: the names, then each row's symbols.
  // REQUIRES: decide(true) returned false.
  void for_each_tableau_line(
      const std::function<void(const std::vector<std::string>&)>& line);

  // The work done, for the tests of the shortcuts.
  struct statistics {
    std::uint64_t probes = 0;  // rows looked up under a rule
  };
  const statistics& stats() const { return stats_; }

 private:
  // decide's verdict, found once.
  bool chase_to_verdict(bool need_tableau);
  void build_rules();
  void gather_right_sides(const std::vector<std::uint32_t>& rule_of);
  bool may_be_lossless();
  bool rows_connected() const;
  bool frozen_rows_give_key();
  bool projections_give_key();
  bool projected_closure_is_whole(std::uint32_t row, ordinary_closure& closure);
  void visit_projection(std::uint32_t schema, ordinary_closure& closure);
  void add_to_projected(std::uint32_t name);
  void find_equivalent_names();
  std::vector<char> spreading_names();
  bool holder_closure_holds(std::uint32_t rule, std::uint32_t y,
                            ordinary_closure& closure, std::uint64_t& work);
  // Whether some row holds also and every name of [first, last).
  bool some_row_holds(const std::uint32_t* first, const std::uint32_t* last,
                      std::uint32_t also);
  // The rows that hold every universe name not marked in gained; every row
  // when all are marked.
  std::vector<std::uint32_t> key_candidates(
      const std::vector<char>& gained) const;
  // The rules' left sides, each giving its slice of gains.
  dependency_groups rules_giving(slices gains) const;
  bool closure_is_whole(std::uint32_t row, ordinary_closure& closure);
  bool words_fit() const;
  bool distinguished_words();
  void fill_words();
  bool spread_in_words(const std::vector<std::uint64_t>& agree,
                       std::uint32_t y);
  void rows_of_left_side(std::uint32_t rule, std::vector<std::uint64_t>& rows);
  void seed_chase();
  bool in_words(std::uint32_t row, std::uint32_t column) const {
    return (words_[column_[column] * row_words_ + (row >> 6)] >> (row & 63)) &
           1;
  }
  void set_in_words(std::uint32_t row, std::uint32_t column) {
    words_[column_[column] * row_words_ + (row >> 6)] |= std::uint64_t{1}
                                                         << (row & 63);
  }
  void start_chase();
  void chase();
  void chase_wave();
  void probe(std::uint32_t rule, std::uint32_t row);
  bool signature(std::uint32_t rule, std::uint32_t row,
                 std::vector<std::uint32_t>& roots);
  void equate(std::uint32_t rule, std::uint32_t a, std::uint32_t b);
  void equate_cells(std::uint32_t a, std::uint32_t b, std::uint32_t column);
  void attach(std::uint32_t row, std::uint32_t column, std::uint32_t root);
  void merge(std::uint32_t a, std::uint32_t b);
  std::size_t class_size(std::uint32_t root) const;
  template <class F>
  void for_each_member(std::uint32_t root, F f) const;
  void make_full(std::uint32_t column);
  void probe_rows(std::uint32_t rule);
  void gain_distinguished(std::uint32_t row);
  std::uint32_t cell(std::uint32_t row, std::uint32_t column) const;
  std::uint32_t find(std::uint32_t symbol) const {
    return symbols_.find(symbol);
  }
  std::uint32_t smallest_row(std::uint32_t root);
  // Per row, the (column, symbol) of its cells that were equated.
  std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>>
  equated_cells_by_row() const;

  const compact_problem& p_;
  const decision_options options_;
  statistics stats_;
  std::uint32_t universe_size_ = 0;
  std::vector<char> in_universe_;
  // Work of the searches for a key row before the chase, and its limit.
  std::uint64_t work_ = 0, budget_ = 0;
  // The limit of the work of holder_closure_holds.
  std::uint64_t holder_budget_ = 0;
  schema_holders rows_of_;          // per name, the rows that hold it
  std::vector<std::uint32_t> set_;  // some_row_holds's set
  // The rows that may be wholly distinguished, as may_be_lossless found
  // them.
  std::vector<std::uint32_t> candidates_;

  // With kProjectedClosure, the closure Z of a row under the schemas'
  // steps: Z's names and their count, per schema its names in Z and
  // whether it waits for a visit, the schemas that wait; the start set of
  // the closure left open, and whether it is complete.
  stamp_set in_z_;
  std::uint32_t z_size_ = 0;
  std::vector<std::uint32_t> part_;
  stamp_set waiting_;
  std::vector<std::uint32_t> to_visit_, touched_;
  std::vector<std::uint32_t> kept_start_, start_;
  stamp_set marked_;
  bool kept_complete_ = false;
  // Per name, its component in the graph of the rules of one left name to
  // their right names: names of one component have one closure.
  std::vector<std::uint32_t> component_;

  // The dependencies as rules: per distinct left side within the universe
  // (names by increasing id), the right names in the universe outside it;
  // per name, the rules whose left side holds it.
  slices left_, right_, occurrences_;
  std::vector<std::uint32_t> open_left_;  // left names not in a full column

  // Symbols: the distinguished one of a column has the column's name id;
  // the others are made as cells are equated. Union by size, with each
  // root's member rows.
  union_find symbols_;
  std::vector<std::vector<std::uint32_t>> members_;
  std::vector<char> distinguished_;
  std::vector<std::uint32_t> column_of_;
  cell_map cells_;  // the equated cells off the schemas
  std::vector<std::vector<std::uint32_t>> equated_rows_;  // per column
  // Columns where every row is distinguished.
  std::vector<char> full_;
  std::vector<std::uint32_t> distinguished_cells_;  // per row
  bool lossless_ = false;
  // What decide was asked and answered, for the assertions of REQUIRES.
  bool decided_ = false, tableau_ready_ = false;

  // With kDistinguishedWords, where they fit: per universe name (by its
  // place column_[name]), the rows distinguished on it, 64 to a word; every
  // distinguished cell is there, so that cell() needs no lookup for one.
  bool words_on_ = false;
  std::uint32_t row_words_ = 0;
  std::vector<std::uint32_t> column_;
  std::vector<std::uint64_t> words_;
  // Per place, the rows distinguished on its name.
  std::vector<std::uint32_t> distinguished_rows_;

  // (row, column) of the cells that changed symbol since the last wave; per
  // rule, the stamp of the row's look in which it was last looked up; and
  // per rule the rows last seen with each signature (keyed by its hash).
  std::vector<std::pair<std::uint32_t, std::uint32_t>> changed_;
  stamp_set looked_up_;
  std::unordered_multimap<std::uint64_t, std::uint32_t> groups_;
  std::vector<std::uint32_t> roots_, other_roots_;
  std::vector<std::uint32_t> smallest_;  // per root, once asked
};

#endif  // MORKATEL_LOSSLESS_H_
