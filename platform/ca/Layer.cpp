/*
 * Holds the layer tree, its properties, its drawing into contents and its running animations. A
 * typical setter saves the old value, stores the new one through setObservedValue and calls
 * runActionForKey, which records the change and may start an implicit animation from the old
 * value. noteChange raises revision counters on the layer and everything above it, then asks the
 * display link for a frame. Children are owned through shared pointers, while superlayer_ and
 * maskOwner_ are plain back pointers that must be cleared whenever a link is cut.
 */
#include "platform/ca/Layer.h"

#include "platform/ca/DisplayLink.h"

#include "platform/foundation/runloop/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace ca {

// One animation in progress. It is shared so that the delayed finish callback can watch it weakly,
// and its address identifies that callback when it has to be cancelled.
struct Layer::Running {
    std::string key;
    std::shared_ptr<Animation> animation;
    std::shared_ptr<Transaction::Group> group;
};

namespace {
// Counts changes over all layers. Relaxed order is enough because the number guards no other data.
std::atomic<std::uint64_t> changes{0};
}

Layer::Layer() = default;

std::uint64_t Layer::changeCount()
{
    return changes.load(std::memory_order_relaxed);
}

// Setting wholeRevision_ equal to the new ownRevision_ marks the whole layer as changed;
// setContents with a rectangle may later take that back. A Placement change leaves this layer's
// own pictureRevision_ alone, but every layer above still counts a picture change. So a new
// position on a child raises the child's subtree revision and both the subtree and picture
// revisions of its parent.
void Layer::noteChange(ChangeReach reach)
{
    {
        std::lock_guard<std::mutex> lock(partialMutex_);
        wholeRevision_ = ++ownRevision_;
    }
    if (reach == ChangeReach::Picture)
        ++pictureRevision_;
    ++subtreeRevision_;
    // Up through superlayers and the layers that masks serve: a rasterised picture above shows the change too.
    for (Layer* layer = superlayer_ ? superlayer_ : maskOwner_; layer;
         layer = layer->superlayer_ ? layer->superlayer_ : layer->maskOwner_) {
        ++layer->subtreeRevision_;
        ++layer->pictureRevision_;
    }
    changes.fetch_add(1, std::memory_order_relaxed);
    DisplayLink::requestFrame();
}

Layer::~Layer()
{
    // Children and the mask may outlive this layer when others hold them, so their back pointers
    // are cleared before they dangle.
    for (auto& child : sublayers_) {
        child->superlayer_ = nullptr;
    }
    if (mask_)
        mask_->maskOwner_ = nullptr;
    // Whoever waits on an animation of a dropped layer learns that it did not finish.
    while (!animations_.empty()) {
        stopRunning(animations_.size() - 1, false);
    }
}

LayerPtr Layer::create()
{
    return LayerPtr(new Layer());
}

void Layer::setBounds(const cg::Rect& bounds)
{
    AnimationValue old = bounds_;
    const ValueChange change = bounds == bounds_ ? ValueChange::Unchanged : ValueChange::Changed;
    // Only a new size asks for layout. Moving the bounds origin, as scrolling does, shifts the
    // sublayers without laying them out again.
    if (bounds.width() != bounds_.width() || bounds.height() != bounds_.height()) {
        needsLayout_ = true;
    }
    setObservedValue("bounds", bounds_, bounds);
    runActionForKey("bounds", old, change);
}

void Layer::setPosition(const cg::Point& position)
{
    AnimationValue old = position_;
    const ValueChange change = position == position_ ? ValueChange::Unchanged : ValueChange::Changed;
    setObservedValue("position", position_, position);
    runActionForKey("position", old, change);
}

void Layer::setAnchorPoint(const cg::Point& anchorPoint)
{
    AnimationValue old = anchorPoint_;
    setObservedValue("anchorPoint", anchorPoint_, anchorPoint);
    runActionForKey("anchorPoint", old);
}

void Layer::setTransform(const Transform3D& transform)
{
    AnimationValue old = transform_;
    setObservedValue("transform", transform_, transform);
    runActionForKey("transform", old);
}

void Layer::setAffineTransform(const cg::AffineTransform& transform)
{
    setTransform(Transform3D::makeAffineTransform(transform));
}

