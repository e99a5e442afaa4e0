/*
 * Lays out the page list as a vertical flow and keeps the section header in view by shifting its
 * frame with the scroll position. The base class works out the positions; both attribute queries
 * then pass header attributes through adjustLayoutAttributesForHeader, so a query by rectangle and
 * one by index path agree. Since the shift depends on the content offset, the attributes hold for
 * one scroll position and have to be asked for again after each move.
 */
#include "app/organizer/pages/PageCollectionViewLayout.h"

#include "app/model/AppDataConstants.h"
#include "app/organizer/base/OrganizerConstants.h"
#include "sharedui/content/pages/OGQPinnedHeader.h"

#include <algorithm>

std::shared_ptr<PageCollectionViewLayout> PageCollectionViewLayout::create()
{
    // Uses new because std::make_shared can't reach the protected constructor.
    auto layout = std::shared_ptr<PageCollectionViewLayout>(new PageCollectionViewLayout());
    layout->setUpReordering();
    layout->setItemSize(AppDataConstants::smallImageSize());
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Vertical);
    layout->setSectionInset(OrganizerConstants::pageCollectionInset());
    layout->setHeaderReferenceSize(OrganizerConstants::pageCollectionHeaderSize());
    return layout;
}

std::vector<ui::CollectionViewLayoutAttributesPtr>
PageCollectionViewLayout::layoutAttributesForElementsInRect(const ui::Rect& rect) const
{
    auto all = QVReorderableCollectionViewFlowLayout::layoutAttributesForElementsInRect(rect);
    OGQPinHeaderAttributes(
        all, [this](ui::CollectionViewLayoutAttributes& attributes) { adjustLayoutAttributesForHeader(attributes); },
        [this]() -> ui::CollectionViewLayoutAttributesPtr {
            // Without a section, index path (0, 0) would name no header, so null is returned.
            if (!collectionView() || collectionView()->numberOfSections() == 0)
                return nullptr;
            // Calls the override below, so these attributes are already shifted; adjusting them
            // again would add the offset twice.
            return layoutAttributesForSupplementaryViewOfKind(ui::CollectionElementKindSectionHeader,
                                                              ns::IndexPath::indexPathForItem(0, 0));
        });
    return all;
}

ui::CollectionViewLayoutAttributesPtr
PageCollectionViewLayout::layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
                                                                     const ns::IndexPath& path) const
{
    auto attributes = QVReorderableCollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKind(kind, path);
    if (attributes && kind == ui::CollectionElementKindSectionHeader) {
        // The adjustment adds to origin.y, so it works on a copy. On an object that the base class
        // hands out again, the shifts would pile up.
        attributes = attributes->copy();
        adjustLayoutAttributesForHeader(*attributes);
    }
    return attributes;
}

void PageCollectionViewLayout::adjustLayoutAttributesForHeader(ui::CollectionViewLayoutAttributes& attributes) const
{
    attributes.setZIndex(1);
    ui::CollectionView* view = collectionView();
    if (!view)
        return;
    ui::Rect frame = attributes.frame();
    frame.origin.y +=
        OGQPinnedHeaderOffset(view->contentOffset().y, collectionViewContentSize().height, view->contentSize().height,
                              view->bounds().height(), sectionInset().top, OGQPinnedHeaderRest::AtTheTopEdge);
    attributes.setFrame(frame);
}

ui::Point PageCollectionViewLayout::targetContentOffsetForProposedContentOffset(ui::Point proposed) const
{
    // Content that fits rests at the top: 600 points of content in a 700-point view turns any
    // proposed y into 0. Equal heights count as fitting, and x is left alone.
    ui::CollectionView* view = collectionView();
    if (view && collectionViewContentSize().height <= view->bounds().height())
        proposed.y = 0;
    return proposed;
}
