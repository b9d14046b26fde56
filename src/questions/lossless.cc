#include "lossless.h"

#include <algorithm>
#include <cassert>
#include <memory>

#include "grouping.h"
#include "tuning.h"

namespace {

std::uint64_t cell_key(std::uint32_t row, std::uint32_t column) {
  return std::uint64_t{row} << 32 | column;
}

using tuning::kHolderClosureWork;
using tuning::kKeySearchWork;
using tuning::kSpareWords;

std::uint32_t ones_below(std::uint32_t bits) {
  return static_cast<std::uint32_t>(__builtin_popcountll(bits));
}

}  // namespace

std::size_t cell_map::slot(std::uint64_t key) const {
  // The run's secret, then a 64-bit mix: keys are ids the program gave out,
  // so a secret offset keeps their order from choosing the slots.
  static const std::uint64_t secret = keyed_hash("cell_map");
  std::uint64_t h = key ^ secret;
  h = (h ^ (h >> 33)) * 0xff51afd7ed558ccdu;
  h = (h ^ (h >> 33)) * 0xc4ceb9fe1a85ec53u;
  return (h ^ (h >> 33)) & (keys_.size() - 1);
}

std::uint32_t cell_map::find(std::uint64_t key) const {
  if (keys_.empty()) return kNone;
  for (std::size_t k = slot(key);; k = (k + 1) & (keys_.size() - 1)) {
    if (keys_[k] == key) return values_[k];
    if (keys_[k] == kEmpty) return kNone;
  }
}

void cell_map::insert(std::uint64_t key, std::uint32_t value) {
  assert(find(key) == kNone);
  if (2 * (count_ + 1) > keys_.size()) grow();
  std::size_t k = slot(key);
  while (keys_[k] != kEmpty) k = (k + 1) & (keys_.size() - 1);
  keys_[k] = key;
  values_[k] = value;
  ++count_;
}

void cell_map::grow() {
  std::vector<std::uint64_t> keys(std::max<std::size_t>(64, 2 * keys_.size()),
                                  kEmpty);
  std::vector<std::uint32_t> values(keys.size());
  keys.swap(keys_);
  values.swap(values_);
  count_ = 0;
  for (std::size_t k = 0; k < keys.size(); ++k)
    if (keys[k] != kEmpty) insert(keys[k], values[k]);
}

lossless_test::lossless_test(const compact_problem& p, decision_options options)
    : p_(p),
      options_(options),
      in_universe_(p.names.size(), 0),
      rows_of_(p.schemas, p.names.size()) {
  for (std::uint32_t n : p.schemas.items) in_universe_[n] = 1;
  column_.assign(p.names.size(), kNone);
  for (std::uint32_t n = 0; n < p.names.size(); ++n)
    if (in_universe_[n]) column_[n] = universe_size_++;
  build_rules();
  budget_ = kKeySearchWork * (p.schemas.items.size() + left_.items.size() +
                              right_.items.size() + p.schema_count());
  holder_budget_ = budget_ / kKeySearchWork * kHolderClosureWork;
}

void lossless_test::build_rules() {
  // Dependencies with the same left side make one rule: the rows that agree
  // on it are the same for all of them. Each dependency is given its rule
  // through a table of rule ids; then each rule's right names are gathered.
  std::vector<std::uint32_t> rule_of(p_.dependency_count(), kNone);
  tagged_id_table rules;
  auto hash_of = [this](std::uint32_t rule) {
    return keyed_hash(left_.first(rule), left_.last(rule), 7);
  };
  std::vector<std::uint32_t> x;
  for (std::uint32_t i = 0; i < p_.dependency_count(); ++i) {
    x.assign(p_.left.first(i), p_.left.last(i));
    if (!std::all_of(x.begin(), x.end(),
                     [this](std::uint32_t n) { return in_universe_[n]; }))
      continue;
    std::sort(x.begin(), x.end());
    x.erase(std::unique(x.begin(), x.end()), x.end());
    const std::uint64_t h = keyed_hash(x.data(), x.data() + x.size(), 7);
    rule_of[i] = rules.find(h, [&](std::uint32_t rule) {
      return std::equal(x.begin(), x.end(), left_.first(rule),
                        left_.last(rule));
    });
    if (rule_of[i] != kNone) continue;
    rule_of[i] = left_.size();
    for (std::uint32_t n : x) left_.push(n);
    left_.close_slice();
    rules.add(h, rule_of[i], hash_of);
  }
  rules.clear();
  gather_right_sides(rule_of);
  occurrences_ = invert(left_, p_.names.size());
  open_left_.resize(left_.size());
  for (std::uint32_t rule = 0; rule < left_.size(); ++rule)
    open_left_[rule] = left_.length(rule);
}

void lossless_test::gather_right_sides(
    const std::vector<std::uint32_t>& rule_of) {
  // The dependencies of each rule by a counting sort, then each rule's
  // right names in the universe and outside its left side, once each.
  const slices deps_of = group_by(rule_of, left_.size());
  std::vector<std::uint32_t> y;
  for (std::uint32_t rule = 0; rule < left_.size(); ++rule) {
    y.clear();
    for (const std::uint32_t* d = deps_of.first(rule); d != deps_of.last(rule);
         ++d)
      for (const std::uint32_t* n = p_.right.first(*d); n != p_.right.last(*d);
           ++n)
        if (in_universe_[*n] &&
            !std::binary_search(left_.first(rule), left_.last(rule), *n))
          y.push_back(*n);
    std::sort(y.begin(), y.end());
    y.erase(std::unique(y.begin(), y.end()), y.end());
    for (std::uint32_t n : y) right_.push(n);
    right_.close_slice();
  }
}

