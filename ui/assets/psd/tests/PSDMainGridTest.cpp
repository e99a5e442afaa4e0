/*
 * Checks the main grid of a PSD's layers: where it scrolls, how its search matches names, what a
 * tap posts, when the instructions are announced and how the comps drop-down survives a rotation.
 * Previews are built from JSON in memory, so no PSD file or outside tool is needed. Most tests
 * call show(), then the controller's button handlers directly, and advance the application's clock
 * where a change takes time. The selection, defaults and device idiom are process-wide, so the
 * fixture resets them around each test.
 */
#include "ui/assets/psd/VoruzaStoragePSDExtractionCells.h"
#include "ui/assets/psd/VoruzaStoragePSDLayerImageSelectionState.h"
#include "ui/assets/psd/VoruzaStoragePSDMainCollectionViewController.h"

#include "model/assets/psd/preview/VoruzaPSDLayerImageEnumerator.h"
#include "model/assets/psd/preview/VoruzaPSDPreview.h"
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "model/network/testing/KitTestSupport.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ca/Compositor.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/kernel/InterfaceOrientation.h"
#include "platform/ui/kernel/Screen.h"
#include "ui/assets/psd/VoruzaStoragePSDLayerCompsViewController.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

// A preview of flat, visible top-level layers with those names, 100 x 60 each, on a 2000 x 1000 canvas.
VoruzaPSDPreview::Ptr mainGridPreview(const std::vector<std::string>& names)
{
    // Ids count from 3 in the order of the names, so {"A", "B"} become 3 and 4. The names go into
    // the JSON unescaped, so they must not hold quotes or backslashes.
    std::string children;
    for (std::size_t i = 0; i < names.size(); ++i)
        children +=
            (i ? "," : "") + std::string(R"({"layerName": ")") + names[i] + R"(", "layerId": )" +
            std::to_string(i + 3) +
            R"(, "type": "layer", "visible": true, "bounds": {"left": 10, "top": 10, "right": 110, "bottom": 70}})";
    return VoruzaPSDPreview::psdPreviewFromData(
        R"({"imgdata": {"bounds": {"left": 0, "top": 0, "right": 2000, "bottom": 1000}}, "layerComps": [], "children": [)" +
            children + "]}",
        "Grid.psd", nullptr);
}

// Gives "Layer 0" to "Layer count - 1", and an empty list for 0.
std::vector<std::string> mainGridNumbered(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("Layer " + std::to_string(i));
    return names;
}

// Holds one grid in one window at a time. Multiple selection is not turned on here, unlike the
// setting for the lasso tests; a test that needs it does so itself.
class PSDMainGridTest : public ::testing::Test {
protected:
    PSDMainGridTest()
    {
        ns::testing::FileRoots::use(roots.path());
        ns::UserDefaults::resetStandardUserDefaults();
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        ui::Screen::mainScreen()->setScale(1);
        // The selection is static and outlives any grid, so picks left by earlier code in the
        // process are dropped before the first check.
        VoruzaStoragePSDLayerImageSelectionState::resetSelectedLayerImages();
    }
    ~PSDMainGridTest() override
    {
        VoruzaStoragePSDLayerImageSelectionState::resetSelectedLayerImages();
        // The grid is released before its window, and the run loop is then drained while app, a
        // member, still exists.
        grid.reset();
        window.reset();
        ns::RunLoop::main().runUntilIdle();
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Unspecified);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
    }
    // May be called again within a test: the new window and grid replace the earlier ones, so each
    // call starts with a grid that has not appeared yet.
    void show(const std::vector<std::string>& names)
    {
        window = ui::Window::create({0, 0, 1024, 768});
        window->makeKeyAndVisible();
        grid = VoruzaStoragePSDMainCollectionViewController::create();
        grid->setPsdPreview(mainGridPreview(names));
        grid->view()->setFrame({0, 0, 600, 680});
        // The appearance calls bracket the insertion, as a parent controller would make them.
        // Adding the view alone would not tell the grid that it is appearing, which the
        // instructions test counts on.
        grid->beginAppearanceTransition(true, false);
        window->addSubview(grid->view());
        grid->endAppearanceTransition();
        window->layoutIfNeeded();
    }
    std::vector<std::string> shown() const
    {
        std::vector<std::string> names;
        for (const auto& image : grid->displayLayers())
            names.push_back(image->layer()->name().value_or("?"));
        // The grid lists the top layer first; sorting lets a test compare the names as a set while
        // keeping duplicates.
        std::sort(names.begin(), names.end());
        return names;
    }

    kittest::TempDir roots;
    ui::testing::ApplicationScope app;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<VoruzaStoragePSDMainCollectionViewController> grid;
};

