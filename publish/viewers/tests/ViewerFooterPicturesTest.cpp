// The pictures of the footers, the info screens and the work-in-progress views, at 1x and 2x: each is written as a
// PNG, read back through libpng at its size, and is not blank.
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/dates/Date.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/MailAccountScope.h"
#include "publish/VoruzaPublish.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/viewers/GXProjectInfoView.h"
#include "publish/viewers/GXWIPInfoView.h"
#include "publish/viewers/VoruzaPublishProjectDisplayFooterView.h"
#include "publish/viewers/VoruzaPublishProjectInfoController.h"
#include "publish/viewers/VoruzaPublishWIPDisplayFooterView.h"
#include "publish/viewers/VoruzaPublishWIPDisplayHeaderView.h"
#include "publish/viewers/VoruzaPublishWIPViewCustomizationDelegate.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Host half of the pair handed to the info screens. One class answers both the project and the
// work-in-progress delegate, so a single object serves all three info views the test builds. The
// sole override reports that app links can be opened; openAppURL itself is not overridden, because
// the test draws views and taps nothing.
class PicturesTestHost : public VoruzaPublishProjectViewDelegate, public VoruzaPublishWIPViewDelegate {
public:
    bool implementsOpenAppURL() const override { return true; }
};

// The customization half: tag search and reporting are claimed for projects and works in progress
// alike. These answers only state that a feature exists; the actions behind them are left at their
// inherited behaviour, since nothing here triggers them.
class PicturesTestCustomization : public VoruzaPublishProjectViewCustomizationDelegate,
                                  public VoruzaPublishWIPViewCustomizationDelegate {
public:
    bool implementsOpenProjectsWithTag() const override { return true; }
    bool implementsReportProject() const override { return true; }
    bool implementsOpenWIPsWithTag() const override { return true; }
    bool implementsReportWIP() const override { return true; }
};

