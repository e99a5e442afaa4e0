/*
 * Shows one project's pages in a collection view that answers its own data source and delegate
 * calls. A new project is stored and the list reloaded; the count, cell and header methods then
 * read it, a missing project counting as empty. Requests from the header go on to a weakly held
 * owner and are dropped once it is gone. Adding a page may first scroll to the top, and a flag
 * then carries the request to the end of that animation. Notifications about project editing
 * switch selection on and off.
 */
#include "sharedui/content/pages/OGQContentPageCollectionView.h"

#include "platform/foundation/objects/NotificationCenter.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/content/OGQContentNotifications.h"
#include "sharedui/content/OGQContentProjectData.h"
#include "sharedui/content/OGQContentViewConstants.h"
#include "sharedui/content/pages/OGQContentPageCollectionCell.h"

std::shared_ptr<OGQContentPageCollectionView>
OGQContentPageCollectionView::initWithFrame(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout)
{
    auto view = make<OGQContentPageCollectionView>();
    view->setUp();
    view->setFrame(frame);
    view->setCollectionViewLayout(std::move(layout), false);
    // Comes after make has returned, since it takes a shared pointer to the view itself, which
    // works only once one owns it.
    view->setUpList();
    return view;
}

void OGQContentPageCollectionView::setUpList()
{
    // Made at the small page size; the layout resizes the hero's.
    registerClass(CellMaker([] {
                      const cg::Size size = OGQContentViewConstants::pageCollectionSmallCellSize();
                      return OGQContentPageCollectionCell::initWithFrame({0, 0, size.width, size.height});
                  }),
                  kCellIdentifier);
    registerClassForSupplementaryViewOfKind(
        [] {
            const cg::Size size = OGQContentViewConstants::pageCollectionHeaderSize();
            return OGQContentPageCollectionHeader::initWithFrame({0, 0, size.width, size.height});
        },
        ui::CollectionElementKindSectionHeader, kHeaderIdentifier);
    setBackgroundColor(ui::Color{0, 0, 0, 0});
    setShowsVerticalScrollIndicator(false);
    auto self = std::static_pointer_cast<OGQContentPageCollectionView>(shared_from_this());
    setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(
        std::static_pointer_cast<ui::CollectionViewDelegateFlowLayout>(self)));
    setClipsToBounds(false);
    setAllowsMultipleSelection(false);

    // The blocks hold the view weakly, so being registered does not keep it alive, and a
    // notification after its end does nothing.
    std::weak_ptr<OGQContentPageCollectionView> weak = self;
    auto& centre = ns::NotificationCenter::defaultCenter();
    for (const bool began : {true, false})
        observers_.push_back(
            centre.addObserver(began ? kOGQProjectEditingBeganNotification : kOGQProjectEditingEndedNotification,
                               nullptr, [weak, began](const ns::Notification&) {
                                   if (auto view = weak.lock()) {
                                       view->setAllowsMultipleSelection(began);
                                       view->setAllowsSelection(began);
                                   }
                               }));
}

void OGQContentPageCollectionView::setProjectData(std::shared_ptr<OGQContentProjectData> project)
{
    // Stored before the reload, because the data source methods read projectData_.
    projectData_ = std::move(project);
    reloadData();
    setContentOffset({0, 0}, false);
}

long OGQContentPageCollectionView::collectionViewNumberOfItemsInSection(ui::CollectionView&, long)
{
    return projectData_ ? long(projectData_->numberOfPages()) : 0;
}

std::shared_ptr<ui::CollectionViewCell>
OGQContentPageCollectionView::collectionViewCellForItemAtIndexPath(ui::CollectionView&, const ns::IndexPath& path)
{
    auto cell = std::static_pointer_cast<OGQContentPageCollectionCell>(
        dequeueReusableCellWithReuseIdentifier(kCellIdentifier, path));
    cell->setPageData(projectData_ ? projectData_->pageAtIndex(std::uint64_t(path.item)) : nullptr);
    // The cell hears only of a colour that is set, whereas the header is handed the optional
    // itself, empty or not.
    if (accentColor_)
        cell->setAccentColor(*accentColor_);
    return cell;
}

std::shared_ptr<ui::CollectionReusableView>
OGQContentPageCollectionView::collectionViewViewForSupplementaryElementOfKind(ui::CollectionView&,
                                                                              const std::string& kind,
                                                                              const ns::IndexPath& path)
{
    // Only the pad has a header; on other devices the items get a zero size as well.
    if (kind != ui::CollectionElementKindSectionHeader || !OGQUIDeviceCurrentDeviceIsPad())
        return nullptr;
    auto header = std::static_pointer_cast<OGQContentPageCollectionHeader>(
        dequeueReusableSupplementaryViewOfKind(kind, kHeaderIdentifier, path));
    header->setProjectData(projectData_);
    header->setAccentColor(accentColor_);
    // The delegate interface is a separate base, so the pointer goes down to this class first and
    // then up to that interface.
    header->setDelegate(std::static_pointer_cast<OGQOGQContentPageCollectionHeaderDelegate>(
        std::static_pointer_cast<OGQContentPageCollectionView>(shared_from_this())));
    return header;
}

std::optional<ui::Size>
OGQContentPageCollectionView::collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                         const ns::IndexPath& path)
{
    if (!OGQUIDeviceCurrentDeviceIsPad())
        return ui::Size{0, 0};
    return path.item == 0 ? OGQContentViewConstants::pageCollectionHeroCellSize()
                          : OGQContentViewConstants::pageCollectionSmallCellSize();
}

void OGQContentPageCollectionView::addPageButtonTapped()
{
    // The top-left of what lies under the pinned header.
    const ui::Point underHeader{OGQContentViewConstants::pageCollectionInset().left,
                                contentOffset().y + OGQContentViewConstants::pageCollectionHeaderSize().height};
    // With an offset of 300 and a header 60 high, say, the point probed is at y 360. A hit on item
    // 0, or on no item, as in an empty project, adds the page without scrolling.
    const auto path = indexPathForItemAtPoint(underHeader);
    if (!path || path->item == 0) {
        if (auto owner = owner_.lock())
            owner->addPage();
        return;
    }
    // Up first, so the new page is seen arriving at the top.
    addPageAfterScroll_ = true;
    // scrollViewDidEndScrollingAnimation finishes the request, so the flag is already up when the
    // scroll starts.
    setContentOffset({0, 0}, true);
}

void OGQContentPageCollectionView::scrollViewDidEndScrollingAnimation(ui::ScrollView&)
{
    // Other animated scrolls end here too, hence the test. The flag is cleared before the owner is
    // called, so a scroll started by addPage does not add another page.
    if (!addPageAfterScroll_)
        return;
    addPageAfterScroll_ = false;
    if (auto owner = owner_.lock())
        owner->addPage();
}

void OGQContentPageCollectionView::removeProjectButtonTapped()
{
    if (auto owner = owner_.lock())
        owner->removeProject();
}

void OGQContentPageCollectionView::renameProject(const std::string& name)
{
    if (auto owner = owner_.lock())
        owner->renameProject(name);
}
