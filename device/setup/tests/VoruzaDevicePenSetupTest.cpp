// The wizard's frame and pages on their own, over the recording hub: no pen is connected here; the walk with the
// simulated pen is in device/plugins.
#include "device/kit/core/VoruzaDeviceBundleManager.h"
#include "device/kit/core/VoruzaDeviceClipboardWaitIndicator.h"
#include "device/kit/core/testing/RecordingDeviceHub.h"
#include "device/setup/VoruzaDevicePenSetupButton.h"
#include "device/setup/VoruzaDevicePenSetupNameViewController.h"
#include "device/setup/VoruzaDevicePenSetupAuthViewController.h"
#include "device/setup/VoruzaDevicePenSetupPages.h"
#include "device/setup/VoruzaDevicePenSetupViewController.h"
#include "device/setup/VoruzaDevicePenSetupView.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/text/StringEncoding.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// Page numbers go into the text and all callbacks share one list, so a single comparison checks
// order, page and count.
struct RecordingSetupDelegate : VoruzaDevicePenSetupViewDelegate {
    void didFinishCurrentPage(std::int64_t page) override { calls.push_back("finish " + std::to_string(page)); }
    void willPresentPreviousPage(std::int64_t page) override { calls.push_back("previous " + std::to_string(page)); }
    void willPresentNextPage(std::int64_t page) override { calls.push_back("next " + std::to_string(page)); }
    void cancel() override { calls.push_back("cancel"); }
    void close() override { calls.push_back("close"); }
    void reset() override { calls.push_back("reset"); }
    std::vector<std::string> calls;
};

struct RecordingNames : VoruzaDevicePenSetupNameViewDelegate {
    void newNameSpecified(const std::string& name) override { names.push_back(name); }
    std::vector<std::string> names;
};

struct RecordingStyles : VoruzaDevicePenSetupWritingStyleViewDelegate {
    void newWritingStyleSpecified(unsigned long style) override { styles.push_back(style); }
    std::vector<unsigned long> styles;
};

// Two missing images do not count as equal. Size and row stride are compared first because they
// bound the byte comparison, which covers whole rows including any padding.
bool samePixels(const cg::Image& a, const cg::Image& b)
{
    return a && b && a.width() == b.width() && a.height() == b.height() && a.bytesPerRow() == b.bytesPerRow() &&
           std::equal(a.data(), a.data() + a.bytesPerRow() * a.height(), b.data());
}

class PenSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        window = ui::Window::create({0, 0, 512, 512});
        window->makeKeyAndVisible();
        fingers.emplace(window);
    }
    void TearDown() override
    {
        // The driver goes before the window it was made with, and both go while the application
        // scope is still alive.
        fingers.reset();
        window.reset();
        ns::Bundle::setMainBundlePath("");
    }
    // The page count includes the summary, which is the last page: frame(3) has pages 0 and 1 and
    // the summary at 2. The 0.6 second advance lets start-up animations finish before a test
    // touches anything.
    std::shared_ptr<VoruzaDevicePenSetupView> frame(std::int64_t pages)
    {
        auto view = VoruzaDevicePenSetupView::initWithFrameAndPageCount({0, 0, 512, 512}, pages);
        view->setDelegate(delegate);
        window->addSubview(view);
        window->layoutIfNeeded();
        app.advance(0.6);
        return view;
    }
    void tap(const std::shared_ptr<ui::View>& v)
    {
        // Layout comes first so that the target's frame is current. The centre is worked out from
        // the bounds' own origin, which need not be zero, and then converted to window
        // coordinates.
        window->layoutIfNeeded();
        const ui::Rect b = v->bounds();
        fingers->tap(v->convertPointToView({b.minX() + b.width() / 2, b.minY() + b.height() / 2}, nullptr));
        app.advance(0.6);
    }
    void swipe(double dx)
    {
        const int finger = fingers->down({256, 250});
        // Five moves of 0.02 seconds make a quick flick: with dx = 200 the finger goes through
        // 296, 336, 376, 416 and 456 in a tenth of a second. A positive dx drags the content
        // right, towards the previous page; a negative one goes forward.
        for (int i = 1; i <= 5; ++i) {
            fingers->advance(0.02);
            fingers->move(finger, {256 + dx * i / 5, 250});
        }
        fingers->up(finger);
        app.advance(0.6);
    }

    // First member, hence last destroyed: the window, the driver and the delegate are gone before
    // the application scope ends.
    ui::testing::ApplicationScope app;
    device_testing::RecordingDeviceHub hub;
    std::shared_ptr<ui::Window> window;
    std::optional<ui::testing::TouchDriver> fingers;
    std::shared_ptr<RecordingSetupDelegate> delegate = std::make_shared<RecordingSetupDelegate>();
};

