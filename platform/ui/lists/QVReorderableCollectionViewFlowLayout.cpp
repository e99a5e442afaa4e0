/*
 * Lets the user drag an item of a collection view to a new place. When the gesture begins,
 * pictures of the cell are lifted onto a view outside the list and the cell itself is hidden. As
 * the finger passes over another item, a batch update moves the dragged one there, and near an
 * edge a display link scrolls the list. At the end the picture glides onto the item's place and
 * the cell shows again. `selectedItemIndexPath_` ties this together: it follows the dragged item,
 * decides which cell is hidden, and is empty outside a drag.
 */
#include "platform/ui/lists/QVReorderableCollectionViewFlowLayout.h"

#include "platform/ca/Compositor.h"
#include "platform/ca/DisplayLink.h"
#include "platform/ca/Layer.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Touch.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr double kLiftScale = 1.1;
constexpr double kAnimationDuration = 0.3;
// The enlarged picture's right edge stays this far right of the thumb's right edge.
constexpr double kDragHandleRightPadding = 15;
// Points a finger moves before a drag begins; less than the list's own pan needs.
constexpr double kDragThreshold = 4;

// Reads the horizontal scale from the matrix, which works because the transforms set here only
// translate and scale. No view counts as unscaled.
double scaleOf(const View* view)
{
    return view ? view->transform().a : 1;
}

} // namespace

// The cell interface is not itself a `View`, so the view is found by casting across the object's
// other bases. An object that is no view gives an empty image.
cg::Image QVReorderableCell::QV_rasterizedImage()
{
    auto* view = dynamic_cast<View*>(this);
    return view ? rasterizedImageOfView(*view) : cg::Image();
}

cg::Image QVReorderableCell::rasterizedImageOfView(View& view)
{
    // Pending layout is carried out first, so the picture shows the subviews where they belong.
    view.layoutIfNeeded();
    return ca::Compositor::renderImage(*view.layer(), Screen::mainScreen()->scale());
}

std::shared_ptr<QVReorderableCollectionViewFlowLayout> QVReorderableCollectionViewFlowLayout::create(DragStart start)
{
    auto layout =
        std::shared_ptr<QVReorderableCollectionViewFlowLayout>(new QVReorderableCollectionViewFlowLayout(start));
    // Runs once a `shared_ptr` owns the layout, because the set-up that the observer triggers
    // calls `shared_from_this`.
    layout->setUpReordering();
    return layout;
}

void QVReorderableCollectionViewFlowLayout::setUpReordering()
{
    setDefaults();
    // The handler captures plain `this`, so the observation must not outlive the layout.
    collectionViewObserver_ =
        addObserver("collectionView", [this](const std::string&, ns::Object&) { collectionViewChanged(); });
}

QVReorderableCollectionViewFlowLayout::~QVReorderableCollectionViewFlowLayout()
{
    invalidatesScrollTimer();
}

void QVReorderableCollectionViewFlowLayout::setDefaults()
{
    // `handleScroll` divides this by 60, so 300 means steps of 5 points.
    scrollingSpeed_ = 300;
    scrollingTriggerEdgeInsets_ = {50, 50, 50, 50};
}

void QVReorderableCollectionViewFlowLayout::collectionViewChanged()
{
    if (collectionView()) {
        setupCollectionView();
    } else {
        invalidatesScrollTimer();
        // Forgotten so that a later view is not mistaken for one already set up just because it
        // has the same address.
        setUpFor_ = nullptr;
    }
}

