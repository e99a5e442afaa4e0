/*
 * Builds a small package in a fresh temporary directory, makes it the main bundle and checks which
 * file a resource name leads to. A name missing from pelloc.bundle is looked up in
 * pelloc-extras.bundle as well, while other bundles get no second lookup. A resource found nowhere
 * is logged and yields nullopt from PellocBundle, but an empty string from base::pathForResource.
 */
#include "engine/base/files/PellocBundle.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "platform/foundation/testing/RemoveTree.h"

namespace {

namespace fs = std::filesystem;

// A package with "pelloc.bundle/x.png" and "pelloc-extras.bundle/y.png", installed as the main bundle.
class PellocBundleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "pelloc-bundle-XXXXXX").string();
        // mkdtemp replaces the X characters in the string itself, so pattern holds the real
        // directory name only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        write("pelloc.bundle/x.png");
        write("pelloc-extras.bundle/y.png");
        write("other.bundle/w.png");
        ns::Bundle::setMainBundlePath(root_.string());
    }
    void TearDown() override
    {
        // The main bundle path is static and outlives the fixture, so it is reset before the
        // directory goes.
        ns::Bundle::setMainBundlePath("");
        (void)ns::testing::removeTree(root_);
    }
    void write(const std::string& relative)
    {
        fs::create_directories((root_ / relative).parent_path());
        // The unnamed stream is destroyed at the end of the statement, which closes the file
        // before a lookup can need it.
        std::ofstream(root_ / relative) << "data";
    }
    std::string path(const std::string& relative) const { return (root_ / relative).string(); }

    fs::path root_;
};

TEST_F(PellocBundleTest, FindsResourcesInTheirBundleThenInTheExtras)
{
    EXPECT_EQ(PellocBundle::pathForResource("pelloc.bundle/x.png"), path("pelloc.bundle/x.png"));
    EXPECT_EQ(PellocBundle::pathForResource("other.bundle/w.png"), path("other.bundle/w.png"));
    EXPECT_EQ(PellocBundle::pathForResource("pelloc.bundle/y.png"), path("pelloc-extras.bundle/y.png"));
    EXPECT_EQ(base::pathForResource("pelloc.bundle/y.png"), path("pelloc-extras.bundle/y.png"));
}

TEST_F(PellocBundleTest, MissingResourcesAreLoggedOnceAndYieldNothing)
{
    struct Case {
        std::string name;
        std::string logged;
    };
    // y.png does exist in the extras, so the case "other.bundle/y.png" would find it if the second
    // lookup applied to other bundles.
    const Case cases[] = {
        {"other.bundle/z.png", "other.bundle/z.png"}, // no extras lookup outside pelloc.bundle
        {"pelloc.bundle/z.png", "pelloc-extras.bundle/z.png"}, {"other.bundle/y.png", "other.bundle/y.png"},
        {"nowhere.bundle/x.png", "nowhere.bundle/x.png"},      {"no-slash", "no-slash"},
    };
    std::vector<std::string> lines;
    ns::LogCapture capture([&](ns::LogLevel, std::string_view text) { lines.emplace_back(text); });
    for (const Case& c : cases) {
        lines.clear();
        EXPECT_EQ(PellocBundle::pathForResource(c.name), std::nullopt) << c.name;
        // Comparing with a list of one demands a single line, even for "pelloc.bundle/z.png",
        // where two bundles are searched and the log names the second.
        EXPECT_EQ(lines, std::vector<std::string>{"Resource not found for " + c.logged}) << c.name;
    }
    EXPECT_EQ(base::pathForResource("pelloc.bundle/missing.png"), "");
}

} // namespace
