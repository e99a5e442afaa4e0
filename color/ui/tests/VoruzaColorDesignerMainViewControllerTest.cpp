#include "color/ui/VoruzaColorDesignerMainViewController.h"

#include "PanelTestSupport.h"

#include "color/model/VoruzaColor.h"
#include "color/ui/sliders/VoruzaColorCMYKSliderViewController.h"
#include "color/ui/sliders/VoruzaColorRGBSliderViewController.h"
#include "color/ui/VoruzaColorStoryboard.h"
#include "color/ui/VoruzaColorWheelViewController.h"

namespace {

class DesignerTest : public colorui::testing::PanelTest {
protected:
    void TearDown() override
    {
        designer.reset();
        PanelTest::TearDown();
    }
    void make()
    {
        useScreen(320, 568);
        designer = std::dynamic_pointer_cast<VoruzaColorDesignerMainViewController>(
            VoruzaColorStoryboard::instantiateViewControllerWithIdentifier(
                VoruzaColorDesignerMainViewController::kStoryboardID));
        ASSERT_TRUE(designer);
        designer->setDelegate(host);
    }
    void show()
    {
        auto navigation = ui::NavigationController::create(designer);
        navigation->setNavigationBarHidden(true);
        window->setRootViewController(navigation);
        app.advance(1.0);
        window->layoutIfNeeded();
    }

    std::shared_ptr<colorui::testing::RecordingDesigner> host = std::make_shared<colorui::testing::RecordingDesigner>();
    std::shared_ptr<VoruzaColorDesignerMainViewController> designer;
};

TEST_F(DesignerTest, PickerTypesChooseTheToolbarAndThePicker)
{
    struct Case {
        std::uint64_t types, initial;
        double toolbar;
        int picker;
    };
    const Case cases[] = {{0, 0, 0, 0}, {2, 0, 0, 1}, {4, 0, 0, 2}, {5, 1, 44, 0}, {6, 0, 44, 1}, {7, 2, 44, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.types) + "/" + std::to_string(c.initial));
        make();
        designer->setColorPickerTypes(c.types);
        designer->setInitialPickerType(c.initial);
        show();
        EXPECT_EQ(designer->toolbarHeightConstraint()->constant(), c.toolbar);
        const std::shared_ptr<ui::ViewController> pickers[] = {designer->colorWheelVC(), designer->rgbSliderVC(),
                                                               designer->cmykSliderVC()};
        EXPECT_EQ(designer->currentPickerVC(), pickers[c.picker]);
        EXPECT_TRUE(pickers[c.picker]->view()->isDescendantOfView(designer->pickerContentView().get()));
        EXPECT_TRUE(designer->themeSavedLabel()->isHidden()) << "no saved message before a save";
    }
}

TEST_F(DesignerTest, ToolbarButtonsSitThirtyPointsApartFromTheTrailingEdge)
{
    make();
    show();
    const auto toolbar = designer->toolbarView()->bounds();
    const auto wheel = designer->wheelPickerButton()->frame();
    const auto rgb = designer->rgbPickerButton()->frame();
    const auto cmyk = designer->cmykPickerButton()->frame();
    EXPECT_DOUBLE_EQ(cmyk.maxX(), toolbar.maxX());
    EXPECT_DOUBLE_EQ(cmyk.minX() - rgb.maxX(), 30);
    EXPECT_DOUBLE_EQ(rgb.minX() - wheel.maxX(), 30);
    EXPECT_DOUBLE_EQ(wheel.minX(), 0) << "the tool bar is as wide as its buttons";
    render(*window, "colour_designer_wheel.png");
    designer->rgbPickerSelected();
    app.advance(0.5);
    EXPECT_TRUE(designer->rgbPickerButton()->isSelected());
    EXPECT_FALSE(designer->colorWheelVC()->view()->superview()) << "the old picker leaves after the fade";
    render(*window, "colour_designer_rgb.png");
}

TEST_F(DesignerTest, AColourGivenBeforeTheViewLoadsStartsEveryPicker)
{
    make();
    designer->setInitialColor(VoruzaColor::initWithHex(0x336699));
    show();
    EXPECT_EQ(designer->colorWheelVC()->initialColor()->hex(), 0x336699u);
    for (const auto& picker :
         {std::static_pointer_cast<VoruzaColorChannelPickerViewController>(designer->rgbSliderVC()),
          std::static_pointer_cast<VoruzaColorChannelPickerViewController>(designer->cmykSliderVC())}) {
        (void)picker->view(); // loads it: the picker not on screen yet keeps the colour for its swatch
        ASSERT_TRUE(picker->initialColor());
        EXPECT_EQ(picker->initialColor()->hex(), 0x336699u);
        EXPECT_EQ(picker->initialDisplay()->backgroundColor(), VoruzaColor::initWithHex(0x336699)->uicolor())
            << "the first swatch shows it";
    }
}

TEST_F(DesignerTest, HistoryBeforeTheViewLoadsAppendsOrReplaces)
{
    const ui::Color a{1, 0, 0, 1}, b{0, 1, 0, 1}, c{0, 0, 1, 1};
    make();
    designer->appendToColorHistory({a});
    designer->appendToColorHistory({b});
    designer->setColorHistory({c});
    show();
    EXPECT_EQ(designer->colorHistory(), (std::vector<ui::Color>{c}));

    make();
    designer->setColorHistory({a});
    designer->appendToColorHistory({b});
    show();
    // Appended one after another, the last first.
    EXPECT_EQ(designer->colorHistory(), (std::vector<ui::Color>{b, a}));
}

TEST_F(DesignerTest, AHistoryTapSetsChangesThenChooses)
{
    make();
    designer->setColorHistory({ui::Color{0.2, 0.4, 0.6, 1}});
    show();
    host->log.clear();
    const auto swatch = designer->historyView()->mHistory()[0];
    touches->tap(centre(swatch->convertRectToView(swatch->bounds(), nullptr)));
    touches->advance(0.5);
    EXPECT_EQ(host->log, (std::vector<std::string>{"set", "changed", "chosen"}));
}

TEST_F(DesignerTest, ASwatchSaveAddsAColourAndItsMessageHidesTwoSecondsLater)
{
    make();
    show();
    designer->setColorPickerLibrariesSupported(true);
    designer->setColorPickerLibrariesVisible(true);
    designer->designerSaveSwatch(VoruzaColor::initWithHex(0x336699));
    EXPECT_EQ(elementCount(), 1u);
    EXPECT_EQ(bridge()->currentLibrarySwatches()->size(), 1u);
    EXPECT_FALSE(designer->currentSwatchIsDirty());
    EXPECT_FALSE(designer->themeSavedLabel()->isHidden());
    const auto message = designer->themeSavedLabel()->frame();
    EXPECT_EQ(message.size, (ui::Size{200, 32}));
    EXPECT_EQ(message.minX() + message.width() / 2, designer->view()->bounds().width() / 2);
    app.advance(1.9);
    EXPECT_FALSE(designer->themeSavedLabel()->isHidden());
    app.advance(0.2);
    EXPECT_TRUE(designer->themeSavedLabel()->isHidden());

    // Without a library: nothing added, no message, still dirty.
    bridge()->logoutUser();
    designer->designerColorSet(VoruzaColor::initWithHex(0x112233));
    designer->designerSaveSwatch(VoruzaColor::initWithHex(0x112233));
    EXPECT_EQ(elementCount(), 1u);
    EXPECT_TRUE(designer->themeSavedLabel()->isHidden());
    EXPECT_TRUE(designer->currentSwatchIsDirty());
}

} // namespace
