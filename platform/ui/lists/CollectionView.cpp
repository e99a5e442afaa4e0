/*
 * Shows the elements a layout object places, with views only for those that overlap the bounds and
 * a pool that recycles the rest. Scrolling, layout passes and updates all end in
 * updateVisibleViews(), which prepares the layout, compares the wanted keys with shown_, hides
 * what left and asks the data source for what is new. Item counts are cached in counts_, and the
 * layout is prepared only when marked invalid. Changes to the data are recorded, then mapped from
 * the old counts to the new, so that shown cells and the selection move with their items.
 */
#include "platform/ui/lists/CollectionView.h"

#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/ui/kernel/Nib.h"
#include "platform/ui/kernel/Touch.h"

#include <algorithm>
#include <chrono>

namespace ui {

const char* const CollectionElementKindSectionHeader = "UICollectionElementKindSectionHeader";
const char* const CollectionElementKindSectionFooter = "UICollectionElementKindSectionFooter";

namespace {

// Length of the animations in seconds. runUpdates() also waits this long before it takes away the
// views that left, so the two uses have to stay equal.
constexpr double kUpdateSeconds = 0.3;
// The kind under which cells are registered, pooled and keyed in shown_. Lookups build the same
// key again, so all of these places must use this one constant.
constexpr const char* kCellKind = "";

// Throws when the nib has no view of type T, so a maker built on this never hands the pool a null
// view.
template <class T> std::shared_ptr<T> fromNib(const std::shared_ptr<Nib>& nib)
{
    if (auto view = nib->instantiateFirstOf<T>(nullptr)) {
        return view;
    }
    throw ns::InternalInconsistencyException("the nib '" + nib->name() + "' holds no view a collection view can show");
}

} // namespace

// Reusable views and cells.

std::shared_ptr<CollectionReusableView> CollectionReusableView::create(const Rect& frame)
{
    auto view = make<CollectionReusableView>();
    view->setFrame(frame);
    return view;
}

std::shared_ptr<CollectionViewCell> CollectionViewCell::create(const Rect& frame)
{
    auto cell = make<CollectionViewCell>();
    // Has to come before the cell is laid out: layoutSubviews() uses contentView_ without a null
    // check.
    cell->setUpCell();
    cell->setFrame(frame);
    return cell;
}

void CollectionViewCell::setUpCell()
{
    contentView_ = View::create(bounds());
    // Without a colour of its own the content lets the background views behind it show through.
    contentView_->setBackgroundColor(std::nullopt);
    contentView_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    addSubview(contentView_);
}

void CollectionViewCell::layoutSubviews()
{
    View::layoutSubviews();
    const Rect b(0, 0, bounds().width(), bounds().height());
    contentView_->setFrame(b);
    for (const auto& v : {backgroundView_, selectedBackgroundView_}) {
        if (v) {
            v->setFrame(b);
        }
    }
}

void CollectionViewCell::setBackgroundView(std::shared_ptr<View> view)
{
    if (backgroundView_) {
        backgroundView_->removeFromSuperview();
    }
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        // Index 0 is the very back. With the selected background inserted right below the content,
        // the order from back to front is background, selected background, content, whichever of
        // them is set first.
        insertSubview(backgroundView_, 0);
    }
    setNeedsLayout();
}

void CollectionViewCell::setSelectedBackgroundView(std::shared_ptr<View> view)
{
    if (selectedBackgroundView_) {
        selectedBackgroundView_->removeFromSuperview();
    }
    selectedBackgroundView_ = std::move(view);
    if (selectedBackgroundView_) {
        insertSubviewBelow(selectedBackgroundView_, contentView_.get());
    }
    // The cell may already be selected or highlighted, so the new view's visibility is settled now
    // and not at the next change.
    showSelectedBackground();
    setNeedsLayout();
}

void CollectionViewCell::showSelectedBackground()
{
    if (selectedBackgroundView_) {
        selectedBackgroundView_->setHidden(!(selected_ || highlighted_));
    }
}

void CollectionViewCell::setSelected(bool selected)
{
    selected_ = selected;
    showSelectedBackground();
}

void CollectionViewCell::setHighlighted(bool highlighted)
{
    highlighted_ = highlighted;
    showSelectedBackground();
}

// Drops the state of the item shown before, so that a recycled cell does not come up selected.
// show() sets both flags again once the data source has returned the cell.
void CollectionViewCell::prepareForReuse()
{
    CollectionReusableView::prepareForReuse();
    selected_ = false;
    highlighted_ = false;
    showSelectedBackground();
}

// Attributes.

CollectionViewLayoutAttributesPtr
CollectionViewLayoutAttributes::layoutAttributesForCellWithIndexPath(const ns::IndexPath& path)
{
    return std::make_shared<CollectionViewLayoutAttributes>(CollectionElementCategory::Cell, kCellKind, path);
}

CollectionViewLayoutAttributesPtr
CollectionViewLayoutAttributes::layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
                                                                           const ns::IndexPath& path)
{
    return std::make_shared<CollectionViewLayoutAttributes>(CollectionElementCategory::SupplementaryView, kind, path);
}

// Layout base.

CollectionViewLayoutAttributesPtr CollectionViewLayout::layoutAttributesForItemAtIndexPath(const ns::IndexPath&) const
{
    // Null says the layout has no place for the item: scrollToItemAtIndexPath() then does nothing,
    // and an appearing item gets no starting attributes.
    return nullptr;
}

