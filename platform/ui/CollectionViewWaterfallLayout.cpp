#include "platform/ui/CollectionViewWaterfallLayout.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

bool overlaps(const Rect& a, const Rect& b)
{
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() <= b.maxY() && b.minY() <= a.maxY();
}

} // namespace

long CollectionViewDelegateWaterfallLayout::collectionViewLayoutColumnCountForSection(
    CollectionView&, CollectionViewWaterfallLayout& layout, long)
{
    return layout.columnCount();
}

double CollectionViewDelegateWaterfallLayout::collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
    CollectionView&, CollectionViewWaterfallLayout& layout, long)
{
    return layout.minimumInteritemSpacing();
}

double CollectionViewDelegateWaterfallLayout::collectionViewLayoutMinimumColumnSpacingForSectionAtIndex(
    CollectionView&, CollectionViewWaterfallLayout& layout, long)
{
    return layout.minimumColumnSpacing();
}

EdgeInsets CollectionViewDelegateWaterfallLayout::collectionViewLayoutInsetForSectionAtIndex(
    CollectionView&, CollectionViewWaterfallLayout& layout, long)
{
    return layout.sectionInset();
}

EdgeInsets CollectionViewDelegateWaterfallLayout::collectionViewLayoutInsetForHeaderInSection(
    CollectionView&, CollectionViewWaterfallLayout& layout, long)
{
    return layout.headerInset();
}

double CollectionViewDelegateWaterfallLayout::collectionViewLayoutHeightForHeaderInSection(
    CollectionView&, CollectionViewWaterfallLayout& layout, long)
{
    return layout.headerHeight();
}

WaterfallItemWidthPolicy CollectionViewDelegateWaterfallLayout::collectionViewLayoutItemWidthPolicyForSectionAtIndex(
    CollectionView&, CollectionViewWaterfallLayout& layout, long)
{
    return layout.itemWidthPolicy();
}

std::shared_ptr<CollectionViewWaterfallLayout> CollectionViewWaterfallLayout::create()
{
    return std::shared_ptr<CollectionViewWaterfallLayout>(new CollectionViewWaterfallLayout());
}

CollectionViewWaterfallLayout::SectionValues CollectionViewWaterfallLayout::valuesFor(long section) const
{
    SectionValues values{columnCount_,  interitemSpacing_, columnSpacing_, headerHeight_,
                         sectionInset_, headerInset_,      policy_};
    CollectionView* view = collectionView();
    auto delegate =
        view ? std::dynamic_pointer_cast<CollectionViewDelegateWaterfallLayout>(view->collectionDelegate()) : nullptr;
    if (!delegate)
        return values;
    auto& self = const_cast<CollectionViewWaterfallLayout&>(*this);
    values.columns = delegate->collectionViewLayoutColumnCountForSection(*view, self, section);
    values.interitem = delegate->collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(*view, self, section);
    values.columnSpacing = delegate->collectionViewLayoutMinimumColumnSpacingForSectionAtIndex(*view, self, section);
    values.inset = delegate->collectionViewLayoutInsetForSectionAtIndex(*view, self, section);
    values.headerInset = delegate->collectionViewLayoutInsetForHeaderInSection(*view, self, section);
    values.headerHeight = delegate->collectionViewLayoutHeightForHeaderInSection(*view, self, section);
    values.policy = delegate->collectionViewLayoutItemWidthPolicyForSectionAtIndex(*view, self, section);
    values.columns = std::max(1L, values.columns);
    return values;
}

double CollectionViewWaterfallLayout::columnWidth(const SectionValues& values, double width) const
{
    if (fixedColumnWidth_)
        return *fixedColumnWidth_;
    const double usable = width - values.inset.left - values.inset.right;
    return std::floor((usable - double(values.columns - 1) * values.columnSpacing) / double(values.columns));
}

double CollectionViewWaterfallLayout::itemWidthInSectionAtIndex(long section) const
{
    CollectionView* view = collectionView();
    return view ? columnWidth(valuesFor(section), view->bounds().width()) : 0;
}

