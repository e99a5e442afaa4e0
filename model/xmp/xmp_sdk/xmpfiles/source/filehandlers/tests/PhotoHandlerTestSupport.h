/*
 * Gives the photo handler tests their shared fixture: a directory of its own for each test, XMP
 * reads and updates through the public XMPFiles calls, and outside views of the same file through
 * shell commands and ExifTool. A test binary registers PhotoEnvironment so that the handler rows
 * are in place before a test opens a file. Tag, Property and LangAlt turn a missing value into a
 * visible placeholder, so a failed comparison shows absence apart from an empty value.
 */
#pragma once

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/LinkedInHandlers.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/TestFiles.hpp"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/RemoveTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

namespace phototest {

namespace fs = std::filesystem;
using xmpfiles::testing::ErrorOf;
using xmpfiles::testing::ReadFile;
using xmpfiles::testing::WriteFile;

// The binary's framework carries the real linked-in rows.
class PhotoEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The rows are handed over first, so that Initialize already has them.
        XMPFiles::SetHandlerRows(RegisterLinkedInHandlers);
        ASSERT_TRUE(XMPFiles::Initialize(0, nullptr, nullptr));
    }
};

class PhotoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep tests that run at the same time from sharing, and
        // removing, each other's directory.
        dir = fs::temp_directory_path() / ("pelloc-photo-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { (void)ns::testing::removeTree(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }

    // Standard error is merged in, so a test that expects empty output also catches a tool's error
    // messages.
    static std::string Sh(const std::string& command) { return ns::testing::run(command + " 2>&1"); }

    // The XMP a client reads from the file.
    static SXMPMeta ReadXMP(const std::string& path)
    {
        XMPFiles file;
        EXPECT_TRUE(file.OpenFile(path.c_str(), kXMP_UnknownFile, kXMPFiles_OpenForRead));
        SXMPMeta xmp;
        EXPECT_TRUE(file.GetXMP(&xmp, nullptr, nullptr, nullptr));
        file.CloseFile();
        return xmp;
    }

    // Opens for update, lets the body change the XMP and closes with the flags.
    static void UpdateXMP(const std::string& path, const std::function<void(SXMPMeta&)>& change,
                          XMP_OptionBits closeFlags = 0)
    {
        XMPFiles file;
        ASSERT_TRUE(file.OpenFile(path.c_str(), kXMP_UnknownFile, kXMPFiles_OpenForUpdate));
        SXMPMeta xmp;
        // The result is not checked, because a file without XMP is valid here and the change then
        // starts from an empty object.
        file.GetXMP(&xmp, nullptr, nullptr, nullptr);
        change(xmp);
        file.PutXMP(xmp);
        // A handler can refuse the update in this call, after PutXMP has returned, so an expected
        // error must be caught around the close.
        file.CloseFile(closeFlags);
    }

    // ExifTool's tags of the file as "Group:Name" to value, lists joined by "|".
    static std::map<std::string, std::string> ExifTool(const std::string& path, const std::string& options = "")
    {
        // The options go before the path on ExifTool's command line. Newlines inside a value are
        // printed as a backslash and n, because the loop below takes one tag per line.
        const std::string script =
            "import json,subprocess,sys\n"
            "out=json.loads(subprocess.check_output(['exiftool','-j','-G','-n']+sys.argv[2:]+[sys.argv[1]]))[0]\n"
            "for k,v in out.items():\n"
            "  v='|'.join(str(x) for x in v) if isinstance(v,list) else str(v)\n"
            "  print(k+'='+v.replace('\\n','\\\\n'))\n";
        const std::string scriptPath = path + ".py";
        WriteFile(scriptPath, script);
        std::stringstream lines(ns::testing::run(ns::testing::python3() + " " + ns::testing::shellQuoted(scriptPath) +
                                                 " " + ns::testing::shellQuoted(path) + " " + options));
        fs::remove(scriptPath);
        std::map<std::string, std::string> tags;
        for (std::string line; std::getline(lines, line);) {
            // Only the first equals sign splits, so a=b=c becomes tag a with value b=c.
            const size_t equals = line.find('=');
            if (equals != std::string::npos)
                tags[line.substr(0, equals)] = line.substr(equals + 1);
        }
        return tags;
    }

    static std::string Hex(const std::string& bytes)
    {
        std::string out;
        // The unsigned type keeps the shifted index within 0 to 15 for bytes above 0x7F: 0xC5
        // gives 12 and then 5, hence c5.
        for (unsigned char c : bytes)
            out += std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
        return out;
    }

    static std::string Tag(const std::map<std::string, std::string>& tags, const std::string& name)
    {
        const auto found = tags.find(name);
        return found == tags.end() ? "<none>" : found->second;
    }

    static std::string Property(const SXMPMeta& xmp, XMP_StringPtr ns, XMP_StringPtr name)
    {
        std::string value;
        return xmp.GetProperty(ns, name, &value, nullptr) ? value : "<none>";
    }
    static std::string LangAlt(const SXMPMeta& xmp, XMP_StringPtr ns, XMP_StringPtr name)
    {
        std::string lang, value;
        return xmp.GetLocalizedText(ns, name, "", "x-default", &lang, &value, nullptr) ? value : "<none>";
    }
    static std::string Items(const SXMPMeta& xmp, XMP_StringPtr ns, XMP_StringPtr name)
    {
        std::string joined, item;
        // XMP arrays count from 1, and the first missing index ends the loop; an absent array
        // gives an empty string.
        for (XMP_Index i = 1; xmp.GetArrayItem(ns, name, i, &item, nullptr); ++i)
            joined += (i > 1 ? "|" : "") + item;
        return joined;
    }

    fs::path dir;
};

} // namespace phototest
