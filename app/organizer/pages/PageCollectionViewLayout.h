#pragma once

#include "platform/ui/lists/QVReorderableCollectionViewFlowLayout.h"

// The page list's layout: pages of 333 x 250 in two columns under the pinned project header, the first page
// large, 40 points of inset above and below.
class PageCollectionViewLayout : public ui::QVReorderableCollectionViewFlowLayout {
public:
    static std::shared_ptr<PageCollectionViewLayout> create();

    std::vector<ui::CollectionViewLayoutAttributesPtr>
    layoutAttributesForElementsInRect(const ui::Rect& rect) const override;
    ui::CollectionViewLayoutAttributesPtr
    layoutAttributesForSupplementaryViewOfKind(const std::string& kind, const ns::IndexPath& path) const override;
    bool shouldInvalidateLayoutForBoundsChange(const ui::Rect&) const override { return true; }
    ui::Point targetContentOffsetForProposedContentOffset(ui::Point proposed) const override;

protected:
    PageCollectionViewLayout() : QVReorderableCollectionViewFlowLayout(DragStart::Pan) {}

private:
    // Pinned to the top of the visible area, never below the end of a content that shrank, 40 down at rest.
    void adjustLayoutAttributesForHeader(ui::CollectionViewLayoutAttributes& attributes) const;
};
