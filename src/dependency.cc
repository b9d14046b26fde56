#include "dependency.h"

#include <algorithm>

#include "platform.h"
#include "reader.h"

namespace {

std::vector<char> universe_of(const compact_problem& p) {
  std::vector<char> in_universe(p.names.size(), 0);
  for (std::uint32_t n : p.schemas.items) in_universe[n] = 1;
  return in_universe;
}

// The parts of closures kept for later visits take at most about half the
// ids of the problem, and never less than a few MiB.
std::size_t part_budget(const compact_problem& p) {
  const std::size_t ids =
      p.schemas.items.size() + p.left.items.size() + p.right.items.size();
  return std::max<std::size_t>(std::size_t{1} << 20, ids / 2);
}

// Schemas of at least this many names are wide: a visit that can only find
// what the last one found is told by the names since, not by the schema.
constexpr std::uint32_t kWide = 32;

// Closures cheaper than this are computed again rather than kept.
constexpr std::uint64_t kWorthKeeping = 32;

}  // namespace

attribute_list Linlezar(const attribute_list& U, const dependency_list& F,
                        attribute_list X) {
  compact_problem p;
  for (const fuggoseg& d : F) {
    for (const std::string& name : d.X) p.left.push(p.names.intern(name));
    p.left.close_slice();
    for (const std::string& name : d.Y) p.right.push(p.names.intern(name));
    p.right.close_slice();
  }
  for (const std::string& name : U) p.names.intern(name);
  std::vector<char> in_universe(p.names.size(), 0);
  for (const std::string& name : U) in_universe[p.names.find(name)] = 1;
  closure_engine engine(p.names, p.left, p.right, in_universe);

  std::vector<std::uint32_t> start;
  std::vector<char> seen(p.names.size(), 0);
  for (const std::string& name : X) {
    const std::uint32_t id = p.names.find(name);
    if (id != kNone && !seen[id]) {
      seen[id] = 1;
      start.push_back(id);
    }
  }
  std::vector<std::uint32_t> gained;
  engine.start(start.data(), start.data() + start.size());
  engine.advance([&gained](std::uint32_t n) {
    gained.push_back(n);
    return false;
  });
  if (!engine.fired_any()) return X;
  for (std::uint32_t n : gained) X.emplace_back(p.names.name(n));
  for (std::uint32_t n = 0; n < p.names.size(); ++n)
    if (engine.always_gained(n)) X.emplace_back(p.names.name(n));
  racionalizal(X);
  return X;
}

bool Fuggorzo(const compact_problem& p) {
  preservation_test test(p);
  progress_line progress(p.dependency_count());
  for (std::uint32_t i = 0; i < p.dependency_count(); ++i) {
    progress.update(i);
    if (!test.preserves(i)) return false;
  }
  return true;
}

bool Fuggorzo(const decomposition& R, const dependency_list& F) {
  return Fuggorzo(make_compact(R, F));
}

bool Fuggorzo() {
  compact_problem p;
  read_problem(p);
  if (read_failed()) return false;
  return Fuggorzo(p);
}

preservation_test::preservation_test(const compact_problem& p)
    : p_(p),
      in_universe_(universe_of(p)),
      engine_(p.names, p.left, p.right, in_universe_),
      index_(p.schemas, p.names.size(), part_budget(p)),
      changed_(p.schema_count()) {
  const std::uint32_t n_names = p.names.size();
  mark_.assign(n_names, 0);
  in_visit_.assign(n_names, 0);
  wide_.assign(p.schema_count(), false);
  for (std::uint32_t s = 0; s < p.schema_count(); ++s)
    wide_[s] = p.schemas.length(s) >= kWide;
  find_empty_closure();
}

void preservation_test::find_empty_closure() {
  // The closure of the empty list is the same for every schema visited with
  // no name of Z: computed once, with the schemas it reaches.
  const std::uint32_t n_names = p_.names.size();
  in_empty_closure_.assign(n_names, 0);
  engine_.start(nullptr, nullptr);
  engine_.advance([](std::uint32_t) { return false; });
  for (std::uint32_t n = 0; n < n_names; ++n)
    in_empty_closure_[n] = engine_.in_result(n);
  for (std::uint32_t s = 0; s < p_.schema_count(); ++s)
    if (std::any_of(p_.schemas.first(s), p_.schemas.last(s),
                    [this](std::uint32_t n) { return in_empty_closure_[n]; }))
      empty_closure_schemas_.push_back(s);
}

