// The reader, the transcript and the whole decision on arbitrary bytes:
// nothing may crash, hang or trip a sanitizer, the two transcripts must be
// equal, and the echo must hold only bytes of the input and newlines.
#include <cstdint>
#include <cstdlib>

#include "dependency.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  in_memory_run run(data, size);
  bool preserved = Fuggorzo();
  if (read_failed()) std::abort();  // memory never fails to read
  write_transcript(preserved ? "\nFuggosegorzo" : "\nNem orzi meg");
  if (run.console() != run.output()) std::abort();
  // Every line but the verdict is a token of the input or empty.
  std::string input(reinterpret_cast<const char*>(data), size);
  std::string transcript = run.output();
  std::size_t begin = 0;
  for (std::size_t end;
       (end = transcript.find('\n', begin)) != std::string::npos;
       begin = end + 1) {
    std::string line = transcript.substr(begin, end - begin);
    if (!line.empty() && input.find(line) == std::string::npos) std::abort();
  }
  return 0;
}