TEST_F(PenSetupTest, TheNameKeepsToThirtyTwoBytesOfUTF8AndIsCollectedOnlyByDoneOrTheKeyboardHiding)
{
    auto view = VoruzaDevicePenSetupNameView::create({0, 0, 512, 419});
    auto names = std::make_shared<RecordingNames>();
    view->setDelegate(names);
    window->addSubview(view);
    const auto& field = view->nameText();
    struct Case {
        std::string before, typed;
        bool accepted;
    };
    const std::string b31(31, 'a');
    // The limit counts bytes, not characters. 32 + 1 is refused and 31 + 1 just fits, but 31 plus
    // the accented letter is 33, because that one character takes two bytes. Into an empty field
    // 32 bytes fit and 33 do not.
    for (const Case& c : {Case{std::string(32, 'a'), "b", false}, Case{b31, "b", true}, Case{b31, "\xc3\xa9", false},
                          Case{"", std::string(32, 'x'), true}, Case{"", std::string(33, 'x'), false}}) {
        view->setPenName(c.before);
        // The text field's ranges count UTF-16 units, so the insertion point at the end is
        // measured in those and not in bytes.
        const std::size_t end = ns::utf16Length(c.before);
        EXPECT_EQ(view->textFieldShouldChangeCharactersInRange(*field, {end, 0}, c.typed), c.accepted)
            << c.before.size() << " + " << c.typed.size();
    }
    // A replacement that shortens a full name is fine.
    view->setPenName(std::string(32, 'a'));
    // Two one-byte letters go and one two-byte letter comes: 32 - 2 + 2 = 32 bytes, still within
    // the limit.
    EXPECT_TRUE(view->textFieldShouldChangeCharactersInRange(*field, {0, 2}, "\xc3\xa9"));

    // Forty bytes by other means are cut at a character boundary, never inside one.
    std::string forty;
    for (int i = 0; i < 20; ++i)
        forty += "\xc3\xa9"; // 2 bytes each
    view->updateName(forty);
    // 32 bytes are exactly sixteen of the two-byte letters, so here the cut already falls on a
    // boundary.
    EXPECT_EQ(field->text().size(), 32u);
    EXPECT_TRUE(ns::isValidUTF8(field->text()));
    std::string odd = "a" + forty; // 41 bytes: the cut lands after 31
    view->updateName(odd);
    // One byte and fifteen pairs make 31; a 32nd byte would be the first half of the sixteenth
    // pair.
    EXPECT_EQ(field->text().size(), 31u);
    EXPECT_TRUE(ns::isValidUTF8(field->text()));
    // One report for each updateName call; setPenName and the range checks above have sent
    // nothing.
    ASSERT_EQ(names->names.size(), 2u);
    EXPECT_EQ(names->names.back(), field->text());

    // Done collects; the keyboard hiding collects; typing alone does not.
    names->names.clear();
    field->setText("Ada");
    EXPECT_TRUE(names->names.empty());
    // The return key is refused as text but still hands over the name, as the next check shows.
    EXPECT_FALSE(view->textFieldShouldReturn(*field)) << "no return inserted";
    EXPECT_EQ(names->names, std::vector<std::string>{"Ada"});
    field->setText("Grace");
    // The handler is called directly, so no real keyboard is needed.
    view->onKeyboardHide();
    EXPECT_EQ(names->names.back(), "Grace");
}

