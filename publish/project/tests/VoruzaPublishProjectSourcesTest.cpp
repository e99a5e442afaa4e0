// The module list's cloud-file and embed sources, as the facade opens the list, headless on the manual clock.
#include "ProjectEditorFixture.h"

#include "model/assets/VoruzaSelection.h"
#include "model/assets/testing/ScriptedAssetFile.h"
#include "model/network/VoruzaCloudManager.h"
#include "platform/foundation/FileManager.h"
#include "ui/assets/VoruzaUXAssetBrowser.h"
#include "ui/assets/common/VoruzaCommonHelpers.h"
#include "ui/assets/testing/ScriptedAssetBrowser.h"

#include <gtest/gtest.h>

namespace {

using project_testing::markedPage;
using voruza::testing::ScriptedAssetBrowser;
using voruza::testing::ScriptedAssetFile;

class ProjectSourcesTest : public project_testing::ProjectEditorTest {
protected:
    void SetUp() override
    {
        ProjectEditorTest::SetUp();
        // The cloud sessions read the client from the identity service: the same double as the signed-in manager.
        previousIdentity_ = VoruzaAuthIdentityManagementService::sharedService();
        VoruzaAuthIdentityManagementService::setSharedService(
            std::make_shared<voruza::testing::VoruzaIdentityServiceDouble>(auth));
        // A signed-in person with a known cloud: the browser opens at once rather than asking for the clouds.
        VoruzaCloudManager::sharedManager()->setDefaultCloud(VoruzaCloud::create());
    }
    void TearDown() override
    {
        VoruzaCloudManager::sharedManager()->setDefaultCloud(nullptr);
        ProjectEditorTest::TearDown();
        VoruzaAuthIdentityManagementService::setSharedService(previousIdentity_);
    }
    // The list in edit mode with only this source on its toolbar; the button of that label tapped.
    std::shared_ptr<VoruzaPublishProjectViewController> openWithSource(std::int64_t resource, const std::string& label)
    {
        auto list = open({markedPage(400, 300)}, 14, resource);
        if (!list)
            return nullptr;
        list->changeToEditMode();
        scope.advance(1);
        for (const auto& holder : list->toolbarView()->subviews())
            for (const auto& view : holder->subviews())
                if (auto button = std::dynamic_pointer_cast<ui::Button>(view);
                    button && button->accessibilityLabel() == label)
                    tap(*button);
        return list;
    }
    static bool spinning(VoruzaPublishProjectViewController& list)
    {
        return list.spinnerView()->animationTimer() && !list.view()->isUserInteractionEnabled();
    }
    static std::shared_ptr<ScriptedAssetFile> cloudFile(voruza::testing::DownloadOutcome outcome, double width,
                                                        double height)
    {
        auto file = std::make_shared<ScriptedAssetFile>("picture.psd", std::move(outcome));
        if (width > 0)
            file->setOptionalMetadata(ns::Dictionary::create({{"width", width}, {"height", height}}));
        return file;
    }
    static std::vector<std::shared_ptr<VoruzaSelection>> chosen(const std::shared_ptr<VoruzaAssetFile>& file)
    {
        return {std::make_shared<VoruzaSelectionAssetFile>(file)};
    }