TEST_F(PSDMainGridTest, ScrollingToTheLayersStopsTheirLastRowAtTheFootOrShowsTheFirstRowsUnderTheBar)
{
    // 565 + 90 + ceil(n / 3) x 156 - 680 below ten layers, 655 - 77 from ten on.
    const struct {
        // Seven layers make three rows: 565 + 90 + 3 * 156 - 680 = 443. Twelve make four, for
        // which the same sum would give 599; the expected 578 is 655 - 77, so the two cases
        // exercise different rules.
        int layers;
        double offset;
    } cases[] = {{7, 443}, {12, 578}};
    for (const auto& c : cases) {
        show(mainGridNumbered(c.layers));
        grid->viewAndSearchButtonTouchUpInside();
        // The offset is read after a second on the test's clock, when the scroll has come to rest.
        app.advance(1);
        EXPECT_EQ(grid->displayLayers().size(), std::size_t(c.layers));
        EXPECT_DOUBLE_EQ(grid->collectionView()->contentOffset().y, c.offset) << c.layers << " layers";
        EXPECT_TRUE(grid->collectionView()->isScrollEnabled());
        // The filter row is 90 high.
        auto filter = grid->collectionView()->cellForItemAtIndexPath(
            ns::IndexPath::indexPathForItem(0, VoruzaStoragePSDMainCollectionViewController::kFilterSection));
        ASSERT_TRUE(filter);
        EXPECT_EQ(filter->frame().height(), 90);
        // Going back must undo both effects of the first button: the offset returns to 0 and
        // scrolling is locked again.
        grid->editSelectionButtonTouchUpInside();
        app.advance(1);
        EXPECT_DOUBLE_EQ(grid->collectionView()->contentOffset().y, 0);
        EXPECT_FALSE(grid->collectionView()->isScrollEnabled());
    }
}

TEST_F(PSDMainGridTest, SearchKeepsTheNamesHoldingTheTextWhateverTheirCaseAndAccents)
{
    // The accented names come in both Unicode forms: "Résumé" as written here, and the third name
    // with a plain e followed by the combining accent U+0301. A search must treat the two alike.
    show({"Résumé", "RESUME.png", "Re\u0301sume\u0301 decomposed", "Ébauche", "草稿", "Other"});
    grid->viewAndSearchButtonTouchUpInside();
    // Fetched once and used for every case, while the list beneath it shrinks and grows.
    auto field = grid->filterCell()->filterTextField;
    const struct {
        const char* text;
        // Listed in any order, since both sides are sorted before they are compared.
        std::vector<std::string> found;
    } cases[] = {
        {"resume", {"Résumé", "RESUME.png", "Re\u0301sume\u0301 decomposed"}},
        {"RÉSUMÉ", {"Résumé", "RESUME.png", "Re\u0301sume\u0301 decomposed"}},
        {"ebau", {"Ébauche"}},
        {"草", {"草稿"}},
        {"nothing", {}},
        {"", {"Résumé", "RESUME.png", "Re\u0301sume\u0301 decomposed", "Ébauche", "草稿", "Other"}},
    };
    for (const auto& c : cases) {
        // The text is set first because the handler, called by hand here, is given the field and
        // not the string. The cases run on one grid, so each must replace the filter of the one
        // before: the last has to bring back what "nothing" removed.
        field->setText(c.text);
        grid->searchLayersTextFieldValueChanged(*field);
        std::vector<std::string> found = c.found;
        std::sort(found.begin(), found.end());
        EXPECT_EQ(shown(), found) << c.text;
        // The filter has a value exactly when the field holds text, even text that matches no
        // layer.
        EXPECT_EQ(grid->filterString().has_value(), std::string(c.text).size() > 0) << c.text;
    }
}

