// A test of the built program, run in a new empty folder of its own.
#ifndef MORKATEL_PROGRAM_TEST_H_
#define MORKATEL_PROGRAM_TEST_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_util.h"

// The usage line as the console gets it: a newline, the line in
// Windows-1250, a newline.
inline const std::string kUsage =
    "\nF\xFCgg\xF5s\xE9g\xF5rz\xF5s\xE9get eld\xF6nt\xF5 program, "
    "haszn\xE1lata morkatel <inputfile> <outputfile>\n";

class program_test : public ::testing::Test {
 public:
  void SetUp() override { dir_ = make_temp_dir(); }
  void TearDown() override { remove_tree(dir_); }
  // A path in the test's folder.
  std::string at(const std::string& name) const { return dir_ + "/" + name; }
  // Runs the program with args in the test's folder.
  run_result run(const std::vector<std::string>& args) const {
    return run_program(MORKATEL_BINARY, args, dir_);
  }
  std::string dir_;
};

#endif  // MORKATEL_PROGRAM_TEST_H_
