#pragma once

#include "platform/ui/lists/CollectionViewWaterfallLayout.h"

#include <memory>
#include <vector>

// What the clipboard's waterfall asks of the browser: each item's height and, if it answers, its width.
class VoruzaDeviceClipboardCollectionViewWaterfallLayoutDelegate {
public:
    virtual ~VoruzaDeviceClipboardCollectionViewWaterfallLayoutDelegate() = default;
    virtual double heightForItemAtIndexPath(const ns::IndexPath& path) = 0;
    // Asked only when implementsWidthForColumn() says so; otherwise every item is a column wide.
    virtual bool implementsWidthForColumn() const { return false; }
    virtual double widthForColumn(long /*column*/, const ns::IndexPath& /*path*/) { return 158; }
};

// Three columns of 158-point thumbnails at x 10, 178 and 346, each item going into the shortest column so far:
// the platform's waterfall with the clipboard's fixed columns and its own delegate. Laid out on each
// preparation, never for a change of bounds.
class VoruzaDeviceClipboardCollectionViewWaterfallLayout : public ui::CollectionViewWaterfallLayout {
public:
    static std::shared_ptr<VoruzaDeviceClipboardCollectionViewWaterfallLayout> init();

    std::shared_ptr<VoruzaDeviceClipboardCollectionViewWaterfallLayoutDelegate> delegate() const
    {
        return delegate_.lock();
    }
    void setDelegate(std::weak_ptr<VoruzaDeviceClipboardCollectionViewWaterfallLayoutDelegate> delegate)
    {
        delegate_ = std::move(delegate);
        invalidateLayout();
    }
    // Each column's x and the y of its next free place.
    ui::Point col1() const { return columns_[0]; }
    ui::Point col2() const { return columns_[1]; }
    ui::Point col3() const { return columns_[2]; }
    const std::vector<ui::CollectionViewLayoutAttributesPtr>& layoutAttributes() const { return layoutAttributes_; }

    void initializeColumns();
    void prepareLayout() override;
    ui::Size collectionViewContentSize() const override;
    std::vector<ui::CollectionViewLayoutAttributesPtr>
    layoutAttributesForElementsInRect(const ui::Rect& rect) const override;
    ui::CollectionViewLayoutAttributesPtr layoutAttributesForItemAtIndexPath(const ns::IndexPath& path) const override;
    bool shouldInvalidateLayoutForBoundsChange(const ui::Rect&) const override { return false; }
    long numberOfItems() const;

protected:
    VoruzaDeviceClipboardCollectionViewWaterfallLayout() = default;
    ui::Size sizeForItemAtIndexPath(const ns::IndexPath& path, double columnWidth) override;

private:
    std::weak_ptr<VoruzaDeviceClipboardCollectionViewWaterfallLayoutDelegate> delegate_;
    ui::Point columns_[3];
    std::vector<ui::CollectionViewLayoutAttributesPtr> layoutAttributes_;
};
