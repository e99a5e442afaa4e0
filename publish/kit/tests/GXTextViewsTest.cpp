// The kit's text views: the placeholder as the compositor draws it with the bundled font, the growth rule on a
// phone and a pad, the edit menu's rules, and the view that never takes the focus.
#include "KitScreenTest.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/TouchDriver.h"
#include "publish/kit/GXGrowableTextView.h"
#include "publish/kit/GXTextView.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Opaque black, so the placeholder's grey is the only light thing in a picture of an empty view.
const cg::Color kPlaceholderBackground{0, 0, 0, 1};

// The placeholder alone, drawn straight into a bitmap where it should be, as the placeholderReference.
cg::Image placeholderReference(ui::Size size, const std::string& text, const cg::Font& font, const ui::Rect& at)
{
    // At the screen's scale, as the view's layer draws.
    auto context = cg::BitmapContext::create(int(2 * size.width), int(2 * size.height),
                                             cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, 2);
    // The bitmap has twice as many pixels as the size has points, 480 by 120 for 240 by 60, and
    // its scale of 2 lets the lines below draw in points. The fill has to match the view's
    // background for the two pictures to compare.
    context->setFillColor(kPlaceholderBackground);
    context->fillRect({0, 0, size.width, size.height});
    cg::ParagraphStyle paragraph;
    paragraph.lineBreakMode = cg::LineBreakMode::ByTruncatingTail;
    paragraph.alignment = cg::TextAlignment::Natural;
    cg::TextAttributes attributes;
    attributes.font = font;
    attributes.foregroundColor = cg::Color{0.7, 0.7, 0.7, 1};
    attributes.paragraphStyle = paragraph;
    cg::AttributedString(text, attributes).drawInRect(*context, at);
    return context->makeImage();
}

// Pixels of the placeholder's grey.
int placeholderGreyPixels(const cg::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const auto p = ui::testing::pixel(image, x, y);
            // Adds 1 for a pixel that is bright enough and has nearly equal channels. The grey of
            // 0.7 is about 178 of 255, and the threshold of 60 also takes in the softer edges of
            // the letters. Black is too dark, and pure red fails because its channels differ.
            count += p[0] > 60 && std::abs(p[0] - p[1]) < 4 && std::abs(p[1] - p[2]) < 4;
        }
    return count;
}

// A growable view whose text measures what the test says, to reach the limits exactly.
class MeasuredGrowableView : public GXGrowableTextView {
public:
    // The frame is given before the growable set-up runs. A frame 20 points high comes out of this
    // function 32 high, which the growth test relies on.
    static std::shared_ptr<MeasuredGrowableView> create(const ui::Rect& frame)
    {
        auto view = make<MeasuredGrowableView>();
        view->setUpTextView();
        view->setFrame(frame);
        view->setUpGrowableView();
        return view;
    }
    double measured = 0;
    // Ignores both the text and the width. A test sets the measured height and then posts a text
    // change notice to have it read.
    double textViewHeightForAttributedText(const cg::AttributedString&, double) const override { return measured; }
};

} // namespace

class GXTextViewsTest : public kit_testing::KitScreenTest {
protected:
    // A phone unless a case says otherwise.
    void SetUp() override
    {
        KitScreenTest::SetUp();
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    }
    // Builds a view in the window with a placeholder and no text, then advances the clock so that
    // it has been drawn when the caller renders it.
    std::shared_ptr<GXTextView> placeholderView(ui::EdgeInsets inset)
    {
        auto view = GXTextView::create({0, 0, 240, 60});
        view->setBackgroundColor(kPlaceholderBackground);
        view->setFont(cg::Font::systemFont(15));
        view->setContentInset(inset);
        view->setPlaceholder("Add a comment");
        window->addSubview(view);
        scope.advance(0.1);
        return view;
    }
};

