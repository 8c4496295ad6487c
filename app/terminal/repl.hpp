// The terminal's prompt: line editing, the shared history and completion through
// libedit's readline interface, `quit` and `exit`, and Ctrl-C, which abandons the line
// being typed (a second Ctrl-C on an empty line, like Ctrl-D, ends the prompt).
#pragma once

namespace boxhost {

class History;
class Runner;

// Reads and runs command lines typed on the terminal until the user ends the prompt.
// The prompt and the editing go to standard error; standard output carries only what
// the commands print. False when any command failed.
bool run_prompt(Runner &runner, History &history);

}  // namespace boxhost
