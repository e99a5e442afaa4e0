/*
 * Declares a layout that arranges items in lines, and the delegate interface that can override its
 * settings per section or per item. The setters store a default and invalidate the layout;
 * prepareLayout then combines the defaults with the delegate's answers and fills the cached
 * attributes. The const queries read that cache, so prepareLayout has to run before they give
 * current results.
 */
#pragma once

#include "platform/ui/lists/CollectionView.h"

#include <optional>
#include <vector>

namespace ui {

// What the flow layout asks its collection view's delegate; nothing means the layout's own value.
class CollectionViewDelegateFlowLayout : public CollectionViewDelegate {
public:
    // Asked for every item in each prepareLayout, whether or not it is on screen, so a slow answer
    // is paid for many times over.
    virtual std::optional<Size> collectionViewLayoutSizeForItemAtIndexPath(CollectionView&, CollectionViewLayout&,
                                                                           const ns::IndexPath&)
    {
        return std::nullopt;
    }
    // This and the other section hooks are asked once per section in each pass.
    virtual std::optional<EdgeInsets> collectionViewLayoutInsetForSectionAtIndex(CollectionView&, CollectionViewLayout&,
                                                                                 long /*section*/)
    {
        return std::nullopt;
    }
    virtual std::optional<double>
    collectionViewLayoutMinimumLineSpacingForSectionAtIndex(CollectionView&, CollectionViewLayout&, long /*section*/)
    {
        return std::nullopt;
    }
    virtual std::optional<double> collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(CollectionView&,
                                                                                               CollectionViewLayout&,
                                                                                               long /*section*/)
    {
        return std::nullopt;
    }
    // Only the extent along the scroll direction is used: the height when vertical, the width when
    // horizontal. An answer of zero there leaves the header out, while nullopt falls back to
    // headerReferenceSize.
    virtual std::optional<Size>
    collectionViewLayoutReferenceSizeForHeaderInSection(CollectionView&, CollectionViewLayout&, long /*section*/)
    {
        return std::nullopt;
    }
    virtual std::optional<Size>
    collectionViewLayoutReferenceSizeForFooterInSection(CollectionView&, CollectionViewLayout&, long /*section*/)
    {
        return std::nullopt;
    }
};

enum class CollectionViewScrollDirection { Vertical = 0, Horizontal = 1 };

// Items in lines across the scrolling direction, section after section, each with its header and footer.
// A line takes as many items as fit with the minimum spacing between them; the spacing then grows so the
// line fills the width, and a line of one item has it centred. Items are centred across their line.
class CollectionViewFlowLayout : public CollectionViewLayout {
public:
    static std::shared_ptr<CollectionViewFlowLayout> create();

    CollectionViewScrollDirection scrollDirection() const { return direction_; }
    // Like the other setters, goes through set, so a changed value can't be left without a new
    // layout pass being asked for.
    void setScrollDirection(CollectionViewScrollDirection d) { set(direction_, d); }
    Size itemSize() const { return itemSize_; }
    void setItemSize(Size size) { set(itemSize_, size); }
    double minimumLineSpacing() const { return lineSpacing_; }
    void setMinimumLineSpacing(double spacing) { set(lineSpacing_, spacing); }
    double minimumInteritemSpacing() const { return interitemSpacing_; }
    void setMinimumInteritemSpacing(double spacing) { set(interitemSpacing_, spacing); }
    EdgeInsets sectionInset() const { return sectionInset_; }
    void setSectionInset(EdgeInsets inset) { set(sectionInset_, inset); }
    Size headerReferenceSize() const { return headerSize_; }
    void setHeaderReferenceSize(Size size) { set(headerSize_, size); }
    Size footerReferenceSize() const { return footerSize_; }
    void setFooterReferenceSize(Size size) { set(footerSize_, size); }

    void prepareLayout() override;
    Size collectionViewContentSize() const override { return contentSize_; }
    std::vector<CollectionViewLayoutAttributesPtr> layoutAttributesForElementsInRect(const Rect& rect) const override;
    CollectionViewLayoutAttributesPtr layoutAttributesForItemAtIndexPath(const ns::IndexPath& path) const override;
    CollectionViewLayoutAttributesPtr
    layoutAttributesForSupplementaryViewOfKind(const std::string& kind, const ns::IndexPath& path) const override;
    bool shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) const override;

protected:
    // Protected rather than private, so subclasses can be built while other code goes through
    // create.
    CollectionViewFlowLayout() = default;

private:
    // Invalidates even when the value is the same as before; setting several properties in a row
    // invalidates once for each.
    template <class T> void set(T& field, const T& value)
    {
        field = value;
        invalidateLayout();
    }

    CollectionViewScrollDirection direction_ = CollectionViewScrollDirection::Vertical;
    // From here to footerSize_ are the fallbacks for whatever the delegate leaves open.
    Size itemSize_{50, 50};
    double lineSpacing_ = 10;
    double interitemSpacing_ = 10;
    EdgeInsets sectionInset_;
    Size headerSize_;
    Size footerSize_;

    // From here down is the result of prepareLayout, rebuilt in each pass and not to be changed
    // elsewhere.
    Size contentSize_;
    // The view's bounds size at the last pass, without the content inset taken off.
    Size preparedFor_;
    // Indexed by section, then item, with an entry for empty sections too.
    std::vector<std::vector<CollectionViewLayoutAttributesPtr>> items_;
    // Headers and footers in section order, holding only those with an extent above zero, so an
    // index here is not a section number.
    std::vector<CollectionViewLayoutAttributesPtr> supplementary_;
};

} // namespace ui
