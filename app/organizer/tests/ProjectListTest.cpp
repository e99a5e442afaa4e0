/*
 * Runs a project list in a 1024 by 768 window and checks where it comes to rest, which project has
 * the focus and when projects appear or go. The fixture installs the model, the error presenter
 * and the recording host as shared instances; a test then calls makeList, which fills the store,
 * sets the focus and lays the list out. From there a test acts on the list or on the model and
 * checks that the other followed. Scrolls, pauses and fades run on the fixture's clock, so a test
 * advances it before reading a settled state.
 */
#include "app/organizer/projects/ProjectCollectionView.h"

#include "app/core/base/testing/RecordingRootViewHost.h"
#include "app/model/AppDataConstants.h"
#include "app/organizer/pages/PageCollectionView.h"
#include "app/organizer/pages/PageCollectionViewHeader.h"
#include "app/organizer/projects/ProjectCollectionViewCell.h"
#include "app/organizer/projects/ProjectCollectionViewGalleryCell.h"
#include "app/organizer/projects/ProjectCollectionViewLayout.h"
#include "app/page/testing/PageStoreTest.h"
#include "kit/TWKErrorPresenter.h"
#include "platform/ca/Compositor.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/TouchDriver.h"

#include <cstdlib>
#include <optional>

namespace {

// The project list over the window of a real store holding `projects` projects (newest first), the first
// focused.
class ProjectListTest : public pagetest::PageStoreTest {
protected:
    // The base fixture comes first because the model is created under its `dir` and takes its
    // `context`. A failed ASSERT here skips the test body but not TearDown, which therefore has to
    // cope with a list that was never made.
    void SetUp() override
    {
        PageStoreTest::SetUp();
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        TWKErrorPresenter::setInstance(TWKErrorPresenter::nullPresenter());
        ns::ErrorPtr error;
        appModel = Model::createWithStoragePath((dir / "models").string(), 1, "c", std::nullopt, nullptr, &error);
        ASSERT_TRUE(appModel);
        appModel->setAssetContext(TWKAssetContextHandle(context));
        Model::setInstance(appModel);
        model = appModel;
        window = ui::Window::create({0, 0, 1024, 768});
        window->makeKeyAndVisible();
        host->view = window;
        RootViewHost::setCurrent(host);
    }
    void TearDown() override
    {
        PageCollectionViewHeader::stopWipsUnreadTimer();
        // What depends on the window goes before it: the touch driver was built on it, the list is
        // its subview and the host holds it as its view.
        touches.reset();
        if (list)
            list->removeFromSuperview();
        list.reset();
        RootViewHost::setCurrent({});
        host->view.reset();
        window.reset();
        TWKErrorPresenter::setInstance(nullptr);
        appModel.reset();
        PageStoreTest::TearDown();
    }
    // Call it once per test. New projects go in at the front, so makeList(3) leaves P2 at index 0
    // and P0 at index 2. With no projects there is no index 0 to focus, and the model stays
    // without a project.
    void makeList(int projects)
    {
        for (int i = 0; i < projects; ++i)
            newProject("P" + std::to_string(i));
        if (projects > 0)
            model->setProject(model->rootCollection()->assetAtIndex(0));
        list = ProjectCollectionView::initWithFrame({0, 0, 1024, 768}, ProjectCollectionViewLayout::create());
        window->addSubview(list);
        window->layoutIfNeeded();
        touches = std::make_unique<ui::testing::TouchDriver>(window);
    }
    // Looks the project up afresh, so after an insertion or a removal the same index names another
    // project. A test that needs the earlier one keeps its pointer first.
    std::shared_ptr<TWKAnyProjectAsset> at(long i) const { return model->rootCollection()->assetAtIndex(i); }
    long focused() const { return list->focusedIndex(); }
    std::shared_ptr<ProjectCollectionViewCell> card(long i) const
    {
        return std::dynamic_pointer_cast<ProjectCollectionViewCell>(
            list->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(i, 0)));
    }
    // Section 0 holds the projects and section 1 the gallery card, so its index path stays the
    // same however many projects there are.
    ui::Rect galleryFrame() const
    {
        return list->layoutAttributesForItemAtIndexPath(ns::IndexPath::indexPathForItem(0, 1))->frame();
    }
    // A drag from `from` to `to` (content offsets) released with the horizontal velocity `v`, as the scroll view
    // reports it to its delegate, then the settling.
    void release(double from, double to, double v, double naturalTarget)
    {
        list->setContentOffset({from, 0});
        list->scrollViewWillBeginDragging(*list);
        list->setContentOffset({to, 0});
        // As the scroll view asks: the layout's resting place of the natural target first.
        ui::Point target =
            list->collectionViewLayout()->targetContentOffsetForProposedContentOffset({naturalTarget, 0}, {v, 0});
        // The target is passed by pointer, so the delegate can replace the layout's proposal. The
        // list is then put wherever the delegate left it, before the end of the deceleration is
        // reported.
        list->scrollViewWillEndDragging(*list, {v, 0}, &target);
        list->setContentOffset(target);
        list->scrollViewDidEndDecelerating(*list);
    }
    void png(const std::string& name)
    {
        window->layoutIfNeeded();
        if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 1),
                               (pagetest::fs::path(out) / (name + ".png")).string(), cg::ImageType::PNG);
    }

    std::shared_ptr<Model> appModel;
    std::shared_ptr<RecordingRootViewHost> host = std::make_shared<RecordingRootViewHost>();
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ProjectCollectionView> list;
    std::unique_ptr<ui::testing::TouchDriver> touches;
};

