#include "reader.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "test_util.h"

namespace {

using L = attribute_list;

TEST(Reader, ElemreBont) {
  struct Case {
    std::string token;
    L want;
  } cases[] = {
      {"A,B,C", {"A", "B", "C"}},
      {"A", {"A"}},
      {"A,,B", {"A", "", "B"}},
      {"A,", {"A", ""}},
      {",", {"", ""}},
      {"", {}},
      {"a-b>c,\xC3\xA9", {"a-b>c", "\xC3\xA9"}},
  };
  for (Case& c : cases) {
    L got = {"stale"};
    elemre_bont(got, c.token);
    EXPECT_EQ(got, c.want) << "token '" << c.token << "'";
  }
}

TEST(Reader, Szetvalaszt) {
  struct Case {
    std::string token;
    L left, right;
  } cases[] = {
      // Names on both sides.
      {"A,B->C", {"A", "B"}, {"C"}},
      {"A->B,C,", {"A"}, {"B", "C"}},
      {"AB->CD", {"AB"}, {"CD"}},
      // The last right-side name survives without a closing comma.
      {"A->B,C", {"A"}, {"B", "C"}},
      {"A->B,,C", {"A"}, {"B", "C"}},
      // "-" separates left names; ">" is dropped on the right only.
      {"A-B->C", {"A", "B"}, {"C"}},
      {"A->B->C", {"A"}, {"B-C"}},
      {"A->B>C", {"A"}, {"BC"}},
      {"A>B->C", {"A>B"}, {"C"}},
      {"A--->C", {"A"}, {"C"}},
      {"A->-C", {"A"}, {"-C"}},
      // Empty sides.
      {"->C", {}, {"C"}},
      {"A->", {"A"}, {}},
      {"->", {}, {}},
      {",->,", {}, {}},
      // No arrow: the last name is the right side.
      {"A,B,C", {"A", "B"}, {"C"}},
      {"A", {}, {"A"}},
      {"A-", {"A"}, {}},
      {"", {}, {}},
  };
  for (const Case& c : cases) {
    L left = {"stale"}, right = {"stale"};
    szetvalaszt(c.token, left, right);
    EXPECT_EQ(left, c.left) << "token '" << c.token << "'";
    EXPECT_EQ(right, c.right) << "token '" << c.token << "'";
  }
}

class Kinyer : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = make_temp_dir(); }
  void TearDown() override { remove_tree(dir_); }

  // Runs kinyer over content; returns the console transcript and checks that
  // the output file received the same.
  std::string read(const std::string& content, decomposition& R,
                   dependency_list& F) {
    write_file(dir_ + "/in", content);
    inf.clear();
    inf.open(dir_ + "/in");
    outf.clear();
    outf.open(dir_ + "/out");
    std::ostringstream console;
    std::streambuf* saved = std::cout.rdbuf(console.rdbuf());
    kinyer(R, F);
    std::cout.rdbuf(saved);
    inf.close();
    outf.close();
    EXPECT_EQ(read_file(dir_ + "/out"), console.str());
    EXPECT_FALSE(read_failed());
    return console.str();
  }

  std::string dir_;
};

