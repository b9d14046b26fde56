#include "reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iostream>
#include <new>
#include <utility>
#include <vector>

#include "platform.h"
#include "problem.h"
#include "token_scan.h"

std::ifstream inf;
std::ofstream outf;

namespace {

int saved_read_errno = 0;
int saved_write_errno = 0;
int saved_console_errno = 0;

// The size of the file that open_input opened when it is a regular file, for
// the next read to reserve by; 0 once a read has begun, or when unknown.
std::uint64_t input_size = 0;

void write_flushing(std::ostream& os, std::string_view text) {
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      os << text;
      return;
    }
    os << text.substr(0, end + 1) << std::flush;
    text.remove_prefix(end + 1);
  }
}

// Runs write, a write to os, keeping in saved the reason of os's first
// failure.
template <class Write>
void keeping_failure(std::ostream& os, int& saved, Write write) {
  bool was_good = os.good();
  errno = 0;
  write();
  if (was_good && !os.good() && saved == 0) saved = errno;
}

// Whether the last read of inf failed, keeping the reason of the first
// failure; errno must have been cleared before that read.
bool failed_now() {
  if (!read_failed()) return false;
  if (saved_read_errno == 0) saved_read_errno = errno;
  return true;
}

// Extracts the next token into current; when there is none, current keeps
// its content. Returns false after a failed read.
bool next_token(std::string& current) {
  std::string token;
  errno = 0;
  if (inf >> token) current = std::move(token);
  return !failed_now();
}

// The first token of the problem. A UTF-8 byte-order mark that editors put
// at the very start of a file is no part of it: when the file starts with
// one, it is dropped, and when it stood alone, the next token is taken.
bool first_token(std::string& current) {
  errno = 0;
  const bool may_start_with_mark =
      inf.peek() == std::char_traits<char>::to_int_type('\xEF');
  if (failed_now() || !next_token(current)) return false;
  if (may_start_with_mark && current.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    current.erase(0, 3);
    if (current.empty()) return next_token(current);
  }
  return true;
}

// Writes a token and a newline to the transcript.
void echo(std::string_view token) {
  write_transcript(token);
  write_transcript("\n");
}

// The reading of a problem, kept in one place for every form it is held in:
// each accepted token is echoed, then handed to sink.schema(token) or
// sink.dependency(token), in input order.
template <class Sink>
void read_tokens(Sink& sink) {
  sink.start(std::exchange(input_size, 0));
  std::string current, previous;
  if (!first_token(current)) return;
  while (current.find("->") == std::string::npos) {
    echo(current);
    sink.schema(current);
    if (!inf.good()) break;
    if (!next_token(current)) return;
  }

  write_transcript("\n");
  echo(current);
  sink.dependency(current);

  while (inf.good()) {
    previous = current;
    if (!next_token(current)) return;
    if (current == previous) continue;
    echo(current);
    sink.dependency(current);
  }
}

// Fills the lists of kinyer. Each list is split into a scratch list and
// copied, so that the copies kept take no more room than their names need.
struct list_sink {
  decomposition& R;
  dependency_list& F;
  attribute_list schema_names;
  fuggoseg record;

  void start(std::uint64_t) {}
  void schema(std::string& token) {
    elemre_bont(schema_names, token);
    R.push_back(schema_names);
  }
  void dependency(const std::string& token) {
    szetvalaszt(token, record.X, record.Y);
    F.push_back(record);
  }
};

// Makes room for n more ids in v if memory allows; a reservation is only a
// saving, so a failed one leaves v as it was instead of ending the run.
void try_reserve(std::vector<std::uint32_t>& v, std::uint64_t n) {
  const std::new_handler saved = std::set_new_handler(nullptr);
  try {
    v.reserve(
        static_cast<std::size_t>(std::min<std::uint64_t>(v.size() + n, kNone)));
  } catch (const std::bad_alloc&) {
  }
  std::set_new_handler(saved);
}

void reserve_more(slices& s, std::uint64_t items, std::uint64_t slices) {
  try_reserve(s.items, items);
  try_reserve(s.begin, slices);
}

// Fills a compact problem. When the input is a regular file of known size,
// each group of flat arrays is reserved at its first token for all that the
// rest of the file could hold, so that no array grows by copying; the pages
// that stay unused are never touched.
class problem_sink {
 public:
  explicit problem_sink(compact_problem& p) : p_(p) {}

  void start(std::uint64_t input_bytes) {
    sized_ = input_bytes > 0;
    unread_ = input_bytes;
  }

  void schema(const std::string& token) {
    // A token of t bytes and the whitespace after it hold at most
    // t / 2 + 1 distinct names: two per three bytes at most ("a, b,").
    if (sized_ && p_.schema_count() == first_schema_count_)
      reserve_more(p_.schemas, unread_ / 3 * 2 + 2, unread_ / 2 + 1);
    add_schema(p_, token);
    unread_ -= std::min<std::uint64_t>(unread_, token.size());
  }

  void dependency(const std::string& token) {
    // Dependency names are not empty: at most one per two bytes, the sides
    // together, and so are the tokens. This token may be the last schema
    // token again, its bytes counted already (once more when it was read
    // twice at the end of the input).
    if (sized_ && !dependencies_seen_) {
      const std::uint64_t most = (unread_ + token.size()) / 2 + 1;
      reserve_more(p_.left, most, most);
      reserve_more(p_.right, most, most);
    }
    dependencies_seen_ = true;
    add_dependency(p_, token);
  }

 private:
  compact_problem& p_;
  const std::uint32_t first_schema_count_ = p_.schema_count();
  bool sized_ = false;  // whether the input's size is known
  bool dependencies_seen_ = false;
  std::uint64_t unread_ = 0;  // at most this many bytes are still to come
};

}  // namespace

void write_transcript(std::string_view text) {
  write_console(text);
  keeping_failure(outf, saved_write_errno,
                  [text] { write_flushing(outf, text); });
}

void write_console(std::string_view text) {
  keeping_failure(std::cout, saved_console_errno,
                  [text] { write_flushing(std::cout, text); });
}

bool console_failed() {
  keeping_failure(std::cout, saved_console_errno, [] { std::cout.flush(); });
  return !std::cout.good();
}

bool open_input(const char* path) {
  inf.open(path);
  if (!inf.is_open()) return false;
  const int saved = errno;
  input_size = regular_file_size(path);
  errno = saved;
  return true;
}

void kinyer(decomposition& R, dependency_list& F) {
  list_sink sink{R, F, {}, {}};
  read_tokens(sink);
}

void read_problem(compact_problem& p) {
  problem_sink sink(p);
  read_tokens(sink);
}

void elemre_bont(attribute_list& l, std::string& token) {
  l.clear();
  scan_schema(token, [&l](std::string_view name) { l.emplace_back(name); });
}

void szetvalaszt(std::string token, attribute_list& left,
                 attribute_list& right) {
  left.clear();
  right.clear();
  scan_dependency(
      token, [&left](std::string_view name) { left.emplace_back(name); },
      [&right](std::string_view name) { right.emplace_back(name); });
}

bool read_failed() { return inf.bad() || (inf.fail() && !inf.eof()); }

int read_errno() { return saved_read_errno; }

int write_errno() { return saved_write_errno; }

int console_errno() { return saved_console_errno; }
