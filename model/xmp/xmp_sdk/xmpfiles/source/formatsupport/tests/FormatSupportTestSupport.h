#pragma once

#include "model/xmp/xmp_sdk/xmpcore/XMP.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/TestFiles.hpp"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/RemoveTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace formattest {

namespace fs = std::filesystem;

// A fresh folder per test, removed after it.
class TempFolder {
public:
    TempFolder()
        : path(fs::temp_directory_path() / ("pelloc-formatsupport-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        fs::create_directories(path);
    }
    ~TempFolder() { (void)ns::testing::removeTree(path); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string operator/(const std::string& name) const { return (path / name).string(); }

    fs::path path;
};

using xmpfiles::testing::ErrorOf;
using xmpfiles::testing::ReadFile;
using xmpfiles::testing::WriteFile;

// Runs a python3 script with arguments; its standard output (and error) comes back.
inline std::string Python(const TempFolder& folder, const std::string& script, const std::string& arguments)
{
    const std::string file = folder / "script.py";
    WriteFile(file, script);
    return ns::testing::run(ns::testing::python3() + " '" + file + "' " + arguments + " 2>&1");
}

inline std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Big-endian numbers and ISO boxes (32-bit size, type, body) for built movie boxes.
inline std::string BE16(uint16_t value)
{
    return std::string{char(value >> 8), char(value)};
}

inline std::string BE32(uint32_t value)
{
    return std::string{char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

inline std::string BE64(uint64_t value)
{
    return BE32(uint32_t(value >> 32)) + BE32(uint32_t(value));
}

inline std::string Box(const std::string& type, const std::string& body)
{
    return BE32(uint32_t(8 + body.size())) + type + body;
}

// The core's namespaces are registered once for the binary.
class CoreEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(SXMPMeta::Initialize()); }
};

} // namespace formattest
