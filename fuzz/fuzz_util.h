// Runs the reader over bytes in memory: inf reads them, outf and the console
// write into buffers that the caller can read back.
#ifndef MORKATEL_FUZZ_UTIL_H_
#define MORKATEL_FUZZ_UTIL_H_

#include <iostream>
#include <sstream>
#include <string>

#include "reader.h"

class in_memory_run {
 public:
  in_memory_run(const std::uint8_t* data, std::size_t size)
      : input_(std::string(reinterpret_cast<const char*>(data), size)) {
    inf.clear();
    static_cast<std::istream&>(inf).rdbuf(&input_);
    outf.clear();
    static_cast<std::ostream&>(outf).rdbuf(&output_);
    saved_console_ = std::cout.rdbuf(&console_);
  }
  ~in_memory_run() { std::cout.rdbuf(saved_console_); }

  std::string console() const { return console_.str(); }
  std::string output() const { return output_.str(); }

 private:
  std::stringbuf input_, output_, console_;
  std::streambuf* saved_console_;
};

#endif  // MORKATEL_FUZZ_UTIL_H_