namespace {
// Keeps what a transform does to the plane z = 0 and sends the result back into it.
Transform3D flattened(Transform3D t)
{
    // The perspective terms m14 and m24 are left alone, so a tilted layer still looks tilted. With
    // the rest of the z row and column zeroed, m33 must be 1 or the matrix would have no inverse,
    // and point conversion and hit testing need one.
    t.m13 = t.m23 = t.m43 = 0;
    t.m31 = t.m32 = t.m34 = 0;
    t.m33 = 1;
    return t;
}

cg::Rect boundingBox(const cg::Rect& rect, const Transform3D& t)
{
    // All four corners are needed because a rotation can make any of them the extreme one: a 100
    // by 50 rectangle turned by 90 degrees gives a box 50 wide and 100 high.
    cg::Point corners[4] = {t.apply({rect.minX(), rect.minY()}), t.apply({rect.maxX(), rect.minY()}),
                            t.apply({rect.minX(), rect.maxY()}), t.apply({rect.maxX(), rect.maxY()})};
    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const auto& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}
} // namespace

cg::Rect Layer::frame() const
{
    return boundingBox(bounds_, transform3DToSuperlayer());
}

// Works backwards from the frame to bounds size and position, keeping the bounds origin. With an
// anchor of (0.5, 0.5), a frame at (10, 20) sized 100 by 40 gives position (60, 40). The transform
// takes no part, so frame() gives the same rectangle back only if the transform leaves the box as
// it is.
void Layer::setFrame(const cg::Rect& frame)
{
    cg::Rect b = bounds_;
    b.size = {frame.width(), frame.height()};
    setBounds(b);
    setPosition({frame.minX() + anchorPoint_.x * frame.width(), frame.minY() + anchorPoint_.y * frame.height()});
}

void Layer::setOpacity(double opacity)
{
    AnimationValue old = opacity_;
    setObservedValue("opacity", opacity_, std::clamp(opacity, 0.0, 1.0));
    runActionForKey("opacity", old);
}

void Layer::setHidden(bool hidden)
{
    AnimationValue old = hidden_;
    setObservedValue("hidden", hidden_, hidden);
    runActionForKey("hidden", old);
}

void Layer::setBackgroundColor(std::optional<cg::Color> color)
{
    AnimationValue old = backgroundColor_ ? AnimationValue(*backgroundColor_) : AnimationValue();
    setObservedValue("backgroundColor", backgroundColor_, color);
    runActionForKey("backgroundColor", old);
}

void Layer::setCornerRadius(double radius)
{
    AnimationValue old = cornerRadius_;
    setObservedValue("cornerRadius", cornerRadius_, std::max(0.0, radius));
    runActionForKey("cornerRadius", old);
}

void Layer::setBorderWidth(double width)
{
    AnimationValue old = borderWidth_;
    setObservedValue("borderWidth", borderWidth_, std::max(0.0, width));
    runActionForKey("borderWidth", old);
}

void Layer::setBorderColor(const cg::Color& color)
{
    AnimationValue old = borderColor_;
    setObservedValue("borderColor", borderColor_, color);
    runActionForKey("borderColor", old);
}

void Layer::setMasksToBounds(bool masks)
{
    noteChange();
    setObservedValue("masksToBounds", masksToBounds_, masks);
}

void Layer::setMask(LayerPtr mask)
{
    // A mask serves one owner at a time, so it is first taken from the other layer, whose own
    // setMask(nullptr) clears the back pointer before this layer claims it.
    if (mask && mask->maskOwner_ && mask->maskOwner_ != this)
        mask->maskOwner_->setMask(nullptr);
    if (mask_ && mask_ != mask)
        mask_->maskOwner_ = nullptr;
    // A mask above its owner would make the revisions go round for ever; such a tree cannot be drawn either.
    bool above = false;
    for (const Layer* layer = this; mask && layer && !above; layer = layer->superlayer_)
        above = layer == mask.get();
    if (mask && !above)
        mask->maskOwner_ = this;
    noteChange();
    setObservedValue("mask", mask_, std::move(mask));
}

