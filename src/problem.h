// A problem held once, compactly: the names interned, the schemas and the
// dependency sides as slices of name ids.
#ifndef MORKATEL_PROBLEM_H_
#define MORKATEL_PROBLEM_H_

#include <cstdint>
#include <string_view>

#include "attribute_list.h"
#include "interning.h"

struct compact_problem {
  name_table names;
  // Per schema, in input order: its distinct names, in the order of their
  // first occurrence (a schema's repeats change no closure).
  slices schemas;
  // Per dependency, in input order: its left and right sides as read,
  // order and repeats kept (they count in the closure).
  slices left, right;

  std::uint32_t schema_count() const { return schemas.size(); }
  std::uint32_t dependency_count() const { return left.size(); }
};

// Appends the schema that a schema token gives, split as elemre_bont
// splits it.
void add_schema(compact_problem& p, std::string_view token);

// Appends the dependency that a dependency token gives, split as
// szetvalaszt splits it.
void add_dependency(compact_problem& p, std::string_view token);

// The problem of lists as kinyer fills them, names interned in order of
// first occurrence: schemas first, then the dependencies.
compact_problem make_compact(const decomposition& R, const dependency_list& F);

#endif  // MORKATEL_PROBLEM_H_