bool lossless_test::decide(bool need_tableau) {
  assert(!decided_);
  decided_ = true;
  const bool lossless = chase_to_verdict(need_tableau);
  tableau_ready_ = need_tableau && !lossless;
  return lossless;
}

bool lossless_test::chase_to_verdict(bool need_tableau) {
  // A row becomes wholly distinguished only where it holds every name that
  // no rule gains; the frozen rows often show a key row at little cost;
  // else the chase decides.
  if (p_.schema_count() == 0) return false;
  for (std::uint32_t r = 0; r < p_.schema_count(); ++r)
    if (p_.schemas.length(r) == universe_size_) return true;
  const bool possible = may_be_lossless();
  if (!possible && !need_tableau) return false;
  if (possible && options_.on(kProjectedClosure) && projections_give_key())
    return true;
  if (options_.on(kDistinguishedWords) && words_fit()) {
    start_chase();
    if (distinguished_words()) return true;
    seed_chase();
  } else {
    if (possible && frozen_rows_give_key()) return true;
    start_chase();
    chase();
  }
  while (!changed_.empty() && !lossless_) chase_wave();
  return lossless_;
}

bool lossless_test::words_fit() const {
  const std::uint64_t rows = p_.schema_count(),
                      ids = p_.schemas.items.size() + left_.items.size() +
                            right_.items.size() + rows;
  return std::uint64_t{universe_size_} * ((rows + 63) / 64) <=
         ids + kSpareWords;
}

bool lossless_test::distinguished_words() {
  // The distinguished steps of the chase first: rows distinguished on X
  // agree on X, so a rule X->Y whose rows distinguished on X hold a row
  // distinguished on y makes all of them distinguished on y. They are taken
  // to their fixpoint column by column, 64 rows to a word: a rule is taken
  // again only when a column of its sides gained rows. The chase does not
  // depend on the order of its steps, so it goes on from there.
  //
  // Where the words would number more than the problem's ids and
  // kSpareWords, the chase runs without them (words_fit).
  //
  // Example: the schemas k,g0, p,g0 and p,g1 under p->g0, g0->g1 and
  // g1->p, where no schema holds g0,g1. p->g0 finds the rows of p,g0 and
  // p,g1 distinguished on p, and p,g0 on g0, so p,g1 gains g0; g0 having
  // gained a row, g0->g1 is taken again: the rows distinguished on g0 are
  // all three, p,g1 among them on g1, so all gain g1; then g1->p gives k,g0
  // the name p, and k,g0 is wholly distinguished: lossless, with no row
  // looked up.
  fill_words();
  const slices gives = invert(right_, p_.names.size());
  const std::uint32_t rules = left_.size();
  // A ring of the rules to take, each in it at most once.
  std::vector<std::uint32_t> ring(rules);
  std::vector<char> queued(rules, 1);
  for (std::uint32_t rule = 0; rule < rules; ++rule) ring[rule] = rule;
  std::size_t head = 0, waiting = rules;
  std::vector<std::uint64_t> agree;
  auto enqueue = [&](std::uint32_t rule) {
    if (queued[rule]) return;
    queued[rule] = 1;
    ring[(head + waiting++) % rules] = rule;
  };
  while (waiting > 0) {
    const std::uint32_t rule = ring[head];
    head = (head + 1) % rules;
    --waiting;
    queued[rule] = 0;
    if (right_.length(rule) == 0) continue;
    rows_of_left_side(rule, agree);
    for (const std::uint32_t* y = right_.first(rule); y != right_.last(rule);
         ++y) {
      if (!spread_in_words(agree, *y)) continue;
      if (lossless_) return true;
      for (const std::uint32_t* r = occurrences_.first(*y);
           r != occurrences_.last(*y); ++r)
        enqueue(*r);
      for (const std::uint32_t* r = gives.first(*y); r != gives.last(*y); ++r)
        if (*r != rule) enqueue(*r);
    }
  }
  return false;
}

void lossless_test::fill_words() {
  // Each row distinguished on the names of its schema.
  const std::uint32_t rows = p_.schema_count();
  row_words_ = (rows + 63) / 64;
  words_.assign(std::size_t{universe_size_} * row_words_, 0);
  for (std::uint32_t r = 0; r < rows; ++r)
    for (const std::uint32_t* n = p_.schemas.first(r); n != p_.schemas.last(r);
         ++n)
      set_in_words(r, *n);
  words_on_ = true;
}

bool lossless_test::spread_in_words(const std::vector<std::uint64_t>& agree,
                                    std::uint32_t y) {
  // When a row of agree is distinguished on y, every row of agree becomes
  // so; returns whether a row did.
  std::uint64_t* d = &words_[std::size_t{column_[y]} * row_words_];
  bool meets = false;
  for (std::uint32_t k = 0; k < row_words_ && !meets; ++k)
    meets = (agree[k] & d[k]) != 0;
  if (!meets) return false;
  bool grew = false;
  for (std::uint32_t k = 0; k < row_words_; ++k) {
    std::uint64_t added = agree[k] & ~d[k];
    if (added == 0) continue;
    d[k] |= added;
    grew = true;
    distinguished_rows_[column_[y]] += ones_below(added);
    for (; added != 0; added &= added - 1) {
      const std::uint32_t row = k * 64 + __builtin_ctzll(added);
      if (++distinguished_cells_[row] == universe_size_) lossless_ = true;
    }
  }
  return grew;
}

