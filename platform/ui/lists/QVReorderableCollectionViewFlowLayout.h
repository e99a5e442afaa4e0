#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/foundation/objects/Value.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/kernel/GestureRecognizer.h"

#include <memory>
#include <optional>

namespace ca {
class DisplayLink;
}

namespace ui {

class ImageView;
class PanGestureRecognizer;
class Touch;

// What a cell gives the reorder layout when it is lifted: its picture (by default a snapshot of its layer at
// the screen's scale) and a thumb that travels with it (by default none).
class QVReorderableCell {
public:
    virtual ~QVReorderableCell() = default;
    virtual cg::Image QV_rasterizedImage();
    virtual std::shared_ptr<View> QV_dragHandle() { return nullptr; }
    // The default picture of any view.
    static cg::Image rasterizedImageOfView(View& view);
};

// Optional answers of the collection view's data source; the defaults allow every drag and move.
class QVReorderableCollectionViewDataSource {
public:
    virtual ~QVReorderableCollectionViewDataSource() = default;
    virtual bool collectionViewCanMoveItemAtIndexPathWithTouch(CollectionView&, const ns::IndexPath&, Touch&)
    {
        return true;
    }
    virtual bool collectionViewItemAtIndexPathCanMoveToIndexPath(CollectionView&, const ns::IndexPath& /*from*/,
                                                                 const ns::IndexPath& /*to*/)
    {
        return true;
    }
    virtual void collectionViewItemAtIndexPathWillMoveToIndexPath(CollectionView&, const ns::IndexPath&,
                                                                  const ns::IndexPath&)
    {
    }
    virtual void collectionViewItemAtIndexPathDidMoveToIndexPath(CollectionView&, const ns::IndexPath&,
                                                                 const ns::IndexPath&)
    {
    }
};

// Optional notices to the collection view's delegate.
class QVReorderableCollectionViewDelegateFlowLayout {
public:
    virtual ~QVReorderableCollectionViewDelegateFlowLayout() = default;
    virtual void collectionViewLayoutWillBeginDraggingItemAtIndexPath(CollectionView&, CollectionViewLayout&,
                                                                      const ns::IndexPath&)
    {
    }
    virtual void collectionViewLayoutDidBeginDraggingItemAtIndexPath(CollectionView&, CollectionViewLayout&,
                                                                     const ns::IndexPath&)
    {
    }
    virtual void collectionViewLayoutWillEndDraggingItemAtIndexPath(CollectionView&, CollectionViewLayout&,
                                                                    const ns::IndexPath&)
    {
    }
    virtual void collectionViewLayoutDidEndDraggingItemAtIndexPath(CollectionView&, CollectionViewLayout&,
                                                                   const ns::IndexPath&)
    {
    }
};

// A flow layout whose items are dragged to a new place: the item's picture is lifted into the root view,
// grows a little, follows the finger with its thumb, pushes the other items aside, scrolls the list near
// an edge and settles on its new place on release. A drag starts by the layout's own pan recogniser, or by
// a long press when the owner asks. Main thread only.
class QVReorderableCollectionViewFlowLayout : public CollectionViewFlowLayout, public GestureRecognizerDelegate {
public:
    enum class DragStart { Pan, LongPress };
    enum ScrollingDirection : long { ScrollingUnknown = 0, ScrollingUp, ScrollingDown, ScrollingLeft, ScrollingRight };

    static std::shared_ptr<QVReorderableCollectionViewFlowLayout> create(DragStart start = DragStart::Pan);
    ~QVReorderableCollectionViewFlowLayout() override;

    double scrollingSpeed() const { return scrollingSpeed_; }
    void setScrollingSpeed(double pointsPerSecond) { scrollingSpeed_ = pointsPerSecond; }
    EdgeInsets scrollingTriggerEdgeInsets() const { return scrollingTriggerEdgeInsets_; }
    void setScrollingTriggerEdgeInsets(EdgeInsets insets) { scrollingTriggerEdgeInsets_ = insets; }
    const std::shared_ptr<GestureRecognizer>& panGestureRecognizer() const { return dragRecognizer_; }
    const std::optional<ns::IndexPath>& selectedItemIndexPath() const { return selectedItemIndexPath_; }
    // The lifted picture and its thumb while a drag runs.
    const std::shared_ptr<View>& currentView() const { return currentView_; }
    const std::shared_ptr<View>& dragHandle() const { return dragHandle_; }
    // Whether edge scrolling runs, and its direction.
    bool isScrolling() const { return bool(displayLink_); }
    ScrollingDirection scrollingDirection() const { return scrollingDirection_; }
    unsigned long reorderingCount() const { return reorderingCount_; }

    std::vector<CollectionViewLayoutAttributesPtr> layoutAttributesForElementsInRect(const Rect& rect) const override;
    CollectionViewLayoutAttributesPtr layoutAttributesForItemAtIndexPath(const ns::IndexPath& path) const override;

    bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, Touch& touch) override;
    // The drag recogniser's action; a subclass may hold some of its steps back.
    virtual void handlePanGesture(GestureRecognizer& recognizer);
    void handleApplicationWillResignActive();
    // One frame of edge scrolling.
    void handleScroll();

protected:
    explicit QVReorderableCollectionViewFlowLayout(DragStart start) : dragStart_(start) {}
    // The defaults and the watch on the collection view; a subclass's maker calls it once made.
    void setUpReordering();

private:
    void setDefaults();
    void setupCollectionView();
    void collectionViewChanged();
    void applyLayoutAttributes(CollectionViewLayoutAttributes& attributes) const;
    void beginReorder(GestureRecognizer& recognizer);
    void updateReorder(GestureRecognizer& recognizer);
    void endReorder();
    void invalidateLayoutIfNecessary();
    void setupScrollTimerInDirection(ScrollingDirection direction);
    void invalidatesScrollTimer();
    Size sizeForItem(const ns::IndexPath& path) const;
    // The view the picture is lifted into.
    View* dragSurface() const;
    // Scale the picture to `scale` of its size while its right edge stays 15 points right of the thumb's.
    AffineTransform liftTransform(double scale, double pictureWidth) const;

    DragStart dragStart_;
    double scrollingSpeed_ = 300;
    EdgeInsets scrollingTriggerEdgeInsets_{50, 50, 50, 50};
    std::shared_ptr<GestureRecognizer> dragRecognizer_;
    ns::Connection collectionViewObserver_;
    ns::Connection resignActiveObserver_;
    std::optional<ns::IndexPath> selectedItemIndexPath_;
    std::shared_ptr<View> currentView_;
    Point currentViewCenter_;
    std::shared_ptr<View> dragHandle_;
    Point dragHandleCenter_;
    Point panTranslationInCollectionView_;
    Point currentTouchPoint_;
    // Where a long press lifted the item, in the drag surface: its translation starts there.
    Point pressTouchPoint_;
    std::shared_ptr<ca::DisplayLink> displayLink_;
    ScrollingDirection scrollingDirection_ = ScrollingUnknown;
    unsigned long reorderingCount_ = 0;
    CollectionView* setUpFor_ = nullptr;
    const void* resignObserver_ = nullptr;
};

} // namespace ui
