#pragma once

#include "platform/ui/lists/CollectionViewFlowLayout.h"

// The page collection's flow layout: the small page size, one section under a header that stays pinned at the
// top of the visible area; content that fits always rests at the top.
class OGQContentPageCollectionLayout : public ui::CollectionViewFlowLayout {
public:
    static std::shared_ptr<OGQContentPageCollectionLayout> init();

    std::vector<ui::CollectionViewLayoutAttributesPtr>
    layoutAttributesForElementsInRect(const ui::Rect& rect) const override;
    ui::CollectionViewLayoutAttributesPtr
    layoutAttributesForSupplementaryViewOfKind(const std::string& kind, const ns::IndexPath& path) const override;
    // The pinned header is placed again on every scroll step.
    bool shouldInvalidateLayoutForBoundsChange(const ui::Rect&) const override { return true; }
    ui::Point targetContentOffsetForProposedContentOffset(ui::Point proposed) const override;
    void adjustLayoutAttributesForHeader(ui::CollectionViewLayoutAttributes& attributes) const;

protected:
    OGQContentPageCollectionLayout() = default;
};