void lossless_test::rows_of_left_side(std::uint32_t rule,
                                      std::vector<std::uint64_t>& rows) {
  // The rows distinguished on every name of the rule's left side: every row
  // for an empty one.
  const std::uint32_t count = p_.schema_count();
  rows.assign(row_words_, ~std::uint64_t{0});
  if (count % 64 != 0) rows.back() = (std::uint64_t{1} << (count % 64)) - 1;
  for (const std::uint32_t* x = left_.first(rule); x != left_.last(rule); ++x) {
    const std::uint64_t* d = &words_[std::size_t{column_[*x]} * row_words_];
    for (std::uint32_t k = 0; k < row_words_; ++k) rows[k] &= d[k];
  }
}

void lossless_test::seed_chase() {
  // After distinguished_words: the rows distinguished on a rule's left side
  // are the only ones that agree on it (symbols of a row's own are shared
  // with no row), and they agree on each right name y: all distinguished
  // on it, or none. In the second case they are equated on y, a symbol
  // that is not distinguished; the rule keeps one of them to meet those
  // that come to agree with them later. Columns distinguished in every row
  // drop out of the signatures.
  const std::uint32_t rows = p_.schema_count();
  for (std::uint32_t n = 0; n < p_.names.size(); ++n)
    full_[n] = in_universe_[n] && distinguished_rows_[column_[n]] == rows;
  std::vector<std::uint64_t> agree;
  for (std::uint32_t rule = 0; rule < left_.size() && !lossless_; ++rule) {
    open_left_[rule] = static_cast<std::uint32_t>(
        std::count_if(left_.first(rule), left_.last(rule),
                      [this](std::uint32_t x) { return !full_[x]; }));
    if (right_.length(rule) == 0) continue;
    rows_of_left_side(rule, agree);
    std::uint32_t kept = kNone;
    for (std::uint32_t k = 0; k < row_words_ && kept == kNone; ++k)
      if (agree[k] != 0) kept = k * 64 + __builtin_ctzll(agree[k]);
    if (kept == kNone) continue;
    probe(rule, kept);
    for (const std::uint32_t* y = right_.first(rule);
         y != right_.last(rule) && !lossless_; ++y) {
      if (full_[*y]) continue;
      const std::uint64_t* d = &words_[std::size_t{column_[*y]} * row_words_];
      bool all = true;
      for (std::uint32_t k = 0; k < row_words_ && all; ++k)
        all = (agree[k] & ~d[k]) == 0;
      if (all) continue;
      for (std::uint32_t k = 0; k < row_words_ && !lossless_; ++k)
        for (std::uint64_t w = agree[k]; w != 0; w &= w - 1) {
          const std::uint32_t row = k * 64 + __builtin_ctzll(w);
          if (row != kept) equate_cells(kept, row, *y);
        }
    }
  }
}

bool lossless_test::may_be_lossless() {
  // Rows of schemas that share no name, linked by no chain of such, never
  // agree on a column unless an empty left side makes every row agree; and
  // a wholly distinguished row holds every name that can never be
  // distinguished outside the rows that hold it, and its closure is the
  // universe. Rows are tried within the budget of work.
  if (!rows_connected()) return false;
  candidates_ = key_candidates(spreading_names());
  const std::vector<std::uint32_t>& rows = candidates_;
  if (rows.empty()) return false;
  const dependency_groups rules = rules_giving(right_);
  ordinary_closure closure(rules);
  for (std::uint32_t row : rows) {
    if (work_ >= budget_) return true;
    if (closure_is_whole(row, closure)) return true;
  }
  return false;
}

std::vector<char> lossless_test::spreading_names() {
  // A name that no right side holds is never equated, so rows agree on it
  // only where both hold it; a rule whose left side holds such names moves
  // a distinguished cell only among the rows that hold them. A name y is
  // distinguished outside its own rows only through a rule without such
  // names on its left, or one whose such names some row holds beside y.
  // Past the budget, every right name is taken to spread.
  std::vector<char> gained(p_.names.size(), 0), spreads(p_.names.size(), 0);
  for (std::uint32_t n : right_.items) gained[n] = 1;
  std::vector<std::uint32_t> fixed;
  std::unique_ptr<dependency_groups> rules;
  std::unique_ptr<ordinary_closure> closure;
  if (options_.on(kHolderClosures)) {
    rules = std::make_unique<dependency_groups>(rules_giving(right_));
    closure = std::make_unique<ordinary_closure>(*rules);
    marked_.resize(p_.names.size());
  }
  std::uint64_t holder_work = 0;
  for (std::uint32_t rule = 0; rule < left_.size(); ++rule) {
    fixed.clear();
    for (const std::uint32_t* x = left_.first(rule); x != left_.last(rule); ++x)
      if (!gained[*x]) fixed.push_back(*x);
    for (const std::uint32_t* y = right_.first(rule); y != right_.last(rule);
         ++y) {
      if (spreads[*y]) continue;
      spreads[*y] =
          fixed.empty() || work_ >= budget_ ||
          some_row_holds(fixed.data(), fixed.data() + fixed.size(), *y);
      if (spreads[*y] && closure != nullptr && holder_work < holder_budget_)
        spreads[*y] = holder_closure_holds(rule, *y, *closure, holder_work);
    }
  }
  return spreads;
}