CollectionViewLayoutAttributesPtr
CollectionViewLayout::layoutAttributesForSupplementaryViewOfKind(const std::string&, const ns::IndexPath&) const
{
    return nullptr;
}

CollectionViewLayoutAttributesPtr
CollectionViewLayout::initialLayoutAttributesForAppearingItemAtIndexPath(const ns::IndexPath& path) const
{
    auto attributes = layoutAttributesForItemAtIndexPath(path);
    if (attributes) {
        // Copied before the alpha is changed, since the layout may hand out an object it keeps for
        // itself.
        attributes = attributes->copy();
        attributes->setAlpha(0);
    }
    return attributes;
}

CollectionViewLayoutAttributesPtr
CollectionViewLayout::finalLayoutAttributesForDisappearingItemAtIndexPath(const ns::IndexPath& path) const
{
    // previous_ is filled by runUpdates() with the places of the shown cells, under their paths
    // from before the update. Null for an item that is not in it; its view then just fades where
    // it stands.
    auto it = previous_.find(path);
    if (it == previous_.end() || !it->second) {
        return nullptr;
    }
    auto attributes = it->second->copy();
    attributes->setAlpha(0);
    return attributes;
}

// Only marks the layout and asks for a pass; the preparing happens the next time somebody needs
// the layout. Without a collection view the mark alone is kept.
void CollectionViewLayout::invalidateLayout()
{
    invalid_ = true;
    if (collectionView_) {
        collectionView_->setNeedsLayout();
    }
}

void CollectionViewLayout::prepareIfNeeded()
{
    if (!invalid_) {
        return;
    }
    // Cleared before prepareLayout(), so an invalidation made while preparing is kept and leads to
    // another round.
    invalid_ = false;
    prepareLayout();
}

// The collection view.

std::shared_ptr<CollectionView> CollectionView::create(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout)
{
    auto view = make<CollectionView>();
    view->setUp();
    view->setFrame(frame);
    // Comes last, so the layout finds the frame already set. With no window and no counts read yet
    // this only attaches it, and the first pass does the work.
    view->setCollectionViewLayout(std::move(layout), false);
    return view;
}

CollectionView::~CollectionView()
{
    // The layout can outlive this view or may by now serve another one, so the link back is cut
    // only if it still points here.
    if (layout_ && layout_->collectionView() == this) {
        layout_->setCollectionView(nullptr);
    }
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> source)
{
    dataSource_ = std::move(source);
    // The counts of the old source no longer hold. They are not read here but when the layout is
    // next prepared, so setting a source does not call into it.
    countsRead_ = false;
    setNeedsLayout();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate)
{
    delegate_ = delegate;
    // The same object also serves the scroll view. If it is already gone, lock() gives null and
    // the base gets an empty delegate too.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
}

void CollectionView::setBackgroundView(std::shared_ptr<View> view)
{
    if (backgroundView_) {
        backgroundView_->removeFromSuperview();
    }
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        insertSubview(backgroundView_, 0);
    }
    setNeedsLayout();
}

void CollectionView::registerClass(CellMaker maker, const std::string& identifier)
{
    // An empty maker is passed on as null and not wrapped: a lambda around it would look like a
    // usable maker and fail only when called.
    pool_.registerMaker(kCellKind, identifier, maker ? ReusePool::Maker([maker] { return maker(); }) : nullptr);
}

void CollectionView::registerNib(const std::shared_ptr<Nib>& nib, const std::string& identifier)
{
    pool_.registerMaker(kCellKind, identifier,
                        nib ? ReusePool::Maker([nib] { return fromNib<CollectionViewCell>(nib); }) : nullptr);
}

void CollectionView::registerClassForSupplementaryViewOfKind(SupplementaryMaker maker, const std::string& kind,
                                                             const std::string& identifier)
{
    pool_.registerMaker(kind, identifier, maker ? ReusePool::Maker([maker] { return maker(); }) : nullptr);
}

void CollectionView::registerNibForSupplementaryViewOfKind(const std::shared_ptr<Nib>& nib, const std::string& kind,
                                                           const std::string& identifier)
{
    pool_.registerMaker(kind, identifier,
                        nib ? ReusePool::Maker([nib] { return fromNib<CollectionReusableView>(nib); }) : nullptr);
}

// The index path is not used. A pool that has nothing to give and a view that is no cell both come
// out of the cast as null and end in the exception.
std::shared_ptr<CollectionViewCell>
CollectionView::dequeueReusableCellWithReuseIdentifier(const std::string& identifier, const ns::IndexPath&)
{
    auto view = pool_.dequeue(kCellKind, identifier,
                              [](View& v) { static_cast<CollectionReusableView&>(v).prepareForReuse(); });
    auto cell = std::dynamic_pointer_cast<CollectionViewCell>(view);
    if (!cell) {
        throw ns::InternalInconsistencyException("could not dequeue a view of kind: UICollectionElementKindCell "
                                                 "with identifier " +
                                                 identifier + " - must register a nib or a class for the identifier");
    }
    // show() stores this identifier with the view, and hide() uses it to put the view back where
    // the next request for the same identifier will look.
    cell->setReuseIdentifier(identifier);
    return cell;
}

