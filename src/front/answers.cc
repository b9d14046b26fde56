#include "answers.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "candidate_keys.h"
#include "closure_steps.h"
#include "dependency.h"
#include "json_writer.h"
#include "list_closure.h"
#include "lossless.h"
#include "minimal_cover.h"
#include "normal_forms.h"
#include "platform.h"
#include "projection.h"
#include "reader.h"
#include "repair.h"
#include "schema_holders.h"
#include "synthesis.h"

namespace {

void write_line(const std::string& line) { write_transcript("\n" + line); }

// The distinct names of ids in byte order.
std::vector<std::uint32_t> in_byte_order(const std::vector<std::uint32_t>& rank,
                                         std::vector<std::uint32_t> ids) {
  std::sort(ids.begin(), ids.end(), [&rank](std::uint32_t a, std::uint32_t b) {
    return rank[a] < rank[b];
  });
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// "{A,B}": the distinct names of ids in byte order, joined by commas.
std::string name_set(const name_table& names,
                     const std::vector<std::uint32_t>& rank,
                     std::vector<std::uint32_t> ids) {
  ids = in_byte_order(rank, std::move(ids));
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
  lost_dependency_writer(const compact_problem& p, answer_record* record)
      : p_(p), record_(record), in_z_(p.names.size(), 0) {}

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
    if (record_ != nullptr)
      record_->lost.push_back(
          {i, in_byte_order(rank_, z), in_byte_order(rank_, missing)});
    write_line("Elveszett: " + dependency_token(p_, i) +
               " (Z = " + name_set(p_.names, rank_, z) +
               "; hianyzik: " + name_set(p_.names, rank_, missing) + ")");
  }

 private:
  const compact_problem& p_;
  answer_record* const record_;
  std::vector<char> in_z_;
  std::vector<std::uint32_t> rank_;
};

// Tests every dependency, writing the verdict and the lost ones; returns
// the verdict.
bool explain_lost(const compact_problem& p, answer_record* record) {
  lost_dependency_writer writer(p, record);
  std::unique_ptr<progress_line> progress;  // one for each pass
  const bool preserved = find_lost(
      p, decision_options{},
      [&](std::uint32_t i, const std::vector<std::uint32_t>& z) {
        progress->hide();
        writer.write(i, z);
      },
      [&](std::uint32_t k, std::uint32_t length) {
        if (k == 0) {
          progress.reset();
          progress = std::make_unique<progress_line>(length);
        }
        progress->update(k);
      });
  if (preserved) write_verdict(true);
  return preserved;
}

// Names joined by commas, as given.
std::string joined(const name_table& names,
                   const std::vector<std::uint32_t>& ids) {
  std::string text;
  for (std::size_t k = 0; k < ids.size(); ++k) {
    if (k > 0) text += ',';
    text += names.name(ids[k]);
  }
  return text;
}

// The names of a set of local numbers of a probe's set, joined by commas.
std::string joined(const name_table& names, const closure_probe& probe,
                   const std::vector<std::uint32_t>& locals) {
  std::vector<std::uint32_t> ids;
  for (std::uint32_t i : locals) ids.push_back(probe.name(i));
  return joined(names, ids);
}

std::string key_list(const name_table& names, const closure_probe& probe,
                     const std::vector<std::vector<std::uint32_t>>& keys) {
  std::string text;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (k > 0) text += ", ";
    text += "{" + joined(names, probe, keys[k]) + "}";
  }
  return text;
}

const char* form_name(normal_form form) {
  switch (form) {
    case normal_form::first:
      return "1NF";
    case normal_form::second:
      return "2NF";
    case normal_form::third:
      return "3NF";
    case normal_form::boyce_codd:
      break;
  }
  return "BCNF";
}

// The budget of one line: none when the universe has at most kExactNames
// names and the list at most kExactDependencies, so that such a problem is
// always answered.
work_budget line_budget(std::size_t universe_size,
                        std::size_t dependency_count) {
  if (universe_size <= kExactNames && dependency_count <= kExactDependencies)
    return work_budget();
  return work_budget(kLineWork, kLineHold);
}

