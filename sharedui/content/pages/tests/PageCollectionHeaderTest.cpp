/*
 * Puts a page collection header in a window, on a clock the tests advance themselves, and checks
 * its layout, its three edit modes, its fades, its title editing and its delete dialogs. Input
 * reaches the header in two main ways: taps sent through the window, and notifications posted by
 * name to start or end editing and scrolling. What the header asks for comes out as strings in the
 * owner's request list, such as "remove" or "rename:" with the new title. Mode changes can be read
 * at once, while fades and dialogs need the clock advanced before their end state shows.
 */
#include "sharedui/content/pages/OGQContentPageCollectionHeader.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/dates/TimeZone.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/TouchDriver.h"
#include "publish/comments/VoruzaPublishCommentPanelButton.h"
#include "sharedui/base/OGQActivityIndicatorView.h"
#include "sharedui/base/OGQResources.h"
#include "sharedui/content/OGQContentNotifications.h"
#include "sharedui/content/testing/RecordingProjectPages.h"

#include <gtest/gtest.h>

namespace {

using Mode = OGQPageHeaderEditMode;
using content_testing::RecordedProject;

// Gives a test one header, 666 points wide, in a visible window, with a recording owner and a
// twelve page project. The values set through static calls outlive a test, so SetUp sets them
// again for the next one.
class PageCollectionHeaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The bundle path, fonts, idiom and locale come before makeHeader, because a header built
        // earlier would look for its images and texts without them.
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        // The expected texts are English and group thousands with a comma, as in "1,234 Drawings",
        // so they must not depend on the locale of the machine running the test.
        ns::Locale::setCurrentLocaleIdentifier("en_US");
        ui::Screen::mainScreen()->setBounds({0, 0, 1024, 768});
        window->makeKeyAndVisible();
        header = makeHeader();
    }
    void TearDown() override
    {
        ns::Locale::setCurrentLocaleIdentifier("");
        // The message fallback test ends with its alert still up. Button 1 is the answer that
        // sends no remove request, as the delete test shows, and dismissing without animation
        // needs no more clock time.
        for (const auto& alert : ui::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(1, false);
        for (const auto& sheet : ui::ActionSheet::visibleActionSheets())
            sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
        // A copy, because removeFromSuperview changes the window's own list and would upset a loop
        // running over it.
        const auto shown = window->subviews();
        for (const auto& view : shown)
            view->removeFromSuperview();
    }
    // Builds a header with the shared project and owner and adds it to the window. A second header
    // needs a y that keeps it clear of the first: at 200 it starts well below the first one's
    // bottom edge at 80, so a tap lands on one header only.
    std::shared_ptr<OGQContentPageCollectionHeader> makeHeader(double y = 0)
    {
        auto made = OGQContentPageCollectionHeader::initWithFrame({0, y, 666, 80});
        made->setAccentColor(ui::Color{0.85, 0.2, 0.35, 1});
        made->setProjectData(project);
        made->setDelegate(owner);
        window->addSubview(made);
        return made;
    }
    // Taps the centre of a control of the header through the window.
    void tap(ui::View& view)
    {
        // A null target view converts to window coordinates, the ones the touch driver of this
        // window works in.
        const ui::Rect f = view.convertRectToView(view.bounds(), nullptr);
        touch.tap({f.minX() + f.width() / 2, f.minY() + f.height() / 2});
        // Longer than the header's 0.25 s fade, so a fade started by the tap is over when the call
        // returns.
        app.advance(0.3);
    }
    // Posted without a sender, so a header has to react to the name alone.
    void post(const char* name) { ns::NotificationCenter::defaultCenter().postNotificationName(name, nullptr); }

    // Members are built in this order and destroyed in reverse, so the application scope exists
    // before the window and outlasts it, and the touch driver finds the window already made.
    ui::testing::ApplicationScope app;
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 1024, 768});
    ui::testing::TouchDriver touch{window};
    // Tests that change the title or the page count hand the record to setProjectData again before
    // they read the labels.
    std::shared_ptr<RecordedProject> project = std::make_shared<RecordedProject>("Carnet d’été", 12);
    std::shared_ptr<content_testing::RecordingPageHeaderOwner> owner =
        std::make_shared<content_testing::RecordingPageHeaderOwner>();
    std::shared_ptr<OGQContentPageCollectionHeader> header;
};

