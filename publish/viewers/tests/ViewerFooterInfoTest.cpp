// The project viewer ends a project with the default footer: its count follows the comment list, "View Info"
// opens the info popover and "Share" the sheet, and the info's report link mails the report address.
#include "platform/foundation/AppConfiguration.h"
#include "platform/ui/containers/PopoverController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/system/ActivityViewController.h"
#include "platform/ui/system/MailComposeViewController.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/MailAccountScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "publish/kit/base/GXViewUtilities.h"
#include "publish/viewers/GXProjectInfoView.h"
#include "publish/viewers/VoruzaPublishProjectDisplayFooterView.h"
#include "publish/viewers/VoruzaPublishProjectDisplayViewDefaultDelegate.h"
#include "publish/viewers/VoruzaPublishProjectInfoController.h"
#include "publish/viewers/tests/ViewerTest.h"

namespace {

using viewer_testing::ViewerTest;

class ViewerFooterInfoTest : public ViewerTest {
protected:
    // The footer's button as the window shows it: a tap at its middle.
    void tapOn(const std::shared_ptr<ui::View>& button)
    {
        ui::testing::TouchDriver touches(window);
        touches.tap(
            button->convertPointToView({button->bounds().width() / 2, button->bounds().height() / 2}, window.get()));
        scope.advance(0.5);
    }
    std::shared_ptr<VoruzaPublishProjectDisplayFooterView> footerOf(Screen& screen)
    {
        return std::dynamic_pointer_cast<VoruzaPublishProjectDisplayFooterView>(screen.projectFooterView());
    }
};

TEST_F(ViewerFooterInfoTest, TheProjectEndsWithTheFooterWhoseButtonsOpenTheInfoAndTheShareSheet)
{
    // Opened as the application opens it: the facade presents the viewer as a component.
    auto& kit = VoruzaPublish::sharedInstance();
    kit.showProjectWithId(ns::Value(3), presenter, host);
    auto screen = std::dynamic_pointer_cast<Screen>(kit.currentComponentController());
    ASSERT_TRUE(screen);
    scope.advance(0.5);
    ASSERT_TRUE(shown(*screen));
    auto footer = footerOf(*screen);
    ASSERT_TRUE(footer) << "the default delegate gives the footer";
    EXPECT_EQ(footer->delegate(), screen->defaultDelegate());
    EXPECT_EQ(footer->frame().width(), screen->projectWidth());
    EXPECT_EQ(footer->frame().height(), 100);
    EXPECT_EQ(footer->commentHMargin(), screen->commentHMargin());
    // The count is the comment rows shown: the first page of the thread of 60.
    ASSERT_TRUE(until([&] { return footer->commentsHeaderLabel()->text() == "Comments (12)"; }))
        << footer->commentsHeaderLabel()->text();
    // Scrolled so the footer shows, then the info button tapped where it is drawn.
    auto table = screen->tableView();
    const double footerTop = footer->convertPointToView({0, 0}, table.get()).y;
    table->setContentOffset({0, footerTop - 200});
    window->layoutIfNeeded();
    ui::testing::writeTestPng(ui::testing::render(*window), "viewer_project_footer");
    tapOn(footer->viewInfoButton());
    auto popover = screen->popoverController();
    ASSERT_TRUE(popover && popover->isPopoverVisible());
    auto info = std::dynamic_pointer_cast<VoruzaPublishProjectInfoController>(popover->contentViewController());
    ASSERT_TRUE(info && info->infoView());
    const std::string text = info->infoView()->projInfoText()->text();
    EXPECT_NE(text.find("Tags: ink, sketch night"), std::string::npos) << text;
    EXPECT_NE(text.find("Tools Used: Pelloc, Ink"), std::string::npos) << text;
    ASSERT_TRUE(info->infoView()->copyrightText());
    EXPECT_EQ(info->infoView()->copyrightText()->text(), "Attribution Non-commercial Share Alike");
    // The host opens links, so the tool's page is a link; the default delegate searches no tags.
    EXPECT_EQ(info->infoView()->reportLink(), nullptr) << "no mail on this desktop";
    ui::testing::writeTestPng(ui::testing::render(*window), "viewer_project_info_popover");
    popover->dismissPopoverAnimated(false);
    scope.advance(0.5);

    tapOn(footer->shareButton());
    auto sheet = screen->shareSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isShown());
    // Closed without a choice, it leaves the window: shown, it and its popover hold each other.
    const auto rows = sheet->view();
    sheet->cancel();
    scope.advance(1);
    EXPECT_FALSE(sheet->isShown());
    EXPECT_EQ(rows->window(), nullptr);
}

// The report: with mail the link shows and its tap composes to the one report address with the subject.
TEST_F(ViewerFooterInfoTest, TheReportLinkComposesToTheReportAddressWhereMailCanBeSent)
{
    ui::testing::MailAccountScope mail;
    auto screen = pushed(ns::Value(3));
    ASSERT_TRUE(shown(*screen));
    screen->goViewProjectInfo(footerOf(*screen)->viewInfoButton());
    auto info = std::dynamic_pointer_cast<VoruzaPublishProjectInfoController>(
        screen->popoverController()->contentViewController());
    ASSERT_TRUE(info && info->infoView());
    auto link = info->infoView()->reportLink();
    ASSERT_TRUE(link);
    EXPECT_FALSE(info->infoView()->textViewShouldInteractWithURL(*link, "report:true", {}));
    auto composer = std::dynamic_pointer_cast<ui::MailComposeViewController>(
        GXViewUtilities::topMostViewControllerFromViewController(screen));
    ASSERT_TRUE(composer);
    const std::string address = ns::AppConfiguration::stringForKey(ns::AppConfiguration::kFolivoReportEmailAddress);
    EXPECT_FALSE(address.empty());
    EXPECT_EQ(composer->toRecipients(), std::vector<std::string>{address});
    EXPECT_EQ(composer->subject(), "Report a Project (app)");
    scope.advance(1);
    composer->finishWithResult(ui::MailComposeResult::Cancelled);
    scope.advance(1);
    EXPECT_FALSE(std::dynamic_pointer_cast<ui::MailComposeViewController>(
        GXViewUtilities::topMostViewControllerFromViewController(screen)));
}

} // namespace