// The names of local numbers of the probe's set.
std::vector<std::uint32_t> names_of(const closure_probe& probe,
                                    const std::vector<std::uint32_t>& locals) {
  std::vector<std::uint32_t> ids;
  for (std::uint32_t i : locals) ids.push_back(probe.name(i));
  return ids;
}

std::vector<std::vector<std::uint32_t>> names_of(
    const closure_probe& probe,
    const std::vector<std::vector<std::uint32_t>>& keys) {
  std::vector<std::vector<std::uint32_t>> ids;
  for (const std::vector<std::uint32_t>& key : keys)
    ids.push_back(names_of(probe, key));
  return ids;
}

// The keys of the universe, sorted by bytes, on one line.
void write_universe_keys(const compact_problem& p, const list_closure& c,
                         closure_probe& probe,
                         const std::vector<std::uint32_t>& universe,
                         answer_record* record) {
  key_finder finder(c);
  work_budget budget = line_budget(universe.size(), p.dependency_count());
  probe.set_target(universe.data(), universe.data() + universe.size(), budget);
  std::vector<std::vector<std::uint32_t>> keys;
  const bool found = finder.find(probe, keys);
  if (found)
    write_line("Kulcsok: " + key_list(p.names, probe, keys));
  else
    write_line("Kulcsok: a kereses tul nagy");
  if (record != nullptr) {
    record->keys_found = found;
    if (found) record->keys = names_of(probe, keys);
  }
}

// The line of one schema: its keys and normal form, with the dependency
// that keeps it from the next form; or that the search was too large.
void write_schema_form(const compact_problem& p, const closure_probe& probe,
                       const std::string& token, const schema_answer& answer,
                       bool done, answer_record* record) {
  answer_record::schema_answer* kept = nullptr;
  if (record != nullptr) {
    record->schemas.emplace_back();
    kept = &record->schemas.back();
    kept->found = done;
  }
  if (!done) {
    write_line("Sema: " + token + ": a kereses tul nagy");
    return;
  }
  if (kept != nullptr) {
    kept->keys = names_of(probe, answer.keys);
    kept->form = form_name(answer.form);
  }
  std::string line = "Sema: " + token +
                     " (kulcsok: " + key_list(p.names, probe, answer.keys) +
                     "): " + form_name(answer.form);
  if (answer.form != normal_form::boyce_codd) {
    const normal_form higher =
        static_cast<normal_form>(static_cast<int>(answer.form) + 1);
    line += std::string(" (nem ") + form_name(higher) + ": " +
            joined(p.names, probe, answer.witness_left) + "->" +
            std::string(p.names.name(probe.name(answer.witness_right))) + ")";
    if (kept != nullptr) {
      kept->higher = form_name(higher);
      kept->witness_left = names_of(probe, answer.witness_left);
      kept->witness_right = probe.name(answer.witness_right);
    }
  }
  write_line(line);
}

void write_normal_forms(const compact_problem& p, const list_closure& c,
                        answer_record* record) {
  const std::vector<std::uint32_t> rank = byte_order_ranks(p.names);
  auto by_bytes = [&rank](std::vector<std::uint32_t>& ids) {
    std::sort(ids.begin(), ids.end(),
              [&rank](std::uint32_t a, std::uint32_t b) {
                return rank[a] < rank[b];
              });
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  };
  std::vector<std::uint32_t> universe = p.schemas.items;
  by_bytes(universe);
  closure_probe probe(c);
  write_line("");
  write_universe_keys(p, c, probe, universe, record);
  normal_form_finder finder(c);
  schema_answer answer;
  std::vector<std::uint32_t> names;
  progress_line progress(p.schema_count());
  for (std::uint32_t s = 0; s < p.schema_count(); ++s) {
    progress.update(s);
    names.assign(p.schemas.first(s), p.schemas.last(s));
    by_bytes(names);
    work_budget budget = line_budget(universe.size(), p.dependency_count());
    probe.set_target(names.data(), names.data() + names.size(), budget);
    const std::string token = schema_token(p, s);
    const bool done = finder.find(probe, answer);
    progress.hide();
    write_schema_form(p, probe, token, answer, done, record);
  }
}