TEST_F(PenSetupTest, TheSetupButtonAlignsItsTextAndArrowAndADragOutDimsWithoutFiring)
{
    // Type chooses the arrow: 0 none, 1 a "<" before the text, 2 a ">" after it. Alignment 0
    // starts at the left edge and 2 ends at the right.
    struct Case {
        long type, alignment;
    };
    for (const Case& c : {Case{0, 0}, Case{0, 1}, Case{1, 1}, Case{2, 1}, Case{2, 2}, Case{1, 0}}) {
        auto button = VoruzaDevicePenSetupButton::create({0, 0, 200, 45});
        button->setAutoresizingMask(ui::ViewAutoresizingNone);
        button->setNavigationType(c.type);
        button->setTitle("Next");
        button->setTextAlignment(c.alignment);
        button->layoutIfNeeded();
        EXPECT_EQ(button->frame(), (ui::Rect{0, 0, 200, 45})) << "a fixed size is kept";
        // The expected start is worked out from the measured label widths, so it does not depend
        // on the font. With l = 40 and n = 10, alignment 2 starts at 200 - 50 = 150.
        const double l = button->textLabel()->frame().width(), n = button->navigationLabel()->frame().width();
        const double start = c.alignment == 2   ? std::floor(200 - (l + n))
                             : c.alignment == 1 ? std::floor((200 - l + n) * 0.5)
                                                : 0;
        EXPECT_EQ(button->textView()->frame().minX(), start) << c.type << "/" << c.alignment;
        EXPECT_EQ(button->navigationLabel()->text(), c.type == 0 ? "" : c.type == 1 ? "<" : ">");
        // Whichever part comes second starts 4 points after the end of the first.
        if (c.type == 1) {
            EXPECT_EQ(button->textLabel()->frame().minX(), n + 4);
        }
        if (c.type == 2) {
            EXPECT_EQ(button->navigationLabel()->frame().minX(), l + 4);
        }
    }

    // The text area always fires; the frame only when asked.
    for (auto area : {VoruzaDevicePenSetupButton::TouchArea::Text, VoruzaDevicePenSetupButton::TouchArea::Frame}) {
        auto button = VoruzaDevicePenSetupButton::create({0, 100, 300, 45});
        button->setAutoresizingMask(ui::ViewAutoresizingNone);
        button->setTitle("Reset");
        window->addSubview(button);
        int fired = 0;
        button->addTarget(ns::Selector(this, "fired", [&] { ++fired; }), area);
        window->layoutIfNeeded();
        // The frame spans x 0 to 300 and y 100 to 145. x = 290 is inside it but past the short
        // title, so only the Frame button fires; x = 10 is on the text and fires both kinds. The
        // counts then differ by one for the rest of the loop.
        fingers->tap({290, 122});
        EXPECT_EQ(fired, area == VoruzaDevicePenSetupButton::TouchArea::Frame ? 1 : 0);
        fingers->tap({10, 122});
        EXPECT_EQ(fired, area == VoruzaDevicePenSetupButton::TouchArea::Frame ? 2 : 1);

        // Down on the text and dragged away: dimmed, then restored, nothing fired.
        const int finger = fingers->down({10, 122});
        // The dimming is checked while the finger is still down; the arrow label dims together
        // with the text.
        EXPECT_EQ(button->textLabel()->alpha(), 0.5);
        EXPECT_EQ(button->navigationLabel()->alpha(), 0.5);
        // y = 400 is far below the button's lower edge at 145, so letting go there counts as a
        // release outside.
        fingers->move(finger, {10, 400});
        fingers->up(finger);
        app.advance(0.3);
        EXPECT_EQ(button->textLabel()->alpha(), 1);
        EXPECT_EQ(fired, area == VoruzaDevicePenSetupButton::TouchArea::Frame ? 2 : 1);
        // The next button has the same frame, so this one must leave the window before the next
        // round's taps.
        button->removeFromSuperview();
    }
}