void QVReorderableCollectionViewFlowLayout::setupCollectionView()
{
    CollectionView* view = collectionView();
    // The set-up runs once per view; a repeated notification for the same view would otherwise add
    // a second recognizer.
    if (!view || setUpFor_ == view)
        return;
    setUpFor_ = view;
    if (dragStart_ == DragStart::LongPress) {
        dragRecognizer_ = LongPressGestureRecognizer::create();
    } else {
        // It begins before the list's own pan, which then leaves the touch to the drag; a touch the data
        // source refuses never reaches it, so the list scrolls as usual.
        auto pan = PanGestureRecognizer::create();
        pan->setThreshold(kDragThreshold);
        dragRecognizer_ = pan;
    }
    auto self = std::static_pointer_cast<QVReorderableCollectionViewFlowLayout>(shared_from_this());
    std::weak_ptr<QVReorderableCollectionViewFlowLayout> weak = self;
    dragRecognizer_->addAction(self, &QVReorderableCollectionViewFlowLayout::handlePanGesture);
    dragRecognizer_->setDelegate(weak);
    view->addGestureRecognizer(dragRecognizer_);
    resignActiveObserver_ = ns::NotificationCenter::defaultCenter().addObserver(
        ApplicationWillResignActiveNotification, nullptr, [weak](const ns::Notification&) {
            if (auto layout = weak.lock())
                layout->handleApplicationWillResignActive();
        });
}

void QVReorderableCollectionViewFlowLayout::handleApplicationWillResignActive()
{
    if (!dragRecognizer_)
        return;
    // Cancelling the running drag ends it as a lift does.
    dragRecognizer_->setEnabled(false);
    // Enabled again at once, so that the next touch can start a new drag.
    dragRecognizer_->setEnabled(true);
}

// Decides whether a touch may become a drag. A data source without the reordering interface lets
// every touch through, while one that has it is asked about the item touched and never sees
// touches in the gaps between items.
bool QVReorderableCollectionViewFlowLayout::gestureRecognizerShouldReceiveTouch(GestureRecognizer&, Touch& touch)
{
    CollectionView* view = collectionView();
    if (!view)
        return false;
    const auto path = view->indexPathForItemAtPoint(touch.locationInView(view));
    auto* source = dynamic_cast<QVReorderableCollectionViewDataSource*>(view->dataSource().get());
    if (!source)
        return true;
    if (!path)
        return false;
    return source->collectionViewCanMoveItemAtIndexPathWithTouch(*view, *path, touch);
}

// Cancelling takes the same path as lifting the finger, so an interrupted drag also leaves the
// item at the last place it reached. The remaining states need no action.
void QVReorderableCollectionViewFlowLayout::handlePanGesture(GestureRecognizer& recognizer)
{
    switch (recognizer.state()) {
    case GestureRecognizerState::Began:
        beginReorder(recognizer);
        break;
    case GestureRecognizerState::Changed:
        updateReorder(recognizer);
        break;
    case GestureRecognizerState::Ended:
    case GestureRecognizerState::Cancelled:
        endReorder();
        break;
    default:
        break;
    }
}

std::vector<CollectionViewLayoutAttributesPtr>
QVReorderableCollectionViewFlowLayout::layoutAttributesForElementsInRect(const Rect& rect) const
{
    auto all = CollectionViewFlowLayout::layoutAttributesForElementsInRect(rect);
    // Copies: the flow layout hands out the attributes it keeps.
    for (auto& attributes : all) {
        // Only cells are adjusted, so headers and other elements are passed on as the base class
        // returned them.
        if (attributes && attributes->representedElementCategory() == CollectionElementCategory::Cell) {
            attributes = attributes->copy();
            applyLayoutAttributes(*attributes);
        }
    }
    return all;
}

// Makes the same adjustments as the query by rectangle, so both give the same frame for an item.
// `endReorder` takes the landing place from here.
CollectionViewLayoutAttributesPtr
QVReorderableCollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(const ns::IndexPath& path) const
{
    auto attributes = CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(path);
    if (attributes) {
        attributes = attributes->copy();
        applyLayoutAttributes(*attributes);
    }
    return attributes;
}

