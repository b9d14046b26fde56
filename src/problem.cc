#include "problem.h"

#include <algorithm>

#include "token_scan.h"

namespace {

// Appends name to the open schema unless the schema holds it already.
void add_schema_name(compact_problem& p, std::string_view name) {
  const std::uint32_t id = p.names.intern(name);
  const std::uint32_t stamp = p.schemas.size() + 1;
  if (id >= p.held_by.size()) p.held_by.resize(id + std::size_t{1}, 0);
  if (p.held_by[id] == stamp) return;
  p.held_by[id] = stamp;
  p.schemas.push(id);
}

void close_dependency(compact_problem& p) {
  if (!p.held_by.empty()) std::vector<std::uint32_t>().swap(p.held_by);
  p.left.close_slice();
  p.right.close_slice();
}

// The token that the sides of dependency i spell: the names of each side
// joined by commas, "->" between the sides.
std::string spelled_token(const compact_problem& p, std::uint32_t i) {
  std::string token;
  auto join = [&](const slices& side) {
    for (const std::uint32_t* n = side.first(i); n != side.last(i); ++n) {
      if (n != side.first(i)) token += ',';
      token += p.names.name(*n);
    }
  };
  join(p.left);
  token += "->";
  join(p.right);
  return token;
}

// Keeps the token of the dependency just closed when its sides do not
// spell it.
void keep_odd_token(compact_problem& p, std::string_view token) {
  const std::uint32_t i = p.dependency_count() - 1;
  if (spelled_token(p, i) == token) return;
  p.odd_token_index.push_back(i);
  p.odd_token_bytes.append(token);
  p.odd_token_end.push_back(p.odd_token_bytes.size());
}

}  // namespace

void add_schema(compact_problem& p, std::string_view token) {
  scan_schema(token, [&p](std::string_view name) { add_schema_name(p, name); });
  p.schemas.close_slice();
}

void add_dependency(compact_problem& p, std::string_view token) {
  scan_dependency(
      token, [&p](std::string_view name) { p.left.push(p.names.intern(name)); },
      [&p](std::string_view name) { p.right.push(p.names.intern(name)); });
  close_dependency(p);
  if (p.keep_tokens) keep_odd_token(p, token);
}

std::string dependency_token(const compact_problem& p, std::uint32_t i) {
  auto odd =
      std::lower_bound(p.odd_token_index.begin(), p.odd_token_index.end(), i);
  if (odd == p.odd_token_index.end() || *odd != i) return spelled_token(p, i);
  const std::size_t k = odd - p.odd_token_index.begin();
  const std::uint64_t begin = k == 0 ? 0 : p.odd_token_end[k - 1];
  return p.odd_token_bytes.substr(begin, p.odd_token_end[k] - begin);
}

compact_problem make_compact(const decomposition& R, const dependency_list& F) {
  compact_problem p;
  for (const attribute_list& schema : R) {
    for (const std::string& name : schema) add_schema_name(p, name);
    p.schemas.close_slice();
  }
  for (const fuggoseg& d : F) {
    for (const std::string& name : d.X) p.left.push(p.names.intern(name));
    for (const std::string& name : d.Y) p.right.push(p.names.intern(name));
    close_dependency(p);
  }
  return p;
}
