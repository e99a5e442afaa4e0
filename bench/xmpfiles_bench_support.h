#pragma once

// What the file framework's benches share: a folder of the process's own, removed at exit, and timed copies.

#include <chrono>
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

struct Cleanup {
    ~Cleanup()
    {
        std::error_code ignored;
        fs::remove_all(Folder(), ignored);
    }
};

} // namespace xmpfilesbench