bool lossless_test::holder_closure_holds(std::uint32_t rule, std::uint32_t y,
                                         ordinary_closure& closure,
                                         std::uint64_t& work) {
  // A row's cell off its schema stops being a symbol of its own only
  // through a rule whose left side it shares with another row, so only
  // within the closure of the row's schema; and a row that does not hold y
  // becomes distinguished on y only once a row that holds y, the first
  // to, shares a left side of a rule that gives y. So y spreads through
  // the rule only when the closure of the schema of some row that holds y
  // holds the rule's left side. Each closure stops once it holds it; their
  // work is held to kHolderClosureWork per id of the problem, past which y
  // spreads.
  //
  // Example: the schemas k,g0,w, p,g0, p,g1 and w,q,y under p->g0,
  // g0->g1, g1->p, g0,g1->q and q->y: only w,q,y holds q, and its closure
  // w,q,y does not hold g0,g1, so no row but w,q,y is ever distinguished
  // on q, and no row holds k, w and q: the decomposition is lossy, with no
  // chase.
  const std::uint32_t left = left_.length(rule);
  if (left == 0) return true;
  // A row that holds the left side and y: its closure holds the left side.
  set_.assign(1, y);
  set_.insert(set_.end(), left_.first(rule), left_.last(rule));
  if (rows_of_.some_holds_all(set_.data(), set_.data() + set_.size(), work))
    return true;
  for (const std::uint32_t* s = rows_of_.first(y); s != rows_of_.last(y); ++s) {
    if (work >= holder_budget_) return true;
    const std::uint64_t before = closure.work();
    closure.clear();
    marked_.clear();
    for (const std::uint32_t* x = left_.first(rule); x != left_.last(rule); ++x)
      marked_.insert(*x);
    std::uint32_t missing = left;
    for (const std::uint32_t* n = p_.schemas.first(*s);
         n != p_.schemas.last(*s); ++n)
      if (closure.add(*n) && marked_.contains(*n)) --missing;
    if (missing != 0)
      closure.run([&](std::uint32_t n) {
        return marked_.contains(n) && --missing == 0;
      });
    work += closure.work() - before + p_.schemas.length(*s) + left + 1;
    if (missing == 0) return true;
  }
  return false;
}

bool lossless_test::some_row_holds(const std::uint32_t* first,
                                   const std::uint32_t* last,
                                   std::uint32_t also) {
  // also first, so that the schemas of also are looked through unless a
  // name of [first, last) is held by fewer.
  set_.assign(1, also);
  set_.insert(set_.end(), first, last);
  return rows_of_.some_holds_all(set_.data(), set_.data() + set_.size(), work_);
}

bool lossless_test::rows_connected() const {
  for (std::uint32_t rule = 0; rule < left_.size(); ++rule)
    if (left_.length(rule) == 0 && right_.length(rule) != 0) return true;
  // The rows that share a name are one set, named by the first of them.
  union_find rows(p_.schema_count());
  for (std::uint32_t n = 0; n < p_.names.size(); ++n) {
    if (rows_of_.count(n) == 0) continue;
    const std::uint32_t kept = rows.find(*rows_of_.first(n));
    for (const std::uint32_t* r = rows_of_.first(n) + 1; r != rows_of_.last(n);
         ++r) {
      const std::uint32_t joined = rows.find(*r);
      if (joined != kept) rows.join(kept, joined);
    }
  }
  std::uint32_t components = 0;
  for (std::uint32_t r = 0; r < rows.size(); ++r)
    if (p_.schemas.length(r) != 0 && rows.find(r) == r) ++components;
  return components <= 1;
}

bool lossless_test::frozen_rows_give_key() {
  // Rows keep what they hold: a row that holds X and Y's name y makes any
  // row that holds X distinguished on y. The closure of a row's names under
  // these steps, when it is the universe, shows the row wholly
  // distinguished in the chase. Tried on the rows that hold every name no
  // step gains, within a budget of work.
  slices gains;
  for (std::uint32_t rule = 0; rule < left_.size(); ++rule) {
    for (const std::uint32_t* y = right_.first(rule);
         y != right_.last(rule) && work_ < budget_; ++y)
      if (some_row_holds(left_.first(rule), left_.last(rule), *y))
        gains.push(*y);
    gains.close_slice();
  }
  std::vector<char> gained(p_.names.size(), 0);
  for (std::uint32_t n : gains.items) gained[n] = 1;
  const std::vector<std::uint32_t> rows = key_candidates(gained);
  if (rows.empty() || work_ >= budget_) return false;
  const dependency_groups steps = rules_giving(std::move(gains));
  ordinary_closure closure(steps);
  for (std::uint32_t row : rows) {
    if (work_ >= budget_) break;
    if (closure_is_whole(row, closure)) return true;
  }
  return false;
}

