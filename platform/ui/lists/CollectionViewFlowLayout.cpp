/*
 * Lays a collection view's items out in lines, section by section, and answers queries from the
 * result. prepareLayout does all the measuring: it gathers each section's values and item sizes,
 * hands them to layOutLines, and stores finished attributes and the content size. The query
 * methods only read that stored state, so they answer for the last prepareLayout and find nothing
 * before it. Both scroll directions share one calculation in across and along coordinates, which
 * become x and y only when a frame is made.
 */
#include "platform/ui/lists/CollectionViewFlowLayout.h"

#include <algorithm>

namespace ui {

namespace {

// The comparisons are strict, so rectangles that merely share an edge don't count: a frame ending
// at y 100 is left out of a query that starts at y 100.
bool overlaps(const Rect& a, const Rect& b)
{
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

} // namespace

std::shared_ptr<CollectionViewFlowLayout> CollectionViewFlowLayout::create()
{
    // The constructor is protected and std::make_shared cannot reach it, hence the plain new.
    return std::shared_ptr<CollectionViewFlowLayout>(new CollectionViewFlowLayout());
}

namespace {

// A section's items in lines across the room: as many a line as fit with the least spacing (always at least one),
// spread to fill it, a lone item centred; the items' places into `section`, and where along the last line ends.
double layOutLines(const std::vector<Size>& sizes, long s, double room, double before, double along,
                   double interSpacing, double lineSpacing, bool vertical,
                   std::vector<CollectionViewLayoutAttributesPtr>& section)
{
    // Across is the direction a line fills, along the one in which lines stack. These three
    // helpers hold the function's only tests of `vertical`; the rest works for both directions.
    auto acrossOf = [&](Size size) { return vertical ? size.width : size.height; };
    auto alongOf = [&](Size size) { return vertical ? size.height : size.width; };
    auto rect = [&](double a, double b, double acrossSize, double alongSize) {
        return vertical ? Rect(a, b, acrossSize, alongSize) : Rect(b, a, alongSize, acrossSize);
    };
    const long count = long(sizes.size());
    long first = 0;
    while (first < count) {
        // As many as fit with the least spacing; always at least one.
        long last = first;
        double used = acrossOf(sizes[first]);
        // An item joins if one spacing plus its size still fits. With a room of 350, items of 100
        // and a spacing of 10, the line grows 100, 210, 320 and stops, as 430 is too much. The
        // 1e-9 absorbs rounding, so sizes got by dividing the room still fill the line they were
        // computed for.
        while (last + 1 < count && used + interSpacing + acrossOf(sizes[last + 1]) <= room + 1e-9) {
            ++last;
            used += interSpacing + acrossOf(sizes[last]);
        }
        const long n = last - first + 1;
        double itemsAcross = 0, lineAlong = 0;
        for (long i = first; i <= last; ++i) {
            itemsAcross += acrossOf(sizes[i]);
            lineAlong = std::max(lineAlong, alongOf(sizes[i]));
        }
        // The leftover room is shared out between the items, so the first and last touch the ends:
        // 350 less three items of 100 leaves two gaps of 25. A shorter last line is spread the
        // same way.
        const double gap = n > 1 ? (room - itemsAcross) / double(n - 1) : 0;
        // A lone item larger than the room has a negative leftover and sticks out equally on both
        // sides.
        double a = n > 1 ? before : before + (room - itemsAcross) / 2;
        for (long i = first; i <= last; ++i) {
            auto attributes = CollectionViewLayoutAttributes::layoutAttributesForCellWithIndexPath({s, i});
            // The line is as long as its longest item and the others sit in its middle: one of 40
            // in a line of 100 starts 30 in.
            attributes->setFrame(
                rect(a, along + (lineAlong - alongOf(sizes[i])) / 2, acrossOf(sizes[i]), alongOf(sizes[i])));
            section[std::size_t(i)] = attributes;
            a += acrossOf(sizes[i]) + gap;
        }
        along += lineAlong;
        first = last + 1;
        // Spacing goes between lines only, so the caller can add the end inset directly. An empty
        // section never enters the loop and gets `along` back unchanged.
        if (first < count) {
            along += lineSpacing;
        }
    }
    return along;
}

} // namespace

void CollectionViewFlowLayout::prepareLayout()
{
    // Cleared before the view is tested, so a layout without a view keeps no attributes from an
    // earlier pass.
    items_.clear();
    supplementary_.clear();
    CollectionView* view = collectionView();
    if (!view) {
        contentSize_ = {};
        return;
    }
    // Null both without a delegate and with one that doesn't implement the flow interface; the
    // layout's own fields then supply every value.
    auto flowDelegate = std::dynamic_pointer_cast<CollectionViewDelegateFlowLayout>(view->collectionDelegate());
    const bool vertical = direction_ == CollectionViewScrollDirection::Vertical;
    const Size bounds = view->bounds().size;
    // Kept for shouldInvalidateLayoutForBoundsChange to compare new bounds with.
    preparedFor_ = bounds;
    const EdgeInsets viewInset = view->contentInset();
    // Across: the extent lines fill; along: the direction the content grows in.
    const double across =
        vertical ? bounds.width - viewInset.left - viewInset.right : bounds.height - viewInset.top - viewInset.bottom;
    auto alongOf = [&](Size s) { return vertical ? s.height : s.width; };
    auto rect = [&](double a, double b, double acrossSize, double alongSize) {
        return vertical ? Rect(a, b, acrossSize, alongSize) : Rect(b, a, alongSize, acrossSize);
    };

    // The running position in the scroll direction, carried through header, start inset, lines,
    // end inset and footer, and on into the next section.
    double along = 0;
    for (long s = 0; s < view->numberOfSections(); ++s) {
        CollectionViewLayout& self = *this;
        const EdgeInsets inset =
            flowDelegate
                ? flowDelegate->collectionViewLayoutInsetForSectionAtIndex(*view, self, s).value_or(sectionInset_)
                : sectionInset_;
        const double lineSpacing =
            flowDelegate ? flowDelegate->collectionViewLayoutMinimumLineSpacingForSectionAtIndex(*view, self, s)
                               .value_or(lineSpacing_)
                         : lineSpacing_;
        const double interSpacing =
            flowDelegate ? flowDelegate->collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(*view, self, s)
                               .value_or(interitemSpacing_)
                         : interitemSpacing_;
        const Size header = flowDelegate
                                ? flowDelegate->collectionViewLayoutReferenceSizeForHeaderInSection(*view, self, s)
                                      .value_or(headerSize_)
                                : headerSize_;
        const Size footer = flowDelegate
                                ? flowDelegate->collectionViewLayoutReferenceSizeForFooterInSection(*view, self, s)
                                      .value_or(footerSize_)
                                : footerSize_;
        const double before = vertical ? inset.left : inset.top;
        const double after = vertical ? inset.right : inset.bottom;
        const double start = vertical ? inset.top : inset.left;
        const double end = vertical ? inset.bottom : inset.right;

        // A header with no extent gets no attributes, so a query for it returns null. One that has
        // some spans the whole of `across`; the section inset doesn't narrow it.
        if (alongOf(header) > 0) {
            auto a = CollectionViewLayoutAttributes::layoutAttributesForSupplementaryViewOfKind(
                CollectionElementKindSectionHeader, {s, 0});
            a->setFrame(rect(0, along, across, alongOf(header)));
            supplementary_.push_back(a);
            along += alongOf(header);
        }
        along += start;
        const long count = view->numberOfItemsInSection(s);
        // All sizes are collected first, because layOutLines must look ahead to find where a line
        // breaks.
        std::vector<Size> sizes;
        for (long i = 0; i < count; ++i) {
            sizes.push_back(
                flowDelegate
                    ? flowDelegate->collectionViewLayoutSizeForItemAtIndexPath(*view, self, {s, i}).value_or(itemSize_)
                    : itemSize_);
        }
        // Sized up front since layOutLines writes by item index. It fills every slot, which lets
        // the queries use the pointers without a null test.
        std::vector<CollectionViewLayoutAttributesPtr> section(static_cast<std::size_t>(count));
        const double room = across - before - after;
        along = layOutLines(sizes, s, room, before, along, interSpacing, lineSpacing, vertical, section);
        along += end;
        if (alongOf(footer) > 0) {
            auto a = CollectionViewLayoutAttributes::layoutAttributesForSupplementaryViewOfKind(
                CollectionElementKindSectionFooter, {s, 0});
            a->setFrame(rect(0, along, across, alongOf(footer)));
            supplementary_.push_back(a);
            along += alongOf(footer);
        }
        // Pushed even when empty, so that an index in items_ stays the section number.
        items_.push_back(std::move(section));
    }
    contentSize_ = vertical ? Size{across, along} : Size{along, across};
}

std::vector<CollectionViewLayoutAttributesPtr>
CollectionViewFlowLayout::layoutAttributesForElementsInRect(const Rect& r) const
{
    // Items come first, by section and item, then the headers and footers. The stored attributes
    // themselves are handed out, so a change a caller makes to one shows in later queries until
    // the next prepareLayout.
    std::vector<CollectionViewLayoutAttributesPtr> found;
    for (const auto& section : items_) {
        for (const auto& a : section) {
            if (overlaps(a->frame(), r)) {
                found.push_back(a);
            }
        }
    }
    for (const auto& a : supplementary_) {
        if (overlaps(a->frame(), r)) {
            found.push_back(a);
        }
    }
    return found;
}

CollectionViewLayoutAttributesPtr
CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(const ns::IndexPath& path) const
{
    // The section is checked before it is used to index items_ for the item check; the order
    // matters.
    if (path.section < 0 || path.section >= long(items_.size()) || path.item < 0 ||
        path.item >= long(items_[std::size_t(path.section)].size())) {
        return nullptr;
    }
    return items_[std::size_t(path.section)][std::size_t(path.item)];
}

CollectionViewLayoutAttributesPtr
CollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
                                                                     const ns::IndexPath& path) const
{
    for (const auto& a : supplementary_) {
        // Only the section of the path is compared; its item is ignored.
        if (a->representedElementKind() == kind && a->indexPath().section == path.section) {
            return a;
        }
    }
    return nullptr;
}

bool CollectionViewFlowLayout::shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) const
{
    // Only the extent that lines fill decides where they break. A moved origin, or a change of
    // size along the scroll direction, leaves the prepared frames valid.
    return direction_ == CollectionViewScrollDirection::Vertical ? newBounds.width() != preparedFor_.width
                                                                 : newBounds.height() != preparedFor_.height;
}

} // namespace ui
