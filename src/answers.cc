#include "answers.h"

#include <algorithm>
#include <string>
#include <vector>

#include "dependency.h"
#include "lossless.h"
#include "platform.h"
#include "reader.h"

namespace {

void write_line(const std::string& line) { write_transcript("\n" + line); }

// "{A,B}": the distinct names of ids in byte order, joined by commas.
std::string name_set(const name_table& names,
                     const std::vector<std::uint32_t>& rank,
                     std::vector<std::uint32_t> ids) {
  std::sort(ids.begin(), ids.end(), [&rank](std::uint32_t a, std::uint32_t b) {
    return rank[a] < rank[b];
  });
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  std::string text = "{";
  for (std::size_t k = 0; k < ids.size(); ++k) {
    if (k > 0) text += ',';
    text += names.name(ids[k]);
  }
  return text + "}";
}

// Writes the lines of the lost dependencies as they are found, the verdict
// before the first.
class lost_dependency_writer {
 public:
  explicit lost_dependency_writer(const compact_problem& p)
      : p_(p), in_z_(p.names.size(), 0) {}

  void write(std::uint32_t i, const std::vector<std::uint32_t>& z) {
    if (rank_.empty()) {
      rank_ = byte_order_ranks(p_.names);
      write_verdict(false);
      write_line("");
    }
    for (std::uint32_t n : z) in_z_[n] = 1;
    std::vector<std::uint32_t> missing;
    for (const std::uint32_t* y = p_.right.first(i); y != p_.right.last(i); ++y)
      if (!in_z_[*y]) missing.push_back(*y);
    for (std::uint32_t n : z) in_z_[n] = 0;
    write_line("Elveszett: " + dependency_token(p_, i) +
               " (Z = " + name_set(p_.names, rank_, z) +
               "; hianyzik: " + name_set(p_.names, rank_, missing) + ")");
  }

 private:
  const compact_problem& p_;
  std::vector<char> in_z_;
  std::vector<std::uint32_t> rank_;
};

// Tests every dependency, writing the verdict and the lost ones.
void explain_lost(const compact_problem& p) {
  preservation_test test(p);
  test.keep_z(true);
  lost_dependency_writer writer(p);
  bool preserved = true;
  {
    progress_line progress(p.dependency_count());
    for (std::uint32_t i = 0; i < p.dependency_count(); ++i) {
      progress.update(i);
      if (test.preserves(i)) continue;
      preserved = false;
      progress.hide();
      writer.write(i, test.z());
    }
  }
  if (preserved) write_verdict(true);
}

}  // namespace

void write_verdict(bool preserved) {
  write_line(preserved ? "Fuggosegorzo" : "Nem orzi meg");
}

void write_answers(const compact_problem& p, answer_options o) {
  if (o.explain) {
    explain_lost(p);
  } else {
    progress_line progress(p.dependency_count());
    const bool preserved =
        Fuggorzo(p, decision_options{},
                 [&progress](std::uint32_t i) { progress.update(i); });
    progress.hide();
    write_verdict(preserved);
  }
  if (!o.lossless) return;
  lossless_test chase(p);
  const bool lossless = chase.decide(o.explain);
  write_line("");
  write_line(lossless ? "Vesztesegmentes" : "Nem vesztesegmentes");
  if (lossless || !o.explain) return;
  write_line("");
  chase.write_tableau(write_line);
}
