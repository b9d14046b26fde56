// morkatel_generate FAMILY N: writes a large problem to standard output.
#include <cstdlib>
#include <iostream>

#include "problems.h"

int main(int argc, char* argv[]) {
  std::string text = argc == 3 ? make_problem(argv[1], std::atoi(argv[2])) : "";
  if (text.empty()) {
    std::string families;
    for (const std::string& name : problem_families())
      families += (families.empty() ? "" : "|") + name;
    std::cerr << "usage: morkatel_generate " << families << " N\n";
    return 2;
  }
  std::cout << text;
  return 0;
}
