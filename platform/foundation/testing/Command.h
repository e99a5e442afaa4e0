#pragma once

#include <string>

namespace ns::testing {

struct CommandResult {
    int status = -1; // the exit status; -1 when the command could not start or was ended by a signal
    std::string output;
};

// Runs a shell command and gathers its standard output (and its standard error, with 2>&1 in the
// command). The command is the test's own: nothing in it comes from the code under test.
CommandResult runCommand(const std::string& command);

// The same, for tests that want the output alone; the exit status goes through `status` when given.
std::string run(const std::string& command, int* status = nullptr);

// The system's python3 where there is one: a version-manager shim in front of it costs seconds a start.
std::string python3();

// Quotes a text for the shell.
std::string shellQuoted(const std::string& text);

} // namespace ns::testing
