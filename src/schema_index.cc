#include "schema_index.h"

#include <algorithm>

schema_index::schema_index(const slices& schemas, std::uint32_t name_count,
                           std::size_t budget)
    : schemas_of_(invert(schemas, name_count)),
      budget_(budget),
      has_parts_(schemas.size(), false) {}

bool schema_index::holds(std::uint32_t s, std::uint32_t n) const {
  return std::binary_search(schemas_of_.first(n), schemas_of_.last(n), s);
}

std::uint32_t schema_index::find_entry(
    std::uint32_t s, const std::vector<std::uint32_t>& T) const {
  const std::uint64_t hash = keyed_hash(T.data(), T.data() + T.size(), s);
  return table_.find(hash, [&](std::uint32_t at) {
    const std::uint32_t* e = entries_.data() + at;
    return e[0] == s && e[1] == T.size() &&
           std::equal(T.begin(), T.end(), e + 3);
  });
}

bool schema_index::find_part(std::uint32_t s,
                             const std::vector<std::uint32_t>& T,
                             std::vector<std::uint32_t>& part) const {
  const std::uint32_t at = find_entry(s, T);
  if (at == kNone) return false;
  const std::uint32_t* e = entries_.data() + at;
  part.assign(e + 3 + e[1], e + 3 + e[1] + e[2]);
  return true;
}

void schema_index::keep_part(std::uint32_t s,
                             const std::vector<std::uint32_t>& T,
                             const std::vector<std::uint32_t>& part) {
  const std::size_t size = 3 + T.size() + part.size();
  if (size > budget_) return;
  if (entries_.size() + size > budget_) {
    std::vector<std::uint32_t>().swap(entries_);
    table_.clear();
    has_parts_.assign(has_parts_.size(), false);
  }
  if (entries_.capacity() == 0) entries_.reserve(budget_);
  if (find_entry(s, T) != kNone) return;
  const std::uint32_t at = static_cast<std::uint32_t>(entries_.size());
  has_parts_[s] = true;
  entries_.push_back(s);
  entries_.push_back(static_cast<std::uint32_t>(T.size()));
  entries_.push_back(static_cast<std::uint32_t>(part.size()));
  entries_.insert(entries_.end(), T.begin(), T.end());
  entries_.insert(entries_.end(), part.begin(), part.end());
  table_.add(keyed_hash(T.data(), T.data() + T.size(), s), at,
             [this](std::uint32_t other) {
               const std::uint32_t* e = entries_.data() + other;
               return keyed_hash(e + 3, e + 3 + e[1], e[0]);
             });
}
