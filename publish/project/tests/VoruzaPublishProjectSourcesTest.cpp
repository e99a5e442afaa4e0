// The module list's cloud-file and embed sources, as the facade opens the list, headless on the manual clock.
#include "ProjectEditorFixture.h"

#include "model/assets/VoruzaSelection.h"
#include "model/assets/testing/ScriptedAssetFile.h"
#include "model/network/VoruzaCloudManager.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/system/Pasteboard.h"
#include "publish/project/VoruzaPublishEmbedServices.h"
#include "publish/testing/VideoThumbnailServer.h"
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

// The embed source against the loopback video services.
class ProjectEmbedTest : public ProjectSourcesTest {
protected:
    void SetUp() override
    {
        ProjectSourcesTest::SetUp();
        settings = server.writeSettings();
        ASSERT_TRUE(videos.pointSettingsAt(settings));
        ns::testing::ConfigurationFile::use(settings);
        pasteboardBefore = ui::Pasteboard::generalPasteboard().string();
    }
    void TearDown() override
    {
        videos.release();
        ui::Pasteboard::generalPasteboard().setString(pasteboardBefore);
        ProjectSourcesTest::TearDown();
    }
    std::shared_ptr<ui::AlertController> shownAlert() const
    {
        for (ui::ViewController* at = presenter.get(); at; at = at->presentedViewController().get())
            if (auto shown = std::dynamic_pointer_cast<ui::AlertController>(at->presentedViewController()))
                return shown;
        return nullptr;
    }
    static std::shared_ptr<ui::AlertAction> action(const ui::AlertController& alert, const std::string& title)
    {
        for (const auto& a : alert.actions())
            if (a->title() == title)
                return a;
        return nullptr;
    }
    // The prompt's OK with the field as it stands (the pasteboard's text) or as typed; the fetch waited out.
    void enter(VoruzaPublishProjectViewController& list, const std::optional<std::string>& typed = std::nullopt)
    {
        const std::size_t before = list.items().size();
        list.addContentEmbed();
        scope.advance(0.5);
        auto prompt = shownAlert();
        ASSERT_TRUE(prompt);
        ASSERT_EQ(prompt->textFields().size(), 1u);
        if (typed)
            prompt->textFields().front()->setText(*typed);
        auto ok = action(*prompt, "OK");
        ASSERT_TRUE(ok);
        prompt->chooseAction(*ok);
        EXPECT_TRUE(untilOnTheClock([&] {
            auto shown = shownAlert();
            return list.items().size() > before || (shown && shown != prompt);
        }));
        scope.advance(0.5);
    }
    std::shared_ptr<VoruzaPublishProjectTableItem> last(VoruzaPublishProjectViewController& list) const
    {
        return std::dynamic_pointer_cast<VoruzaPublishProjectTableItem>(list.items().back());
    }

    publish_testing::VideoThumbnailServer videos;
    std::string settings;
    std::optional<std::string> pasteboardBefore;
};

