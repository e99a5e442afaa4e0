#pragma once

#include "platform/ui/lists/CollectionView.h"

#include <memory>
#include <optional>
#include <vector>

namespace ui {

class CollectionViewWaterfallLayout;

// How an item's size becomes its frame: 0 takes the column width and keeps the given height-to-width ratio
// (height rounded down), 1 keeps the given width and height.
enum class WaterfallItemWidthPolicy : long { ColumnWidth = 0, GivenSize = 1 };

// What the waterfall layout asks its collection view's delegate, per section; the defaults are the
// layout's own values.
class CollectionViewDelegateWaterfallLayout : public CollectionViewDelegate {
public:
    virtual Size collectionViewLayoutSizeForItemAtIndexPath(CollectionView&, CollectionViewWaterfallLayout&,
                                                            const ns::IndexPath&) = 0;
    virtual long collectionViewLayoutColumnCountForSection(CollectionView&, CollectionViewWaterfallLayout&,
                                                           long section);
    virtual double collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(CollectionView&,
                                                                                CollectionViewWaterfallLayout&,
                                                                                long section);
    virtual double collectionViewLayoutMinimumColumnSpacingForSectionAtIndex(CollectionView&,
                                                                             CollectionViewWaterfallLayout&,
                                                                             long section);
    virtual EdgeInsets collectionViewLayoutInsetForSectionAtIndex(CollectionView&, CollectionViewWaterfallLayout&,
                                                                  long section);
    virtual EdgeInsets collectionViewLayoutInsetForHeaderInSection(CollectionView&, CollectionViewWaterfallLayout&,
                                                                   long section);
    virtual double collectionViewLayoutHeightForHeaderInSection(CollectionView&, CollectionViewWaterfallLayout&,
                                                                long section);
    virtual double collectionViewLayoutHeightForFooterInSection(CollectionView&, CollectionViewWaterfallLayout&,
                                                                long section);
    virtual WaterfallItemWidthPolicy
    collectionViewLayoutItemWidthPolicyForSectionAtIndex(CollectionView&, CollectionViewWaterfallLayout&, long section);
};

// Sections one below the other, each with its header, its own columns and its footer: every item goes into the
// column of its section that is shortest so far (the leftmost of equal ones); the footer spans the width below the
// section's bottom inset. A footer of no height is no element. Vertical scrolling only.
class CollectionViewWaterfallLayout : public CollectionViewLayout {
public:
    static std::shared_ptr<CollectionViewWaterfallLayout> create();

    long columnCount() const { return columnCount_; }
    void setColumnCount(long count) { set(columnCount_, count); }
    double minimumColumnSpacing() const { return columnSpacing_; }
    void setMinimumColumnSpacing(double spacing) { set(columnSpacing_, spacing); }
    double minimumInteritemSpacing() const { return interitemSpacing_; }
    void setMinimumInteritemSpacing(double spacing) { set(interitemSpacing_, spacing); }
    double headerHeight() const { return headerHeight_; }
    void setHeaderHeight(double height) { set(headerHeight_, height); }
    double footerHeight() const { return footerHeight_; }
    void setFooterHeight(double height) { set(footerHeight_, height); }
    EdgeInsets sectionInset() const { return sectionInset_; }
    void setSectionInset(EdgeInsets inset) { set(sectionInset_, inset); }
    EdgeInsets headerInset() const { return headerInset_; }
    void setHeaderInset(EdgeInsets inset) { set(headerInset_, inset); }
    WaterfallItemWidthPolicy itemWidthPolicy() const { return policy_; }
    void setItemWidthPolicy(WaterfallItemWidthPolicy policy) { set(policy_, policy); }

    // The column width of a section at the collection view's present width, or the fixed one.
    double itemWidthInSectionAtIndex(long section) const;
    // A fixed column width in place of the one the collection view's width leaves; none to derive it again.
    std::optional<double> columnWidth() const { return fixedColumnWidth_; }
    void setColumnWidth(std::optional<double> width) { set(fixedColumnWidth_, width); }

    void prepareLayout() override;
    Size collectionViewContentSize() const override { return contentSize_; }
    std::vector<CollectionViewLayoutAttributesPtr> layoutAttributesForElementsInRect(const Rect& rect) const override;
    CollectionViewLayoutAttributesPtr layoutAttributesForItemAtIndexPath(const ns::IndexPath& path) const override;
    CollectionViewLayoutAttributesPtr
    layoutAttributesForSupplementaryViewOfKind(const std::string& kind, const ns::IndexPath& path) const override;
    bool shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) const override;

protected:
    CollectionViewWaterfallLayout() = default;
    // The size an item asks for; by default the collection view's delegate's answer, a square without one.
    // Asked during prepareLayout only.
    virtual Size sizeForItemAtIndexPath(const ns::IndexPath& path, double columnWidth);

private:
    template <class T> void set(T& field, const T& value)
    {
        field = value;
        invalidateLayout();
    }
    struct SectionValues {
        long columns;
        double interitem, columnSpacing, headerHeight, footerHeight;
        EdgeInsets inset, headerInset;
        WaterfallItemWidthPolicy policy;
    };
    SectionValues valuesFor(CollectionView& view, CollectionViewDelegateWaterfallLayout* delegate, long section) const;
    double columnWidth(const SectionValues& values, double width) const;

    long columnCount_ = 2;
    double columnSpacing_ = 10;
    double interitemSpacing_ = 10;
    double headerHeight_ = 0;
    double footerHeight_ = 0;
    EdgeInsets sectionInset_;
    EdgeInsets headerInset_;
    WaterfallItemWidthPolicy policy_ = WaterfallItemWidthPolicy::ColumnWidth;
    std::optional<double> fixedColumnWidth_;

    Size contentSize_;
    double preparedWidth_ = 0;
    // Frames only: attributes are made when asked for, for the few elements a screen shows. Every item's frame
    // sits in one list, section after section; each section's first is at its start. Kept between passes, so
    // that a new pass allocates nothing once the counts settle.
    std::vector<Rect> frames_;
    std::vector<std::size_t> sectionStarts_;
    std::vector<Rect> headers_;
    std::vector<Rect> footers_;
    // The bottom of each column of the section being laid out.
    std::vector<double> heights_;
    // The collection view's delegate while a pass lays out, found once for all its items.
    CollectionViewDelegateWaterfallLayout* passDelegate_ = nullptr;
};

} // namespace ui
