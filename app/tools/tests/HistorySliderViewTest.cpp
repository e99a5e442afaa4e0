/*
 * Checks the indicator that shows how much of the drawing history lies behind the current point.
 * The tests set undo and redo counts on the page's edit state, reached through the shared Model,
 * and the slider view picks them up without being called. Its fill is undo / (undo + redo) of the
 * track's width, and its own visibility is changed separately through show().
 */
#include "app/tools/HistorySliderView.h"

#include "app/drawing/state/PageEditState.h"
#include "app/model/Model.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Hosts a slider that starts hidden, over an edit state without contents.
class HistorySliderViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        model = std::make_shared<Model>();
        // The model and its edit state are in place before the slider is created, since the slider
        // follows the counts held there.
        Model::setInstance(model);
        editState = PageEditState::createWithContents(nullptr);
        model->setPageEditState(editState);
        window = ui::Window::create({0, 0, 1024, 768});
        window->setBackgroundColor(ui::Color{0.8, 0.8, 0.8, 1});
        window->makeKeyAndVisible();
        slider = HistorySliderView::initWithFrame({0, 0, 1024, 768});
        // Hidden without animation, so each test starts from a settled state with no fade under
        // way.
        slider->show(false, HistorySliderView::Animation::None);
        window->addSubview(slider);
    }
    void TearDown() override
    {
        // The views go before the edit state and the model they follow.
        slider = nullptr;
        window = nullptr;
        model->setPageEditState(nullptr);
        Model::setInstance(nullptr);
    }
    void writePng(const char* name)
    {
        // Pictures are rendered at twice the window's size, and only when the variable names a
        // directory.
        if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 2),
                               (std::filesystem::path(dir) / name).string(), cg::ImageType::PNG);
    }

    ui::testing::ApplicationScope app;
    std::shared_ptr<Model> model;
    std::shared_ptr<PageEditState> editState;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<HistorySliderView> slider;
};

TEST_F(HistorySliderViewTest, TheFillIsTheShareOfUndoStepsAndAnEmptyHistoryHidesTheTrack)
{
    EXPECT_EQ(slider->indicatorBorderView()->frame(), (ui::Rect{31, 8, 804, 12}));
    // The holder is centred across the window: 91 + 842 / 2 = 512.
    EXPECT_EQ(slider->indicatorBorderView()->superview()->frame(), (ui::Rect{91, 76, 842, 28}));
    EXPECT_FALSE(slider->isUserInteractionEnabled());

    struct Case {
        std::int64_t undo, redo;
        bool trackHidden;
        // The track is 804 wide, so 3 undo steps and 1 redo step fill 804 x 3 / 4 = 603. With no
        // steps at all there is no share to work out: the track is hidden, and -1 marks the width
        // as not checked.
        double fill;
    } cases[] = {{3, 1, false, 603}, {0, 0, true, -1}, {5, 0, false, 804}, {0, 2, false, 0}};
    // One slider serves all the cases, so 5/0 after 0/0 also shows that a hidden track comes back.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.undo) + "/" + std::to_string(c.redo));
        editState->setUndoCountDrawingLayers(c.undo);
        editState->setRedoCountDrawingLayers(c.redo);
        EXPECT_EQ(slider->indicatorBorderView()->isHidden(), c.trackHidden);
        EXPECT_EQ(slider->indicatorFillView()->isHidden(), c.trackHidden);
        if (c.fill >= 0) {
            EXPECT_EQ(slider->indicatorFillView()->frame().width(), c.fill);
        }
    }
}

TEST_F(HistorySliderViewTest, ShowingFadesInOnceAndHidingFadesOut)
{
    editState->setUndoCountDrawingLayers(3);
    editState->setRedoCountDrawingLayers(1);
    EXPECT_TRUE(slider->isHidden());
    slider->show(true, HistorySliderView::Animation::Animated);
    EXPECT_FALSE(slider->isHidden());
    app.advance(0.3);
    EXPECT_EQ(slider->alpha(), 1);
    // Already shown: nothing runs again.
    slider->show(true, HistorySliderView::Animation::Animated);
    EXPECT_EQ(slider->alpha(), 1);
    app.advance(0.3);
    writePng("history_indicator.png");

    slider->show(false, HistorySliderView::Animation::Animated);
    // The view has to stay unhidden while it fades out, or the fade could not be seen. The hidden
    // flag is set at its end, within the 0.3 s that follow.
    EXPECT_FALSE(slider->isHidden()) << "hidden only once the fade ends";
    app.advance(0.3);
    EXPECT_TRUE(slider->isHidden());
}

} // namespace