TEST_F(GXTextViewsTest, ThePlaceholderSitsByTheOffsetAndTheInsetInWhiteSevenTenths)
{
    struct Case {
        const char* name;
        ui::EdgeInsets inset;
        ui::Point origin;
    };
    // The two insets act differently. A left inset takes the place of the usual 8, so 5 puts the
    // text at x = 5, while a top inset is added to it, so 5 puts the text at y = 13.
    const Case cases[] = {
        {"zero", {0, 0, 0, 0}, {8, 8}}, {"left5", {0, 5, 0, 0}, {5, 8}}, {"top5", {5, 0, 0, 0}, {8, 13}}};
    const cg::Font font = cg::Font::systemFont(15);
    for (const Case& c : cases) {
        auto view = placeholderView(c.inset);
        const cg::Image shown = ui::testing::render(*view, 2);
        ui::testing::writeTestPng(shown, std::string("kit_placeholder_") + c.name);
        // The width runs to the right edge of the view in each case: 240 - 8 = 232 from x = 8, and
        // 240 - 5 = 235 from x = 5. With the top inset the height is 60 - 5 = 55.
        const ui::Rect at(c.origin.x, c.origin.y, 240 - c.inset.left - c.inset.right - (c.origin.x - c.inset.left),
                          60 - c.inset.top - c.inset.bottom);
        // The placeholderReference spans the rest of the view; the placeholder line fits in it either way.
        EXPECT_LE(ui::testing::maxDifference(shown, placeholderReference({240, 60}, "Add a comment", font, at)), 8)
            << c.name;
        // The opposite check: the same text moved by three points must differ clearly, which shows
        // that the small difference above means the right place and not a blank picture.
        EXPECT_GT(ui::testing::maxDifference(shown, placeholderReference({240, 60}, "Add a comment", font,
                                                                         {at.minX() + 3, at.minY(), 200, 40})),
                  60)
            << c.name << ": a placeholder three points off differs";
        view->removeFromSuperview();
    }
}

TEST_F(GXTextViewsTest, OneTypedCharacterHidesThePlaceholderAndDeletingItShowsItAgain)
{
    auto view = placeholderView({});
    // Typed text is red, so the typed letter is not counted among the placeholder's grey pixels.
    view->setTextColor(cg::Color{1, 0, 0, 1});
    const int before = placeholderGreyPixels(ui::testing::render(*view));
    // Makes sure there was a placeholder to lose; without this, a count of 0 below would prove
    // nothing.
    EXPECT_GT(before, 40);
    ASSERT_TRUE(view->becomeFirstResponder());
    view->insertText("x");
    scope.advance(0.1);
    EXPECT_EQ(placeholderGreyPixels(ui::testing::render(*view)), 0);
    view->pressKey(ui::EditingKey::Backspace);
    scope.advance(0.1);
    // The count must be exactly the earlier one, so the whole placeholder is back and no part of
    // the letter is left.
    EXPECT_EQ(placeholderGreyPixels(ui::testing::render(*view)), before);
}

TEST_F(GXTextViewsTest, WithoutAFontThePlainViewTakesTheSystemFontAndTheGrowableOneDrawsNoPlaceholder)
{
    auto plain = GXTextView::create({0, 0, 240, 60});
    auto growable = GXGrowableTextView::create({0, 0, 240, 60});
    // The two views have different types, so both are cast to their common base to share one list.
    for (ui::TextView* view : {static_cast<ui::TextView*>(plain.get()), static_cast<ui::TextView*>(growable.get())})
        view->setBackgroundColor(kPlaceholderBackground);
    plain->setPlaceholder("Title");
    growable->setPlaceholder("Title");
    window->addSubview(plain);
    window->addSubview(growable);
    scope.advance(0.1);
    const cg::Image plainShown = ui::testing::render(*plain, 2);
    // No font was set by the test, so the 14 point system font was filled in by the view itself.
    EXPECT_EQ(plain->font(), cg::Font::systemFont(14));
    EXPECT_LE(ui::testing::maxDifference(
                  plainShown, placeholderReference({240, 60}, "Title", cg::Font::systemFont(14), {8, 8, 232, 60})),
              8);
    // The growable view is left without a font, and so without a placeholder, although one was
    // set.
    EXPECT_FALSE(growable->font());
    EXPECT_EQ(placeholderGreyPixels(ui::testing::render(*growable)), 0);
}