bool lossless_test::projections_give_key() {
  // A row r and a row s both distinguished on the names of Z within s's
  // schema S agree on them, and so, in the chased tableau, which satisfies
  // every rule, on their closure cl(Z ∩ S) under all the rules; s is
  // distinguished on S, so r becomes distinguished on cl(Z ∩ S) ∩ S. From
  // r's schema, the steps Z + (cl(Z ∩ S) ∩ S) over every schema S give
  // names on which r is distinguished in the chase; when they give the
  // universe, r is wholly distinguished and the decomposition lossless,
  // without a cell of the tableau. Tried on the rows may_be_lossless found,
  // within a budget of work of its own; else the chase decides, as exact
  // as ever.
  //
  // Example: the schemas k,g0, p,g0 and p,g1 under p->g0, g0->g1 and
  // g1->p. From k,g0: p,g0 has g0 in Z, cl(g0) = g0,g1,p, so Z gains p;
  // p,g1 has p in Z, cl(p) = p,g0,g1, so Z gains g1: Z is the universe.
  // The chase would first make the row p,g1 distinguished on g0, and then
  // every row on everything.
  //
  // A schema is visited only when its part of Z has grown, and a visit
  // whose part is that of the last visit goes on with its closure, left
  // open: the names the closure gave before are there, and it runs on only
  // for names of the schema still outside Z (cl(cl(T) + A) = cl(T + A)
  // makes it exact). Parts are the same when they hold the same components
  // of the graph of the rules with one left name (x->y an edge from x to
  // each y): names of one component each hold the others in their
  // closure, so that parts with the same components have one closure. So a
  // name of many schemas brings the closure of their common part once, and
  // so does a cycle of rules a2->a1, a3->a2, ..., a1->an over the schemas
  // a1,a2, a2,a3, ... whose parts are one name each. Bound: each schema is
  // visited at most once per name of it that Z takes in; a visit costs its
  // schema and the work of its closure; the whole is held to kKeySearchWork per
  // id of the problem, as the other searches for a key row.
  const std::uint64_t before = work_;
  work_ = 0;
  const dependency_groups rules = rules_giving(right_);
  ordinary_closure closure(rules);
  find_equivalent_names();
  in_z_.resize(p_.names.size());
  marked_.resize(p_.names.size());
  waiting_.resize(p_.schema_count());
  part_.assign(p_.schema_count(), 0);
  bool whole = false;
  for (std::uint32_t row : candidates_) {
    if (work_ >= budget_) break;
    if (projected_closure_is_whole(row, closure)) {
      whole = true;
      break;
    }
  }
  work_ = before;
  return whole;
}

bool lossless_test::projected_closure_is_whole(std::uint32_t row,
                                               ordinary_closure& closure) {
  for (std::uint32_t s : touched_) part_[s] = 0;
  touched_.clear();
  to_visit_.clear();
  waiting_.clear();
  in_z_.clear();
  z_size_ = 0;
  kept_start_.clear();
  kept_complete_ = false;
  closure.clear();
  for (const std::uint32_t* n = p_.schemas.first(row);
       n != p_.schemas.last(row); ++n)
    add_to_projected(*n);
  while (!to_visit_.empty() && z_size_ < universe_size_ && work_ < budget_) {
    const std::uint32_t s = to_visit_.back();
    to_visit_.pop_back();
    waiting_.erase(s);
    visit_projection(s, closure);
  }
  return z_size_ == universe_size_;
}

void lossless_test::add_to_projected(std::uint32_t name) {
  if (!in_z_.insert(name)) return;
  ++z_size_;
  work_ += rows_of_.count(name) + 1;
  for (const std::uint32_t* s = rows_of_.first(name); s != rows_of_.last(name);
       ++s) {
    if (part_[*s]++ == 0) touched_.push_back(*s);
    if (part_[*s] < p_.schemas.length(*s) && waiting_.insert(*s))
      to_visit_.push_back(*s);
  }
}

void lossless_test::visit_projection(std::uint32_t schema,
                                     ordinary_closure& closure) {
  const std::uint32_t* first = p_.schemas.first(schema);
  const std::uint32_t* last = p_.schemas.last(schema);
  if (part_[schema] == p_.schemas.length(schema)) return;
  work_ += p_.schemas.length(schema);
  // The part's components, once each.
  start_.clear();
  marked_.clear();
  for (const std::uint32_t* n = first; n != last; ++n)
    if (in_z_.contains(*n) && marked_.insert(component_[*n]))
      start_.push_back(component_[*n]);
  const bool same =
      kept_start_.size() == start_.size() &&
      std::all_of(kept_start_.begin(), kept_start_.end(),
                  [this](std::uint32_t c) { return marked_.contains(c); });
  if (!same) {
    closure.clear();
    for (const std::uint32_t* n = first; n != last; ++n)
      if (in_z_.contains(*n)) closure.add(*n);
    kept_start_.swap(start_);
    kept_complete_ = false;
  }
  // The names of the schema outside Z: those the closure holds come in at
  // once; the closure runs on for the others, marked, until it holds them
  // all or is complete.
  marked_.clear();
  std::uint32_t wanted = 0;
  for (const std::uint32_t* n = first; n != last; ++n) {
    if (in_z_.contains(*n)) continue;
    if (closure.contains(*n)) {
      add_to_projected(*n);
    } else {
      marked_.insert(*n);
      ++wanted;
    }
  }
  if (wanted == 0 || kept_complete_) return;
  const std::uint64_t ran = closure.work();
  kept_complete_ = closure.run([&](std::uint32_t y) {
    if (!marked_.contains(y)) return false;
    add_to_projected(y);
    return --wanted == 0;
  });
  work_ += closure.work() - ran;
}