// The prompt offers the pasteboard's text and OK takes it untouched; a known service's code asks for its video's
// thumbnail by the id in the code (escaped as one segment), the description service's through its reply's large
// thumbnail; a 404, malformed JSON or a file address leave the module without a thumbnail; bare text is an embed
// too. Each module is numbered one above the last, with the host of the code's first link.
TEST_F(ProjectEmbedTest, PastedCodeBecomesANumberedEmbedWithTheThumbnailItsServiceGives)
{
    const auto jpeg = cg::encodeImage(markedPage(48, 36), cg::ImageType::JPEG);
    const std::string thumbnail(jpeg.begin(), jpeg.end());
    videos.setThumbnail("abc_D-9", thumbnail);
    videos.setDescription("123", videos.descriptionNaming("/large/123.jpg"));
    videos.setFile("/large/123.jpg", thumbnail);
    videos.setDescription("5", "[{\"thumbnail_large\": ");
    const std::string local = dir + "/local.jpg";
    cg::writeImageFile(markedPage(48, 36), local, cg::ImageType::JPEG);
    videos.setDescription("6", "[{\"thumbnail_large\":\"file://" + local + "\"}]");

    auto list = openWithSource(8, "Embed");
    ASSERT_TRUE(list);
    auto tapped = shownAlert();
    ASSERT_TRUE(tapped) << "the Embed button prompts";
    tapped->chooseAction(*action(*tapped, "Cancel"));
    scope.advance(0.5);
    EXPECT_FALSE(shownAlert());
    EXPECT_EQ(list->items().size(), 1u);
    struct Case {
        const char* name;
        std::string code;
        std::vector<std::string> asked;
        bool thumbnail;
        std::optional<std::string> host;
    };
    const std::vector<Case> cases = {
        {"first service, embed path in capitals",
         R"(<iframe src="https://www.thumbnails.example/EMBED/abc_D-9?rel=0" frameborder="0"></iframe>)",
         {"/vi/abc_D-9/0.jpg"},
         true,
         "www.thumbnails.example"},
        {"first service, /v/ path, no such thumbnail",
         "<embed src=\"http://thumbnails.example/v/Zz-1\">",
         {"/vi/Zz-1/0.jpg"},
         false,
         "thumbnails.example"},
        {"a letter outside ASCII stays inside its segment",
         "https://thumbnails.example/embed/\xC3\xA9t\xC3\xA9",
         {"/vi/%C3%A9t%C3%A9/0.jpg"},
         false,
         "thumbnails.example"},
        {"second service",
         R"(<iframe src="https://player.videos.example/video/123" allowfullscreen></iframe>)",
         {"/api/v2/video/123.json", "/large/123.jpg"},
         true,
         "player.videos.example"},
        {"second service, no description",
         "https://videos.example/video/404",
         {"/api/v2/video/404.json"},
         false,
         "videos.example"},
        {"second service, malformed description",
         "https://videos.example/video/5",
         {"/api/v2/video/5.json"},
         false,
         "videos.example"},
        {"second service, a file for a thumbnail",
         "https://videos.example/video/6",
         {"/api/v2/video/6.json"},
         false,
         "videos.example"},
        {"bare text", "a film of the harbour", {}, false, std::nullopt},
    };
    std::uint64_t number = list->embedSequence();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t askedBefore = videos.paths().size();
        ui::Pasteboard::generalPasteboard().setString(c.code);
        enter(*list);
        auto added = last(*list);
        ASSERT_TRUE(added);
        ASSERT_EQ(added->type, VoruzaPublishProjectModuleType::Embed);
        EXPECT_EQ(added->html, std::optional<std::string>(c.code)) << "the pasted text, untouched";
        EXPECT_EQ(added->embedSequence, ++number);
        EXPECT_EQ(added->embedHost, c.host);
        EXPECT_EQ(added->embedImage.has_value(), c.thumbnail);
        const auto paths = videos.paths();
        EXPECT_EQ(std::vector<std::string>(paths.begin() + long(askedBefore), paths.end()), c.asked);
        auto cell = cellAt(*list, long(list->items().size()) - 1);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->embedDetails()->attributedText().string(),
                  "Embed " + std::to_string(number) + (c.host ? "\n" + *c.host : std::string()));
    }
    png("project_embed_modules");
}