std::shared_ptr<CollectionReusableView>
CollectionView::dequeueReusableSupplementaryViewOfKind(const std::string& kind, const std::string& identifier,
                                                       const ns::IndexPath&)
{
    auto view = std::dynamic_pointer_cast<CollectionReusableView>(
        pool_.dequeue(kind, identifier, [](View& v) { static_cast<CollectionReusableView&>(v).prepareForReuse(); }));
    if (!view) {
        throw ns::InternalInconsistencyException("could not dequeue a view of kind: " + kind + " with identifier " +
                                                 identifier + " - must register a nib or a class for the identifier");
    }
    view->setReuseIdentifier(identifier);
    return view;
}

// Asks the source for every section afresh. Negative answers count as 0, and without a source
// there are no sections. The counts are marked as read in that case too, so an absent source is
// not asked for on every pass.
void CollectionView::readCounts()
{
    counts_.clear();
    auto source = dataSource();
    if (source) {
        const long sections = std::max(0L, source->numberOfSectionsInCollectionView(*this));
        for (long s = 0; s < sections; ++s) {
            counts_.push_back(std::max(0L, source->collectionViewNumberOfItemsInSection(*this, s)));
        }
    }
    countsRead_ = true;
}

// A section out of range has 0 items, so callers may pass a path that the current data no longer
// has.
long CollectionView::numberOfItemsInSection(long section) const
{
    return section >= 0 && section < long(counts_.size()) ? counts_[section] : 0;
}

void CollectionView::reloadData()
{
    // Taken out of shown_ first, because hide() calls the delegate: one that asks for the visible
    // cells meanwhile gets none, not views half taken down.
    auto shown = std::move(shown_);
    shown_.clear();
    for (auto& [key, entry] : shown) {
        hide(key, std::move(entry));
    }
    readCounts();
    // Drops selected items beyond the new counts. With 3 items in section 0, item 2 stays and item
    // 3 goes; a section that has vanished counts 0 items, so all of its paths go.
    std::erase_if(selected_, [this](const ns::IndexPath& p) { return p.item >= numberOfItemsInSection(p.section); });
    if (layout_) {
        layout_->invalidateLayout();
    }
    setNeedsLayout();
}

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout, bool animated)
{
    setCollectionViewLayout(std::move(layout), animated, nullptr);
}

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout, bool animated,
                                             std::function<void(bool)> completion)
{
    // No layout or the same one changes nothing, and the completion hears false at once.
    if (!layout || layout == layout_) {
        if (completion)
            completion(false);
        return;
    }
    if (layout_) {
        layout_->setCollectionView(nullptr);
    }
    layout_ = std::move(layout);
    layout_->setCollectionView(this);
    layout_->invalidateLayout();
    // Outside a window and with no counts read, nothing has been shown yet, so the work is left to
    // the first pass. The change still counts as done, hence true.
    if (!window() && !countsRead_) {
        if (completion)
            completion(true);
        return;
    }
    // The order matters: preparing sets the new content size, the layout then picks the offset to
    // show, and the views are brought up to date for that offset.
    auto relayout = [this] {
        prepareLayoutIfNeeded();
        setContentOffset(layout_->targetContentOffsetForProposedContentOffset(contentOffset()));
        updateVisibleViews();
    };
    if (animated) {
        View::animateWithDuration(kUpdateSeconds, relayout, std::move(completion));
    } else {
        relayout();
        if (completion)
            completion(true);
    }
}

// The counts come first, as a layout may ask for them while it prepares. The content size is set
// only after the layout was really prepared, so calling this again without a change costs next to
// nothing.
void CollectionView::prepareLayoutIfNeeded()
{
    if (!countsRead_) {
        readCounts();
    }
    if (!layout_ || !layout_->needsPreparing()) {
        return;
    }
    layout_->prepareIfNeeded();
    setContentSize(layout_->collectionViewContentSize());
}

void CollectionView::setFrame(const Rect& frame)
{
    // Taken before the base changes it. Only a new size can invalidate the layout here; a view
    // that merely moves in its parent keeps it.
    const Size old = bounds().size;
    ScrollView::setFrame(frame);
    if (layout_ && old != bounds().size && layout_->shouldInvalidateLayoutForBoundsChange(bounds())) {
        layout_->invalidateLayout();
    }
}

void CollectionView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    if (backgroundView_) {
        backgroundView_->setFrame(bounds());
        sendSubviewToBack(backgroundView_.get());
    }
    updateVisibleViews();
}

void CollectionView::setBounds(const Rect& newBounds)
{
    // Decided before the base call, since the old bounds are gone afterwards. The whole rectangle
    // is compared, so a moved origin also gives the layout the chance to ask for invalidation.
    const bool invalidate =
        layout_ && newBounds != bounds() && layout_->shouldInvalidateLayoutForBoundsChange(newBounds);
    ScrollView::setBounds(newBounds);
    if (invalidate) {
        layout_->invalidateLayout();
    }
}

// The background takes the bounds as its frame and so stands still while the content scrolls over
// it. The views are updated right here, not at the next layout pass, so new cells come in with the
// same step.
void CollectionView::contentOffsetDidChange()
{
    if (backgroundView_) {
        backgroundView_->setFrame(bounds());
    }
    updateVisibleViews();
}

Point CollectionView::adjustedTargetContentOffset(Point proposed, Point velocity)
{
    return layout_ ? layout_->targetContentOffsetForProposedContentOffset(proposed, velocity) : proposed;
}

