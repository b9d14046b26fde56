#include "reader.h"

#include <cerrno>
#include <iostream>
#include <utility>

#include "token_scan.h"

std::ifstream inf;
std::ofstream outf;

namespace {

int saved_read_errno = 0;
int saved_write_errno = 0;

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

}  // namespace

void write_transcript(std::string_view text) {
  write_flushing(std::cout, text);
  bool was_good = outf.good();
  errno = 0;
  write_flushing(outf, text);
  if (was_good && !outf.good() && saved_write_errno == 0)
    saved_write_errno = errno;
}

void kinyer(decomposition& R, dependency_list& F) {
  std::string current, previous;
  attribute_list schema;
  fuggoseg record;

  if (!first_token(current)) return;
  while (current.find("->") == std::string::npos) {
    write_transcript(current + "\n");
    elemre_bont(schema, current);
    R.push_back(schema);
    if (!inf.good()) break;
    if (!next_token(current)) return;
  }

  write_transcript("\n" + current + "\n");
  szetvalaszt(current, record.X, record.Y);
  F.push_back(record);

  while (inf.good()) {
    previous = current;
    if (!next_token(current)) return;
    if (current == previous) continue;
    write_transcript(current + "\n");
    szetvalaszt(current, record.X, record.Y);
    F.push_back(record);
  }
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
