#include "problem.h"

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
