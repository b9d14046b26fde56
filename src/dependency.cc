#include "dependency.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iostream>
#include <queue>
#include <string_view>
#include <utility>

#include "platform.h"
#include "reader.h"

namespace {

// Offsets into one flat array, a slice per index: items of i are
// items[begin[i] .. begin[i + 1]).
struct slices {
  std::vector<int> begin{0};
  std::vector<int> items;

  int size() const { return static_cast<int>(begin.size()) - 1; }
  const int* first(int i) const { return items.data() + begin[i]; }
  const int* last(int i) const { return items.data() + begin[i + 1]; }
  void close_slice() { begin.push_back(static_cast<int>(items.size())); }
};

// Ids of distinct items found by a 64-bit hash: open addressing with linear
// probing. The caller tells whether an id holds the item sought.
class id_table {
 public:
  // The id for which same(id) holds among those added with this hash, or -1.
  template <class Same>
  int find(std::uint64_t hash, Same&& same) const {
    if (slots_.empty()) return -1;
    for (std::size_t i = hash & mask();; i = (i + 1) & mask()) {
      if (slots_[i] < 0) return -1;
      if (hashes_[i] == hash && same(slots_[i])) return slots_[i];
    }
  }

  // Adds an id for a hash whose item is not in the table yet.
  void add(std::uint64_t hash, int id) {
    if (2 * (count_ + 1) > slots_.size()) grow();
    std::size_t i = hash & mask();
    while (slots_[i] >= 0) i = (i + 1) & mask();
    slots_[i] = id;
    hashes_[i] = hash;
    ++count_;
  }

 private:
  std::size_t mask() const { return slots_.size() - 1; }
  void grow() {
    std::vector<int> slots = std::move(slots_);
    std::vector<std::uint64_t> hashes = std::move(hashes_);
    slots_.assign(slots.empty() ? 64 : 2 * slots.size(), -1);
    hashes_.assign(slots_.size(), 0);
    count_ = 0;
    for (std::size_t i = 0; i < slots.size(); ++i)
      if (slots[i] >= 0) add(hashes[i], slots[i]);
  }

  std::vector<int> slots_;
  std::vector<std::uint64_t> hashes_;
  std::size_t count_ = 0;
};

// FNV-1a over the bytes, continuing from h.
std::uint64_t hash_bytes(std::string_view bytes,
                         std::uint64_t h = 14695981039346656037u) {
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211u;
  return h;
}

// The tables of the counter method for one universe and one dependency list,
// built once and shared by every closure over them. Names and key texts are
// integers; the per-closure counters and marks are reset by stamping.
class closure_engine {
 public:
  // The dependency list must outlive the engine.
  explicit closure_engine(const dependency_list& F) : F_(F) {
    for (const fuggoseg& d : F) {
      for (const std::string& name : d.X) left_.items.push_back(intern(name));
      left_.close_slice();
      for (const std::string& name : d.Y) right_.items.push_back(intern(name));
      right_.close_slice();
    }
  }

  // The id of a name, interning it if new; the name must outlive the engine.
  int intern(std::string_view name) {
    std::uint64_t hash = hash_bytes(name);
    int id = find(name, hash);
    if (id >= 0) return id;
    id = static_cast<int>(names_.size());
    ids_.add(hash, id);
    names_.push_back(name);
    in_universe_.push_back(0);
    return id;
  }

  // The id of a name, or -1 when neither F nor the universe holds it.
  int find(std::string_view name) const { return find(name, hash_bytes(name)); }

  std::string_view name(int id) const { return names_[id]; }
  int name_count() const { return static_cast<int>(names_.size()); }
  bool in_universe(int id) const { return in_universe_[id] != 0; }
  void add_to_universe(int id) { in_universe_[id] = 1; }

  // The names of dependency i's sides, as ids.
  const slices& left() const { return left_; }
  const slices& right() const { return right_; }

  // Builds the occurrence lists, the key texts and their universe names.
  // Call once, after the whole universe has been added.
  void finish();

  // The closure of the distinct names `start`: calls gained(n) for every
  // name the firings add, in the order they are added, and stops as soon as
  // it returns true. Returns whether any dependency fired. in_result(n)
  // tells the closure so far, until the next run.
  template <class Gained>
  bool run(const std::vector<int>& start, Gained&& gained);