void CollectionView::apply(CollectionReusableView& view, const CollectionViewLayoutAttributes& a)
{
    // Only what changed: setting a value again would cut short an animation under way.
    if (view.transform3D() != a.transform3D() || view.frame() != a.frame()) {
        // The frame is set under the identity, because it means the rectangle before any
        // transform. Set under a transform still in force it would be taken for the transformed
        // one.
        view.setTransform3D(ca::Transform3D::identity());
        view.setFrame(a.frame());
        view.setTransform3D(a.transform3D());
    }
    if (view.alpha() != a.alpha()) {
        view.setAlpha(a.alpha());
    }
    if (view.isHidden() != a.isHidden()) {
        view.setHidden(a.isHidden());
    }
    view.applyLayoutAttributes(a);
}

// Gets the view for one element from the data source, places it, records it and tells the
// delegate. A cell is mandatory and its absence throws. A supplementary view may be null: then
// nothing is recorded, and the source is asked again on the next update.
void CollectionView::show(const Key& key, const CollectionViewLayoutAttributesPtr& attributes)
{
    auto source = dataSource();
    if (!source) {
        return;
    }
    std::shared_ptr<CollectionReusableView> view;
    if (key.category == CollectionElementCategory::Cell) {
        auto cell = source->collectionViewCellForItemAtIndexPath(*this, key.path);
        if (!cell) {
            throw ns::InternalInconsistencyException(
                "the collection view's data source did not return a valid cell from "
                "-collectionView:cellForItemAtIndexPath: for index path " +
                key.path.description());
        }
        // Selection and highlight are kept by index path in this class, not in the cells, so a
        // cell that scrolls back in gets its state from here.
        cell->setSelected(selected_.count(key.path) > 0);
        cell->setHighlighted(highlighted_ == key.path);
        view = cell;
    } else {
        view = source->collectionViewViewForSupplementaryElementOfKind(*this, key.kind, key.path);
        if (!view) {
            return;
        }
    }
    // During an update an item that comes into view starts from where the layout says it appears.
    CollectionViewLayoutAttributesPtr initial;
    if (updating_ && key.category == CollectionElementCategory::Cell) {
        initial = layout_->initialLayoutAttributesForAppearingItemAtIndexPath(key.path);
    }
    // The starting place has to take effect at once, or a recycled view would glide in from
    // wherever it was last used. With initial attributes, the second apply() below then moves it
    // under the animation of the update.
    View::performWithoutAnimation([&] { apply(*view, initial ? *initial : *attributes); });
    if (initial) {
        apply(*view, *attributes);
    }
    if (view->superview() != this) {
        // Below the scroll indicators, above the background.
        addSubview(view);
    }
    // Recorded before the delegate is told, so the delegate can already look the cell up by its
    // path.
    shown_[key] = Shown{view, view->reuseIdentifier()};
    if (auto d = collectionDelegate()) {
        if (auto cell = std::dynamic_pointer_cast<CollectionViewCell>(view);
            cell && key.category == CollectionElementCategory::Cell) {
            d->collectionViewWillDisplayCell(*this, *cell, key.path);
        } else {
            d->collectionViewWillDisplaySupplementaryView(*this, *view, key.kind, key.path);
        }
    }
}

// Takes a view off the screen and gives it back to the pool. The caller must have removed the
// entry from shown_ already, since the delegate runs in here.
void CollectionView::hide(const Key& key, Shown shown)
{
    shown.view->removeFromSuperview();
    if (auto d = collectionDelegate()) {
        if (auto cell = std::dynamic_pointer_cast<CollectionViewCell>(shown.view);
            cell && key.category == CollectionElementCategory::Cell) {
            d->collectionViewDidEndDisplayingCell(*this, *cell, key.path);
        } else {
            d->collectionViewDidEndDisplayingSupplementaryView(*this, *shown.view, key.kind, key.path);
        }
    }
    // Last of all, so the view cannot be handed out again while the delegate is still looking at
    // it.
    pool_.enqueue(key.kind, shown.identifier, std::move(shown.view));
}

namespace {
// Where an element shows: its frame moved by its transform about the frame's centre. A corner at or behind
// the eye makes it count as everywhere.
Rect shownFrame(const CollectionViewLayoutAttributes& a)
{
    const Rect f = a.frame();
    const ca::Transform3D& t = a.transform3D();
    if (t.isIdentity())
        return f;
    // Corners are taken relative to the centre and moved back afterwards. For a frame at (10, 20)
    // of 100 by 50 the centre is (60, 45); scaled by 2, the corners lie at ±100 and ±50, which
    // gives (-40, -5) and 200 by 100.
    const double cx = f.minX() + f.width() / 2, cy = f.minY() + f.height() / 2;
    // Starts inside out, so the first corner sets all four limits.
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (double x : {-f.width() / 2, f.width() / 2}) {
        for (double y : {-f.height() / 2, f.height() / 2}) {
            // This sum is the divisor of the perspective projection. At zero the corner has no
            // finite place, and below zero it would land mirrored on the wrong side.
            if (x * t.m14 + y * t.m24 + t.m44 <= 0)
                return {-1e300, -1e300, 2e300, 2e300};
            const Point p = t.apply({x, y});
            x0 = std::min(x0, p.x + cx), x1 = std::max(x1, p.x + cx);
            y0 = std::min(y0, p.y + cy), y1 = std::max(y1, p.y + cy);
        }
    }
    return {x0, y0, x1 - x0, y1 - y0};
}
} // namespace

