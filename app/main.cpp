// boxhost's entry point: the real standard streams for run_program.
#include <unistd.h>

#include <iostream>

#include "program.hpp"

int main(int argc, char **argv) {
  return boxhost::run_program(argc, argv, std::cin, std::cout, std::cerr, isatty(0) == 1);
}
