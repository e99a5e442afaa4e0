/*
 * Runs the strip: it supplies the cells and their measures, decides where a flick or a requested
 * scroll stops, and announces the start and end of scrolling. Both announcements go through the
 * notification center, and this controller listens to them too, which is how its scrolling flag
 * and focused index change. A drag or animated scroll therefore posts the began notice, moves, and
 * finishes in reportRestPosition, which posts the ended notice with an index and tells the host
 * what is selected. Offsets and indices convert through one cell step, which has to match the
 * layout's item size and spacing.
 */
#include "sharedui/content/browsers/OGQContentHorizontalViewController.h"

#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/kernel/Screen.h"
#include "sharedui/content/OGQContentNotifications.h"
#include "sharedui/content/OGQContentProjectCollectionData.h"
#include "sharedui/content/OGQContentViewConstants.h"
#include "sharedui/content/browsers/OGQContentHorizontalCommunityCell.h"
#include "sharedui/content/browsers/OGQContentProjectCollectionDelegate.h"
#include "sharedui/content/browsers/OGQContentStripRules.h"

#include <cmath>

namespace {

// The distance from one project's left edge to the next. On a 1024-point screen that is 666 of
// cell and 72 of spacing, 738 in all.
double cellStep()
{
    return OGQContentViewConstants::horizontalViewControllerProjectSectionItemSize().width +
           OGQContentHorizontalViewController::cellSpacing();
}

} // namespace

std::shared_ptr<OGQContentHorizontalViewController> OGQContentHorizontalViewController::initWithCollectionViewLayout(
    std::shared_ptr<ui::CollectionViewLayout> layout,
    std::weak_ptr<OGQContentProjectCollectionDelegate> projectCollectionDelegate,
    std::weak_ptr<OGQCommunityDelegate> communityCollectionDelegate)
{
    auto controller = make<OGQContentHorizontalViewController>();
    controller->projectDelegate_ = std::move(projectCollectionDelegate);
    controller->communityDelegate_ = std::move(communityCollectionDelegate);
    // setUp calls shared_from_this, so it can run only once make has given the controller an
    // owner.
    controller->setUp(std::move(layout));
    return controller;
}

OGQContentHorizontalViewController::~OGQContentHorizontalViewController() = default;

void OGQContentHorizontalViewController::setUp(std::shared_ptr<ui::CollectionViewLayout> layout)
{
    collectionView_ = ui::CollectionView::create(ui::Screen::mainScreen()->bounds(), std::move(layout));
    const cg::Size project = OGQContentViewConstants::horizontalViewControllerProjectSectionItemSize();
    const cg::Size community = gallerySectionItemSize();
    collectionView_->registerClass(
        ui::CollectionView::CellMaker([project] {
            return OGQContentHorizontalProjectCell::initWithFrame({0, 0, project.width, project.height});
        }),
        kProjectCellIdentifier);
    collectionView_->registerClass(
        ui::CollectionView::CellMaker([community] {
            return OGQContentHorizontalCommunityCell::initWithFrame({0, 0, community.width, community.height});
        }),
        kCommunityCellIdentifier);
    collectionView_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    auto self = std::static_pointer_cast<OGQContentHorizontalViewController>(shared_from_this());
    collectionView_->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    collectionView_->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(
        std::static_pointer_cast<ui::CollectionViewDelegateFlowLayout>(self)));
    collectionView_->setShowsHorizontalScrollIndicator(false);
    collectionView_->setShowsVerticalScrollIndicator(false);
    collectionView_->setDecelerationRate(ui::ScrollViewDecelerationRateFast);
    // Lets cells draw beyond the view's own edges.
    collectionView_->setClipsToBounds(false);
    // Stays hidden until setProjectCollectionData is given a list.
    collectionView_->setHidden(true);
    collectionView_->setAccessibilityLabel(std::string("OGQContentHorizontalViewController"));
    setView(collectionView_);

    // The controller owns these observers, so their handlers hold it weakly to avoid a cycle.
    std::weak_ptr<OGQContentHorizontalViewController> weak = self;
    auto& centre = ns::NotificationCenter::defaultCenter();
    observers_.push_back(
        centre.addObserver(kOGQProjectScrollingBeganNotification, nullptr, [weak](const ns::Notification&) {
            if (auto controller = weak.lock())
                controller->scrollingBegan();
        }));
    observers_.push_back(
        centre.addObserver(kOGQProjectScrollingEndedNotification, nullptr, [weak](const ns::Notification& notice) {
            if (auto controller = weak.lock())
                controller->scrollingEnded(notice);
        }));
}