std::shared_ptr<ShapeLayer> ShapeLayer::create()
{
    return std::shared_ptr<ShapeLayer>(new ShapeLayer());
}

void ShapeLayer::setPath(cg::Path path)
{
    noteChange();
    willChangeValueForKey("path");
    path_ = std::move(path);
    didChangeValueForKey("path");
}

void ShapeLayer::setFillColor(std::optional<cg::Color> color)
{
    noteChange();
    setObservedValue("fillColor", fillColor_, color);
}

void ShapeLayer::setStrokeColor(std::optional<cg::Color> color)
{
    noteChange();
    setObservedValue("strokeColor", strokeColor_, color);
}

void ShapeLayer::setLineWidth(double width)
{
    noteChange();
    setObservedValue("lineWidth", lineWidth_, std::max(0.0, width));
}

void Layer::setContents(cg::Image contents)
{
    AnimationValue old = contents_;
    setObservedValue("contents", contents_, std::move(contents));
    // Cached device pixels belong to one picture, recognised by its data pointer. Setting the same
    // picture again keeps them.
    if (devicePixels_.source.data() != contents_.data())
        devicePixels_ = {};
    // What the compositor knew of the old picture is let go with it.
    if (opaqueRows_.of.data() != contents_.data())
        opaqueRows_.of = {}, opaqueRows_.runs.clear();
    if (opaqueRows_.checked.data() != contents_.data())
        opaqueRows_.checked = {};
    runActionForKey("contents", old);
    contentsDidChange();
}

// Makes an ordinary whole change and then narrows it to the given rectangle, in bounds units. Say
// ownRevision_ is 7 and wholeRevision_ 5: the plain setter makes both 8, and since exactly one
// change was added, wholeRevision_ returns to 5. A reader that last saw revision 7 then learns of
// a partial change only. A picture of another size or scale stays a whole change.
void Layer::setContents(cg::Image contents, const cg::Rect& changed)
{
    const bool sameSize = contents_ && contents && contents.width() == contents_.width() &&
                          contents.height() == contents_.height() && contents.scale() == contents_.scale();
    std::uint64_t whole = 0, own = 0;
    {
        std::lock_guard<std::mutex> lock(partialMutex_);
        whole = wholeRevision_, own = ownRevision_;
    }
    // The lock has to be released by now, because this call reaches noteChange, which locks the
    // same non-recursive mutex.
    setContents(std::move(contents));
    if (!sameSize)
        return;
    std::lock_guard<std::mutex> lock(partialMutex_);
    // Only the one change of the contents is taken back from whole to partial; anything more stays whole.
    if (ownRevision_ != own + 1 || wholeRevision_ != ownRevision_)
        return;
    wholeRevision_ = whole;
    // Rectangles not yet taken are merged into one box, so several presents between two composites
    // lose nothing.
    if (partial_) {
        const double x0 = std::min(partial_->minX(), changed.minX()), y0 = std::min(partial_->minY(), changed.minY());
        partial_ = cg::Rect{x0, y0, std::max(partial_->maxX(), changed.maxX()) - x0,
                            std::max(partial_->maxY(), changed.maxY()) - y0};
    } else {
        partial_ = changed;
    }
}

// Hands over the collected rectangle and clears it, even if a whole change after `since` makes it
// useless. An empty result therefore means either a whole change or no recorded part; the
// revisions tell which.
std::optional<cg::Rect> Layer::takePartialChange(std::uint64_t since)
{
    std::lock_guard<std::mutex> lock(partialMutex_);
    std::optional<cg::Rect> part;
    part.swap(partial_);
    if (wholeRevision_ > since)
        return std::nullopt;
    return part;
}

void Layer::setContentsGravity(ContentsGravity gravity)
{
    noteChange();
    setObservedValue("contentsGravity", contentsGravity_, gravity);
}

void Layer::setContentsCenter(const cg::Rect& rect)
{
    AnimationValue old = contentsCenter_;
    setObservedValue("contentsCenter", contentsCenter_, rect);
    runActionForKey("contentsCenter", old);
}

void Layer::setShadowColor(const cg::Color& color)
{
    AnimationValue old = shadowColor_;
    setObservedValue("shadowColor", shadowColor_, color);
    runActionForKey("shadowColor", old);
}

