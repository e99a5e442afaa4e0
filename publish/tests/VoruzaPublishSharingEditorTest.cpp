// The editor's sharing buttons driven by touches over the accounts double: a remembered account at once, the
// chooser among two that points at its button on a pad and follows it, Cancel, and an error's alert.
#include "SharingTest.h"

#include "platform/ui/containers/ActionSheet.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/TouchDriver.h"

using sharing_testing::SharingTest;

namespace sharing_editor_tests {

using Answer = ui::testing::AccountStoreDouble::Answer;

constexpr const char* kTwitter = ui::kAccountTypeIdentifierTwitter;

class SharingEditorTest : public SharingTest {
protected:
    void SetUp() override
    {
        SharingTest::SetUp();
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        VoruzaPublish::sharedInstance().setFacebookAppId("424242");
    }
    void TearDown() override
    {
        VoruzaPublish::sharedInstance().setFacebookAppId("");
        ui::Screen::mainScreen()->setBounds({0, 0, 1024, 768});
        window->setFrame({0, 0, 1024, 768});
        FacadeTest::TearDown();
    }
    std::shared_ptr<VoruzaPublishWIPViewController> open()
    {
        auto specs = VoruzaPublishWIPSpecs::create();
        specs->setImage(cg::Image::create(800, 600, cg::PixelFormat::RGBA8Premultiplied));
        specs->setTitle(std::string("Harbour"));
        VoruzaPublish::sharedInstance().continueShowingWorkInProgressEditorWithSpecs(specs, presenter, host);
        scope.advance(1);
        return wipEditor();
    }
    void tap(const ui::View& view)
    {
        const ui::Rect at = view.convertRectToView(view.bounds(), nullptr);
        touches.tap({at.minX() + at.width() / 2, at.minY() + at.height() / 2});
    }
    // The button's frame in the editor's view, where the chooser points.
    static ui::Rect anchor(VoruzaPublishWIPViewController& editor)
    {
        auto& button = *editor.twitterButton();
        return button.superview()->convertRectToView(button.frame(), editor.view().get());
    }
    static std::shared_ptr<ui::ActionSheet> sheet()
    {
        auto sheets = ui::ActionSheet::visibleActionSheets();
        return sheets.empty() ? nullptr : sheets.back();
    }