std::uint64_t OGQContentHorizontalViewController::numberOfProjects() const
{
    return projects_ ? projects_->numberOfProjects() : 0;
}

void OGQContentHorizontalViewController::setProjectCollectionData(
    std::shared_ptr<OGQContentProjectCollectionData> projects)
{
    // Stored before the reload because the data source methods read it. The layout is invalidated
    // as well, since the section insets depend on whether there are any projects.
    projects_ = std::move(projects);
    collectionView_->collectionViewLayout()->invalidateLayout();
    collectionView_->reloadData();
    if (!projects_) {
        collectionView_->setHidden(true);
        return;
    }
    collectionView_->setHidden(false);
    scrollToProjectIndex(long(projects_->indexOfInitiallyFocusedProject()), false);
}

// Proposes a plain multiple of the step and lets the layout centre the nearest cell. With three
// projects, index 3 proposes 2214 and comes back as 2217, the community cell's resting place.
ui::Point OGQContentHorizontalViewController::contentOffsetForItemIndex(long index) const
{
    // The resting places are those of the current counts.
    if (collectionView_->collectionViewLayout()->needsPreparing())
        collectionView_->layoutIfNeeded();
    const ui::Point proposed{double(index) * cellStep(), 0};
    return collectionView_->collectionViewLayout()->targetContentOffsetForProposedContentOffset(proposed, {0, 0});
}

// Rounds down, so with a step of 738 an offset of 737 gives 0 and 738 gives 1. The result is not
// capped: at 2217 with three projects it is 3, and a caller must compare it with the project count
// to recognise the community cell.
std::uint64_t OGQContentHorizontalViewController::indexOfItemAtContentOffset(ui::Point offset) const
{
    // An overscroll past the left edge counts as the first item; a negative quotient could not be
    // converted to an unsigned index.
    if (offset.x < 0)
        return 0;
    return std::uint64_t(std::floor(offset.x / cellStep()));
}

void OGQContentHorizontalViewController::scrollToProjectIndex(long index, bool animated)
{
    if (collectionView_->isDragging())
        return;
    // The community cell follows the last project, so -1 is turned into the project count, one
    // past the last project index.
    const ui::Point target = contentOffsetForItemIndex(index == -1 ? long(numberOfProjects()) : index);
    if (target == collectionView_->contentOffset())
        return;
    if (animated) {
        // A scroll already under way has been announced, so a new target only redirects it.
        // Touches stay off until scrollViewDidEndScrollingAnimation turns them on again.
        if (!scrolling_) {
            ns::NotificationCenter::defaultCenter().postNotificationName(kOGQProjectScrollingBeganNotification, this);
            collectionView_->setUserInteractionEnabled(false);
        }
        collectionView_->setContentOffset(target, true);
        return;
    }
    // A jump has no animation callback to report its end, so the notice is posted here, with -1
    // kept for the community cell. It goes out before the offset moves, so that cells laid out at
    // the target ask about the new focus, not the old one.
    postScrollingEnded(index);
    // Undoes the disabling done by an animated scroll that this jump may replace.
    collectionView_->setUserInteractionEnabled(true);
    collectionView_->setContentOffset(target, false);
}

// The index travels in the notice's user info, where scrollingEnded reads it back; -1 stands for
// the community cell.
void OGQContentHorizontalViewController::postScrollingEnded(long index)
{
    ns::NotificationCenter::defaultCenter().postNotificationName(
        kOGQProjectScrollingEndedNotification, this, ns::Dictionary::create({{kOGQProjectIndexKey, index}}));
}

// Uses only the item of the path and looks in section 0, where the projects are. The result is
// null when no cell exists there or when it is of another class, and callers then do nothing.
std::shared_ptr<OGQContentHorizontalProjectCell>
OGQContentHorizontalViewController::projectCellAt(const ns::IndexPath& path) const
{
    return std::dynamic_pointer_cast<OGQContentHorizontalProjectCell>(
        collectionView_->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(path.item, 0)));
}

void OGQContentHorizontalViewController::insertPageCellAtIndexPath(const ns::IndexPath& pagePath,
                                                                   const ns::IndexPath& projectPath)
{
    if (auto cell = projectCellAt(projectPath))
        cell->insertPageCellAtIndexPath(pagePath);
}