void QVReorderableCollectionViewFlowLayout::applyLayoutAttributes(CollectionViewLayoutAttributes& attributes) const
{
    // A lone small item starts at the left edge.
    CollectionView* view = collectionView();
    // Applies only while section 0 holds exactly two items, and then only to the second; its
    // vertical position and size stay as the flow layout set them.
    if (view && attributes.indexPath().section == 0 && attributes.indexPath().item == 1 &&
        view->numberOfItemsInSection(0) == 2) {
        Rect frame = attributes.frame();
        frame.origin.x = 0;
        attributes.setFrame(frame);
    }
    // The dragged item's cell hides while its picture is lifted.
    if (selectedItemIndexPath_ && attributes.indexPath() == *selectedItemIndexPath_)
        attributes.setHidden(true);
}

// A size from the delegate wins; without a view, a delegate or an answer, the layout's common item
// size applies.
Size QVReorderableCollectionViewFlowLayout::sizeForItem(const ns::IndexPath& path) const
{
    CollectionView* view = collectionView();
    if (!view)
        return itemSize();
    auto* delegate = dynamic_cast<CollectionViewDelegateFlowLayout*>(view->collectionDelegate().get());
    if (delegate) {
        // The delegate's method takes a non-const layout, while this query is const.
        auto* self = const_cast<QVReorderableCollectionViewFlowLayout*>(this);
        if (auto size = delegate->collectionViewLayoutSizeForItemAtIndexPath(*view, *self, path))
            return *size;
    }
    return itemSize();
}

// Picks the view that carries the lifted picture: the root view if the list is inside it,
// otherwise the window, or the list's parent when there is no window. The centres stored when a
// drag starts are in this view's coordinates, so the choice must stay the same throughout the
// drag.
View* QVReorderableCollectionViewFlowLayout::dragSurface() const
{
    CollectionView* view = collectionView();
    Window* window = view ? view->window() : nullptr;
    if (!window)
        return view ? view->superview() : nullptr;
    // A list shown above the root view, in a popover, lifts its picture over everything in the window.
    if (auto root = window->rootViewController();
        root && root->isViewLoaded() && view->isDescendantOfView(root->view().get()))
        return root->view().get();
    return window;
}

AffineTransform QVReorderableCollectionViewFlowLayout::liftTransform(double scale, double pictureWidth) const
{
    // Without a thumb the picture grows about its own centre.
    if (!dragHandle_)
        return AffineTransform::scale(scale, scale);
    const double x = dragHandle_ ? dragHandle_->center().x : 0;
    const double w = dragHandle_ ? dragHandle_->bounds().width() : 0;
    const double m = currentView_ ? currentView_->center().x : 0;
    // Puts the enlarged picture's right edge 15 points right of the thumb's. With the thumb
    // centred at 280 and 20 wide, a picture 300 wide centred at 150 and a scale of 1.1, the edge
    // belongs at 305 and the centre at 305 - 165 = 140, which is 10 to the left. The shift is
    // divided by the scale because the translation is applied first and then scaled with the rest.
    // `pictureWidth` is the item's width before enlarging, not necessarily that of the picture
    // view.
    const double shift = (x + w / 2 + kDragHandleRightPadding - kLiftScale * pictureWidth / 2 - m) / scale;
    return AffineTransform::translation(shift, 0).concat(AffineTransform::scale(scale, scale));
}