// "A,B->C,D".
std::string cover_token(const name_table& names, const cover_dependency& d) {
  return joined(names, d.left) + "->" + joined(names, d.right);
}

std::vector<answer_record::dependency_names> cover_record(
    const std::vector<cover_dependency>& cover) {
  std::vector<answer_record::dependency_names> kept;
  for (const cover_dependency& d : cover) kept.push_back({d.left, d.right});
  return kept;
}

// The cover as its problem: the schemas of p and the cover's dependencies
// split into their right names, and the closure of the list over them.
struct cover_facts {
  cover_facts(const compact_problem& p, const list_closure& c) {
    {
      progress_line progress(3 * p.right.items.size());
      cover = minimal_cover(
          c, [&progress](std::uint32_t k) { progress.update(k); });
    }
    problem = cover_problem(p, cover, runs);
    closure = std::make_unique<list_closure>(problem);
  }
  std::vector<cover_dependency> cover;
  compact_problem problem;
  std::vector<std::uint32_t> runs;  // where each cover dependency begins
  std::unique_ptr<list_closure> closure;
};

// The lost dependencies of the cover against the schemas so far, grouped
// by left side, each group a schema; none inside another; the key where
// still needed; then the given schemas inside an added one.
void write_repair(const compact_problem& p, const cover_facts& f,
                  answer_record* record) {
  decomposition_repair repair(*f.closure);
  write_line("");
  std::vector<std::vector<std::uint32_t>> mended;
  {
    progress_line progress(f.problem.dependency_count());
    mended = repair.mend_runs(
        f.runs, [&progress](std::uint32_t k) { progress.update(k); });
  }
  std::vector<schema_names> added;
  for (std::uint32_t k = 0; k < mended.size(); ++k)
    added.push_back(repair.added(k));
  const std::vector<bool> inside = inside_another(added, p.names.size());
  bool any = false;
  for (std::uint32_t k = 0; k < mended.size(); ++k) {
    if (inside[k]) continue;
    cover_dependency d;
    d.left.assign(f.problem.left.first(mended[k].front()),
                  f.problem.left.last(mended[k].front()));
    for (std::uint32_t i : mended[k])
      d.right.push_back(*f.problem.right.first(i));
    write_line("Hozzaadando: " + joined(p.names, added[k]) + " (" +
               cover_token(p.names, d) + ")");
    if (record != nullptr)
      record->add.push_back({added[k], false, {d.left, d.right}});
    any = true;
  }
  std::vector<std::uint32_t> key;
  if (!repair.lossless(key)) {
    write_line("Hozzaadando: " + joined(p.names, key) + " (kulcs)");
    if (record != nullptr) record->add.push_back({key, true, {}});
    added.push_back(key);
    any = true;
  }
  if (!any) {
    write_line("Nincs mit hozzaadni");
    return;
  }
  slices added_slices;
  for (const schema_names& a : added) {
    added_slices.items.insert(added_slices.items.end(), a.begin(), a.end());
    added_slices.close_slice();
  }
  const schema_holders holders(added_slices, p.names.size());
  std::uint64_t work = 0;
  for (std::uint32_t s = 0; s < p.schema_count(); ++s) {
    if (!holders.some_holds_all(p.schemas.first(s), p.schemas.last(s), work))
      continue;
    write_line("Feleslegesse valt: " + schema_token(p, s));
    if (record != nullptr) record->redundant.push_back(s);
  }
}

void write_cover(const compact_problem& p, const cover_facts& f,
                 answer_record* record) {
  write_line("");
  if (f.cover.empty()) write_line("Fedes: -");
  for (const cover_dependency& d : f.cover)
    write_line("Fedes: " + cover_token(p.names, d));
  if (record != nullptr) record->cover = cover_record(f.cover);
}

// Dependencies joined by "; ", or "-" when there is none.
std::string cover_list(const name_table& names,
                       const std::vector<cover_dependency>& cover,
                       const char* between) {
  if (cover.empty()) return "-";
  std::string text;
  for (std::size_t k = 0; k < cover.size(); ++k) {
    if (k > 0) text += between;
    text += cover_token(names, cover[k]);
  }
  return text;
}

