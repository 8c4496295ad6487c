// boxhost's entry point: the real standard streams for run_program.
#include <signal.h>
#include <unistd.h>

#include <iostream>

#include "program/program.hpp"

int main(int argc, char **argv) {
  // A write past the file size limit (ulimit -f) then fails with "File too large", which
  // boxhost reports like any failed write and goes on, instead of the process being killed.
  signal(SIGXFSZ, SIG_IGN);
  return boxhost::run_program(argc, argv, std::cin, std::cout, std::cerr, isatty(0) == 1);
}