void CollectionView::updateVisibleViews()
{
    // Preparing sets the content size, and showing or hiding runs data source and delegate code,
    // any of which can lead back here. The inner call returns at once, so shown_ is not changed
    // under the loops below.
    if (laying_ || !layout_) {
        return;
    }
    laying_ = true;
    prepareLayoutIfNeeded();
    // Read after the layout was prepared, because the new content size may have moved the bounds.
    const Rect visible = bounds();
    // Keyed by category, kind and path: if the layout names an element twice, the later attributes
    // win.
    std::map<Key, CollectionViewLayoutAttributesPtr> wanted;
    for (const auto& a : layout_->layoutAttributesForElementsInRect(visible)) {
        if (!a || a->isHidden() || a->representedElementCategory() == CollectionElementCategory::DecorationView) {
            continue;
        }
        // Touching edges do not count as overlap. With visible rows from 0 to 100, an element that
        // starts at 100 gets no view.
        const Rect f = shownFrame(*a);
        // Only what truly overlaps: a layout may hand out a little more than was asked.
        if (f.maxX() <= visible.minX() || f.minX() >= visible.maxX() || f.maxY() <= visible.minY() ||
            f.minY() >= visible.maxY()) {
            continue;
        }
        wanted[Key{a->representedElementCategory(), a->representedElementKind(), a->indexPath()}] = a;
    }
    // What left goes first, so its views are back in the pool when show() asks for new ones in the
    // same pass.
    for (auto it = shown_.begin(); it != shown_.end();) {
        if (!wanted.count(it->first)) {
            auto key = it->first;
            auto entry = std::move(it->second);
            // Erased before hide() is called, with the iterator already moved on, so the delegate
            // sees shown_ without this entry.
            it = shown_.erase(it);
            hide(key, std::move(entry));
        } else {
            ++it;
        }
    }
    for (const auto& [key, attributes] : wanted) {
        if (auto it = shown_.find(key); it != shown_.end()) {
            apply(*it->second.view, *attributes);
        } else {
            show(key, attributes);
        }
    }
    // Elements with a z-index above 0 stay over the others, also over views added later, the higher over the
    // lower (equal ones in index order).
    std::vector<std::pair<long, const Key*>> raised;
    for (const auto& [key, attributes] : wanted) {
        if (attributes->zIndex() > 0) {
            raised.emplace_back(attributes->zIndex(), &key);
        }
    }
    std::stable_sort(raised.begin(), raised.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Adding a view again brings it to the front. Going from the lowest index to the highest
    // leaves the highest on top.
    for (const auto& [z, key] : raised) {
        // The key can be absent from shown_, because show() leaves out a supplementary element the
        // source has no view for.
        if (auto it = shown_.find(*key); it != shown_.end() && it->second.view->superview() == this) {
            addSubview(it->second.view);
        }
    }
    laying_ = false;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const
{
    std::vector<std::shared_ptr<CollectionViewCell>> cells;
    for (const auto& [key, entry] : shown_) {
        if (key.category == CollectionElementCategory::Cell) {
            // show() stores nothing but cells under this category, so the static cast holds.
            cells.push_back(std::static_pointer_cast<CollectionViewCell>(entry.view));
        }
    }
    return cells;
}

std::vector<ns::IndexPath> CollectionView::indexPathsForVisibleItems() const
{
    std::vector<ns::IndexPath> paths;
    for (const auto& [key, entry] : shown_) {
        if (key.category == CollectionElementCategory::Cell) {
            paths.push_back(key.path);
        }
    }
    return paths;
}

// Finds only cells on screen; for an item scrolled away the answer is null, although the item
// exists.
std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const ns::IndexPath& path) const
{
    auto it = shown_.find(Key{CollectionElementCategory::Cell, kCellKind, path});
    return it == shown_.end() ? nullptr : std::static_pointer_cast<CollectionViewCell>(it->second.view);
}

std::optional<ns::IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) const
{
    for (const auto& [key, entry] : shown_) {
        if (entry.view.get() == &cell && key.category == CollectionElementCategory::Cell) {
            return key.path;
        }
    }
    return std::nullopt;
}

std::optional<ns::IndexPath> CollectionView::indexPathForItemAtPoint(Point point) const
{
    if (!layout_) {
        return std::nullopt;
    }
    // The question is const, but the layout may be out of date and is then prepared first, so the
    // answer fits the current data.
    const_cast<CollectionView*>(this)->prepareLayoutIfNeeded();
    std::optional<ns::IndexPath> found;
    long z = 0;
    for (const auto& a : layout_->layoutAttributesForElementsInRect(Rect(point.x, point.y, 1, 1))) {
        // Where cells overlap, the highest z-index wins, and among equals the one the layout names
        // last, because of the >=. The first hit is taken whatever its index, even a negative one.
        if (a && a->representedElementCategory() == CollectionElementCategory::Cell && !a->isHidden() &&
            rectContainsPoint(a->frame(), point) && (!found || a->zIndex() >= z)) {
            found = a->indexPath();
            z = a->zIndex();
        }
    }
    return found;
}

CollectionViewLayoutAttributesPtr CollectionView::layoutAttributesForItemAtIndexPath(const ns::IndexPath& path) const
{
    if (!layout_) {
        return nullptr;
    }
    const_cast<CollectionView*>(this)->prepareLayoutIfNeeded();
    return layout_->layoutAttributesForItemAtIndexPath(path);
}

