#include "app/pagecommands/tests/PageTestSupport.h"

#include "app/drawing/PageArtworkView.h"
#include "app/drawing/PageEditState.h"
#include "app/drawing/PellocCanvasView.h"
#include "engine/artwork/Animation.h"
#include "engine/view/LayeredViewStrategy.h"
#include "device/STYStylusManager.h"
#include "engine/renderer/RenderGroup.h"
#include "engine/shapes/AquarellShading.h"
#include "engine/view/TiledLayerStates.h"
#include "engine/view/ViewCoordinator.h"
#include "engine/view/host/IOSComponentCoordinator.h"
#include "engine/view/host/IOSLayeredGraphicView.h"
#include "platform/foundation/UserDefaults.h"

namespace {

using namespace page_testing;

struct QuietStylusManager : STYStylusManager {
    void registerViewForStylus(const std::shared_ptr<ui::View>&) override {}
    void unregisterViewForStylus() override {}
};

// The open page shown by the canvas, whose drawing layer keeps raster states of watercolour strokes.
class SavePageWithViewTest : public PageTaskTest {
protected:
    void SetUp() override
    {
        PageTaskTest::SetUp();
        view::ViewCoordinator::instance().updateViews();
        renderer::RenderGroup::Coordinator::instance().updateGroups();
        ns::UserDefaults::standardUserDefaults()->setObject(ns::Value(true), "prefEnableWatercolor");
        STYStylusManager::setInstance(stylus);
        artworkView = PageArtworkView::create();
        model->setPageArtworkView(artworkView);
        canvas = PellocCanvasView::create({0, 0, 1024, 768});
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
    void render()
    {
        IOSLayeredGraphicView& view = *artworkView->view();
        const std::int32_t mark = view.createRenderMark();
        renderer::RenderGroup::Coordinator::instance().notifyPending();
        ns::RunLoop::main().runUntil([&] { return view.currentRenderMark() >= mark; });
    }
    Answer saveWithView()
    {
        Answer answer;
        auto task = SavePageTask::initForPage(contents, artworkView, answer.responder());
        task->runToCompletion();
        return answer;
    }

    std::shared_ptr<QuietStylusManager> stylus = std::make_shared<QuietStylusManager>();
    std::shared_ptr<PageArtworkView> artworkView;
    std::shared_ptr<PellocCanvasView> canvas;
    std::shared_ptr<IOSComponentCoordinator> loop =
        IOSComponentCoordinator::create(artwork::AnimationCoordinator::instance(), view::ViewCoordinator::instance());
    std::shared_ptr<PageContents> contents;
    std::shared_ptr<PageEditState> editState;
};

TEST_F(SavePageWithViewTest, AStateThatCannotBeWrittenFailsTheSaveAndKeepsTheStoredStates)
{
    const std::string old = (dir / "old").string();
    std::ofstream(old) << "an earlier state";
    ASSERT_TRUE(page->addComponentWithFile(old, "image/tiff", "state_9_color.tiff.zimg"));
    drawWatercolour(0);
    render();

    // The next state folders' names are taken by regular files. A frame the loop draws while the save waits
    // may mark a state of its own first, so more than the very next number is blocked.
    auto& journals = artworkView->view()->strategy().journalManager();
    const std::string taken = journals.nextStatePath();
    std::vector<std::string> blocked;
    for (unsigned long n = 1; n <= 16; ++n) {
        blocked.push_back(journals.rootPath() + "/" +
                          std::to_string(std::stoul(fs::path(taken).filename().string()) + n));
        std::ofstream(blocked.back()) << "not a folder";
    }
    Answer answer = saveWithView();
    ASSERT_TRUE(answer.fault);
    EXPECT_NE(answer.fault->localizedDescription().find("Could not save the page."), std::string::npos);
    EXPECT_EQ(page->allComponentNamesWithPrefix("state_"), std::vector<std::string>{"state_9_color.tiff.zimg"});
    EXPECT_FALSE(page->getComponent("artwork.svg"));
    EXPECT_TRUE(contents->artwork()->changed());

    for (const std::string& path : blocked)
        fs::remove(path);
    Answer again = saveWithView();
    ASSERT_FALSE(again.fault) << again.fault->description();
    auto states = page->allComponentNamesWithPrefix("state_");
    EXPECT_NE(std::find(states.begin(), states.end(), "state_1_color.tiff.zimg"), states.end());
    EXPECT_EQ(std::find(states.begin(), states.end(), "state_9_color.tiff.zimg"), states.end())
        << "a state the journal no longer has is removed";
    EXPECT_TRUE(componentFile("artwork.svg"));
}

} // namespace
