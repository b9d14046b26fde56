#include "grouping.h"

#include <cassert>

namespace {

// The counting sort of both: visit(emit) calls emit(item, key) for every
// pair, items in increasing order; it is called twice, to count and to place.
template <class Visit>
slices counting_sort(std::uint32_t key_count, std::size_t pairs, Visit visit) {
  slices out;
  out.begin.assign(std::size_t{key_count} + 1, 0);
  visit([&](std::uint32_t, std::uint32_t key) {
    assert(key < key_count);
    ++out.begin[key + 1];
  });
  for (std::uint32_t k = 0; k < key_count; ++k)
    out.begin[k + 1] += out.begin[k];
  out.items.resize(pairs);
  std::vector<std::uint32_t> next(out.begin.begin(), out.begin.end() - 1);
  visit([&](std::uint32_t item, std::uint32_t key) {
    out.items[next[key]++] = item;
  });
  return out;
}

}  // namespace

slices group_by(const std::vector<std::uint32_t>& key_of,
                std::uint32_t key_count) {
  std::size_t pairs = 0;
  for (std::uint32_t key : key_of) pairs += key != kNone;
  return counting_sort(key_count, pairs, [&](auto&& emit) {
    for (std::uint32_t i = 0; i < key_of.size(); ++i)
      if (key_of[i] != kNone) emit(i, key_of[i]);
  });
}

slices invert(const slices& s, std::uint32_t id_count) {
  return counting_sort(id_count, s.items.size(), [&](auto&& emit) {
    for (std::uint32_t i = 0; i < s.size(); ++i)
      for (const std::uint32_t* id = s.first(i); id != s.last(i); ++id)
        emit(i, *id);
  });
}
