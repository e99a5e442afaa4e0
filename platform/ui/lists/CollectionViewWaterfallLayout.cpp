/*
 * Stacks each section's items in columns, putting every next item under the column that is
 * shortest so far. prepareLayout resolves the settings through valuesFor, then walks header, items
 * and footer of each section while `top` carries the position downwards. It stores plain
 * rectangles: all item frames in one flat list, with sectionStarts_ marking where each section
 * begins. The queries look into these lists and build attributes only for what is asked, so they
 * reflect the last prepareLayout.
 */
#include "platform/ui/lists/CollectionViewWaterfallLayout.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace ui {

namespace {

// Strict across but inclusive down: neighbours that share a side edge don't count, while a frame
// that touches the rectangle's top or bottom does. A header of zero height at the very edge is
// therefore still found.
bool waterfallOverlaps(const Rect& a, const Rect& b)
{
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() <= b.maxY() && b.minY() <= a.maxY();
}

// Makes a new object for each call, so callers may change what they get without touching the
// stored frames.
CollectionViewLayoutAttributesPtr itemAttributes(const ns::IndexPath& path, const Rect& frame)
{
    auto attributes = CollectionViewLayoutAttributes::layoutAttributesForCellWithIndexPath(path);
    attributes->setFrame(frame);
    return attributes;
}

} // namespace

// This and the defaults below answer with the layout's own property, so a delegate overrides only
// what it wants to vary. valuesFor can then take every answer as final, with no notion of an unset
// value.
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