TEST_F(GXTextViewsTest, GrowthFollowsTheTextUpToTheLimitThenScrollsAndOnlyItsOwnNoticesCount)
{
    struct Idiom {
        ns::Device::Idiom idiom;
        double limit;
    };
    for (const Idiom& device : {Idiom{ns::Device::Idiom::Phone, 130}, Idiom{ns::Device::Idiom::Pad, 180}}) {
        ns::Device::setUserInterfaceIdiom(device.idiom);
        // The y of 40 is there for the scrolling check below, where it is part of the expected
        // offset.
        auto view = MeasuredGrowableView::create({0, 40, 280, 20});
        EXPECT_EQ(view->frame().height(), 32) << "never under 32";
        view->setFont(cg::Font::systemFont(13));
        std::string text;
        for (int i = 0; i < 40; ++i)
            text += "line " + std::to_string(i) + "\n";
        view->setText(text);
        view->setShouldAutoResize(true);
        window->addSubview(view);
        int resized = 0;
        // No object is named, so resize notices from any view arrive here and the check inside
        // fails on a foreign one.
        auto watch = ns::NotificationCenter::defaultCenter().addObserver(
            GXTextViewDidResizeNotification, nullptr, [&](const ns::Notification& n) {
                EXPECT_EQ(n.object, static_cast<const void*>(view.get()));
                ++resized;
            });
        auto notice = [&](const void* object) {
            ns::NotificationCenter::defaultCenter().postNotificationName(ui::TextViewTextDidChangeNotification, object);
        };
        struct Step {
            double measured;
            double height;
            int notices;
        };
        // The notice counts are running totals. On a phone 120 and then exactly 130 both resize
        // the view, while 131 keeps the height at 130 and sends no third notice.
        const Step steps[] = {{120, 120, 1}, {device.limit, device.limit, 2}, {device.limit + 1, device.limit, 2}};
        for (const Step& step : steps) {
            view->measured = step.measured;
            // The caret is placed just before the one step that scrolls, since the offset is
            // worked out from it.
            if (step.measured > device.limit) {
                view->setSelectedRange({60, 0});
            }
            notice(view.get());
            EXPECT_EQ(view->frame().height(), step.height) << step.measured;
            EXPECT_EQ(resized, step.notices) << step.measured;
        }
        // Past the limit: the caret's rectangle moved down by the frame's y and 10 more is brought into sight.
        const ui::Rect caret = view->caretRectForPosition(60);
        // With a caret ending at 150 on a phone, the offset would be 150 + 40 + 10 - 130 = 70.
        EXPECT_EQ(view->contentOffset().y, caret.maxY() + 40 + 10 - device.limit);

        // Another text view's notices change nothing: neither this view nor the other is resized.
        auto other = ui::TextView::create({0, 300, 280, 50});
        other->setText("another view's text");
        // If the view took the other's notice as its own, it would shrink to 60, so an unchanged
        // height shows that it did not. The same value serves for the check with growth off.
        view->measured = 60;
        notice(other.get());
        EXPECT_EQ(view->frame().height(), device.limit);
        EXPECT_EQ(other->frame().height(), 50);
        EXPECT_EQ(resized, 2);
        view->setShouldAutoResize(false);
        notice(view.get());
        EXPECT_EQ(view->frame().height(), device.limit) << "growth is off";
        view->removeFromSuperview();
    }
}

