/*
 * Runs a program under strace and replays the log line by line to tell which renames had their
 * source flushed before and their folder flushed after. The replay maps descriptors to paths,
 * remembers flushed paths, and keeps each rename waiting under its destination folder until a
 * flush of that folder appears. Paths are compared in canonical form, so both helpers must resolve
 * them alike. The spawning half builds the child's argument and environment arrays and leaves
 * waiting for the child to the caller.
 */
#include "platform/foundation/testing/FileSyncTrace.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ns::testing {

namespace {

// The result is a key that must equal the canonical path under which the folder itself was opened
// and flushed.
std::string folderOf(const std::string& path)
{
    std::error_code ec;
    auto folder = std::filesystem::weakly_canonical(std::filesystem::path(path).parent_path(), ec);
    return ec ? std::filesystem::path(path).parent_path().string() : folder.string();
}

// The weak form accepts a path whose last parts do not exist, as with a temporary file already
// renamed away when the log is read. On an error the path is used as given.
std::string canonical(const std::string& path)
{
    std::error_code ec;
    auto resolved = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : resolved.string();
}

} // namespace

FileSyncTrace traceFileSyncs(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                             const std::string& logPath)
{
    std::vector<std::string> words = {
        "strace", "-f", "-qq", "-e", "trace=openat,fsync,fdatasync,rename,renameat,renameat2", "-o", logPath};
    words.insert(words.end(), argv.begin(), argv.end());
    // The address-sanitizer build's leak check cannot run in a traced process and fails it at exit; the traced
    // program runs without it, keeping whatever other options it was given.
    std::vector<std::string> traced = env;
    const char* given = std::getenv("ASAN_OPTIONS");
    traced.push_back(std::string("ASAN_OPTIONS=") + (given && *given ? std::string(given) + ":" : "") +
                     "detect_leaks=0");
    FileSyncTrace trace;
    const pid_t child = spawnProgram(words, traced);
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        trace.status = WEXITSTATUS(status);

    // Read only after the wait above, when strace has ended and written its last line. A log that
    // cannot be opened reads as empty and gives no renames.
    std::ifstream in(logPath);
    std::stringstream whole;
    whole << in.rdbuf();
    trace.log = whole.str();

    // Lines look like `123 openat(AT_FDCWD, "/a/b", O_RDONLY|O_CLOEXEC) = 5`, `123 fsync(5)    = 0` and
    // `123 rename("/a/.b.tmp", "/a/b") = 0`; descriptors belong to their thread group, here one program.
    static const std::regex opened(R"re(openat\(AT_FDCWD, "([^"]+)", [^)]*\)\s+=\s+(\d+))re");
    // Only a result of 0 matches, so a failed flush does not count.
    static const std::regex flushed(R"re(f(?:data)?sync\((\d+)\)\s+=\s+0)re");
    static const std::regex renamed(
        R"re(rename(?:at2?)?\((?:AT_FDCWD, )?"([^"]+)", (?:AT_FDCWD, )?"([^"]+)".*=\s+0)re");
    std::map<std::string, std::string> descriptors; // descriptor to the path it was opened on
    std::set<std::string> flushedFiles;
    std::map<std::string, std::vector<std::size_t>> renamesInto; // folder to the renames waiting for its flush
    std::map<std::string, std::string> unfinished; // a thread's call that another thread's line cut in two
    std::istringstream lines(trace.log);
    for (std::string line; std::getline(lines, line);) {
        const std::string pid = line.substr(0, line.find(' '));
        // For example, `12 fsync(5 <unfinished ...>` is kept as `12 fsync(5`; the later `12 <...
        // fsync resumed>) = 0` adds what follows the nine characters of the marker, giving `12
        // fsync(5) = 0`. The call thus takes effect where it returned, not where it began.
        if (const auto cut = line.find(" <unfinished ...>"); cut != std::string::npos) {
            unfinished[pid] = line.substr(0, cut);
            continue;
        }
        if (const auto resumed = line.find(" resumed>"); resumed != std::string::npos && unfinished.count(pid)) {
            line = unfinished[pid] + line.substr(resumed + 9);
            unfinished.erase(pid);
        }
        std::smatch m;
        if (std::regex_search(line, m, opened)) {
            // Closes are not traced; a descriptor number that is used again simply takes its
            // newest path.
            descriptors[m[2]] = canonical(m[1]);
        } else if (std::regex_search(line, m, flushed)) {
            auto path = descriptors.find(m[1]);
            // A descriptor whose opening did not match above has no known path, so its flush is
            // passed over.
            if (path == descriptors.end())
                continue;
            flushedFiles.insert(path->second);
            if (auto waiting = renamesInto.find(path->second); waiting != renamesInto.end()) {
                for (std::size_t i : waiting->second)
                    trace.renames[i].folderFlushedAfter = true;
                // Forgotten once flushed, so a later rename into the same folder needs a flush of
                // its own.
                renamesInto.erase(waiting);
            }
        } else if (std::regex_search(line, m, renamed)) {
            // The set holds only flushes from earlier lines, so one that follows the rename does
            // not count for its source.
            TracedRename rename{m[1], m[2], flushedFiles.count(canonical(m[1])) > 0, false};
            // The index is taken before the push below, so it is the place this rename is about to
            // get; unlike a pointer, it stays right as the vector grows.
            renamesInto[folderOf(rename.to)].push_back(trace.renames.size());
            trace.renames.push_back(rename);
        }
    }
    return trace;
}

int spawnProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env)
{
    std::vector<std::string> words = argv;
    std::vector<std::string> environment;
    // A name `env` sets replaces this process's own: a program reads the first of a name.
    std::set<std::string> given;
    for (const auto& e : env)
        given.insert(e.substr(0, e.find('=')));
    for (char** e = environ; *e; ++e)
        if (const std::string entry = *e; !given.count(entry.substr(0, entry.find('='))))
            environment.push_back(entry);
    environment.insert(environment.end(), env.begin(), env.end());
    // These point into the strings of words and environment, so both vectors must be complete by
    // now and outlive the spawn call.
    std::vector<char*> args, envp;
    for (auto& w : words)
        args.push_back(w.data());
    args.push_back(nullptr);
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    // posix_spawnp returns an error number instead of setting errno, so anything but 0 is a
    // failure.
    return ::posix_spawnp(&child, args[0], nullptr, nullptr, args.data(), envp.data()) == 0 ? child : -1;
}

std::vector<std::string> thisProgramRunning(const std::string& disabledCase)
{
    // The link is resolved here because, in another process, /proc/self/exe would name that
    // process's program.
    return {std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=" + disabledCase,
            "--gtest_also_run_disabled_tests"};
}

} // namespace ns::testing
