/*
 * Lays out labels in their truncating, two-line, shrinking and attributed modes, then measures the
 * drawn text by scanning rendered pictures for pixels with enough alpha. The two helpers turn a
 * picture into its rightmost ink column and its count of inked rows, and the first test compares
 * those with sizes worked out from the font itself. The second test counts red pixels to tell a
 * shadow from the black text above it. Both tests open an application scope and register the fonts
 * before they make a label.
 */
#include "platform/ui/controls/Label.h"

#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

// The columns holding ink in a picture of a label, as a string of '#' and '.' per 4-pixel group.
int inkRight(const cg::Image& image)
{
    // A picture without ink gives -1, which would pass an upper bound alone. That is why the tail
    // label is checked from below as well.
    int right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (ui::testing::pixel(image, x, y)[3] > 40)
                right = std::max(right, x);
    return right;
}

int inkRows(const cg::Image& image)
{
    // The start values are crossed so that the first inked pixel sets both. Ink in rows 5 to 22
    // gives 18, and a blank picture 24 high gives -24, which no lower bound accepts.
    int top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (ui::testing::pixel(image, x, y)[3] > 40) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return bottom - top + 1;
}

} // namespace

TEST(LabelTest, TruncatesShrinksAndCentresAsThePlatformDoes)
{
    ui::testing::ApplicationScope scope;
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    const std::string longText = "The quick brown fox jumps over the lazy dog again and again";
    auto sheet = View::create({0, 0, 220, 260});
    sheet->setBackgroundColor(Color{1, 1, 1, 1});
    // Every label made here is 200 wide and holds the same long text, so only the mode set
    // afterwards makes them differ.
    auto add = [&](double y, double h) {
        auto label = Label::create({10, y, 200, h});
        label->setFont(cg::Font::systemFont(15));
        label->setText(longText);
        label->setBackgroundColor(Color{0.93, 0.95, 1, 1});
        sheet->addSubview(label);
        return label;
    };
    auto tail = add(10, 24);
    EXPECT_EQ(tail->lineBreakMode(), LineBreakMode::ByTruncatingTail);
    auto middle = add(44, 24);
    middle->setLineBreakMode(LineBreakMode::ByTruncatingMiddle);
    auto two = add(78, 60);
    two->setNumberOfLines(2);
    auto shrunk = add(148, 24);
    shrunk->setAdjustsFontSizeToFitWidth(true);
    shrunk->setMinimumScaleFactor(0.2);
    auto floor = add(182, 24);
    floor->setAdjustsFontSizeToFitWidth(true);
    floor->setMinimumScaleFactor(0.8);
    // Line heights held between 16 and 20.
    cg::ParagraphStyle held{.minimumLineHeight = 16, .maximumLineHeight = 20};
    auto avatar = Label::create({10, 214, 200, 40});
    avatar->setNumberOfLines(0);
    avatar->setAttributedText(
        cg::AttributedString("Ana\nBeatriz", {.font = cg::Font::systemFont(22), .paragraphStyle = held}));
    sheet->addSubview(avatar);
    // The sheet is written before the measurements below, because those strip the labels of their
    // backgrounds.
    ui::testing::writeTestPng(ui::testing::render(*sheet, 2), "label_modes@2x");

    // The background has to go first: its opaque pixels would count as ink over the whole label
    // and hide where the text ends.
    const auto picture = [](const std::shared_ptr<Label>& l) {
        l->setBackgroundColor(std::nullopt);
        return ui::testing::render(*l);
    };
    EXPECT_LE(inkRight(picture(tail)), 200) << "cut inside its width";
    // Ink past column 180 shows that the cut line still fills its width instead of stopping early.
    EXPECT_GT(inkRight(picture(tail)), 180);
    EXPECT_GT(inkRight(picture(middle)), 180);
    const double line = cg::lineHeight(cg::Font::systemFont(15));
    // Ink leaves out the empty space above and below the glyphs, so the bounds are loose. With a
    // line height of 18 they would be 23.4 and 39.6 rows.
    EXPECT_GT(inkRows(picture(two)), line * 1.3) << "two lines";
    EXPECT_LT(inkRows(picture(two)), line * 2.2) << "no third";
    // The zero height passed in does not limit the answer; the line count does.
    EXPECT_EQ(two->sizeThatFits({200, 0}).height, std::ceil(2 * line + 0.0)) << "two lines high";

    const double natural = cg::AttributedString(longText, {.font = cg::Font::systemFont(15)}).size().width;
    // The expected scale is the width on offer over the unshrunk width, so text 400 wide would
    // give 0.5. The low minimum of 0.2 keeps the clamp out of this check.
    EXPECT_NEAR(shrunk->fontScaleForWidth(200), 200 / natural, 1e-9);
    // The same ratio falls below 0.8 here, so the minimum is returned in its place.
    EXPECT_DOUBLE_EQ(floor->fontScaleForWidth(200), 0.8) << "never below the minimum scale";
    EXPECT_LE(inkRight(picture(shrunk)), 200);

    EXPECT_EQ(avatar->sizeThatFits({200, 0}).height, 40) << "two lines of 20";

    // Text follows the attributed text, and plain text replaces it with one run.
    EXPECT_EQ(avatar->text(), "Ana\nBeatriz");
    avatar->setText("Ana");
    EXPECT_FALSE(avatar->attributedText());
    EXPECT_EQ(avatar->text(), "Ana");
}

TEST(LabelTest, AShadowColourDrawsTheTextAgainAtTheOffsetBelowItself)
{
    ui::testing::ApplicationScope scope;
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    auto label = Label::create({0, 0, 60, 30});
    label->setFont(cg::Font::boldSystemFont(20));
    label->setText("III");
    label->setTextColor(Color{0, 0, 0, 1});
    EXPECT_EQ(label->shadowOffset(), (Size{0, -1})) << "the platform's default";
    // Counts nearly opaque pixels with strong red and little green. Black text has no red, so
    // whatever is counted comes from the shadow.
    const auto redInk = [](const cg::Image& image) {
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const auto p = ui::testing::pixel(image, x, y);
                red += p[3] > 200 && p[0] > 200 && p[1] < 60 ? 1 : 0;
            }
        return red;
    };
    EXPECT_EQ(redInk(ui::testing::render(*label)), 0) << "no colour, no shadow";
    label->setShadowColor(Color{1, 0, 0, 1});
    // A purely sideways offset moves the shadow out from behind the upright strokes, which would
    // otherwise cover much of it.
    label->setShadowOffset({4, 0});
    const int right = redInk(ui::testing::render(*label));
    EXPECT_GT(right, 20) << "the shadow shows beside the text";
    label->setShadowOffset({-4, 0});
    EXPECT_GT(redInk(ui::testing::render(*label)), 20);
}