// Keeps the process-wide state that the pictures depend on: idiom, screen bounds and accent
// colour. SetUp records the first two before a test changes them, and TearDown puts them back so
// that later tests do not inherit a phone-sized screen.
class ViewerFooterPicturesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // PELLOC_SOURCE_DIR has to be a string literal macro, since it is joined to the path by
        // adjacent-literal concatenation. TearDown does not undo the bundle path or the fonts, so
        // a fixture that needs other ones must set them itself.
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        idiom_ = ns::Device::userInterfaceIdiom();
        screen_ = ui::Screen::mainScreen()->bounds();
        const char* dir = std::getenv("PELLOC_TEST_PNG_DIR");
        // A folder named by the environment is used as it is and kept afterwards, so the pictures
        // can be looked at. SetUp does not create it.
        if (dir) {
            folder_ = dir;
        } else {
            // A writable array, because mkdtemp replaces the X's in place and returns a pointer to
            // the same buffer. Assigning to folder_ copies the text before the array goes out of
            // scope.
            char pattern[] = "/tmp/pelloc-viewer-pictures-XXXXXX";
            folder_ = ::mkdtemp(pattern);
            // Marks the folder as this fixture's to delete. It stays false for a folder from the
            // environment, which TearDown must not remove.
            owned_ = true;
        }
    }
    void TearDown() override
    {
        // The test clears the accent itself after its loop; repeating it here covers a test that
        // leaves before reaching that line, as the facade is a shared instance.
        VoruzaPublish::sharedInstance().clearAccentColor();
        ns::Device::setUserInterfaceIdiom(idiom_);
        ui::Screen::mainScreen()->setBounds(screen_);
        std::error_code ignored; // a folder left behind only costs space
        if (owned_)
            std::filesystem::remove_all(folder_, ignored);
    }

    // Written at both scales, read back with libpng at its size, and more than a flat fill.
    void picture(ui::View& view, const std::string& name)
    {
        // Adds the picture's name to each failure below, which would otherwise point at the same
        // lines for all the pictures.
        SCOPED_TRACE(name);
        // Layout is settled before the bounds are read and the view is rendered, so the expected
        // size and the drawn content agree.
        view.layoutIfNeeded();
        for (int scale : {1, 2}) {
            const std::string path = folder_ + "/" + name + "_" + std::to_string(scale) + "x.png";
            cg::writeImageFile(ui::testing::render(view, scale), path, cg::ImageType::PNG);
            const cg::Image back = cg::decodeImageFile(path);
            // A fractional size rounds up to whole pixels after scaling: a height of 100.5 gives
            // 101 at 1x and 201 at 2x. A failed ASSERT leaves only this helper, so a wrong size at
            // 1x skips the 2x file while the test goes on to its next picture.
            ASSERT_EQ(back.width(), int(std::ceil(view.bounds().width() * scale)));
            ASSERT_EQ(back.height(), int(std::ceil(view.bounds().height() * scale)));
            std::set<std::array<int, 4>> colours;
            // Every second pixel in both directions is enough to find variety: a 320 by 100
            // picture at 1x gives 160 x 50 = 8000 samples. At least five distinct colours must
            // turn up, so a flat fill, or a fill with one plain border, fails.
            for (int y = 0; y < back.height(); y += 2)
                for (int x = 0; x < back.width(); x += 2)
                    colours.insert(ui::testing::pixel(back, x, y));
            EXPECT_GT(colours.size(), 4u) << "a blank picture";
        }
    }

    // Builds a new project on each call, so the two entries given to the view-all footer are
    // separate objects. The times are fixed rather than taken from the clock, and lie 500000
    // seconds, a little under six days, apart.
    static std::shared_ptr<VoruzaPublishProject> longProject()
    {
        auto project = std::make_shared<VoruzaPublishProject>();
        project->publishedOn = ns::Date::dateWithTimeIntervalSince1970(1700000000);
        project->modifiedOn = ns::Date::dateWithTimeIntervalSince1970(1700500000);
        // Two paragraphs split by the newline, Japanese and then Arabic, so one text view has to
        // lay out left-to-right and right-to-left scripts.
        project->contentDescription =
            "港の夜明けを描いた習作です。光が水面に広がり、船の影がゆっくりと動いていきます。"
            "\nدراسة لميناء عند الفجر، حيث ينتشر الضوء على سطح الماء وتتحرك ظلال القوارب ببطء.";
        std::vector<ns::Value> tags;
        for (const char* tag :
             {"ink", "harbour", "dawn", "sketch night", "港", "ميناء", "water", "boats", "light", "study"})
            tags.emplace_back(std::string(tag));
        project->tags = ns::Array::create(std::move(tags));
        project->toolsUsed = {"Pelloc", "Ink", "Watercolour", "Brush Capture", "Shape Capture"};
        // One of the five tools has a page, which puts a tool with a URL and tools without one in
        // the same list. The result is dereferenced unchecked, so the literal must stay a URL that
        // parses.
        project->toolsUsedURLsDict.emplace("Pelloc", *ns::URL::URLWithString("https://tools.example/pelloc"));
        project->license = "by-nc-nd";
        return project;
    }

    std::shared_ptr<PicturesTestHost> host = std::make_shared<PicturesTestHost>();
    std::shared_ptr<PicturesTestCustomization> custom = std::make_shared<PicturesTestCustomization>();
    ui::testing::ApplicationScope scope;
    ns::Device::Idiom idiom_ = ns::Device::Idiom::Unspecified;
    ui::Rect screen_;
    std::string folder_;
    bool owned_ = false;
};