void Layer::setShadowOpacity(double opacity)
{
    AnimationValue old = shadowOpacity_;
    setObservedValue("shadowOpacity", shadowOpacity_, std::clamp(opacity, 0.0, 1.0));
    runActionForKey("shadowOpacity", old);
}

void Layer::setShadowOffset(cg::Size offset)
{
    noteChange();
    setObservedValue("shadowOffset", shadowOffset_, offset);
}

void Layer::setShadowRadius(double radius)
{
    AnimationValue old = shadowRadius_;
    setObservedValue("shadowRadius", shadowRadius_, std::max(0.0, radius));
    runActionForKey("shadowRadius", old);
}

void Layer::setShadowPath(std::optional<cg::Path> path)
{
    // Static, because the lambda below returns a reference to it when there is no path.
    static const std::vector<cg::Path::Element> none;
    const auto elementsOf = [](const std::optional<cg::Path>& p) -> const std::vector<cg::Path::Element>& {
        return p ? p->elements() : none;
    };
    const auto sameElement = [](const cg::Path::Element& a, const cg::Path::Element& b) {
        return a.type == b.type && a.points[0] == b.points[0] && a.points[1] == b.points[1] &&
               a.points[2] == b.points[2];
    };
    // These refer into shadowPath_ and path, so the comparison has to be over before the move
    // below. An absent path and an empty one have equal element lists, which is why has_value is
    // compared as well.
    const auto &before = elementsOf(shadowPath_), &after = elementsOf(path);
    // The same path set again (a cell laid out once more) casts the same shadow.
    if (shadowPath_.has_value() != path.has_value() ||
        !std::equal(before.begin(), before.end(), after.begin(), after.end(), sameElement))
        noteChange();
    willChangeValueForKey("shadowPath");
    shadowPath_ = std::move(path);
    didChangeValueForKey("shadowPath");
}

cg::Rect contentsRectForGravity(ContentsGravity gravity, const cg::Rect& b, cg::Size size)
{
    const double w = size.width, h = size.height;
    switch (gravity) {
    case ContentsGravity::Resize:
        return b;
    case ContentsGravity::ResizeAspect:
    case ContentsGravity::ResizeAspectFill: {
        if (w <= 0 || h <= 0)
            return b;
        // ResizeAspect takes the smaller ratio and ResizeAspectFill the larger. For bounds of 200
        // by 100 at the origin and a 100 by 100 picture, the ratios are 2 and 1: fitting gives 100
        // by 100 at x = 50, filling gives 200 by 200 at y = -50, spilling over equally above and
        // below.
        const double sx = b.width() / w, sy = b.height() / h;
        const double k = gravity == ContentsGravity::ResizeAspect ? std::min(sx, sy) : std::max(sx, sy);
        return {b.minX() + (b.width() - w * k) / 2, b.minY() + (b.height() - h * k) / 2, w * k, h * k};
    }
    default:
        break;
    }
    // The remaining gravities keep the picture's size. Both axes start centred, and the two
    // switches below each override one axis, so Top stays centred across while TopLeft changes
    // both. Smaller y is nearer the top.
    double x = b.minX() + (b.width() - w) / 2, y = b.minY() + (b.height() - h) / 2;
    switch (gravity) {
    case ContentsGravity::Top:
    case ContentsGravity::TopLeft:
    case ContentsGravity::TopRight:
        y = b.minY();
        break;
    case ContentsGravity::Bottom:
    case ContentsGravity::BottomLeft:
    case ContentsGravity::BottomRight:
        y = b.maxY() - h;
        break;
    default:
        break;
    }
    switch (gravity) {
    case ContentsGravity::Left:
    case ContentsGravity::TopLeft:
    case ContentsGravity::BottomLeft:
        x = b.minX();
        break;
    case ContentsGravity::Right:
    case ContentsGravity::TopRight:
    case ContentsGravity::BottomRight:
        x = b.maxX() - w;
        break;
    default:
        break;
    }
    return {x, y, w, h};
}

