/*
 * Checks a layered view of 1024 by 768 configured for a two-layer document: its transforms, its
 * per-layer state and its reports of when contents are ready. No render sequence is waited for;
 * the readiness case passes rendered-mark messages to the view itself. View updates are likewise
 * run by hand on the shared coordinator, which matters because a coordinator that is already
 * pending gives no new notice.
 */
#include "engine/view/host/IOSLayeredGraphicView.h"

#include "engine/artwork/ZintelConfiguration.h"
#include "engine/graphics/Collective.h"
#include "engine/graphics/Group.h"
#include "engine/renderer/ContentDescriptor.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/view/ViewCoordinator.h"
#include "platform/foundation/files/Bundle.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace {

using Message = renderer::RenderGroup::ObserverMsg;

class IOSLayeredGraphicViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The resource path has to be in place before the target factory is initialised, and a
        // failed initialisation ends the case before a view is made.
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ASSERT_TRUE(renderer::GPUTargetFactory::instance().initialize());
        view::ViewCoordinator::instance().updateViews(); // nothing pending from an earlier case
        view = IOSLayeredGraphicView::createWithSize({1024, 768});
        // The target bounds match the view size about a central origin, and the last argument, 2,
        // comes back as the scale of both layers.
        view->configureFor(artwork::ZintelConfiguration(), {-512, 512, -384, 384}, 2);
    }

    std::shared_ptr<IOSLayeredGraphicView> view;
};

TEST_F(IOSLayeredGraphicViewTest, TransformsCentreTheTargetWithYUp)
{
    const cg::AffineTransform t = view->targetToViewTransform();
    EXPECT_EQ(t, (cg::AffineTransform{1, 0, 0, -1, 512, 384}));
    EXPECT_EQ(view->targetToView({0, 0}), (cg::Point{512, 384}));
    EXPECT_EQ(view->targetToView({10, 10}), (cg::Point{522, 374}));
    EXPECT_EQ(view->viewToTarget({522, 374}), (cg::Point{10, 10}));

    // Scale, shear and offset together exercise the whole inverse. (7, -3) goes to x = 14 + 0.75 +
    // 3 = 17.75 and y = 3.5 - 3 + 4 = 4.5, and must come back within rounding. The determinant is
    // 2 + 0.125 = 2.125, so an inverse exists.
    view->setTargetToViewTransform({2, 0.5, -0.25, 1, 3, 4});
    const cg::Point p = view->viewToTarget(view->targetToView({7, -3}));
    EXPECT_NEAR(p.x, 7, 1e-4);
    EXPECT_NEAR(p.y, -3, 1e-4);

    view->setFrameRect(cg::Rect(0, 0, 1024, 768));
    EXPECT_EQ(view->frameRect(), cg::Rect(0, 0, 1024, 768));
    view->setFrameRect(std::nullopt);
    EXPECT_TRUE(view->strategy().frame().isEmpty());
}

TEST_F(IOSLayeredGraphicViewTest, LayersFollowTheDocumentConfiguration)
{
    const view::Layers& layers = view->strategy().layers();
    ASSERT_EQ(layers.size(), 2);
    EXPECT_EQ(layers.at(0).traits().descriptor, renderer::kVectorContent);
    EXPECT_EQ(layers.at(1).traits().descriptor, renderer::kTexturedContent);
    EXPECT_EQ(layers.at(0).traits().scale, 2.0f);
    EXPECT_EQ(layers.at(1).traits().scale, 2.0f);

    // Index 5 is past the two layers, and the methods differ in how they take it: asking for
    // visibility throws, starting an undo group is ignored, and asking for a mark answers false.
    EXPECT_THROW(view->isLayerVisibleAt(5), std::out_of_range);
    view->beginUndoGroup(5); // dropped without a word
    EXPECT_FALSE(view->journalHasMark(5, 0));

    view->showLayerAt(0, false);
    EXPECT_FALSE(view->isLayerVisibleAt(0));

    for (int i = 0; i < 2; ++i)
        view->setLayerDictionary(i, [](view::Layer::Dictionary&) {});
    // Layer 1 already has a dictionary from the loop above, so the check shows that the failed
    // fill removes it and leaves layer 0's in place.
    view->setLayerDictionary(1, [](view::Layer::Dictionary&) { throw std::runtime_error("no"); });
    EXPECT_FALSE(layers.at(1).traits().dictionary) << "a failed fill resets the dictionary";
    EXPECT_TRUE(layers.at(0).traits().dictionary);
    view->beginDoubleBuffering(1);
    view->endDoubleBuffering();
    EXPECT_FALSE(layers.at(0).traits().dictionary) << "every layer's, not only the buffered one's";
}

