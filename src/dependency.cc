#include "dependency.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <queue>
#include <string_view>
#include <unordered_map>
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

// The tables of the counter method for one universe and one dependency list,
// built once and shared by every closure over them. Names and key texts are
// integers; the per-closure counters and marks are reset by stamping.
class closure_engine {
 public:
  // The names and the dependency list must outlive the engine.
  explicit closure_engine(const dependency_list& F) : F_(F) {
    for (const fuggoseg& d : F)
      for (const attribute_list* side : {&d.X, &d.Y})
        for (const std::string& name : *side) intern(name);
  }

  // The id of a name, interning it if new.
  int intern(std::string_view name) {
    auto [it, added] = ids_.emplace(name, static_cast<int>(names_.size()));
    if (added) {
      names_.push_back(name);
      in_universe_.push_back(0);
    }
    return it->second;
  }

  // The id of a name, or -1 when neither F nor the universe holds it.
  int find(std::string_view name) const {
    auto it = ids_.find(name);
    return it == ids_.end() ? -1 : it->second;
  }

  std::string_view name(int id) const { return names_[id]; }
  int name_count() const { return static_cast<int>(names_.size()); }
  bool in_universe(int id) const { return in_universe_[id] != 0; }
  void add_to_universe(std::string_view name) {
    in_universe_[intern(name)] = 1;
  }

  // Builds the occurrence lists, the key texts and the base counters. Call
  // once, after the whole universe has been added.
  void finish();

  // Runs the closure of the distinct names `start`, calling gained(n) for
  // every name the firings add, in the order they are added; stops as soon
  // as gained returns true. Returns whether any dependency fired. Inside the
  // callback and until the next run, in_result(n) tells the closure so far.
  template <class Gained>
  bool run(const std::vector<int>& start, Gained&& gained);

  bool in_result(int id) const { return result_stamp_[id] == epoch_; }

 private:
  long long& counter(int key) {
    if (counter_stamp_[key] != epoch_) {
      counter_stamp_[key] = epoch_;
      counter_[key] = base_[key];
    }
    return counter_[key];
  }

  const dependency_list& F_;
  std::unordered_map<std::string_view, int> ids_;
  std::vector<std::string_view> names_;
  std::vector<char> in_universe_;

  std::vector<int> key_of_;      // per dependency: its key text's id
  slices occurrences_;           // per name: dependencies, once per occurrence
  slices right_;                 // per dependency: its right side's names
  slices records_of_key_;        // per key: its dependencies, in order
  std::vector<long long> base_;  // per key: occurrences of universe names
  std::vector<int> always_ready_;  // dependencies whose base counter is 0

  // Per closure.
  unsigned epoch_ = 0;
  std::vector<unsigned> counter_stamp_, result_stamp_;
  std::vector<long long> counter_;
  std::vector<int> queue_, ready_keys_, ready_, gained_;
};

void closure_engine::finish() {
  int n_names = name_count();
  int n_deps = static_cast<int>(F_.size());

  std::unordered_map<std::string, int> key_ids;
  key_of_.reserve(n_deps);
  for (const fuggoseg& d : F_) {
    auto [it, added] =
        key_ids.emplace(FuggToString(d), static_cast<int>(key_ids.size()));
    key_of_.push_back(it->second);
  }
  int n_keys = static_cast<int>(key_ids.size());
  key_ids = {};

  std::vector<int> count(n_names + 1, 0);
  for (const fuggoseg& d : F_)
    for (const std::string& x : d.X) ++count[find(x)];
  occurrences_.begin.assign(n_names + 1, 0);
  for (int n = 0; n < n_names; ++n)
    occurrences_.begin[n + 1] = occurrences_.begin[n] + count[n];
  occurrences_.items.resize(occurrences_.begin[n_names]);
  std::vector<int> fill(occurrences_.begin.begin(),
                        occurrences_.begin.end() - 1);
  base_.assign(n_keys, 0);
  for (int i = 0; i < n_deps; ++i) {
    for (const std::string& x : F_[i].X) {
      int n = find(x);
      occurrences_.items[fill[n]++] = i;
      if (in_universe(n)) ++base_[key_of_[i]];
    }
    for (const std::string& y : F_[i].Y) right_.items.push_back(find(y));
    right_.close_slice();
  }

  std::vector<int> per_key(n_keys + 1, 0);
  for (int k : key_of_) ++per_key[k + 1];
  for (int k = 0; k < n_keys; ++k) per_key[k + 1] += per_key[k];
  records_of_key_.begin = per_key;
  records_of_key_.items.resize(n_deps);
  for (int i = 0; i < n_deps; ++i)
    records_of_key_.items[per_key[key_of_[i]]++] = i;

  for (int i = 0; i < n_deps; ++i)
    if (base_[key_of_[i]] == 0) always_ready_.push_back(i);

  counter_stamp_.assign(n_keys, 0);
  counter_.assign(n_keys, 0);
  result_stamp_.assign(n_names, 0);
}