void Layer::setContentsScale(double scale)
{
    noteChange();
    // A scale of zero or less falls back to 1, so pixel sizes derived from it stay meaningful.
    setObservedValue("contentsScale", contentsScale_, scale > 0 ? scale : 1.0);
}

void Layer::setShouldRasterize(bool rasterize)
{
    if (rasterize == shouldRasterize_)
        return;
    shouldRasterize_ = rasterize;
    if (!rasterize)
        rasterPixels_ = {}; // a picture of an old subtree is never shown again
    noteChange();
}

void Layer::setRasterizationScale(double scale)
{
    scale = scale > 0 ? scale : 1.0;
    if (scale == rasterizationScale_)
        return;
    rasterizationScale_ = scale;
    noteChange();
}

// Callers pass a pointer of their own, not the entry in sublayers_: erasing that entry may drop
// the last other reference, and the layer is still used afterwards. A layer without a superlayer
// is left as it is.
void Layer::detach(const LayerPtr& layer)
{
    if (Layer* parent = layer->superlayer_) {
        parent->noteChange();
        auto& siblings = parent->sublayers_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), layer), siblings.end());
        layer->superlayer_ = nullptr;
    }
}

void Layer::adopt(const LayerPtr& layer)
{
    layer->superlayer_ = this;
}

void Layer::addSublayer(const LayerPtr& layer)
{
    insertSublayer(layer, sublayers_.size());
}

void Layer::insertSublayer(const LayerPtr& layer, std::size_t index)
{
    if (!layer || layer.get() == this) {
        return;
    }
    LayerPtr keep = layer; // the old superlayer may hold the only reference
    detach(keep);
    noteChange();
    // The index is limited only after detaching, since a move within the same parent shortens the
    // list. Moving the first of three sublayers to index 3 leaves two entries, so the index
    // becomes 2 and the layer ends up last.
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), keep);
    adopt(keep);
}

void Layer::insertSublayerBelow(const LayerPtr& layer, const Layer* sibling)
{
    if (!layer) {
        return;
    }
    LayerPtr keep = layer;
    // Detaching before the search makes the sibling's index right for the shortened list. If the
    // sibling is not found, the layer goes to the bottom here, and to the top in
    // insertSublayerAbove.
    detach(keep);
    auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [&](const LayerPtr& l) { return l.get() == sibling; });
    insertSublayer(keep, it == sublayers_.end() ? 0 : static_cast<std::size_t>(it - sublayers_.begin()));
}

void Layer::insertSublayerAbove(const LayerPtr& layer, const Layer* sibling)
{
    if (!layer) {
        return;
    }
    LayerPtr keep = layer;
    detach(keep);
    auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [&](const LayerPtr& l) { return l.get() == sibling; });
    insertSublayer(keep,
                   it == sublayers_.end() ? sublayers_.size() : static_cast<std::size_t>(it - sublayers_.begin()) + 1);
}

void Layer::replaceSublayer(const Layer* old, const LayerPtr& with)
{
    auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [&](const LayerPtr& l) { return l.get() == old; });
    if (it == sublayers_.end() || !with) {
        return;
    }
    auto index = static_cast<std::size_t>(it - sublayers_.begin());
    // Keeps the replaced layer alive until its superlayer pointer has been cleared.
    LayerPtr gone = *it;
    detach(gone);
    insertSublayer(with, index);
}

void Layer::removeFromSuperlayer()
{
    if (superlayer_) {
        // The parent may hold the last reference, so this one keeps the layer alive until the call
        // ends. It requires the layer to be owned by a shared pointer, as create() arranges.
        auto self = std::static_pointer_cast<Layer>(shared_from_this());
        detach(self);
    }
}

// Moves the anchor to the origin, applies the transform there, then moves it to the position, so
// rotation and scaling turn about the anchor. With bounds of 100 by 40 at the origin, an anchor of
// (0.5, 0.5) and position (60, 40), an identity transform comes to a translation by (10, 20).
Transform3D Layer::transform3DToSuperlayer() const
{
    cg::Point anchor{bounds_.origin.x + anchorPoint_.x * bounds_.size.width,
                     bounds_.origin.y + anchorPoint_.y * bounds_.size.height};
    // Most layers are only placed: the two products below come to this translation, to the bit, and a composite
    // asks for every layer's several times.
    if (transform_.isIdentity())
        return Transform3D::makeTranslation(position_.x - anchor.x, position_.y - anchor.y, 0);
    return flattened(Transform3D::makeTranslation(-anchor.x, -anchor.y, 0)
                         .concat(transform_)
                         .concat(Transform3D::makeTranslation(position_.x, position_.y, 0)));
}

