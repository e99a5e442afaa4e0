/*
 * Gives the tests a scratch directory that disappears with its object, whole-file reads and
 * writes, a way to run a Python script, and a short path from JSON text to a manifest. The script
 * runner stores its script in the caller's TempDir under one fixed name, so a second run in the
 * same directory overwrites the first script.
 */
#pragma once

#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/testing/Command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace dcxtest {

class TempDir {
public:
    TempDir()
    {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/dcxtest-XXXXXX";
        // mkdtemp writes the final name over the six X characters in place, so pattern holds the
        // real path afterwards.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir()
    {
        // With an error code, a failed removal is reported in ec instead of thrown; an exception
        // leaving a destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // Division binds tighter than +, so "'" + dir / "x" + "'" builds the path first and then
    // quotes it.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline std::string readFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::string& path, const std::string& text)
{
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the function returns.
    std::ofstream(path, std::ios::binary) << text;
}

// Runs python3 over a script file with arguments; standard output and error together.
inline std::string python(const TempDir& dir, const std::string& script, const std::string& args = {})
{
    std::string file = dir / "check.py";
    writeFile(file, script);
    return ns::testing::run("python3 '" + file + "' " + args + " 2>&1");
}

inline std::shared_ptr<VoruzaDCXManifest> manifestFrom(const std::string& json, ns::ErrorPtr* error = nullptr)
{
    return VoruzaDCXManifest::createWithData(ns::Data::fromString(json), error);
}

inline std::string details(const ns::ErrorPtr& error)
{
    return error ? error->userInfo()->objectForKey("VoruzaErrorDetailsStringKey").stringOr("(none)") : "(no error)";
}

} // namespace dcxtest
