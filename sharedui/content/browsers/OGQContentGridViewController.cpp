/*
 * Runs the grid browser as a paged collection view with one item per section: the projects page,
 * and on devices other than a pad a community page after it. The controller is the collection
 * view's data source and delegate, and also the delegate of the projects cell, whose taps it
 * passes on. Page changes made by the user are reported when scrolling comes to rest. Setting the
 * project collection reloads the pages, which hand the data down to the inner grid.
 */
#include "sharedui/content/browsers/OGQContentGridViewController.h"

#include "platform/ui/kernel/Screen.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/content/OGQContentViewConstants.h"

std::shared_ptr<OGQContentGridViewController>
OGQContentGridViewController::initWithCollectionViewLayout(std::shared_ptr<ui::CollectionViewFlowLayout> layout,
                                                           std::weak_ptr<OGQContentGridViewControllerDelegate> delegate)
{
    auto controller = make<OGQContentGridViewController>();
    controller->delegate_ = std::move(delegate);
    // Separate from construction because setUp calls shared_from_this, which works only once a
    // shared pointer owns the controller.
    controller->setUp(std::move(layout));
    return controller;
}

void OGQContentGridViewController::setUp(std::shared_ptr<ui::CollectionViewFlowLayout> layout)
{
    // Read before the layout is moved away on the next line. The cell makers capture this size by
    // value, so a later change of the layout's item size doesn't alter the frame they start with.
    const ui::Size page = layout->itemSize();
    collectionView_ = ui::CollectionView::create(ui::Screen::mainScreen()->bounds(), std::move(layout));
    collectionView_->registerClass(
        ui::CollectionView::CellMaker([page] {
            return OGQContentGridProjectsCell::initWithFrame({0, 0, page.width, page.height});
        }),
        kProjectsCellIdentifier);
    collectionView_->registerClass(
        ui::CollectionView::CellMaker([page] {
            return OGQContentGridCommunityCell::initWithFrame({0, 0, page.width, page.height});
        }),
        kCommunityCellIdentifier);
    collectionView_->setBackgroundColor(OGQContentViewConstants::gridBackgroundColor());
    auto self = std::static_pointer_cast<OGQContentGridViewController>(shared_from_this());
    collectionView_->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    // The cast goes through the flow layout delegate, so the collection view gets that base of the
    // controller.
    collectionView_->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(
        std::static_pointer_cast<ui::CollectionViewDelegateFlowLayout>(self)));
    collectionView_->setShowsHorizontalScrollIndicator(false);
    collectionView_->setShowsVerticalScrollIndicator(false);
    collectionView_->setPagingEnabled(true);
    // The project grid inside the page asks for scroll-to-top, so the outer pager gives it up; the
    // two would otherwise compete for the same gesture.
    collectionView_->setScrollsToTop(false);
    collectionView_->setAccessibilityLabel(std::string("OGQContentGridViewController"));
    setView(collectionView_);
}

// Off the pad, each appearance returns to the community page, whatever page was showing before.
// The delegate is told directly, since this jump involves no drag and so reaches neither of the
// scroll callbacks below.
void OGQContentGridViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    if (OGQUIDeviceCurrentDeviceIsPad())
        return;
    scrollToItemAtIndex(1, false);
    if (auto listener = delegate())
        listener->isShowingCommunityCollection();
}

void OGQContentGridViewController::setProjectCollectionData(std::shared_ptr<OGQContentProjectCollectionData> projects)
{
    // Stored before the reload, because the reload asks for cells and those are given projects_.
    projects_ = std::move(projects);
    collectionView_->collectionViewLayout()->invalidateLayout();
    collectionView_->reloadData();
}

// The index is a section number, its page being item 0 there: 0 is projects, 1 community. A drag
// in progress wins and the call is dropped. An index without a page, such as 1 on a pad, finds no
// attributes and does nothing.
void OGQContentGridViewController::scrollToItemAtIndex(unsigned long index, bool animated)
{
    if (collectionView_->isDragging())
        return;
    auto page = collectionView_->layoutAttributesForItemAtIndexPath(ns::IndexPath::indexPathForItem(0, long(index)));
    if (page)
        collectionView_->scrollRectToVisible(page->frame(), animated);
}

// Null while the projects page has no visible cell, so callers must test the result.
std::shared_ptr<OGQContentGridProjectsCell> OGQContentGridViewController::projectsCell() const
{
    return std::dynamic_pointer_cast<OGQContentGridProjectsCell>(
        collectionView_->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(0, 0)));
}

long OGQContentGridViewController::numberOfSectionsInCollectionView(ui::CollectionView&)
{
    return OGQUIDeviceCurrentDeviceIsPad() ? 1 : 2;
}

// Must agree with numberOfSectionsInCollectionView: one item in each section that exists on the
// device, none elsewhere.
long OGQContentGridViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long section)
{
    return section == 0 || (section == 1 && !OGQUIDeviceCurrentDeviceIsPad()) ? 1 : 0;
}

std::shared_ptr<ui::CollectionViewCell>
OGQContentGridViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView& view, const ns::IndexPath& path)
{
    if (path.section == 0) {
        auto cell = std::static_pointer_cast<OGQContentGridProjectsCell>(
            view.dequeueReusableCellWithReuseIdentifier(kProjectsCellIdentifier, path));
        // Data and delegate are set on every dequeue, so a reused cell can't go on showing an
        // earlier collection.
        cell->setProjectCollectionData(projects_);
        cell->setDelegate(std::static_pointer_cast<OGQContentGridProjectsCellDelegate>(
            std::static_pointer_cast<OGQContentGridViewController>(shared_from_this())));
        return cell;
    }
    if (path.section == 1)
        return view.dequeueReusableCellWithReuseIdentifier(kCommunityCellIdentifier, path);
    return nullptr;
}

// A drag that ends with momentum hasn't settled yet; scrollViewDidEndDecelerating reports that
// one, so a drag isn't reported twice.
void OGQContentGridViewController::scrollViewDidEndDragging(ui::ScrollView&, bool decelerate)
{
    if (!decelerate)
        reportPage();
}

void OGQContentGridViewController::scrollViewDidEndDecelerating(ui::ScrollView&)
{
    reportPage();
}

void OGQContentGridViewController::reportPage()
{
    auto listener = delegate();
    if (!listener)
        return;
    // The content offset is the top left corner of what is visible, so it falls inside the page at
    // rest. With pages 320 wide side by side, an offset of 320 lands in section 1 and reports
    // community. A point on no item counts as projects.
    const auto path = collectionView_->indexPathForItemAtPoint(collectionView_->contentOffset());
    if (path && path->section != 0)
        listener->isShowingCommunityCollection();
    else
        listener->isShowingProjectsCollection();
}

// The path is the card's place in the inner project grid, not a page of this collection view.
void OGQContentGridViewController::gridCellTapped(OGQContentProjectGridCollectionCell& cell, const ns::IndexPath& path)
{
    if (auto listener = delegate())
        listener->gridCellTapped(cell, path);
}
