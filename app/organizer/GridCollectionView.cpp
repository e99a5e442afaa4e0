/*
 * Shows the projects of the current store as a grid and keeps the model's scrolling state in step
 * with its own movement. follower_ supplies the projects and reports additions and removals, which
 * become cell insertions and deletions. Drags, animated scrolls and jumps each pair startScrolling
 * with a later stopScrolling through the scroll callbacks. Creating a project from further down
 * first scrolls to the top, and the end of that scroll triggers the creation. Taps and pinches are
 * passed to the organizer's delegate.
 */
#include "app/organizer/GridCollectionView.h"

#include "app/core/base/RootViewHost.h"
#include "app/model/AppDataConstants.h"
#include "app/model/Model.h"
#include "app/organizer/GridCollectionViewCell.h"
#include "app/organizer/base/OrganizerConstants.h"
#include "app/organizer/base/OrganizerViewDelegate.h"
#include "app/page/ProjectCommands.h"
#include "kit/assets/TWKAssetContext.h"
#include "kit/assets/TWKAssetKitInstallation.h"
#include "kit/assets/TWKCollectionAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/objects/Selector.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"

#include <chrono>

namespace {

// Both paths start at the Model class object, not at one model, so setting up the observers does
// not depend on a model being there.
constexpr const char* kGridCollectionViewAppModePath = "instance.appMode";
constexpr const char* kGridCollectionViewAssetContextPath = "instance.assetContext";
constexpr const char* kGridCollectionViewAddProjectAfterScroll = "addProjectAfterScroll";
// The pause between arriving at the top and creating the project.
constexpr auto kGridCollectionViewAddProjectDelay = std::chrono::milliseconds(250);

// Looked up for each event and not stored, so the view holds no delegate that could go stale; null
// when there is no root view.
std::shared_ptr<OrganizerViewDelegate> gridCollectionViewOrganizer()
{
    auto root = RootViewHost::current();
    return root ? root->organizerViewDelegate() : nullptr;
}

} // namespace

// setUpGrid comes last: it needs the layout in place to scroll to a project, and shared_from_this,
// which does not work inside a constructor.
std::shared_ptr<GridCollectionView> GridCollectionView::initWithFrame(const ui::Rect& frame,
                                                                      std::shared_ptr<ui::CollectionViewLayout> layout)
{
    auto view = make<GridCollectionView>();
    view->setUp();
    view->setFrame(frame);
    view->setCollectionViewLayout(std::move(layout), false);
    view->setUpGrid();
    return view;
}

void GridCollectionView::setUpGrid()
{
    const cg::Size item = OrganizerConstants::gridCollectionItemSize();
    // The size is captured by value because the maker runs later, whenever a new cell is needed.
    // It is the same size the layout is told below; the two must stay equal.
    registerClass(CellMaker([item] {
                      return GridCollectionViewCell::initWithFrame({0, 0, item.width, item.height});
                  }),
                  kCellIdentifier);
    setBackgroundColor(ui::Color{0, 0, 0, 0});
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    auto self = std::static_pointer_cast<GridCollectionView>(shared_from_this());
    setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(
        std::static_pointer_cast<ui::CollectionViewDelegateFlowLayout>(self)));
    setAccessibilityLabel(std::string("GridCollectionView"));
    setDecelerationRate(ui::ScrollViewDecelerationRateNormal);
    setClipsToBounds(false);
    addProjectAfterScroll_ = false;

    // Must precede the scroll below, which needs the project count.
    follower_.followCurrent();
    if (follower_.collection()) {
        auto model = Model::instance();
        if (auto focused = model ? TWKProjectAssetBehind(model->project()) : nullptr) {
            const std::int64_t index = follower_.collection()->indexOfAsset(focused);
            // A project that is not listed is passed as the count, so the result does not hang on
            // the value of kNotFound: with 12 projects, 12 is passed and scrollToProjectIndex
            // turns it into 11, the last.
            scrollToProjectIndex(index == TWKCollectionAsset::kNotFound ? long(projectCount()) : long(index));
        }
    } else {
        // Without a collection the grid stays hidden until assetContextChanged finds one.
        setHidden(true);
    }

    auto pinch = ui::PinchGestureRecognizer::create();
    pinch->addTarget(this, "handlePinch:", [this](ui::GestureRecognizer& recognizer) {
        handlePinch(static_cast<ui::PinchGestureRecognizer&>(recognizer));
    });
    addGestureRecognizer(pinch);

    auto model = ns::ClassObject::named("Model");
    // The callbacks hold a bare `this`, so the connections are kept in the view and end with it.
    observers_.push_back(model->addObserver(kGridCollectionViewAppModePath,
                                            [this](const std::string&, ns::Object&) { appModeChanged(); }));
    observers_.push_back(model->addObserver(kGridCollectionViewAssetContextPath,
                                            [this](const std::string&, ns::Object&) { assetContextChanged(); }));
}

