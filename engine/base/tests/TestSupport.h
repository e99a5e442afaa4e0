#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/testing/Command.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace base::testing {

// A fresh folder under the system temporary folder, removed with everything in it.
class TemporaryDirectory {
public:
    TemporaryDirectory()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "engine_base_XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        path_ = pattern;
    }
    ~TemporaryDirectory()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The platform's own read, in one go: a character at a time, unoptimised test units take seconds for megabytes.
inline std::string readFile(const std::string& path)
{
    const std::optional<ns::Data> bytes = ns::FileManager::defaultManager()->contentsAtPath(path);
    return bytes ? bytes->toString() : std::string();
}

inline void writeFile(const std::string& path, const std::string& contents)
{
    std::ofstream(path, std::ios::binary) << contents;
}

using ns::testing::run;

inline std::vector<std::string> listDirectory(const std::string& path)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        names.push_back(entry.path().filename().string());
    return names;
}

} // namespace base::testing