void CollectionView::scrollToItemAtIndexPath(const ns::IndexPath& path, unsigned long position, bool animated)
{
    auto attributes = layoutAttributesForItemAtIndexPath(path);
    if (!attributes) {
        return;
    }
    const Rect f = attributes->frame();
    const Rect b = bounds();
    Point offset = contentOffset();
    // One flag counts per axis, in the order tested, and an axis without a flag keeps its offset.
    // For an item from 300 to 350 in a view 200 high, top gives 300, centred 300 + 25 - 100 = 225,
    // and bottom 350 - 200 = 150.
    if (position & CollectionViewScrollPositionTop) {
        offset.y = f.minY();
    } else if (position & CollectionViewScrollPositionCenteredVertically) {
        offset.y = f.minY() + f.height() / 2 - b.height() / 2;
    } else if (position & CollectionViewScrollPositionBottom) {
        offset.y = f.maxY() - b.height();
    }
    if (position & CollectionViewScrollPositionLeft) {
        offset.x = f.minX();
    } else if (position & CollectionViewScrollPositionCenteredHorizontally) {
        offset.x = f.minX() + f.width() / 2 - b.width() / 2;
    } else if (position & CollectionViewScrollPositionRight) {
        offset.x = f.maxX() - b.width();
    }
    const Point lo = minimumContentOffset();
    const Point hi = maximumContentOffset();
    // An item near an end cannot always reach the wanted place: if the largest offset is 280, the
    // 300 asked for becomes 280.
    offset = {std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)};
    setContentOffset(offset, animated);
}

// Selects from code and does not tell the delegate; touchesEnded() makes those calls itself. No
// path clears the selection.
void CollectionView::selectItemAtIndexPath(const std::optional<ns::IndexPath>& path, bool animated,
                                           unsigned long scrollPosition)
{
    if (!path) {
        for (const auto& p : indexPathsForSelectedItems()) {
            deselectItemAtIndexPath(p, false);
        }
        return;
    }
    if (!allowsMultipleSelection_) {
        for (const auto& p : indexPathsForSelectedItems()) {
            if (p != *path) {
                deselectItemAtIndexPath(p, false);
            }
        }
    }
    // Recorded even if the item is off screen; show() marks its cell when it comes into view.
    selected_.insert(*path);
    if (auto cell = cellForItemAtIndexPath(*path)) {
        cell->setSelected(true);
    }
    if (scrollPosition != CollectionViewScrollPositionNone) {
        scrollToItemAtIndexPath(*path, scrollPosition, animated);
    }
}

void CollectionView::deselectItemAtIndexPath(const ns::IndexPath& path, bool)
{
    selected_.erase(path);
    if (auto cell = cellForItemAtIndexPath(path)) {
        cell->setSelected(false);
    }
}

// Taps: the content hears them once the scroll view lets it, so a drag never highlights.

std::shared_ptr<CollectionViewCell> CollectionView::cellAt(Point pointInWindow, const Touch&) const
{
    auto path = indexPathForItemAtPoint(convertPointFromView(pointInWindow, nullptr));
    return path ? cellForItemAtIndexPath(*path) : nullptr;
}

void CollectionView::touchesBegan(const TouchSet& touches, Event*)
{
    // One item is highlighted at a time, so a second finger is ignored until the first has ended
    // or been cancelled.
    if (!allowsSelection_ || touches.empty() || highlighted_) {
        return;
    }
    auto path = indexPathForItemAtPoint(touches.front()->locationInView(this));
    if (!path) {
        return;
    }
    auto d = collectionDelegate();
    // A refusal also prevents the selection, because touchesEnded() starts from highlighted_.
    if (d && !d->collectionViewShouldHighlightItemAtIndexPath(*this, *path)) {
        return;
    }
    highlighted_ = path;
    if (auto cell = cellForItemAtIndexPath(*path)) {
        cell->setHighlighted(true);
    }
    if (d) {
        d->collectionViewDidHighlightItemAtIndexPath(*this, *path);
    }
}

// Moving does not drop the highlight; where the finger lifts decides, in touchesEnded().
void CollectionView::touchesMoved(const TouchSet&, Event*) {}

void CollectionView::touchesCancelled(const TouchSet&, Event*)
{
    // Cleared before the callbacks, so a call that comes back in here finds nothing and the
    // delegate hears of it once.
    if (auto path = std::exchange(highlighted_, std::nullopt)) {
        if (auto cell = cellForItemAtIndexPath(*path)) {
            cell->setHighlighted(false);
        }
        if (auto d = collectionDelegate()) {
            d->collectionViewDidUnhighlightItemAtIndexPath(*this, *path);
        }
    }
}

void CollectionView::touchesEnded(const TouchSet& touches, Event* event)
{
    // Copied first, because touchesCancelled() below clears it while removing the highlight.
    auto path = highlighted_;
    touchesCancelled(touches, event);
    // The finger has to lift over the item it went down on; over another item or none, nothing is
    // selected.
    if (!path || touches.empty() || indexPathForItemAtPoint(touches.front()->locationInView(this)) != path) {
        return;
    }
    auto d = collectionDelegate();
    if (selected_.count(*path)) {
        // A tap on a selected item turns it off only with multiple selection. Otherwise it stays
        // selected and the delegate hears nothing.
        if (!allowsMultipleSelection_) {
            return;
        }
        if (d && !d->collectionViewShouldDeselectItemAtIndexPath(*this, *path)) {
            return;
        }
        deselectItemAtIndexPath(*path, true);
        if (d) {
            d->collectionViewDidDeselectItemAtIndexPath(*this, *path);
        }
        return;
    }
    if (d && !d->collectionViewShouldSelectItemAtIndexPath(*this, *path)) {
        return;
    }
    if (!allowsMultipleSelection_) {
        // Done here and not left to selectItemAtIndexPath(), which would deselect the others
        // without telling the delegate. By the time that is called there is nothing left for it to
        // deselect.
        for (const auto& p : indexPathsForSelectedItems()) {
            deselectItemAtIndexPath(p, true);
            if (d) {
                d->collectionViewDidDeselectItemAtIndexPath(*this, p);
            }
        }
    }
    selectItemAtIndexPath(*path, true, CollectionViewScrollPositionNone);
    if (d) {
        d->collectionViewDidSelectItemAtIndexPath(*this, *path);
    }
}