TEST_F(PageCollectionHeaderTest, TheButtonsSitAtTheirPlacesGrownToTheHitSize)
{
    // x is where the 40 point image starts, not the button. The frame grows by 3 on each side: for
    // the edit button 615 gives a frame from 612 to 658, and the insets bring the image back to
    // 615 to 655. Share and duplicate have the same x because they take turns there, depending on
    // the mode.
    struct Case {
        ui::Button& button;
        double x;
    } cases[] = {{header->editProjectButton(), 615},
                 {header->removeButton(), 567},
                 {header->addPageButton(), 519},
                 {header->shareProjectButton(), 472},
                 {header->duplicatePageButton(), 472}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.button.frame(), (ui::Rect{c.x - 3, 16, 46, 46})) << *c.button.accessibilityLabel();
        EXPECT_EQ(c.button.imageEdgeInsets(), (ui::EdgeInsets{3, 3, 3, 3})) << "the image keeps its 40 points";
        EXPECT_TRUE(c.button.imageForState(ui::ControlStateNormal)) << *c.button.accessibilityLabel();
    }
    // The comment button's origin is not moved out by 3 points. Its top at 19 is level with the
    // images of the other buttons, whose frames start at 16 and have an inset of 3.
    EXPECT_EQ(header->commentButtonXpos(), 419);
    EXPECT_EQ(header->commentButton().frame().origin, (ui::Point{419, 19}));
    EXPECT_EQ(header->editProjectButtonFrame(), header->editProjectButton().frame());
}

TEST_F(PageCollectionHeaderTest, EachModeEnablesShowsAndHidesItsControls)
{
    // The rows are steps of one path, not separate cases: the same header goes from NotEditing to
    // Editing to NameEditing. The title can be edited only from edit mode, so the rows can't be
    // reordered.
    struct Case {
        Mode mode;
        bool removeEnabled, addEnabled, duplicateEnabled;
        bool shareShown, duplicateShown, fieldShown, titleShown, editNameShown;
    } cases[] = {
        {Mode::NotEditing, true, true, false, true, false, false, true, false},
        {Mode::Editing, false, true, false, false, true, false, true, true},
        {Mode::NameEditing, false, false, false, false, true, true, false, true},
    };
    // Both values count, since a fade works on alpha and ends by hiding the view. The loop never
    // advances the clock, so a new mode has to leave them at their final values straight away.
    const auto shown = [](const ui::View& view) { return !view.isHidden() && view.alpha() == 1; };
    for (const Case& c : cases) {
        if (c.mode == Mode::Editing)
            post(kOGQProjectEditingBeganNotification);
        if (c.mode == Mode::NameEditing)
            header->editProjectNameButtonUp();
        ASSERT_EQ(header->editMode(), c.mode);
        const int m = int(c.mode);
        EXPECT_EQ(header->removeButton().isEnabled(), c.removeEnabled) << m;
        EXPECT_EQ(header->addPageButton().isEnabled(), c.addEnabled) << m;
        EXPECT_EQ(header->duplicatePageButton().isEnabled(), c.duplicateEnabled) << m;
        // Edit and share stay enabled in all three modes. Share is taken out of use by hiding it,
        // not by disabling it.
        EXPECT_TRUE(header->editProjectButton().isEnabled() && header->shareProjectButton().isEnabled()) << m;
        EXPECT_EQ(shown(header->shareProjectButton()), c.shareShown) << m;
        EXPECT_EQ(shown(header->duplicatePageButton()), c.duplicateShown) << m;
        EXPECT_EQ(!header->projectNameTextField().isHidden(), c.fieldShown) << m;
        EXPECT_EQ(!header->underline().isHidden(), c.fieldShown) << m;
        EXPECT_EQ(!header->projectNameLabel().isHidden(), c.titleShown) << m;
        EXPECT_EQ(!header->pageCountLabel().isHidden(), c.titleShown) << m;
        EXPECT_EQ(!header->editProjectNameButton().isHidden(), c.editNameShown) << m;
        EXPECT_TRUE(shown(header->editProjectButton()) && shown(header->removeButton()) &&
                    shown(header->addPageButton()))
            << m;
        // Compares pixels, so a wrong picture fails even at the right size. Both editing modes
        // show the exit image, because the button leaves edit mode from either of them.
        EXPECT_EQ(ui::testing::maxDifference(header->editProjectButton().imageForState(ui::ControlStateNormal),
                                             c.mode == Mode::NotEditing ? header->enterEditModeImage()
                                                                        : header->exitEditModeImage()),
                  0)
            << m;
        EXPECT_EQ(header->commentButton().alpha(), 0) << "the badge stays faded";
        EXPECT_TRUE(header->commentButton().isHidden());
        EXPECT_FALSE(header->commentButton().isPolling() || header->commentButton().isStartPending())
            << "and never tracks";
        // Lays out first so that the picture written for viewing shows the mode just entered.
        window->layoutIfNeeded();
        ui::testing::writeTestPng(ui::testing::render(*header, 2), "page_header_mode" + std::to_string(m) + "@2x");
    }
}

