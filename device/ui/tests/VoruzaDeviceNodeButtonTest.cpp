/*
 * Checks how a round node button draws itself from an appearance object. The button follows the
 * appearance it was given: setting a value there restyles the button's layer at once, and so does
 * a change of the button's own selected or highlighted state. A new appearance starts with the
 * values recorded on the shared proxy, and values set on it later win. The tests therefore change
 * the appearance or the state and read the layer straight away, without a layout pass or a clock
 * step.
 */
#include "device/ui/VoruzaDeviceNodeButton.h"

#include "platform/ca/Animation.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

namespace {

const cg::Color kRed{1, 0, 0, 1};
const cg::Color kBlue{0, 0, 1, 1};
const cg::Color kGreen{0, 1, 0, 1};
const cg::Color kWhite{1, 1, 1, 1};

// An opaque black square, drawn as a template so that a tint or a recolouring shows.
cg::Image blackIcon(cg::ImageRenderingMode mode)
{
    // 4 x 4 pixels of 4 bytes are 64 bytes, all zero; the loop then sets every fourth byte, the
    // alpha, from index 3. The rendering mode is the caller's choice.
    std::vector<std::uint8_t> pixels(4 * 4 * 4, 0);
    for (std::size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    return cg::Image::create(4, 4, cg::PixelFormat::RGBA8Premultiplied, std::move(pixels)).imageWithRenderingMode(mode);
}

// Empty when the layer has no background colour at all, which is not the same as the clear colour
// {0, 0, 0, 0}.
std::optional<cg::Color> fillOf(const VoruzaDeviceNodeButton& button)
{
    return button.layer()->backgroundColor();
}

class NodeButtonTest : public ::testing::Test {
protected:
    void SetUp() override { ui::AppearanceRecorder::shared().reset(); }
    // The button and appearance below are built before SetUp runs, so it is the clearing after the
    // previous test that keeps its proxy values out of them.
    void TearDown() override { ui::AppearanceRecorder::shared().reset(); }

    ui::testing::ApplicationScope app;
    std::shared_ptr<VoruzaDeviceNodeButton> button = VoruzaDeviceNodeButton::createNode();
    std::shared_ptr<VoruzaDeviceNodeAppearance> appearance = VoruzaDeviceNodeAppearance::create();
};

TEST_F(NodeButtonTest, FillsFollowTheStateAndAnInvertedThemeSwapsThem)
{
    EXPECT_EQ(button->frame(), (ui::Rect{0, 0, 74, 74}));
    EXPECT_TRUE(button->themeBasedColorSettings());
    EXPECT_EQ(fillOf(*button), (cg::Color{0, 0, 0, 0})) << "no appearance: clear";
    EXPECT_TRUE(button->layer()->masksToBounds());

    appearance->setBackgroundColor(kRed);
    appearance->setSelectedBackgroundColor(kBlue);
    appearance->setHighlightedBackgroundColor(kGreen);
    button->setAppearance(appearance);
    struct Case {
        bool inverted, selected, highlighted;
        cg::Color fill;
    };
    // Selected and inverted cancel each other: either one alone gives blue, both or neither give
    // red. Highlighted beats both, hence green in the last row.
    for (const Case& c :
         {Case{false, false, false, kRed}, Case{false, true, false, kBlue}, Case{true, false, false, kBlue},
          Case{true, true, false, kRed}, Case{true, true, true, kGreen}}) {
        appearance->setInvertedColorTheme(c.inverted);
        button->setSelected(c.selected);
        button->setHighlighted(c.highlighted);
        EXPECT_EQ(fillOf(*button), c.fill) << c.inverted << c.selected << c.highlighted;
        // Half of the 74 point side, which makes the square a circle in every state.
        EXPECT_EQ(button->layer()->cornerRadius(), 37);
    }
    // The last case left the button selected, highlighted and inverted; only the selection is kept
    // for the tint checks.
    button->setHighlighted(false);
    appearance->setInvertedColorTheme(false);
    EXPECT_EQ(button->tintColor(), kBlue) << "the selected fill without a tint of its own";
    appearance->setTintColor(kGreen);
    EXPECT_EQ(button->tintColor(), kGreen);
}

TEST_F(NodeButtonTest, TheSelectedIconIsRecolouredOnlyOnAThemedNonWhiteNode)
{
    const cg::Image icon = blackIcon(cg::ImageRenderingMode::AlwaysTemplate);
    appearance->setSelectedIcon(icon);
    button->setAppearance(appearance);
    // One row per combination: the node's fill, whether theme colours are on, the icon's mode, and
    // whether the icon should come out recoloured.
    struct Case {
        cg::Color fill;
        bool themed;
        cg::ImageRenderingMode mode;
        bool recoloured;
    };
    // A black icon turns red on a red themed node if it is a template or automatic. It stays black
    // on a white node, with theme colours off, or when its mode asks for the original colours.
    for (const Case& c : {Case{kWhite, true, cg::ImageRenderingMode::AlwaysTemplate, false},
                          Case{kRed, true, cg::ImageRenderingMode::AlwaysTemplate, true},
                          Case{kRed, true, cg::ImageRenderingMode::Automatic, true},
                          Case{kRed, true, cg::ImageRenderingMode::AlwaysOriginal, false},
                          Case{kRed, false, cg::ImageRenderingMode::AlwaysTemplate, false}}) {
        button->setThemeBasedColorSettings(c.themed);
        appearance->setSelectedIcon(blackIcon(c.mode));
        appearance->setBackgroundColor(c.fill);
        // Asked for after all three settings, so it reflects the whole row and not a state in
        // between.
        const cg::Image shown = button->imageForState(ui::ControlStateSelected);
        ASSERT_TRUE(shown);
        const auto* px = shown.converted(cg::PixelFormat::RGBA8Premultiplied).data();
        // Red at 255 with green at 0 means the icon took the node's fill; the untouched icon has
        // red at 0.
        EXPECT_EQ(px[0] == 255 && px[1] == 0, c.recoloured) << int(px[0]) << " themed " << c.themed;
        EXPECT_EQ(px[3], 255) << "alpha kept";
    }

    // An icon of automatic rendering is kept as a template.
    appearance->setIcon(blackIcon(cg::ImageRenderingMode::Automatic));
    EXPECT_EQ(appearance->icon().renderingMode(), cg::ImageRenderingMode::AlwaysTemplate);
    appearance->setIcon(blackIcon(cg::ImageRenderingMode::AlwaysOriginal));
    EXPECT_EQ(appearance->icon().renderingMode(), cg::ImageRenderingMode::AlwaysOriginal);
}

TEST_F(NodeButtonTest, AThicknessOfZeroStillCastsAnOvalShadowAndNoneClips)
{
    button->setAppearance(appearance);
    EXPECT_TRUE(button->layer()->masksToBounds());
    EXPECT_EQ(button->layer()->shadowOpacity(), 0);

    // The thickness is optional: 0.0 is a value and switches the shadow on, whereas an empty one
    // switches it off.
    appearance->setShadowThickness(0.0);
    appearance->setDropShadowOpacity(0.3);
    appearance->setDropShadowRadius(2.5);
    // A reference to the live layer, so the checks after later changes read the new state.
    const auto& l = *button->layer();
    // Clipping has to be off here, because a layer that masks to its bounds cuts off its own
    // shadow.
    EXPECT_FALSE(l.masksToBounds());
    ASSERT_TRUE(l.shadowPath());
    EXPECT_EQ(l.shadowPath()->boundingBox(), (ui::Rect{0, 0, 74, 74}));
    EXPECT_EQ(l.shadowColor(), (cg::Color{0, 0, 0, 1})) << "black when none is set";
    EXPECT_EQ(l.shadowOffset(), (cg::Size{0, 0}));
    // The opacity passes through a float, and 0.3f widened to double differs from 0.3, so the
    // exact comparison needs the same conversion.
    EXPECT_EQ(l.shadowOpacity(), static_cast<double>(0.3f));
    EXPECT_EQ(l.shadowRadius(), 2.5);

    appearance->setShadowThickness(7.0);
    // 7 / 2 = 3.5 is cut to 3 for the origin, while the size grows by the full 7 to 81. The oval
    // thus reaches 3 points out on the left and top and 4 on the right and bottom.
    EXPECT_EQ(l.shadowPath()->boundingBox(), (ui::Rect{-3, -3, 81, 81})) << "t/2 truncated";
    appearance->setShadowThickness(std::nullopt);
    EXPECT_TRUE(l.masksToBounds());
    EXPECT_EQ(l.shadowOpacity(), 0);
}

TEST_F(NodeButtonTest, BorderSizesAreReadAsWholePoints)
{
    // The fraction is dropped, not rounded: 1.7 draws as 1 and 3.2 as 3.
    appearance->setInnerBorderSize(1.7);
    appearance->setInnerBorderColor(kRed);
    appearance->setSelectedInnerBorderSize(3.2);
    button->setAppearance(appearance);
    EXPECT_EQ(button->layer()->borderWidth(), 1);
    EXPECT_EQ(button->layer()->borderColor(), kRed);
    button->setSelected(true);
    EXPECT_EQ(button->layer()->borderWidth(), 3);
    // The selected state does not fall back on the red of the normal border.
    EXPECT_EQ(button->layer()->borderColor(), (cg::Color{0, 0, 0, 0})) << "no selected border colour: clear";
}

TEST_F(NodeButtonTest, TheProxyReplaysOnNewAppearancesOnlyAndTheLatestValueWins)
{
    const auto& proxy = VoruzaDeviceNodeAppearance::appearance();
    // Setting a value here records it for appearances made later; green is recorded after red for
    // the same property, so green must come out.
    proxy.setBackgroundColor(kRed);
    proxy.setSelectedBackgroundColor(kBlue);
    proxy.setBackgroundColor(kGreen);
    proxy.setInnerBorderSize(2.0);
    EXPECT_FALSE(appearance->backgroundColor()) << "existing appearances are untouched";

    auto fresh = VoruzaDeviceNodeAppearance::create();
    EXPECT_EQ(fresh->backgroundColor(), kGreen);
    EXPECT_EQ(fresh->selectedBackgroundColor(), kBlue);
    EXPECT_EQ(fresh->innerBorderSize(), 2.0);
    // Neither this nor the theme flag was recorded, so both show the values a new appearance
    // starts with.
    EXPECT_TRUE(fresh->adjustsImageWhenHighlighted());
    EXPECT_FALSE(fresh->invertedColorTheme());
    fresh->setBackgroundColor(kRed);
    EXPECT_EQ(fresh->backgroundColor(), kRed) << "the creator's own value wins";
    // Values limited to a container are not offered: asking for such a proxy gives null.
    EXPECT_EQ(VoruzaDeviceNodeAppearance::appearanceWhenContainedIn("VoruzaDevicePenMenuView"), nullptr);
    // An exact count, so adding or removing an appearance property means changing this number too.
    EXPECT_EQ(VoruzaDeviceNodeAppearance::appearanceProperties().size(), 26u);
}

TEST_F(NodeButtonTest, OneKeyChangeRestylesOnceAnimatingFromWhatIsShown)
{
    appearance->setBackgroundColor(kRed);
    appearance->setInnerBorderSize(1.0);
    button->setAppearance(appearance);
    // The single change under test: the fill on screen is red and the new one is blue.
    appearance->setBackgroundColor(kBlue);
    auto fill =
        std::dynamic_pointer_cast<ca::BasicAnimation>(button->layer()->animationForKey("backgroundColorAnimation"));
    ASSERT_TRUE(fill);
    // A second restyle would have started from blue.
    EXPECT_EQ(std::get<cg::Color>(fill->fromValue()), kRed);
    EXPECT_EQ(std::get<cg::Color>(fill->toValue()), kBlue);
    // This is 0.2 as a float widened to double; a plain 0.2 would not compare equal.
    EXPECT_EQ(fill->duration(), 0.20000000298023224);
    // The border did not change, yet it is animated too, ending at the same width of 1: a restyle
    // adds all three animations together.
    auto width =
        std::dynamic_pointer_cast<ca::BasicAnimation>(button->layer()->animationForKey("borderWidthAnimation"));
    ASSERT_TRUE(width);
    EXPECT_EQ(std::get<double>(width->toValue()), 1.0);
    EXPECT_TRUE(button->layer()->animationForKey("borderColorAnimation"));

    // A replaced appearance is no longer followed.
    auto other = VoruzaDeviceNodeAppearance::create();
    button->setAppearance(other);
    // Set on the old appearance. The new one has no fill, so the button stays clear; green here
    // would mean the old one was still followed.
    appearance->setBackgroundColor(kGreen);
    EXPECT_EQ(fillOf(*button), (cg::Color{0, 0, 0, 0}));
}

TEST_F(NodeButtonTest, SelectingTheNodeShowsItsSelectedIconAndDeselectingItsIcon)
{
    const cg::Image plain = blackIcon(cg::ImageRenderingMode::AlwaysOriginal);
    // Every byte is 128, a half-transparent white in premultiplied form, in a buffer of its own,
    // so it cannot be mistaken for the plain icon.
    const cg::Image selected =
        cg::Image::create(4, 4, cg::PixelFormat::RGBA8Premultiplied, std::vector<std::uint8_t>(4 * 4 * 4, 128))
            .imageWithRenderingMode(cg::ImageRenderingMode::AlwaysOriginal);
    appearance->setIcon(plain);
    appearance->setSelectedIcon(selected);
    button->setAppearance(appearance);
    ASSERT_TRUE(button->imageView());
    // Compares pixel buffers, so it passes only if the image on screen is the very one the button
    // holds for that state.
    EXPECT_EQ(button->imageView()->image().data(), button->imageForState(ui::ControlStateNormal).data());
    button->setSelected(true);
    EXPECT_EQ(button->imageView()->image().data(), button->imageForState(ui::ControlStateSelected).data());
    button->setSelected(false);
    EXPECT_EQ(button->imageView()->image().data(), button->imageForState(ui::ControlStateNormal).data());
}

} // namespace