void OGQContentHorizontalViewController::deletePageCellAtIndexPath(const ns::IndexPath& pagePath,
                                                                   const ns::IndexPath& projectPath)
{
    if (auto cell = projectCellAt(projectPath))
        cell->deletePageCellAtIndexPath(pagePath);
}

void OGQContentHorizontalViewController::scrollingBegan()
{
    scrolling_ = true;
}

// The flag and the index are both set before the loop, because each cell's updateViewInteraction
// reads them back through areProjectsScrolling and isFocusedCell.
void OGQContentHorizontalViewController::scrollingEnded(const ns::Notification& notification)
{
    scrolling_ = false;
    const ns::Value& index =
        notification.userInfo ? notification.userInfo->objectForKey(kOGQProjectIndexKey) : ns::Value();
    // An index that is not a number is taken as project 0.
    focusedIndex_ = index.isNumber() ? long(index.integerValue()) : 0;
    for (const auto& cell : collectionView_->visibleCells())
        if (auto project = std::dynamic_pointer_cast<OGQContentHorizontalProjectCell>(cell))
            project->updateViewInteraction();
}

// Only the item number is compared, which is enough because project cells all sit in section 0. A
// cell without an index path is not focused.
bool OGQContentHorizontalViewController::isFocusedCell(const OGQContentHorizontalProjectCell& cell) const
{
    const auto path = collectionView_->indexPathForCell(cell);
    return path && focusedIndex_ != -1 && focusedIndex_ == path->item;
}

void OGQContentHorizontalViewController::addPageInCell(OGQContentHorizontalProjectCell& cell)
{
    // The path is looked up at the time of the request, since a reused cell may stand for a
    // different project than before. The request is dropped if the cell has no path or the host is
    // gone.
    const auto path = collectionView_->indexPathForCell(cell);
    auto host = projectDelegate_.lock();
    if (path && host)
        host->addPageAtIndexPath(ns::IndexPath::indexPathForItem(0, 0), *path);
}

void OGQContentHorizontalViewController::removeProjectInCell(OGQContentHorizontalProjectCell& cell)
{
    const auto path = collectionView_->indexPathForCell(cell);
    auto host = projectDelegate_.lock();
    if (path && host)
        host->deleteProjectAtIndexPath(*path);
}

void OGQContentHorizontalViewController::renameProjectInCell(OGQContentHorizontalProjectCell& cell,
                                                             const std::string& newName)
{
    const auto path = collectionView_->indexPathForCell(cell);
    auto host = projectDelegate_.lock();
    if (path && host)
        host->renameProjectAtIndexPath(*path, newName);
}

// The community section has its one cell even when the project list is empty or missing.
long OGQContentHorizontalViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long section)
{
    if (section == 0)
        return long(numberOfProjects());
    return section == 1 ? 1 : 0;
}

std::shared_ptr<ui::CollectionViewCell>
OGQContentHorizontalViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                         const ns::IndexPath& path)
{
    if (path.section == 0) {
        auto cell = view.dequeueReusableCellWithReuseIdentifier(kProjectCellIdentifier, path);
        // Only the browser's own project cells are filled; a cell registered in their place shows as it is.
        if (auto project = std::dynamic_pointer_cast<OGQContentHorizontalProjectCell>(cell)) {
            // Every fill sets all three values again, because a reused cell still carries those of
            // its previous project.
            project->setProjectData(projects_ ? projects_->projectAtIndex(std::uint64_t(path.item)) : nullptr);
            project->setAccentColor(accentColor_);
            project->setDelegate(std::static_pointer_cast<OGQContentHorizontalProjectCellDelegate>(
                std::static_pointer_cast<OGQContentHorizontalViewController>(shared_from_this())));
        }
        return cell;
    }
    if (path.section == 1) {
        auto cell = view.dequeueReusableCellWithReuseIdentifier(kCommunityCellIdentifier, path);
        if (auto community = std::dynamic_pointer_cast<OGQContentHorizontalCommunityCell>(cell))
            community->setCommunityDelegate(communityDelegate_);
        return cell;
    }
    return nullptr;
}

std::optional<ui::Size> OGQContentHorizontalViewController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView&, ui::CollectionViewLayout&, const ns::IndexPath& path)
{
    if (path.section == 0)
        return OGQContentViewConstants::horizontalViewControllerProjectSectionItemSize();
    if (path.section == 1)
        return gallerySectionItemSize();
    return ui::Size{0, 0};
}

