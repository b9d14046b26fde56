// morkatel [OPTION]... IN OUT: reads a decomposition and a dependency list
// from IN, echoes them to the console and to OUT, and writes whether the
// decomposition preserves every dependency; the options add why, and whether
// it is lossless.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <string>

#include "answers.h"
#include "dependency.h"
#include "options.h"
#include "platform.h"
#include "problem.h"
#include "reader.h"

// The decision this entry makes; the benchmark builds of the same entry swap
// in the step-by-step model or the reader alone.
#ifdef MORKATEL_DECISION_HEADER
#include MORKATEL_DECISION_HEADER
#else
#define MORKATEL_DECISION Fuggorzo
#endif

namespace {

// "Függőségőrzőséget eldöntő program, használata morkatel <inputfile>
// <outputfile>" in Windows-1250.
const char kUsage[] =
    "F\xFCgg\xF5s\xE9g\xF5rz\xF5s\xE9get eld\xF6nt\xF5 program, "
    "haszn\xE1lata morkatel <inputfile> <outputfile>";

// Reports a failed write to the console, after every other message; returns
// whether there was one.
bool report_console_failure() {
  if (!console_failed()) return false;
  std::fputs("Hiba: a konzolra iras nem sikerult", stderr);
  if (console_errno() != 0)
    std::fprintf(stderr, " (%s)", std::strerror(console_errno()));
  std::fputs("\n", stderr);
  std::fflush(stderr);
  return true;
}

// Memory given back when an allocation fails, so that the message and the
// pause can still be made.
char* reserve = nullptr;

void out_of_memory() {
  delete[] reserve;
  reserve = nullptr;
  std::fputs("Hiba: nincs eleg memoria\n", stderr);
  std::fflush(stderr);
  report_console_failure();
  pause_console();
  std::_Exit(1);
}

void report(const std::string& what, const char* file, int error) {
  std::cerr << "Hiba: " << what << ": " << file;
  if (error != 0) std::cerr << " (" << std::strerror(error) << ")";
  std::cerr << std::endl;
}

// Reads the problem and writes its answers as the options ask; returns
// false when the input could not be read.
bool answer(const options& o) {
  if (!o.explain && !o.lossless && !o.normal_forms && !o.repair) {
    const bool preserved = MORKATEL_DECISION();
    if (read_failed()) return false;
    write_verdict(preserved);
    return true;
  }
  compact_problem p;
  p.keep_tokens = o.explain || o.repair;
  p.keep_schema_tokens = o.normal_forms;
  read_problem(p);
  if (read_failed()) return false;
  write_answers(p, {o.explain, o.lossless, o.normal_forms, o.repair});
  return true;
}

// Everything but the pause; returns the exit status.
int run(const char* in, const char* out, const options& o) {
  errno = 0;
  if (!open_input(in)) {
    report("a bemeneti fajl nem nyithato meg", in, errno);
    return 1;
  }
  errno = 0;
  inf.peek();
  if (read_failed()) {
    report("a bemeneti fajl nem olvashato", in, errno);
    return 1;
  }
  if (same_file(in, out)) {
    std::cerr << "Hiba: a bemeneti es a kimeneti fajl ugyanaz: " << in << " es "
              << out << std::endl;
    return 1;
  }
  if (same_file_as_standard_output(in)) {
    std::cerr << "Hiba: a bemeneti fajl es a konzol kimenete ugyanaz: " << in
              << std::endl;
    return 1;
  }
  errno = 0;
  outf.open(out);
  int open_errno = outf.is_open() ? 0 : errno;

  if (!answer(o)) {
    report("a bemeneti fajl nem olvashato", in, read_errno());
    return 1;
  }
  write_console("\n");
  inf.close();
  bool opened = outf.is_open();
  errno = 0;
  outf.close();
  int close_errno = errno;
  bool written = opened && !outf.fail();
  write_console("\n");

  if (!opened) {
    report("a kimeneti fajl nem nyithato meg", out, open_errno);
  } else if (!written) {
    report("a kimeneti fajl irasa nem sikerult", out,
           write_errno() != 0 ? write_errno() : close_errno);
  }
  return written ? 0 : 1;
}

// What the command line asks for, but the pause; returns the exit status.
int run_command_line(const options& o) {
  if (!o.unknown.empty()) {
    std::cerr << "Hiba: ismeretlen kapcsolo: " << o.unknown << std::endl;
    return 2;
  }
  if (o.version) {
    write_console("morkatel " MORKATEL_VERSION "\n");
    return 0;
  }
  if (o.help || o.operands.size() < 2) {
    write_console(std::string("\n") + kUsage + "\n");
    if (o.help) write_console(option_help());
    return 0;
  }
  return run(o.operands[0].c_str(), o.operands[1].c_str(), o);
}

}  // namespace

int main(int argc, char* argv[]) {
  guard_standard_streams();
  reserve = new char[1 << 16];
  std::set_new_handler(out_of_memory);
  int status = run_command_line(parse_options(argc, argv));
  if (report_console_failure() && status == 0) status = 1;
  pause_console();
  return status;
}