  // The same, for a caller that knows the dependencies whose counter is 0
  // at the start, but for those with no universe name on their left side:
  // next_ready() yields them in list order, then -1. It is called only as
  // far as the closure gets.
  template <class Next, class Gained>
  bool run_from(const std::vector<int>& start, Next&& next_ready,
                Gained&& gained) {
    begin(start);
    return fire_all(next_ready, gained);
  }

  bool in_result(int id) const { return result_stamp_[id] == epoch_; }

  // Dependencies that share key text k, in list order, and the universe
  // names of their left sides, each once.
  const slices& records_of_key() const { return records_of_key_; }
  const slices& key_names() const { return key_names_; }
  int key_of(int record) const { return key_of_[record]; }
  // Whether a dependency has the same sides as an earlier one.
  bool is_repeat(int record) const { return repeat_[record] != 0; }
  const slices& occurrences() const { return occurrences_; }

 private:
  int find(std::string_view name, std::uint64_t hash) const {
    return ids_.find(hash, [&](int id) { return names_[id] == name; });
  }
  // Writes the key text of dependency i to out.
  void key_text(int i, std::string& out) const;
  void begin(const std::vector<int>& start);
  template <class Next, class Gained>
  bool fire_all(Next&& next_ready, Gained&& gained);
  template <class Gained>
  bool fire(int current, Gained&& gained);

  // The counter of key k: on first use in a closure, the number of its
  // universe names outside the start list, as the count-up leaves it.
  long long& counter(int k) {
    if (counter_stamp_[k] != epoch_) {
      counter_stamp_[k] = epoch_;
      long long c = 0;
      for (int i = key_names_.begin[k]; i < key_names_.begin[k + 1]; ++i)
        if (start_stamp_[key_names_.items[i]] != epoch_)
          c += key_name_count_[i];
      counter_[k] = c;
    }
    return counter_[k];
  }

  const dependency_list& F_;
  id_table ids_;
  std::vector<std::string_view> names_;
  std::vector<char> in_universe_;

  slices left_, right_;       // per dependency: its names
  std::vector<int> key_of_;   // per dependency: its key text's id
  std::vector<char> repeat_;  // per dependency: same sides as an earlier one
  slices occurrences_;        // per name: dependencies, once per occurrence
  slices records_of_key_;     // per key: its dependencies, in order
  slices key_names_;  // per key: universe names of its left sides, once each
  std::vector<int> key_name_count_;  // parallel: their occurrences
  std::vector<int> always_ready_;    // dependencies whose key has none

