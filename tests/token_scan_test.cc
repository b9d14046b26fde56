#include "token_scan.h"

#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace {

using L = attribute_list;
using namespace std::string_literals;

L schema_names(const std::string& token) {
  L names;
  scan_schema(token, [&](std::string_view name) { names.emplace_back(name); });
  return names;
}

// The left names, then "->", then the right names, in the order of the calls.
L dependency_calls(const std::string& token) {
  L calls;
  bool right_seen = false;
  scan_dependency(
      token,
      [&](std::string_view name) {
        EXPECT_FALSE(right_seen)
            << "left name after a right one in '" << token << "'";
        calls.emplace_back(name);
      },
      [&](std::string_view name) {
        if (!right_seen) calls.emplace_back("->");
        right_seen = true;
        calls.emplace_back(name);
      });
  if (!right_seen) calls.emplace_back("->");
  return calls;
}

TEST(TokenScan, Schema) {
  struct Case {
    std::string token;
    L want;
  } cases[] = {
      // Commas alone separate, and every name counts, empty ones too.
      {"A,B,C", {"A", "B", "C"}},
      {"A", {"A"}},
      {",A,,B,", {"", "A", "", "B", ""}},
      {",,", {"", "", ""}},
      {"A,A", {"A", "A"}},
      {"", {}},
      // Arrows, dashes, NUL and high bytes are name bytes.
      {"A->B,-", {"A->B", "-"}},
      {"\0,a\0b"s, {"\0"s, "a\0b"s}},
      {"\xEF\xBB\xBF,\xFF", {"\xEF\xBB\xBF", "\xFF"}},
  };
  for (const Case& c : cases) {
    L got = schema_names(c.token);
    EXPECT_EQ(got, c.want) << "token '" << c.token << "' gave " << show(got);
  }
}

TEST(TokenScan, Dependency) {
  struct Case {
    std::string token;
    L want;  // left names, "->", right names
  } cases[] = {
      // Commas separate on both sides; empty names are dropped.
      {"A,B->C,D", {"A", "B", "->", "C", "D"}},
      {",A,,->,,B,", {"A", "->", "B"}},
      {"->", {"->"}},
      // On the left "-" separates too, and ">" is a name byte.
      {"A-B--C->D", {"A", "B", "C", "->", "D"}},
      {">A>->B", {">A>", "->", "B"}},
      {"-->A", {"->", "A"}},
      // On the right "-" is a name byte and every ">" is dropped, so a name
      // may be joined from pieces; the pieces of one name stay apart from the
      // next name's.
      {"A->B>C", {"A", "->", "BC"}},
      {"A->B>C>D,E>F", {"A", "->", "BCD", "EF"}},
      {"A->>B>", {"A", "->", "B"}},
      {"A->B>,C", {"A", "->", "B", "C"}},
      {"A->>,>>,C", {"A", "->", "C"}},
      {"A->B->C", {"A", "->", "B-C"}},
      {"A->-", {"A", "->", "-"}},
      // Without an arrow the pending name is the right side, if there is one.
      {"A,B", {"A", "->", "B"}},
      {"A-B-", {"A", "B", "->"}},
      {"A,", {"A", "->"}},
      {"", {"->"}},
      {"A>", {"->", "A>"}},
      // NUL and high bytes are name bytes on both sides.
      {"\0-a\0->\0>\xFF"s, {"\0"s, "a\0"s, "->", "\0\xFF"s}},
  };
  for (const Case& c : cases) {
    L got = dependency_calls(c.token);
    EXPECT_EQ(got, c.want) << "token '" << c.token << "' gave " << show(got);
  }
}

// The rules as szetvalaszt first had them, one byte at a time.
void bytewise(const std::string& token, L& left, L& right) {
  std::string pending;
  auto flush_into = [&pending](L& side) {
    if (!pending.empty()) side.push_back(pending);
    pending.clear();
  };
  bool on_left = true;
  for (std::size_t i = 0; i < token.size(); ++i) {
    char c = token[i];
    if (on_left) {
      bool arrow = c == '-' && i + 1 < token.size() && token[i + 1] == '>';
      if (c == ',' || c == '-')
        flush_into(left);
      else
        pending += c;
      if (arrow) on_left = false;
    } else if (c == ',') {
      flush_into(right);
    } else if (c != '>') {
      pending += c;
    }
  }
  flush_into(right);
}

TEST(TokenScan, DependencyAgreesWithTheBytewiseRulesOnEveryShortToken) {
  const char alphabet[] = {'a', ',', '-', '>'};
  for (int length = 0; length <= 8; ++length) {
    int count = 1;
    for (int i = 0; i < length; ++i) count *= 4;
    for (int n = 0; n < count; ++n) {
      std::string token;
      for (int i = 0, rest = n; i < length; ++i, rest /= 4)
        token += alphabet[rest % 4];
      L left, right, got_left, got_right;
      bytewise(token, left, right);
      scan_dependency(
          token, [&](std::string_view s) { got_left.emplace_back(s); },
          [&](std::string_view s) { got_right.emplace_back(s); });
      ASSERT_EQ(got_left, left) << "token '" << token << "'";
      ASSERT_EQ(got_right, right) << "token '" << token << "'";
    }
  }
}

}  // namespace
