#pragma once

#include "platform/foundation/objects/IndexPath.h"
#include "platform/ui/lists/ListUpdates.h"
#include "platform/ui/lists/ReusePool.h"
#include "platform/ui/lists/ScrollView.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ui {

class CollectionView;
class Nib;

// A view a collection view shows and reuses: a cell or a supplementary view.
class CollectionReusableView : public View {
public:
    static std::shared_ptr<CollectionReusableView> create(const Rect& frame = {});
    const char* className() const override { return "CollectionReusableView"; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }
    // Before a reused view is given out again.
    virtual void prepareForReuse() {}
    // After the collection view has applied the layout's attributes to the view.
    virtual void applyLayoutAttributes(const class CollectionViewLayoutAttributes&) {}

protected:
    friend class View;
    CollectionReusableView() = default;

private:
    std::string reuseIdentifier_;
};

// A cell: a content view over an optional background, with selected and highlighted states.
class CollectionViewCell : public CollectionReusableView {
public:
    static std::shared_ptr<CollectionViewCell> create(const Rect& frame = {});
    const char* className() const override { return "CollectionViewCell"; }
    const std::shared_ptr<View>& contentView() const { return contentView_; }
    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    std::shared_ptr<View> selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(std::shared_ptr<View> view);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    void prepareForReuse() override;
    void layoutSubviews() override;

protected:
    friend class View;
    CollectionViewCell() = default;
    void setUpCell();

private:
    void showSelectedBackground();
    std::shared_ptr<View> contentView_;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> selectedBackgroundView_;
    bool selected_ = false;
    bool highlighted_ = false;
};

extern const char* const CollectionElementKindSectionHeader;
extern const char* const CollectionElementKindSectionFooter;

enum class CollectionElementCategory { Cell = 0, SupplementaryView = 1, DecorationView = 2 };

// Where and how one element shows.
class CollectionViewLayoutAttributes {
public:
    static std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForCellWithIndexPath(const ns::IndexPath&);
    static std::shared_ptr<CollectionViewLayoutAttributes>
    layoutAttributesForSupplementaryViewOfKind(const std::string& kind, const ns::IndexPath&);
    std::shared_ptr<CollectionViewLayoutAttributes> copy() const
    {
        return std::make_shared<CollectionViewLayoutAttributes>(*this);
    }

    const ns::IndexPath& indexPath() const { return indexPath_; }
    void setIndexPath(const ns::IndexPath& path) { indexPath_ = path; }
    CollectionElementCategory representedElementCategory() const { return category_; }
    // Empty for cells.
    const std::string& representedElementKind() const { return kind_; }
    Rect frame() const { return frame_; }
    void setFrame(const Rect& frame) { frame_ = frame; }
    Point center() const { return {frame_.minX() + frame_.width() / 2, frame_.minY() + frame_.height() / 2}; }
    void setCenter(Point c) { frame_.origin = {c.x - frame_.width() / 2, c.y - frame_.height() / 2}; }
    Size size() const { return frame_.size; }
    void setSize(Size size)
    {
        frame_ = Rect(center().x - size.width / 2, center().y - size.height / 2, size.width, size.height);
    }
    double alpha() const { return alpha_; }
    void setAlpha(double alpha) { alpha_ = alpha; }
    // One transform, seen whole or as its in-plane part.
    AffineTransform transform() const { return transform3D_.affineTransform(); }
    void setTransform(const AffineTransform& t) { transform3D_ = ca::Transform3D::makeAffineTransform(t); }
    const ca::Transform3D& transform3D() const { return transform3D_; }
    void setTransform3D(const ca::Transform3D& t) { transform3D_ = t; }
    long zIndex() const { return zIndex_; }
    void setZIndex(long z) { zIndex_ = z; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }

    CollectionViewLayoutAttributes(CollectionElementCategory category, std::string kind, const ns::IndexPath& path)
        : indexPath_(path), category_(category), kind_(std::move(kind))
    {
    }

private:
    ns::IndexPath indexPath_;
    CollectionElementCategory category_;
    std::string kind_;
    Rect frame_;
    double alpha_ = 1;
    ca::Transform3D transform3D_;
    long zIndex_ = 0;
    bool hidden_ = false;
};
using CollectionViewLayoutAttributesPtr = std::shared_ptr<CollectionViewLayoutAttributes>;

// One change of a batch update as the layout is told of it. A whole section's change has the item
// CollectionViewUpdateItem::kWholeSection.
enum class CollectionUpdateAction { Insert = 0, Delete = 1, Reload = 2, Move = 3, None = 4 };
class CollectionViewUpdateItem {
public:
    static constexpr long kWholeSection = 0x7fffffffffffffffL;
    CollectionViewUpdateItem(CollectionUpdateAction action, std::optional<ns::IndexPath> before,
                             std::optional<ns::IndexPath> after)
        : action_(action), before_(before), after_(after)
    {
    }
    CollectionUpdateAction updateAction() const { return action_; }
    const std::optional<ns::IndexPath>& indexPathBeforeUpdate() const { return before_; }
    const std::optional<ns::IndexPath>& indexPathAfterUpdate() const { return after_; }

private:
    CollectionUpdateAction action_;
    std::optional<ns::IndexPath> before_, after_;
};

// Places the elements of a collection view. A layout reads the counts from its collection view.
class CollectionViewLayout : public ns::Object {
public:
    CollectionView* collectionView() const { return collectionView_; }

    virtual void prepareLayout() {}
    virtual Size collectionViewContentSize() const { return {}; }
    virtual std::vector<CollectionViewLayoutAttributesPtr> layoutAttributesForElementsInRect(const Rect&) const
    {
        return {};
    }
    virtual CollectionViewLayoutAttributesPtr layoutAttributesForItemAtIndexPath(const ns::IndexPath&) const;
    virtual CollectionViewLayoutAttributesPtr layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
                                                                                         const ns::IndexPath&) const;
    virtual bool shouldInvalidateLayoutForBoundsChange(const Rect& /*newBounds*/) const { return false; }
    // After a layout change or an update.
    virtual Point targetContentOffsetForProposedContentOffset(Point proposed) const { return proposed; }
    // Where a drag that ends with this velocity (points per millisecond) comes to rest.
    virtual Point targetContentOffsetForProposedContentOffset(Point proposed, Point /*velocity*/) const
    {
        return proposed;
    }
    virtual void prepareForCollectionViewUpdates(const std::vector<CollectionViewUpdateItem>&) {}
    virtual void finalizeCollectionViewUpdates() {}
    // Where an item comes from as it appears, and goes as it disappears; by default its own place, faded.
    virtual CollectionViewLayoutAttributesPtr
    initialLayoutAttributesForAppearingItemAtIndexPath(const ns::IndexPath&) const;
    virtual CollectionViewLayoutAttributesPtr
    finalLayoutAttributesForDisappearingItemAtIndexPath(const ns::IndexPath&) const;
    // The layout is prepared again before the next use.
    void invalidateLayout();

    // For the collection view.
    // Observable as "collectionView".
    void setCollectionView(CollectionView* view) { setObservedValue("collectionView", collectionView_, view); }
    bool needsPreparing() const { return invalid_; }
    void prepareIfNeeded();

private:
    CollectionView* collectionView_ = nullptr;
    bool invalid_ = true;
    // Before the update, for the disappearing items.
    friend class CollectionView;
    std::map<ns::IndexPath, CollectionViewLayoutAttributesPtr> previous_;
};

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual long numberOfSectionsInCollectionView(CollectionView&) { return 1; }
    virtual long collectionViewNumberOfItemsInSection(CollectionView&, long section) = 0;
    virtual std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(CollectionView&,
                                                                                     const ns::IndexPath&) = 0;
    virtual std::shared_ptr<CollectionReusableView>
    collectionViewViewForSupplementaryElementOfKind(CollectionView&, const std::string& /*kind*/, const ns::IndexPath&)
    {
        return nullptr;
    }
};