// Lifts the touched item. The order matters: the pictures are drawn while the cell is still
// visible, positions are converted from the list to the surface, and the layout is invalidated
// last to hide the cell.
void QVReorderableCollectionViewFlowLayout::beginReorder(GestureRecognizer& recognizer)
{
    CollectionView* view = collectionView();
    View* surface = dragSurface();
    if (!view || !surface)
        return;
    currentTouchPoint_ = recognizer.locationInView(view);
    const auto path = view->indexPathForItemAtPoint(currentTouchPoint_);
    if (!path)
        return;
    selectedItemIndexPath_ = path;
    auto* delegate = dynamic_cast<QVReorderableCollectionViewDelegateFlowLayout*>(view->collectionDelegate().get());
    if (delegate)
        delegate->collectionViewLayoutWillBeginDraggingItemAtIndexPath(*view, *this, *path);

    auto cell = view->cellForItemAtIndexPath(*path);
    // Without a cell there is nothing to draw. Clearing the path makes `updateReorder` and
    // `endReorder` return early for the rest of the gesture.
    if (!cell) {
        selectedItemIndexPath_.reset();
        return;
    }
    auto* reorderable = dynamic_cast<QVReorderableCell*>(cell.get());
    // Draws the cell as it looks at the moment of the call, so it is called once for each
    // highlight state.
    const auto picture = [&] {
        return reorderable ? reorderable->QV_rasterizedImage() : QVReorderableCell::rasterizedImageOfView(*cell);
    };
    currentView_ = View::create(cell->frame());
    const Rect inside{0, 0, cell->frame().width(), cell->frame().height()};
    const bool wasHighlighted = cell->isHighlighted();
    cell->setHighlighted(true);
    auto highlighted = ImageView::create(picture());
    cell->setHighlighted(false);
    auto plain = ImageView::create(picture());
    // The cell gets back the highlight state it had before the two pictures were drawn.
    cell->setHighlighted(wasHighlighted);
    for (const auto& image : {highlighted, plain}) {
        image->setFrame(inside);
        image->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    }
    // The highlighted picture lies on top and starts opaque; the animation below fades it into the
    // plain one.
    highlighted->setAlpha(1);
    plain->setAlpha(0);

    dragHandle_ = reorderable ? reorderable->QV_dragHandle() : nullptr;
    if (dragHandle_) {
        Rect frame = dragHandle_->frame();
        // The thumb's origin is read in the cell's coordinates and converted to the list's, so
        // that it can leave the cell without jumping.
        frame.origin = cell->convertPointToView(frame.origin, view);
        dragHandle_->setFrame(frame);
    }
    currentView_->addSubview(plain);
    currentView_->addSubview(highlighted);

    // From here on the touch point is in surface coordinates; the hit test above needed it in the
    // list's.
    currentTouchPoint_ = view->convertPointToView(currentTouchPoint_, surface);
    pressTouchPoint_ = currentTouchPoint_;
    currentView_->setCenter(view->convertPointToView(currentView_->center(), surface));
    surface->addSubview(currentView_);
    // Both saved centres are fixed reference points: each later move adds the whole distance since
    // the start to them, so rounding does not build up.
    currentViewCenter_ = currentView_->center();
    // The thumb is a separate view added after the picture, so it lies above it and is not
    // enlarged with it.
    if (dragHandle_) {
        dragHandle_->setCenter(view->convertPointToView(dragHandle_->center(), surface));
        surface->addSubview(dragHandle_);
        dragHandleCenter_ = dragHandle_->center();
    }

    // Computed only now, because `liftTransform` compares the centres of thumb and picture, and
    // both are in surface coordinates by this point.
    const AffineTransform lift = liftTransform(kLiftScale, currentView_->bounds().width());
    // The animation holds its own reference, since `endReorder` may take `currentView_` away while
    // it is running.
    auto lifted = currentView_;
    std::weak_ptr<QVReorderableCollectionViewFlowLayout> weak =
        std::static_pointer_cast<QVReorderableCollectionViewFlowLayout>(shared_from_this());
    // The did-begin call names the place where the drag started, even if the item has moved on
    // during the animation.
    const ns::IndexPath began = *path;
    View::animateWithDuration(
        kAnimationDuration, 0, ViewAnimationOptionBeginFromCurrentState,
        [lifted, highlighted, plain, lift] {
            lifted->setTransform(lift);
            highlighted->setAlpha(0);
            plain->setAlpha(1);
        },
        [weak, highlighted, began](bool) {
            highlighted->removeFromSuperview();
            auto self = weak.lock();
            if (!self || !self->collectionView())
                return;
            CollectionView& list = *self->collectionView();
            if (auto* d = dynamic_cast<QVReorderableCollectionViewDelegateFlowLayout*>(list.collectionDelegate().get()))
                d->collectionViewLayoutDidBeginDraggingItemAtIndexPath(list, *self, began);
        });
    // The new layout pass hides the cell through `applyLayoutAttributes`.
    invalidateLayout();
}

