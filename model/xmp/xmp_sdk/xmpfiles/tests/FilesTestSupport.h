/*
 * Gives the suites a shared fixture, with a temporary folder for each test, and builders for
 * packets and for SVG files around them. An environment installs the test rows and initialises the
 * framework before the first test runs. Tests write a file through the fixture, open it through
 * the door, and then compare bytes and look for temporary files left behind.
 */
#pragma once

#include "model/xmp/xmp_sdk/xmpfiles/TXMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/TestFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/TestFormatRows.hpp"
#include "platform/foundation/testing/RemoveTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace filestest {

namespace fs = std::filesystem;

// This binary's framework carries the test-format rows: installed before the door's first initialisation,
// which then only counts.
class TestRowsEnvironment : public ::testing::Environment {
public:
    // The door's Initialize comes second, so it finds a framework that already has the rows.
    void SetUp() override
    {
        XMPFiles::SetHandlerRows(xmpfiles::testing::RegisterTestFormatRows);
        ASSERT_TRUE(XMPFiles::Initialize(0, nullptr, nullptr));
        ASSERT_TRUE(SXMPFiles::Initialize());
    }
};

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together keep tests that run at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("pelloc-xmpfiles-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { (void)ns::testing::removeTree(dir); }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        const fs::path path = dir / name;
        // Names may contain folders, as in "card/contents/clip/0001.MXF".
        fs::create_directories(path.parent_path());
        // The stream is a temporary, so the file is closed before its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    static std::string Read(const std::string& path) { return xmpfiles::testing::ReadFile(path); }
    std::vector<std::string> Leftovers() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            // Matches the update's numbered temp names, such as "secret.svg._07_", in subfolders
            // too.
            if (entry.path().filename().string().find("._") != std::string::npos)
                found.push_back(entry.path().string());
        }
        return found;
    }

    fs::path dir;
};

// A packet of our serialiser with a title and a creator tool, padded as asked.
inline std::string OurPacket(const std::string& title, XMP_StringLen padding = 2000)
{
    SXMPMeta meta;
    meta.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", title.c_str());
    meta.SetProperty(kXMP_NS_XMP, "CreatorTool", "Pelloc tests");
    std::string packet;
    meta.SerializeToBuffer(&packet, kXMP_UseCompactFormat, padding);
    return packet;
}

// The packet goes in byte for byte, so a test can find it again in the file's text.
inline std::string SVGWith(const std::string& packet)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><metadata>" + packet +
           "</metadata><rect width=\"4\" height=\"4\"/></svg>\n";
}

using xmpfiles::testing::ErrorOf;

} // namespace filestest
