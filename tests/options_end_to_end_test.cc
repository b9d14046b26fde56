// The built program with options, on fixture problems: the console, the
// output file, standard error and the exit status, byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "program_test.h"
#include "test_util.h"

namespace {

const std::string kData = MORKATEL_DATA;
const std::string kExamples = kData + "/../../examples";

class OptionsEndToEnd : public program_test {};

TEST_F(OptionsEndToEnd, Transcripts) {
  struct Case {
    std::vector<std::string> options;
    std::string input, expected;
  } cases[] = {
      // Lost dependencies: one whose Z grows in a second pass, names with
      // "-" and ">", an empty Z; the verdict as without options.
      {{"-e"}, kData + "/explain.txt", kData + "/explain_e.out"},
      {{"--explain"}, kData + "/explain.txt", kData + "/explain_e.out"},
      {{"-l"}, kData + "/explain.txt", kData + "/explain_l.out"},
      {{"-e", "-l"}, kData + "/explain.txt", kData + "/explain_el.out"},
      {{"-le"}, kData + "/explain.txt", kData + "/explain_el.out"},
      // A lossy split into three schemas, with its tableau.
      {{"-e", "--lossless"}, kData + "/lossy.txt", kData + "/lossy_el.out"},
      {{"-e", "-l"},
       kExamples + "/kolcsonzes.txt",
       kData + "/example_kolcsonzes_el.out"},
      // A lossless one: no tableau; nothing lost: -e adds nothing.
      {{"-l"}, kData + "/preserved.txt", kData + "/preserved_l.out"},
      {{"-e", "-l"}, kData + "/preserved.txt", kData + "/preserved_l.out"},
      {{"-e"}, kData + "/preserved.txt", kData + "/preserved.out"},
      // Without options, as always.
      {{}, kData + "/explain.txt", kData + "/explain.out"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.push_back(c.input);
    args.push_back(at("out.txt"));
    const std::string expected = read_file(c.expected);
    ASSERT_FALSE(expected.empty()) << c.expected;
    run_result r = run(args);
    EXPECT_EQ(r.status, 0) << c.expected;
    EXPECT_EQ(r.err, "") << c.expected;
    EXPECT_EQ(read_file(at("out.txt")), expected) << c.expected;
    EXPECT_EQ(r.out, expected + "\n\n") << c.expected;
  }
}

TEST_F(OptionsEndToEnd, CommandLine) {
  const std::string help =
      kUsage +
      "  -e, --explain   a nem megorzott fuggosegek felsorolasa, a Z "
      "halmazzal\n"
      "  -l, --lossless  a felbontas vesztesegmentessegenek eldontese is\n"
      "  -h, --help      ez a sugo\n"
      "  -V, --version   a program verzioja\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  } cases[] = {
      // Help and version, before anything is opened.
      {{"-h"}, 0, help, ""},
      {{"--help", "in.txt", "out.txt"}, 0, help, ""},
      {{"-V"}, 0, "morkatel " MORKATEL_VERSION "\n", ""},
      {{"--version", "-x"}, 0, "morkatel " MORKATEL_VERSION "\n", ""},
      // Unknown options: one line, nothing opened.
      {{"-x", "in.txt", "out.txt"}, 2, "", "Hiba: ismeretlen kapcsolo: -x\n"},
      {{"-ex", "in.txt", "out.txt"}, 2, "", "Hiba: ismeretlen kapcsolo: -x\n"},
      {{"--frob", "in.txt", "out.txt"},
       2,
       "",
       "Hiba: ismeretlen kapcsolo: --frob\n"},
      // Too few operands after the options: the usage line.
      {{"-e", "in.txt"}, 0, kUsage, ""},
      {{"-e", "-l"}, 0, kUsage, ""},
      {{"--", "in.txt"}, 0, kUsage, ""},
  };
  for (const Case& c : cases) {
    run_result r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0];
    EXPECT_EQ(r.out, c.out) << c.args[0];
    EXPECT_EQ(r.err, c.err) << c.args[0];
    EXPECT_TRUE(std::filesystem::is_empty(dir_)) << c.args[0];
  }
}

TEST_F(OptionsEndToEnd, OperandsThatLookLikeOptions) {
  // After "--" a file named -e is read, and - names a file too.
  const std::string problem = read_file(kData + "/preserved.txt");
  const std::string transcript = read_file(kData + "/preserved.out");
  write_file(at("-e"), problem);
  write_file(at("-"), problem);
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--", "-e", "out.txt"}, {"-", "out.txt"}}) {
    run_result r = run(args);
    EXPECT_EQ(r.status, 0) << args[0];
    EXPECT_EQ(r.out, transcript + "\n\n") << args[0];
    EXPECT_EQ(read_file(at("out.txt")), transcript) << args[0];
    EXPECT_EQ(read_file(at("-e")), problem) << args[0];
  }
}

TEST_F(OptionsEndToEnd, FailuresAsWithoutOptions) {
  // The options change nothing of how a failure is told.
  run_result r = run({"-e", "-l", "missing.txt", "out.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "Hiba: a bemeneti fajl nem nyithato meg: missing.txt (No such "
            "file or directory)\n");
  write_file(at("in.txt"), read_file(kData + "/lossy.txt"));
  r = run({"-e", "-l", "in.txt", "/dev/full"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, read_file(kData + "/lossy_el.out") + "\n\n");
  EXPECT_EQ(r.err,
            "Hiba: a kimeneti fajl irasa nem sikerult: /dev/full (No space "
            "left on device)\n");
}

}  // namespace