GridCollectionView::~GridCollectionView()
{
    // The delayed creation may still be waiting when the view goes.
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
}

long GridCollectionView::projectCount() const
{
    return follower_.projectCount();
}

// Does nothing while the user drags, so the content is not pulled from under the finger, or when
// there are no projects, as no index would be valid.
void GridCollectionView::scrollToProjectIndex(long index)
{
    if (isDragging())
        return;
    const long count = projectCount();
    if (count == 0)
        return;
    if (index < 0)
        index = 0;
    // Past the end (a focused project the store does not list) is the last project.
    if (index >= count)
        index = count - 1;
    auto model = Model::instance();
    // A jump can cut short the animated scroll of scrollToTop. It therefore ends the scrolling
    // state and gives touches back itself, without relying on that animation's end.
    if (model && model->projectsScrolling())
        ProjectCommands::stopScrolling();
    setUserInteractionEnabled(true);
    scrollToItemAtIndexPath(ns::IndexPath::indexPathForItem(index, 0),
                            ui::CollectionViewScrollPositionCenteredVertically, false);
}

void GridCollectionView::scrollToTop()
{
    // At the top there is nothing to animate, and touches turned off below are given back only
    // when an animation ends.
    if (isDragging() || contentOffset().y <= 0)
        return;
    auto model = Model::instance();
    // If scrolling was already announced, it is not announced twice, and touches stay as they are.
    if (!(model && model->projectsScrolling())) {
        ProjectCommands::startScrolling();
        setUserInteractionEnabled(false);
    }
    setContentOffset({0, 0}, true);
}

void GridCollectionView::createProject()
{
    // At the top, or with no projects, the new one is created at once. Otherwise the flag is set
    // before the scroll starts, and scrollViewDidEndScrollingAnimation acts on it.
    if (contentOffset().y > 0 && projectCount() > 0) {
        addProjectAfterScroll_ = true;
        scrollToTop();
        return;
    }
    ProjectCommands::create(AppDataConstants::pellocBookPrefix());
}

void GridCollectionView::addProjectAfterScroll()
{
    // Cleared first, so that a later animated scroll does not create another project.
    addProjectAfterScroll_ = false;
    ProjectCommands::create(AppDataConstants::pellocBookPrefix());
}

void GridCollectionView::appModeChanged()
{
    auto model = Model::instance();
    // Without a model the mode counts as Organizer, so the grid can scroll; in every other mode it
    // cannot.
    setScrollEnabled((model ? model->appMode() : AppMode::Organizer) == AppMode::Organizer);
}

void GridCollectionView::assetContextChanged()
{
    // Passes the grid along, unlike the first call in setUpGrid, because it may already show the
    // previous store's cells.
    follower_.followCurrentInto(*this);
    setHidden(!follower_.collection());
}

void GridCollectionView::projectAdded(long index)
{
    // A negative index names no cell. The item count comes from the same follower, so it must
    // already include the new project when the cell is inserted.
    if (index >= 0)
        insertItemsAtIndexPaths({ns::IndexPath::indexPathForItem(index, 0)});
}

void GridCollectionView::projectRemoved(long index)
{
    // As for an insertion, the follower's count must already be without the project.
    if (index >= 0)
        deleteItemsAtIndexPaths({ns::IndexPath::indexPathForItem(index, 0)});
}

