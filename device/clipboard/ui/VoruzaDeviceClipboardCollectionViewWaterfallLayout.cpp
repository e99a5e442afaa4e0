/*
 * Places the clipboard's items in three fixed columns on top of the platform's waterfall layout.
 * On each preparation the platform layout places the items, asking back through
 * sizeForItemAtIndexPath, which passes the question on to the delegate. The resulting attributes
 * are kept in one list, and columns_ records how far down each column reaches. The content size,
 * the rectangle query and the single-item lookup read that stored state, so they answer for the
 * last preparation.
 */
#include "device/clipboard/ui/VoruzaDeviceClipboardCollectionViewWaterfallLayout.h"

#include "device/clipboard/ui/VoruzaDeviceClipboardLayoutConstants.h"
#include "device/kit/core/VoruzaDeviceColor.h"

#include <algorithm>
#include <cmath>

using Waterfall = VoruzaDeviceClipboardCollectionViewWaterfallLayout;

std::shared_ptr<Waterfall> Waterfall::init()
{
    auto layout = std::shared_ptr<Waterfall>(new Waterfall());
    layout->setColumnCount(3);
    layout->setColumnWidth(WATERFALL_ITEM_WIDTH);
    layout->setMinimumColumnSpacing(10);
    layout->setMinimumInteritemSpacing(10);
    layout->setSectionInset({WATERFALL_INSET_TOP, WATERFALL_INSET_LEFT, WATERFALL_INSET_BOTTOM, WATERFALL_INSET_RIGHT});
    layout->setItemWidthPolicy(ui::WaterfallItemWidthPolicy::GivenSize);
    layout->initializeColumns();
    return layout;
}

// Must run before the items are gone through in prepareLayout: a column's y only grows there, so
// without this reset a shortened list would keep its old height.
void Waterfall::initializeColumns()
{
    columns_[0] = {WATERFALL_INSET_LEFT, WATERFALL_INSET_TOP};
    columns_[1] = {columns_[0].x + WATERFALL_ITEM_WIDTH + 10, WATERFALL_INSET_TOP};
    columns_[2] = {columns_[1].x + WATERFALL_ITEM_WIDTH + 10, WATERFALL_INSET_TOP};
}

long Waterfall::numberOfItems() const
{
    return clipboardNumberOfItems(collectionView());
}

// Sizes are cut to whole points through float, so 120.7 becomes 120. Without a delegate an item
// keeps the column's width and gets no height.
ui::Size Waterfall::sizeForItemAtIndexPath(const ns::IndexPath& path, double)
{
    auto d = delegate();
    if (!d)
        return {WATERFALL_ITEM_WIDTH, 0};
    const float h = std::floor(float(d->heightForItemAtIndexPath(path)));
    // The width is asked before a column is chosen, always for column 1.
    const float w =
        d->implementsWidthForColumn() ? std::floor(float(d->widthForColumn(1, path))) : float(WATERFALL_ITEM_WIDTH);
    return {double(w), double(h)};
}

void Waterfall::prepareLayout()
{
    ui::CollectionView* view = collectionView();
    if (view) {
        view->setShowsVerticalScrollIndicator(false);
        view->setBackgroundColor(VoruzaDeviceColor::clipboardGridBackground());
        view->setDecelerationRate(ui::ScrollViewDecelerationRateNormal);
    }
    initializeColumns();
    ui::CollectionViewWaterfallLayout::prepareLayout();
    layoutAttributes_.clear();
    if (!view)
        return;
    for (long section = 0; section < view->numberOfSections(); ++section) {
        for (long item = 0; item < view->numberOfItemsInSection(section); ++item) {
            // Asks the platform layout by its qualified name: the override in this class reads
            // layoutAttributes_, which is still being filled.
            auto a = ui::CollectionViewWaterfallLayout::layoutAttributesForItemAtIndexPath({section, item});
            if (!a)
                continue;
            const ui::Rect f = a->frame();
            // An item counts for the column whose x equals its left edge exactly. An item at x 178
            // that ends at y 110 moves the second column's next free place to 120.
            for (auto& column : columns_) {
                if (column.x == f.minX())
                    column.y = std::max(column.y, f.maxY() + 10);
            }
            layoutAttributes_.push_back(std::move(a));
        }
    }
}

ui::Size Waterfall::collectionViewContentSize() const
{
    ui::CollectionView* view = collectionView();
    // The lowest column sets the height, with the gap of 10 under its last item included; with no
    // items that is the top inset, 10.
    const double height = std::max({columns_[0].y, columns_[1].y, columns_[2].y});
    return {view ? view->frame().width() : 0, height};
}

std::vector<ui::CollectionViewLayoutAttributesPtr> Waterfall::layoutAttributesForElementsInRect(const ui::Rect& r) const
{
    std::vector<ui::CollectionViewLayoutAttributesPtr> found;
    for (const auto& a : layoutAttributes_) {
        const ui::Rect f = a->frame();
        // Strict comparisons: an item that merely touches the rectangle's edge is left out.
        if (f.minX() < r.maxX() && r.minX() < f.maxX() && f.minY() < r.maxY() && r.minY() < f.maxY())
            found.push_back(a);
    }
    return found;
}

ui::CollectionViewLayoutAttributesPtr Waterfall::layoutAttributesForItemAtIndexPath(const ns::IndexPath& path) const
{
    if (path.item < 0 || path.item >= long(layoutAttributes_.size()))
        return nullptr;
    return layoutAttributes_[std::size_t(path.item)];
}