TEST_F(ProjectListTest, WithoutProjectsOnlyTheGalleryCardShowsCentred)
{
    makeList(0);
    EXPECT_EQ(list->numberOfItemsInSection(0), 0);
    EXPECT_EQ(galleryFrame(), (ui::Rect{174, 0, 676, 768})) << "174 points on each side";
    EXPECT_EQ(list->contentOffset(), (ui::Point{0, 0}));
    EXPECT_EQ(focused(), -1);
    EXPECT_FALSE(model->project());
}

TEST_F(ProjectListTest, CardsRestOneStepApartAndTheGalleryAtTheEnd)
{
    // Three projects rest at offsets 0, 738 and 1476. Each card starts 179 points right of its own
    // offset, so at rest it takes the same place in the window. The gallery, asked for as index 3,
    // rests at 2217, three points beyond a full step.
    makeList(3);
    for (long i = 0; i < 3; ++i) {
        EXPECT_EQ(list->contentOffsetForItemIndex(i), (ui::Point{i * 738.0, 0})) << i;
        const ui::Rect card = list->layoutAttributesForItemAtIndexPath(ns::IndexPath::indexPathForItem(i, 0))->frame();
        EXPECT_EQ(card.minX(), 179 + i * 738.0);
        EXPECT_EQ(card.minY(), 0) << i;
        EXPECT_EQ(card.height(), 768) << i;
    }
    EXPECT_EQ(list->contentOffsetForItemIndex(3), (ui::Point{3 * 738.0 + 3, 0}));
    // The last resting offset plus one window width, 2217 + 1024 = 3241, so the furthest scroll
    // position is exactly the gallery's resting place.
    EXPECT_EQ(list->contentSize().width, 3 * 738.0 + 3 + 1024);
    EXPECT_EQ(list->contentSize().height, 768) << "one row as high as the list, nothing under it to scroll to";
    EXPECT_EQ(list->indexOfItemAtContentOffset({-5, 0}), 0u);
    // The index changes only at a full step, while a slow release goes by the half step.
    EXPECT_EQ(list->indexOfItemAtContentOffset({737.9, 0}), 0u);
    EXPECT_EQ(list->indexOfItemAtContentOffset({738, 0}), 1u);
    png("project_list_rest");
}

TEST_F(ProjectListTest, AReleaseSettlesOnTheNearerCardAndAFlickMovesOneCard)
{
    makeList(3);
    const double gallery = 3 * 738.0 + 3;
    struct Case {
        double from, to, velocity, naturalTarget;
        double rest;
        long focus;
        const char* what;
    } cases[] = {
        {0, 380, 0, 380, 738, 1, "a slow release past halfway: the next card"},
        {738, 1100, 0, 1100, 738, 1, "a slow release short of halfway: back"},
        {0, 40, 0.2, 60, 738, 1, "a flick that would not carry: one card on"},
        {738 * 2, 738 * 2 + 40, 0.2, 738 * 2 + 60, gallery, -1, "from the last project onto the gallery"},
        {gallery, gallery, 0.2, gallery, gallery, -1, "from the gallery: it stays"},
        {738 * 2, 738 * 2 - 40, -0.2, 738 * 2 - 60, 738, 1, "a flick back: one card back"},
    };
    // The cases share one list and run in order, so the focus left by one is where the next
    // begins. Half a step is 369 points: 380 is past it, but 1100 is only 362 beyond 738 and falls
    // back. With a velocity of 0.2 the natural target 60 is still nearest to card 0, yet the list
    // goes on to 738.
    for (const Case& c : cases) {
        release(c.from, c.to, c.velocity, c.naturalTarget);
        EXPECT_EQ(list->contentOffset().x, c.rest) << c.what;
        EXPECT_EQ(focused(), c.focus) << c.what;
        EXPECT_FALSE(model->projectsScrolling()) << c.what;
    }
}