TEST_F(GXTextViewsTest, TypedLinesGrowTheRealViewToThePhoneLimitThenItScrolls)
{
    auto view = GXGrowableTextView::create({20, 20, 280, 32});
    view->setFont(cg::Font::systemFont(13));
    view->setBackgroundColor(cg::Color{1, 1, 1, 1});
    view->setShouldAutoResize(true);
    window->addSubview(view);
    ASSERT_TRUE(view->becomeFirstResponder());
    std::vector<double> heights;
    for (int line = 0; line < 12; ++line) {
        // Only the later lines begin with a line break, so the text has exactly one line after the
        // first pass and twelve after the last.
        view->insertText(line ? "\nanother line" : "first line");
        heights.push_back(view->frame().height());
        if (line == 2 || line == 11) {
            scope.advance(0.1);
            ui::testing::writeTestPng(ui::testing::render(*window), "kit_growable_" + std::to_string(line + 1));
        }
    }
    // A single line fits within the least height, so growth begins with a later one.
    EXPECT_EQ(heights.front(), 32);
    EXPECT_GT(heights[2], heights[1]);
    EXPECT_LE(heights.back(), GXGrowableTextView::kPhoneLimit);
    // Two equal heights in a row show that the view has stopped growing, and the scrolled offset
    // shows that the last line did not fit.
    EXPECT_EQ(heights.back(), heights[heights.size() - 2]) << "held at its last height under the limit";
    EXPECT_GT(view->contentOffset().y, 0) << "scrolled to the caret";
}

TEST_F(GXTextViewsTest, TheEditMenuResigningAndTheViewThatTakesNoFocus)
{
    auto view = GXGrowableTextView::create({0, 0, 280, 40});
    view->setFont(cg::Font::systemFont(13));
    view->setText("hello world");
    window->addSubview(view);
    // Asks about the actions in a fixed order, so the results can be compared as whole lists and
    // an action offered too many fails as well.
    auto offered = [&] {
        std::vector<ui::EditAction> out;
        for (ui::EditAction a : {ui::EditAction::Select, ui::EditAction::SelectAll, ui::EditAction::Cut,
                                 ui::EditAction::Copy, ui::EditAction::Paste})
            if (view->canPerformAction(a))
                out.push_back(a);
        return out;
    };
    using A = ui::EditAction;
    EXPECT_EQ(offered(), (std::vector<A>{A::Paste})) << "no selection before the focus";
    ASSERT_TRUE(view->becomeFirstResponder());
    view->setSelectedRange({3, 2});
    // With text selected, Cut and Copy are offered and the two selecting actions are not; with a
    // bare caret, further down, it is the other way round. Paste is offered in both.
    EXPECT_EQ(offered(), (std::vector<A>{A::Cut, A::Copy, A::Paste}));
    EXPECT_TRUE(view->resignFirstResponder());
    // Giving up the focus drops the selection: {3, 2} becomes {3, 0}, so the caret is at 3 and not
    // at the end, 5.
    EXPECT_EQ(view->selectedRange(), (cg::TextRange{3, 0})) << "a caret at the selection's start";
    ASSERT_TRUE(view->becomeFirstResponder());
    EXPECT_EQ(offered(), (std::vector<A>{A::Select, A::SelectAll, A::Paste}));

    // A tap focuses a plain text view with a caret, but never the no-magnify one.
    auto plain = ui::TextView::create({0, 100, 280, 40});
    auto still = GXNoMagnifyTextView::create({0, 200, 280, 40});
    // The cast gives both entries the same pointer type, which the list needs.
    for (const auto& v : {plain, std::static_pointer_cast<ui::TextView>(still)}) {
        v->setText("some text");
        window->addSubview(v);
    }
    ui::testing::TouchDriver touches(window);
    // The y of 120 lies in the plain view, which covers 100 to 140; the later tap at 220 lies in
    // the other one, which covers 200 to 240. The clock is advanced after each tap, before the
    // focus is checked.
    touches.tap({100, 120});
    scope.advance(0.5);
    EXPECT_TRUE(plain->isFirstResponder());
    EXPECT_TRUE(plain->isCaretVisible());
    touches.tap({100, 220});
    scope.advance(0.5);
    EXPECT_FALSE(still->isFirstResponder());
    EXPECT_FALSE(still->isCaretVisible());
    EXPECT_TRUE(plain->isFirstResponder()) << "the focus stayed where it was";
}