TEST_F(PenSetupTest, TheSummaryShowsTheStylesPictureAndAnEmptyLightForNoColour)
{
    auto summary = VoruzaDevicePenSetupSummaryViewController::create();
    // 0 shows the same picture as 4, the style the wizard starts on. 3 and 64 match no style and
    // must leave the picture empty instead of keeping the one from the round before.
    for (auto [style, name] : std::vector<std::pair<unsigned long, const char*>>{{0, "writingStyle2"},
                                                                                 {4, "writingStyle2"},
                                                                                 {1, "writingStyle6"},
                                                                                 {32, "writingStyle1"},
                                                                                 {3, nullptr},
                                                                                 {64, nullptr}}) {
        summary->setWritingStyle(style);
        const cg::Image shown = summary->summaryView()->writingStyleImage();
        if (!name) {
            EXPECT_FALSE(shown) << style;
            continue;
        }
        const cg::Image want = VoruzaDeviceBundleManager::getImage(name);
        ASSERT_TRUE(shown) << style;
        EXPECT_TRUE(samePixels(shown, want)) << style;
    }
    const auto& led = summary->summaryView()->colorIconImageView();
    const cg::Image empty = VoruzaDeviceBundleManager::getImage("LEDemptyIcon");
    // A missing colour and a fully transparent one both count as no colour.
    for (const std::optional<cg::Color>& none :
         {std::optional<cg::Color>(), std::optional<cg::Color>(cg::Color{0, 0, 0, 0})}) {
        summary->setPenColor(none);
        EXPECT_TRUE(samePixels(led->image(), empty));
    }
    summary->setPenColor(cg::Color{1, 0, 0, 1});
    // Converting to a known format fixes the byte order to red, green, blue, alpha, whatever the
    // icon was drawn in. The converted image must outlive the pointer into it.
    const cg::Image lit = led->image().converted(cg::PixelFormat::RGBA8Premultiplied);
    // The middle pixel lies half the height in rows of the stride, plus half the width at 4 bytes
    // a pixel.
    const std::uint8_t* middle = lit.data() + (lit.height() / 2) * lit.bytesPerRow() + (lit.width() / 2) * 4;
    EXPECT_EQ(middle[0], 255);
    EXPECT_EQ(middle[1], 0);
    EXPECT_EQ(middle[3], 255);
}

TEST_F(PenSetupTest, AStylePressReportsOnceLeavingOneChosenAndTheChosenOneSendsNothing)
{
    auto page = VoruzaDevicePenSetupWritingStyleViewController::create();
    page->setWritingStyle(0);
    auto view = std::static_pointer_cast<VoruzaDevicePenSetupWritingStyleView>(page->view());
    const auto& buttons = view->writingStyleButtons();
    ASSERT_EQ(buttons.size(), 6u);
    EXPECT_TRUE(buttons[1]->isSelected()) << "0 shows as right horizontal";
    auto styles = std::make_shared<RecordingStyles>();
    view->setDelegate(styles);
    // Button 1 is already chosen, so pressing it again must send nothing.
    view->writingStyleButtonPressed(*buttons[1]);
    EXPECT_TRUE(styles->styles.empty());
    view->writingStyleButtonPressed(*buttons[4]);
    // Button 4 stands for the value 8: the styles are not numbered by button index.
    EXPECT_EQ(styles->styles, std::vector<unsigned long>{8});
    int chosen = 0;
    // isSelected adds as 0 or 1, so the sum is the number of chosen buttons; 1 means the old
    // choice was cleared.
    for (auto& b : buttons)
        chosen += b->isSelected();
    EXPECT_EQ(chosen, 1);
    view->setFrame({0, 0, 512, 419});
    view->layoutIfNeeded();
    // Both columns keep a 90-point margin: the left button starts at 90, the right one at 512 -
    // 140 - 90 = 282. The lowest ends at 275 + 140 = 415, just inside the 419-point page.
    EXPECT_EQ(buttons[0]->frame(), (ui::Rect{90, 45, 140, 140}));
    EXPECT_EQ(buttons[5]->frame(), (ui::Rect{512 - 140 - 90, 275, 140, 140}));
    // The page itself keeps the pick for the wizard.
    page->newWritingStyleSpecified(16);
    EXPECT_EQ(page->writingStyle(), 16u);
}