class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual bool collectionViewShouldHighlightItemAtIndexPath(CollectionView&, const ns::IndexPath&) { return true; }
    virtual void collectionViewDidHighlightItemAtIndexPath(CollectionView&, const ns::IndexPath&) {}
    virtual void collectionViewDidUnhighlightItemAtIndexPath(CollectionView&, const ns::IndexPath&) {}
    virtual bool collectionViewShouldSelectItemAtIndexPath(CollectionView&, const ns::IndexPath&) { return true; }
    virtual bool collectionViewShouldDeselectItemAtIndexPath(CollectionView&, const ns::IndexPath&) { return true; }
    virtual void collectionViewDidSelectItemAtIndexPath(CollectionView&, const ns::IndexPath&) {}
    virtual void collectionViewDidDeselectItemAtIndexPath(CollectionView&, const ns::IndexPath&) {}
    virtual void collectionViewWillDisplayCell(CollectionView&, CollectionViewCell&, const ns::IndexPath&) {}
    virtual void collectionViewDidEndDisplayingCell(CollectionView&, CollectionViewCell&, const ns::IndexPath&) {}
    virtual void collectionViewWillDisplaySupplementaryView(CollectionView&, CollectionReusableView&,
                                                            const std::string& /*kind*/, const ns::IndexPath&)
    {
    }
    virtual void collectionViewDidEndDisplayingSupplementaryView(CollectionView&, CollectionReusableView&,
                                                                 const std::string& /*kind*/, const ns::IndexPath&)
    {
    }
};

// With the platform's bits.
enum CollectionViewScrollPosition : unsigned long {
    CollectionViewScrollPositionNone = 0,
    CollectionViewScrollPositionTop = 1 << 0,
    CollectionViewScrollPositionCenteredVertically = 1 << 1,
    CollectionViewScrollPositionBottom = 1 << 2,
    CollectionViewScrollPositionLeft = 1 << 3,
    CollectionViewScrollPositionCenteredHorizontally = 1 << 4,
    CollectionViewScrollPositionRight = 1 << 5,
};

// A scroll view of cells placed by its layout. Only the elements in the visible rectangle exist as views;
// those that leave wait in the reuse pool. Batch updates make the counts final at once and move the views
// over 0.3 s on the clock.
class CollectionView : public ScrollView {
public:
    static std::shared_ptr<CollectionView> create(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout);
    ~CollectionView() override;
    const char* className() const override { return "CollectionView"; }