// Idiom and screen bounds are set before the views they concern are created, and that order must
// hold when a picture is added. The helper's failures do not stop the test, so one bad picture
// does not hide the rest.
TEST_F(ViewerFooterPicturesTest, TheFootersInfoScreensAndWorkInProgressViewsReadBackAtBothScales)
{
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    ui::Screen::mainScreen()->setBounds({0, 0, 320, 568});
    // The plain pass comes first because the accent, once set, stays until the loop is over. Views
    // are made anew in each pass, after the accent is in place.
    for (const bool dark : {false, true}) {
        if (dark)
            VoruzaPublish::sharedInstance().setAccentColor(ui::Color{0.1, 0.15, 0.45, 1});
        const std::string accent = dark ? "dark" : "light";
        auto footer = VoruzaPublishProjectDisplayFooterView::create({0, 0, 320, 0});
        // The frame starts with no height, and sizeToFit supplies it; a view left at zero would
        // have no pixels to sample.
        footer->sizeToFit();
        footer->setCommentCount(60);
        picture(*footer, "viewer_project_footer_" + accent);
        auto all = VoruzaPublishProjectDisplayViewAllFooterView::create({0, 0, 320, 0});
        // The view-all switch and the other projects are given before sizeToFit, so the height is
        // worked out with that content present.
        all->setShowViewAll(true);
        all->setOtherProjects({longProject(), longProject()}, ns::Value(), {});
        all->sizeToFit();
        all->setCommentCount(60);
        picture(*all, "viewer_project_view_all_footer_" + accent);
        auto wipFooter = VoruzaPublishWIPDisplayFooterView::create({0, 0, 320, 0});
        wipFooter->sizeToFit();
        wipFooter->setCommentCount(4);
        picture(*wipFooter, "viewer_wip_footer_" + accent);
    }
    VoruzaPublish::sharedInstance().clearAccentColor();

    // Lives to the end of the test, so both the project and the work-in-progress info screens are
    // built while mail is available. Without an account the project's report link is absent and
    // would be missing from the pictures.
    ui::testing::MailAccountScope mail;
    auto phone = VoruzaPublishProjectInfoController::create(longProject(), host, custom);
    // Set before the view is first asked for, so the flag is already in place when the screen's
    // content is built.
    phone->setPresentedFromSDK(true);
    phone->view()->setFrame({0, 0, 320, 568});
    picture(*phone->view(), "viewer_project_info_phone");
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    ui::Screen::mainScreen()->setBounds({0, 0, 1024, 768});
    auto pad = GXProjectInfoView::create({0, 0, 320, 480}, longProject(), host, custom);
    pad->setBackgroundColor(ui::Color{1, 1, 1, 1}); // the popover's panel under the clear screen
    picture(*pad, "viewer_project_info_pad");

    auto wip = std::make_shared<VoruzaPublishWorkInProgress>();
    wip->title = "Harbour at dawn, the third study of the light over the water";
    wip->createdDate = ns::Date::dateWithTimeIntervalSince1970(1700000000);
    wip->views = ns::Value(12345);
    wip->comments = ns::Value(4);
    // The count is a field of its own and is not derived from the list: it says 3 while one
    // revision is added below.
    wip->revisionCount = ns::Value(3);
    auto revision = std::make_shared<VoruzaPublishWIPRevision>();
    // The last tag holds a space, an ampersand and a slash, characters with a meaning of their own
    // in URLs, beside two plain words.
    revision->tags = {"ink", "harbour", "a b&c/d"};
    wip->revisions.push_back(revision);
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    for (const bool portrait : {true, false}) {
        // Screen and header change together: 320 wide on a 320 by 568 screen, then 568 wide on a
        // 568 by 320 one. The same work is shown in both.
        ui::Screen::mainScreen()->setBounds(portrait ? ui::Rect{0, 0, 320, 568} : ui::Rect{0, 0, 568, 320});
        auto head = VoruzaPublishWIPDisplayHeaderView::create({0, 0, portrait ? 320.0 : 568.0, 0});
        head->setWIP(wip);
        head->sizeToFit();
        picture(*head, std::string("viewer_wip_header_") + (portrait ? "portrait" : "landscape"));
    }
    // The loop ends in landscape, so portrait bounds are restored before the remaining phone
    // pictures.
    ui::Screen::mainScreen()->setBounds({0, 0, 320, 568});
    auto band = VoruzaPublishWIPDisplayFooterViewCommentHeaderView::create({0, 0, 320, 0});
    band->sizeToFit();
    // Zero is the empty case; the footers above are drawn with 60 and 4.
    band->setCommentCount(0);
    picture(*band, "viewer_wip_comment_band");
    auto wipInfo = VoruzaPublishWIPInfoController::create(wip, host, custom);
    wipInfo->setPresentedFromSDK(true);
    wipInfo->view()->setFrame({0, 0, 320, 380});
    picture(*wipInfo->view(), "viewer_wip_info_phone");
}

} // namespace
