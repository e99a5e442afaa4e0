/*
 * Runs shader sources through the include expansion and checks the resulting text, or the failure.
 * The fixture points the main bundle at a temporary folder holding one small snippet, while the
 * last test reads the real resources.
 */
#include "engine/operators/swept/ShaderSnippets.h"
#include "platform/foundation/files/Bundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>
#include "platform/foundation/testing/RemoveTree.h"

namespace {

class ShaderSnippetsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        root = std::filesystem::path(testing::TempDir()) / ("snippets-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "s.bundle");
        std::ofstream(root / "s.bundle/part.glsl") << "float part() { return 1.0; }\n";
        ns::Bundle::setMainBundlePath(root.string());
    }
    void TearDown() override
    {
        // The bundle path outlives the fixture, so it goes back to the real resources before the
        // folder is removed.
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        (void)ns::testing::removeTree(root);
    }
    std::filesystem::path root;
};

TEST_F(ShaderSnippetsTest, IncludeLinesBecomeTheSnippet)
{
    std::string source = "precision highp float;\n#pragma pelloc_include \"s.bundle/part.glsl\"\nvoid main() {}\n";
    ASSERT_TRUE(renderer::insertShaderSnippets(source));
    // The blank line comes from two line ends: the snippet's own and that of the include line it
    // replaces.
    EXPECT_EQ(source, "precision highp float;\nfloat part() { return 1.0; }\n\nvoid main() {}\n");

    std::string plain = "void main() {}\n";
    ASSERT_TRUE(renderer::insertShaderSnippets(plain));
    EXPECT_EQ(plain, "void main() {}\n");
}

TEST_F(ShaderSnippetsTest, MissingOrMalformedIncludesFail)
{
    std::string missing = "#pragma pelloc_include \"s.bundle/none.glsl\"\n";
    EXPECT_FALSE(renderer::insertShaderSnippets(missing));
    // The named file exists, so the missing closing quote alone has to cause the failure.
    std::string unclosed = "#pragma pelloc_include \"s.bundle/part.glsl\nvoid main() {}\n";
    EXPECT_FALSE(renderer::insertShaderSnippets(unclosed));
}

TEST(PenShaders, TheBundledPenProgramIncludesTheSharedCoverage)
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    std::string fragment = "#pragma pelloc_include \"pelloc.bundle/swept_coverage.glsl\"\n";
    ASSERT_TRUE(renderer::insertShaderSnippets(fragment));
    EXPECT_NE(fragment.find("float sweptCoverage("), std::string::npos);
}

} // namespace
