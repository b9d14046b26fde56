#include "attribute_list.h"

#include <gtest/gtest.h>

#include "test_util.h"

namespace {

using L = attribute_list;

TEST(AttributeList, SetOperations) {
  enum Op { kUnio, kKulonbseg, kMetszet };
  struct Case {
    Op op;
    L a, b, want;
  } cases[] = {
      // Unio normalises the whole result, A's order and repeats included.
      {kUnio, {"B", "A"}, {}, {"A", "B"}},
      {kUnio, {"C", "C"}, {"B", "A", "B"}, {"A", "B", "C"}},
      {kUnio, {}, {}, {}},
      // Byte order: upper case before lower case, a prefix before its
      // extensions, bytes above 127 after every ASCII byte.
      {kUnio,
       {"a", "\xE9", "AB"},
       {"B", "A", ""},
       {"", "A", "AB", "B", "a", "\xE9"}},
      // Kulonbseg keeps A's order and repeats; B's order and repeats do not
      // matter.
      {kKulonbseg, {"A", "B", "A", "C"}, {"A"}, {"B", "C"}},
      {kKulonbseg, {"C", "A", "C", "B"}, {}, {"C", "A", "C", "B"}},
      {kKulonbseg, {"C", "A", "C", "B"}, {"B", "B", "Z"}, {"C", "A", "C"}},
      {kKulonbseg, {}, {"A"}, {}},
      // Metszet follows A and multiplies repeats: p times in A and q in B
      // give p * q.
      {kMetszet, {"A", "B"}, {"B", "B", "A"}, {"A", "B", "B"}},
      {kMetszet, {"B", "A", "B"}, {"B", "B"}, {"B", "B", "B", "B"}},
      {kMetszet, {"A", "B"}, {}, {}},
      {kMetszet, {"", "A"}, {"", "C"}, {""}},
  };
  for (const Case& c : cases) {
    L got = c.op == kUnio        ? Unio(c.a, c.b)
            : c.op == kKulonbseg ? Kulonbseg(c.a, c.b)
                                 : Metszet(c.a, c.b);
    EXPECT_EQ(got, c.want) << "op " << c.op << " of " << show(c.a) << " and "
                           << show(c.b) << " gave " << show(got);
  }
}

TEST(AttributeList, Resze) {
  struct Case {
    L a, b;
    bool want;
  } cases[] = {
      {{}, {}, true},
      {{}, {"A"}, true},
      {{"A"}, {}, false},
      {{"A", "A"}, {"B", "A"}, true},
      {{"A", "C"}, {"A", "B"}, false},
      {{""}, {"A"}, false},
      {{""}, {"", "A"}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Resze(c.a, c.b), c.want) << show(c.a) << " in " << show(c.b);
}

TEST(AttributeList, RacionalizalAndAttributal) {
  L l = {"B", "A", "B", "C"};
  racionalizal(l);
  EXPECT_EQ(l, (L{"A", "B", "C"}));
  l = {"B", "", "A"};
  racionalizal(l);
  EXPECT_EQ(l, (L{"", "A", "B"}));

  L U = {"stale"};
  decomposition R = {{"A", "C"}, {"B", "C"}};
  attributal(U, R);
  EXPECT_EQ(U, (L{"A", "B", "C"}));
  R = {{}, {}};
  attributal(U, R);
  EXPECT_TRUE(U.empty());
}

TEST(AttributeList, FuggToString) {
  EXPECT_EQ(FuggToString({{"A", "B"}, {"C", "D"}}), "AB->CD");
  EXPECT_EQ(FuggToString({{"AB"}, {"C"}}), FuggToString({{"A", "B"}, {"C"}}));
  EXPECT_EQ(FuggToString({{}, {}}), "->");
}

}  // namespace