TEST_F(IOSLayeredGraphicViewTest, LoadSplitsThePathIntoFolderAndFile)
{
    view->loadJournal(1, 3, "color.tiff", "/x/y/z.tiff");
    ASSERT_TRUE(view->journalHasMark(1, 3));
    auto state = view->strategy().layers().at(1).journal().current().get(3);
    // The cast succeeds only for a mapped store, whose keys are the names asked for: color.tiff is
    // listed, not the z.tiff of the path.
    auto mapped = std::dynamic_pointer_cast<base::MappedKeyValueStore>(state->store());
    ASSERT_TRUE(mapped);
    std::set<std::string> keys;
    mapped->keys(base::KeyValueStore::KeySetVisitor(&keys));
    EXPECT_EQ(keys, (std::set<std::string>{"color.tiff"}));
}

TEST_F(IOSLayeredGraphicViewTest, ContentsAreReadyOnceTheirMarkIsRendered)
{
    graphics::Collective collective;
    auto root = graphics::Group::create(&collective);
    for (int i = 0; i < 2; ++i)
        root->addChild(*graphics::Group::create(&collective));

    int heard = 0;
    view->addObserver(this, "contentsAreReady", [&](const std::string&, ns::Object&) { ++heard; });
    int pendings = 0;
    struct Pending {
        int* count;
        void heard(const view::PendingViews&) { ++*count; }
    } pending{&pendings};
    view::ViewCoordinator::instance().addEventListener(pending, &Pending::heard);
    // Run after subscribing, so that the coordinator is idle and the next change gives a notice
    // that can be counted.
    view::ViewCoordinator::instance().updateViews();

    view->setTarget(root.get());
    view->setTarget(root.get());
    EXPECT_FALSE(view->contentsAreReady());
    EXPECT_EQ(heard, 1) << "the second set of the same target does nothing";
    EXPECT_EQ(pendings, 1);
    view::ViewCoordinator::instance().updateViews();

    const std::int32_t mark = view->createRenderMark();
    EXPECT_GT(view->createRenderMark(), 0);
    // Mark 0 is older than the marks just created, so it says nothing about the current contents.
    view->notifySequence(Message{Message::kMarkRendered, 0});
    EXPECT_FALSE(view->contentsAreReady()) << "an earlier mark";
    // Carries the same number as the message that succeeds next, so the message kind alone makes
    // the difference.
    view->notifySequence(Message{Message::kAnimationBegan, mark + 5});
    EXPECT_FALSE(view->contentsAreReady()) << "another kind";
    // The number equals no mark handed out above, so a later mark is accepted as well as an exact
    // match.
    view->notifySequence(Message{Message::kMarkRendered, mark + 5});
    EXPECT_TRUE(view->contentsAreReady());
    EXPECT_EQ(view->currentRenderMark(), mark + 5);
    EXPECT_EQ(heard, 2);
    // Asking for a new mark sets the current one back to 0 until a rendered mark is reported
    // again.
    view->createRenderMark();
    EXPECT_EQ(view->currentRenderMark(), 0);

    // Two changes in one cycle raise the count from 1 to 2. After the update, the grid change
    // starts a new cycle and makes it 3.
    view->strategy().setFrame({-1, 1, -1, 1});
    view->strategy().setBorderColor({0, 0, 0, 1});
    EXPECT_EQ(pendings, 2) << "one ask per cycle";
    view::ViewCoordinator::instance().updateViews();
    view->setShowGrid(true);
    EXPECT_EQ(pendings, 3);

    // The listener, the counters, the root and the collective are locals that die before the
    // fixture's view and the shared coordinator, so each tie to them is cut here.
    view::ViewCoordinator::instance().removeEventListener(pending, &Pending::heard);
    view->removeObserver(this);
    view->detachTarget();
}

} // namespace
