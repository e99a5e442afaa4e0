/*
 * Shows the project list as a grid of cards, acting as data source and layout delegate for itself.
 * The factory applies frame and layout first and then wires the view to itself; after that,
 * setting a list triggers a reload, which asks back here for counts, cells and sizes. One size
 * function serves both newly made cells and the layout, so the two agree for a given width. Pad
 * and phone differ only in the numbers returned.
 */
#include "sharedui/content/browsers/OGQContentProjectGridCollectionView.h"

#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/content/OGQContentProjectCollectionData.h"
#include "sharedui/content/pages/OGQContentProjectGridCollectionCell.h"

#include <cmath>

std::shared_ptr<OGQContentProjectGridCollectionView>
OGQContentProjectGridCollectionView::initWithFrame(const ui::Rect& frame,
                                                   std::shared_ptr<ui::CollectionViewLayout> layout)
{
    // setUpGrid() calls shared_from_this(), so it has to run after make has put the view under a
    // shared pointer and cannot move into the constructor.
    auto view = make<OGQContentProjectGridCollectionView>();
    view->setUp();
    view->setFrame(frame);
    view->setCollectionViewLayout(std::move(layout), false);
    view->setUpGrid();
    return view;
}

void OGQContentProjectGridCollectionView::setUpGrid()
{
    // The maker captures a plain this because the view itself stores it; a shared pointer here
    // would make the view own itself. The width is read when a cell is made, not at registration.
    registerClass(CellMaker([this] {
                      const ui::Size size = itemSizeForWidth(frame().width());
                      return OGQContentProjectGridCollectionCell::initWithFrame({0, 0, size.width, size.height});
                  }),
                  kCellIdentifier);
    setBackgroundColor(ui::Color{0, 0, 0, 0});
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    auto self = std::static_pointer_cast<OGQContentProjectGridCollectionView>(shared_from_this());
    setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(
        std::static_pointer_cast<ui::CollectionViewDelegateFlowLayout>(self)));
    setAccessibilityLabel(std::string("OGQContentProjectGridCollectionView"));
    setDecelerationRate(ui::ScrollViewDecelerationRateNormal);
    // Scroll views clip by default; with this off, cards stay visible where they extend past the
    // grid's bounds.
    setClipsToBounds(false);
}

void OGQContentProjectGridCollectionView::setProjectCollectionData(
    std::shared_ptr<OGQContentProjectCollectionData> projects)
{
    projects_ = std::move(projects);
    // Needs the layout set by the factory. A null list is allowed and leaves the grid empty.
    collectionViewLayout()->invalidateLayout();
    reloadData();
}

ui::Size OGQContentProjectGridCollectionView::itemSizeForWidth(double width)
{
    if (OGQUIDeviceCurrentDeviceIsPad())
        return {221, 247};
    // Integer division drops the remainder. A width of 390 leaves 366, which becomes 364; the
    // height is then 273 + 68 (from 68.25) + 60 = 401. With w a multiple of 4, 0.75 * w is already
    // whole.
    const double w = double(long(std::trunc(width - 24)) / 4 * 4);
    const double h = std::floor(float(0.75 * w)) + std::floor(float(0.75 * w * 0.25)) + 60;
    return {w, h};
}

long OGQContentProjectGridCollectionView::collectionViewNumberOfItemsInSection(ui::CollectionView&, long section)
{
    return section == 0 && projects_ ? long(projects_->numberOfProjects()) : 0;
}

std::shared_ptr<ui::CollectionViewCell>
OGQContentProjectGridCollectionView::collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                          const ns::IndexPath& path)
{
    if (path.section != 0 || !projects_)
        return nullptr;
    // The cast relies on this identifier being registered for this cell class alone. Cells are
    // reused, so the project is set on each request.
    auto cell = std::static_pointer_cast<OGQContentProjectGridCollectionCell>(
        dequeueReusableCellWithReuseIdentifier(kCellIdentifier, path));
    cell->setProjectData(projects_->projectAtIndex(std::uint64_t(path.item)));
    return cell;
}

std::optional<ui::Size> OGQContentProjectGridCollectionView::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView&, ui::CollectionViewLayout&, const ns::IndexPath&)
{
    return itemSizeForWidth(frame().width());
}

std::optional<ui::EdgeInsets>
OGQContentProjectGridCollectionView::collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView&,
                                                                                ui::CollectionViewLayout&, long)
{
    // Three cards with two gaps take 3 * 221 + 2 * 38 = 739, or 961 with the side insets. A fourth
    // would need 1220, so a 1024 wide grid holds three.
    return OGQUIDeviceCurrentDeviceIsPad() ? ui::EdgeInsets{41, 105, 41, 117} : ui::EdgeInsets{12, 0, 12, 0};
}

std::optional<double> OGQContentProjectGridCollectionView::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
    ui::CollectionView&, ui::CollectionViewLayout&, long)
{
    return OGQUIDeviceCurrentDeviceIsPad() ? 38 : 12;
}

std::optional<double> OGQContentProjectGridCollectionView::collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
    ui::CollectionView&, ui::CollectionViewLayout&, long)
{
    return OGQUIDeviceCurrentDeviceIsPad() ? 38 : 0;
}
