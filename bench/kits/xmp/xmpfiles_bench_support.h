#pragma once

// What the file framework's benches share: a folder of the process's own, removed at exit, and timed copies.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace xmpfilesbench {

namespace fs = std::filesystem;

inline const fs::path& Folder()
{
    static const fs::path folder = [] {
        const fs::path made = fs::temp_directory_path() / ("pelloc-xmpfiles-bench-" + std::to_string(::getpid()));
        fs::create_directories(made);
        return made;
    }();
    return folder;
}

inline double Seconds(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The ceiling: "cp" in process.
inline double CopySeconds(const fs::path& from, const fs::path& to)
{
    const auto start = std::chrono::steady_clock::now();
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    return Seconds(start);
}

// Writes the script into the folder and runs it with python3 on one path; a failing script ends the bench.
inline void RunPython(const std::string& script, const std::string& name, const fs::path& argument)
{
    const fs::path scriptPath = Folder() / name;
    FILE* out = std::fopen(scriptPath.c_str(), "w");
    std::fputs(script.c_str(), out);
    std::fclose(out);
    if (std::system(("python3 '" + scriptPath.string() + "' '" + argument.string() + "'").c_str()) != 0)
        std::abort();
}

struct Cleanup {
    // The folder's path is made first, so it outlives this object and is still there to remove at exit.
    Cleanup() { (void)Folder(); }
    ~Cleanup()
    {
        std::error_code ignored;
        fs::remove_all(Folder(), ignored);
    }
};

} // namespace xmpfilesbench
