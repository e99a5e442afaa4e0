#pragma once

#include <string>
#include <vector>

namespace ns::testing {

// One rename strace saw a program make: whether the file it renamed had been flushed to disk before (fsync or
// fdatasync on a descriptor opened on it), and whether the destination's folder was flushed after it.
struct TracedRename {
    std::string from;
    std::string to;
    bool sourceFlushedBefore = false;
    bool folderFlushedAfter = false;
};

struct FileSyncTrace {
    int status = -1; // the program's exit status; -1 when it did not start or did not exit
    std::vector<TracedRename> renames;
    std::string log; // strace's own lines, for a failure's message
};

// Runs the program (`argv[0]` by path, the rest its arguments) under strace, following its threads, with `env`
// added to this process's environment, and reads back what it renamed and flushed. The log goes to `logPath`.
FileSyncTrace traceFileSyncs(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                             const std::string& logPath);

// This test program run again for one disabled case alone, as `argv` for the trace.
std::vector<std::string> thisProgramRunning(const std::string& disabledCase);

// Starts the program (`argv[0]` looked up on the PATH, the rest its arguments) with `env` added to this process's
// environment; its process id, or -1 when it did not start.
int spawnProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env);

} // namespace ns::testing
