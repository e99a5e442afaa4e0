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

// Opens the WIP editor and works its buttons with touches sent through the window. The results are
// then read from the buttons, the shared specs and the accounts double.
class SharingEditorTest : public SharingTest {
protected:
    void SetUp() override
    {
        SharingTest::SetUp();
        // The tests check the rectangle that the chooser is shown from, so they run as a pad.
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        // The id is set on the shared instance, which outlives the test, so TearDown has to
        // overwrite it.
        VoruzaPublish::sharedInstance().setFacebookAppId("424242");
    }
    void TearDown() override
    {
        VoruzaPublish::sharedInstance().setFacebookAppId("");
        // The chooser test turns the screen and the window to 768 by 1024. The main screen is
        // shared by the whole process, so the size is put back for whatever test comes next.
        ui::Screen::mainScreen()->setBounds({0, 0, 1024, 768});
        window->setFrame({0, 0, 1024, 768});
        FacadeTest::TearDown();
    }
    std::shared_ptr<VoruzaPublishWIPViewController> open()
    {
        // The tests read their results from sharedSpecs() after this call and not from the object
        // made here.
        auto specs = VoruzaPublishWIPSpecs::create();
        specs->setImage(cg::Image::create(800, 600, cg::PixelFormat::RGBA8Premultiplied));
        specs->setTitle(std::string("Harbour"));
        VoruzaPublish::sharedInstance().continueShowingWorkInProgressEditorWithSpecs(specs, presenter, host);
        scope.advance(1);
        // The editor can be null if it did not appear, so callers assert on it before use.
        return wipEditor();
    }
    void tap(const ui::View& view)
    {
        // Bounds are in the view's own coordinates and are converted before their centre is
        // touched. A button that lands at (100, 40) with size 60 by 30 is tapped at (130, 55).
        const ui::Rect at = view.convertRectToView(view.bounds(), nullptr);
        touches.tap({at.minX() + at.width() / 2, at.minY() + at.height() / 2});
    }
    // The button's frame in the editor's view, where the chooser points.
    static ui::Rect anchor(VoruzaPublishWIPViewController& editor)
    {
        auto& button = *editor.twitterButton();
        // A frame is expressed in the superview's coordinates, so the conversion starts from
        // there. It is worked out anew on each call, which lets the test compare the place before
        // and after the turn.
        return button.superview()->convertRectToView(button.frame(), editor.view().get());
    }
    static std::shared_ptr<ui::ActionSheet> sheet()
    {
        auto sheets = ui::ActionSheet::visibleActionSheets();
        // Null while no sheet is visible, which is what the waits on this function test for;
        // otherwise the last one in the list.
        return sheets.empty() ? nullptr : sheets.back();
    }

    // Built together with the fixture, so before SetUp runs.
    ui::testing::TouchDriver touches{window};
};

TEST_F(SharingEditorTest, ARememberedAccountSelectsAtOnceAndATapOnASelectedButtonTurnsItOff)
{
    // The two networks differ only in these accessors, so function and member pointers let one
    // loop body test both.
    struct Row {
        const char* type;
        std::shared_ptr<ui::Button> (*button)(VoruzaPublishWIPViewController&);
        bool (VoruzaPublishWIPSpecs::*on)() const;
        const ui::AccountPtr& (VoruzaPublishWIPSpecs::*account)() const;
    };
    const Row rows[] = {
        {kTwitter, [](VoruzaPublishWIPViewController& e) { return e.twitterButton(); },
         &VoruzaPublishWIPSpecs::isSharingOnTwitter, &VoruzaPublishWIPSpecs::twitterAccount},
        {ui::kAccountTypeIdentifierFacebook, [](VoruzaPublishWIPViewController& e) { return e.facebookButton(); },
         &VoruzaPublishWIPSpecs::isSharingOnFacebook, &VoruzaPublishWIPSpecs::facebookAccount},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        auto ana = accounts->addAccount(row.type, "ana");
        // Storing the account as preferred is what makes the tap select it directly, without a
        // chooser.
        ASSERT_TRUE(VoruzaPublishAccountStore::sharedAccountStore().storePreferredAccount(ana));
        auto editor = open();
        ASSERT_TRUE(editor && row.button(*editor));
        auto specs = VoruzaPublishWIPSpecs::sharedSpecs();
        tap(*row.button(*editor));
        EXPECT_TRUE(row.button(*editor)->isSelected());
        // The outer parentheses are needed because a call binds more tightly than the .* operator.
        EXPECT_TRUE(((*specs).*row.on)());
        EXPECT_EQ(((*specs).*row.account)(), ana);
        EXPECT_TRUE(accounts->requests().empty()) << "the system is not asked";
        tap(*row.button(*editor));
        EXPECT_FALSE(row.button(*editor)->isSelected());
        EXPECT_FALSE(((*specs).*row.on)());
        EXPECT_EQ(((*specs).*row.account)(), ana) << "the account stays";
        // The editor is closed so that the next row can open a new one from the same presenter.
        presenter->dismissViewControllerAnimated(false);
        scope.advance(1);
        // Later tests start with no remembered account.
        EXPECT_TRUE(VoruzaPublishAccountStore::sharedAccountStore().removePreferredAccountWithTypeIdentifier(row.type));
    }
}