void lossless_test::find_equivalent_names() {
  // Tarjan's strongly connected components, without recursion, over the
  // edges x->y of the rules whose left side is x alone; a component is
  // numbered by its first name to close.
  const std::uint32_t names = p_.names.size();
  std::vector<std::uint32_t> first_edge(names + 1, 0), edges;
  for (std::uint32_t rule = 0; rule < left_.size(); ++rule)
    if (left_.length(rule) == 1)
      first_edge[*left_.first(rule)] += right_.length(rule);
  for (std::uint32_t n = 0, at = 0; n <= names; ++n) {
    const std::uint32_t count = first_edge[n];
    first_edge[n] = at;
    at += count;
  }
  edges.resize(first_edge[names]);
  std::vector<std::uint32_t> fill(first_edge.begin(), first_edge.end() - 1);
  for (std::uint32_t rule = 0; rule < left_.size(); ++rule)
    if (left_.length(rule) == 1)
      for (const std::uint32_t* y = right_.first(rule); y != right_.last(rule);
           ++y)
        edges[fill[*left_.first(rule)]++] = *y;
  component_.assign(names, kNone);
  std::vector<std::uint32_t> order(names, kNone), low(names, 0), next(names, 0);
  std::vector<std::uint32_t> stack, path;
  std::vector<char> on_stack(names, 0);
  std::uint32_t counter = 0;
  for (std::uint32_t root = 0; root < names; ++root) {
    if (order[root] != kNone) continue;
    path.push_back(root);
    order[root] = low[root] = counter++;
    next[root] = first_edge[root];
    stack.push_back(root);
    on_stack[root] = 1;
    while (!path.empty()) {
      const std::uint32_t v = path.back();
      if (next[v] < first_edge[v + 1]) {
        const std::uint32_t w = edges[next[v]++];
        if (order[w] == kNone) {
          order[w] = low[w] = counter++;
          next[w] = first_edge[w];
          stack.push_back(w);
          on_stack[w] = 1;
          path.push_back(w);
        } else if (on_stack[w]) {
          low[v] = std::min(low[v], order[w]);
        }
        continue;
      }
      path.pop_back();
      if (!path.empty()) low[path.back()] = std::min(low[path.back()], low[v]);
      if (low[v] != order[v]) continue;
      for (std::uint32_t w = kNone; w != v;) {
        w = stack.back();
        stack.pop_back();
        on_stack[w] = 0;
        component_[w] = v;
      }
    }
  }
  work_ += names + edges.size();
}

std::vector<std::uint32_t> lossless_test::key_candidates(
    const std::vector<char>& gained) const {
  std::vector<std::uint32_t> never, rows;
  for (std::uint32_t n = 0; n < p_.names.size(); ++n)
    if (in_universe_[n] && !gained[n]) never.push_back(n);
  if (never.empty()) {
    for (std::uint32_t r = 0; r < p_.schema_count(); ++r) rows.push_back(r);
    return rows;
  }
  std::uint64_t work = 0;  // not counted: a row per row of the result
  rows_of_.find_holding_all(
      never.data(), never.data() + never.size(),
      [&rows](std::uint32_t r) {
        rows.push_back(r);
        return false;
      },
      work);
  return rows;
}

dependency_groups lossless_test::rules_giving(slices gains) const {
  group_source source;
  source.left = left_;
  source.right = std::move(gains);
  source.quirky.assign(left_.size(), 0);
  return dependency_groups(p_.names.size(), std::move(source));
}

bool lossless_test::closure_is_whole(std::uint32_t row,
                                     ordinary_closure& closure) {
  // Whether the closure of the row's names under the rules of closure is
  // the universe: every rule's left side and gains lie in the universe, so
  // the closure's names are counted as they come.
  const std::uint64_t before = closure.work();
  closure.clear();
  std::uint32_t size = 0;
  for (const std::uint32_t* n = p_.schemas.first(row);
       n != p_.schemas.last(row); ++n)
    size += closure.add(*n);
  closure.run([&size](std::uint32_t) {
    ++size;
    return false;
  });
  work_ += closure.work() - before + p_.schemas.length(row) + 1;
  return size == universe_size_;
}

std::uint32_t lossless_test::cell(std::uint32_t row,
                                  std::uint32_t column) const {
  // kNone: a symbol of the cell's own, equated with no other. With the
  // words, a row distinguished on the column is found there.
  if (words_on_ ? in_words(row, column) : rows_of_.holds(row, column))
    return column;
  return cells_.find(cell_key(row, column));
}

void lossless_test::start_chase() {
  // Congruence by hashed signatures: a rule keeps, per signature of the
  // roots of a row's left-side cells, a row that has it; a row whose cell
  // changes root is looked up again under each rule whose left side holds
  // the column, and rows that meet are equated on the right side. Classes
  // merge smaller into larger, so a cell changes root O(log rows) times. A
  // column where every row agrees drops out of the signatures.
  const std::uint32_t n_names = p_.names.size();
  symbols_.grow(n_names);
  members_.resize(n_names);
  distinguished_.assign(n_names, 0);
  column_of_.resize(n_names);
  equated_rows_.resize(n_names);
  full_.assign(n_names, 0);
  distinguished_rows_.assign(universe_size_, 0);
  for (std::uint32_t n = 0; n < n_names; ++n) {
    column_of_[n] = n;
    distinguished_[n] = in_universe_[n];
    if (in_universe_[n]) distinguished_rows_[column_[n]] = rows_of_.count(n);
    if (!options_.on(kDistinguishedWords) || !words_fit())
      members_[n].assign(rows_of_.first(n), rows_of_.last(n));
  }
  distinguished_cells_.resize(p_.schema_count());
  for (std::uint32_t r = 0; r < p_.schema_count(); ++r)
    distinguished_cells_[r] = p_.schemas.length(r);
}

void lossless_test::chase() {
  for (std::uint32_t rule = 0; rule < left_.size() && !lossless_; ++rule) {
    if (open_left_[rule] == 0) {
      for (const std::uint32_t* y = right_.first(rule); y != right_.last(rule);
           ++y)
        make_full(*y);
      continue;
    }
    probe_rows(rule);
  }
}