TEST_F(PageCollectionHeaderTest, ScrollingFadesTheButtonsOutAndBack)
{
    // The duplicate button is left out because it is already hidden outside edit mode. It gets its
    // own check further down, after editing begins.
    std::vector<ui::Button*> faded = {&header->editProjectButton(), &header->removeButton(), &header->addPageButton(),
                                      &header->shareProjectButton()};
    post(kOGQProjectScrollingBeganNotification);
    EXPECT_TRUE(header->areProjectsScrolling());
    // 0.1 s falls inside the 0.25 s fade, so the buttons must still be unhidden with an animation
    // running. The next 0.3 s brings the total to 0.4 s, past its end, and only then may they be
    // hidden.
    app.advance(0.1);
    for (ui::Button* button : faded) {
        EXPECT_FALSE(button->isHidden()) << "still fading";
        EXPECT_FALSE(button->layer()->animationKeys().empty()) << "the 0.25 s fade is under way";
    }
    app.advance(0.3);
    for (ui::Button* button : faded)
        EXPECT_TRUE(button->isHidden()) << *button->accessibilityLabel();
    post(kOGQProjectScrollingEndedNotification);
    app.advance(0.3);
    for (ui::Button* button : faded)
        EXPECT_TRUE(!button->isHidden() && button->alpha() == 1) << *button->accessibilityLabel();
    // Fading back in must restore what the mode shows, not simply unhide every button that
    // scrolling touched.
    EXPECT_TRUE(header->duplicatePageButton().isHidden()) << "not editing";

    // Now the duplicate button is the one on show, so it has to take part in the fade and come
    // back afterwards.
    post(kOGQProjectEditingBeganNotification);
    post(kOGQProjectScrollingBeganNotification);
    app.advance(0.3);
    EXPECT_TRUE(header->duplicatePageButton().isHidden()) << "the duplicate button fades out too";
    post(kOGQProjectScrollingEndedNotification);
    app.advance(0.3);
    EXPECT_FALSE(header->duplicatePageButton().isHidden());
    EXPECT_TRUE(header->commentButton().isHidden());
}

