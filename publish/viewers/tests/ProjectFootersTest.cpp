/*
 * Checks two footers that stand below a project: one with the info and share buttons, and one with
 * a strip of other projects and a button to view them all. Both carry a band with the comment
 * count. The accent colour and the device idiom are shared by the process and shape the views, so
 * tests set them before building one, and the fixture resets them on both sides of each test.
 * Views are sized and laid out before frames are read, and colours are judged from rendered
 * pixels.
 */
#include "publish/viewers/VoruzaPublishProjectDisplayFooterView.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/TouchDriver.h"
#include "platform/ui/kernel/Window.h"
#include "publish/VoruzaPublish.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/kit/images/GXImageView.h"
#include "publish/kit/lists/GXButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

class ProjectFootersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        idiom_ = ns::Device::userInterfaceIdiom();
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
        // The accent colour lives in the shared instance, so it is cleared here and again in
        // TearDown; a colour left behind would change the backgrounds other tests see.
        VoruzaPublish::sharedInstance().clearAccentColor();
    }
    void TearDown() override
    {
        VoruzaPublish::sharedInstance().clearAccentColor();
        ns::Device::setUserInterfaceIdiom(idiom_);
    }

    // The height is passed as 0 because sizeToFit works it out. The comment band is laid out by a
    // call of its own, so that the label inside it has its frame when a test reads it.
    static std::shared_ptr<VoruzaPublishProjectDisplayFooterView> footer(double width)
    {
        auto made = VoruzaPublishProjectDisplayFooterView::create({0, 0, width, 0});
        made->sizeToFit();
        made->layoutIfNeeded();
        made->commentsHeaderView()->layoutIfNeeded();
        return made;
    }

    // How many pixels of a rectangle of the picture (at 1x) are dark ink (every channel under 90) or light ink
    // (every channel over 235).
    static int inkPixels(const cg::Image& image, ui::Rect rect, bool dark)
    {
        // Edges are cut to whole pixels, and the right and bottom ones are left out. Blended
        // pixels at the rim of a glyph that fall between the two limits count as neither ink.
        int count = 0;
        for (int y = int(rect.minY()); y < int(rect.maxY()); ++y)
            for (int x = int(rect.minX()); x < int(rect.maxX()); ++x) {
                const auto p = ui::testing::pixel(image, x, y);
                // If the highest channel is under 90 all three are, and if the lowest is over 235
                // all three are. The icon's #3C3C3C has 60 in each and counts as dark. Alpha is
                // not looked at.
                const int high = std::max({p[0], p[1], p[2]});
                const int low = std::min({p[0], p[1], p[2]});
                if (dark ? high < 90 : low > 235)
                    ++count;
            }
        return count;
    }

    // Sets the id and the privacy level, the two things the strip chooses its projects by.
    static std::shared_ptr<VoruzaPublishProject> project(long id, VoruzaPublishPrivacyLevel privacy)
    {
        auto made = std::make_shared<VoruzaPublishProject>();
        made->projectId = ns::Value(id);
        made->privacyLevel = privacy;
        return made;
    }

    ui::testing::ApplicationScope scope;
    ns::Device::Idiom idiom_ = ns::Device::Idiom::Unspecified;
};

