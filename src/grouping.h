// Grouping by a counting sort: items numbered densely, each with a key
// below a known count, gathered key by key in one pass over the items and
// one over the keys.
#ifndef MORKATEL_GROUPING_H_
#define MORKATEL_GROUPING_H_

#include <cstdint>
#include <vector>

#include "interning.h"

// Slice k of the result holds, ascending, the items i with key_of[i] == k;
// items whose key is kNone are left out. REQUIRES: every other key is below
// key_count.
slices group_by(const std::vector<std::uint32_t>& key_of,
                std::uint32_t key_count);

// For each id below id_count, the slices of s that hold it, ascending, once
// per occurrence. REQUIRES: every id of s is below id_count.
slices invert(const slices& s, std::uint32_t id_count);

#endif  // MORKATEL_GROUPING_H_