double CollectionViewDelegateWaterfallLayout::collectionViewLayoutHeightForFooterInSection(
    CollectionView&, CollectionViewWaterfallLayout& layout, long)
{
    return layout.footerHeight();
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

namespace {

// Returns a raw pointer that is good only as long as `held` lives, so the caller must keep both
// together. It is null when there is no delegate or when the delegate doesn't implement the
// waterfall interface.
CollectionViewDelegateWaterfallLayout* waterfallDelegateOf(CollectionView& view,
                                                           std::shared_ptr<CollectionViewDelegate>& held)
{
    held = view.collectionDelegate();
    return dynamic_cast<CollectionViewDelegateWaterfallLayout*>(held.get());
}

} // namespace

CollectionViewWaterfallLayout::SectionValues
CollectionViewWaterfallLayout::valuesFor(CollectionView& view, CollectionViewDelegateWaterfallLayout* delegate,
                                         long section) const
{
    // The initializer is positional, so its order must follow the members of SectionValues.
    SectionValues values{columnCount_,  interitemSpacing_, columnSpacing_, headerHeight_,
                         footerHeight_, sectionInset_,     headerInset_,   policy_};
    if (!delegate)
        return values;
    // The delegate's hooks take the layout as non-const, though this method is const so that
    // itemWidthInSectionAtIndex can use it.
    auto& self = const_cast<CollectionViewWaterfallLayout&>(*this);
    values.columns = delegate->collectionViewLayoutColumnCountForSection(view, self, section);
    values.interitem = delegate->collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(view, self, section);
    values.columnSpacing = delegate->collectionViewLayoutMinimumColumnSpacingForSectionAtIndex(view, self, section);
    values.inset = delegate->collectionViewLayoutInsetForSectionAtIndex(view, self, section);
    values.headerInset = delegate->collectionViewLayoutInsetForHeaderInSection(view, self, section);
    values.headerHeight = delegate->collectionViewLayoutHeightForHeaderInSection(view, self, section);
    values.footerHeight = delegate->collectionViewLayoutHeightForFooterInSection(view, self, section);
    values.policy = delegate->collectionViewLayoutItemWidthPolicyForSectionAtIndex(view, self, section);
    // A zero or negative answer from the delegate becomes 1: columnWidth divides by the count and
    // prepareLayout reads the first column without a test.
    values.columns = std::max(1L, values.columns);
    return values;
}

// Shares out what insets and column gaps leave. A width of 320 with insets of 10, three columns
// and a spacing of 10 gives (300 - 20) / 3, floored to 93; the odd point stays free at the right.
// A fixed width overrides all this and ignores the view's width.
double CollectionViewWaterfallLayout::columnWidth(const SectionValues& values, double width) const
{
    if (fixedColumnWidth_)
        return *fixedColumnWidth_;
    const double usable = width - values.inset.left - values.inset.right;
    return std::floor((usable - double(values.columns - 1) * values.columnSpacing) / double(values.columns));
}

// Asks the delegate afresh and uses the view's present width, so it works before prepareLayout and
// may differ from the frames stored by an earlier pass.
double CollectionViewWaterfallLayout::itemWidthInSectionAtIndex(long section) const
{
    CollectionView* view = collectionView();
    if (!view)
        return 0;
    std::shared_ptr<CollectionViewDelegate> held;
    return columnWidth(valuesFor(*view, waterfallDelegateOf(*view, held), section), view->bounds().width());
}

void CollectionViewWaterfallLayout::prepareLayout()
{
    // Everything is emptied before the view is tested, so without a view the queries find nothing
    // and the content size is reset.
    frames_.clear();
    sectionStarts_.clear();
    headers_.clear();
    footers_.clear();
    contentSize_ = {};
    CollectionView* view = collectionView();
    if (!view)
        return;
    // The delegate once for the pass: it answers every item.
    std::shared_ptr<CollectionViewDelegate> held;
    CollectionViewDelegateWaterfallLayout* delegate = waterfallDelegateOf(*view, held);
    // Lets sizeForItemAtIndexPath reuse this pointer during the pass instead of looking the
    // delegate up for each item.
    passDelegate_ = delegate;
    // A layout of this very class asks the delegate straight: the hook is for subclasses that answer sizes.
    const bool asksDelegate = delegate && typeid(*this) == typeid(CollectionViewWaterfallLayout);
    const double width = view->bounds().width();
    preparedWidth_ = width;
    const long sections = view->numberOfSections();
    // Counted first so that frames_ gets its full size at once. The loop below asks for the counts
    // again and relies on the same answers.
    long total = 0;
    for (long section = 0; section < sections; ++section)
        total += view->numberOfItemsInSection(section);
    // Written through a pointer of our own: the delegate's calls could reach the list, so its end would be
    // read and written back around each of them.
    frames_.resize(std::size_t(total));
    Rect* const frames = frames_.data();
    // Runs on across sections, as the next free place in the flat list.
    std::size_t placed = 0;
    sectionStarts_.reserve(std::size_t(sections));
    headers_.reserve(std::size_t(sections));
    footers_.reserve(std::size_t(sections));
    double top = 0;
    for (long section = 0; section < sections; ++section) {
        const SectionValues values = valuesFor(*view, delegate, section);
        // The header, then the items under it.
        top += values.headerInset.top;
        // Stored even at zero height, so the index in headers_ stays the section number. The
        // header inset narrows it; the section inset doesn't.
        headers_.push_back({values.headerInset.left, top, width - values.headerInset.left - values.headerInset.right,
                            values.headerHeight});
        top += values.headerHeight + values.headerInset.bottom;
        top += values.inset.top;

        const double itemWidth = columnWidth(values, width);
        const double step = itemWidth + values.columnSpacing;
        // Each entry is where the next item of that column would start; all columns begin level
        // under the header. Being a member, heights_ can reuse its storage from section to
        // section, and `first` is fetched again after each assign because that may move it.
        heights_.assign(std::size_t(values.columns), top);
        double* const first = heights_.data();
        const long columns = values.columns;
        double longest = top;
        const long count = view->numberOfItemsInSection(section);
        const std::size_t start = placed;
        // An empty section records the same start as the one after it, which the queries read as a
        // length of zero.
        sectionStarts_.push_back(start);
        for (long item = 0; item < count; ++item) {
            const Size given = asksDelegate
                                   ? delegate->collectionViewLayoutSizeForItemAtIndexPath(*view, *this, {section, item})
                                   : sizeForItemAtIndexPath({section, item}, itemWidth);
            Size size = given;
            // Keeps the proportions while forcing the width: a given 200 by 300 in a column of 145
            // becomes 145 by 217, floored from 217.5. A given width of zero would divide by zero,
            // so the height becomes 0 instead. Under another policy the given size stands.
            if (values.policy == WaterfallItemWidthPolicy::ColumnWidth)
                size = {itemWidth, given.width > 0 ? std::floor(given.height * itemWidth / given.width) : 0};
            // The shortest column, the leftmost of equal ones. A scan without jumps: for the few columns of a
            // screen it was faster than a heap of them, whose every pick is a jump the processor cannot foresee.
            long column = 0;
            double bottom = first[0];
            for (long c = 1; c < columns; ++c) {
                // The strict comparison keeps the earlier column on a tie, which fills a fresh
                // section from left to right.
                const bool shorter = first[c] < bottom;
                bottom = shorter ? first[c] : bottom;
                column = shorter ? c : column;
            }
            frames[placed++] = {values.inset.left + step * double(column), bottom, size.width, size.height};
            // The spacing is added after each item. With two columns, a spacing of 10 and heights
            // 100, 50 and 80, the first two items leave the columns at 110 and 60; the third goes
            // to the second column at 60 and leaves it at 150.
            first[column] = bottom + size.height + values.interitem;
            longest = std::max(longest, first[column]);
        }
        // Takes off the spacing that follows the last item of the longest column, 150 becoming 140
        // in the example above. An empty section added none, so nothing is removed.
        top = (count > 0 ? longest - values.interitem : longest) + values.inset.bottom;
        // One entry per section here too, even without a footer. A negative height counts as zero,
        // so `top` can't move back up.
        footers_.push_back({0, top, width, std::max(0.0, values.footerHeight)});
        top += footers_.back().height();
    }
    contentSize_ = {width, top};
    // `held` lets go of the delegate on return, so the pointer must not outlive this pass.
    passDelegate_ = nullptr;
}

// Gives a square of the column's width when there is no view or no waterfall delegate; otherwise
// the delegate decides and columnWidth goes unused. Outside a pass passDelegate_ is null, and the
// delegate is looked up and held for this call alone.
Size CollectionViewWaterfallLayout::sizeForItemAtIndexPath(const ns::IndexPath& path, double columnWidth)
{
    CollectionView* view = collectionView();
    if (!view)
        return {columnWidth, columnWidth};
    std::shared_ptr<CollectionViewDelegate> held;
    auto* delegate = passDelegate_ ? passDelegate_ : waterfallDelegateOf(*view, held);
    return delegate ? delegate->collectionViewLayoutSizeForItemAtIndexPath(*view, *this, path)
                    : Size{columnWidth, columnWidth};
}

std::vector<CollectionViewLayoutAttributesPtr>
CollectionViewWaterfallLayout::layoutAttributesForElementsInRect(const Rect& rect) const
{
    // Counts the matches first so that the result is allocated once. The tests here have to stay
    // the same as those in the loops that fill it.
    std::size_t shown = 0;
    for (const Rect& header : headers_)
        shown += waterfallOverlaps(header, rect);
    for (const Rect& footer : footers_)
        shown += footer.height() > 0 && waterfallOverlaps(footer, rect);
    for (const Rect& frame : frames_)
        shown += waterfallOverlaps(frame, rect);
    std::vector<CollectionViewLayoutAttributesPtr> found;
    found.reserve(shown);
    for (std::size_t section = 0; section < headers_.size(); ++section)
        if (waterfallOverlaps(headers_[section], rect))
            found.push_back(
                layoutAttributesForSupplementaryViewOfKind(CollectionElementKindSectionHeader, {long(section), 0}));
    // Footers without height are skipped, as the supplementary query would return null for them
    // and a null would end up in the result.
    for (std::size_t section = 0; section < footers_.size(); ++section)
        if (footers_[section].height() > 0 && waterfallOverlaps(footers_[section], rect))
            found.push_back(
                layoutAttributesForSupplementaryViewOfKind(CollectionElementKindSectionFooter, {long(section), 0}));
    for (std::size_t section = 0; section < sectionStarts_.size(); ++section) {
        // A section ends where the next one starts, and the last ends with the list. The item
        // number is the distance from the section's start.
        const std::size_t end = section + 1 < sectionStarts_.size() ? sectionStarts_[section + 1] : frames_.size();
        for (std::size_t at = sectionStarts_[section]; at < end; ++at)
            if (waterfallOverlaps(frames_[at], rect))
                found.push_back(itemAttributes({long(section), long(at - sectionStarts_[section])}, frames_[at]));
    }
    return found;
}

CollectionViewLayoutAttributesPtr
CollectionViewWaterfallLayout::layoutAttributesForItemAtIndexPath(const ns::IndexPath& path) const
{
    const long section = path.section, item = path.item;
    if (section < 0 || section >= long(sectionStarts_.size()) || item < 0)
        return nullptr;
    // With starts 0, 3, 3 and five frames, section 1 is empty and item 1 of section 2 is frame 4.
    // The item is checked against its own section's length; otherwise a number too high would
    // return a frame from the next section.
    const std::size_t start = sectionStarts_[std::size_t(section)];
    const std::size_t end =
        std::size_t(section) + 1 < sectionStarts_.size() ? sectionStarts_[std::size_t(section) + 1] : frames_.size();
    if (std::size_t(item) >= end - start)
        return nullptr;
    return itemAttributes(path, frames_[start + std::size_t(item)]);
}

CollectionViewLayoutAttributesPtr
CollectionViewWaterfallLayout::layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
                                                                          const ns::IndexPath& path) const
{
    const bool header = kind == CollectionElementKindSectionHeader;
    const std::vector<Rect>& frames = header ? headers_ : footers_;
    // An unknown kind has picked footers_ above, but it is turned away here before any frame is
    // read.
    if ((!header && kind != CollectionElementKindSectionFooter) || path.section < 0 ||
        path.section >= long(frames.size()))
        return nullptr;
    const Rect& frame = frames[std::size_t(path.section)];
    // A header is returned even at zero height, a footer only if it has some.
    if (!header && frame.height() <= 0)
        return nullptr;
    // The path is rebuilt with item 0, whatever item the caller passed.
    auto attributes = CollectionViewLayoutAttributes::layoutAttributesForSupplementaryViewOfKind(
        kind, ns::IndexPath::indexPathForItem(0, path.section));
    attributes->setFrame(frame);
    return attributes;
}

bool CollectionViewWaterfallLayout::shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) const
{
    // Columns depend on the width alone, so scrolling or a new height keeps the stored frames.
    return newBounds.width() != preparedWidth_;
}

} // namespace ui