  // Per closure.
  unsigned epoch_ = 0;
  std::vector<unsigned> counter_stamp_, start_stamp_, result_stamp_;
  std::vector<long long> counter_;
  std::vector<int> level_, pending_, ready_;
};

void closure_engine::finish() {
  const int n_names = name_count();
  const int n_deps = static_cast<int>(F_.size());

  // Key texts, as FuggToString writes them, told apart by hash and text.
  id_table key_ids;
  std::vector<int> first_with_key;
  std::string key, other;
  key_of_.reserve(n_deps);
  for (int i = 0; i < n_deps; ++i) {
    key_text(i, key);
    std::uint64_t hash = hash_bytes(key);
    int k = key_ids.find(hash, [&](int id) {
      key_text(first_with_key[id], other);
      return other == key;
    });
    if (k < 0) {
      k = static_cast<int>(first_with_key.size());
      key_ids.add(hash, k);
      first_with_key.push_back(i);
    }
    key_of_.push_back(k);
  }
  const int n_keys = static_cast<int>(first_with_key.size());

  std::vector<int> count(n_names + 1, 0);
  for (int n : left_.items) ++count[n + 1];
  for (int n = 0; n < n_names; ++n) count[n + 1] += count[n];
  occurrences_.begin = count;
  occurrences_.items.resize(left_.items.size());
  for (int i = 0; i < n_deps; ++i)
    for (const int* n = left_.first(i); n != left_.last(i); ++n)
      occurrences_.items[count[*n]++] = i;

  std::vector<int> per_key(n_keys + 1, 0);
  for (int k : key_of_) ++per_key[k + 1];
  for (int k = 0; k < n_keys; ++k) per_key[k + 1] += per_key[k];
  records_of_key_.begin = per_key;
  records_of_key_.items.resize(n_deps);
  for (int i = 0; i < n_deps; ++i)
    records_of_key_.items[per_key[key_of_[i]]++] = i;

  // Each key's universe names once, with their number of occurrences: a
  // key text that many dependencies share costs no more per closure.
  std::vector<int> slot(n_names, -1);
  for (int k = 0; k < n_keys; ++k) {
    const int first = static_cast<int>(key_names_.items.size());
    for (const int* r = records_of_key_.first(k); r != records_of_key_.last(k);
         ++r)
      for (const int* n = left_.first(*r); n != left_.last(*r); ++n) {
        if (!in_universe(*n)) continue;
        if (slot[*n] < first) {
          slot[*n] = static_cast<int>(key_names_.items.size());
          key_names_.items.push_back(*n);
          key_name_count_.push_back(0);
        }
        ++key_name_count_[slot[*n]];
      }
    key_names_.close_slice();
  }
  // A dependency with the same sides as an earlier one never adds anything
  // when it fires in a first queue: the earlier one has fired before it.
  id_table contents;
  repeat_.assign(n_deps, 0);
  auto same_sides = [this](int a, int b) {
    return std::equal(left_.first(a), left_.last(a), left_.first(b),
                      left_.last(b)) &&
           std::equal(right_.first(a), right_.last(a), right_.first(b),
                      right_.last(b));
  };
  for (int i = 0; i < n_deps; ++i) {
    std::uint64_t hash = 14695981039346656037u;
    for (const int* n = left_.first(i); n != left_.last(i); ++n)
      hash = (hash ^ static_cast<std::uint64_t>(*n)) * 1099511628211u;
    hash = (hash ^ 0xFFFFFFFFu) * 1099511628211u;
    for (const int* n = right_.first(i); n != right_.last(i); ++n)
      hash = (hash ^ static_cast<std::uint64_t>(*n)) * 1099511628211u;
    if (contents.find(hash, [&](int j) { return same_sides(i, j); }) >= 0)
      repeat_[i] = 1;
    else
      contents.add(hash, i);
  }
  for (int i = 0; i < n_deps; ++i) {
    int k = key_of_[i];
    if (key_names_.first(k) == key_names_.last(k) && !repeat_[i])
      always_ready_.push_back(i);
  }

  counter_stamp_.assign(n_keys, 0);
  counter_.assign(n_keys, 0);
  start_stamp_.assign(n_names, 0);
  result_stamp_.assign(n_names, 0);
}

void closure_engine::key_text(int i, std::string& out) const {
  out.clear();
  for (const int* n = left_.first(i); n != left_.last(i); ++n)
    out += names_[*n];
  out += "->";
  for (const int* n = right_.first(i); n != right_.last(i); ++n)
    out += names_[*n];
}

void closure_engine::begin(const std::vector<int>& start) {
  if (++epoch_ == 0) {
    std::fill(counter_stamp_.begin(), counter_stamp_.end(), 0);
    std::fill(start_stamp_.begin(), start_stamp_.end(), 0);
    std::fill(result_stamp_.begin(), result_stamp_.end(), 0);
    epoch_ = 1;
  }
  for (int n : start) start_stamp_[n] = result_stamp_[n] = epoch_;
}

template <class Gained>
bool closure_engine::run(const std::vector<int>& start, Gained&& gained) {
  begin(start);
  ready_.clear();
  for (int n : start) {
    if (!in_universe(n)) continue;
    for (const int* e = occurrences_.first(n); e != occurrences_.last(n); ++e) {
      int k = key_of_[*e];
      if (counter_stamp_[k] != epoch_ && counter(k) == 0)
        for (const int* r = records_of_key_.first(k);
             r != records_of_key_.last(k); ++r)
          if (!repeat_[*r]) ready_.push_back(*r);
    }
  }
  std::sort(ready_.begin(), ready_.end());
  auto next = ready_.begin();
  return fire_all([this, &next] { return next == ready_.end() ? -1 : *next++; },
                  gained);
}

template <class Next, class Gained>
bool closure_engine::fire_all(Next&& next_ready, Gained&& gained) {
  // Counter method, first in, first out, taken a level at a time: the
  // dependencies that the firings of one level queue come after the whole
  // level, and a firing reads no counter, so the count-down for a level's
  // gained names (repeats included) can wait until the level has fired.
  pending_.clear();
  bool fired = false;
  auto always = always_ready_.begin();
  for (int next = next_ready(); always != always_ready_.end() || next >= 0;) {
    int current;
    if (next < 0 || (always != always_ready_.end() && *always < next)) {
      current = *always++;
    } else {
      current = next;
      next = next_ready();
    }
    fired = true;
    if (fire(current, gained)) return true;
  }
  while (!pending_.empty()) {
    level_.clear();
    for (int n : pending_)
      for (const int* e = occurrences_.first(n); e != occurrences_.last(n); ++e)
        if (--counter(key_of_[*e]) == 0) level_.push_back(*e);
    pending_.clear();
    for (int current : level_)
      if (fire(current, gained)) return true;
  }
  return fired;
}

template <class Gained>
bool closure_engine::fire(int current, Gained&& gained) {
  // The right-side names not yet in the closure, taken before it grows.
  std::size_t first_gained = pending_.size();
  for (const int* y = right_.first(current); y != right_.last(current); ++y)
    if (!in_result(*y)) pending_.push_back(*y);
  for (std::size_t i = first_gained; i < pending_.size(); ++i) {
    int n = pending_[i];
    if (in_result(n)) continue;
    result_stamp_[n] = epoch_;
    if (gained(n)) return true;
  }
  return false;
}

// Shows "checked of total" on standard error while a long decision runs,
// when standard error is a terminal; erases it when done.
class progress_line {
 public:
  explicit progress_line(std::size_t total)
      : total_(total),
        enabled_(stderr_is_terminal()),
        start_(std::chrono::steady_clock::now()) {}
  ~progress_line() {
    if (shown_)
      std::cerr << '\r' << std::string(width_, ' ') << '\r' << std::flush;
  }
  void update(std::size_t done) {
    if (!enabled_ || (done & 63) != 0) return;
    auto now = std::chrono::steady_clock::now();
    if (now - start_ < std::chrono::seconds(1)) return;
    if (shown_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    std::string text = std::to_string(done) + " / " + std::to_string(total_);
    width_ = std::max(width_, text.size());
    std::cerr << '\r' << text << std::flush;
    shown_ = true;
  }

 private:
  std::size_t total_;
  bool enabled_;
  bool shown_ = false;
  std::size_t width_ = 0;
  std::chrono::steady_clock::time_point start_, last_;
};

}  // namespace

attribute_list Linlezar(const attribute_list& U, const dependency_list& F,
                        attribute_list X) {
  closure_engine engine(F);
  for (const std::string& name : U) engine.add_to_universe(engine.intern(name));
  engine.finish();

  std::vector<int> start;
  std::vector<char> seen(engine.name_count(), 0);
  for (const std::string& name : X) {
    int id = engine.find(name);
    if (id >= 0 && !seen[id]) {
      seen[id] = 1;
      start.push_back(id);
    }
  }
  std::vector<int> gained;
  bool fired = engine.run(start, [&gained](int n) {
    gained.push_back(n);
    return false;
  });
  if (!fired) return X;
  for (int n : gained) X.emplace_back(engine.name(n));
  racionalizal(X);
  return X;
}

namespace {

// For a schema of at most 64 names: the dependencies whose key text has
// all its universe names inside the schema, in list order, each with the
// mask of those names (bit i: the schema's i-th distinct name). They are
// the only ones that a closure of names of the schema can find ready.
struct inside_entry {
  int record;
  std::uint64_t mask;
};

struct inside_table {
  std::vector<inside_entry> entries;  // in list order
  // The same dependencies grouped by mask: masks ascending, and for group g
  // the records records[begin[g] .. begin[g + 1]) in list order.
  std::vector<std::uint64_t> masks;
  std::vector<int> begin, records;