// Goes from this layer outwards, each parent's transform applied after its child's. The topmost
// layer's own placement is included, so results lie in the space around the root rather than in
// its bounds; conversions with a null layer use that same space.
Transform3D Layer::transformToRoot() const
{
    Transform3D t = transform3DToSuperlayer();
    for (const Layer* p = superlayer_; p; p = p->superlayer_) {
        t = t.concat(p->transform3DToSuperlayer());
    }
    return t;
}

cg::Point Layer::convertPointToLayer(cg::Point point, const Layer* layer) const
{
    cg::Point inRoot = transformToRoot().apply(point);
    return layer ? layer->transformToRoot().inverted().apply(inRoot) : inRoot;
}

cg::Point Layer::convertPointFromLayer(cg::Point point, const Layer* layer) const
{
    cg::Point inRoot = layer ? layer->transformToRoot().apply(point) : point;
    return transformToRoot().inverted().apply(inRoot);
}

bool Layer::containsPoint(cg::Point p) const
{
    // The far edges are excluded, so a point on the edge shared by two adjoining layers belongs to
    // just one of them.
    return p.x >= bounds_.minX() && p.x < bounds_.maxX() && p.y >= bounds_.minY() && p.y < bounds_.maxY();
}

// Takes the point in the superlayer's coordinates and passes it down in its own. Sublayers are
// tried from last to first because later ones are drawn on top; if none is hit, the layer itself
// is the answer. A hidden or fully transparent layer rules out its whole subtree.
Layer* Layer::hitTest(cg::Point point)
{
    if (hidden_ || opacity_ <= 0) {
        return nullptr;
    }
    cg::Point local = transform3DToSuperlayer().inverted().apply(point);
    // As on the platform, a point outside a layer's bounds misses its sublayers too.
    if (!containsPoint(local)) {
        return nullptr;
    }
    for (auto it = sublayers_.rbegin(); it != sublayers_.rend(); ++it) {
        if (Layer* hit = (*it)->hitTest(local)) {
            return hit;
        }
    }
    return this;
}

void Layer::setNeedsDisplay()
{
    noteChange();
    needsDisplay_ = true;
    // With needsDisplay_ set, no rectangle means that everything is to be redrawn.
    dirtyRect_.reset();
}

void Layer::setNeedsDisplayInRect(const cg::Rect& rect)
{
    if (rect.width() <= 0 || rect.height() <= 0) {
        return;
    }
    noteChange();
    const cg::Rect r{rect.minX(), rect.minY(), rect.width(), rect.height()};
    if (!needsDisplay_) {
        needsDisplay_ = true;
        dirtyRect_ = r;
    } else if (dirtyRect_) {
        const double x0 = std::min(dirtyRect_->minX(), r.minX()), y0 = std::min(dirtyRect_->minY(), r.minY());
        const double x1 = std::max(dirtyRect_->maxX(), r.maxX()), y1 = std::max(dirtyRect_->maxY(), r.maxY());
        dirtyRect_ = cg::Rect{x0, y0, x1 - x0, y1 - y0};
    }
}

cg::Rect Layer::needsDisplayRect() const
{
    return dirtyRect_ ? *dirtyRect_ : bounds_;
}

void Layer::layoutIfNeeded()
{
    if (needsLayout_) {
        // Cleared before the call, so a layout request made while laying out survives for the next
        // pass.
        needsLayout_ = false;
        layoutSublayers();
    }
    // A copy: layout may change the tree.
    const std::vector<LayerPtr> subs = sublayers_;
    for (const auto& sub : subs) {
        sub->layoutIfNeeded();
    }
}

bool Layer::drawsInContext() const
{
    auto d = delegate();
    return d && d->implementsDrawLayer();
}