TEST_F(PSDMainGridTest, ATapPicksInSingleModeAndTogglesInMultipleSelection)
{
    std::vector<std::string> posted;
    std::vector<double> ids;
    const VoruzaStoragePSDSendRequest* sent = nullptr;
    // Both start out true, so the checks for false below can pass only if a send arrived with a
    // request.
    bool sentMulti = true, sentComp = true;
    auto& center = ns::NotificationCenter::defaultCenter();
    auto onPull =
        center.addObserver(VoruzaStoragePullComponentsForLayersNotification, nullptr, [&](const ns::Notification& n) {
            posted.push_back("pull");
            ids.push_back(n.userInfo->objectForKey("layerId").doubleValue());
        });
    auto onCancel = center.addObserver(VoruzaStorageCancelPullComponentsForLayersNotification, nullptr,
                                       [&](const ns::Notification& n) {
                                           posted.push_back("cancel");
                                           ids.push_back(n.userInfo->objectForKey("layerId").doubleValue());
                                       });
    auto onSend = center.addObserver(VoruzaStorageSendPSDLayersNotification, nullptr, [&](const ns::Notification& n) {
        posted.push_back("send");
        sent = VoruzaStoragePSDSendRequest::of(n);
        if (sent) {
            // Copied out during the callback, so that nothing is read from the request after the
            // post has returned.
            sentMulti = sent->multiSelect;
            sentComp = sent->layerComp != nullptr;
        }
    });
    show({"A", "B"});
    grid->viewAndSearchButtonTouchUpInside();
    // The list holds B (id 4) and then A (id 3), so index 1 is A. In single mode one tap both
    // pulls the layer and sends it, in that order.
    grid->pickLayerAtIndex(1);
    EXPECT_EQ(posted, (std::vector<std::string>{"pull", "send"}));
    EXPECT_FALSE(sentMulti);
    EXPECT_FALSE(sentComp) << "no comp picked, none sent";
    EXPECT_EQ(ids, (std::vector<double>{3})) << "the second row, the bottom layer: the list runs top first";

    posted.clear();
    ids.clear();
    VoruzaCommonLearnedSettings::setEnableMultiplePSDLayerSelection(true);
    grid->pickLayerAtIndex(0);
    // One and not two: the layer sent in single mode was not left in the selection.
    EXPECT_EQ(VoruzaStoragePSDLayerImageSelectionState::count(), 1u);
    grid->pickLayerAtIndex(0);
    EXPECT_EQ(VoruzaStoragePSDLayerImageSelectionState::count(), 0u);
    // In this mode a tap sends nothing; the second tap on the same layer cancels the pull begun by
    // the first.
    EXPECT_EQ(posted, (std::vector<std::string>{"pull", "cancel"}));
    EXPECT_EQ(ids, (std::vector<double>{4, 4}));
}

TEST_F(PSDMainGridTest, TheInstructionsArePostedOncePerGridAndNeverWhenSuppressed)
{
    int posts = 0;
    auto seen = ns::NotificationCenter::defaultCenter().addObserver(
        VoruzaStoragePSDExtractionWillDisplayMainControllerNotification, nullptr,
        [&](const ns::Notification&) { ++posts; });
    show({"A"});
    EXPECT_EQ(posts, 1);
    // Takes the same grid through disappearing and appearing again, which must not post a second
    // time.
    grid->beginAppearanceTransition(false, false);
    grid->endAppearanceTransition();
    grid->beginAppearanceTransition(true, false);
    grid->endAppearanceTransition();
    EXPECT_EQ(posts, 1) << "once per grid";
    VoruzaCommonLearnedSettings::setSuppressAssetLayerExtractionInstructions(true);
    // A new grid would post once more, as the first did, so an unchanged count shows that the
    // setting holds it back.
    show({"A"});
    EXPECT_EQ(posts, 1);
}

