#include "model/network/base/VoruzaKitResources.h"
#include "platform/foundation/files/Bundle.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class KitResourcesTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::Bundle::setBuiltResourcesPath("");
    }
};

// The bundles inside the kit's resources are found there, once, and found anew when the main bundle moves: a
// cache kept past the move would hand out the old folder's bundle.
TEST_F(KitResourcesTest, InnerBundlesAreFoundOncePerMainBundle)
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    auto browser = VoruzaKitResources::assetBrowserBundle();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(std::filesystem::path(browser->bundlePath()).filename(), "AssetBrowser.bundle");
    EXPECT_EQ(VoruzaKitResources::innerBundle("assetBrowser", "AssetBrowser.bundle"), browser);
    auto auth = VoruzaKitResources::innerBundle("auth", "Auth.bundle");
    ASSERT_NE(auth, nullptr);
    EXPECT_EQ(std::filesystem::path(auth->bundlePath()).parent_path(),
              std::filesystem::path(VoruzaKitResources::sdkResourcesBundle()->resourcePath()));

    const auto empty = std::filesystem::path(::testing::TempDir()) / "kit-resources-empty";
    std::filesystem::create_directories(empty);
    ns::Bundle::setMainBundlePath(empty.string());
    ns::Bundle::setBuiltResourcesPath(empty.string()); // the build's mirror would find them too
    EXPECT_EQ(VoruzaKitResources::sdkResourcesBundle(), nullptr);
    EXPECT_EQ(VoruzaKitResources::assetBrowserBundle(), nullptr);

    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    ns::Bundle::setBuiltResourcesPath("");
    EXPECT_NE(VoruzaKitResources::assetBrowserBundle(), nullptr);
}

} // namespace