void Layer::drawInContext(cg::BitmapContext& context)
{
    if (auto d = delegate(); d && d->implementsDrawLayer()) {
        d->drawLayer(*this, context);
    }
}

// The answer has three forms: no value lets runActionForKey build its default animation, a null
// pointer inside the value suppresses animation, and a pointer supplies the one to run.
std::optional<std::shared_ptr<Animation>> Layer::actionForKey(const std::string& key)
{
    if (auto d = delegate()) {
        return d->actionForLayer(*this, key);
    }
    return std::nullopt;
}

void Layer::displayIfNeeded()
{
    if (needsDisplay_) {
        display();
    }
}

void Layer::display()
{
    noteChange();
    // The marks are taken and cleared before drawing, so anything the delegate marks while drawing
    // waits for the next display.
    needsDisplay_ = false;
    const std::optional<cg::Rect> dirty = dirtyRect_;
    dirtyRect_.reset();
    // Without a drawing delegate the contents stay untouched, so a picture set directly is not
    // wiped.
    if (!drawsInContext()) {
        return;
    }
    // One bitmap holds at most 32767 pixels a side: a longer layer (a whole laid-out page) draws at the largest
    // scale that fits rather than not at all.
    constexpr double kLargestSide = 32767;
    double scale = contentsScale_;
    const double side = std::max(bounds_.width(), bounds_.height());
    // Bounds 50000 high at scale 2 would need 100000 pixels; the scale drops to 32767 / 50000,
    // about 0.655.
    if (side * scale > kLargestSide)
        scale = kLargestSide / side;
    int w = static_cast<int>(std::ceil(bounds_.width() * scale));
    int h = static_cast<int>(std::ceil(bounds_.height() * scale));
    if (w <= 0 || h <= 0) {
        contents_ = cg::Image();
        contentsDidChange();
        return;
    }
    // The product of side and reduced scale can round to just above the limit and ceil to 32768,
    // hence the second limit here.
    auto context = cg::BitmapContext::create(std::min(w, int(kLargestSide)), std::min(h, int(kLargestSide)),
                                             cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, scale);
    // Puts the bounds origin at the bitmap's corner, so the delegate draws in the layer's own
    // coordinates even when scrolled.
    context->translateCTM(-bounds_.minX(), -bounds_.minY());
    // A partial redraw keeps the contents outside the marked part.
    if (dirty && contents_ && contents_.width() == w && contents_.height() == h) {
        // Copy mode carries the old pixels over exactly, alpha included. The clip then protects
        // them, and clearing the marked part keeps translucent drawing from piling up on its
        // earlier version.
        context->setBlendMode(cg::BlendMode::Copy);
        context->drawImage(contents_, bounds_);
        context->setBlendMode(cg::BlendMode::Normal);
        context->clipToRect(*dirty);
        context->clearRect(*dirty);
    }
    drawInContext(*context);
    // Drawn contents are not an animated change.
    setObservedValue("contents", contents_, context->makeImage());
    contentsDidChange();
}

// Called after the property has its new value, with the old one passed in. An unchanged value
// skips the change count but can still start an action. Disabled actions stop only the animation;
// the change has been recorded by then.
void Layer::runActionForKey(const std::string& key, AnimationValue oldValue, ValueChange change)
{
    // Where the layer sits and how it shows are applied to its picture, not drawn into it.
    const bool placement =
        key == "position" || key == "anchorPoint" || key == "transform" || key == "opacity" || key == "hidden";
    if (change == ValueChange::Changed)
        noteChange(placement ? ChangeReach::Placement : ChangeReach::Picture);
    if (Transaction::disableActions()) {
        return;
    }
    std::shared_ptr<Animation> action;
    std::optional<std::shared_ptr<Animation>> fromDelegate = actionForKey(key);
    if (fromDelegate) {
        action = *fromDelegate;
    } else {
        auto basic = BasicAnimation::animationWithKeyPath(key);
        basic->setDuration(Transaction::animationDuration());
        basic->setTimingFunction(Transaction::animationTimingFunction());
        action = basic;
    }
    if (!action) {
        return;
    }
    if (auto basic = std::dynamic_pointer_cast<BasicAnimation>(action)) {
        // A start value chosen by the delegate is kept. Otherwise the animation begins at the old
        // value, which the layer itself no longer holds.
        if (std::holds_alternative<std::monostate>(basic->fromValue())) {
            basic->setFromValue(std::move(oldValue));
        }
        if (basic->keyPath().empty()) {
            basic->setKeyPath(key);
        }
    }
    addAnimation(action, key);
}