void write_projections(const compact_problem& p, const cover_facts& f,
                       answer_record* record) {
  const std::vector<std::uint32_t> rank = byte_order_ranks(p.names);
  closure_probe probe(*f.closure);
  projector projections;
  std::vector<cover_dependency> cover;
  std::vector<std::uint32_t> names;
  const std::size_t universe = universe_size(p);
  write_line("");
  progress_line progress(p.schema_count());
  for (std::uint32_t s = 0; s < p.schema_count(); ++s) {
    progress.update(s);
    names = in_byte_order(rank, std::vector<std::uint32_t>(p.schemas.first(s),
                                                           p.schemas.last(s)));
    work_budget budget = line_budget(universe, p.dependency_count());
    probe.set_target(names.data(), names.data() + names.size(), budget);
    const bool found = projections.project(probe, cover);
    progress.hide();
    const std::string token = schema_token(p, s);
    if (found)
      write_line("Vetulet: " + token + ": " + cover_list(p.names, cover, "; "));
    else
      write_line("Vetulet: " + token + ": a kereses tul nagy");
    if (record != nullptr)
      record->projections.push_back({found, cover_record(cover)});
  }
}

// Schema tokens joined by spaces, as the schemas of an input file.
std::string schema_list(const name_table& names,
                        const std::vector<schema_names>& schemas) {
  std::string text;
  for (std::size_t k = 0; k < schemas.size(); ++k) {
    if (k > 0) text += ' ';
    text += joined(names, schemas[k]);
  }
  return text;
}

void write_synthesis(const compact_problem& p, const cover_facts& f,
                     answer_record* record) {
  const schema_names universe = whole_universe(p);
  const std::size_t size = universe_size(p);
  write_line("");
  {
    work_budget budget = line_budget(size, p.dependency_count());
    const std::vector<schema_names> design =
        synthesis_3nf(*f.closure, f.cover, universe, budget);
    write_line("3NF: " + schema_list(p.names, design));
    if (record != nullptr) record->third_normal_form = design;
  }
  work_budget budget = line_budget(size, p.dependency_count());
  std::vector<schema_names> design;
  if (!split_bcnf(*f.closure, f.cover, universe, budget, design)) {
    write_line("BCNF: a kereses tul nagy");
    return;
  }
  write_line("BCNF: " + schema_list(p.names, design));
  const std::vector<cover_dependency> lost = lost_parts(p, design, f.cover);
  write_line("BCNF elveszett: " + cover_list(p.names, lost, " "));
  if (record != nullptr) {
    record->boyce_codd_found = true;
    record->boyce_codd = design;
    record->boyce_codd_lost = cover_record(lost);
  }
}

// How wide text shows: its characters when it is UTF-8, else its bytes.
std::size_t shown_width(std::string_view text) {
  if (!valid_utf8(text)) return text.size();
  std::size_t width = 0;
  for (char c : text) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return width;
}

// The final tableau: with tabs, its fields between tabs; else each row
// after the schema it stands for, every column padded to its widest entry
// (a name, or the widest symbol a row can hold, "b" and the last row's
// number), so that the columns line up for any name.
void write_tableau(const compact_problem& p, lossless_test& chase, bool tabs,
                   answer_record* record) {
  const std::size_t symbol_width = 1 + std::to_string(p.schema_count()).size();
  std::size_t label_width = 0;
  std::vector<std::string> labels;
  if (!tabs) {
    for (std::uint32_t s = 0; s < p.schema_count(); ++s) {
      labels.push_back(schema_token(p, s));
      label_width = std::max(label_width, shown_width(labels.back()));
    }
  }
  std::vector<std::size_t> widths;
  std::uint32_t row = 0;
  bool header = true;
  std::string text;
  chase.for_each_tableau_line([&](const std::vector<std::string>& cells) {
    if (header) {
      for (const std::string& name : cells)
        widths.push_back(std::max(shown_width(name), symbol_width));
      if (record != nullptr) record->tableau_columns = cells;
    } else if (record != nullptr) {
      record->tableau.push_back(cells);
    }
    text.clear();
    if (tabs) {
      for (std::size_t k = 0; k < cells.size(); ++k) {
        if (k > 0) text += '\t';
        text += cells[k];
      }
    } else {
      const std::string& label = header ? std::string() : labels[row];
      text += label;
      text.append(label_width - shown_width(label), ' ');
      for (std::size_t k = 0; k < cells.size(); ++k) {
        text += ' ';
        text += cells[k];
        if (k + 1 < cells.size())
          text.append(widths[k] - shown_width(cells[k]), ' ');
      }
    }
    write_line(text);
    if (!header) ++row;
    header = false;
  });
}