std::optional<ui::EdgeInsets>
OGQContentHorizontalViewController::collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView&,
                                                                               ui::CollectionViewLayout&, long section)
{
    // With no projects the community cell stands alone: insets of 174 on both sides and 676 of
    // cell make 1024, which centres it on a screen of that width.
    const bool any = numberOfProjects() > 0;
    if (section == 0)
        return any ? OGQContentViewConstants::horizontalViewControllerProjectSectionInset() : ui::EdgeInsets{};
    if (section == 1)
        return any ? gallerySectionInset() : gallerySectionInsetNoProjects();
    return ui::EdgeInsets{};
}

// In a horizontal flow layout the line spacing is the gap between neighbouring cells along the
// strip. It must stay equal to the spacing in cellStep, or indices and offsets drift apart.
std::optional<double> OGQContentHorizontalViewController::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
    ui::CollectionView&, ui::CollectionViewLayout&, long)
{
    return cellSpacing();
}

std::optional<double> OGQContentHorizontalViewController::collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
    ui::CollectionView&, ui::CollectionViewLayout&, long)
{
    return cellSpacing();
}

void OGQContentHorizontalViewController::scrollViewWillBeginDragging(ui::ScrollView&)
{
    ns::NotificationCenter::defaultCenter().postNotificationName(kOGQProjectScrollingBeganNotification, this);
    // A drag that catches the strip still gliding keeps the earlier value, which
    // scrollViewWillEndDragging set to the glide's target. The next flick is then measured from
    // where the strip was heading, not from a point in mid-flight.
    if (!collectionView_->isDecelerating())
        dragStartOffset_ = collectionView_->contentOffset();
}

// Redirects the release by writing through targetContentOffset. OGQFlickStepIndex is given the
// velocity, the proposed, current and starting offsets, the index at the proposed offset and the
// project count; a proposed offset of 1476 counts as index 2 at a step of 738.
void OGQContentHorizontalViewController::scrollViewWillEndDragging(ui::ScrollView&, ui::Point velocity,
                                                                   ui::Point* targetContentOffset)
{
    if (!targetContentOffset)
        return;
    const ui::Point t = *targetContentOffset;
    const auto step = OGQFlickStepIndex({velocity.x, t.x, collectionView_->contentOffset().x, dragStartOffset_.x},
                                        long(indexOfItemAtContentOffset(t)), long(numberOfProjects()));
    // When no step is returned, the target already proposed stands.
    if (step)
        *targetContentOffset = contentOffsetForItemIndex(*step);
    // Remembered as the start for a drag that begins before the glide is over.
    dragStartOffset_ = *targetContentOffset;
}

void OGQContentHorizontalViewController::scrollViewDidEndDragging(ui::ScrollView&, bool decelerate)
{
    // If the strip still glides, scrollViewDidEndDecelerating makes the report instead; reporting
    // here as well would give an index from mid-glide.
    if (!decelerate)
        reportRestPosition();
}

void OGQContentHorizontalViewController::scrollViewDidEndDecelerating(ui::ScrollView&)
{
    reportRestPosition();
}

// Ends the animated scrolls begun in scrollToProjectIndex, so the touches turned off there come
// back first.
void OGQContentHorizontalViewController::scrollViewDidEndScrollingAnimation(ui::ScrollView&)
{
    collectionView_->setUserInteractionEnabled(true);
    reportRestPosition();
}

// Turns the resting offset into a focus and a selection. The ended notice clears scrolling_, so a
// further end callback for the same movement stops at the first test and the host is not told
// twice.
void OGQContentHorizontalViewController::reportRestPosition()
{
    if (!scrolling_)
        return;
    const std::uint64_t i = indexOfItemAtContentOffset(collectionView_->contentOffset());
    // With three projects, 1476 gives 2, a project, while 2217 gives 3 and falls through to the
    // community cell. With no projects index 0 falls through too.
    if (i < numberOfProjects()) {
        postScrollingEnded(long(i));
        if (auto host = projectDelegate_.lock())
            host->selectProjectAtIndexPath(ns::IndexPath::indexPathForItem(long(i), 0));
        return;
    }
    // Here the host is told before the notice is posted, the reverse of the project case, so
    // listeners hear of the rest after clearSelectedProject has been called.
    if (auto host = projectDelegate_.lock())
        host->clearSelectedProject();
    postScrollingEnded(-1);
}