// Follows the finger: moves the picture and thumb, moves the item if the finger has reached
// another place, then starts or stops scrolling at the edges.
void QVReorderableCollectionViewFlowLayout::updateReorder(GestureRecognizer& recognizer)
{
    CollectionView* view = collectionView();
    View* surface = dragSurface();
    if (!view || !surface || !selectedItemIndexPath_ || !currentView_)
        return;
    currentTouchPoint_ = recognizer.locationInView(surface);
    auto* pan = dynamic_cast<PanGestureRecognizer*>(&recognizer);
    // A pan reports its own translation. For a long press it is measured from the press point:
    // pressed at (100, 200) and now at (110, 260) gives (10, 60).
    panTranslationInCollectionView_ =
        pan ? pan->translationInView(surface)
            : Point{currentTouchPoint_.x - pressTouchPoint_.x, currentTouchPoint_.y - pressTouchPoint_.y};
    const Point t = panTranslationInCollectionView_;
    currentView_->setCenter({currentViewCenter_.x + t.x, currentViewCenter_.y + t.y});
    if (dragHandle_)
        dragHandle_->setCenter({dragHandleCenter_.x + t.x, dragHandleCenter_.y + t.y});
    invalidateLayoutIfNecessary();

    // The band tests compare the list's frame (in its parent's coordinates) with the picture's centre (in the
    // root view's), as they stand.
    const Point p = currentView_->center();
    const EdgeInsets insets = scrollingTriggerEdgeInsets_;
    if (scrollDirection() == CollectionViewScrollDirection::Vertical) {
        // For a frame from 64 to 664 and insets of 50, a centre above 114 scrolls up, one below
        // 614 scrolls down, and anything between stops the scrolling.
        const Rect frame = view->frame();
        if (p.y < frame.minY() + insets.top)
            setupScrollTimerInDirection(ScrollingUp);
        else if (p.y > frame.maxY() - insets.bottom)
            setupScrollTimerInDirection(ScrollingDown);
        else
            invalidatesScrollTimer();
    } else {
        const Rect b = view->bounds();
        if (p.x < b.minX() + insets.left)
            setupScrollTimerInDirection(ScrollingLeft);
        else if (p.x > b.maxX() - insets.right)
            setupScrollTimerInDirection(ScrollingRight);
        else
            invalidatesScrollTimer();
    }
}