TEST_F(ProjectListTest, ANewProjectWaitsForTheScrollBackToTheFirstCard)
{
    makeList(3);
    list->scrollToProjectIndex(2, false);
    model->setProject(at(2));
    const auto oldFirst = at(0);
    list->createProject();
    EXPECT_TRUE(model->projectsScrolling());
    EXPECT_EQ(model->rootCollection()->assetCount(), 3);
    app.advance(0.5); // the scroll back ends
    EXPECT_EQ(list->contentOffset().x, 0);
    EXPECT_EQ(model->rootCollection()->assetCount(), 3) << "not before 0.25 s after the scroll";
    // Together with the 0.5 s above this makes 0.8 s, enough for the scroll and the pause after
    // it.
    app.advance(0.3);
    ASSERT_EQ(model->rootCollection()->assetCount(), 4);
    EXPECT_NE(at(0), oldFirst);
    EXPECT_EQ(model->project(), at(0)) << "the new project, first in the store, has the focus";
    app.advance(1);
    EXPECT_EQ(list->contentOffset().x, 0);
    EXPECT_EQ(list->numberOfItemsInSection(0), 4);

    // Resting on the first card it is made at once.
    list->createProject();
    EXPECT_EQ(model->rootCollection()->assetCount(), 5);
}

TEST_F(ProjectListTest, RemovingTheFocusedProjectMovesTheFocusFirst)
{
    makeList(3);
    model->setProject(at(2));
    list->scrollToProjectIndex(2, false);
    // Both pointers are taken before the removal, because index 2 names nothing afterwards. The
    // store removes its own asset, so the one behind the model's project is passed.
    auto last = TWKProjectAssetBehind(at(2));
    const auto newLast = at(1);
    // The result is an error, so false means the removal worked. The focus is checked before the
    // clock moves: it changes during the removal itself, while the list gets its second to catch
    // up.
    ASSERT_FALSE(context->rootCollection()->removeAsset(last));
    EXPECT_EQ(model->project(), newLast);
    app.advance(1);
    EXPECT_EQ(list->numberOfItemsInSection(0), 2);
    EXPECT_EQ(list->contentOffset().x, 738) << "the list rests on the new focus";

    model->setProject(at(0));
    ASSERT_FALSE(context->rootCollection()->removeAsset(TWKProjectAssetBehind(at(1))));
    ASSERT_FALSE(context->rootCollection()->removeAsset(TWKProjectAssetBehind(at(0))));
    EXPECT_FALSE(model->project()) << "the only one went";
    app.advance(1);
    EXPECT_EQ(list->numberOfItemsInSection(0), 0);
    EXPECT_EQ(galleryFrame().minX(), 174);
}

TEST_F(ProjectListTest, ANewStoreReloadsTheListOntoItsFocusedProject)
{
    makeList(1);
    ns::ErrorPtr error;
    auto other = TWKAssetContext::createContextAtPath((dir / "other").string(), "user2", 1, nullptr, "client",
                                                      "application/vnd.voruza.pelloc.project+dcx", "metadata",
                                                      "voruzapelloc", "pelloc", {}, &error);
    ASSERT_TRUE(other);
    for (const char* name : {"A", "B", "C"})
        ASSERT_TRUE(TWKProjectAsset::createProjectWithName(name, other->rootCollection(), &error));
    // The focus is set while the list still shows the old store, so the change of context finds it
    // ready and the reload can rest on index 1, at 1 * 738.
    model->setProject(
        TWKProjectAssetHandle(std::dynamic_pointer_cast<TWKProjectAsset>(other->rootCollection()->assetAtIndex(1))));
    model->setAssetContext(TWKAssetContextHandle(other));
    window->layoutIfNeeded();
    EXPECT_EQ(list->rootCollection(), other->rootCollection());
    EXPECT_EQ(list->numberOfItemsInSection(0), 3);
    EXPECT_EQ(list->contentOffset().x, 738);
    EXPECT_FALSE(list->isHidden());
    model->setAssetContext(nullptr);
    EXPECT_TRUE(list->isHidden());
}

TEST_F(ProjectListTest, TheEditModesDimTheFocusedCardOnly)
{
    makeList(2);
    list->scrollToProjectIndex(0, false);
    // Card 1 begins at 179 + 738 = 917, inside the 1024 points of the window, so it has a cell to
    // compare although it is not the focused one.
    window->layoutIfNeeded();
    auto focusedCard = card(0), other = card(1);
    ASSERT_TRUE(focusedCard && other);
    auto cover = focusedCard->projectEditModeCoverView();
    model->setAppMode(AppMode::Project);
    EXPECT_FALSE(cover->isHidden());
    EXPECT_DOUBLE_EQ(cover->alpha(), 0.6);
    EXPECT_TRUE(other->projectEditModeCoverView()->isHidden());
    app.advance(0.3);
    png("project_list_edit_mode");
    // Entering the mode shows the cover at once, but leaving it hides the cover only when the fade
    // has ended, which 0.3 s covers.
    model->setAppMode(AppMode::Organizer);
    EXPECT_FALSE(cover->isHidden()) << "fading out";
    app.advance(0.3);
    EXPECT_TRUE(cover->isHidden());

    // Going to the card where the list already rests does nothing at all.
    list->scrollToProjectIndex(0, true);
    EXPECT_FALSE(model->projectsScrolling());
    EXPECT_TRUE(list->isUserInteractionEnabled());
}

} // namespace
