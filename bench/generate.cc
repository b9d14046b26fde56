// morkatel_generate FAMILY N: writes a large problem to standard output.
#include <cstdlib>
#include <iostream>

#include "problems.h"

int main(int argc, char* argv[]) {
  std::string text = argc == 3 ? make_problem(argv[1], std::atoi(argv[2])) : "";
  if (text.empty()) {
    std::cerr << "usage: morkatel_generate chain|cycle|schemas|mined N\n";
    return 2;
  }
  std::cout << text;
  return 0;
}