void QVReorderableCollectionViewFlowLayout::invalidateLayoutIfNecessary()
{
    CollectionView* view = collectionView();
    View* surface = dragSurface();
    if (!view || !surface || !selectedItemIndexPath_)
        return;
    // The finger, not the picture's centre, chooses the target. Converting its point to the list
    // on each call takes the current scroll offset into account.
    const auto n = view->indexPathForItemAtPoint(surface->convertPointToView(currentTouchPoint_, view));
    const ns::IndexPath p = *selectedItemIndexPath_;
    // Over a gap, or still over its own place, the item stays where it is.
    if (!n || *n == p)
        return;
    auto* source = dynamic_cast<QVReorderableCollectionViewDataSource*>(view->dataSource().get());
    // The source can refuse the move; without a source of this type every move is allowed.
    if (source && !source->collectionViewItemAtIndexPathCanMoveToIndexPath(*view, p, *n))
        return;
    // Set before the batch update, so that the layout hides the item at its new place and not at
    // the old one.
    selectedItemIndexPath_ = n;
    if (source)
        source->collectionViewItemAtIndexPathWillMoveToIndexPath(*view, p, *n);

    const Size from = sizeForItem(p);
    const Size to = sizeForItem(*n);
    if (from != to && currentView_) {
        // Only the widths count. Going from 300 to 150 at a scale of 1.1 gives 0.55, which makes
        // the picture 165 wide, or 1.1 times the new item's width.
        const double scale = scaleOf(currentView_.get()) * to.width / from.width;
        const AffineTransform transform = liftTransform(scale, to.width);
        auto lifted = currentView_;
        View::animateWithDuration(kAnimationDuration, [lifted, transform] { lifted->setTransform(transform); });
    }

    // Raised before the update starts and lowered in its completion; `handleScroll` waits while it
    // is above zero. It is a count and not a flag because the finger can start another move before
    // the last one has finished.
    ++reorderingCount_;
    std::weak_ptr<QVReorderableCollectionViewFlowLayout> weak =
        std::static_pointer_cast<QVReorderableCollectionViewFlowLayout>(shared_from_this());
    const ns::IndexPath target = *n;
    view->performBatchUpdates(
        [view, p, target] {
            // The delete names a place before the update and the insert a place after it. Moving 1
            // to 3 among five items shifts those at 2 and 3 to 1 and 2, while 0 and 4 stay.
            view->deleteItemsAtIndexPaths({p});
            view->insertItemsAtIndexPaths({target});
        },
        [weak, p, target](bool) {
            auto self = weak.lock();
            if (!self)
                return;
            if (CollectionView* list = self->collectionView()) {
                if (auto* s = dynamic_cast<QVReorderableCollectionViewDataSource*>(list->dataSource().get()))
                    s->collectionViewItemAtIndexPathDidMoveToIndexPath(*list, p, target);
            }
            if (self->reorderingCount_ > 0)
                --self->reorderingCount_;
        });
}

// Called for every finger movement inside an edge band, so a link already running in the same
// direction is left alone.
void QVReorderableCollectionViewFlowLayout::setupScrollTimerInDirection(ScrollingDirection direction)
{
    if (displayLink_ && displayLink_->isValid() && scrollingDirection_ == direction)
        return;
    invalidatesScrollTimer();
    // Set after the old link is stopped, because `invalidatesScrollTimer` resets the direction to
    // unknown.
    scrollingDirection_ = direction;
    // The weak selector keeps the link from holding the layout alive.
    displayLink_ = ca::DisplayLink::create(
        ns::Selector::weak(std::static_pointer_cast<QVReorderableCollectionViewFlowLayout>(shared_from_this()),
                           &QVReorderableCollectionViewFlowLayout::handleScroll));
    displayLink_->addToRunLoop(ns::RunLoop::main(), ns::RunLoopMode::Common);
}

// May be called when nothing is running; then only the direction is reset.
void QVReorderableCollectionViewFlowLayout::invalidatesScrollTimer()
{
    if (displayLink_) {
        displayLink_->invalidate();
        displayLink_.reset();
    }
    scrollingDirection_ = ScrollingUnknown;
}

void QVReorderableCollectionViewFlowLayout::handleScroll()
{
    CollectionView* view = collectionView();
    // While a batch update is running the list holds still, and the link keeps ticking so that
    // scrolling resumes afterwards.
    if (!view || reorderingCount_ > 0 || scrollingDirection_ == ScrollingUnknown)
        return;
    // A fixed step per tick, rounded to whole points: at 60 ticks a second, 5 points make the 300
    // per second.
    const double d = std::rint(scrollingSpeed_ / 60);
    const Point offset = view->contentOffset();
    const Size content = view->contentSize();
    const Size frame = view->bounds().size;
    Point move{0, 0};
    switch (scrollingDirection_) {
    case ScrollingUp:
        // The last step is shortened to stop exactly at the start: from offset 3 with a step of 5
        // the move is -3.
        move.y = offset.y - d <= 0 ? -offset.y : -d;
        break;
    case ScrollingDown: {
        // Content shorter than the list gives a limit of 0 and not a negative one. With content of
        // 1000 and a list of 600 the limit is 400, so from offset 397 the move is 3.
        const double limit = std::max(content.height, frame.height) - frame.height;
        move.y = offset.y + d >= limit ? limit - offset.y : d;
        break;
    }
    case ScrollingLeft:
        move.x = offset.x - d <= 0 ? -offset.x : -d;
        break;
    case ScrollingRight: {
        const double limit = std::max(content.width, frame.width) - frame.width;
        move.x = offset.x + d >= limit ? limit - offset.x : d;
        break;
    }
    default:
        break;
    }
    // The lifted picture is not a child of the list, so it stays under the finger while the
    // content moves.
    view->setContentOffset({offset.x + move.x, offset.y + move.y});
}

