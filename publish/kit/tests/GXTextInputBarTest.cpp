// The text input bar: Send follows its own text view's text, the bar grows with that view's resize notices and
// keeps Send at its bottom, the box keeps its least height, and constraints pick up the new height.
#include "KitScreenTest.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/LayoutConstraint.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "publish/kit/GXGrowableTextView.h"
#include "publish/kit/GXTextInputBar.h"

#include <gtest/gtest.h>

#include <array>

using Attribute = ui::LayoutAttribute;

class GXTextInputBarTest : public kit_testing::KitScreenTest {
protected:
    std::shared_ptr<GXTextInputBar> bar;
    // Made once the resources are in place, as a phone has it.
    void SetUp() override
    {
        KitScreenTest::SetUp();
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
        bar = GXTextInputBar::create({0, 400, 320, 44});
        window->addSubview(bar);
        // Lays the bar out at once, so that the tests read final frames for Send and the box.
        bar->layoutIfNeeded();
    }
    // Posts the notice a growable view sends about itself. Tests set a height by hand and then
    // call this, which makes the bar's arithmetic independent of text measuring. The object's
    // address is what tells the bar whose notice it is.
    void resizeNotice(const void* object)
    {
        ns::NotificationCenter::defaultCenter().postNotificationName(GXTextViewDidResizeNotification, object);
    }
};

TEST_F(GXTextInputBarTest, SendIsEnabledOnlyWhileItsOwnTextHoldsMoreThanBlanks)
{
    auto send = bar->sendButton();
    auto field = bar->textField();
    EXPECT_EQ(send->titleForState(ui::ControlStateNormal), "Send") << "from the kit's table";
    EXPECT_FALSE(send->isEnabled());
    ASSERT_TRUE(field->becomeFirstResponder());
    // A line break and a tab count as blanks too, so text that is not empty can still leave Send
    // disabled.
    field->insertText("  \n\t ");
    EXPECT_FALSE(send->isEnabled());
    scope.advance(0.1);
    ui::testing::writeTestPng(ui::testing::render(*bar), "kit_input_bar_disabled");
    field->insertText("a");
    EXPECT_TRUE(send->isEnabled());
    scope.advance(0.1);
    ui::testing::writeTestPng(ui::testing::render(*bar), "kit_input_bar_enabled");
    // Removes only the "a". The blanks are still there, so this checks the way back to blanks and
    // not to empty text.
    field->pressKey(ui::EditingKey::Backspace);
    EXPECT_FALSE(send->isEnabled());

    // Another text view's text plays no part.
    auto other = ui::TextView::create({0, 0, 200, 40});
    window->addSubview(other);
    ASSERT_TRUE(other->becomeFirstResponder());
    other->insertText("words");
    EXPECT_FALSE(send->isEnabled());
}

