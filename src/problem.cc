#include "problem.h"

#include <algorithm>
#include <cassert>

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
  p.odd_dependencies.keep(i, token);
}

// The token that the names of schema s spell: joined by commas.
std::string spelled_schema(const compact_problem& p, std::uint32_t s) {
  std::string token;
  for (const std::uint32_t* n = p.schemas.first(s); n != p.schemas.last(s);
       ++n) {
    if (n != p.schemas.first(s)) token += ',';
    token += p.names.name(*n);
  }
  return token;
}

}  // namespace

void odd_tokens::keep(std::uint32_t i, std::string_view token) {
  assert(index.empty() || index.back() < i);
  index.push_back(i);
  bytes.append(token);
  end.push_back(bytes.size());
}

bool odd_tokens::find(std::uint32_t i, std::string& token) const {
  auto odd = std::lower_bound(index.begin(), index.end(), i);
  if (odd == index.end() || *odd != i) return false;
  const std::size_t k = odd - index.begin();
  const std::uint64_t begin = k == 0 ? 0 : end[k - 1];
  token = bytes.substr(begin, end[k] - begin);
  return true;
}

void add_schema(compact_problem& p, std::string_view token) {
  scan_schema(token, [&p](std::string_view name) { add_schema_name(p, name); });
  p.schemas.close_slice();
  if (!p.keep_schema_tokens) return;
  const std::uint32_t s = p.schema_count() - 1;
  if (spelled_schema(p, s) == token) return;
  p.odd_schemas.keep(s, token);
}

std::string schema_token(const compact_problem& p, std::uint32_t s) {
  std::string token;
  if (p.odd_schemas.find(s, token)) return token;
  return spelled_schema(p, s);
}

void add_dependency(compact_problem& p, std::string_view token) {
  scan_dependency(
      token, [&p](std::string_view name) { p.left.push(p.names.intern(name)); },
      [&p](std::string_view name) { p.right.push(p.names.intern(name)); });
  close_dependency(p);
  if (p.keep_tokens) keep_odd_token(p, token);
}

std::string dependency_token(const compact_problem& p, std::uint32_t i) {
  std::string token;
  if (p.odd_dependencies.find(i, token)) return token;
  return spelled_token(p, i);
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