void GridCollectionView::handlePinch(ui::PinchGestureRecognizer& pinch)
{
    // Ended and Cancelled are passed on as well, so the delegate learns that a pinch it saw begin
    // is over.
    const auto state = pinch.state();
    if (state != ui::GestureRecognizerState::Began && state != ui::GestureRecognizerState::Changed &&
        state != ui::GestureRecognizerState::Ended && state != ui::GestureRecognizerState::Cancelled)
        return;
    if (auto delegate = gridCollectionViewOrganizer())
        delegate->gridCollectionPinchGestureDidUpdate(pinch);
}

void GridCollectionView::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ns::IndexPath& path)
{
    // A tap on a cell is a choice, not a selection that stays.
    deselectItemAtIndexPath(path, false);
    // There may be no cell for the path, and the delegate is given the cell itself, so such a tap
    // is dropped.
    auto cell = cellForItemAtIndexPath(path);
    if (!cell)
        return;
    if (auto delegate = gridCollectionViewOrganizer())
        delegate->gridCollectionCellTapped(cell);
}

long GridCollectionView::collectionViewNumberOfItemsInSection(ui::CollectionView&, long section)
{
    return section == 0 ? projectCount() : 0;
}

std::shared_ptr<ui::CollectionViewCell>
GridCollectionView::collectionViewCellForItemAtIndexPath(ui::CollectionView&, const ns::IndexPath& path)
{
    auto cell = dequeueReusableCellWithReuseIdentifier(kCellIdentifier, path);
    // The project is set on every dequeue, also to null when the path lies past the count or the
    // asset is not a project; otherwise a reused cell would keep its former project.
    if (auto grid = std::dynamic_pointer_cast<GridCollectionViewCell>(cell))
        grid->setProject(std::dynamic_pointer_cast<TWKProjectAsset>(
            follower_.collection() && path.item < projectCount() ? follower_.collection()->assetAtIndex(path.item)
                                                                 : nullptr));
    return cell;
}

std::optional<ui::Size> GridCollectionView::collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&,
                                                                                       ui::CollectionViewLayout&,
                                                                                       const ns::IndexPath&)
{
    // Every cell has one size, so the path does not matter.
    return OrganizerConstants::gridCollectionItemSize();
}

std::optional<ui::EdgeInsets>
GridCollectionView::collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView&, ui::CollectionViewLayout&, long)
{
    return OrganizerConstants::gridCollectionInset();
}

std::optional<double>
GridCollectionView::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(ui::CollectionView&,
                                                                            ui::CollectionViewLayout&, long)
{
    return OrganizerConstants::gridCollectionLineSpacing();
}

std::optional<double>
GridCollectionView::collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(ui::CollectionView&,
                                                                                 ui::CollectionViewLayout&, long)
{
    return OrganizerConstants::gridCollectionInteritemSpacing();
}

void GridCollectionView::scrollViewWillBeginDragging(ui::ScrollView&)
{
    // Ended by one of the next two callbacks, depending on whether the grid glides on.
    ProjectCommands::startScrolling();
}

void GridCollectionView::scrollViewDidEndDragging(ui::ScrollView&, bool decelerate)
{
    // A grid that glides on is still scrolling; scrollViewDidEndDecelerating then reports the end,
    // so a drag is not ended twice.
    if (!decelerate)
        scrollAnimationEnded();
}

void GridCollectionView::scrollViewDidEndDecelerating(ui::ScrollView&)
{
    scrollAnimationEnded();
}

void GridCollectionView::scrollViewDidEndScrollingAnimation(ui::ScrollView&)
{
    // Undoes what scrollToTop turned off.
    setUserInteractionEnabled(true);
    scrollAnimationEnded();
    // The creation is put off by 250 ms and not run inside the callback. The selector holds the
    // view weakly, so the wait does not keep it alive.
    if (addProjectAfterScroll_)
        ns::RunLoop::main().performSelector(
            ns::Selector::weak(std::static_pointer_cast<GridCollectionView>(shared_from_this()),
                               kGridCollectionViewAddProjectAfterScroll, &GridCollectionView::addProjectAfterScroll),
            kGridCollectionViewAddProjectDelay);
}

void GridCollectionView::scrollAnimationEnded()
{
    ProjectCommands::stopScrolling();
}