// The background's brightness picks the icons and the titles, taken through the compositor's pixels.
TEST_F(ProjectFootersTest, TheBackgroundsBrightnessPicksDarkOrLightIconsAndTitles)
{
    struct Case {
        const char* name;
        std::optional<ui::Color> accent;
        std::array<int, 3> background;
        bool light;
    };
    // The expected channels are the accent times 255, rounded: 0.1, 0.15 and 0.45 give 26, 38 and
    // 115. light describes the background, so true calls for dark ink. The two greys sit close on
    // either side of the switch and would catch a limit that moved.
    const std::vector<Case> cases = {
        {"project_footer_default", std::nullopt, {218, 218, 218}, true},
        {"project_footer_dark_accent", ui::Color{0.1, 0.15, 0.45, 1}, {26, 38, 115}, false},
        // Greys: 0.5 is brightness 127.5 (dark), 0.52 is 132.6 (light).
        {"project_footer_grey_dark", ui::Color{0.5, 0.5, 0.5, 1}, {128, 128, 128}, false},
        {"project_footer_grey_light", ui::Color{0.52, 0.52, 0.52, 1}, {133, 133, 133}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A case without an accent has to clear it, because the colour set by an earlier case
        // would otherwise still apply.
        if (c.accent)
            VoruzaPublish::sharedInstance().setAccentColor(*c.accent);
        else
            VoruzaPublish::sharedInstance().clearAccentColor();
        auto view = footer(320);
        // At 1x a point is a pixel, so the buttons' frames can be used directly to count ink; the
        // 2x picture is just written out.
        const auto image = ui::testing::render(*view, 1);
        ui::testing::writeTestPng(ui::testing::render(*view, 2), c.name);
        // The corner at 2, 2 lies outside the centred buttons, so it shows the plain background.
        // The tolerance of 2 leaves room for rounding.
        const auto corner = ui::testing::pixel(image, 2, 2);
        EXPECT_NEAR(corner[0], c.background[0], 2);
        EXPECT_NEAR(corner[1], c.background[1], 2);
        EXPECT_NEAR(corner[2], c.background[2], 2);
        for (const auto& button : {view->viewInfoButton(), view->shareButton()}) {
            const ui::Color title = c.light ? ui::Color{0, 0, 0, 1} : ui::Color{1, 1, 1, 1};
            EXPECT_EQ(button->titleColorForState(ui::ControlStateNormal), title);
            // The icon (dark grey #3C3C3C or white) and the title both draw in the ink, none in the other.
            EXPECT_GT(inkPixels(image, button->frame(), c.light), 20);
            // Zero is possible because no background here passes for ink itself: 218 is not over
            // 235, the blue accent's highest channel is 115 and so not under 90, and the greys lie
            // between.
            EXPECT_EQ(inkPixels(image, button->frame(), !c.light), 0);
        }
    }
}

// The pair stays centred on a phone, Share 60 after the info button; the band's label follows the device.
TEST_F(ProjectFootersTest, ThePairStaysCentredAndTheCommentBandFollowsTheDevice)
{
    auto view = footer(320);
    // 54 for the buttons and 46 for the comment band.
    EXPECT_EQ(view->frame().height(), 100);
    const auto info = view->viewInfoButton()->frame();
    const auto share = view->shareButton()->frame();
    EXPECT_EQ(share.minX(), info.maxX() + 60);
    // What the pair leaves free is halved and rounded down to a whole point. Buttons 81 and 70
    // wide would take 211 with the gap, leaving 109, so the info button would start at 54 and not
    // at 54.5.
    EXPECT_EQ(info.minX(), std::floor((320 - (info.width() + 60 + share.width())) / 2));
    EXPECT_EQ(info.height(), 54);
    EXPECT_EQ(view->commentsHeaderView()->frame(), (ui::Rect{0, 54, 320, 46}));
    view->setCommentCount(0);
    EXPECT_EQ(view->commentsHeaderLabel()->text(), "Comments (0)");
    // On the phone the label starts 12 in and runs to the right edge, 12 + 308 = 320. The pad's
    // label further down keeps its margin on both sides, 768 - 2 * 40 = 688.
    EXPECT_EQ(view->commentsHeaderLabel()->frame(), (ui::Rect{12, 0, 308, 46}));
    ui::testing::writeTestPng(ui::testing::render(*view, 2), "project_footer_320");

    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    auto pad = footer(768);
    pad->setCommentHMargin(40);
    pad->setCommentCount(60);
    pad->layoutIfNeeded();
    EXPECT_EQ(pad->commentsHeaderLabel()->frame(), (ui::Rect{40, 0, 688, 46}));
    EXPECT_EQ(pad->commentsHeaderLabel()->text(), "Comments (60)");
}

// Keeps the senders and not just a count, so the test can tell that each button passes itself.
class FootersTestTaps : public VoruzaPublishProjectDisplayFooterViewDelegate {
public:
    std::vector<std::shared_ptr<ui::View>> info, share;
    void goViewProjectInfo(const std::shared_ptr<ui::View>& sender) override { info.push_back(sender); }
    void goShareProject(const std::shared_ptr<ui::View>& sender) override { share.push_back(sender); }
};

TEST_F(ProjectFootersTest, TheButtonsReachTheDelegateWithThemselvesAndNothingWithoutOne)
{
    auto view = footer(320);
    // Pressed before there is a delegate, which has to be harmless. The lists hold exactly one
    // entry at the end, so this press is not delivered later either.
    view->viewInfoButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    auto taps = std::make_shared<FootersTestTaps>();
    view->setDelegate(taps);
    view->viewInfoButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    view->shareButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_EQ(taps->info.size(), 1u);
    ASSERT_EQ(taps->share.size(), 1u);
    EXPECT_EQ(taps->info.front(), view->viewInfoButton());
    EXPECT_EQ(taps->share.front(), view->shareButton());
}

class FootersTestViewAll : public VoruzaPublishProjectDisplayViewAllFooterViewDelegate {
public:
    int viewAll = 0;
    std::vector<long> opened;
    void viewAllProjects() override { ++viewAll; }
    // Says that this delegate opens projects, so a tap on a cover is passed on to openProject.
    bool implementsOpenProject() const override { return true; }
    void openProject(const std::shared_ptr<VoruzaPublishProject>& project) override
    {
        opened.push_back(long(project->projectId.integerValue()));
    }
};

// The strip leaves out the project on screen and private ones; three pad covers centre a strip 499 wide.
TEST_F(ProjectFootersTest, TheViewAllStripShowsOtherPublicProjectsCentredAndTheirTapsOpenThem)
{
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    auto view = VoruzaPublishProjectDisplayViewAllFooterView::create({0, 0, 1024, 0});
    auto host = std::make_shared<FootersTestViewAll>();
    view->setDelegate(host);
    // Of the five, 2 is the project on screen and 3 is private, which leaves 1, 4 and 5 in their
    // given order, so index 1 is project 4.
    view->setOtherProjects(
        {project(1, VoruzaPublishPrivacyLevel::Public), project(2, VoruzaPublishPrivacyLevel::Public),
         project(3, VoruzaPublishPrivacyLevel::Private), project(4, VoruzaPublishPrivacyLevel::Public),
         project(5, VoruzaPublishPrivacyLevel::Public)},
        ns::Value(2), {});
    ASSERT_EQ(view->projects().size(), 3u);
    EXPECT_EQ(view->projects()[1]->projectId.integerValue(), 4);
    // Set before sizeToFit, because the height depends on it: 116 for the covers, 50 for the
    // button's part and 46 for the band make 212.
    view->setShowViewAll(true);
    view->sizeToFit();
    EXPECT_EQ(view->frame().height(), 116 + 50 + 46);
    view->layoutIfNeeded();
    const auto strip = view->projectsScrollView()->frame();
    // 12 + 453 + 22 + 12 = 499: three covers, the two gaps between them and a margin at each end.
    EXPECT_EQ(strip.width(), 12 + 3 * 151 + 2 * 11 + 12);
    // The remaining 525 is halved to 262.5 and rounded down to 262.
    EXPECT_EQ(strip.minX(), std::floor((1024 - 499) / 2.0));
    // The third cover starts at 12 + 324 = 336 and ends at 487, which leaves the strip's closing
    // margin of 12.
    EXPECT_EQ(view->projectCovers()[2]->frame(), (ui::Rect{12 + 2 * (151 + 11), 0, 151, 116}));
    // The button stands right on top of the band: 212 - 46 - 35 = 131, so it ends at 166 where the
    // band begins.
    EXPECT_EQ(view->viewAllProjectsButton()->frame(), (ui::Rect{12, 212 - 46 - 35, 1000, 35}));
    view->setCommentCount(3);
    ui::testing::writeTestPng(ui::testing::render(*view, 2), "project_footer_view_all_pad");

    view->viewAllProjectsButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(host->viewAll, 1);
    // A touch is delivered through a window, so the footer is put into one before the tap.
    auto window = ui::Window::create({0, 0, 1024, 768});
    window->addSubview(view);
    window->makeKeyAndVisible();
    ui::testing::TouchDriver touches(window);
    // The point lies 20 in from the cover's own corner and is converted up to the window, so the
    // tap hits wherever the centred strip has put the cover.
    touches.tap(view->projectCovers()[1]->convertPointToView({20, 20}, window.get()));
    EXPECT_EQ(host->opened, (std::vector<long>{4}));
}

TEST_F(ProjectFootersTest, WithoutTheViewAllPartTheFooterIsTheHairlineAndTheBand)
{
    auto view = VoruzaPublishProjectDisplayViewAllFooterView::create({0, 0, 320, 0});
    // The empty value stands for no project on screen, so the single public project is kept. The
    // height must still be the band's 46, as the view-all part is not switched on.
    view->setOtherProjects({project(1, VoruzaPublishPrivacyLevel::Public)}, ns::Value(), {});
    view->sizeToFit();
    EXPECT_EQ(view->frame().height(), 46);
    view->layoutIfNeeded();
    EXPECT_EQ(view->topDiv()->frame().height(), 1 / ui::Screen::mainScreen()->scale());
    EXPECT_EQ(view->commentsHeaderView()->frame(), (ui::Rect{0, 0, 320, 46}));
    // Parts that are not shown get an empty frame. The cover still exists, as front() below relies
    // on, but it takes no space.
    EXPECT_EQ(view->bottomDiv()->frame(), ui::Rect{});
    EXPECT_EQ(view->viewAllProjectsButton()->frame(), ui::Rect{});
    EXPECT_EQ(view->projectCovers().front()->frame(), ui::Rect{});
    view->setCommentCount(0);
    ui::testing::writeTestPng(ui::testing::render(*view, 2), "project_footer_view_all_off");
}

} // namespace