TEST_F(SharingEditorTest, TwoAccountsBringTheChooserAtTheButtonFollowingItAndCancelLeavesItOff)
{
    // Two accounts with neither remembered leave the choice open, so the user has to be asked.
    accounts->addAccount(kTwitter, "ana");
    auto bo = accounts->addAccount(kTwitter, "bo");
    auto editor = open();
    ASSERT_TRUE(editor);
    tap(*editor->twitterButton());
    // Two waits follow each other: first for the answer of the accounts double, then for the sheet
    // that results from it.
    ASSERT_TRUE(answered());
    ASSERT_TRUE(until([&] { return sheet() != nullptr; }));
    scope.advance(1);
    auto chooser = sheet();
    EXPECT_EQ(chooser->title(), "Choose a Twitter account to use:");
    // Two accounts and Cancel make three.
    ASSERT_EQ(chooser->numberOfButtons(), 3);
    EXPECT_EQ(chooser->buttonTitleAtIndex(0), "@ana");
    EXPECT_EQ(chooser->buttonTitleAtIndex(1), "@bo");
    EXPECT_EQ(chooser->buttonTitleAtIndex(chooser->cancelButtonIndex()), "Cancel");
    EXPECT_EQ(chooser->shownInView(), editor->view());
    // Both rectangles are in the coordinates of the editor's view, so they can be compared
    // directly.
    EXPECT_EQ(chooser->shownFromRect(), anchor(*editor));
    ui::testing::writeTestPng(ui::testing::render(*window), "sharing_account_chooser_pad");

    // The window turns: the button moves with the cards and the chooser follows it.
    const ui::Rect before = anchor(*editor);
    ui::Screen::mainScreen()->setBounds({0, 0, 768, 1024});
    auto publishing = presenter->presentedViewController();
    ASSERT_TRUE(publishing);
    // The new size is laid out at once, from the outer view to the inner one, so that the button
    // has its new frame before the chooser's rectangle is checked.
    publishing->view()->setFrame({0, 0, 768, 1024});
    publishing->view()->layoutIfNeeded();
    editor->view()->layoutIfNeeded();
    window->setFrame({0, 0, 768, 1024});
    scope.advance(0.5);
    // Guards the next check: had the button stayed in place, a chooser that never followed it
    // would pass as well.
    ASSERT_NE(anchor(*editor), before);
    EXPECT_EQ(chooser->shownFromRect(), anchor(*editor));

    // Cancel: nothing changes.
    chooser->dismissWithClickedButtonIndex(chooser->cancelButtonIndex(), false);
    scope.advance(1);
    EXPECT_FALSE(editor->twitterButton()->isSelected());
    EXPECT_FALSE(VoruzaPublishWIPSpecs::sharedSpecs()->isSharingOnTwitter());

    // The second time the user picks bo: on, with bo, remembered.
    tap(*editor->twitterButton());
    // Cancel remembered no account, so the second tap goes through the whole request again.
    ASSERT_TRUE(answered());
    ASSERT_TRUE(until([&] { return sheet() != nullptr; }));
    scope.advance(1);
    // Index 1 is "@bo", as checked above. The row is hit with a real touch, while Cancel was
    // called directly on the sheet.
    const ui::Rect row = sheet()->buttonFrameAtIndex(1);
    touches.tap({row.minX() + row.width() / 2, row.minY() + row.height() / 2});
    scope.advance(1);
    EXPECT_TRUE(editor->twitterButton()->isSelected());
    EXPECT_EQ(VoruzaPublishWIPSpecs::sharedSpecs()->twitterAccount(), bo);
    EXPECT_EQ(VoruzaPublishAccountStore::sharedAccountStore().preferredAccountWithTypeIdentifier(kTwitter), bo);
}

TEST_F(SharingEditorTest, AnErrorShowsItsTitleAndMessageAndTheButtonStaysOff)
{
    // The answer is prepared before the tap, since the tap is what triggers the request.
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
    // The alert is closed before the button is tapped again through the same window.
    alert->dismissWithClickedButtonIndex(0, false);

    // One account, granted: on with it.
    accounts->setAnswer(kTwitter, Answer{});
    auto ana = accounts->addAccount(kTwitter, "ana");
    scope.advance(1);
    // With a single account there is nothing to choose, so the button turns on without a sheet.
    // The failed attempt before it must not stand in the way.
    tap(*editor->twitterButton());
    ASSERT_TRUE(answered());
    // The selection follows the answer with some delay, so it is waited for and not checked at
    // once.
    ASSERT_TRUE(until([&] { return editor->twitterButton()->isSelected(); }));
    EXPECT_EQ(VoruzaPublishWIPSpecs::sharedSpecs()->twitterAccount(), ana);
}

} // namespace sharing_editor_tests
