// The boxhost program: its command line (scripts, -e commands, plug-ins, language,
// patcher file, picture, window), start-up of the host and the exit status.
#pragma once

#include <istream>
#include <ostream>
#include <string>

namespace boxhost {

// Runs boxhost with ARGV. IN is the standard input (read as a script when asked, with
// a prompt when IN_IS_TERMINAL). Answers the exit status: 0 when every command
// succeeded, 1 when one failed, 2 for bad options, a plug-in that cannot be loaded or
// a file that cannot be read.
int run_program(int argc, const char *const *argv, std::istream &in, std::ostream &out,
                std::ostream &err, bool in_is_terminal);

// The help text of --help.
std::string usage_text();

}  // namespace boxhost
