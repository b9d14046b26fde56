// TEMPORARY stand-in until the compact reader lands.
#include "problem.h"
#include "reader.h"

void add_schema(compact_problem& p, std::string_view token) {
  attribute_list l;
  std::string t(token);
  elemre_bont(l, t);
  std::vector<char> seen;
  std::vector<std::uint32_t> ids;
  for (auto& n : l) {
    auto id = p.names.intern(n);
    bool dup = false;
    for (auto x : ids)
      if (x == id) dup = true;
    if (!dup) ids.push_back(id);
  }
  for (auto id : ids) p.schemas.push(id);
  p.schemas.close_slice();
}
void add_dependency(compact_problem& p, std::string_view token) {
  attribute_list l, r;
  szetvalaszt(std::string(token), l, r);
  for (auto& n : l) p.left.push(p.names.intern(n));
  p.left.close_slice();
  for (auto& n : r) p.right.push(p.names.intern(n));
  p.right.close_slice();
}
compact_problem make_compact(const decomposition& R, const dependency_list& F) {
  compact_problem p;
  for (auto& s : R) {
    std::vector<std::uint32_t> ids;
    for (auto& n : s) {
      auto id = p.names.intern(n);
      bool dup = false;
      for (auto x : ids)
        if (x == id) dup = true;
      if (!dup) ids.push_back(id);
    }
    for (auto id : ids) p.schemas.push(id);
    p.schemas.close_slice();
  }
  for (auto& d : F) {
    for (auto& n : d.X) p.left.push(p.names.intern(n));
    p.left.close_slice();
    for (auto& n : d.Y) p.right.push(p.names.intern(n));
    p.right.close_slice();
  }
  return p;
}
void read_problem(compact_problem& p) {
  decomposition R;
  dependency_list F;
  kinyer(R, F);
  p = make_compact(R, F);
}