    ui::testing::TouchDriver touches{window};
};

TEST_F(SharingEditorTest, ARememberedAccountSelectsAtOnceAndATapOnASelectedButtonTurnsItOff)
{
    auto ana = accounts->addAccount(kTwitter, "ana");
    ASSERT_TRUE(VoruzaPublishAccountStore::sharedAccountStore().storePreferredAccount(ana));
    auto editor = open();
    ASSERT_TRUE(editor && editor->twitterButton());
    auto specs = VoruzaPublishWIPSpecs::sharedSpecs();
    tap(*editor->twitterButton());
    EXPECT_TRUE(editor->twitterButton()->isSelected());
    EXPECT_TRUE(specs->isSharingOnTwitter());
    EXPECT_EQ(specs->twitterAccount(), ana);
    EXPECT_TRUE(accounts->requests().empty()) << "the system is not asked";
    tap(*editor->twitterButton());
    EXPECT_FALSE(editor->twitterButton()->isSelected());
    EXPECT_FALSE(specs->isSharingOnTwitter());
    EXPECT_EQ(specs->twitterAccount(), ana) << "the account stays";
}

TEST_F(SharingEditorTest, TwoAccountsBringTheChooserAtTheButtonFollowingItAndCancelLeavesItOff)
{
    accounts->addAccount(kTwitter, "ana");
    auto bo = accounts->addAccount(kTwitter, "bo");
    auto editor = open();
    ASSERT_TRUE(editor);
    tap(*editor->twitterButton());
    ASSERT_TRUE(answered());
    ASSERT_TRUE(until([&] { return sheet() != nullptr; }));
    scope.advance(1);
    auto chooser = sheet();
    EXPECT_EQ(chooser->title(), "Choose a Twitter account to use:");
    ASSERT_EQ(chooser->numberOfButtons(), 3);
    EXPECT_EQ(chooser->buttonTitleAtIndex(0), "@ana");
    EXPECT_EQ(chooser->buttonTitleAtIndex(1), "@bo");
    EXPECT_EQ(chooser->buttonTitleAtIndex(chooser->cancelButtonIndex()), "Cancel");
    EXPECT_EQ(chooser->shownInView(), editor->view());
    EXPECT_EQ(chooser->shownFromRect(), anchor(*editor));
    ui::testing::writeTestPng(ui::testing::render(*window), "sharing_account_chooser_pad");

    // The window turns: the button moves with the cards and the chooser follows it.
    const ui::Rect before = anchor(*editor);
    ui::Screen::mainScreen()->setBounds({0, 0, 768, 1024});
    auto publishing = presenter->presentedViewController();
    ASSERT_TRUE(publishing);
    publishing->view()->setFrame({0, 0, 768, 1024});
    publishing->view()->layoutIfNeeded();
    editor->view()->layoutIfNeeded();
    window->setFrame({0, 0, 768, 1024});
    scope.advance(0.5);
    ASSERT_NE(anchor(*editor), before);
    EXPECT_EQ(chooser->shownFromRect(), anchor(*editor));

    // Cancel: nothing changes.
    chooser->dismissWithClickedButtonIndex(chooser->cancelButtonIndex(), false);
    scope.advance(1);
    EXPECT_FALSE(editor->twitterButton()->isSelected());
    EXPECT_FALSE(VoruzaPublishWIPSpecs::sharedSpecs()->isSharingOnTwitter());

    // The second time the user picks bo: on, with bo, remembered.
    tap(*editor->twitterButton());
    ASSERT_TRUE(answered());
    ASSERT_TRUE(until([&] { return sheet() != nullptr; }));
    scope.advance(1);
    const ui::Rect row = sheet()->buttonFrameAtIndex(1);
    touches.tap({row.minX() + row.width() / 2, row.minY() + row.height() / 2});
    scope.advance(1);
    EXPECT_TRUE(editor->twitterButton()->isSelected());
    EXPECT_EQ(VoruzaPublishWIPSpecs::sharedSpecs()->twitterAccount(), bo);
    EXPECT_EQ(VoruzaPublishAccountStore::sharedAccountStore().preferredAccountWithTypeIdentifier(kTwitter), bo);
}

TEST_F(SharingEditorTest, AnErrorShowsItsTitleAndMessageAndTheButtonStaysOff)
{
    accounts->setAnswer(kTwitter, Answer{false, 6});
    auto editor = open();
    ASSERT_TRUE(editor);
    tap(*editor->twitterButton());
    ASSERT_TRUE(answered());
    ASSERT_TRUE(until([&] { return !ui::AlertView::visibleAlerts().empty(); }));
    auto alert = ui::AlertView::visibleAlerts().back();
    EXPECT_EQ(alert->title(), "No Twitter Accounts Found");
    EXPECT_EQ(alert->message(), "Open the Settings app and add a Twitter account first.");
    EXPECT_FALSE(editor->twitterButton()->isSelected());
    EXPECT_FALSE(VoruzaPublishWIPSpecs::sharedSpecs()->isSharingOnTwitter());
    alert->dismissWithClickedButtonIndex(0, false);

    // One account, granted: on with it.
    accounts->setAnswer(kTwitter, Answer{});
    auto ana = accounts->addAccount(kTwitter, "ana");
    scope.advance(1);
    tap(*editor->twitterButton());
    ASSERT_TRUE(answered());
    ASSERT_TRUE(until([&] { return editor->twitterButton()->isSelected(); }));
    EXPECT_EQ(VoruzaPublishWIPSpecs::sharedSpecs()->twitterAccount(), ana);
}

} // namespace sharing_editor_tests
