/*
 * Shows a loaded page in an artwork view and canvas, so that tests can draw watercolour strokes,
 * wait until they are rendered and save the page with its view attached. SetUp creates the view
 * and canvas first, then opens the page, gives contents and edit state to the shared model and
 * attaches them to the view. TearDown detaches the page before any of these are released.
 */
#pragma once

#include "app/pagecommands/tests/PageTestSupport.h"

#include "app/drawing/views/PageArtworkView.h"
#include "app/drawing/state/PageEditState.h"
#include "app/drawing/views/PellocCanvasView.h"
#include "engine/artwork/Animation.h"
#include "engine/view/LayeredViewStrategy.h"
#include "device/STYStylusManager.h"
#include "engine/renderer/groups/RenderGroup.h"
#include "engine/shapes/AquarellShading.h"
#include "engine/view/TiledLayerStates.h"
#include "engine/view/ViewCoordinator.h"
#include "engine/view/host/IOSComponentCoordinator.h"
#include "engine/view/host/IOSLayeredGraphicView.h"
#include "platform/foundation/files/UserDefaults.h"

namespace page_testing {

struct OpenPageQuietStylus : STYStylusManager {
    void registerViewForStylus(const std::shared_ptr<ui::View>&) override {}
    void unregisterViewForStylus() override {}
};

// The open page shown by the canvas, whose drawing layer keeps raster states of watercolour strokes.
class OpenPageWithViewTest : public PageTaskTest {
protected:
    void SetUp() override
    {
        PageTaskTest::SetUp();
        // Both coordinators outlive a single test, so they are run once here before this test adds
        // views of its own.
        view::ViewCoordinator::instance().updateViews();
        renderer::RenderGroup::Coordinator::instance().updateGroups();
        ns::UserDefaults::standardUserDefaults()->setObject(ns::Value(true), "prefEnableWatercolor");
        STYStylusManager::setInstance(stylus);
        artworkView = PageArtworkView::create();
        model->setPageArtworkView(artworkView);
        canvas = PellocCanvasView::create({0, 0, 1024, 768});
        // At scale 2 the 1024 by 768 canvas covers 2048 by 1536 pixels.
        canvas->layer()->setContentsScale(2);
        canvas->layer()->layoutIfNeeded();
        contents = openContents();
        editState = PageEditState::createWithContents(contents);
        model->setPageContents(contents);
        model->setPageEditState(editState);
        artworkView->attachPage(contents, editState, nullptr);
    }
    void TearDown() override
    {
        // The page comes off the view while contents and edit state still exist; after that the
        // model and the fixture let go of them.
        artworkView->detachPage();
        canvas.reset();
        model->setPageEditState(nullptr);
        model->setPageContents(nullptr);
        model->setPageArtworkView(nullptr);
        artworkView.reset();
        editState.reset();
        contents.reset();
        STYStylusManager::setInstance(nullptr);
        ns::UserDefaults::resetStandardUserDefaults();
        PageTaskTest::TearDown();
    }

    // Adds one horizontal stroke from x -200 to 200 as a single edit. The paint that penLine gave
    // is replaced by an AquarellShading layer. A failed ASSERT returns from this helper but does
    // not stop the calling test.
    void drawWatercolour(float y)
    {
        artwork::Layer* layer = editState->drawingLayer();
        ASSERT_FALSE(editState->beginEditing(layer, true));
        shapes::Figure wet = penLine(-200, y, 200, y, 40);
        wet.mutablePaint().assign(
            shapes::StrokeLayer({0.8f, 0.2f, 0.1f, 1}, 40, shapes::AquarellShading(), shapes::BlendModeNormal::get()));
        auto graphic = graphics::FigureGraphic::create(layer->collective());
        graphic->setFigure(wet);
        layer->addChild(*graphic);
        ASSERT_FALSE(editState->endEditing());
    }
    // Takes the mark before notifying the groups, so a frame finished earlier cannot end the wait.
    // If the new mark is 5, a current mark of 4 keeps the run loop going and 5 or more ends it.
    void render()
    {
        IOSLayeredGraphicView& view = *artworkView->view();
        const std::int32_t mark = view.createRenderMark();
        renderer::RenderGroup::Coordinator::instance().notifyPending();
        ns::RunLoop::main().runUntil([&] { return view.currentRenderMark() >= mark; });
    }
    Answer saveWithView()
    {
        // The responder writes into this local through its address, so the task must run to
        // completion before the answer is returned.
        Answer answer;
        auto task = SavePageTask::initForPage(contents, artworkView, answer.responder());
        task->runToCompletion();
        return answer;
    }

    std::shared_ptr<OpenPageQuietStylus> stylus = std::make_shared<OpenPageQuietStylus>();
    std::shared_ptr<PageArtworkView> artworkView;
    std::shared_ptr<PellocCanvasView> canvas;
    std::shared_ptr<IOSComponentCoordinator> loop =
        IOSComponentCoordinator::create(artwork::AnimationCoordinator::instance(), view::ViewCoordinator::instance());
    std::shared_ptr<PageContents> contents;
    std::shared_ptr<PageEditState> editState;
};

} // namespace page_testing
