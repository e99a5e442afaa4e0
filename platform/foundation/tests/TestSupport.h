/*
 * Gives tests a scratch folder tied to the lifetime of a TempDir object, and a helper that runs a
 * Python script from a file in a given folder.
 */
#pragma once

#include "platform/foundation/testing/Command.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace nstest {

using ns::testing::run;

// Runs python3 with `script` (passed through a file, so quoting never matters).
inline std::string python(const std::string& dir, const std::string& script, int* status = nullptr)
{
    std::string file = dir + "/script.py";
    FILE* f = fopen(file.c_str(), "w");
    fputs(script.c_str(), f);
    fclose(f);
    // Error output is merged in, so a Python traceback shows up in the returned text.
    return run("python3 '" + file + "' 2>&1", status);
}

// A fresh folder removed when the test ends.
class TempDir {
public:
    TempDir()
    {
        // mkdtemp replaces the X characters in place, so the path is stored only after the call.
        std::string tmpl = std::filesystem::temp_directory_path().string() + "/nstest-XXXXXX";
        if (!mkdtemp(tmpl.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~TempDir()
    {
        std::error_code ec;
        // A test may have taken away its own rights to the folder, which would block the removal.
        // The error code keeps the destructor from throwing.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

} // namespace nstest