bool preservation_test::preserves(std::uint32_t i) {
  // Schemas are taken in order from the current position, so that each
  // pass visits those that changed after it, and the next pass the others.
  const outcome start = start_dependency(i);
  if (start != outcome::open) {
    end_dependency();
    return start == outcome::preserved;
  }
  while (missing_ > 0) {
    std::uint32_t s = changed_.next(position_);
    if (s == kNone) s = changed_.next(0);
    if (s == kNone) break;
    changed_.erase(s);
    position_ = s + 1;
    visit_schema(s);
  }
  const bool preserved = missing_ == 0;
  end_dependency();
  return preserved;
}

preservation_test::outcome preservation_test::start_dependency(
    std::uint32_t i) {
  if (++dep_ > 0x3FFFFFFFu) {  // the stamps wrapped around: start afresh
    std::fill(mark_.begin(), mark_.end(), 0);
    dep_ = 1;
  }
  position_ = 0;
  missing_ = 0;
  z_.clear();
  for (const std::uint32_t* x = p_.left.first(i); x != p_.left.last(i); ++x)
    add_to_z(*x);
  // Z gains only names that some firing adds inside a schema: a wanted name
  // outside X that no right side names or that no schema holds is never
  // reached.
  bool reachable = true;
  for (const std::uint32_t* y = p_.right.first(i); y != p_.right.last(i); ++y) {
    if (in_z(*y) || wanted(*y)) continue;
    set_mark(*y, kWanted);
    ++missing_;
    if (!in_universe_[*y] || !engine_.derivable(*y)) reachable = false;
  }
  if (missing_ == 0) return outcome::preserved;
  if (!reachable && !keep_z_) return outcome::lost;
  if (settled_in_one_schema(i)) return outcome::preserved;
  for (std::uint32_t s : empty_closure_schemas_) changed_.insert(s);
  return outcome::open;
}

bool preservation_test::settled_in_one_schema(std::uint32_t i) {
  // When one schema holds Y and every universe name of i's key text, all of
  // them in X, the visit of that schema, which the first pass makes, finds
  // i ready at the start and fires it, and Y comes into Z.
  engine_.key_names(i, needed_);
  for (std::uint32_t n : needed_)
    if (!in_z(n)) return false;
  needed_.insert(needed_.end(), p_.right.first(i), p_.right.last(i));
  const slices& schemas_of = index_.schemas_of();
  std::uint32_t rarest = needed_.front();
  for (std::uint32_t n : needed_)
    if (schemas_of.length(n) < schemas_of.length(rarest)) rarest = n;
  for (const std::uint32_t* s = schemas_of.first(rarest);
       s != schemas_of.last(rarest); ++s)
    if (std::all_of(needed_.begin(), needed_.end(),
                    [&](std::uint32_t n) { return index_.holds(*s, n); }))
      return true;
  return false;
}

void preservation_test::visit_schema(std::uint32_t s) {
  // Z grows by the part inside s of the closure of Z & s: nothing when no
  // name of s outside Z can be gained or when a wide schema stays quiet, the
  // closure of the empty list's part when Z & s is empty, a part kept from
  // an earlier visit with the same names, or the closure itself, only as far
  // as the answer needs it.
  if (wide_[s] && still_quiet(s)) return;
  start_.clear();
  for (const std::uint32_t* n = p_.schemas.first(s); n != p_.schemas.last(s);
       ++n) {
    in_visit_[*n] = 1;
    if (in_z(*n)) start_.push_back(*n);
  }
  visit_marked_schema(s);
  for (const std::uint32_t* n = p_.schemas.first(s); n != p_.schemas.last(s);
       ++n)
    in_visit_[*n] = 0;
}

