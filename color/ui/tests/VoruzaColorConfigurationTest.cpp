#include "color/ui/sliders/VoruzaColorCMYKSliderViewController.h"
#include "color/ui/VoruzaColorConstants.h"
#include "color/ui/wheel/VoruzaColorHarmonyViewController.h"
#include "color/ui/VoruzaColorHeaderButton.h"
#include "color/ui/themes/VoruzaColorHistoryView.h"
#include "color/ui/VoruzaColorStoryboard.h"
#include "color/ui/VoruzaColorViewConstants.h"

#include "ColorUiTestSupport.h"

#include <thread>
#include <vector>

namespace {

class VoruzaColorConfigurationTest : public colorui::testing::ScreenTest {
protected:
    void TearDown() override
    {
        VoruzaColorConstants::sharedConstants()->setUxColors(VoruzaColorUXConfiguration::create());
        ScreenTest::TearDown();
    }
};

TEST_F(VoruzaColorConfigurationTest, TheSharedConstantsAreOneObjectFromEveryThread)
{
    std::vector<std::shared_ptr<VoruzaColorConstants>> seen(4);
    std::vector<std::thread> threads;
    for (auto& slot : seen) {
        threads.emplace_back([&slot] { slot = VoruzaColorConstants::sharedConstants(); });
    }
    for (auto& t : threads) {
        t.join();
    }
    for (const auto& constants : seen) {
        EXPECT_EQ(constants, VoruzaColorConstants::sharedConstants());
    }
}

TEST_F(VoruzaColorConfigurationTest, ACopiedPaletteIsIndependentOfItsSource)
{
    auto source = VoruzaColorUXConfiguration::create();
    EXPECT_EQ(source->darkNeutralTone, (cg::Color{19 / 255.0, 24 / 255.0, 27 / 255.0, 1}));
    auto copy = source->copy();
    EXPECT_EQ(copy->accentColor, source->accentColor);
    copy->accentColor = {1, 0, 0, 1};
    EXPECT_EQ(source->accentColor, (cg::Color{39 / 255.0, 149 / 255.0, 245 / 255.0, 1}));
    EXPECT_EQ(VoruzaColorViewConstants::panelBorderPadding(), 5);
}

TEST_F(VoruzaColorConfigurationTest, TheHeaderBarShowsExactlyWhileSelected)
{
    auto button = VoruzaColorHeaderButton::create({0, 0, 106, 44});
    button->setTitle(std::string("Color Wheel"), ui::ControlStateNormal);
    button->awakeFromNib();
    window->addSubview(button);
    window->layoutIfNeeded();
    EXPECT_EQ(button->selectedBar()->frame(), (cg::Rect{0, 42, 106, 2}));
    const auto accent = rgba255(VoruzaColorConstants::sharedConstants()->uxColors()->accentColor);
    struct Case {
        bool selected;
        const char* png;
    } cases[] = {{true, "colour_header_selected.png"}, {false, "colour_header.png"}, {true, nullptr}};
    for (const Case& c : cases) {
        button->setSelected(c.selected);
        EXPECT_EQ(button->selectedBar()->isHidden(), !c.selected);
        const cg::Image image = render(*button, c.png ? c.png : "colour_header_reselected.png");
        EXPECT_EQ(pixel(image, 2 * 53, 2 * 43) == accent, c.selected);
        EXPECT_NE(pixel(image, 2 * 53, 2 * 41), accent) << "two points only";
    }
}

TEST_F(VoruzaColorConfigurationTest, APaletteSetBeforeTheViewsLoadStylesThemAll)
{
    auto palette = VoruzaColorUXConfiguration::create();
    palette->accentColor = {0.8, 0.1, 0.4, 1};
    palette->darkNeutralTone = {0.3, 0.05, 0.05, 1};
    palette->lightNeutralTone = {0.1, 0.5, 0.1, 1};
    palette->superLightNeutralTone = {0.9, 0.8, 0.5, 1};
    VoruzaColorConstants::sharedConstants()->setUxColors(palette->copy());

    auto button = VoruzaColorHeaderButton::create({0, 0, 100, 44});
    button->awakeFromNib();
    EXPECT_EQ(button->selectedBar()->backgroundColor(), palette->accentColor);
    EXPECT_EQ(button->titleColorForState(ui::ControlStateSelected), palette->accentColor);
    EXPECT_EQ(button->titleColorForState(ui::ControlStateNormal), palette->darkNeutralTone);

    auto history = VoruzaColorHistoryView::create({0, 0, 320, 200});
    history->awakeFromNib();
    EXPECT_EQ(history->mHistory()[0]->backgroundColor(), palette->superLightNeutralTone);
    EXPECT_EQ(history->historyLabel()->textColor(), palette->lightNeutralTone);

    auto cmyk = std::dynamic_pointer_cast<VoruzaColorCMYKSliderViewController>(
        VoruzaColorStoryboard::instantiateViewControllerWithIdentifier(
            VoruzaColorCMYKSliderViewController::kStoryboardID));
    static_cast<void>(cmyk->view());
    for (const auto& label : cmyk->labels()) {
        EXPECT_EQ(label->textColor(), palette->darkNeutralTone);
    }
    auto chooser = std::dynamic_pointer_cast<VoruzaColorHarmonyViewController>(
        VoruzaColorStoryboard::instantiateViewControllerWithIdentifier(
            VoruzaColorHarmonyViewController::kStoryboardID));
    static_cast<void>(chooser->view());
    EXPECT_EQ(chooser->buttons()[2]->titleColorForState(ui::ControlStateNormal), palette->darkNeutralTone);
    EXPECT_EQ(chooser->borders()[2]->backgroundColor(), palette->darkNeutralTone);

    // Read, not observed: a later palette restyles nothing already styled.
    VoruzaColorConstants::sharedConstants()->setUxColors(VoruzaColorUXConfiguration::create());
    EXPECT_EQ(button->selectedBar()->backgroundColor(), palette->accentColor);
}

TEST_F(VoruzaColorConfigurationTest, TheFontsAreTheNamedFaces)
{
    EXPECT_EQ(VoruzaColorViewConstants::uiLightFontWithSize(13), cg::Font::fontWithName("VoruzaClean-Light", 13));
    EXPECT_EQ(VoruzaColorViewConstants::uiRegularFontWithSize(14), cg::Font::fontWithName("VoruzaClean-Regular", 14));
    EXPECT_EQ(VoruzaColorViewConstants::uiBoldFontWithSize(15), cg::Font::fontWithName("VoruzaClean-Bold", 15));
}

} // namespace