TEST_F(PageCollectionHeaderTest, TheEditButtonPutsEveryHeaderIntoEditModeAndTheTitleRenamesThroughTheOwner)
{
    // This header is never touched. Its mode can change only through something the headers share,
    // not through the tap itself.
    auto other = makeHeader(200);
    tap(header->editProjectNameButton());
    EXPECT_EQ(header->editMode(), Mode::NotEditing) << "outside edit mode the title does nothing";

    tap(header->editProjectButton());
    EXPECT_EQ(header->editMode(), Mode::Editing);
    EXPECT_EQ(other->editMode(), Mode::Editing) << "every header of the browser";

    tap(header->editProjectNameButton());
    ASSERT_EQ(header->editMode(), Mode::NameEditing);
    ui::TextField& field = header->projectNameTextField();
    ASSERT_TRUE(field.isFirstResponder());
    // With the whole title selected, the inserted text replaces it instead of being added to it.
    field.selectAll();
    field.insertText("Тетрадь 2");
    // Return ends the name edit and sends one rename request. It goes back one step, to Editing,
    // and not out of edit mode.
    field.pressKey(ui::EditingKey::Return);
    EXPECT_EQ(owner->requests, (std::vector<std::string>{"rename:Тетрадь 2"}));
    EXPECT_EQ(header->editMode(), Mode::Editing);
    // Renaming is only a request: the label goes on showing the project's title, which the
    // recording owner has not changed.
    EXPECT_EQ(header->projectNameLabel().text(), "Carnet d’été") << "until the host renames the project";

    tap(header->editProjectNameButton());
    field.selectAll();
    field.insertText("");
    // Tapped while the name is still being edited, so one tap has to finish the edit, send its
    // text and leave edit mode for both headers. The header does not filter out an empty title, so
    // the owner must be ready for "rename:" with nothing after it.
    tap(header->editProjectButton());
    EXPECT_EQ(header->editMode(), Mode::NotEditing);
    EXPECT_EQ(other->editMode(), Mode::NotEditing);
    EXPECT_EQ(owner->requests.back(), "rename:") << "leaving edit mode ends the edit and passes the empty title on";
}

TEST_F(PageCollectionHeaderTest, TheTitleFieldKeepsToTheLengthAndTheClearButtonEmptiesIt)
{
    post(kOGQProjectEditingBeganNotification);
    header->editProjectNameButtonUp();
    ui::TextField& field = header->projectNameTextField();
    // A field holding 200 characters is full: the extra "b" is refused and the text stays as it
    // was, with nothing pushed out at either end.
    field.setText(std::string(200, 'a'));
    field.insertText("b");
    EXPECT_EQ(field.text(), std::string(200, 'a'));
    EXPECT_FALSE(header->clearTextButton().isHidden());
    tap(header->clearTextButton());
    EXPECT_EQ(field.text(), "");
    EXPECT_TRUE(header->clearTextButton().isHidden());
    // The clear button follows the text after each change: "x" brings it back, and deleting that
    // one character hides it again.
    field.insertText("x");
    EXPECT_FALSE(header->clearTextButton().isHidden());
    field.pressKey(ui::EditingKey::Backspace);
    EXPECT_TRUE(header->clearTextButton().isHidden()) << "deleting the last character hides it";
}

TEST_F(PageCollectionHeaderTest, ALongTitleStopsShortOfTheCountAndTheCountOfTheShareButton)
{
    // A short title, two long ones of which one is in full-width characters, and an empty one. The
    // spacing rules must hold for them all, even with no title to stand beside.
    const char* names[] = {"Croquis", "Études préliminaires pour la façade du théâtre de l’Odéon à Paris",
                           "東京の夜景スケッチ集・第二巻・新宿と渋谷の高層ビル群", ""};
    for (const char* name : names) {
        project->title = name;
        project->pages = 1234;
        header->setProjectData(project);
        const ui::Rect title = header->projectNameLabel().frame();
        const ui::Rect count = header->pageCountLabel().frame();
        EXPECT_LE(title.width(), 260) << name;
        // The count is placed from the title's right edge, so it moves with the title's width. The
        // share button's frame starts at 472 - 3 = 469, so the count may reach 449 at most.
        EXPECT_EQ(count.minX(), title.maxX() + 20) << name;
        EXPECT_LE(count.maxX(), header->shareProjectButton().frame().minX() - 20) << name;
        // The label groups the thousands. The delete message further down writes the same number
        // as 1234, without a comma.
        EXPECT_EQ(header->pageCountLabel().text(), "1,234 Drawings");
    }
    project->title = "Études préliminaires pour la façade du théâtre de l’Odéon à Paris";
    header->setProjectData(project);
    // The long title takes the full 260 points and keeps its 28 point font, so it is cut short
    // rather than scaled down.
    EXPECT_EQ(header->projectNameLabel().frame().width(), 260);
    EXPECT_EQ(header->projectNameLabel().font().size, 28);
    // In a narrower header the name's field is cut short of its 260 points by the buttons, the line under it too.
    auto narrow = OGQContentPageCollectionHeader::initWithFrame({0, 100, 520, 80});
    // Built directly because makeHeader fixes the width at 666. It gets no owner, as nothing here
    // sends a request.
    narrow->setProjectData(project);
    window->addSubview(narrow);
    window->layoutIfNeeded();
    const ui::Rect field = narrow->projectNameTextField().frame();
    EXPECT_EQ(field.minX(), 30);
    EXPECT_LT(field.width(), 260);
    // The line starts 8 points before the field and is 12 wider, so it ends 4 points past the
    // field's right edge.
    EXPECT_EQ(narrow->underline().frame().minX(), field.minX() - 8);
    EXPECT_EQ(narrow->underline().frame().width(), field.width() + 12);
    window->layoutIfNeeded();
    ui::testing::writeTestPng(ui::testing::render(*header), "page_header_long_title");
}