void preservation_test::visit_marked_schema(std::uint32_t s) {
  std::uint32_t sources = engine_.always_rank();
  drop_blocked_start_names();
  for (std::uint32_t n : start_) sources = std::min(sources, engine_.rank(n));
  // The names of s outside Z that the closure may gain.
  std::uint32_t open = 0, wanted_here = 0;
  for (const std::uint32_t* n = p_.schemas.first(s); n != p_.schemas.last(s);
       ++n) {
    const std::uint32_t g = engine_.gain_blocker(*n);
    if (in_z(*n) || !engine_.derivable(*n) ||
        (engine_.rank(*n) < sources && !engine_.always_gained(*n)) ||
        (g != kNone && !(in_z(g) && in_visit_[g])))
      continue;
    ++open;
    if (wanted(*n)) ++wanted_here;
  }
  if (open == 0) {
    if (wide_[s]) watch_quiet(s);
    return;
  }
  part_.clear();
  if (start_.empty()) {
    for (const std::uint32_t* n = p_.schemas.first(s); n != p_.schemas.last(s);
         ++n)
      if (in_empty_closure_[*n]) part_.push_back(*n);
  } else if (!index_.keeps_parts(s) || !index_.find_part(s, start_, part_)) {
    const bool quiet = closure_part(s, wanted_here == missing_, open);
    if (wide_[s] && quiet) quiet_[s] = {dep_, {}, true, true};
  }
  for (std::uint32_t n : part_) add_to_z(n);
}

bool preservation_test::same_closure_as_last() {
  // When closures are plain, the start names are within the last closure
  // (so far), and the names that began it are among them or come from what
  // they make ready at once, each start set lies within the other's
  // closure: the two closures are the same, and the last one is finished.
  // Tried for few names of few occurrences only.
  constexpr std::size_t kFew = 8, kFewOccurrences = 64;
  if (!engine_.plain() || generator_.empty() || generator_.size() > kFew ||
      start_.size() > kFew)
    return false;
  std::size_t reach = 0;
  for (std::uint32_t n : start_) {
    if (!engine_.in_result(n)) return false;
    reach += engine_.left_occurrences(n);
  }
  if (reach > kFewOccurrences) return false;
  auto in_start = [this](std::uint32_t m) { return in_visit_[m] && in_z(m); };
  reached_.clear();
  engine_.ready_yields(start_.data(), start_.data() + start_.size(), in_start,
                       [this](std::uint32_t y) { reached_.push_back(y); });
  for (std::uint32_t g : generator_)
    if (!in_start(g) &&
        std::find(reached_.begin(), reached_.end(), g) == reached_.end())
      return false;
  engine_.advance([](std::uint32_t) { return false; });
  generator_.assign(start_.begin(), start_.end());
  return true;
}

bool preservation_test::resumes_last_closure() const {
  return engine_.start_size() == start_.size() &&
         std::all_of(start_.begin(), start_.end(),
                     [this](std::uint32_t n) { return engine_.in_start(n); });
}

bool preservation_test::closure_part(std::uint32_t s, bool decisive,
                                     std::uint32_t open) {
  // The closure of the same names as the last one goes on where that one
  // stopped. It stops once it holds every name of s that can be gained, or,
  // when s holds every wanted name that Z lacks, once it holds those. A
  // whole part is kept for later visits. Returns whether the closure, begun
  // here and finished, gained only names outside s that no left side holds.
  if (same_closure_as_last()) {
    for (const std::uint32_t* n = p_.schemas.first(s); n != p_.schemas.last(s);
         ++n)
      if (!in_z(*n) && engine_.in_result(*n)) part_.push_back(*n);
    return false;
  }
  const bool begun_here = !resumes_last_closure();
  if (begun_here) {
    engine_.start(start_.data(), start_.data() + start_.size());
    generator_.assign(start_.begin(), start_.end());
  }
  bool gained_what_counts = false;
  const std::uint64_t work_before = engine_.work();
  std::uint32_t wanted_left = missing_;
  auto take = [&](std::uint32_t n) {
    part_.push_back(n);
    --open;
    if (wanted(n)) --wanted_left;
    return open == 0 || (decisive && wanted_left == 0);
  };
  bool stop = false;
  for (const std::uint32_t* n = p_.schemas.first(s); n != p_.schemas.last(s);
       ++n)
    if (!in_z(*n) && engine_.in_result(*n)) stop = take(*n) || stop;
  bool whole = open == 0 || engine_.complete();
  if (!whole && !stop) {
    whole = engine_.advance([&](std::uint32_t n) {
      if (in_visit_[n] || engine_.left_occurrences(n) != 0)
        gained_what_counts = true;
      return in_visit_[n] && take(n);
    });
    whole = whole || open == 0;
  }
  // A part that took little work costs less to find again than to keep.
  if (whole && engine_.work() - work_before >= kWorthKeeping)
    index_.keep_part(s, start_, part_);
  return begun_here && engine_.complete() && !gained_what_counts &&
         part_.empty();
}

