// The work-in-progress preview with and without the fake photo editor: its bar by device and locale, Next by
// the editing options, and the edit's render replacing the image or keeping it.
#include "FacadeTest.h"

#include <algorithm>

#include "platform/foundation/dates/TimeZone.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "publish/VoruzaPublishWIPPreviewController.h"
#include "publish/kit/VoruzaPublishNavigationController.h"
#include "platform/net/testing/RecordedRequests.h"

using facade_testing::FacadeTest;

namespace preview_tests {

// Red is the same over the whole page, so a single pixel tells which page is on show: 200 is the
// one open() installs, 20 the scripted render and 99 the one handed over by the editor.
cg::Image page(std::uint8_t red, int width = 800, int height = 600)
{
    auto image = cg::Image::create(width, height, cg::PixelFormat::RGBA8Premultiplied);
    std::uint8_t* p = image.mutableData();
    for (int i = 0; i < width * height; ++i) {
        p[4 * i] = red;
        // The column's ramp from left to right: at width 800, column 400 gives 400 * 200 / 800 =
        // 100 and the last column 199. Multiplying before dividing keeps the integer steps fine;
        // dividing first would give 0 in every column.
        p[4 * i + 1] = std::uint8_t(i % width * 200 / width);
        p[4 * i + 2] = 90;
        // Opaque, so the premultiplied channels are the plain ones and the red reads back as it
        // was written.
        p[4 * i + 3] = 255;
    }
    return image;
}

class PreviewTest : public FacadeTest {
protected:
    // The locale and the fake editor's settings are static and outlive the fixture. They are put
    // back here rather than at the end of a test, because a failing ASSERT leaves the test body
    // early.
    void TearDown() override
    {
        ns::Locale::setCurrentLocaleIdentifier("");
        publish_testing::FakePhotoEditor::holdsRender = false;
        publish_testing::FakePhotoEditor::renderFails = false;
        publish_testing::FakePhotoEditor::renderResult.reset();
        FacadeTest::TearDown();
    }
    // The preview over the window as the facade shows it, the shared specs holding the page and the options.
    std::shared_ptr<VoruzaPublishWIPPreviewController> open(std::int64_t options, ns::Value original = ns::Value())
    {
        auto specs = VoruzaPublishWIPSpecs::sharedSpecs();
        // Blank specs first, so nothing a previous row or test set carries over into this preview.
        specs->resetSpecs();
        specs->setWipImage(page(200));
        specs->setTitle(std::string("Harbour"));
        specs->setTags(std::vector<std::string>{"ink"});
        // A null value makes a new work in progress; a value such as 7 makes a revision of that
        // one.
        specs->setOriginalWIPId(original);
        specs->setEditingOptions(options);
        auto preview = VoruzaPublishWIPPreviewController::create();
        preview->setDelegate(host);
        navigation = VoruzaPublishNavigationController::createWithRootViewController(preview);
        // The navigation controller holds the preview and the preview holds the block, so a strong
        // pointer here would close a cycle and keep both alive. The block also captures the
        // fixture, which must outlive any call to it.
        std::weak_ptr<ui::NavigationController> weak = navigation;
        preview->setDismissBlock([weak, this] {
            VoruzaPublish::sharedInstance().dismissPublishNavigationController(weak.lock(),
                                                                               VoruzaPublishActionTypeWIPPublish, host);
        });
        VoruzaPublish::sharedInstance().presentPublishNavigationController(navigation, presenter,
                                                                           VoruzaPublishActionTypeWIPPublish, host);
        // Lets the presentation finish on the test's clock, so callers get a preview that is
        // already on screen.
        scope.advance(1);
        return preview;
    }
    // Replaced by each open(). The dismiss block has only a weak pointer to it, and a test
    // compares it with what the presenter still shows.
    std::shared_ptr<ui::NavigationController> navigation;
    // Turns the bar into plain strings in its own order, so a row can compare titles, gaps and
    // sequence at once. A gap 20 wide becomes "space 20", its width cut to a whole number, and an
    // item without a title becomes "".
    static std::vector<std::string> rightItems(VoruzaPublishWIPPreviewController& preview)
    {
        std::vector<std::string> out;
        for (const auto& item : preview.navigationItem()->rightBarButtonItems())
            out.push_back(item->isSpace() ? "space " + std::to_string(int(item->width())) : item->title().value_or(""));
        return out;
    }
    // Tells three cases apart: "none" without a title view, the text of the first label directly
    // inside it, and "" when the view holds no label. A row expecting "" therefore still requires
    // a title view.
    static std::string titleShown(VoruzaPublishWIPPreviewController& preview)
    {
        auto view = preview.navigationItem()->titleView();
        if (!view)
            return "none";
        for (const auto& sub : view->subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(sub))
                return label->text();
        return "";
    }
};

TEST_F(PreviewTest, TheBarShowsNextAloneWithoutTheEditorAndATitleOnlyWhereTheLocaleOrDeviceAllows)
{
    struct Row {
        const char* name;
        // Decides both whether the fake editor exists and which editing options are used: 6 with
        // it, 2 without.
        bool editor;
        ns::Device::Idiom idiom;
        const char* locale;
        std::vector<std::string> items;
        std::string title;
    };
    const std::vector<Row> rows = {
        {"phone_english", false, ns::Device::Idiom::Phone, "en_GB", {"Next"}, "Publish"},
        {"phone_french", false, ns::Device::Idiom::Phone, "fr_FR", {"Next"}, ""},
        {"phone_plain_en", true, ns::Device::Idiom::Phone, "en", {"Next", "space 20", "Edit"}, ""},
        {"pad_french", true, ns::Device::Idiom::Pad, "fr_FR", {"Next", "space 20", "Edit"}, "Publish on Folivo"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clearFacade();
        // Filled only for the rows with an editor and destroyed at the end of each pass, so the
        // scope of one row does not reach the next.
        std::optional<publish_testing::FakePhotoEditorScope> editor;
        if (row.editor)
            editor.emplace();
        // Device and locale come before open(), as the bar is read straight after it with nothing
        // to refresh it in between.
        ns::Device::setUserInterfaceIdiom(row.idiom);
        ns::Locale::setCurrentLocaleIdentifier(row.locale);
        auto preview = open(row.editor ? 6 : 2);
        ASSERT_TRUE(preview);
        EXPECT_EQ(preview->title(), "Back");
        EXPECT_EQ(rightItems(*preview), row.items);
        EXPECT_EQ(titleShown(*preview), row.title);
        EXPECT_EQ(preview->navigationItem()->leftBarButtonItem() != nullptr, true);
        EXPECT_EQ(preview->view()->backgroundColor(), (ui::Color{0, 0, 0, 1}));
        EXPECT_EQ(preview->wipImageView()->contentMode(), ui::ViewContentMode::ScaleAspectFit);
        ui::testing::writeTestPng(ui::testing::render(*window), std::string("preview_") + row.name);
    }
}

TEST_F(PreviewTest, NextPushesTheFormWithItsStepOrPublishesAtOnceTheRevisionWhenAnOriginalIsSet)
{
    publish_testing::FakePhotoEditorScope editor;
    // Options 6: the form is pushed over the preview, nothing is sent.
    auto preview = open(6);
    ASSERT_TRUE(preview);
    preview->goContinue();
    scope.advance(1);
    auto* pushedOn = preview->navigationController();
    ASSERT_TRUE(pushedOn);
    EXPECT_TRUE(std::dynamic_pointer_cast<VoruzaPublishWIPViewController>(pushedOn->topViewController()));
    EXPECT_TRUE(server.requestsTo("/v2/wips").empty());

    struct Row {
        ns::Value original;
        std::string path;
    };
    // The same Next with options 2 skips the form. Without an original it posts to /v2/wips, and
    // with original 7 to /v2/wips/7.
    for (const Row& row : {Row{ns::Value(), "/v2/wips"}, Row{ns::Value(7), "/v2/wips/7"}}) {
        SCOPED_TRACE(row.path);
        clearFacade();
        host->calls.clear();
        // The wait below is for one request more than this, so requests already recorded for the
        // path cannot end it early.
        const std::size_t before = server.requestsTo(row.path).size();
        preview = open(2, row.original);
        ASSERT_TRUE(preview);
        preview->goContinue();
        ASSERT_TRUE(untilOnTheClock([&] { return server.requestsTo(row.path).size() > before; }));
        EXPECT_NE(presenter->presentedViewController(), std::static_pointer_cast<ui::ViewController>(navigation))
            << "the publishing screens are gone";
        ASSERT_GE(host->calls.size(), 3u);
        // Only the first three calls are compared, since the server's answer may already have
        // added the outcome as a fourth. Their order shows the upload starting between the two
        // closing calls.
        EXPECT_EQ(std::vector(host->calls.begin(), host->calls.begin() + 3),
                  (std::vector<std::string>{"wipPublishWillClose", "wipPublishDidStart", "wipPublishDidClose"}));
        EXPECT_EQ(ns::testing::lastOf(server.requestsTo(row.path)).method, "POST");
        // The answer ends the flow and resets the shared specs: it must not land in the next row's.
        ASSERT_TRUE(until([&] {
            return std::find_if(host->calls.begin(), host->calls.end(), [](const std::string& call) {
                       return call == "wipPublishDidComplete" || call == "wipPublishDidFail";
                   }) != host->calls.end();
        }));
    }
}

TEST_F(PreviewTest, NextAndEditWaitForTheRenderWhichReplacesTheImageOrKeepsItOnFailure)
{
    publish_testing::FakePhotoEditorScope editor;
    // Holds each render back until finishRender(), which gives the test time to look at the screen
    // while it is pending.
    publish_testing::FakePhotoEditor::holdsRender = true;
    struct Row {
        const char* name;
        bool fails;
        std::uint8_t red; // of the image the specs hold after the render
    };
    // A finished render leaves its own red of 20; a failed one leaves the 200 of the page that
    // open() installed.
    for (const Row& row : {Row{"rendered", false, 20}, Row{"failed", true, 200}}) {
        SCOPED_TRACE(row.name);
        clearFacade();
        publish_testing::FakePhotoEditor::renderFails = row.fails;
        // Set for the failing row too, so finding 200 there shows that the failure kept the old
        // image although a result was at hand.
        publish_testing::FakePhotoEditor::renderResult = page(20);
        auto preview = open(6);
        ASSERT_TRUE(preview && preview->editItem());
        preview->goEdit();
        scope.advance(1);
        EXPECT_TRUE(preview->isEditingImage());
        EXPECT_FALSE(preview->nextItem()->isEnabled());
        EXPECT_FALSE(preview->editItem()->isEnabled());
        EXPECT_EQ(preview->wipImageView()->alpha(), 0.25);
        EXPECT_TRUE(preview->editingIndicatorView()->isAnimating());
        auto fake = publish_testing::FakePhotoEditor::last();
        ASSERT_TRUE(fake);
        // The editor hands over a page with red 99, which neither row expects at the end: the
        // final image has to come from the render or be the old one.
        preview->photoEditor(*fake, page(99));
        scope.advance(1);
        EXPECT_FALSE(preview->nextItem()->isEnabled()) << "the buttons wait for the render, not the editor";
        fake->finishRender();
        scope.advance(1);
        EXPECT_FALSE(preview->isEditingImage());
        EXPECT_TRUE(preview->nextItem()->isEnabled());
        EXPECT_TRUE(preview->editItem()->isEnabled());
        EXPECT_EQ(preview->wipImageView()->alpha(), 1);
        EXPECT_FALSE(preview->editingIndicatorView()->isAnimating());
        auto image = VoruzaPublishWIPSpecs::sharedSpecs()->wipImage();
        ASSERT_TRUE(image);
        // The specs feed the upload and the image view is what the user sees, so both must hold
        // the same picture.
        EXPECT_EQ(ui::testing::pixel(*image, 10, 10)[0], row.red);
        EXPECT_EQ(ui::testing::pixel(preview->wipImageView()->image(), 10, 10)[0], row.red);
    }
}

} // namespace preview_tests