void lossless_test::chase_wave() {
  // The rows whose cells changed are looked up again under each rule whose
  // left side holds a changed column: a row once per rule in a wave, however
  // many of its cells changed since its last look.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> changed;
  changed.swap(changed_);
  std::sort(changed.begin(), changed.end());
  looked_up_.resize(left_.size());
  for (std::size_t k = 0; k < changed.size() && !lossless_;) {
    const std::uint32_t row = changed[k].first;
    looked_up_.clear();
    for (; k < changed.size() && changed[k].first == row; ++k) {
      const std::uint32_t column = changed[k].second;
      if (full_[column]) continue;
      for (const std::uint32_t* rule = occurrences_.first(column);
           rule != occurrences_.last(column) && !lossless_; ++rule) {
        if (open_left_[*rule] == 0 || !looked_up_.insert(*rule)) continue;
        probe(*rule, row);
      }
    }
  }
}

bool lossless_test::signature(std::uint32_t rule, std::uint32_t row,
                              std::vector<std::uint32_t>& roots) {
  roots.clear();
  for (const std::uint32_t* x = left_.first(rule); x != left_.last(rule); ++x) {
    if (full_[*x]) continue;
    const std::uint32_t symbol = cell(row, *x);
    if (symbol == kNone) return false;
    roots.push_back(find(symbol));
  }
  return true;
}

void lossless_test::probe(std::uint32_t rule, std::uint32_t row) {
  ++stats_.probes;
  if (right_.length(rule) == 0 || !signature(rule, row, roots_)) return;
  const std::uint64_t h =
      keyed_hash(roots_.data(), roots_.data() + roots_.size(), rule);
  auto [it, end] = groups_.equal_range(h);
  while (it != end) {
    const std::uint32_t other = it->second;
    if (other == row) return;
    const bool live = signature(rule, other, other_roots_);
    if (live && other_roots_ == roots_) {
      equate(rule, row, other);
      return;
    }
    // A row whose signature has changed since was looked up again under
    // its new one; a row of another signature with the same hash stays.
    if (live &&
        keyed_hash(other_roots_.data(),
                   other_roots_.data() + other_roots_.size(), rule) == h) {
      ++it;
    } else {
      it = groups_.erase(it);
    }
  }
  groups_.emplace(h, row);
}

void lossless_test::equate(std::uint32_t rule, std::uint32_t a,
                           std::uint32_t b) {
  for (const std::uint32_t* y = right_.first(rule); y != right_.last(rule); ++y)
    if (!full_[*y]) equate_cells(a, b, *y);
}

void lossless_test::equate_cells(std::uint32_t a, std::uint32_t b,
                                 std::uint32_t column) {
  const std::uint32_t sa = cell(a, column), sb = cell(b, column);
  if (sa == kNone && sb == kNone) {
    const std::uint32_t s = symbols_.add();
    members_.emplace_back();
    distinguished_.push_back(0);
    column_of_.push_back(column);
    attach(a, column, s);
    attach(b, column, s);
  } else if (sa == kNone) {
    attach(a, column, find(sb));
  } else if (sb == kNone) {
    attach(b, column, find(sa));
  } else {
    merge(find(sa), find(sb));
  }
}

void lossless_test::attach(std::uint32_t row, std::uint32_t column,
                           std::uint32_t root) {
  // With the words, a distinguished cell is in the words alone.
  if (words_on_ && distinguished_[root]) {
    set_in_words(row, column);
    ++distinguished_rows_[column_[column]];
  } else {
    cells_.insert(cell_key(row, column), root);
    members_[root].push_back(row);
    equated_rows_[column].push_back(row);
  }
  if (distinguished_[root]) gain_distinguished(row);
  changed_.emplace_back(row, column);
}

std::size_t lossless_test::class_size(std::uint32_t root) const {
  if (words_on_ && distinguished_[root])
    return distinguished_rows_[column_[column_of_[root]]];
  return members_[root].size();
}

template <class F>
void lossless_test::for_each_member(std::uint32_t root, F f) const {
  if (!words_on_ || !distinguished_[root]) {
    for (std::uint32_t row : members_[root]) f(row);
    return;
  }
  const std::uint64_t* d =
      &words_[std::size_t{column_[column_of_[root]]} * row_words_];
  for (std::uint32_t k = 0; k < row_words_; ++k)
    for (std::uint64_t w = d[k]; w != 0; w &= w - 1)
      f(k * 64 + static_cast<std::uint32_t>(__builtin_ctzll(w)));
}

void lossless_test::merge(std::uint32_t a, std::uint32_t b) {
  if (a == b) return;
  if (class_size(a) < class_size(b)) std::swap(a, b);
  const std::uint32_t column = column_of_[a];
  // The rows whose cell changes root: those of b.
  std::vector<std::uint32_t> moved;
  for_each_member(b, [&moved](std::uint32_t row) { moved.push_back(row); });
  if (distinguished_[a] != distinguished_[b]) {
    const std::uint32_t plain = distinguished_[a] ? b : a;
    std::vector<std::uint32_t> gaining;
    for_each_member(plain,
                    [&gaining](std::uint32_t row) { gaining.push_back(row); });
    for (std::uint32_t row : gaining) {
      gain_distinguished(row);
      if (words_on_) {
        set_in_words(row, column);
        ++distinguished_rows_[column_[column]];
      }
    }
    if (words_on_) std::vector<std::uint32_t>().swap(members_[a]);
    distinguished_[a] = 1;
  }
  symbols_.join(a, b);
  for (std::uint32_t row : moved) {
    if (!words_on_ || !distinguished_[a]) members_[a].push_back(row);
    changed_.emplace_back(row, column);
  }
  std::vector<std::uint32_t>().swap(members_[b]);
}