    std::shared_ptr<VoruzaAuthIdentityManagementService> previousIdentity_;
    voruza::testing::AssetBrowserScope browserScope;
    std::shared_ptr<ScriptedAssetBrowser> browser = ScriptedAssetBrowser::install();
};

// Cirrane: the file browser over the list's navigation, offering only the files; the chosen file's JPEG rendition
// is asked at the file's size with the width held to 2048, under the spinner with Next off, and the bytes as they
// came become the image file of a module at the end.
TEST_F(ProjectSourcesTest, ACloudFilesRenditionBecomesAnImageModuleAtItsOwnSizeWithTheWidthHeldTo2048)
{
    const auto jpeg = cg::encodeImage(markedPage(64, 48), cg::ImageType::JPEG);
    const ns::Data rendition(jpeg.data(), jpeg.size());
    struct Case {
        double width, height;
        cg::Size asked;
    };
    auto list = openWithSource(1, "Cirrane");
    ASSERT_TRUE(list);
    ASSERT_EQ(browser->openings.size(), 1u);
    const auto& opening = browser->openings.front();
    EXPECT_EQ(opening.parent.get(), list->navigationController());
    const auto& filter = opening.configuration->dataSourceFilter();
    ASSERT_TRUE(filter);
    EXPECT_TRUE(filter->isInclusive());
    EXPECT_EQ(filter->dataSources(), VoruzaAssetDataSourceFilter::List{VoruzaAssetDataSourceFiles});
    list->toggleEditPreviewMode(); // Next is only offered in preview
    scope.advance(1);
    ASSERT_TRUE(list->nextItem()->isEnabled());
    std::size_t modules = 1;
    for (const Case& c : std::vector<Case>{{4000, 3000, {2048, 1536}}, {1500, 3000, {1500, 3000}}, {0, 0, {0, 0}}}) {
        SCOPED_TRACE(c.width);

        auto file = cloudFile(rendition, c.width, c.height);
        browser->choose(chosen(file));
        EXPECT_TRUE(spinning(*list));
        EXPECT_FALSE(list->nextItem()->isEnabled());
        EXPECT_EQ(file->requestedType, std::optional<int>(VoruzaAssetFileRenditionTypeJPEG));
        EXPECT_EQ(file->requestedSize, c.asked);
        EXPECT_EQ(file->requestedPriority, 8);
        EXPECT_TRUE(file->askedForProgress);
        scope.advance(1);
        EXPECT_FALSE(spinning(*list));
        EXPECT_TRUE(list->nextItem()->isEnabled());
        ASSERT_EQ(list->items().size(), ++modules);
        auto added = std::dynamic_pointer_cast<VoruzaPublishProjectTableItem>(list->items().back());
        ASSERT_TRUE(added && added->imagePath);
        EXPECT_EQ(added->type, VoruzaPublishProjectModuleType::Image);
        EXPECT_EQ(std::filesystem::path(*added->imagePath).parent_path(),
                  std::filesystem::path(*VoruzaPublishProjectSpecs::sharedSpecs()->tempDirectory()));
        EXPECT_EQ(std::filesystem::path(*added->imagePath).extension(), ".jpg");
        EXPECT_EQ(ns::FileManager::defaultManager()->contentsAtPath(*added->imagePath), rendition) << "as it came";
    }
}

// A cancelled or failed rendition stops the spinner and adds nothing; a pick that is no file, or none, asks for
// nothing at all.
TEST_F(ProjectSourcesTest, ACancelledOrFailedRenditionAndAPickThatIsNoFileAddNothing)
{
    auto list = openWithSource(1, "Cirrane");
    ASSERT_TRUE(list);
    list->toggleEditPreviewMode();
    scope.advance(1);
    for (const voruza::testing::DownloadOutcome& outcome :
         {voruza::testing::DownloadOutcome(voruza::testing::Cancelled{}),
          voruza::testing::DownloadOutcome(ns::Error::create("VoruzaAssetErrorDomain", 1))}) {
        auto file = cloudFile(outcome, 100, 100);
        browser->choose(chosen(file));
        EXPECT_TRUE(spinning(*list));
        scope.advance(1);
        EXPECT_FALSE(spinning(*list));
        EXPECT_TRUE(list->nextItem()->isEnabled());
        EXPECT_EQ(list->items().size(), 1u);
    }
    browser->choose({std::make_shared<VoruzaSelection>(std::make_shared<int>(1))});
    browser->choose({});
    browser->fail(ns::Error::create("VoruzaAssetErrorDomain", 2));
    EXPECT_FALSE(spinning(*list));
    scope.advance(1);
    EXPECT_EQ(list->items().size(), 1u);
}

} // namespace