// Lets the picture settle on the item's present place. The drag state is cleared right away, while
// the animation works on its own copies.
void QVReorderableCollectionViewFlowLayout::endReorder()
{
    invalidatesScrollTimer();
    CollectionView* view = collectionView();
    View* surface = dragSurface();
    // Reached when the drag never got started or the list has lost its view or surface; there is
    // nothing to settle.
    if (!view || !surface || !selectedItemIndexPath_) {
        selectedItemIndexPath_.reset();
        return;
    }
    const ns::IndexPath q = *selectedItemIndexPath_;
    auto* delegate = dynamic_cast<QVReorderableCollectionViewDelegateFlowLayout*>(view->collectionDelegate().get());
    if (delegate)
        delegate->collectionViewLayoutWillEndDraggingItemAtIndexPath(*view, *this, q);

    auto attributes = layoutAttributesForItemAtIndexPath(q);
    // If the layout has no attributes for the item, the picture returns to where the drag began.
    const Point t = attributes ? view->convertPointToView(attributes->center(), surface) : currentViewCenter_;
    const double u = sizeForItem(q).width;
    // Takes off the enlargement but keeps any change of size: 1.1 becomes 1, and 0.55 becomes 0.5,
    // which shows a picture 300 wide at the item's 150.
    const double endScale = scaleOf(currentView_.get()) / kLiftScale;
    // Moving the pointers empties the members, so a new drag can begin while the old views are
    // still settling.
    auto lifted = std::move(currentView_);
    auto handle = std::move(dragHandle_);
    std::weak_ptr<QVReorderableCollectionViewFlowLayout> weak =
        std::static_pointer_cast<QVReorderableCollectionViewFlowLayout>(shared_from_this());
    View::animateWithDuration(
        kAnimationDuration, 0, ViewAnimationOptionBeginFromCurrentState,
        [lifted, handle, t, u, endScale] {
            if (lifted) {
                lifted->setTransform(AffineTransform::scale(endScale, endScale));
                lifted->setCenter(t);
            }
            // The thumb lands with its right edge 15 points inside the item's: for a centre at
            // 150, a width of 300 and a thumb 20 wide its centre goes to 275, and its edge to 285
            // of 300.
            if (handle)
                handle->setCenter({t.x + u / 2 - (handle->bounds().width() / 2 + kDragHandleRightPadding), t.y});
        },
        [weak, lifted, handle, q](bool) {
            if (lifted)
                lifted->removeFromSuperview();
            if (handle)
                handle->removeFromSuperview();
            auto self = weak.lock();
            if (!self)
                return;
            // The selected path has been cleared by now, so this layout pass no longer hides the
            // cell, just as its picture is removed.
            self->invalidateLayout();
            if (CollectionView* list = self->collectionView()) {
                if (auto* d =
                        dynamic_cast<QVReorderableCollectionViewDelegateFlowLayout*>(list->collectionDelegate().get()))
                    d->collectionViewLayoutDidEndDraggingItemAtIndexPath(*list, *self, q);
            }
        });
    // Cleared only after the place has been copied to `q`, which the animation's completion still
    // needs.
    selectedItemIndexPath_.reset();
    currentViewCenter_ = {};
    dragHandleCenter_ = {};
}

} // namespace ui
