#include "interning.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using Ids = std::vector<std::uint32_t>;

TEST(Interning, Slices) {
  struct Case {
    const char* what;
    std::vector<Ids> lists;
  } cases[] = {
      {"none", {}},
      {"one empty", {{}}},
      {"empty ones between", {{}, {7, 7}, {}, {}, {kNone - 1}, {}}},
      {"repeats kept", {{3, 1, 3}, {0}}},
  };
  for (const Case& c : cases) {
    slices s;
    for (const Ids& list : c.lists) {
      for (std::uint32_t id : list) s.push(id);
      s.close_slice();
    }
    ASSERT_EQ(s.size(), c.lists.size()) << c.what;
    for (std::uint32_t i = 0; i < s.size(); ++i) {
      EXPECT_EQ(s.length(i), c.lists[i].size()) << c.what << ", slice " << i;
      EXPECT_EQ(Ids(s.first(i), s.last(i)), c.lists[i])
          << c.what << ", slice " << i;
    }
  }
}

TEST(Interning, NameTable) {
  struct Case {
    const char* what;
    std::vector<std::string> interned;
    Ids ids;                          // intern's answers, in order
    std::vector<std::string> absent;  // find gives kNone
  } cases[] = {
      // Ids are dense, in first-seen order; a repeat gets its first id.
      {"repeats", {"b", "a", "b", "", "a"}, {0, 1, 0, 2, 1}, {"c", "ab", "B"}},
      {"nothing interned", {}, {}, {"", "a"}},
      // Names are bytes: NUL and high bytes count, and a prefix or an
      // extension of a name is another name.
      {"NUL and high bytes",
       {"a\0"s, "a", "a\0b"s, "\0"s, "\xFF", "\xFF\xFE"},
       {0, 1, 2, 3, 4, 5},
       {"", "a\0\0"s, "\xFE", "\0\0"s}},
      {"an empty name", {"", "", "\0"s}, {0, 0, 1}, {" ", "\0\0"s}},
  };
  for (const Case& c : cases) {
    name_table t;
    Ids got;
    for (const std::string& name : c.interned) got.push_back(t.intern(name));
    EXPECT_EQ(got, c.ids) << c.what;
    for (std::size_t i = 0; i < c.interned.size(); ++i) {
      EXPECT_EQ(t.find(c.interned[i]), c.ids[i]) << c.what << ", name " << i;
      EXPECT_EQ(t.name(c.ids[i]), c.interned[i]) << c.what << ", name " << i;
    }
    for (const std::string& name : c.absent)
      EXPECT_EQ(t.find(name), kNone) << c.what << ", '" << name << "'";
  }
}

TEST(Interning, ByteOrderRanks) {
  struct Case {
    std::vector<std::string> interned;
    Ids ranks;  // per id
  } cases[] = {
      {{}, {}},
      // A prefix first; bytes are unsigned, so high bytes come last.
      {{"b", "a", "ab", ""}, {3, 1, 2, 0}},
      {{"\xC3\xA9", "z", "Z", "a\0"s, "a"}, {4, 3, 0, 2, 1}},
  };
  for (const Case& c : cases) {
    name_table t;
    for (const std::string& name : c.interned) t.intern(name);
    EXPECT_EQ(byte_order_ranks(t), c.ranks) << c.interned.size() << " names";
  }
}

TEST(Interning, ManyNames) {
  // Enough names to make the table grow many times, sharing prefixes.
  const std::uint32_t n = 200000;
  auto name_of = [](std::uint32_t i) {
    return std::string(i % 5, 'x') + std::to_string(i);
  };
  name_table t;
  for (std::uint32_t i = 0; i < n; ++i) ASSERT_EQ(t.intern(name_of(i)), i);
  ASSERT_EQ(t.size(), n);
  for (std::uint32_t i = 0; i < n; ++i) {
    ASSERT_EQ(t.find(name_of(i)), i);
    ASSERT_EQ(t.name(i), name_of(i));
    ASSERT_EQ(t.intern(name_of(i)), i);
  }
  EXPECT_EQ(t.find(name_of(n)), kNone);
  EXPECT_EQ(t.size(), n);
}

TEST(Interning, KeyedHash) {
  // Equal input, equal hash, wherever its bytes lie.
  struct Case {
    std::string bytes;
  } cases[] = {
      {""}, {"a"}, {"abcdefg"}, {"abcdefgh"}, {"abcdefghi"}, {"a\0b\xFF"s},
  };
  for (const Case& c : cases) {
    std::string copy = c.bytes;
    EXPECT_EQ(keyed_hash(copy), keyed_hash(c.bytes)) << "'" << c.bytes << "'";
  }
  const std::string whole = "abcdefghijklmnopqrstuvwxyz0123456789";

  // Inputs that differ only in length or trailing zeros hash apart (a
  // collision of a sound 64-bit hash is too unlikely to be seen).
  struct Pair {
    std::string a, b;
  } pairs[] = {
      {"", "\0"s},
      {"a", "a\0"s},
      {"abcdefgh", "abcdefgh\0"s},
      {"abcdefg", "abcdefg\0"s},
      {"ab", "ba"},
  };
  for (const Pair& c : pairs)
    EXPECT_NE(keyed_hash(c.a), keyed_hash(c.b))
        << "'" << c.a << "' and '" << c.b << "'";

  // The hash of texts composes: however a text is cut, the pieces' hashes
  // give the whole one's; other texts, even of the same bytes in another
  // order or with one more zero byte, hash apart.
  for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
    const text_hash joined = text_hash::of(whole.substr(0, cut))
                                 .then(text_hash::of(whole.substr(cut)));
    EXPECT_EQ(joined.bits(), text_hash::of(whole).bits()) << cut;
  }
  EXPECT_NE(text_hash::of("ab").bits(), text_hash::of("ba").bits());
  EXPECT_NE(text_hash::of("a").bits(), text_hash::of("a\0"s).bits());
  EXPECT_NE(text_hash::of("").bits(), text_hash::of("\0"s).bits());
  EXPECT_EQ(text_hash::of("").then(text_hash::of("")).bits(),
            text_hash::of("").bits());

  struct IdCase {
    Ids a, b;
    std::uint64_t salt_a, salt_b;
    bool equal;
  } ids[] = {
      // Equal sequences and salts hash alike.
      {{}, {}, 1, 1, true},
      {{0, 1, 2}, {0, 1, 2}, 7, 7, true},
      // Length, order, a zero id at the end and the salt all count.
      {{}, {0}, 1, 1, false},
      {{0}, {0, 0}, 1, 1, false},
      {{0, 0}, {0, 0, 0}, 1, 1, false},
      {{1, 2}, {2, 1}, 1, 1, false},
      {{1, 2}, {1, 2}, 1, 2, false},
  };
  for (const IdCase& c : ids) {
    std::uint64_t ha =
        keyed_hash(c.a.data(), c.a.data() + c.a.size(), c.salt_a);
    std::uint64_t hb =
        keyed_hash(c.b.data(), c.b.data() + c.b.size(), c.salt_b);
    EXPECT_EQ(ha == hb, c.equal)
        << c.a.size() << " and " << c.b.size() << " ids, salts " << c.salt_a
        << " and " << c.salt_b;
  }
}

}  // namespace