// An empty OK says so and adds nothing; a typed code replaces the suggestion; while the service is slow the
// spinner holds the list and the module comes after the answer; an unreachable service adds the module without a
// thumbnail; after deleting embed 2 of 3 the next is number 4.
TEST_F(ProjectEmbedTest, AnEmptyCodeAlertsASlowServiceHoldsTheListAndNumbersAreNotReused)
{
    ui::Pasteboard::generalPasteboard().setString(std::nullopt);
    auto list = openWithSource(8, "Embed");
    ASSERT_TRUE(list);
    auto prompt = shownAlert();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->title(), std::optional<std::string>("Embed Media Content"));
    EXPECT_EQ(prompt->message(), "Paste your embed code");
    ASSERT_EQ(prompt->textFields().size(), 1u);
    EXPECT_EQ(prompt->textFields().front()->text(), "");
    png("project_embed_prompt");
    prompt->chooseAction(*action(*prompt, "OK"));
    scope.advance(0.5);
    auto refusal = shownAlert();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->title(), std::optional<std::string>("Error"));
    EXPECT_EQ(refusal->message(), "You must paste your embed code.");
    refusal->chooseAction(*refusal->actions().front());
    scope.advance(0.5);
    EXPECT_EQ(list->items().size(), 1u);

    ui::Pasteboard::generalPasteboard().setString("not the code");
    videos.hold();
    list->addContentEmbed();
    scope.advance(0.5);
    prompt = shownAlert();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->textFields().front()->text(), "not the code");
    prompt->textFields().front()->setText("https://thumbnails.example/embed/slow");
    prompt->chooseAction(*action(*prompt, "OK"));
    videos.waitUntilHeld();
    scope.advance(0.5);
    EXPECT_TRUE(spinning(*list));
    EXPECT_EQ(list->items().size(), 1u) << "not before the answer";
    videos.release();
    EXPECT_TRUE(untilOnTheClock([&] { return list->items().size() == 2; }));
    EXPECT_FALSE(spinning(*list));
    EXPECT_EQ(last(*list)->html, std::optional<std::string>("https://thumbnails.example/embed/slow"));

    // Nobody listens on port 1 of the loopback address.
    auto plist = ns::PropertyListSerialization::propertyListWithContentsOfFile(settings);
    ASSERT_TRUE(plist && plist->dictionary());
    plist->dictionary()->setObject(ns::Value("http://127.0.0.1:1"), "EmbedDescriptionServiceHost");
    ASSERT_TRUE(ns::PropertyListSerialization::writePropertyList(*plist, settings, ns::PropertyListFormat::XML));
    enter(*list, "https://videos.example/video/77");
    EXPECT_EQ(list->items().size(), 3u);
    EXPECT_FALSE(last(*list)->embedImage);

    ASSERT_EQ(list->embedSequence(), 2u);
    enter(*list, "third");
    list->tableViewCommitEditingStyle(*list->tableView(), ui::TableViewCellEditingStyle::Delete, {0, 2});
    scope.advance(0.5);
    ASSERT_EQ(list->items().size(), 3u);
    enter(*list, "fourth");
    EXPECT_EQ(last(*list)->embedSequence, 4u);
}

} // namespace

namespace {

// The patterns in their order (the "/v/" path before "/embed/", both before the description service's), the id's
// letters, and the description's thumbnail: only an absolute web address is taken.
TEST(EmbedServicesTest, ThePatternsGoInOrderAndOnlyAWebAddressIsAThumbnail)
{
    const VoruzaPublishEmbedServices services{"thumbnails.example", "http://img", "videos.example", "http://api"};
    using Match = std::optional<VoruzaPublishEmbedMatch>;
    const auto thumbnail = [](const char* id) { return Match({VoruzaPublishEmbedService::Thumbnail, id}); };
    struct MatchCase {
        const char* code;
        Match match;
    };
    for (const MatchCase& c : std::vector<MatchCase>{
             {"x thumbnails.example/embed/first y thumbnails.example/v/second", thumbnail("second")},
             {"videos.example/video/42 thumbnails.example/embed/Ab_9-z.more", thumbnail("Ab_9-z")},
             {"https://VIDEOS.EXAMPLE/VIDEO/42abc", Match({VoruzaPublishEmbedService::Description, "42"})},
             {"thumbnailsXexample/embed/dot-is-no-wildcard", std::nullopt},
             {"videos.example/video/abc", std::nullopt},
             {"no link at all", std::nullopt},
         }) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(VoruzaPublishMatchEmbedHtml(c.code, services), c.match);
    }
    EXPECT_EQ(VoruzaPublishEmbedRequestAddress({VoruzaPublishEmbedService::Description, "42"}, services),
              "http://api/api/v2/video/42.json");

    struct AddressCase {
        const char* reply;
        std::optional<std::string> address;
    };
    for (const AddressCase& c : std::vector<AddressCase>{
             {R"([{"thumbnail_large":"https://i.example/1_640.jpg"}])", "https://i.example/1_640.jpg"},
             {R"([{"thumbnail_large":"http://i.example/1.jpg"},{"thumbnail_large":"https://other"}])",
              "http://i.example/1.jpg"},
             {R"([{"thumbnail_large":"file:///etc/passwd"}])", std::nullopt},
             {R"([{"thumbnail_large":"/vi/1/0.jpg"}])", std::nullopt},
             {R"j([{"thumbnail_large":"javascript:alert(1)"}])j", std::nullopt},
             {R"([{"thumbnail_large":42}])", std::nullopt},
             {R"({"thumbnail_large":"https://i.example/1.jpg"})", std::nullopt},
             {R"([])", std::nullopt},
             {R"([{"thumbnail_large":)", std::nullopt},
         }) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(VoruzaPublishEmbedThumbnailAddress(c.reply), c.address);
    }
}

} // namespace
