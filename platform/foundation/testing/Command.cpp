/*
 * Runs shell commands through popen and collects what they print, with small helpers for building
 * the command text.
 */
#include "platform/foundation/testing/Command.h"

#include <cstdio>
#include <utility>

#include <sys/wait.h>
#include <unistd.h>

namespace ns::testing {

CommandResult runCommand(const std::string& command)
{
    CommandResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[65536];
    // Read to end of file before pclose, so a command with much output does not stall on a full
    // pipe.
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        result.output.append(buffer, n);
    const int status = ::pclose(pipe);
    result.status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string run(const std::string& command, int* status)
{
    CommandResult result = runCommand(command);
    if (status)
        *status = result.status;
    return std::move(result.output);
}

std::string python3()
{
    return ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

std::string shellQuoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        // Nothing can be escaped inside single quotes, so a quote closes the string, adds an
        // escaped one and reopens: a'b becomes 'a'\''b'.
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

} // namespace ns::testing