TEST_F(PageCollectionHeaderTest, DeletingAsksTwiceAndOnlyOKReachesTheOwner)
{
    // A null message marks the row where the sheet is dismissed and no alert may follow. Alert
    // button 0 confirms and 1 declines. The page counts cover the singular, zero with the plural,
    // and a number above 999 that stays ungrouped in this message.
    struct Case {
        std::uint64_t pages;
        long sheetButton; // -1 a tap outside (the pad's sheet draws no cancel row), else the destructive one
        long alertButton;
        const char* message;
        bool removed;
    } cases[] = {
        {1, 0, 0, "Are you sure you want to permanently delete the project \"Carnet d’été\", which includes 1 drawing?",
         true},
        {0, 0, 1,
         "Are you sure you want to permanently delete the project \"Carnet d’été\", which includes 0 drawings?", false},
        {1234, 0, 0,
         "Are you sure you want to permanently delete the project \"Carnet d’été\", which includes 1234 drawings?",
         true},
        {3, -1, 0, nullptr, false},
    };
    for (const Case& c : cases) {
        // The rows share one owner, so requests left from the row before would make this one fail.
        owner->requests.clear();
        project->pages = c.pages;
        header->setProjectData(project);
        tap(header->removeButton());
        ASSERT_TRUE(header->deleteSheet());
        auto sheets = ui::ActionSheet::visibleActionSheets();
        ASSERT_EQ(sheets.size(), 1u);
        EXPECT_EQ(sheets[0]->buttonTitleAtIndex(sheets[0]->destructiveButtonIndex()), "Delete Project");
        EXPECT_EQ(sheets[0]->buttonTitleAtIndex(sheets[0]->cancelButtonIndex()), "Cancel");
        const ui::Rect b = sheets[0]->buttonFrameAtIndex(sheets[0]->destructiveButtonIndex());
        // One tap goes to the destructive button's centre. The other goes to a point off the
        // sheet, which has to count as Cancel.
        touch.tap(c.sheetButton < 0 ? ui::Point{100, 700}
                                    : ui::Point{b.minX() + b.width() / 2, b.minY() + b.height() / 2});
        // Lets the sheet finish closing. The header must let go of it by then, and the alert, if
        // one follows, must be up.
        app.advance(0.5);
        EXPECT_FALSE(header->deleteSheet());
        if (!c.message) {
            EXPECT_TRUE(ui::AlertView::visibleAlerts().empty()) << "Cancel on the sheet leaves everything";
            EXPECT_TRUE(owner->requests.empty());
            continue;
        }
        auto alerts = ui::AlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u) << c.pages;
        EXPECT_EQ(alerts[0]->title(), "Delete Project");
        EXPECT_EQ(alerts[0]->message(), c.message);
        // The alert has a window of its own, which the fixture's touch driver can't reach, so it
        // needs a second driver.
        ui::testing::TouchDriver alertTouch(alerts[0]->alertWindow());
        const ui::Rect a = alerts[0]->buttonFrameAtIndex(c.alertButton);
        alertTouch.tap({a.minX() + a.width() / 2, a.minY() + a.height() / 2});
        app.advance(0.5);
        EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
        // The header must drop its confirmation after either answer, so that the next row starts
        // with no dialog held.
        EXPECT_FALSE(header->removeProjectConfirmation());
        EXPECT_EQ(owner->requests, c.removed ? std::vector<std::string>{"remove"} : std::vector<std::string>{})
            << c.pages;
    }
}