TEST_F(PenSetupTest, AnyTouchOnTheHelloPageCompletesItsStep)
{
    struct Steps : VoruzaDevicePenSetupStepViewControllerDelegate {
        int completed = 0;
        void stepCompleted() override { ++completed; }
    };
    auto steps = std::make_shared<Steps>();
    auto hello = VoruzaDevicePenSetupHelloViewController::create();
    hello->setDelegate(steps);
    hello->view()->setFrame({0, 0, 512, 419});
    window->addSubview(hello->view());
    EXPECT_EQ(std::static_pointer_cast<VoruzaDevicePenSetupHelloView>(hello->view())->welcomeMessage()->text(),
              "Hello again!")
        << "no pen counts as set up";
    // A spot near the bottom left of the 419-point page, to show that the whole page reacts and
    // not just a control.
    fingers->tap({40, 400});
    EXPECT_EQ(steps->completed, 1);
    EXPECT_TRUE(hello->isCompleted());
}

TEST_F(PenSetupTest, APageMoveTellsTheDelegateAndTheSummaryIsLeftOnlyByEdit)
{
    auto view = frame(3);
    EXPECT_TRUE(view->backButton()->isHidden());
    // Two dots for three pages: the summary has none.
    EXPECT_EQ(view->pageControl()->numberOfPages(), 2);
    tap(view->nextButton());
    // Leaving a page is reported before the arrival on the next one, and going back also reports
    // the page left as finished.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"finish 0", "next 1"}));
    EXPECT_FALSE(view->backButton()->isHidden());
    EXPECT_EQ(view->pageControl()->currentPage(), 1);
    delegate->calls.clear();
    tap(view->backButton());
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"finish 1", "previous 0"}));

    delegate->calls.clear();
    view->gotoLastStep(false);
    // The jump passes page 1 without reporting it.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"finish 0", "next 2"}));
    // Page 2 starts at 2 * 512 = 1024. The offset is checked before any time passes, because the
    // jump was asked for without animation.
    EXPECT_EQ(view->scrollView()->contentOffset().x, 1024) << "at once";
    app.advance(0.6);
    // The bar starts 45 points below the lower edge of the 512-point view, out of sight, while the
    // reset and edit bar has taken over.
    EXPECT_EQ(view->backNextNavigationView()->frame().minY(), 512 + 45) << "the page bar below the view";
    EXPECT_EQ(view->resetEditNavigationView()->alpha(), 1);
    ASSERT_TRUE(view->navBar()->topItem()->rightBarButtonItem()) << "Done";

    delegate->calls.clear();
    swipe(200); // back, on the summary
    // The swipe is refused: no page is reported and the offset returns to the summary's.
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_EQ(view->currentPage(), 2);
    EXPECT_EQ(view->scrollView()->contentOffset().x, 1024) << "snapped back";

    tap(view->editButton());
    // Edit goes to the first page but is reported as a move to a next page, not a previous one.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"finish 2", "next 0"}));
    EXPECT_EQ(view->currentPage(), 0);
    EXPECT_EQ(view->resetEditNavigationView()->alpha(), 0);

    // A forward swipe moves one page.
    delegate->calls.clear();
    swipe(-200);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"finish 0", "next 1"}));
}