TEST_F(Kinyer, EndOfInput) {
  struct Case {
    const char* what;
    std::string content;
    decomposition R;
    dependency_list F;
    std::string transcript;
  } cases[] = {
      {"problem ending in a newline",
       "A,C B,C\nA,B->C C->B\n",
       {{"A", "C"}, {"B", "C"}},
       {{{"A", "B"}, {"C"}}, {{"C"}, {"B"}}},
       "A,C\nB,C\n\nA,B->C\nC->B\n"},
      {"problem ending in its last token",
       "A,C B,C\nA,B->C C->B",
       {{"A", "C"}, {"B", "C"}},
       {{{"A", "B"}, {"C"}}, {{"C"}, {"B"}}},
       "A,C\nB,C\n\nA,B->C\nC->B\n"},
      {"first token a dependency",
       "A,B->C\n",
       {},
       {{{"A", "B"}, {"C"}}},
       "\nA,B->C\n"},
      {"no arrow, ending in whitespace",
       "A,B B,C \n",
       {{"A", "B"}, {"B", "C"}, {"B", "C"}},
       {{{"B"}, {"C"}}},
       "A,B\nB,C\nB,C\n\nB,C\n"},
      {"no arrow, ending in its last token",
       "A,B B,C",
       {{"A", "B"}, {"B", "C"}},
       {{{"B"}, {"C"}}},
       "A,B\nB,C\n\nB,C\n"},
      {"empty file", "", {{}}, {{{}, {}}}, "\n\n\n"},
      // A UTF-8 byte-order mark at the very start is skipped, alone or
      // before a token; anywhere else it is part of a name.
      {"mark before a token",
       "\xEF\xBB\xBF"
       "A,B\r\nA->B\r\n",
       {{"A", "B"}},
       {{{"A"}, {"B"}}},
       "A,B\n\nA->B\n"},
      {"mark alone", "\xEF\xBB\xBF\nA->B", {}, {{{"A"}, {"B"}}}, "\nA->B\n"},
      {"mark only", "\xEF\xBB\xBF", {{}}, {{{}, {}}}, "\n\n\n"},
      {"mark after whitespace",
       " \xEF\xBB\xBF"
       "A A->B",
       {{"\xEF\xBB\xBF"
         "A"}},
       {{{"A"}, {"B"}}},
       "\xEF\xBB\xBF"
       "A\n\nA->B\n"},
      {"half a mark",
       "\xEF\xBB"
       "A A->B",
       {{"\xEF\xBB"
         "A"}},
       {{{"A"}, {"B"}}},
       "\xEF\xBB"
       "A\n\nA->B\n"},
      {"whitespace only", " \t\r\n\v\f ", {{}}, {{{}, {}}}, "\n\n\n"},
  };
  for (const Case& c : cases) {
    decomposition R;
    dependency_list F;
    EXPECT_EQ(read(c.content, R, F), c.transcript) << c.what;
    EXPECT_EQ(R, c.R) << c.what;
    ASSERT_EQ(F.size(), c.F.size()) << c.what;
    for (std::size_t i = 0; i < F.size(); ++i) {
      EXPECT_EQ(F[i].X, c.F[i].X) << c.what << ", dependency " << i;
      EXPECT_EQ(F[i].Y, c.F[i].Y) << c.what << ", dependency " << i;
    }
  }
}

TEST_F(Kinyer, RepeatsAndSpaces) {
  decomposition R;
  dependency_list F;
  // A dependency token equal to the one just before it is dropped; schema
  // tokens never are; "A, B" is two schema tokens.
  std::string transcript = read("A, B B A->B A->B C->D A->B A->B\n", R, F);
  EXPECT_EQ(transcript, "A,\nB\nB\n\nA->B\nC->D\nA->B\n");
  EXPECT_EQ(R, (decomposition{{"A", ""}, {"B"}, {"B"}}));
  ASSERT_EQ(F.size(), 3u);
  EXPECT_EQ(F[1].X, L{"C"});
  EXPECT_EQ(F[2].Y, L{"B"});
}

TEST_F(Kinyer, AppendsWithoutClearing) {
  decomposition R = {{"old"}};
  dependency_list F(1);
  read("A A->B", R, F);
  EXPECT_EQ(R, (decomposition{{"old"}, {"A"}}));
  EXPECT_EQ(F.size(), 2u);
}

}  // namespace

namespace {

TEST(ReaderFailure, FolderEndsTheReadAtOnce) {
  std::string dir = make_temp_dir();
  inf.clear();
  inf.open(dir);
  ASSERT_TRUE(inf.is_open());
  outf.clear();
  outf.open(dir + "/out");
  decomposition R;
  dependency_list F;
  std::ostringstream console;
  std::streambuf* saved = std::cout.rdbuf(console.rdbuf());
  kinyer(R, F);
  std::cout.rdbuf(saved);
  EXPECT_TRUE(read_failed());
  EXPECT_NE(read_errno(), 0);
  EXPECT_TRUE(R.empty());
  EXPECT_TRUE(F.empty());
  EXPECT_EQ(console.str(), "");
  inf.close();
  inf.clear();
  outf.close();
  remove_tree(dir);
}

}  // namespace