TEST_F(PSDMainGridTest, TheCompsDropDownClosesOnRotationAndShowsAgainOverTheSameDimmingView)
{
    // Built by hand instead of through show(), whose previews have no comps.
    window = ui::Window::create({0, 0, 1024, 768});
    window->makeKeyAndVisible();
    grid = VoruzaStoragePSDMainCollectionViewController::create();
    grid->setPsdPreview(VoruzaPSDPreview::psdPreviewFromData(
        R"({"imgdata": {"bounds": {"left": 0, "top": 0, "right": 200, "bottom": 100}}, "layerComps": [{"id": 1, "name": "Day"}, {"id": 2, "name": "Night"}, {"id": 3, "name": "Dusk"}, {"id": 4, "name": "Dawn"}], "appliedLayerCompId": 2, "children": []})",
        "Grid.psd", nullptr));
    // Centred in the window: (1024 - 600) / 2 = 212 and (768 - 680) / 2 = 44.
    grid->view()->setFrame({212, 44, 600, 680});
    grid->beginAppearanceTransition(true, false);
    window->addSubview(grid->view());
    grid->endAppearanceTransition();
    window->layoutIfNeeded();
    grid->layerCompsDropDownButtonTouchUpInside();
    app.advance(0.3);
    // Kept here so that the popover can still be asked whether it is visible after the grid has
    // let go of it; the dimming view is held for the same reason.
    auto first = grid->layerCompPopover();
    ASSERT_TRUE(first && first->isVisible());
    auto dimming = grid->layerCompsSemiTransparentBackgroundView();
    ASSERT_TRUE(dimming);
    EXPECT_DOUBLE_EQ(dimming->alpha(), 0.7);
    ASSERT_TRUE(dimming->backgroundColor());
    EXPECT_EQ(*dimming->backgroundColor(), (ui::Color{26 / 255.0, 28 / 255.0, 28 / 255.0, 1}));
    EXPECT_EQ(grid->layerCompsViewController()->view()->frame().size, (ui::Size{275, 225})) << "50 x 4 + 25";
    if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR"))
        cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 2),
                           (std::filesystem::path(out) / "psd_comps_dropdown.png").string(), cg::ImageType::PNG);

    auto& center = ns::NotificationCenter::defaultCenter();
    // Nothing is actually rotated: the two notifications stand for the start and end of a turn.
    // The clock does not move between them and the next checks, so the closed state is seen before
    // the delayed reopening.
    center.postNotificationName(ui::ApplicationWillChangeStatusBarOrientationNotification);
    center.postNotificationName(ui::ApplicationDidChangeStatusBarOrientationNotification);
    EXPECT_FALSE(first->isVisible()) << "closed by the rotation";
    EXPECT_FALSE(grid->layerCompPopover());
    app.advance(0.1);
    EXPECT_FALSE(grid->layerCompPopover()) << "not before 0.15 s";
    // Brings the time since the rotation to 0.1 + 0.05 = 0.15 s.
    app.advance(0.05);
    ASSERT_TRUE(grid->layerCompPopover()) << "at 0.15 s";
    EXPECT_TRUE(grid->layerCompPopover()->isVisible());
    // Compares the objects themselves: a new view of the same colour would not do, and the old one
    // must still be in the view tree.
    EXPECT_EQ(grid->layerCompsSemiTransparentBackgroundView(), dimming) << "over the same dimming view";
    EXPECT_TRUE(dimming->superview());

    // Closed by a tap outside, the dimming goes with it.
    grid->layerCompPopover()->dismiss(false);
    // Checked without advancing the clock, so the dimming view has to be gone by the time dismiss
    // returns, both from the grid and from its superview.
    EXPECT_FALSE(grid->layerCompsSemiTransparentBackgroundView());
    EXPECT_FALSE(dimming->superview());
}

} // namespace