TEST_F(PenSetupTest, AOnePageWizardShowsDoneAndNoDotsAndItsNextDoesNothing)
{
    // The single page is first and last at once, so it gets the last page's Done and the first
    // page's hidden Back.
    auto view = frame(1);
    EXPECT_TRUE(view->navBar()->topItem()->rightBarButtonItem());
    EXPECT_FALSE(view->navBar()->topItem()->leftBarButtonItem());
    EXPECT_EQ(view->navBar()->items().size(), 1u) << "no Cancel item";
    EXPECT_TRUE(view->pageControl()->dotLayers().empty());
    EXPECT_TRUE(view->backButton()->isHidden());
    EXPECT_EQ(view->nextButton()->textLabel()->text(), "Next");
    // There is no page to go to, so not even the finish of page 0 is reported.
    view->nextStep();
    EXPECT_TRUE(delegate->calls.empty());
}

TEST_F(PenSetupTest, TheResetAlertSendsResetOnlyWhenConfirmed)
{
    auto view = frame(2);
    // The reset button belongs to the summary, so the wizard goes there first; the calls of that
    // move are cleared below.
    view->gotoLastStep(false);
    app.advance(0.6);
    delegate->calls.clear();
    // Index 0 is Cancel and 1 is Reset. The list is not cleared between the rounds, so the single
    // entry expected at the end covers both.
    for (long index : {0L, 1L}) {
        tap(view->resetButton());
        auto alerts = ui::AlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "Cancel");
        EXPECT_EQ(alerts[0]->buttonTitleAtIndex(1), "Reset");
        // Dismissed without animation, so this alert is gone when the next round counts the
        // visible ones.
        alerts[0]->dismissWithClickedButtonIndex(index, false);
    }
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"reset"});
}

TEST_F(PenSetupTest, TheLongProcessBlocksEveryTouchUntilItsStop)
{
    auto view = frame(3);
    // The start is announced through the shared notification centre, so the view reacts without a
    // call from the test.
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaSetupStartLongSetupProcessNotification);
    EXPECT_TRUE(view->waitIndicator()->isAnimating());
    EXPECT_FALSE(view->waitIndicator()->isHidden());
    tap(view->nextButton());
    auto cancel = view->navBar()->topItem()->leftBarButtonItem();
    ASSERT_TRUE(cancel);
    window->layoutIfNeeded();
    // Cancel too: the whole frame takes no touches.
    fingers->tap({30, 24});
    app.advance(0.1);
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_FALSE(view->scrollView()->isScrollEnabled());

    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaSetupStopLongSetupProcessNotification);
    EXPECT_FALSE(view->waitIndicator()->isAnimating());
    EXPECT_TRUE(view->scrollView()->isScrollEnabled());
    // The same point that did nothing before now reaches Cancel, which shows that the earlier
    // silence came from the block and not from a tap that missed.
    fingers->tap({30, 24});
    app.advance(0.1);
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"cancel"});
    // A stop without a start only lets touches and scrolling on.
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaSetupStopLongSetupProcessNotification);
    // A repeated stop must be harmless and leave the view open to touches.
    EXPECT_TRUE(view->isUserInteractionEnabled());
}

TEST_F(PenSetupTest, WithoutAPenTheWizardHasTheSignInPageAndStartsOnRightHorizontal)
{
    auto wizard = VoruzaDevicePenSetupViewController::initWithTopMostViewController(nullptr);
    const auto& steps = wizard->stepControllers();
    // Five steps without a pen; the checks below fix the writing style at index 2 and the sign-in
    // page at 3.
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_TRUE(std::dynamic_pointer_cast<VoruzaDevicePenSetupAuthViewController>(steps[3]));
    auto style = std::dynamic_pointer_cast<VoruzaDevicePenSetupWritingStyleViewController>(steps[2]);
    ASSERT_TRUE(style);
    // 4 is the value behind right horizontal, set here although nothing has been picked yet.
    EXPECT_EQ(style->writingStyle(), 4u);
    EXPECT_FALSE(wizard->editFlag());
    // The sign-in page can be passed over, so its button reads Skip where the page before it reads
    // Next.
    EXPECT_EQ(wizard->textForNextButton(3), std::optional<std::string>("Skip"));
    EXPECT_EQ(wizard->textForNextButton(2), std::optional<std::string>("Next"));
}

} // namespace
