/*
 * Lays the pages out as a vertical flow and keeps the section header in view while they scroll.
 * Both ways of asking for attributes, by rectangle and by single header, end in the same
 * adjustment, so they agree on where the header sits. The device decides the spacing, the header's
 * size and the place where it rests.
 */
#include "sharedui/content/pages/OGQContentPageCollectionLayout.h"

#include "platform/ui/lists/CollectionView.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/content/OGQContentViewConstants.h"
#include "sharedui/content/pages/OGQPinnedHeader.h"

std::shared_ptr<OGQContentPageCollectionLayout> OGQContentPageCollectionLayout::init()
{
    auto layout = std::shared_ptr<OGQContentPageCollectionLayout>(new OGQContentPageCollectionLayout());
    layout->setItemSize(OGQContentViewConstants::pageCollectionSmallCellSize());
    layout->setMinimumLineSpacing(OGQUIDeviceCurrentDeviceIsPad() ? 0 : 12);
    layout->setMinimumInteritemSpacing(0);
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Vertical);
    layout->setSectionInset(OGQContentViewConstants::pageCollectionInset());
    // The phone asks for no header: the page collection supplies none there.
    layout->setHeaderReferenceSize(OGQUIDeviceCurrentDeviceIsPad() ? OGQContentViewConstants::pageCollectionHeaderSize()
                                                                   : cg::Size{0, 0});
    return layout;
}

std::vector<ui::CollectionViewLayoutAttributesPtr>
OGQContentPageCollectionLayout::layoutAttributesForElementsInRect(const ui::Rect& rect) const
{
    auto all = ui::CollectionViewFlowLayout::layoutAttributesForElementsInRect(rect);
    OGQPinHeaderAttributes(
        all, [this](ui::CollectionViewLayoutAttributes& attributes) { adjustLayoutAttributesForHeader(attributes); },
        [this]() -> ui::CollectionViewLayoutAttributesPtr {
            // Without a view or a section there is no header at section 0 to ask for, so none is
            // offered.
            if (!collectionView() || collectionView()->numberOfSections() == 0)
                return nullptr;
            return layoutAttributesForSupplementaryViewOfKind(ui::CollectionElementKindSectionHeader,
                                                              ns::IndexPath::indexPathForItem(0, 0));
        });
    return all;
}

ui::CollectionViewLayoutAttributesPtr
OGQContentPageCollectionLayout::layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
                                                                           const ns::IndexPath& path) const
{
    auto attributes = ui::CollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKind(kind, path);
    if (attributes && kind == ui::CollectionElementKindSectionHeader) {
        // The adjustment adds an offset to the y it finds. Working on a copy leaves the base
        // layout's object at its natural place, so a repeated query does not add the offset twice.
        attributes = attributes->copy();
        adjustLayoutAttributesForHeader(*attributes);
    }
    return attributes;
}

void OGQContentPageCollectionLayout::adjustLayoutAttributesForHeader(
    ui::CollectionViewLayoutAttributes& attributes) const
{
    // Puts the header above cells at the default index of 0, which pass beneath it. It is set even
    // when no view is attached.
    attributes.setZIndex(1);
    ui::CollectionView* view = collectionView();
    if (!view)
        return;
    ui::Rect frame = attributes.frame();
    frame.origin.y += OGQPinnedHeaderOffset(
        view->contentOffset().y, collectionViewContentSize().height, view->contentSize().height,
        view->bounds().height(), OGQContentViewConstants::pageCollectionInset().top,
        OGQUIDeviceCurrentDeviceIsPad() ? OGQPinnedHeaderRest::AtTheTopEdge : OGQPinnedHeaderRest::BelowTheInset);
    attributes.setFrame(frame);
}

ui::Point OGQContentPageCollectionLayout::targetContentOffsetForProposedContentOffset(ui::Point proposed) const
{
    ui::CollectionView* view = collectionView();
    // Content that fits has nowhere to scroll, so it rests at the top. With 600 of content in a
    // view 800 high, a proposed y of 120 becomes 0; with 1000 of content it stays 120. The x is
    // left alone.
    if (view && collectionViewContentSize().height <= view->bounds().height())
        proposed.y = 0;
    return proposed;
}