// Runs a copy, so later edits to the caller's object have no effect. A non-empty key holds one
// animation at a time: the earlier one is stopped as unfinished first. Animations without a key
// run side by side.
void Layer::addAnimation(const std::shared_ptr<Animation>& animation, const std::string& key)
{
    if (!animation) {
        return;
    }
    if (!key.empty()) {
        removeAnimationForKey(key);
    }
    auto running = std::make_shared<Running>(Running{key, animation->copy(), Transaction::currentGroup()});
    Transaction::groupAnimationStarted(running->group);
    animations_.push_back(running);
    if (auto d = running->animation->delegate()) {
        d->animationDidStart(*running->animation);
    }
    if (running->animation->repeatsForever()) {
        return; // ends only when removed
    }
    // Both captures are weak, so the pending callback keeps neither the layer nor the animation
    // alive. If the start delegate has already removed the animation, the lock or the search in
    // the list fails and nothing is stopped twice.
    std::weak_ptr<Layer> weakSelf = std::static_pointer_cast<Layer>(shared_from_this());
    std::weak_ptr<Running> weakRunning = running;
    ns::RunLoop::main().performSelector(ns::Selector(running.get(), "animationDidFinish",
                                                     [weakSelf, weakRunning] {
                                                         auto self = weakSelf.lock();
                                                         auto r = weakRunning.lock();
                                                         if (!self || !r) {
                                                             return;
                                                         }
                                                         auto& list = self->animations_;
                                                         auto it = std::find(list.begin(), list.end(), r);
                                                         if (it != list.end()) {
                                                             self->stopRunning(
                                                                 static_cast<std::size_t>(it - list.begin()), true);
                                                         }
                                                     }),
                                        running->animation->activeDuration(), ns::RunLoopMode::Common);
}

// The single way out for every animation, finished or not. The entry leaves the list and its timer
// is cancelled before any callback runs, so a delegate or completion may add or remove animations.
// The local pointer keeps the animation alive until the group has been told.
void Layer::stopRunning(std::size_t index, bool finished)
{
    auto running = animations_[index];
    animations_.erase(animations_.begin() + static_cast<std::ptrdiff_t>(index));
    ns::RunLoop::main().cancelPreviousPerformRequests(running.get());
    auto& animation = *running->animation;
    if (auto d = animation.delegate()) {
        d->animationDidStop(animation, finished);
    }
    if (animation.completion()) {
        animation.completion()(finished);
    }
    Transaction::groupAnimationStopped(running->group, finished);
}

// Returns the running copy, not the object handed to addAnimation. An empty key finds nothing.
std::shared_ptr<Animation> Layer::animationForKey(const std::string& key) const
{
    for (const auto& r : animations_) {
        if (!key.empty() && r->key == key) {
            return r->animation;
        }
    }
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const
{
    std::vector<std::string> keys;
    for (const auto& r : animations_) {
        if (!r->key.empty()) {
            keys.push_back(r->key);
        }
    }
    return keys;
}

void Layer::removeAnimationForKey(const std::string& key)
{
    for (std::size_t i = 0; i < animations_.size(); ++i) {
        if (animations_[i]->key == key) {
            stopRunning(i, false);
            // Returns at once, because the callbacks just run may have altered the list and made
            // the index stale.
            return;
        }
    }
}

void Layer::removeAllAnimations()
{
    // Tests the list again each time, so an animation added by a stop callback is stopped as well.
    while (!animations_.empty()) {
        stopRunning(0, false);
    }
}

std::shared_ptr<GLLayer> GLLayer::create()
{
    return std::shared_ptr<GLLayer>(new GLLayer());
}

cg::Image GLLayer::contentsForCompositing()
{
    // The provider is asked at each call and receives this layer; without one, the stored contents
    // are used.
    return provider_ ? provider_(*this) : contents();
}

} // namespace ca
