/*
 * Gives the zip tests a temporary folder of their own and small helpers for files and shell
 * commands. TempDirTest creates the folder before a test and removes it afterwards, and path names
 * files inside it. The python helper goes through runCommand, so arguments that need quoting must
 * be passed through quote by the caller.
 */
#pragma once

#include "platform/foundation/testing/Command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>
#include "platform/foundation/testing/RemoveTree.h"

namespace ziptest {

// A fresh folder per test, removed afterwards (write bits restored first, so locked files go too).
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps parallel runs apart and the counter separates tests within one
        // process. A leftover folder from an earlier process with the same id is removed first.
        root_ = std::filesystem::temp_directory_path() /
                ("pelloc-zip-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        (void)ns::testing::removeTree(root_);
        std::filesystem::create_directories(root_);
    }
    void TearDown() override
    {
        std::error_code ec;
        for (auto& e : std::filesystem::recursive_directory_iterator(root_, ec)) {
            std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        }
        // Errors go into ec, so a failed removal does not throw out of the teardown.
        std::filesystem::remove_all(root_, ec);
    }
    std::string path(const std::string& name) const { return (root_ / name).string(); }

    std::filesystem::path root_;
    static inline int counter_ = 0;
};

using ns::testing::CommandResult;
using ns::testing::runCommand;

// Runs a python3 program given as text, with arguments.
inline CommandResult python(const std::string& program, const std::string& args = "")
{
    // The name depends on the process id alone, so calls within one process must not overlap.
    std::string file = std::filesystem::temp_directory_path() / ("pelloc-zip-py-" + std::to_string(::getpid()) + ".py");
    {
        // The block closes the file, so the whole program is on disk before python3 starts.
        std::ofstream out(file);
        out << program;
    }
    // Error output joins the normal output, so a traceback shows up in a failed comparison.
    auto result = runCommand("python3 " + file + " " + args + " 2>&1");
    std::filesystem::remove(file);
    return result;
}

// A file that cannot be opened gives an empty string.
inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The text must not contain a single quote itself, which would end the quoting early.
inline std::string quote(const std::string& s)
{
    return "'" + s + "'";
}

} // namespace ziptest