// Batch updates.

void CollectionView::recordOrRun(const std::function<void(ListUpdates&)>& change)
{
    if (batch_) {
        change(*batch_);
        return;
    }
    ListUpdates updates;
    change(updates);
    runUpdates(updates, nullptr);
}

void CollectionView::insertItemsAtIndexPaths(const std::vector<ns::IndexPath>& paths)
{
    recordOrRun([&](ListUpdates& u) { u.insertedItems.insert(u.insertedItems.end(), paths.begin(), paths.end()); });
}

void CollectionView::deleteItemsAtIndexPaths(const std::vector<ns::IndexPath>& paths)
{
    recordOrRun([&](ListUpdates& u) { u.deletedItems.insert(u.deletedItems.end(), paths.begin(), paths.end()); });
}

void CollectionView::reloadItemsAtIndexPaths(const std::vector<ns::IndexPath>& paths)
{
    recordOrRun([&](ListUpdates& u) { u.reloadedItems.insert(u.reloadedItems.end(), paths.begin(), paths.end()); });
}

void CollectionView::moveItemAtIndexPath(const ns::IndexPath& from, const ns::IndexPath& to)
{
    recordOrRun([&](ListUpdates& u) { u.movedItems.emplace_back(from, to); });
}

void CollectionView::insertSections(const std::vector<long>& sections)
{
    recordOrRun(
        [&](ListUpdates& u) { u.insertedSections.insert(u.insertedSections.end(), sections.begin(), sections.end()); });
}

void CollectionView::deleteSections(const std::vector<long>& sections)
{
    recordOrRun(
        [&](ListUpdates& u) { u.deletedSections.insert(u.deletedSections.end(), sections.begin(), sections.end()); });
}

void CollectionView::reloadSections(const std::vector<long>& sections)
{
    recordOrRun(
        [&](ListUpdates& u) { u.reloadedSections.insert(u.reloadedSections.end(), sections.begin(), sections.end()); });
}

void CollectionView::moveSection(long section, long toSection)
{
    recordOrRun([&](ListUpdates& u) { u.movedSections.emplace_back(section, toSection); });
}

void CollectionView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion)
{
    if (batch_) {
        // Nested: the inner changes join the outer batch.
        if (updates) {
            updates();
        }
        // The inner completion is called right away, before the outer batch has been carried out.
        if (completion) {
            completion(true);
        }
        return;
    }
    // runUpdates() takes these as the counts before the change, so they have to be read before
    // updates() alters the data.
    if (!countsRead_) {
        readCounts();
    }
    batch_.emplace();
    try {
        if (updates) {
            updates();
        }
    } catch (...) {
        // Left set, the batch would swallow every later change: each would be recorded and none
        // carried out.
        batch_.reset();
        throw;
    }
    ListUpdates recorded = std::move(*batch_);
    // Closed before the run, so a change made from a callback in runUpdates() starts an update of
    // its own and does not join a finished batch.
    batch_.reset();
    runUpdates(recorded, std::move(completion));
}

namespace {

// What the layout hears of the updates: each section and item deleted, inserted, reloaded (at its new place) or moved.
std::vector<CollectionViewUpdateItem> updateItemsOf(const ListUpdates& updates, const ListUpdateMap& map)
{
    std::vector<CollectionViewUpdateItem> items;
    // A whole section is named by a path whose item is kWholeSection. Deletions have only an old
    // path and insertions only a new one; reloads and moves carry both.
    for (long s : updates.deletedSections) {
        items.emplace_back(CollectionUpdateAction::Delete, ns::IndexPath{s, CollectionViewUpdateItem::kWholeSection},
                           std::nullopt);
    }
    for (long s : updates.insertedSections) {
        items.emplace_back(CollectionUpdateAction::Insert, std::nullopt,
                           ns::IndexPath{s, CollectionViewUpdateItem::kWholeSection});
    }
    for (long s : updates.reloadedSections) {
        items.emplace_back(CollectionUpdateAction::Reload, ns::IndexPath{s, CollectionViewUpdateItem::kWholeSection},
                           ns::IndexPath{s, CollectionViewUpdateItem::kWholeSection});
    }
    for (const auto& [from, to] : updates.movedSections) {
        items.emplace_back(CollectionUpdateAction::Move, ns::IndexPath{from, CollectionViewUpdateItem::kWholeSection},
                           ns::IndexPath{to, CollectionViewUpdateItem::kWholeSection});
    }
    for (const auto& p : updates.deletedItems) {
        items.emplace_back(CollectionUpdateAction::Delete, p, std::nullopt);
    }
    for (const auto& p : updates.insertedItems) {
        items.emplace_back(CollectionUpdateAction::Insert, std::nullopt, p);
    }
    for (const auto& p : updates.reloadedItems) {
        // The recorded path is the one from before the update. With an item inserted at 0 in the
        // same section, a reloaded item 2 is passed on as going from 2 to 3.
        items.emplace_back(CollectionUpdateAction::Reload, p, map.newPlace(p));
    }
    for (const auto& [from, to] : updates.movedItems) {
        items.emplace_back(CollectionUpdateAction::Move, from, to);
    }
    return items;
}

// The selection follows its items; a selected item that went is no longer selected.
std::set<ns::IndexPath> selectionAfterUpdates(const std::set<ns::IndexPath>& selectedBefore, const ListUpdateMap& map)
{
    // Collected in a new set, as old and new paths would mix in place: with an item inserted at 0,
    // {1, 2} becomes {2, 3}.
    std::set<ns::IndexPath> selected;
    for (const auto& p : selectedBefore) {
        if (auto place = map.newPlace(p)) {
            selected.insert(*place);
        }
    }
    return selected;
}

} // namespace