template <class Gained>
bool closure_engine::run(const std::vector<int>& start, Gained&& gained) {
  // Counter method. The counter of a key starts as its base less the
  // occurrences of the start names; the dependencies whose counter is then 0
  // form the first queue, in list order. A firing counts down, for each of
  // its right-side names not yet in the closure (repeats included), every
  // dependency in that name's occurrence list, and queues the one that
  // brings a counter to exactly 0.
  if (++epoch_ == 0) {
    std::fill(counter_stamp_.begin(), counter_stamp_.end(), 0);
    std::fill(result_stamp_.begin(), result_stamp_.end(), 0);
    epoch_ = 1;
  }
  ready_keys_.clear();
  for (int n : start) {
    result_stamp_[n] = epoch_;
    if (!in_universe(n)) continue;
    for (const int* e = occurrences_.first(n); e != occurrences_.last(n); ++e)
      if (--counter(key_of_[*e]) == 0) ready_keys_.push_back(key_of_[*e]);
  }
  ready_.clear();
  for (int k : ready_keys_)
    ready_.insert(ready_.end(), records_of_key_.first(k),
                  records_of_key_.last(k));
  std::sort(ready_.begin(), ready_.end());
  queue_.clear();
  std::merge(always_ready_.begin(), always_ready_.end(), ready_.begin(),
             ready_.end(), std::back_inserter(queue_));

  bool fired = false;
  for (std::size_t head = 0; head < queue_.size(); ++head) {
    int current = queue_[head];
    fired = true;
    gained_.clear();
    for (const int* y = right_.first(current); y != right_.last(current); ++y)
      if (!in_result(*y)) gained_.push_back(*y);
    for (int n : gained_)
      for (const int* e = occurrences_.first(n); e != occurrences_.last(n); ++e)
        if (--counter(key_of_[*e]) == 0) queue_.push_back(*e);
    for (int n : gained_) {
      if (in_result(n)) continue;
      result_stamp_[n] = epoch_;
      if (gained(n)) return true;
    }
  }
  return fired;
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
  std::chrono::steady_clock::time_point start_;
};

}  // namespace

attribute_list Linlezar(const attribute_list& U, const dependency_list& F,
                        attribute_list X) {
  closure_engine engine(F);
  for (const std::string& name : U) engine.add_to_universe(name);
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

bool Fuggorzo(const decomposition& R, const dependency_list& F) {
  // For each dependency, Z grows schema by schema by the part inside the
  // schema of the closure of Z & R, until a pass adds nothing. A schema is
  // worked again only when Z & R has grown since its last visit (the same
  // set gives the same closure); a closure stops once it holds the whole
  // schema or brings the last missing right-side name; and the dependency
  // is settled as soon as Y lies in Z.
  closure_engine engine(F);
  for (const attribute_list& schema : R)
    for (const std::string& name : schema) engine.add_to_universe(name);
  engine.finish();
  const int n_names = engine.name_count();
  const int n_schemas = static_cast<int>(R.size());

  // Each schema's distinct names, and each name's schemas in order.
  slices schema_names, schemas_of;
  {
    std::vector<int> mark(n_names, -1);
    std::vector<int> count(n_names + 1, 0);
    for (int s = 0; s < n_schemas; ++s) {
      for (const std::string& name : R[s]) {
        int n = engine.find(name);
        if (mark[n] == s) continue;
        mark[n] = s;
        schema_names.items.push_back(n);
        ++count[n + 1];
      }
      schema_names.close_slice();
    }
    for (int n = 0; n < n_names; ++n) count[n + 1] += count[n];
    schemas_of.begin = count;
    schemas_of.items.resize(schema_names.items.size());
    for (int s = 0; s < n_schemas; ++s)
      for (const int* n = schema_names.first(s); n != schema_names.last(s); ++n)
        schemas_of.items[count[*n]++] = s;
  }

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
  std::vector<int> next_pass, start, part;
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

  progress_line progress(F.size());
  for (std::size_t i = 0; i < F.size(); ++i) {
    progress.update(i);
    const fuggoseg& d = F[i];
    if (++dep == 0) {  // the stamps wrapped around: start them afresh
      std::fill(z_stamp.begin(), z_stamp.end(), 0);
      std::fill(y_stamp.begin(), y_stamp.end(), 0);
      std::fill(schema_stamp.begin(), schema_stamp.end(), 0);
      dep = 1;
    }
    position = -1;
    missing = 0;
    for (const std::string& x : d.X) add_to_z(engine.find(x));
    // Z stays within X and the universe: a wanted name outside both is
    // never reached.
    bool reachable = true;
    for (const std::string& y : d.Y) {
      int n = engine.find(y);
      if (z_stamp[n] == dep || y_stamp[n] == dep) continue;
      y_stamp[n] = dep;
      ++missing;
      if (!engine.in_universe(n)) reachable = false;
    }
    if (missing == 0) {
      clear_queues();
      continue;
    }
    if (!reachable) return false;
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
      int wanted_here = 0;
      for (const int* n = schema_names.first(s); n != schema_names.last(s);
           ++n) {
        visit_stamp[*n] = visit;
        if (z_stamp[*n] == dep)
          start.push_back(*n);
        else if (y_stamp[*n] == dep)
          ++wanted_here;
      }
      const bool decisive = wanted_here == missing;
      int outside = size - in_z[s];
      part.clear();
      engine.run(start, [&](int n) {
        if (visit_stamp[n] != visit) return false;
        part.push_back(n);
        if (--outside == 0) return true;
        return decisive && y_stamp[n] == dep && --wanted_here == 0;
      });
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
