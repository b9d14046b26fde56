// The schemas of a problem seen from its names, and the parts of closures
// already found inside each schema.
#ifndef MORKATEL_SCHEMA_INDEX_H_
#define MORKATEL_SCHEMA_INDEX_H_

#include <cstdint>
#include <vector>

#include "interning.h"

class schema_index {
 public:
  // schemas: per schema, its distinct names; name_count: one more than the
  // largest id. The parts kept take at most about `budget` ids; past that
  // the oldest are forgotten. schemas must outlive the index.
  schema_index(const slices& schemas, std::uint32_t name_count,
               std::size_t budget);

  // Per name: the schemas that hold it, ascending.
  const slices& schemas_of() const { return schemas_of_; }
  // Whether schema s holds name n.
  bool holds(std::uint32_t s, std::uint32_t n) const;

  // Whether some part is kept for schema s.
  bool keeps_parts(std::uint32_t s) const { return has_parts_[s]; }
  // The part inside schema s of the closure of T (s's names in Z, in the
  // schema's order), if kept: copies it to part and returns true.
  bool find_part(std::uint32_t s, const std::vector<std::uint32_t>& T,
                 std::vector<std::uint32_t>& part) const;
  // Keeps the whole part inside schema s of the closure of T.
  void keep_part(std::uint32_t s, const std::vector<std::uint32_t>& T,
                 const std::vector<std::uint32_t>& part);

 private:
  std::uint32_t find_entry(std::uint32_t s,
                           const std::vector<std::uint32_t>& T) const;

  slices schemas_of_;
  std::size_t budget_;
  std::vector<bool> has_parts_;
  // Kept parts, one entry each: schema, |T|, |part|, T..., part...
  std::vector<std::uint32_t> entries_;
  tagged_id_table table_;  // entry offsets by schema and T
};

#endif  // MORKATEL_SCHEMA_INDEX_H_