  // Appends to out, in list order, the records whose mask lies within
  // `within`, by looking up each non-empty submask; worth it only for a
  // `within` of few bits.
  void gather(std::uint64_t within, std::vector<int>& out,
              std::vector<int>& scratch) const {
    out.clear();
    for (std::uint64_t sub = within; sub != 0; sub = (sub - 1) & within) {
      auto it = std::lower_bound(masks.begin(), masks.end(), sub);
      if (it == masks.end() || *it != sub) continue;
      std::size_t g = it - masks.begin();
      scratch.clear();
      std::merge(out.begin(), out.end(), records.begin() + begin[g],
                 records.begin() + begin[g + 1], std::back_inserter(scratch));
      out.swap(scratch);
    }
  }
};

class schema_tables {
 public:
  schema_tables(closure_engine& engine, const decomposition& R)
      : engine_(engine) {
    const int n_names = engine.name_count();
    std::vector<int> mark(n_names, -1), count(n_names + 1, 0);
    for (int s = 0; s < static_cast<int>(R.size()); ++s) {
      for (const std::string& name : R[s]) {
        int n = engine.find(name);
        if (mark[n] == s) continue;
        mark[n] = s;
        names.items.push_back(n);
        ++count[n + 1];
      }
      names.close_slice();
    }
    for (int n = 0; n < n_names; ++n) count[n + 1] += count[n];
    schemas_of.begin = count;
    schemas_of.items.resize(names.items.size());
    for (int s = 0; s < names.size(); ++s)
      for (const int* n = names.first(s); n != names.last(s); ++n)
        schemas_of.items[count[*n]++] = s;
    inside_index_.assign(names.size(), -1);
    bit_stamp_.assign(n_names, 0);
    bit_.assign(n_names, 0);
    key_stamp_.assign(engine.records_of_key().size(), 0);
    budget_ = 8 * static_cast<long long>(engine.left().size()) + 4096;
  }