TEST_F(PageCollectionHeaderTest, TheGlyphsReadBackAt1xAnd2x)
{
    for (const char* name :
         {"contentBrowser_clearText", "contentBrowser_editProject", "contentBrowser_exitEditMode",
          "contentBrowser_remove", "contentBrowser_addPage", "contentBrowser_shareProject",
          "contentBrowser_duplicatePage", "contentBrowser_selectedItemThumb_bg", "contentBrowser_selectedItemThumb"}) {
        // The empty suffix is the 1x file and "@2x" the double one, so the nine names stand for
        // eighteen files.
        for (const char* scale : {"", "@2x"}) {
            const std::string file = ns::Bundle::builtResourcesPath() + "/VoruzaCreativeAppSharedLibResources.bundle/" +
                                     std::string(name) + scale + ".png";
            const cg::Image image = cg::decodeImageFile(file);
            ASSERT_TRUE(image) << file;
            // Counts the pixels whose alpha, the fourth channel, is above 0. More than one row's
            // worth is asked for: an image 40 pixels wide needs at least 41, so a stray line of
            // pixels does not pass.
            int inked = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    inked += ui::testing::pixel(image, x, y)[3] > 0;
            EXPECT_GT(inked, image.width()) << file << " is not blank";
        }
    }
}

TEST_F(PageCollectionHeaderTest, TheShareSpinnerTurnsWhileSharingAndGoesWithTheNextUpdate)
{
    header->showProgressIndicator();
    // Found by type among the header's direct subviews. A spinner nested deeper would not be
    // found, and the assertion below would fail.
    std::shared_ptr<OGQActivityIndicatorView> spinner;
    for (const auto& sub : header->subviews())
        if (auto found = std::dynamic_pointer_cast<OGQActivityIndicatorView>(sub))
            spinner = found;
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_FALSE(spinner->isHidden());
    post(kOGQProjectEditingBeganNotification); // a new mode lays the controls out again
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_TRUE(spinner->isHidden() || spinner->alpha() == 0);
}

TEST_F(PageCollectionHeaderTest, AMessageAPackCannotFillFallsBackToItsOwnText)
{
    // A downloaded pack's text asking for more than the message gives.
    ns::Bundle::setLocalizedStringOverride(
        [](const std::string& key, const std::string&) -> std::optional<std::string> {
            // Only this message is replaced; for other keys nullopt means there is no override.
            // The text has five placeholders, while the message has just a title and a count to
            // offer.
            if (key.find("RemoveProjectMessage/MessageIncludesPage") != std::string::npos)
                return std::string("%@ %@ %@ %@ %@");
            return std::nullopt;
        });
    project->pages = 1;
    header->setProjectData(project);
    tap(header->removeButton());
    auto sheets = ui::ActionSheet::visibleActionSheets();
    ASSERT_EQ(sheets.size(), 1u);
    const ui::Rect b = sheets[0]->buttonFrameAtIndex(sheets[0]->destructiveButtonIndex());
    touch.tap({b.minX() + b.width() / 2, b.minY() + b.height() / 2});
    app.advance(0.5);
    // The override is static state that outlives the test. It is removed once the alert is up, so
    // a failed check below can't carry it into later tests.
    ns::Bundle::setLocalizedStringOverride(nullptr);
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message(),
              "Are you sure you want to permanently delete the project \"Carnet d’été\", which includes 1 drawing?");
}

TEST_F(PageCollectionHeaderTest, WithoutAnOwnerTheRequestsAreDropped)
{
    header->setDelegate({});
    // With no owner the tap must be dropped, not kept for later: the list below holds a single
    // "add", from the second tap.
    tap(header->addPageButton());
    header->setDelegate(owner);
    tap(header->addPageButton());
    EXPECT_EQ(owner->requests, (std::vector<std::string>{"add"}));
    // Reuse lets go of the project but does not clear the labels, so their text must not be taken
    // as a sign that a project is set.
    header->prepareForReuse();
    EXPECT_EQ(header->projectData(), nullptr);
    EXPECT_EQ(header->projectNameLabel().text(), "Carnet d’été") << "the labels keep their text until the next project";
}

} // namespace