void preservation_test::drop_blocked_start_names() {
  // A start name that is never gained without being one, whose blocker is
  // never gained, changes nothing but for being in the closure: it is left
  // out, so that closures and kept parts are shared by start sets that
  // differ only in such names.
  auto in_start = [&](std::uint32_t m) { return in_z(m) && in_visit_[m]; };
  auto only_as_start = [&](std::uint32_t m) {
    const std::uint32_t g = engine_.gain_blocker(m);
    return !engine_.derivable(m) || (g != kNone && !in_start(g));
  };
  std::size_t kept = 0;
  for (std::uint32_t n : start_) {
    const std::uint32_t b = engine_.blocker(n);
    const bool blocked =
        b != kNone && !in_start(b) && only_as_start(b) && only_as_start(n);
    if (!blocked) start_[kept++] = n;
  }
  start_.resize(kept);
}

void preservation_test::watch_quiet(std::uint32_t s) {
  // A wide schema that can gain nothing: at its second such visit in a
  // dependency its closure is worked out, and when that gains only names
  // outside it that no left side holds, its later visits are told by the
  // names since.
  quiet_schema& quiet = quiet_[s];
  if (quiet.dep != dep_) {
    quiet = {dep_, {}, false, false};
    return;
  }
  if (quiet.counted || resumes_last_closure()) return;
  quiet.counted = true;
  engine_.start(start_.data(), start_.data() + start_.size());
  generator_.assign(start_.begin(), start_.end());
  bool gained_what_counts = false;
  engine_.advance([&](std::uint32_t n) {
    if (engine_.left_occurrences(n) != 0 || in_visit_[n])
      gained_what_counts = true;
    return false;
  });
  if (gained_what_counts) return;
  quiet.since.clear();
  quiet.quiet = true;
}

bool preservation_test::still_quiet(std::uint32_t s) {
  // The last visit's closure gained only names outside s that no left side
  // holds: what fired at its start brought only those and start names, and
  // counted nothing down. The start names have grown only by `since`, so a
  // dependency that is ready now and was not holds one of them.
  auto quiet = quiet_.find(s);
  if (quiet == quiet_.end() || quiet->second.dep != dep_ ||
      !quiet->second.quiet)
    return false;
  auto in_start = [&](std::uint32_t m) {
    return in_z(m) && index_.holds(s, m);
  };
  auto counts = [&](std::uint32_t y) {
    return engine_.left_occurrences(y) != 0 || index_.holds(s, y);
  };
  for (std::uint32_t n : quiet->second.since) {
    if (engine_.gains_through(n, in_start, counts)) {
      quiet_.erase(quiet);
      return false;
    }
  }
  quiet->second.since.clear();
  return true;
}

void preservation_test::add_to_z(std::uint32_t n) {
  if (in_z(n)) return;
  set_mark(n, kInZ);
  if (keep_z_) z_.push_back(n);
  if (wanted(n)) --missing_;
  const slices& schemas_of = index_.schemas_of();
  for (const std::uint32_t* s = schemas_of.first(n); s != schemas_of.last(n);
       ++s) {
    changed_.insert(*s);
    if (!wide_[*s]) continue;
    auto quiet = quiet_.find(*s);
    if (quiet != quiet_.end() && quiet->second.dep == dep_)
      quiet->second.since.push_back(n);
  }
}

void preservation_test::end_dependency() {
  for (std::uint32_t s = changed_.next(0); s != kNone; s = changed_.next(s))
    changed_.erase(s);
}