void lossless_test::gain_distinguished(std::uint32_t row) {
  if (++distinguished_cells_[row] == universe_size_) lossless_ = true;
}

void lossless_test::make_full(std::uint32_t column) {
  // Every row agrees on the column, and a schema holds it: every cell is
  // distinguished. Rules drop it from their signatures; a rule left with
  // none makes its right side full too.
  std::vector<std::uint32_t> columns{column};
  while (!columns.empty()) {
    const std::uint32_t c = columns.back();
    columns.pop_back();
    if (full_[c]) continue;
    for (std::uint32_t r = 0; r < p_.schema_count(); ++r) {
      const std::uint32_t s = cell(r, c);
      if (s == kNone || !distinguished_[find(s)]) gain_distinguished(r);
    }
    full_[c] = 1;
    for (const std::uint32_t* rule = occurrences_.first(c);
         rule != occurrences_.last(c); ++rule) {
      if (--open_left_[*rule] != 0) {
        probe_rows(*rule);
        continue;
      }
      for (const std::uint32_t* y = right_.first(*rule);
           y != right_.last(*rule); ++y)
        columns.push_back(*y);
    }
  }
}

void lossless_test::probe_rows(std::uint32_t rule) {
  // Every row that may meet another is looked up: those with a symbol
  // shared with another row in the open left column with the fewest such.
  std::uint32_t best = kNone;
  std::size_t fewest = 0;
  for (const std::uint32_t* x = left_.first(rule); x != left_.last(rule); ++x) {
    if (full_[*x]) continue;
    const std::size_t rows = rows_of_.count(*x) + equated_rows_[*x].size();
    if (best == kNone || rows < fewest) {
      best = *x;
      fewest = rows;
    }
  }
  for (const std::uint32_t* r = rows_of_.first(best);
       r != rows_of_.last(best) && !lossless_; ++r)
    probe(rule, *r);
  for (std::size_t k = 0; k < equated_rows_[best].size() && !lossless_; ++k)
    probe(rule, equated_rows_[best][k]);
}

std::uint32_t lossless_test::smallest_row(std::uint32_t root) {
  if (smallest_.empty()) smallest_.assign(symbols_.size(), kNone);
  if (smallest_[root] == kNone)
    smallest_[root] =
        *std::min_element(members_[root].begin(), members_[root].end());
  return smallest_[root];
}

void lossless_test::write_tableau(
    const std::function<void(const std::string&)>& line) {
  std::string text;
  for_each_tableau_line([&](const std::vector<std::string>& cells) {
    text.clear();
    for (std::size_t k = 0; k < cells.size(); ++k) {
      if (k > 0) text += '\t';
      text += cells[k];
    }
    line(text);
  });
}

void lossless_test::for_each_tableau_line(
    const std::function<void(const std::vector<std::string>&)>& line) {
  assert(tableau_ready_);
  // Row by row, each cell found where the row's schema or an equated cell
  // put it: no lookup per cell of the tableau.
  std::vector<std::uint32_t> columns;
  for (std::uint32_t n = 0; n < p_.names.size(); ++n)
    if (in_universe_[n]) columns.push_back(n);
  const std::vector<std::uint32_t> rank = byte_order_ranks(p_.names);
  std::sort(
      columns.begin(), columns.end(),
      [&rank](std::uint32_t a, std::uint32_t b) { return rank[a] < rank[b]; });
  std::vector<std::uint32_t> place(p_.names.size(), kNone);
  std::vector<std::string> cells(columns.size());
  for (std::uint32_t k = 0; k < columns.size(); ++k) {
    place[columns[k]] = k;
    cells[k] = p_.names.name(columns[k]);
  }
  line(cells);
  const std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>>
      equated = equated_cells_by_row();
  std::vector<std::uint32_t> symbols(columns.size());
  for (std::uint32_t r = 0; r < p_.schema_count(); ++r) {
    std::fill(symbols.begin(), symbols.end(), kNone);
    for (const std::uint32_t* n = p_.schemas.first(r); n != p_.schemas.last(r);
         ++n)
      symbols[place[*n]] = *n;
    for (const auto& [column, symbol] : equated[r])
      symbols[place[column]] = symbol;
    const std::string own = "b" + std::to_string(r + 1);
    for (std::size_t k = 0; k < columns.size(); ++k) {
      const bool full = (!full_.empty() && full_[columns[k]]) ||
                        (words_on_ && in_words(r, columns[k]));
      if (!full && symbols[k] == kNone) {
        cells[k] = own;
        continue;
      }
      const std::uint32_t root = full ? kNone : find(symbols[k]);
      if (full || distinguished_[root])
        cells[k] = "a";
      else
        cells[k] = "b" + std::to_string(smallest_row(root) + 1);
    }
    line(cells);
  }
}

std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>>
lossless_test::equated_cells_by_row() const {
  std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> rows(
      p_.schema_count());
  cells_.for_each([&rows](std::uint64_t key, std::uint32_t symbol) {
    rows[key >> 32].emplace_back(static_cast<std::uint32_t>(key), symbol);
  });
  return rows;
}