    std::shared_ptr<CollectionViewLayout> collectionViewLayout() const { return layout_; }
    void setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout, bool animated);
    // The completion runs once the new layout shows (true), on the clock when animated; a layout that is
    // already in use or none changes nothing and reports false.
    void setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout, bool animated,
                                 std::function<void(bool)> completion);
    std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<CollectionViewDataSource> source);
    std::shared_ptr<CollectionViewDelegate> collectionDelegate() const { return delegate_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);
    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);

    // Reuse. The maker gives a new view; an unregistered identifier raises ns::InternalInconsistencyException.
    using CellMaker = std::function<std::shared_ptr<CollectionViewCell>()>;
    using SupplementaryMaker = std::function<std::shared_ptr<CollectionReusableView>()>;
    void registerClass(CellMaker maker, const std::string& identifier);
    template <class Cell> void registerClass(const std::string& identifier)
    {
        registerClass(CellMaker([] { return Cell::create(); }), identifier);
    }
    void registerNib(const std::shared_ptr<Nib>& nib, const std::string& identifier);
    void registerClassForSupplementaryViewOfKind(SupplementaryMaker maker, const std::string& kind,
                                                 const std::string& identifier);
    void registerNibForSupplementaryViewOfKind(const std::shared_ptr<Nib>& nib, const std::string& kind,
                                               const std::string& identifier);
    std::shared_ptr<CollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                               const ns::IndexPath& path);
    std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryViewOfKind(const std::string& kind,
                                                                                   const std::string& identifier,
                                                                                   const ns::IndexPath& path);

    // The counts as of the last reload or update.
    long numberOfSections() const { return long(counts_.size()); }
    long numberOfItemsInSection(long section) const;
    void reloadData();
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
    std::vector<ns::IndexPath> indexPathsForVisibleItems() const;
    // Null for an item that is not on the screen.
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const ns::IndexPath& path) const;
    std::optional<ns::IndexPath> indexPathForCell(const CollectionViewCell& cell) const;
    // The point in the collection view's own (content) coordinates.
    std::optional<ns::IndexPath> indexPathForItemAtPoint(Point point) const;
    CollectionViewLayoutAttributesPtr layoutAttributesForItemAtIndexPath(const ns::IndexPath& path) const;
    void scrollToItemAtIndexPath(const ns::IndexPath& path, unsigned long scrollPosition, bool animated);

    // Selection: taps go through the delegate; these calls do not.
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }
    std::vector<ns::IndexPath> indexPathsForSelectedItems() const { return {selected_.begin(), selected_.end()}; }
    void selectItemAtIndexPath(const std::optional<ns::IndexPath>& path, bool animated, unsigned long scrollPosition);
    void deselectItemAtIndexPath(const ns::IndexPath& path, bool animated);

    // Batch updates. The changes named inside `updates` (and the data source's counts) are final when it
    // returns; the views move over 0.3 s, then `completion` runs. Counts that do not add up raise
    // ns::InternalInconsistencyException and change nothing.
    void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion = nullptr);
    void insertItemsAtIndexPaths(const std::vector<ns::IndexPath>& paths);
    void deleteItemsAtIndexPaths(const std::vector<ns::IndexPath>& paths);
    void reloadItemsAtIndexPaths(const std::vector<ns::IndexPath>& paths);
    void moveItemAtIndexPath(const ns::IndexPath& from, const ns::IndexPath& toIndexPath);
    void insertSections(const std::vector<long>& sections);
    void deleteSections(const std::vector<long>& sections);
    void reloadSections(const std::vector<long>& sections);
    void moveSection(long section, long toSection);

    void layoutSubviews() override;
    void setFrame(const Rect& frame) override;
    // The layout is asked about new bounds while the old ones still stand, as it may compare the two.
    void setBounds(const Rect& bounds) override;
    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesMoved(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;
    void touchesCancelled(const TouchSet& touches, Event* event) override;

protected:
    friend class View;
    CollectionView() = default;
    void contentOffsetDidChange() override;
    Point adjustedTargetContentOffset(Point proposed, Point velocity) override;

private:
    struct Key {
        CollectionElementCategory category;
        std::string kind;
        ns::IndexPath path;
        auto operator<=>(const Key&) const = default;
    };
    struct Shown {
        std::shared_ptr<CollectionReusableView> view;
        std::string identifier;
    };
    void readCounts();
    void prepareLayoutIfNeeded();
    void updateVisibleViews();
    void show(const Key& key, const CollectionViewLayoutAttributesPtr& attributes);
    void hide(const Key& key, Shown shown);
    void apply(CollectionReusableView& view, const CollectionViewLayoutAttributes& attributes);
    void recordOrRun(const std::function<void(ListUpdates&)>& change);
    void runUpdates(const ListUpdates& updates, std::function<void(bool)> completion);
    std::shared_ptr<CollectionViewCell> cellAt(Point pointInWindow, const Touch& touch) const;

    std::shared_ptr<CollectionViewLayout> layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::weak_ptr<CollectionViewDelegate> delegate_;
    std::shared_ptr<View> backgroundView_;
    ReusePool pool_;
    std::map<Key, Shown> shown_;
    std::vector<long> counts_;
    bool countsRead_ = false;
    std::set<ns::IndexPath> selected_;
    std::optional<ns::IndexPath> highlighted_;
    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;
    std::optional<ListUpdates> batch_;
    bool updating_ = false;
    bool laying_ = false;
};

} // namespace ui