  // The dependencies inside schema s (built on first use), or null when
  // the schema is too large for masks or the tables have grown too big.
  const inside_table* inside(int s);

  slices names;       // per schema: its distinct names
  slices schemas_of;  // per name: the schemas that hold it, in order

 private:
  closure_engine& engine_;
  std::vector<int> inside_index_;  // -1 not built, -2 not available
  std::vector<inside_table> inside_;
  std::vector<unsigned> bit_stamp_, key_stamp_;
  std::vector<int> bit_;
  unsigned build_ = 0;
  long long budget_;
};

const inside_table* schema_tables::inside(int s) {
  if (inside_index_[s] >= 0) return &inside_[inside_index_[s]];
  if (inside_index_[s] == -2) return nullptr;
  const int size = static_cast<int>(names.last(s) - names.first(s));
  if (size > 64 || budget_ <= 0) {
    inside_index_[s] = -2;
    return nullptr;
  }
  ++build_;
  for (int i = 0; i < size; ++i) {
    int n = names.first(s)[i];
    bit_stamp_[n] = build_;
    bit_[n] = i;
  }
  std::vector<inside_entry> entries;
  const slices& occurrences = engine_.occurrences();
  const slices& key_names = engine_.key_names();
  const slices& records = engine_.records_of_key();
  for (const int* n = names.first(s); n != names.last(s); ++n) {
    for (const int* e = occurrences.first(*n); e != occurrences.last(*n); ++e) {
      int k = engine_.key_of(*e);
      if (key_stamp_[k] == build_) continue;
      key_stamp_[k] = build_;
      std::uint64_t mask = 0;
      bool inside = true;
      for (const int* m = key_names.first(k); m != key_names.last(k); ++m) {
        if (bit_stamp_[*m] != build_) {
          inside = false;
          break;
        }
        mask |= std::uint64_t{1} << bit_[*m];
      }
      if (!inside) continue;
      for (const int* r = records.first(k); r != records.last(k); ++r)
        if (!engine_.is_repeat(*r)) entries.push_back({*r, mask});
    }
  }
  inside_table table;
  std::sort(entries.begin(), entries.end(),
            [](const inside_entry& a, const inside_entry& b) {
              return a.mask != b.mask ? a.mask < b.mask : a.record < b.record;
            });
  for (const inside_entry& e : entries) {
    if (table.masks.empty() || table.masks.back() != e.mask) {
      table.masks.push_back(e.mask);
      table.begin.push_back(static_cast<int>(table.records.size()));
    }
    table.records.push_back(e.record);
  }
  table.begin.push_back(static_cast<int>(table.records.size()));
  std::sort(entries.begin(), entries.end(),
            [](const inside_entry& a, const inside_entry& b) {
              return a.record < b.record;
            });
  table.entries = std::move(entries);
  budget_ -= 2 * static_cast<long long>(table.entries.size()) + 1;
  inside_index_[s] = static_cast<int>(inside_.size());
  inside_.push_back(std::move(table));
  return &inside_.back();
}

}  // namespace

bool Fuggorzo(const decomposition& R, const dependency_list& F) {
  // For each dependency, Z grows schema by schema by the part inside the
  // schema of the closure of Z & R, until a pass adds nothing. A schema is
  // worked again only when Z & R has grown since its last visit (the same
  // set gives the same closure); a closure stops once it holds the whole
  // schema or brings the last missing right-side name; and the dependency
  // is settled as soon as Y lies in Z.
  closure_engine engine(F);
  for (const attribute_list& schema : R)
    for (const std::string& name : schema)
      engine.add_to_universe(engine.intern(name));
  engine.finish();
  schema_tables schemas(engine, R);
  const slices& schema_names = schemas.names;
  const slices& schemas_of = schemas.schemas_of;
  const int n_names = engine.name_count();
  const int n_schemas = schema_names.size();

  // The closure of the empty list is the same for every schema: its part
  // inside each schema, once.
  slices empty_part;
  std::vector<int> nonempty_empty_part;
  engine.run({}, [](int) { return false; });
  for (int s = 0; s < n_schemas; ++s) {
    for (const int* n = schema_names.first(s); n != schema_names.last(s); ++n)
      if (engine.in_result(*n)) empty_part.items.push_back(*n);
    empty_part.close_slice();
    if (empty_part.begin[s + 1] > empty_part.begin[s])
      nonempty_empty_part.push_back(s);
  }

  // Per dependency, reset by stamping: Z, the wanted right-side names, the
  // number of names of Z in each schema, and that number at the schema's
  // last visit (-1: not visited yet, for a schema that the closure of the
  // empty list reaches; such a visit can add to Z even with no name of Z).
  unsigned dep = 0;
  std::vector<unsigned> z_stamp(n_names, 0), y_stamp(n_names, 0);
  std::vector<unsigned> schema_stamp(n_schemas, 0);
  std::vector<int> in_z(n_schemas), last_visit(n_schemas);
  std::vector<char> queued(n_schemas, 0);
  // Per closure: the names of the schema being visited.
  unsigned visit = 0;
  std::vector<unsigned> visit_stamp(n_names, 0);

  // Schemas whose part of Z has changed since their last visit: those after
  // the current position wait in this pass, the others in the next one.
  std::priority_queue<int, std::vector<int>, std::greater<int>> this_pass;
  std::vector<int> next_pass, start, ready, scratch, part;
  int position = -1;
  int missing = 0;  // wanted names not yet in Z

  auto touch = [&](int s) {
    if (schema_stamp[s] != dep) {
      schema_stamp[s] = dep;
      in_z[s] = 0;
      last_visit[s] = empty_part.first(s) == empty_part.last(s) ? 0 : -1;
    }
  };
  auto enqueue_if_changed = [&](int s) {
    touch(s);
    if (queued[s] || in_z[s] == last_visit[s]) return;
    queued[s] = 1;
    if (s > position)
      this_pass.push(s);
    else
      next_pass.push_back(s);
  };
  auto add_to_z = [&](int n) {
    if (z_stamp[n] == dep) return;
    z_stamp[n] = dep;
    if (y_stamp[n] == dep) --missing;
    for (const int* s = schemas_of.first(n); s != schemas_of.last(n); ++s) {
      touch(*s);
      ++in_z[*s];
      enqueue_if_changed(*s);
    }
  };
  auto clear_queues = [&] {
    for (; !this_pass.empty(); this_pass.pop()) queued[this_pass.top()] = 0;
    for (int s : next_pass) queued[s] = 0;
    next_pass.clear();
  };

  // Whether one schema holds Y and every universe name of dependency i's key
  // text, all of them in X (Z as it starts): the closure at that schema's
  // visit, which pass one makes, then finds i ready at the start and fires
  // it, and Y comes into Z.
  std::vector<int> needed;
  auto settled_in_one_schema = [&](int i) {
    needed.clear();
    const int k = engine.key_of(i);
    const slices& key_names = engine.key_names();
    for (const int* n = key_names.first(k); n != key_names.last(k); ++n) {
      if (z_stamp[*n] != dep) return false;
      needed.push_back(*n);
    }
    needed.insert(needed.end(), engine.right().first(i),
                  engine.right().last(i));
    int rarest = needed.front();
    for (int n : needed)
      if (schemas_of.last(n) - schemas_of.first(n) <
          schemas_of.last(rarest) - schemas_of.first(rarest))
        rarest = n;
    for (const int* s = schemas_of.first(rarest); s != schemas_of.last(rarest);
         ++s) {
      bool holds_all = std::all_of(needed.begin(), needed.end(), [&](int n) {
        return std::binary_search(schemas_of.first(n), schemas_of.last(n), *s);
      });
      if (holds_all) return true;
    }
    return false;
  };

  progress_line progress(F.size());
  for (int i = 0; i < static_cast<int>(F.size()); ++i) {
    progress.update(i);
    if (++dep == 0) {  // the stamps wrapped around: start them afresh
      std::fill(z_stamp.begin(), z_stamp.end(), 0);
      std::fill(y_stamp.begin(), y_stamp.end(), 0);
      std::fill(schema_stamp.begin(), schema_stamp.end(), 0);
      dep = 1;
    }
    position = -1;
    missing = 0;
    for (const int* x = engine.left().first(i); x != engine.left().last(i); ++x)
      add_to_z(*x);
    // Z stays within X and the universe: a wanted name outside both is
    // never reached.
    bool reachable = true;
    for (const int* y = engine.right().first(i); y != engine.right().last(i);
         ++y) {
      if (z_stamp[*y] == dep || y_stamp[*y] == dep) continue;
      y_stamp[*y] = dep;
      ++missing;
      if (!engine.in_universe(*y)) reachable = false;
    }
    if (missing == 0) {
      clear_queues();
      continue;
    }
    if (!reachable) return false;
    if (settled_in_one_schema(i)) {
      clear_queues();
      continue;
    }
    for (int s : nonempty_empty_part) enqueue_if_changed(s);

    while (missing > 0) {
      if (this_pass.empty()) {
        if (next_pass.empty()) break;
        for (int s : next_pass) this_pass.push(s);
        next_pass.clear();
        position = -1;
      }
      const int s = this_pass.top();
      this_pass.pop();
      queued[s] = 0;
      position = s;
      last_visit[s] = in_z[s];

      const int size =
          static_cast<int>(schema_names.last(s) - schema_names.first(s));
      if (in_z[s] == size) continue;  // the whole schema is in Z already
      if (in_z[s] == 0) {
        for (const int* n = empty_part.first(s); n != empty_part.last(s); ++n)
          add_to_z(*n);
        continue;
      }
      if (++visit == 0) {
        std::fill(visit_stamp.begin(), visit_stamp.end(), 0);
        visit = 1;
      }
      start.clear();
      std::uint64_t start_mask = 0;
      int wanted_here = 0;
      for (int b = 0; b < size; ++b) {
        int n = schema_names.first(s)[b];
        visit_stamp[n] = visit;
        if (z_stamp[n] == dep) {
          start.push_back(n);
          if (b < 64) start_mask |= std::uint64_t{1} << b;
        } else if (y_stamp[n] == dep) {
          ++wanted_here;
        }
      }
      const bool decisive = wanted_here == missing;
      int outside = size - in_z[s];
      part.clear();
      auto gained = [&](int n) {
        if (visit_stamp[n] != visit) return false;
        part.push_back(n);
        if (--outside == 0) return true;
        return decisive && y_stamp[n] == dep && --wanted_here == 0;
      };
      const inside_table* inside = schemas.inside(s);
      if (inside != nullptr && start.size() <= 2 &&
          (std::size_t{8} << start.size()) < inside->entries.size()) {
        // Few start names: look the ready ones up by their masks.
        inside->gather(start_mask, ready, scratch);
        auto next = ready.begin();
        engine.run_from(
            start,
            [&next, &ready] { return next == ready.end() ? -1 : *next++; },
            gained);
      } else if (inside != nullptr) {
        // Many: scan for them, only as far as the closure gets.
        const inside_entry* e = inside->entries.data();
        const inside_entry* end = e + inside->entries.size();
        engine.run_from(
            start,
            [&e, end, start_mask] {
              for (; e != end; ++e)
                if ((e->mask & ~start_mask) == 0) return (e++)->record;
              return -1;
            },
            gained);
      } else {
        engine.run(start, gained);
      }
      for (int n : part) add_to_z(n);
    }
    clear_queues();
    if (missing > 0) return false;
  }
  return true;
}

bool Fuggorzo() {
  decomposition R;
  dependency_list F;
  kinyer(R, F);
  if (read_failed()) return false;
  return Fuggorzo(R, F);
}