TEST_F(GXTextInputBarTest, AHairlineRunsAlongTheWholeTopEdge)
{
    // At the screen's scale of 2 the hairline is the one top row of pixels, end to end.
    const cg::Image picture = ui::testing::render(*bar, 2).converted(cg::PixelFormat::RGBA8Premultiplied);
    // Reads one pixel as four numbers, four bytes per pixel in the converted format. The bar is
    // 320 points wide, so at scale 2 the picture has 640 columns: 320 is its middle and 639 its
    // last.
    const auto at = [&](int x, int y) {
        const std::uint8_t* p = picture.row(y) + 4 * x;
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    const int last = picture.width() - 1;
    // Both ends are compared with the middle, so a line that stops short of either edge fails.
    EXPECT_EQ(at(0, 0), at(320, 0));
    EXPECT_EQ(at(last, 0), at(320, 0));
    EXPECT_NE(at(320, 0), at(320, 1)) << "one row only";
    EXPECT_NE(at(0, 0), at(0, 1));
}

TEST_F(GXTextInputBarTest, ItsTextViewsGrowthGrowsTheBarAndTheBoxAndPutsSendAtTheBottom)
{
    auto field = bar->textField();
    auto box = bar->textFieldBgView();
    const double barHeight = bar->frame().height();
    const double boxHeight = box->frame().height();
    EXPECT_EQ(boxHeight, GXTextInputBar::kMinimumBoxHeight);
    // Growing is still off in the field, so not even the height is recorded.
    resizeNotice(field.get());
    EXPECT_EQ(bar->prevTextFieldHeight(), 0) << "ignored while the view does not resize itself";

    field->setShouldAutoResize(true);
    // The bar grows by the difference between two notices, so the first one can only set the
    // starting point.
    field->setFrame({0, 0, field->frame().width(), 32});
    resizeNotice(field.get());
    EXPECT_EQ(bar->prevTextFieldHeight(), 32) << "the first notice only records the height";
    EXPECT_EQ(bar->frame().height(), barHeight);
    field->setFrame({0, 0, field->frame().width(), 50});
    // This view has growing switched on, so the only reason left to ignore its notice is that it
    // is not the bar's own.
    auto other = GXGrowableTextView::create({0, 0, 100, 90});
    other->setShouldAutoResize(true);
    resizeNotice(other.get());
    EXPECT_EQ(bar->frame().height(), barHeight) << "another view's notice";
    resizeNotice(field.get());
    // 50 - 32 = 18, added to the bar and to the box alike.
    EXPECT_EQ(bar->frame().height(), barHeight + 18);
    EXPECT_EQ(bar->frame().minY(), 400) << "the origin stays";
    EXPECT_EQ(box->frame().height(), boxHeight + 18);
    EXPECT_EQ(bar->sendButton()->frame().maxY(), bar->bounds().height());
    // Constraints read the intrinsic size, so it has to follow the grown bounds.
    EXPECT_EQ(bar->intrinsicContentSize(), bar->bounds().size);
}

TEST_F(GXTextInputBarTest, TheBoxKeepsItsLeastHeightAndALongerTitleWidensSend)
{
    auto box = bar->textFieldBgView();
    // The box is made too low on purpose; the layout has to raise it from 10 to the least height
    // of 28.
    box->setFrame({8, 8, 100, 10});
    bar->setNeedsLayout();
    bar->layoutIfNeeded();
    EXPECT_EQ(box->frame().height(), 28);
    const double sendWidth = bar->sendButton()->frame().width();
    const double boxWidth = box->frame().width();
    EXPECT_EQ(bar->sendButton()->frame().maxX(), 320);
    // The box starts 8 points in and ends where Send begins, so a Send 60 points wide would leave
    // it 252.
    EXPECT_EQ(boxWidth, 320 - sendWidth - 8);
    bar->sendButton()->setTitle("Send comment", ui::ControlStateNormal);
    EXPECT_EQ(bar->sendButton()->frame().width(), sendWidth) << "until the next layout";
    bar->setNeedsLayout();
    bar->layoutIfNeeded();
    // Send keeps its right edge at 320, so its extra width comes out of the box, as the next check
    // shows.
    EXPECT_GT(bar->sendButton()->frame().width(), sendWidth + 40);
    EXPECT_EQ(box->frame().width(), 320 - bar->sendButton()->frame().width() - 8);
}

TEST_F(GXTextInputBarTest, PinnedByConstraintsTheBarsHeightFollowsItsGrowth)
{
    // The fixture's bar is taken out, and the test uses one that constraints place.
    bar->removeFromSuperview();
    auto container = ui::View::create({0, 0, 320, 480});
    window->addSubview(container);
    auto pinned = GXTextInputBar::create({0, 0, 320, 44});
    container->addSubview(pinned);
    ui::LayoutConstraint::activateConstraints(
        {ui::LayoutConstraint::create(pinned, Attribute::Left, ui::LayoutRelation::Equal, container, Attribute::Left, 1,
                                      0),
         ui::LayoutConstraint::create(pinned, Attribute::Right, ui::LayoutRelation::Equal, container, Attribute::Right,
                                      1, 0),
         ui::LayoutConstraint::create(pinned, Attribute::Bottom, ui::LayoutRelation::Equal, container,
                                      Attribute::Bottom, 1, 0)});
    container->layoutIfNeeded();
    // Created at the top, the bar is moved by its bottom constraint to 480 - 44 = 436.
    EXPECT_EQ(pinned->frame(), (ui::Rect{0, 436, 320, 44}));
    auto field = pinned->textField();
    field->setShouldAutoResize(true);
    field->setFrame({0, 0, field->frame().width(), 32});
    resizeNotice(field.get());
    // From the recorded 32 to 60 is 28 more: the height becomes 44 + 28 = 72 and the top 480 - 72
    // = 408.
    field->setFrame({0, 0, field->frame().width(), 60});
    resizeNotice(field.get());
    container->layoutIfNeeded();
    EXPECT_EQ(pinned->frame(), (ui::Rect{0, 408, 320, 72})) << "28 taller, still on the bottom";
}
