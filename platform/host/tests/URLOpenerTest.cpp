/*
 * Checks which addresses the host hands to the desktop and that they arrive unchanged. The fixture
 * puts a script named xdg-open in front of the search path; it writes its arguments to a file that
 * arguments() waits for and reads. One test calls the opener directly, the other goes through the
 * application after installURLOpener().
 */
#include "platform/host/URLOpener.h"

#include "platform/foundation/testing/RemoveTree.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// A stand-in xdg-open first on the search path: it writes its arguments, one a line, to a file.
class URLOpenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp() replaces the X's inside the string it is given, so the pattern has to be a
        // modifiable string and holds the real directory name afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "urlopener-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        const auto script = dir_ / "xdg-open";
        // The script fills args.tmp and then renames it to args. As the rename happens in one
        // step, a reader that sees args finds it complete.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                              << (dir_ / "args.tmp").string() << "\"\nmv \"" << (dir_ / "args.tmp").string() << "\" \""
                              << (dir_ / "args").string() << "\"\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        // The old path stays behind the new directory, because the script still needs mv from it.
        setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1);
    }
    void TearDown() override
    {
        setenv("PATH", oldPath_.c_str(), 1);
        EXPECT_FALSE(ns::testing::removeTree(dir_));
    }
    // What the opener was given, once it has run.
    std::string arguments()
    {
        const auto file = dir_ / "args";
        // The script runs as a process of its own and may finish after the opener has returned, so
        // its file is waited for, up to 30 s. If it does not come, the result is an empty string
        // and the caller's comparison fails.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        // Removed so that the next call waits for a new run and does not read this one again.
        std::filesystem::remove(file);
        return text.str();
    }

    std::filesystem::path dir_;
    std::string oldPath_;
};

TEST_F(URLOpenerTest, WebAndMailAddressesGoWholeAsOneArgumentOthersAreRefused)
{
    // Shell syntax in an address stays text: no shell sees it.
    const std::string web = "https://example.com/a b?x=1;touch${IFS}pwned&y='2'";
    ASSERT_TRUE(desktop::openURLInSystem(web));
    // One line means one argument: an address split at its space would show up as two.
    EXPECT_EQ(arguments(), web + "\n");
    ASSERT_TRUE(desktop::openURLInSystem("mailto:ada@example.com"));
    EXPECT_EQ(arguments(), "mailto:ada@example.com\n");
    ASSERT_TRUE(desktop::openURLInSystem("HTTP://example.com/"));
    // The scheme is recognised whatever its case, and the address is passed on as written.
    EXPECT_EQ(arguments(), "HTTP://example.com/\n");

    // Besides other schemes, the list has a word that xdg-open would take for an option, an
    // allowed scheme followed by a line break, and an empty address.
    for (const char* refused : {"javascript:alert(1)", "file:///etc/passwd", "--help", "ftp://example.com/",
                                "https://example.com/\nsecond", ""})
        EXPECT_FALSE(desktop::openURLInSystem(refused)) << refused;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "pwned"));
}

TEST_F(URLOpenerTest, TheApplicationOpensThroughTheDesktop)
{
    ui::testing::ApplicationScope scope;
    auto app = ui::Application::sharedApplication();
    desktop::installURLOpener(*app);
    EXPECT_TRUE(app->canOpenURL("https://example.com/"));
    EXPECT_FALSE(app->canOpenURL("file:///etc/passwd"));
    ASSERT_TRUE(app->openURL("https://example.com/plans"));
    EXPECT_EQ(arguments(), "https://example.com/plans\n");
}

} // namespace
