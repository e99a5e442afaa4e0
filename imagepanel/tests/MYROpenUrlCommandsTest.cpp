/*
 * Checks that an application's address is preferred and a web page is the fallback, without
 * starting a browser. The setup puts a recording script ahead of the system's opener on the search
 * path and then installs the desktop opener. After a call, an address the application took is
 * found in its list of opened addresses, and one passed to the desktop is found in a file written
 * by the script.
 */
#include "imagepanel/MYROpenUrlCommands.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/host/URLOpener.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The desktop's opener with a recording xdg-open first on the search path: each run writes its arguments,
// one a line, to a file of its own.
class MYROpenUrlCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "myr-openurl-XXXXXX").string();
        // mkdtemp replaces the X characters in the string itself, so the pattern holds the real
        // folder name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        const auto script = dir / "xdg-open";
        // The arguments go to a .tmp file that is then renamed, so a reader never meets a
        // half-written run. The shell's process id in the name gives each run its own file.
        std::ofstream(script) << "#!/bin/sh\nout=\"" << dir.string()
                              << "/run.$$\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.tmp\"\n"
                                 "mv \"$out.tmp\" \"$out\"\n";
        fs::permissions(script, fs::perms::owner_all);
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        // The old path stays behind the new folder, because the script itself still needs to find
        // mv.
        setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
        desktop::installURLOpener(*ui::Application::sharedApplication());
    }
    void TearDown() override
    {
        setenv("PATH", oldPath.c_str(), 1);
        EXPECT_FALSE(ns::testing::removeTree(dir));
    }
    std::vector<fs::path> runs() const
    {
        std::vector<fs::path> out;
        // Skips the script itself and runs still being written, such as "run.12.tmp".
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().rfind("run.", 0) == 0 && entry.path().extension() != ".tmp")
                out.push_back(entry.path());
        return out;
    }
    // The arguments of the one run of the opener, once it has run (it is not waited for).
    std::string onlyRun() const
    {
        // A limit for an opener that never starts: the function then returns "(0 runs)" and the
        // comparison fails with that text instead of hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (runs().empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        const auto found = runs();
        // Several runs are not told apart but reported by their number, so an unwanted second
        // start fails the caller's comparison.
        if (found.size() != 1)
            return "(" + std::to_string(found.size()) + " runs)";
        std::ifstream in(found[0]);
        std::stringstream text;
        text << in.rdbuf();
        // Removed so that the next call in the same test counts from zero again.
        fs::remove(found[0]);
        return text.str();
    }

    ui::testing::ApplicationScope app;
    fs::path dir;
    std::string oldPath;
};

TEST_F(MYROpenUrlCommandsTest, AnApplicationsAddressOpensWhenItsSchemeIsKnownElseTheWebPage)
{
    auto application = ui::Application::sharedApplication();
    application->registerURLScheme("folivo");
    MYROpenUrlCommands::openUrlWithApp("folivo://project/1", "https://www.example.test/project/1");
    EXPECT_EQ(application->openedURLs(), (std::vector<std::string>{"folivo://project/1"})) << "the web page stays shut";

    MYROpenUrlCommands::openUrlWithApp("nosuchapp://x", "https://www.example.test/x");
    // The script ends each argument with a newline, so this also shows that there was exactly one
    // argument.
    EXPECT_EQ(onlyRun(), "https://www.example.test/x\n");
    // An application address that forms no address falls back to the page.
    MYROpenUrlCommands::openUrlWithApp("not an address", "https://www.example.test/y");
    EXPECT_EQ(onlyRun(), "https://www.example.test/y\n");
}

TEST_F(MYROpenUrlCommandsTest, ShellTextReachesTheOpenerAsOneArgumentAndNoShellRunsIt)
{
    // A shell would split this at the semicolon and replace the $(id) part; the text must arrive
    // unchanged on a single line.
    const std::string page = "https://example.test/?q=;$(id)";
    MYROpenUrlCommands::openUrlWithApp("nosuchapp://x", page);
    EXPECT_EQ(onlyRun(), page + "\n");
}

TEST_F(MYROpenUrlCommandsTest, BadStringsAndForeignSchemesOpenNothing)
{
    std::vector<std::string> lines;
    // Collects log lines while it is in scope. The vector is declared first and so outlives the
    // capture that writes to it.
    ns::LogCapture capture([&](ns::LogLevel, std::string_view line) { lines.emplace_back(line); });
    MYROpenUrlCommands::openUrlWithApp("", "not an address");
    MYROpenUrlCommands::openUrlWithApp("with space://x", "");
    // One line for each of the two calls, whichever of their two strings was unusable.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("not opened"), std::string::npos) << lines[0];
    for (const char* refused : {"file:///etc/passwd", "javascript:x"})
        MYROpenUrlCommands::openUrlWithApp("nosuchapp://x", refused);
    EXPECT_TRUE(ui::Application::sharedApplication()->openedURLs().empty());
    // Each refused page added one more line: 2 + 2 = 4.
    EXPECT_EQ(lines.size(), 4u);
    // Whatever was started has had its chance to write.
    MYROpenUrlCommands::openUrlWithApp("nosuchapp://x", "https://example.test/last");
    // A run started by one of the refused calls would leave a second file and turn this into "(2
    // runs)".
    EXPECT_EQ(onlyRun(), "https://example.test/last\n");
}

} // namespace
