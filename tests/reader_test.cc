#include "reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "problem.h"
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

using namespace std::string_literals;

// Every fixture input of the end-to-end tests and the examples.
std::vector<std::pair<std::string, std::string>> fixture_inputs() {
  const std::string data = MORKATEL_DATA;
  std::vector<std::string> paths;
  for (const std::string& dir : {data, data + "/../../examples"})
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      if (entry.path().extension() == ".txt")
        paths.push_back(entry.path().string());
  std::sort(paths.begin(), paths.end());
  std::vector<std::pair<std::string, std::string>> inputs;
  for (const std::string& path : paths)
    inputs.emplace_back(path, read_file(path));
  return inputs;
}

class ReadProblem : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = make_temp_dir(); }
  void TearDown() override { remove_tree(dir_); }

  // How the input reaches inf.
  enum Opening { kFileOpened, kFileByOpenInput, kFifoByOpenInput };

  // Runs read over content; returns the console transcript and checks that
  // the output file received the same and that no read failed.
  std::string run(const std::string& content, Opening how,
                  const std::function<void()>& read) {
    const std::string in = dir_ + (how == kFifoByOpenInput ? "/fifo" : "/in");
    std::thread writer;
    if (how == kFifoByOpenInput) {
      EXPECT_EQ(mkfifo(in.c_str(), 0600), 0);
      writer = std::thread([&] { write_file(in, content); });
    } else {
      write_file(in, content);
    }
    inf.clear();
    if (how == kFileOpened)
      inf.open(in);
    else
      EXPECT_TRUE(open_input(in.c_str()));
    outf.clear();
    outf.open(dir_ + "/out");
    std::ostringstream console;
    std::streambuf* saved = std::cout.rdbuf(console.rdbuf());
    read();
    std::cout.rdbuf(saved);
    if (writer.joinable()) writer.join();
    inf.close();
    outf.close();
    std::remove(in.c_str());
    EXPECT_EQ(read_file(dir_ + "/out"), console.str());
    EXPECT_FALSE(read_failed());
    return console.str();
  }

  // Reads content with kinyer, then with read_problem reached every way, and
  // checks that both give the same transcript and the same problem.
  void expect_same_as_kinyer(const std::string& what,
                             const std::string& content) {
    decomposition R;
    dependency_list F;
    const std::string want = run(content, kFileOpened, [&] { kinyer(R, F); });
    const compact_problem q = make_compact(R, F);
    for (Opening how : {kFileOpened, kFileByOpenInput, kFifoByOpenInput}) {
      compact_problem p;
      EXPECT_EQ(run(content, how, [&] { read_problem(p); }), want)
          << what << ", opening " << how;
      EXPECT_EQ(spelled(p, p.schemas), spelled(q, q.schemas))
          << what << ", opening " << how;
      EXPECT_EQ(spelled(p, p.left), spelled(q, q.left))
          << what << ", opening " << how;
      EXPECT_EQ(spelled(p, p.right), spelled(q, q.right))
          << what << ", opening " << how;
      EXPECT_EQ(all_names(p), all_names(q)) << what << ", opening " << how;
    }
  }

  std::string dir_;
};

TEST_F(ReadProblem, FixturesReadAsKinyerReadsThem) {
  const auto inputs = fixture_inputs();
  ASSERT_GE(inputs.size(), 10u);
  for (const auto& [path, content] : inputs)
    expect_same_as_kinyer(path, content);
}

TEST_F(ReadProblem, TrickyInputsReadAsKinyerReadsThem) {
  std::string alternating, commas_only;
  for (int i = 0; i < 20000; ++i) alternating += i % 2 ? "a->b\n" : "b->a ";
  for (int i = 0; i < 20000; ++i) commas_only += ", ";
  struct Case {
    const char* what;
    std::string content;
  } cases[] = {
      // Nothing to read, or whitespace and byte-order marks only.
      {"empty", ""},
      {"whitespace only", " \t\r\n\v\f "},
      {"mark only", "\xEF\xBB\xBF"},
      {"mark alone", "\xEF\xBB\xBF\nA->B"},
      {"half a mark",
       "\xEF\xBB"
       "A A->B"},
      {"mark after whitespace",
       " \xEF\xBB\xBF"
       "A A->B"},
      // Where the dependencies start, and the token read twice without an
      // arrow.
      {"first token a dependency", "A,B->C"},
      {"no arrow", "A,B B,C"},
      {"no arrow, ending in whitespace", "A,B B,C \n"},
      // Repeated tokens: schemas kept, a dependency equal to the one before
      // it skipped.
      {"repeats", "A, B B A->B A->B C->D A->B A->B\n"},
      {"repeats in a schema", "A,B,A,,B,, A->A,A"},
      {"alternating dependencies", "A,B " + alternating},
      // The densest inputs for the room reserved.
      {"two names per three bytes", "a, b, c, d, e, f, a->b"},
      {"one-byte schemas", "a b c d e f g h i j"},
      {"empty names only", commas_only},
      // Odd bytes in names.
      {"NUL and high bytes", "A\0,\xFF\xFE B\0->\xFF\xFE\0>\0"s},
      {"a long name",
       std::string(1 << 20, 'n') + " n->" + std::string(1 << 20, 'n')},
  };
  for (const Case& c : cases) expect_same_as_kinyer(c.what, c.content);
}

}  // namespace

namespace {

TEST(ReaderFailure, FolderEndsTheReadAtOnce) {
  struct Case {
    const char* what;
    bool compact;
  } cases[] = {
      {"kinyer", false},
      {"read_problem", true},
  };
  for (const Case& c : cases) {
    std::string dir = make_temp_dir();
    inf.clear();
    ASSERT_TRUE(open_input(dir.c_str())) << c.what;
    outf.clear();
    outf.open(dir + "/out");
    decomposition R;
    dependency_list F;
    compact_problem p;
    std::ostringstream console;
    std::streambuf* saved = std::cout.rdbuf(console.rdbuf());
    if (c.compact)
      read_problem(p);
    else
      kinyer(R, F);
    std::cout.rdbuf(saved);
    EXPECT_TRUE(read_failed()) << c.what;
    EXPECT_NE(read_errno(), 0) << c.what;
    EXPECT_TRUE(R.empty()) << c.what;
    EXPECT_TRUE(F.empty()) << c.what;
    EXPECT_EQ(p.schema_count(), 0u) << c.what;
    EXPECT_EQ(p.dependency_count(), 0u) << c.what;
    EXPECT_EQ(console.str(), "") << c.what;
    inf.close();
    inf.clear();
    outf.close();
    remove_tree(dir);
  }
}

}  // namespace
