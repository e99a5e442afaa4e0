#pragma once

#include "platform/ca/Transform3D.h"
#include "platform/ui/lists/CollectionView.h"

#include <memory>

// What the cover flow gives item i at a scroll position: its place in cards from the centre and the numbers
// that follow from it. Exposed so that the attributes can be checked number by number.
struct ClipboardCoverFlowPlacement {
    float p = 0;     // cards right (+) or left (-) of the centre
    float scale = 1; // s
    float angle = 0; // turn about the y axis, degrees
    double m = 320;  // spacing
    double t = 0;    // pull towards the centre, points
    long zIndex = 100;
    double alpha = 0; // signed: the scrims read it
    bool hasTransform = true;
    ca::Transform3D transform;
};

// A horizontal carousel of 512 x 468 cards in perspective: the card at the scroll position faces the viewer,
// its neighbours are turned, shrunk and pulled in, and a fling comes to rest on a whole card. Every item is laid
// out again on each scroll step, without culling: the lists are short.
class VoruzaDeviceClipboardCollectionViewCoverFlowLayout : public ui::CollectionViewLayout {
public:
    static std::shared_ptr<VoruzaDeviceClipboardCollectionViewCoverFlowLayout> init();

    // The carousel's x offset: the navigation bar's x, so that the centred card lies under the bar.
    double padding() const { return padding_; }
    void setPadding(double padding) { padding_ = padding; }
    ui::Size cellSize() const;

    void prepareLayout() override;
    ui::Size collectionViewContentSize() const override;
    std::vector<ui::CollectionViewLayoutAttributesPtr>
    layoutAttributesForElementsInRect(const ui::Rect&) const override;
    ui::CollectionViewLayoutAttributesPtr layoutAttributesForItemAtIndexPath(const ns::IndexPath& path) const override;
    bool shouldInvalidateLayoutForBoundsChange(const ui::Rect&) const override { return true; }
    ui::Point targetContentOffsetForProposedContentOffset(ui::Point proposed, ui::Point velocity) const override;
    using ui::CollectionViewLayout::targetContentOffsetForProposedContentOffset;

    // Items of all sections added up.
    long numberOfItems() const;
    double calculateXOffset(const ns::IndexPath& path) const;
    // Item `item` at content offset x `offsetX`.
    ClipboardCoverFlowPlacement placementForItem(long item, double offsetX) const;

protected:
    VoruzaDeviceClipboardCollectionViewCoverFlowLayout() = default;

private:
    double padding_ = 0;
};