void CollectionViewWaterfallLayout::prepareLayout()
{
    items_.clear();
    headers_.clear();
    contentSize_ = {};
    CollectionView* view = collectionView();
    if (!view)
        return;
    const double width = view->bounds().width();
    preparedWidth_ = width;
    double top = 0;
    for (long section = 0; section < view->numberOfSections(); ++section) {
        const SectionValues values = valuesFor(section);
        // The header, then the items under it.
        top += values.headerInset.top;
        headers_.push_back({values.headerInset.left, top, width - values.headerInset.left - values.headerInset.right,
                            values.headerHeight});
        top += values.headerHeight + values.headerInset.bottom;
        top += values.inset.top;

        const double itemWidth = columnWidth(values, width);
        std::vector<double> columns(std::size_t(values.columns), top);
        const long count = view->numberOfItemsInSection(section);
        std::vector<Rect> placed;
        placed.reserve(std::size_t(count));
        for (long item = 0; item < count; ++item) {
            const auto path = ns::IndexPath::indexPathForItem(item, section);
            const Size given = sizeForItemAtIndexPath(path, itemWidth);
            const std::size_t column = std::size_t(std::min_element(columns.begin(), columns.end()) - columns.begin());
            Size size = given;
            if (values.policy == WaterfallItemWidthPolicy::ColumnWidth)
                size = {itemWidth, given.width > 0 ? std::floor(given.height * itemWidth / given.width) : 0};
            placed.push_back({values.inset.left + (itemWidth + values.columnSpacing) * double(column), columns[column],
                              size.width, size.height});
            columns[column] += size.height + values.interitem;
        }
        const double longest = *std::max_element(columns.begin(), columns.end());
        top = (count > 0 ? longest - values.interitem : longest) + values.inset.bottom;
        items_.push_back(std::move(placed));
    }
    contentSize_ = {width, top};
}

Size CollectionViewWaterfallLayout::sizeForItemAtIndexPath(const ns::IndexPath& path, double columnWidth)
{
    CollectionView* view = collectionView();
    auto delegate =
        view ? std::dynamic_pointer_cast<CollectionViewDelegateWaterfallLayout>(view->collectionDelegate()) : nullptr;
    return delegate ? delegate->collectionViewLayoutSizeForItemAtIndexPath(*view, *this, path)
                    : Size{columnWidth, columnWidth};
}

std::vector<CollectionViewLayoutAttributesPtr>
CollectionViewWaterfallLayout::layoutAttributesForElementsInRect(const Rect& rect) const
{
    std::vector<CollectionViewLayoutAttributesPtr> found;
    for (std::size_t section = 0; section < headers_.size(); ++section)
        if (overlaps(headers_[section], rect))
            found.push_back(
                layoutAttributesForSupplementaryViewOfKind(CollectionElementKindSectionHeader, {long(section), 0}));
    for (std::size_t section = 0; section < items_.size(); ++section)
        for (std::size_t item = 0; item < items_[section].size(); ++item)
            if (overlaps(items_[section][item], rect))
                found.push_back(layoutAttributesForItemAtIndexPath({long(section), long(item)}));
    return found;
}

CollectionViewLayoutAttributesPtr
CollectionViewWaterfallLayout::layoutAttributesForItemAtIndexPath(const ns::IndexPath& path) const
{
    const long section = path.section, item = path.item;
    if (section < 0 || section >= long(items_.size()) || item < 0 || item >= long(items_[std::size_t(section)].size()))
        return nullptr;
    auto attributes = CollectionViewLayoutAttributes::layoutAttributesForCellWithIndexPath(path);
    attributes->setFrame(items_[std::size_t(section)][std::size_t(item)]);
    return attributes;
}

CollectionViewLayoutAttributesPtr
CollectionViewWaterfallLayout::layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
                                                                          const ns::IndexPath& path) const
{
    if (kind != CollectionElementKindSectionHeader || path.section < 0 || path.section >= long(headers_.size()))
        return nullptr;
    auto attributes = CollectionViewLayoutAttributes::layoutAttributesForSupplementaryViewOfKind(
        CollectionElementKindSectionHeader, ns::IndexPath::indexPathForItem(0, path.section));
    attributes->setFrame(headers_[std::size_t(path.section)]);
    return attributes;
}

bool CollectionViewWaterfallLayout::shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) const
{
    return newBounds.width() != preparedWidth_;
}

} // namespace ui
