/*
 * Drives the writing style page with taps in the fixture's window and checks what the page shows
 * for a mask of supported styles, what a tap reports, and which style ends up in the pen's plugin.
 * The helper page() sets the mask, connects the pen and only then builds the controller, so the
 * tests start from a page that is laid out. Styles are single bits, while tests address pictures
 * by position, and the two orders differ.
 */
#include "device/ui/VoruzaDevicePenSettingWritingStyleViewController.h"

#include "PenMenuFixture.h"
#include "device/pen/VoruzaDevicePen.h"
#include "device/ui/VoruzaDevicePenSettingNavigationController.h"
#include "device/ui/VoruzaDevicePenSettingViewController.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"

#include <cmath>

namespace {

// Keeps the styles in the order they were sent, so a test can tell silence from a call with the
// wrong style.
struct RecordingStyles : VoruzaDevicePenSettingWritingStyleViewDelegate {
    void newWritingStyleSpecified(unsigned long style) override { styles.push_back(style); }
    std::vector<unsigned long> styles;
};

class WritingStylePageTest : public PenMenuFixture {
protected:
    void SetUp() override
    {
        // The bundle path is static state, so it is set before the base fixture builds anything
        // and reset after the base has torn down.
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        PenMenuFixture::SetUp();
    }
    void TearDown() override
    {
        PenMenuFixture::TearDown();
        ns::Bundle::setMainBundlePath("");
    }
    // A mask of 0 skips connect() and so gives the page without a connected pen. Nothing presents
    // the controller here, so viewWillAppear and the layout pass are called by hand.
    std::shared_ptr<VoruzaDevicePenSettingWritingStyleViewController> page(unsigned long supported)
    {
        pen->plugin->supportedStyles = supported;
        if (supported)
            pen->connect();
        auto controller = VoruzaDevicePenSettingWritingStyleViewController::create();
        controller->view()->setFrame({0, 0, 333, controller->invalidatePopoverSize().height});
        controller->viewWillAppear(false);
        controller->view()->layoutIfNeeded();
        return controller;
    }
    // The index is a place in writingStyleButtons(), not a style bit. The view joins the window
    // first so that the button's point can be converted to window coordinates; {70, 70} is the
    // middle of a 140 point picture.
    void tapButton(const VoruzaDevicePenSettingWritingStyleViewController& controller, std::size_t index)
    {
        window->addSubview(controller.concreteView());
        const auto& b = controller.concreteView()->writingStyleButtons()[index];
        fingers->tap(b->convertPointToView({70, 70}, nullptr));
    }
};

TEST_F(WritingStylePageTest, ThePensStylesDecideThePicturesAndTheHeight)
{
    struct Case {
        unsigned long supported;
        std::size_t pictures;
        double height;
    };
    // Mask 36 is 32 | 4 and gets just its two pictures, while 5 is 4 | 1 and still gets all six.
    // Six pictures stand 280 higher than two, which is two more rows of 140.
    for (const Case& c : {Case{36, 2, 262}, Case{63, 6, 542}, Case{5, 6, 542}, Case{0, 0, 100}}) {
        auto controller = page(c.supported);
        EXPECT_EQ(controller->concreteView()->writingStyleButtons().size(), c.pictures) << c.supported;
        EXPECT_EQ(controller->invalidatePopoverSize(), (ui::Size{333, c.height})) << c.supported;
        // Without this the last case, whose mask of 0 never connects, would still meet the pen
        // connected by the case before it.
        pen->disconnect();
    }
    auto six = page(63);
    const auto& buttons = six->concreteView()->writingStyleButtons();
    const std::vector<unsigned long> order = {32, 4, 16, 2, 8, 1};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(six->concreteView()->styleOfButton(*buttons[i]), order[i]);
    EXPECT_EQ(buttons[5]->frame(), (ui::Rect{333 - 155, 386, 140, 140}));
    window->addSubview(six->concreteView());
    writePng("writing_style_six.png");

    // The back chevron wears the pictures' accent; the bar's half-point foot line is pixel row 87 at scale 2.
    EXPECT_EQ(six->concreteView()->backButton()->tintColor(), buttons[0]->tintColor());
    const cg::Image shown =
        ca::Compositor::renderImage(*six->concreteView()->layer(), 2).converted(cg::PixelFormat::RGBA8Premultiplied);
    const auto rule = VoruzaDevicePenSettingPageStyle::kRule;
    const int red = int(std::lround(rule.red * 255));
    // Reads a red byte: 4 bytes per pixel, and 200 points are 400 pixels at scale 2. Rows 86 and
    // 88 must differ from row 87, which shows the line to be one pixel thick.
    auto at = [&](int y) { return int(shown.row(y)[4 * 2 * 200]); };
    EXPECT_NEAR(at(87), red, 2);
    EXPECT_NE(at(86), at(87));
    EXPECT_NE(at(88), at(87));
}

TEST_F(WritingStylePageTest, AStoredZeroShowsRightHorizontalAndTheSelectedPictureSendsNothing)
{
    pen->plugin->style = 0;
    auto controller = page(63);
    const auto& buttons = controller->concreteView()->writingStyleButtons();
    EXPECT_TRUE(buttons[1]->isSelected()) << "right-hand horizontal";
    auto recorder = std::make_shared<RecordingStyles>();
    // Picture 1 is style 4. It is selected before the recorder is attached, so nothing from this
    // call can land in the list that the first tap must leave empty.
    controller->concreteView()->setWritingStyle(4);
    controller->concreteView()->setDelegate(recorder);
    tapButton(*controller, 1);
    EXPECT_TRUE(recorder->styles.empty());
    tapButton(*controller, 3);
    EXPECT_EQ(recorder->styles, std::vector<unsigned long>{2});
    EXPECT_TRUE(buttons[3]->isSelected());
    EXPECT_FALSE(buttons[1]->isSelected());
    // 6 joins the bits of pictures 3 and 1, and must also clear the selection that the tap gave
    // picture 3.
    controller->concreteView()->setWritingStyle(6);
    for (const auto& b : buttons)
        EXPECT_FALSE(b->isSelected()) << "two bits select nothing";
}

TEST_F(WritingStylePageTest, APickReachesThePenWhichRefusesAStyleItLacksAndTheSwitchSetsPalmRejection)
{
    // The mask is 7, so picture 3 (style 2) is within it and picture 0 (style 32) is not. The page
    // keeps its own delegate here, which lets a tap travel on to the pen.
    auto controller = page(1 | 2 | 4);
    tapButton(*controller, 3); // right average: supported
    EXPECT_EQ(pen->plugin->style, 2u);
    tapButton(*controller, 0); // left horizontal: the pen lacks it
    EXPECT_TRUE(controller->concreteView()->writingStyleButtons()[0]->isSelected()) << "selected at once";
    EXPECT_EQ(pen->plugin->style, 2u) << "refused without a word";

    // Working from the opposite of the current value makes the check hold whichever way the
    // manager starts.
    const bool before = pen->manager->enablePalmRejection();
    auto& palm = *controller->concreteView()->palmRejectionSwitch();
    palm.setOn(!before);
    palm.sendActionsForControlEvents(ui::ControlEventValueChanged);
    EXPECT_EQ(pen->manager->enablePalmRejection(), !before);
}

TEST_F(WritingStylePageTest, TheFirstPagesRowPushesThePageAndThePopoverFollowsItsSize)
{
    pen->plugin->supportedStyles = 36;
    pen->connect();
    auto navigation = VoruzaDevicePenSettingNavigationController::create();
    navigation->view()->setFrame({0, 0, 333, 400});
    // On screen as the popover puts it there.
    navigation->beginAppearanceTransition(true, false);
    window->addSubview(navigation->view());
    navigation->endAppearanceTransition();
    navigation->view()->layoutIfNeeded();
    auto row = navigation->settingViewController()->penSettingView()->writingStyleButton();
    fingers->tap(row->convertPointToView({40, 22}, nullptr));
    // The app's clock is moved on by hand so the push can take place before its result is checked.
    app.advance(0.6);
    ASSERT_NE(navigation->writingStyleViewController(), nullptr);
    EXPECT_EQ(navigation->topViewController(), navigation->writingStyleViewController());
    // 262 is the height for mask 36, with one row of pictures. The first page must take on the
    // same size as the navigation controller.
    EXPECT_EQ(navigation->preferredContentSize(), (ui::Size{333, 262}));
    EXPECT_EQ(navigation->settingViewController()->preferredContentSize(), (ui::Size{333, 262}));
}

} // namespace