// "{A,B}": names in byte order, each once.
std::string braced(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::string text = "{";
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (k > 0) text += ',';
    text += names[k];
  }
  return text + "}";
}

// The closure of each set asked, with its steps; the names that the
// problem does not hold are in their own closures only.
void write_closures(const compact_problem& p,
                    const std::vector<std::vector<std::string>>& sets,
                    answer_record* record) {
  const closure_stepper stepper(p);
  const std::vector<std::uint32_t> rank = byte_order_ranks(p.names);
  std::vector<closure_stepper::step> steps;
  for (const std::vector<std::string>& set : sets) {
    std::vector<std::uint32_t> start;
    std::vector<std::string> outside;
    for (const std::string& name : set) {
      const std::uint32_t id = p.names.find(name);
      if (id == kNone)
        outside.push_back(name);
      else
        start.push_back(id);
    }
    std::vector<std::string> closure = outside;
    for (std::uint32_t n : stepper.closure(start, steps))
      closure.emplace_back(p.names.name(n));
    write_line("");
    write_line("Lezaras: " + braced(set) + "+ = " + braced(closure));
    answer_record::closure_answer* kept = nullptr;
    if (record != nullptr) {
      record->closures.emplace_back();
      kept = &record->closures.back();
      kept->set = set;
      std::sort(kept->set.begin(), kept->set.end());
      kept->set.erase(std::unique(kept->set.begin(), kept->set.end()),
                      kept->set.end());
      kept->closure = closure;
      std::sort(kept->closure.begin(), kept->closure.end());
    }
    for (const closure_stepper::step& s : steps) {
      const std::vector<std::uint32_t> brought = in_byte_order(rank, s.brought);
      write_line("  " + dependency_token(p, s.dependency) + ": +" +
                 joined(p.names, brought));
      if (kept != nullptr) kept->steps.push_back({s.dependency, brought});
    }
  }
}

}  // namespace

void write_verdict(bool preserved) {
  write_line(preserved ? "Fuggosegorzo" : "Nem orzi meg");
}

void write_answers(const compact_problem& p, answer_options o,
                   answer_record* record) {
  bool preserved;
  if (o.explain) {
    preserved = explain_lost(p, record);
  } else {
    progress_line progress(p.dependency_count());
    preserved = Fuggorzo(p, decision_options{},
                         [&progress](std::uint32_t i) { progress.update(i); });
    progress.hide();
    write_verdict(preserved);
  }
  if (record != nullptr) record->preserves = preserved;
  if (o.lossless) {
    lossless_test chase(p);
    const bool lossless = chase.decide(o.explain);
    write_line("");
    write_line(lossless ? "Vesztesegmentes" : "Nem vesztesegmentes");
    if (record != nullptr) record->lossless = lossless;
    if (!lossless && o.explain) {
      write_line("");
      if (record != nullptr) record->tableau_written = true;
      write_tableau(p, chase, o.tabs, record);
    }
  }
  // The cover stands for the list in every answer after -n: it has the
  // same closure, and is smaller.
  const bool cover = o.repair || o.cover || o.project || o.synthesis;
  std::unique_ptr<list_closure> closure;
  if (o.normal_forms || cover) closure = std::make_unique<list_closure>(p);
  if (o.normal_forms) write_normal_forms(p, *closure, record);
  std::unique_ptr<cover_facts> facts;
  if (cover) facts = std::make_unique<cover_facts>(p, *closure);
  if (o.repair) write_repair(p, *facts, record);
  if (o.cover) write_cover(p, *facts, record);
  if (!o.closures.empty()) write_closures(p, o.closures, record);
  if (o.project) write_projections(p, *facts, record);
  if (o.synthesis) write_synthesis(p, *facts, record);
}