void CollectionView::runUpdates(const ListUpdates& updates, std::function<void(bool)> completion)
{
    if (!countsRead_) {
        readCounts();
    }
    // A copy, because readCounts() overwrites counts_. Both versions are needed to map old places
    // to new ones.
    const std::vector<long> before = counts_;
    readCounts();
    ListUpdateMap map;
    try {
        map = mapListUpdates(updates, before, counts_);
    } catch (...) {
        // Nothing changes: the views keep showing the counts they had.
        counts_ = before;
        throw;
    }

    // What the layout says before the change, for the items that leave.
    if (layout_) {
        prepareLayoutIfNeeded();
        // Has to happen before the layout is invalidated below: from then on it answers for the
        // new data, and the places the leaving cells start from could no longer be asked for.
        layout_->previous_.clear();
        for (const auto& [key, entry] : shown_) {
            if (key.category == CollectionElementCategory::Cell) {
                layout_->previous_[key.path] = layout_->layoutAttributesForItemAtIndexPath(key.path);
            }
        }
    }
    std::vector<CollectionViewUpdateItem> items = updateItemsOf(updates, map);
    // The selection and the shown views follow their items.
    selected_ = selectionAfterUpdates(selected_, map);
    // The path may now mean another item. With the highlight gone, lifting the finger selects
    // nothing.
    highlighted_.reset();
    std::set<ns::IndexPath> reloaded(map.reloaded.begin(), map.reloaded.end());
    std::map<Key, Shown> moved;
    std::vector<std::pair<Key, Shown>> leaving;
    for (auto& [key, entry] : shown_) {
        if (key.category != CollectionElementCategory::Cell) {
            // Headers and footers are asked for again.
            leaving.emplace_back(key, std::move(entry));
            continue;
        }
        auto place = map.newPlace(key.path);
        // A reloaded cell leaves as well, so the pass below asks the data source for a fresh one.
        // map.reloaded is matched against the new place, not against the old path in the key.
        if (!place || reloaded.count(*place)) {
            leaving.emplace_back(key, std::move(entry));
            continue;
        }
        // The view stays on screen and only its key changes, so the data source is not asked for
        // this cell again.
        moved[Key{key.category, key.kind, *place}] = std::move(entry);
    }
    shown_ = std::move(moved);

    if (layout_) {
        layout_->invalidateLayout();
        // The layout hears of the changes after it was marked invalid and before it is prepared,
        // so it can take them into account while it prepares.
        layout_->prepareForCollectionViewUpdates(items);
        prepareLayoutIfNeeded();
        setContentOffset(layout_->targetContentOffsetForProposedContentOffset(contentOffset()));
    }
    // Appearing items start where the layout says (show() places them), then everything moves together.
    std::vector<CollectionViewLayoutAttributesPtr> finals;
    for (auto& [key, entry] : leaving) {
        CollectionViewLayoutAttributesPtr last;
        if (layout_ && key.category == CollectionElementCategory::Cell) {
            last = layout_->finalLayoutAttributesForDisappearingItemAtIndexPath(key.path);
        }
        finals.push_back(last);
    }
    // Set just around updateVisibleViews(), so that show() gives only the cells of this update a
    // starting place and not those that scroll in later.
    updating_ = true;
    View::animateWithDuration(kUpdateSeconds, [&] {
        updateVisibleViews();
        updating_ = false;
        for (std::size_t i = 0; i < leaving.size(); ++i) {
            if (finals[i]) {
                apply(*leaving[i].second.view, *finals[i]);
            } else {
                leaving[i].second.view->setAlpha(0);
            }
        }
    });
    // The views that left go, and the caller hears, once the animation is over.
    std::weak_ptr<ns::Object> weak = shared_from_this();
    // The timer holds its own copy of leaving, which keeps those views alive until it fires. If
    // the collection view has gone by then, nothing is done and the completion is not called.
    ns::Timer::scheduledTimer(
        std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(kUpdateSeconds)), false,
        [weak, this, leaving, completion](ns::Timer&) mutable {
            if (!weak.lock()) {
                return;
            }
            for (auto& [key, entry] : leaving) {
                // The fade left the view transparent, and it goes back to the pool now, so the
                // alpha is restored for its next use.
                entry.view->setAlpha(1);
                hide(key, std::move(entry));
            }
            if (completion) {
                completion(true);
            }
        });
    if (layout_) {
        // Called once the animations are set up, while the views that left are still waiting for
        // the timer.
        layout_->finalizeCollectionViewUpdates();
    }
}

} // namespace ui
