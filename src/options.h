// The command line: options first, GNU style, then the two operands.
#ifndef MORKATEL_OPTIONS_H_
#define MORKATEL_OPTIONS_H_

#include <string>
#include <vector>

struct options {
  bool explain = false;       // -e, --explain
  bool lossless = false;      // -l, --lossless
  bool normal_forms = false;  // -n, --normal-forms
  bool repair = false;        // -r, --repair
  bool help = false;          // -h, --help
  bool version = false;       // -V, --version
  // The first option not known, as the user wrote it ("-x", "--foo"); empty
  // when every option was known.
  std::string unknown;
  // The arguments after the options, in order.
  std::vector<std::string> operands;
};

// Reads argv[1..argc) as options until the first argument that is not one:
// "-" alone, or anything after "--", is an operand. Short options may be
// bundled ("-el"); a long one may be shortened to any prefix of it. Reading
// stops at the first help, version or unknown option, whose field is set.
options parse_options(int argc, const char* const argv[]);

// The lines --help writes after the usage line: one per option, each ended
// by a newline, in plain ASCII.
const char* option_help();

#endif  // MORKATEL_OPTIONS_H_
