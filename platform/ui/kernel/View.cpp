/*
 * Keeps a tree of views in step with a tree of layers: geometry, colours and visibility live on
 * the layer, while order, tint, constraints, touches and animation settings are handled here. A
 * change of size or constraints marks views and queues one layout pass for the window, which
 * updates constraints, solves them in the root view's engine and walks down the marked views.
 * Moves between parents send their messages and rebuild the engines in a fixed order. Animation
 * blocks push settings that actionForLayer() reads when a layer property changes. The stacks and
 * counters are plain globals without locks, so calls must stay on one thread.
 */
#include "platform/ui/kernel/View.h"

#include "platform/ca/Compositor.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/ui/kernel/LayoutEngine.h"
#include "platform/ui/kernel/Screen.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// What one animation block asked for. Damping and velocity count only when `spring` is set.
struct AnimationContext {
    double duration = 0;
    double delay = 0;
    unsigned long options = 0;
    bool spring = false;
    double damping = 1;
    double velocity = 0;
};

// Blocks nest, so their settings form a stack: an inner block's hold until it returns, then the
// outer block's apply again.
std::vector<AnimationContext>& animationStack()
{
    static std::vector<AnimationContext> stack;
    return stack;
}

bool gAnimationsEnabled = true;
// Views waiting for updateConstraints(); the layout pass looks for them only while there are any.
long gPendingConstraintUpdates = 0;
// Goes up with each installation, so a constraint moved to another holder gets a new, later
// number.
std::uint64_t gConstraintOrder = 0;
// Every context being drawn into, innermost last: image contexts and the ones drawLayer() lends to
// a drawRect(). These pointers own nothing; the image contexts among them are owned by the list
// below.
std::vector<cg::BitmapContext*> gContexts;
std::vector<std::unique_ptr<cg::BitmapContext>> gImageContexts;

// The curve is a four-bit number in bits 16 to 19 of the options: 3 << 16 gives Linear, while 0
// and the numbers not listed give EaseInEaseOut.
ca::TimingFunction timingOf(unsigned long options)
{
    switch ((options >> 16) & 0xF) {
    case 1:
        return ca::TimingFunction::EaseIn;
    case 2:
        return ca::TimingFunction::EaseOut;
    case 3:
        return ca::TimingFunction::Linear;
    default:
        return ca::TimingFunction::EaseInEaseOut;
    }
}

// A key missing from this list gets no animation from actionForLayer(), even inside an animation
// block.
bool isAnimatableKey(const std::string& key)
{
    return key == "bounds" || key == "position" || key == "transform" || key == "opacity" || key == "backgroundColor" ||
           key == "anchorPoint" || key == "cornerRadius" || key == "borderWidth" || key == "borderColor";
}

void runAnimations(const AnimationContext& context, const std::function<void()>& animations,
                   std::function<void(bool)> completion)
{
    // Pushed before the transaction opens and popped after it commits, so a layer asking for its
    // action at any point between finds these settings.
    animationStack().push_back(context);
    ca::Transaction::begin();
    // Set before the block runs, so that it covers the animations the block adds.
    ca::Transaction::setCompletionBlockWithFinished(std::move(completion));
    if (animations) {
        animations();
    }
    ca::Transaction::commit();
    animationStack().pop_back();
}

} // namespace

cg::BitmapContext* graphicsGetCurrentContext()
{
    return gContexts.empty() ? nullptr : gContexts.back();
}

void graphicsBeginImageContext(Size size)
{
    // One pixel to a point, not the screen's scale; a scale of 0 passed to the longer form gives
    // the screen's.
    graphicsBeginImageContextWithOptions(size, false, 1.0);
}

void graphicsBeginImageContextWithOptions(Size size, bool opaque, double scale)
{
    if (scale <= 0) {
        scale = Screen::mainScreen()->scale();
    }
    // Part pixels round up and an empty size still gets one pixel: 10.2 points at scale 2 are
    // 20.4, so 21 pixels.
    int w = std::max(1, static_cast<int>(std::ceil(size.width * scale)));
    int h = std::max(1, static_cast<int>(std::ceil(size.height * scale)));
    auto context = cg::BitmapContext::create(w, h, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, scale);
    // Opaque changes only the starting contents, to solid black; the pixel format has alpha either
    // way.
    if (opaque) {
        context->setFillColor({0, 0, 0, 1});
        context->fillRect({0, 0, size.width, size.height});
    }
    gContexts.push_back(context.get());
    gImageContexts.push_back(std::move(context));
}

cg::Image graphicsGetImageFromCurrentImageContext()
{
    // Only an image context has an image to give, not the drawRect() context above it.
    if (gImageContexts.empty() || gContexts.empty() || gContexts.back() != gImageContexts.back().get()) {
        return {};
    }
    return gImageContexts.back()->makeImage();
}

void graphicsEndImageContext()
{
    // An image context can be ended only while it is on top. Inside a drawRect() begun after it
    // the call does nothing, which keeps the two stacks in step.
    if (gImageContexts.empty() || gContexts.empty() || gContexts.back() != gImageContexts.back().get()) {
        return;
    }
    // The bare pointer goes first, since the next line destroys the context it points to.
    gContexts.pop_back();
    gImageContexts.pop_back();
}

View::View() : layer_(ca::Layer::create())
{
    // Drawn contents come out sharp on the screen.
    layer_->setContentsScale(Screen::mainScreen()->scale());
}

// Subviews and constraints may be held elsewhere and outlive this view, so their plain back
// pointers are cleared. A view still waiting for updateConstraints() also leaves the count, or
// layout passes would go on looking for it.
View::~View()
{
    for (auto& c : constraints_) {
        c->holder_ = nullptr;
    }
    if (needsUpdateConstraints_) {
        --gPendingConstraintUpdates;
    }
    for (auto& sub : subviews_) {
        sub->superview_ = nullptr;
    }
}

void View::setContentMode(ViewContentMode mode)
{
    // Indexed by the mode's number, so the order must follow ViewContentMode and a new mode needs
    // its entry at its own place. A number past the end falls back to Resize.
    static constexpr ca::ContentsGravity gravities[] = {
        ca::ContentsGravity::Resize,      ca::ContentsGravity::ResizeAspect, ca::ContentsGravity::ResizeAspectFill,
        ca::ContentsGravity::Resize,      ca::ContentsGravity::Center,       ca::ContentsGravity::Top,
        ca::ContentsGravity::Bottom,      ca::ContentsGravity::Left,         ca::ContentsGravity::Right,
        ca::ContentsGravity::TopLeft,     ca::ContentsGravity::TopRight,     ca::ContentsGravity::BottomLeft,
        ca::ContentsGravity::BottomRight,
    };
    contentMode_ = mode;
    const auto index = static_cast<std::size_t>(mode);
    layer_->setContentsGravity(index < std::size(gravities) ? gravities[index] : ca::ContentsGravity::Resize);
}

std::shared_ptr<View> View::create(const Rect& frame)
{
    auto view = make<View>();
    view->setFrame(frame);
    return view;
}

// Uses shared_from_this(), so it cannot run in the constructor: a shared pointer must already own
// the view. A layer from layerClass() replaces the constructor's and takes over its contents scale
// alone, so other settings made on the first layer before this are lost.
void View::attachLayer()
{
    if (ca::LayerPtr own = layerClass()) {
        own->setContentsScale(layer_->contentsScale());
        layer_ = std::move(own);
    }
    layer_->setDelegate(std::static_pointer_cast<View>(shared_from_this()));
    // Drawn views draw before they are first shown.
    if (implementsDrawRect()) {
        layer_->setNeedsDisplay();
    }
}

void View::setFrame(const Rect& frame)
{
    Size old = bounds().size;
    willChangeValueForKey("frame");
    layer_->setFrame(frame);
    didChangeValueForKey("frame");
    geometryMoved();
    // Sizes are compared through the bounds because a transform gives the frame another size. A
    // plain move tells the layout engine but does not reach sizeChanged().
    if (!(old == bounds().size)) {
        sizeChanged(old);
    }
}

void View::setBounds(const Rect& bounds)
{
    Size old = this->bounds().size;
    willChangeValueForKey("bounds");
    layer_->setBounds(bounds);
    didChangeValueForKey("bounds");
    geometryMoved();
    if (!(old == bounds.size)) {
        sizeChanged(old);
    }
}

void View::sizeChanged(Size oldSize)
{
    setNeedsLayout();
    if (autoresizesSubviews_) {
        // Walks a copy, because setting a child's frame notifies observers, and these may change
        // the list.
        for (const auto& sub : std::vector<std::shared_ptr<View>>(subviews_)) {
            sub->resizeWithOldSuperviewSize(oldSize);
        }
    }
    // Drawn contents are drawn again at the new size rather than stretched.
    if (implementsDrawRect()) {
        layer_->setNeedsDisplay();
    }
}

// The platform's rule: the change of the superview's size is shared out evenly among the flexible parts
// of each axis, in proportion to their present lengths when more than one is flexible.
void View::resizeWithOldSuperviewSize(Size oldSize)
{
    if (autoresizingMask_ == ViewAutoresizingNone || !superview_) {
        return;
    }
    const Size newSize = superview_->bounds().size;
    Rect f = frame();
    auto share = [](double delta, double before, double length, double after, bool flexBefore, bool flexLength,
                    bool flexAfter, double& origin, double& size) {
        // Say the superview grows from 100 to 160 and the child has x 10, width 30 and so a right
        // margin of 60, with width and right margin flexible. The total is 90, the width gains 60
        // * 30 / 90 = 20 and the margin takes the other 40, which is not stored but follows from
        // the new frame.
        double total = (flexBefore ? before : 0) + (flexLength ? length : 0) + (flexAfter ? after : 0);
        int count = int(flexBefore) + int(flexLength) + int(flexAfter);
        if (count == 0) {
            return;
        }
        auto part = [&](bool flex, double len) {
            if (!flex) {
                return 0.0;
            }
            // With no positive length to share by, the parts take equal amounts: a change of 60
            // over two flexible parts gives 30 to each.
            return total > 0 ? delta * len / total : delta / count;
        };
        origin += part(flexBefore, before);
        size += part(flexLength, length);
    };
    double x = f.origin.x, w = f.size.width, y = f.origin.y, h = f.size.height;
    share(newSize.width - oldSize.width, f.origin.x, f.size.width, oldSize.width - f.maxX(),
          autoresizingMask_ & ViewAutoresizingFlexibleLeftMargin, autoresizingMask_ & ViewAutoresizingFlexibleWidth,
          autoresizingMask_ & ViewAutoresizingFlexibleRightMargin, x, w);
    share(newSize.height - oldSize.height, f.origin.y, f.size.height, oldSize.height - f.maxY(),
          autoresizingMask_ & ViewAutoresizingFlexibleTopMargin, autoresizingMask_ & ViewAutoresizingFlexibleHeight,
          autoresizingMask_ & ViewAutoresizingFlexibleBottomMargin, y, h);
    setFrame({x, y, w, h});
}

void View::setCenter(const Point& center)
{
    willChangeValueForKey("center");
    // The layer's position is where its anchor point lies, so this is the true centre only while
    // the anchor is in the middle. applySolvedFrame() allows for other anchors.
    layer_->setPosition(center);
    didChangeValueForKey("center");
    geometryMoved();
}

// Unlike the frame, bounds and centre setters, this does not call geometryMoved(): constraints
// work on the untransformed rectangle.
void View::setTransform(const AffineTransform& transform)
{
    willChangeValueForKey("transform");
    layer_->setAffineTransform(transform);
    didChangeValueForKey("transform");
}

void View::setTransform3D(const ca::Transform3D& transform)
{
    willChangeValueForKey("transform");
    layer_->setTransform(transform);
    didChangeValueForKey("transform");
}

void View::setAlpha(double alpha)
{
    willChangeValueForKey("alpha");
    layer_->setOpacity(alpha);
    didChangeValueForKey("alpha");
}

void View::setHidden(bool hidden)
{
    willChangeValueForKey("hidden");
    layer_->setHidden(hidden);
    didChangeValueForKey("hidden");
}

void View::setBackgroundColor(std::optional<Color> color)
{
    willChangeValueForKey("backgroundColor");
    layer_->setBackgroundColor(color);
    didChangeValueForKey("backgroundColor");
}

void View::setUserInteractionEnabled(bool enabled)
{
    setObservedValue("userInteractionEnabled", userInteractionEnabled_, enabled);
}

// The nearest colour up the tree wins, or a default blue when there is none. The mode is found by
// a walk of its own, so the colour can come from one ancestor and the dimming from another.
Color View::tintColor() const
{
    Color tint{0, 122.0 / 255, 1, 1};
    for (const View* v = this; v; v = v->superview_) {
        if (v->tintColor_) {
            tint = *v->tintColor_;
            break;
        }
    }
    if (tintAdjustmentMode() != ViewTintAdjustmentMode::Dimmed) {
        return tint;
    }
    // Dimmed: the tint's own lightness without its hue, so a dimmed control still reads as lighter or darker.
    const double grey = 0.299 * tint.red + 0.587 * tint.green + 0.114 * tint.blue;
    // The default blue gives 0.587 * 122 / 255 + 0.114, about 0.395, in all three channels; alpha
    // is kept.
    return Color{grey, grey, grey, tint.alpha};
}

void View::setTintColor(std::optional<Color> color)
{
    setObservedValue("tintColor", tintColor_, color);
    // Called even when the colour is the same as before. An empty colour makes the view inherit
    // its superview's again.
    tintChanged(TintChange::Color);
}

// The nearest view with something to say decides. A mode set on a view is looked at before its
// dimming count, so a view set to Normal stays undimmed under a dimmed superview.
ViewTintAdjustmentMode View::tintAdjustmentMode() const
{
    for (const View* v = this; v; v = v->superview_) {
        if (v->tintAdjustmentMode_ != ViewTintAdjustmentMode::Automatic) {
            return v->tintAdjustmentMode_;
        }
        if (v->frontDimming_ > 0) {
            return ViewTintAdjustmentMode::Dimmed;
        }
    }
    return ViewTintAdjustmentMode::Normal;
}

void View::setTintAdjustmentMode(ViewTintAdjustmentMode mode)
{
    // The effective mode is compared, not the field: going from Automatic to Normal under a Normal
    // superview changes nothing visible, so nobody is told.
    const ViewTintAdjustmentMode before = tintAdjustmentMode();
    tintAdjustmentMode_ = mode;
    if (tintAdjustmentMode() != before) {
        tintChanged(TintChange::Mode);
    }
}

// Dimming is counted, so overlapping requests can end in any order and the view stays dimmed until
// the last has ended. Each call needs its own endFrontDimming(); an end without a begin is ignored
// there, so the count cannot go below zero.
void View::beginFrontDimming()
{
    const ViewTintAdjustmentMode before = tintAdjustmentMode();
    ++frontDimming_;
    if (tintAdjustmentMode() != before) {
        tintChanged(TintChange::Mode);
    }
}

void View::endFrontDimming()
{
    if (frontDimming_ == 0) {
        return;
    }
    const ViewTintAdjustmentMode before = tintAdjustmentMode();
    --frontDimming_;
    if (tintAdjustmentMode() != before) {
        tintChanged(TintChange::Mode);
    }
}

// Goes down only the branches that inherit what changed. A child with its own colour stops a
// colour change, and one with its own mode or dimming count stops a mode change, together with
// everything below it. For Any, inheriting either one is enough.
void View::tintChanged(TintChange change)
{
    tintColorDidChange();
    for (auto& sub : subviews_) {
        const bool inheritsColor = !sub->tintColor_;
        const bool inheritsMode =
            sub->tintAdjustmentMode_ == ViewTintAdjustmentMode::Automatic && sub->frontDimming_ == 0;
        const bool follows = change == TintChange::Color  ? inheritsColor
                             : change == TintChange::Mode ? inheritsMode
                                                          : inheritsColor || inheritsMode;
        if (follows) {
            sub->tintChanged(change);
        }
    }
}

std::shared_ptr<ns::Object> View::objectValueForKey(const std::string& key) const
{
    if (key == "layer") {
        return layer_;
    }
    return Responder::objectValueForKey(key);
}

std::shared_ptr<View> View::superviewPtr() const
{
    return superview_ ? std::static_pointer_cast<View>(superview_->shared_from_this()) : nullptr;
}

Window* View::window() const
{
    return superview_ ? superview_->window() : nullptr;
}

// Undoes just the links between the two views and their layers; window messages, constraints and
// engines are left to the callers. `self` keeps the view alive, since the superview's list may
// hold the last reference. `notify` is false when the view is only changing place within the same
// superview.
void View::detachFromSuperview(bool notify)
{
    View* parent = superview_;
    if (!parent) {
        return;
    }
    auto self = std::static_pointer_cast<View>(shared_from_this());
    if (notify) {
        parent->willRemoveSubview(this);
    }
    auto& siblings = parent->subviews_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
    layer_->removeFromSuperlayer();
    superview_ = nullptr;
}

namespace {
// Not owned: whoever sets an observer must clear it before the observer is destroyed.
WindowEntryObserver* gViewWindowEntryObserver = nullptr;

// Tells a subtree that its window changed (after the move).
void tellMovedToWindow(View& view, Window* oldWindow, Window* newWindow, bool before)
{
    if (oldWindow == newWindow) {
        return;
    }
    // One walk serves both sides of a move, a view before its subviews. Before the move, views
    // hear which window they are going to; after it, the entry observer hears of a view ahead of
    // that view's own didMoveToWindow(), and not at all when the view has left for no window.
    if (before) {
        view.willMoveToWindow(newWindow);
    } else {
        if (newWindow && gViewWindowEntryObserver) {
            gViewWindowEntryObserver->viewEnteredWindow(view);
        }
        view.didMoveToWindow();
    }
    for (auto& sub : view.subviews()) {
        tellMovedToWindow(*sub, oldWindow, newWindow, before);
    }
}
} // namespace

void View::setWindowEntryObserver(WindowEntryObserver* observer)
{
    gViewWindowEntryObserver = observer;
}

// The other ways of adding and reordering subviews end here. Messages about what will happen go
// out while the view is still in its old place; then it is detached, linked and given its layer
// position, and the messages about what did happen follow.
void View::insertSubview(const std::shared_ptr<View>& view, std::size_t index)
{
    // Besides null and the view itself, an ancestor is refused, because putting it below its own
    // descendant would close the tree into a loop.
    if (!view || view.get() == this || isDescendantOfView(view.get())) {
        return;
    }
    // The argument may refer to an element of a subview list that detaching erases, so a pointer
    // of its own keeps the view alive.
    auto keep = view;
    Window* oldWindow = keep->window();
    Window* newWindow = window();
    // Read before the move, as treeChanged() must know which tree the view has left.
    View* oldRoot = keep->rootView();
    if (keep->superview_ != this) {
        keep->willMoveToSuperview(this);
        if (keep->superview_) {
            // Must come before detaching, while the superview chain still leads to the views
            // holding these constraints. Those held inside the moved subtree stay and go with it.
            keep->dropConstraintsNaming(*keep);
        }
    }
    tellMovedToWindow(*keep, oldWindow, newWindow, true);
    bool sameParent = keep->superview_ == this;
    keep->detachFromSuperview(!sameParent);
    // The index counts places in the list without the view. Moving A to 3 in A, B, C leaves B, C
    // after the detach, so 3 becomes 2 and the result is B, C, A.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), keep);
    keep->superview_ = this;
    // Marks set while the view was outside this tree stopped at its old root, so the new ancestors
    // are marked here; otherwise a pass from the top would not reach it.
    if (keep->needsLayout_ || keep->subtreeNeedsLayout_) {
        subtreeNeedsLayout_ = true;
        noteLayoutBelow();
    }
    // Sibling layers follow the subview order, after any layers of the view's own.
    std::size_t layerIndex = layer_->sublayers().size();
    // The place is found from the next sibling's layer, not from the subview index. With one layer
    // of the view's own followed by two subview layers, a new subview at index 0 gets layer index
    // 1.
    if (index + 1 < subviews_.size()) {
        const auto& next = subviews_[index + 1]->layer_;
        const auto& sublayers = layer_->sublayers();
        layerIndex = static_cast<std::size_t>(std::find(sublayers.begin(), sublayers.end(), next) - sublayers.begin());
    }
    layer_->insertSublayer(keep->layer_, layerIndex);
    if (!sameParent) {
        // A view without a tint (or a mode) of its own takes the new superview's, as its template images must show.
        if (!keep->tintColor_ || keep->tintAdjustmentMode_ == ViewTintAdjustmentMode::Automatic)
            keep->tintChanged(TintChange::Any);
        keep->didMoveToSuperview();
        didAddSubview(keep.get());
    }
    tellMovedToWindow(*keep, oldWindow, newWindow, false);
    // A new place among the same siblings changes no constraint: the system stays as it is.
    if (!sameParent) {
        keep->treeChanged(oldRoot);
    }
    // Asked last, because the pass is queued through the window, which is found by way of the new
    // superview.
    keep->setNeedsLayout();
}

void View::addSubview(const std::shared_ptr<View>& view)
{
    insertSubview(view, subviews_.size());
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling)
{
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == sibling; });
    // A sibling that is not a subview here puts the view in front of all the others.
    if (it == subviews_.end()) {
        addSubview(view);
        return;
    }
    std::size_t index = static_cast<std::size_t>(it - subviews_.begin());
    // insertSubview() counts without the view, so a view now lying before the sibling shifts the
    // target by one. Putting A below C in A, B, C finds C at 2, uses 1 and gives B, A, C.
    if (view && view->superview_ == this) {
        auto own = std::find(subviews_.begin(), subviews_.end(), view);
        if (static_cast<std::size_t>(own - subviews_.begin()) < index) {
            --index;
        }
    }
    insertSubview(view, index);
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling)
{
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == sibling; });
    if (it == subviews_.end()) {
        addSubview(view);
        return;
    }
    std::size_t index = static_cast<std::size_t>(it - subviews_.begin()) + 1;
    // The same shift as in insertSubviewBelow(). It also makes a view put above itself stay where
    // it is: index i + 1 comes back down to i.
    if (view && view->superview_ == this) {
        auto own = std::find(subviews_.begin(), subviews_.end(), view);
        if (static_cast<std::size_t>(own - subviews_.begin()) < index) {
            --index;
        }
    }
    insertSubview(view, index);
}

void View::bringSubviewToFront(const View* view)
{
    // Already in front, its layer too: nothing to move.
    if (!subviews_.empty() && subviews_.back().get() == view && !layer_->sublayers().empty() &&
        layer_->sublayers().back() == view->layer_) {
        return;
    }
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == view; });
    if (it != subviews_.end()) {
        auto keep = *it;
        insertSubview(keep, subviews_.size());
    }
}

void View::sendSubviewToBack(const View* view)
{
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == view; });
    if (it != subviews_.end()) {
        auto keep = *it;
        insertSubview(keep, 0);
    }
}

void View::exchangeSubviewAtIndex(std::size_t index1, std::size_t index2)
{
    if (index1 >= subviews_.size() || index2 >= subviews_.size() || index1 == index2) {
        return;
    }
    std::size_t lo = std::min(index1, index2), hi = std::max(index1, index2);
    auto low = subviews_[lo], high = subviews_[hi];
    // The lower place is filled first, so that the second move ends at `hi`. Exchanging 1 and 3 in
    // A, B, C, D gives A, D, B, C after the first move and A, D, C, B after the second.
    insertSubview(high, lo);
    insertSubview(low, hi);
}

void View::removeFromSuperview()
{
    if (!superview_) {
        return;
    }
    // Keeps the view alive to the end, as the superview may hold the last reference. The old
    // window and root are read, and constraints dropped, before detaching, because all three are
    // found through the superview.
    auto self = std::static_pointer_cast<View>(shared_from_this());
    Window* oldWindow = window();
    View* oldRoot = rootView();
    willMoveToSuperview(nullptr);
    tellMovedToWindow(*this, oldWindow, nullptr, true);
    dropConstraintsNaming(*this);
    detachFromSuperview(true);
    treeChanged(oldRoot);
    didMoveToSuperview();
    tellMovedToWindow(*this, oldWindow, nullptr, false);
}

bool View::endEditing(bool force)
{
    auto* view = dynamic_cast<View*>(Responder::firstResponder());
    // With no first responder inside this view there is nothing to end, which counts as success.
    // Without `force` the responder may refuse, and its answer is returned.
    if (!view || !view->isDescendantOfView(this)) {
        return true;
    }
    return force ? view->endEditingByForce() : view->resignFirstResponder();
}

// A view counts as its own descendant, which the constraint checks rely on; a null view gives
// false.
bool View::isDescendantOfView(const View* view) const
{
    for (const View* v = this; v; v = v->superview_) {
        if (v == view) {
            return true;
        }
    }
    return false;
}

// Searches depth first, the view itself before its subviews and those from back to front, so the
// first match in that order wins when views share a tag.
std::shared_ptr<View> View::viewWithTag(long tag)
{
    if (tag_ == tag) {
        return std::static_pointer_cast<View>(shared_from_this());
    }
    for (auto& sub : subviews_) {
        if (auto found = sub->viewWithTag(tag)) {
            return found;
        }
    }
    return nullptr;
}

namespace {
// A null `to` stands for the window that `from` is in; outside any window the result is null.
const ca::Layer* targetLayer(const View* from, const View* to)
{
    if (to) {
        return to->layer().get();
    }
    View* w = viewOfWindow(from->window());
    return w ? w->layer().get() : nullptr;
}
} // namespace

Point View::convertPointToView(Point point, const View* view) const
{
    return layer_->convertPointToLayer(point, targetLayer(this, view));
}

Point View::convertPointFromView(Point point, const View* view) const
{
    return layer_->convertPointFromLayer(point, targetLayer(this, view));
}

// All four corners are converted, since a rotation can carry any of them to the outside, and the
// result is the upright box around them: a 10 by 20 rectangle given a quarter turn becomes 20 by
// 10.
Rect View::convertRectToView(const Rect& r, const View* view) const
{
    Point a = convertPointToView({r.minX(), r.minY()}, view), b = convertPointToView({r.maxX(), r.maxY()}, view);
    Point c = convertPointToView({r.maxX(), r.minY()}, view), d = convertPointToView({r.minX(), r.maxY()}, view);
    double minX = std::min({a.x, b.x, c.x, d.x}), maxX = std::max({a.x, b.x, c.x, d.x});
    double minY = std::min({a.y, b.y, c.y, d.y}), maxY = std::max({a.y, b.y, c.y, d.y});
    return {minX, minY, maxX - minX, maxY - minY};
}

Rect View::convertRectFromView(const Rect& r, const View* view) const
{
    // Done from the other view's side, so that the corners converted are those of `r` in its own
    // coordinates. With neither a view nor a window, `r` comes back unchanged.
    if (view) {
        return view->convertRectToView(r, this);
    }
    View* w = viewOfWindow(window());
    return w ? w->convertRectToView(r, this) : r;
}

bool View::pointInside(Point point, Event*) const
{
    return rectContainsPoint(bounds(), point);
}

std::shared_ptr<View> View::hitTest(Point point, Event* event)
{
    // A view failing here takes its whole subtree with it, so a subview sticking out of the bounds
    // gets no touch on that part unless pointInside() allows it. The animation count is kept by
    // actionForLayer().
    if (isHidden() || !userInteractionEnabled_ || alpha() < 0.01 || interactionBlockingAnimations_ > 0 ||
        !pointInside(point, event)) {
        return nullptr;
    }
    // Goes from the last subview, which is in front, to the first, so the topmost view under the
    // point wins. The view itself answers only when no subview does.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        auto sub = *it; // a hit test may change the hierarchy
        Point local = sub->convertPointFromView(point, this);
        if (auto hit = sub->hitTest(local, event)) {
            return hit;
        }
    }
    return std::static_pointer_cast<View>(shared_from_this());
}

void View::setNeedsLayout()
{
    needsLayout_ = true;
    // The ancestors are marked too, because layoutPass() goes down only into subtrees that have a
    // mark.
    noteLayoutBelow();
    scheduleLayoutPass();
}

void View::noteLayoutBelow()
{
    // Goes right up to the root instead of stopping at an ancestor already marked. During a pass a
    // superview's mark is cleared before its subviews are visited, so a marked view can have an
    // unmarked one above it.
    for (View* above = superview_; above; above = above->superview_)
        above->subtreeNeedsLayout_ = true;
}

void View::scheduleLayoutPass()
{
    View* w = viewOfWindow(window());
    // Outside a window nothing is queued. The marks stay, and insertSubview() asks again when the
    // view is added.
    if (!w) {
        return;
    }
    // A window being torn down (its last owner let go, its root controller going with it) needs no pass.
    auto held = std::static_pointer_cast<View>(w->weak_from_this().lock());
    if (!held) {
        return;
    }
    // The queued call holds the window weakly, so a window destroyed before its turn comes is
    // neither kept alive nor laid out.
    std::weak_ptr<View> weakWindow = held;
    // One pass per turn for the whole window.
    ns::RunLoop::main().cancelPreviousPerformRequests(w, "layoutIfNeeded");
    ns::RunLoop::main().performSelector(ns::Selector(w, "layoutIfNeeded",
                                                     [weakWindow] {
                                                         if (auto window = weakWindow.lock()) {
                                                             window->layoutIfNeeded();
                                                         }
                                                     }),
                                        ns::Clock::Duration::zero(), ns::RunLoopMode::Common);
}

// One engine serves the whole tree, so constraints are updated and solved from the root whichever
// view was asked; after that only this view's subtree is laid out. updateConstraints() may add or
// change constraints, so it has to run before the engine does.
void View::layoutIfNeeded()
{
    auto self = shared_from_this();
    View* root = rootView();
    // The count covers all trees, so a view waiting in another tree also starts this walk, which
    // then finds nothing to do here.
    if (gPendingConstraintUpdates > 0) {
        root->updateConstraintsIfNeeded();
    }
    if (LayoutEngine* engine = root->layoutEngine_.get()) {
        engine->update();
    }
    layoutPass();
}

void View::layoutPass()
{
    if (!needsLayout_ && !subtreeNeedsLayout_)
        return; // nothing here asked: the subtree is as it was laid out
    if (needsLayout_) {
        // Cleared before the callbacks, so that a request made in layoutSubviews() stands and is
        // answered by a later pass.
        needsLayout_ = false;
        if (controller_) {
            controller_->viewWillLayoutSubviews();
        }
        if (LayoutEngine* engine = rootView()->layoutEngine_.get()) {
            // What the controller changed just now counts in this pass.
            engine->update();
            for (const auto& sub : std::vector<std::shared_ptr<View>>(subviews_)) {
                // Views the engine does not know, and those still placed by their autoresizing
                // mask, keep the frame they were given.
                if (sub->layoutRegistered_ && !sub->translatesAutoresizing_) {
                    if (auto solved = engine->solvedFrame(*sub)) {
                        sub->applySolvedFrame(*solved);
                    }
                }
            }
            // Solving and setting frames may have marked this view again. layoutSubviews() is
            // about to answer that, so the mark would just cost another pass.
            needsLayout_ = false;
        }
        // Runs after the solved frames are set, so an override can read them and change them.
        layoutSubviews();
        if (controller_) {
            controller_->viewDidLayoutSubviews();
        }
    }
    // A view asking while its siblings are laid out sets this again, for the next pass.
    subtreeNeedsLayout_ = false;
    // Most of a laid-out view's subviews asked nothing: they are not copied and walked to find that out.
    const auto asked = [](const std::shared_ptr<View>& sub) { return sub->needsLayout_ || sub->subtreeNeedsLayout_; };
    if (std::none_of(subviews_.begin(), subviews_.end(), asked))
        return;
    // A copy, because laying out one subview may add or remove others here. A subview without
    // marks returns at once from its own layoutPass().
    auto subs = subviews_;
    for (auto& sub : subs) {
        sub->layoutPass();
    }
}

void View::applySolvedFrame(const Rect& solved)
{
    if (transform() == AffineTransform{}) {
        // Setting an equal frame would notify observers and the engine for nothing.
        if (!(frame() == solved)) {
            setFrame(solved);
        }
        return;
    }
    // Transforms are not counted: the solved rectangle is the untransformed one.
    const Rect b = bounds();
    if (!(b.size == solved.size)) {
        // The bounds' origin is kept, so contents scrolled by it stay where they are.
        setBounds({b.origin.x, b.origin.y, solved.size.width, solved.size.height});
    }
    const Point a = anchorPoint();
    // The centre is placed by the anchor: a solved rectangle at x 20 and 100 wide gives 70 for an
    // anchor of 0.5 and 20 for an anchor of 0.
    setCenter({solved.minX() + solved.size.width * a.x, solved.minY() + solved.size.height * a.y});
}

View* View::rootView()
{
    View* v = this;
    while (v->superview_) {
        v = v->superview_;
    }
    return v;
}

// The engine belongs to the root of the tree and is made on first use. Code that merely reports a
// change reads the root's `layoutEngine_` directly, so that a report alone does not create one.
LayoutEngine* View::layoutEngine()
{
    View* root = rootView();
    if (!root->layoutEngine_) {
        root->layoutEngine_ = std::make_unique<LayoutEngine>(*root);
    }
    return root->layoutEngine_.get();
}

void View::geometryMoved()
{
    if (!layoutRegistered_) {
        return;
    }
    if (auto& engine = rootView()->layoutEngine_) {
        engine->geometryChanged(*this);
    }
}

void View::treeChanged(View* oldRoot)
{
    // A leaf no constraint names or holds changes no system.
    if (!layoutRegistered_ && constraints_.empty() && subviews_.empty() && !layoutEngine_) {
        return;
    }
    View* newRoot = rootView();
    // Without an engine in the old tree, the new one or the moved view itself, no constraint
    // system is affected.
    const bool involved = layoutEngine_ || (oldRoot && oldRoot->layoutEngine_) || newRoot->layoutEngine_;
    if (!involved) {
        return;
    }
    // The systems of both trees are made again from the views' constraints at the next layout.
    if (newRoot != this) {
        // Only a root keeps an engine. A view placed under a superview gives up its own, while a
        // view just taken out becomes a root and gets one for the constraints still inside it.
        layoutEngine_.reset();
    } else if (!layoutEngine_) {
        layoutEngine_ = std::make_unique<LayoutEngine>(*this);
    }
    // An old root equal to this view means it was a root itself before the move, and its engine
    // was dealt with just above.
    if (oldRoot && oldRoot != this && oldRoot->layoutEngine_) {
        oldRoot->layoutEngine_->invalidate();
    }
    if (!newRoot->layoutEngine_) {
        newRoot->layoutEngine_ = std::make_unique<LayoutEngine>(*newRoot);
    }
    newRoot->layoutEngine_->invalidate();
}

void View::dropConstraintsNaming(const View& leaving)
{
    for (View* v = superview_; v; v = v->superview_) {
        // Collected first and removed afterwards, because removeConstraint() erases from the list
        // being walked. The bare pointers stay good, as the list owns each constraint until its
        // turn.
        std::vector<LayoutConstraint*> naming;
        for (const auto& c : v->constraints_) {
            auto first = c->firstItem();
            auto second = c->secondItem();
            if ((first && first->isDescendantOfView(&leaving)) || (second && second->isDescendantOfView(&leaving))) {
                naming.push_back(c.get());
            }
        }
        for (LayoutConstraint* c : naming) {
            v->removeConstraint(c);
        }
    }
}

void View::addConstraint(LayoutConstraintPtr constraint)
{
    if (!constraint || constraint->holder_ == this) {
        return;
    }
    auto first = constraint->firstItem();
    auto second = constraint->secondItem();
    // The holder must be an ancestor of both items or one of them; a constraint may lack a second
    // item but not a first. This is checked before anything changes, so a refused constraint stays
    // with its old holder.
    if (!first || !first->isDescendantOfView(this) || (second && !second->isDescendantOfView(this))) {
        throw ns::GenericNamedException(
            "NSGenericException", std::string("Unable to install constraint on view. The constraint ") +
                                      constraint->describe() + " names a view outside the subtree of " + className());
    }
    // A constraint has one holder at a time, so the former one lets go before this view takes
    // over.
    if (constraint->holder_) {
        constraint->holder_->removeConstraint(constraint.get());
    }
    constraint->holder_ = this;
    constraint->installedOrder_ = ++gConstraintOrder;
    constraints_.push_back(constraint);
    // Goes through layoutEngine(), which creates the tree's engine if this is its first
    // constraint.
    layoutEngine()->install(*constraint);
    setNeedsLayout();
}

void View::addConstraints(const std::vector<LayoutConstraintPtr>& constraints)
{
    for (const auto& c : constraints) {
        addConstraint(c);
    }
}

void View::removeConstraint(const LayoutConstraint* constraint)
{
    auto it = std::find_if(constraints_.begin(), constraints_.end(),
                           [&](const LayoutConstraintPtr& c) { return c.get() == constraint; });
    if (it == constraints_.end()) {
        return;
    }
    // The list may hold the last reference, and the engine still needs the constraint after the
    // erase.
    LayoutConstraintPtr keep = *it;
    constraints_.erase(it);
    keep->holder_ = nullptr;
    if (auto& engine = rootView()->layoutEngine_) {
        engine->uninstall(*keep);
    }
    setNeedsLayout();
}

void View::removeConstraints(const std::vector<LayoutConstraintPtr>& constraints)
{
    for (const auto& c : constraints) {
        removeConstraint(c.get());
    }
}

void View::constraintChanged(LayoutConstraint& constraint)
{
    if (auto& engine = rootView()->layoutEngine_) {
        engine->refresh(constraint);
    }
    setNeedsLayout();
}

void View::setTranslatesAutoresizingMaskIntoConstraints(bool translates)
{
    if (translates == translatesAutoresizing_) {
        return;
    }
    translatesAutoresizing_ = translates;
    if (layoutRegistered_) {
        if (auto& engine = rootView()->layoutEngine_) {
            engine->translationChanged(*this);
        }
    }
    setNeedsLayout();
}

void View::invalidateIntrinsicContentSize()
{
    if (!layoutRegistered_) {
        return;
    }
    if (auto& engine = rootView()->layoutEngine_) {
        engine->intrinsicContentSizeChanged(*this);
    }
    // The superview is marked because solved frames are applied to subviews in their superview's
    // pass, not in their own.
    if (superview_) {
        superview_->setNeedsLayout();
    }
}

LayoutPriority View::contentHuggingPriorityForAxis(LayoutConstraintAxis axis) const
{
    // Place 0 is horizontal and 1 vertical, here and in `compression_`.
    return hugging_[axis == LayoutConstraintAxis::Vertical ? 1 : 0];
}

void View::setContentHuggingPriority(LayoutPriority priority, LayoutConstraintAxis axis)
{
    hugging_[axis == LayoutConstraintAxis::Vertical ? 1 : 0] = priority;
    // The priority weighs the intrinsic size against the constraints, so a change is reported like
    // a change of that size.
    invalidateIntrinsicContentSize();
}

LayoutPriority View::contentCompressionResistancePriorityForAxis(LayoutConstraintAxis axis) const
{
    return compression_[axis == LayoutConstraintAxis::Vertical ? 1 : 0];
}

void View::setContentCompressionResistancePriority(LayoutPriority priority, LayoutConstraintAxis axis)
{
    compression_[axis == LayoutConstraintAxis::Vertical ? 1 : 0] = priority;
    invalidateIntrinsicContentSize();
}

void View::setNeedsUpdateConstraints()
{
    // Counted once however often it is asked for, because the count goes down once, when the
    // update runs or the view is destroyed.
    if (!needsUpdateConstraints_) {
        needsUpdateConstraints_ = true;
        ++gPendingConstraintUpdates;
    }
    setNeedsLayout();
}

void View::updateConstraintsIfNeeded()
{
    // Subviews go first, so a superview's updateConstraints() sees what theirs have done. The list
    // is copied because those calls may change it.
    auto subs = subviews_;
    for (auto& sub : subs) {
        sub->updateConstraintsIfNeeded();
    }
    if (needsUpdateConstraints_) {
        // Cleared before the call, so that a request made inside updateConstraints() is counted
        // anew and not lost.
        needsUpdateConstraints_ = false;
        --gPendingConstraintUpdates;
        updateConstraints();
    }
}

void View::sizeToFit()
{
    // The present size is offered as the space to fit into, and the top left corner of the frame
    // stays put.
    Size fit = sizeThatFits(bounds().size);
    Rect f = frame();
    setFrame({f.minX(), f.minY(), fit.width, fit.height});
}

void View::setNeedsDisplay()
{
    layer_->setNeedsDisplay();
}

// Makes a still picture: the layer is drawn into a bitmap that becomes the contents of a plain
// view, so later changes do not show in it. The argument is ignored, and the layers are drawn as
// they are now.
std::shared_ptr<View> View::snapshotViewAfterScreenUpdates(bool)
{
    auto snapshot = View::create(frame());
    snapshot->setUserInteractionEnabled(false);
    double scale = Screen::mainScreen()->scale();
    auto context = cg::BitmapContext::create(std::max(1, static_cast<int>(std::ceil(bounds().width() * scale))),
                                             std::max(1, static_cast<int>(std::ceil(bounds().height() * scale))),
                                             cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, scale);
    // Brings the visible part to the bitmap's corner: with bounds starting at y 300, what lies at
    // 300 is drawn at 0.
    context->translateCTM(-bounds().minX(), -bounds().minY());
    ca::Compositor::renderInContext(*layer_, *context);
    snapshot->layer()->setContents(context->makeImage());
    return snapshot;
}

void View::drawLayer(ca::Layer&, cg::BitmapContext& context)
{
    // Makes graphicsGetCurrentContext() give this layer's context for the length of drawRect(),
    // even when an image context was open before.
    gContexts.push_back(&context);
    drawRect(bounds());
    gContexts.pop_back();
}

std::optional<std::shared_ptr<ca::Animation>> View::actionForLayer(ca::Layer&, const std::string& key)
{
    // A view's layer animates only inside an animation block.
    if (animationStack().empty() || !gAnimationsEnabled || !isAnimatableKey(key)) {
        // The optional does hold a value, a null animation, which says "no animation" and not "no
        // answer".
        return std::shared_ptr<ca::Animation>();
    }
    const AnimationContext& context = animationStack().back();
    // With neither a duration nor a delay there is nothing to animate.
    if (context.duration <= 0 && context.delay <= 0) {
        return std::shared_ptr<ca::Animation>();
    }
    std::shared_ptr<ca::BasicAnimation> animation;
    if (context.spring) {
        auto spring = ca::SpringAnimation::animationWithKeyPath(key);
        spring->setDamping(context.damping);
        spring->setInitialVelocity(context.velocity);
        animation = spring;
    } else {
        animation = ca::BasicAnimation::animationWithKeyPath(key);
    }
    // A block with a delay but no duration still needs an animation to carry the delay, so it gets
    // a millionth of a second.
    animation->setDuration(context.duration > 0 ? context.duration : 1e-6);
    animation->setBeginTimeOffset(context.delay);
    animation->setTimingFunction(timingOf(context.options));
    if (context.options & ViewAnimationOptionRepeat) {
        animation->setRepeatCount(HUGE_VAL);
    }
    if (!(context.options & ViewAnimationOptionAllowUserInteraction)) {
        // Counted per animated property, not per block: changing both bounds and opacity adds 2,
        // and hitTest() accepts the view again when both animations have completed. The completion
        // holds the view weakly, so a running animation does not keep it alive.
        ++interactionBlockingAnimations_;
        std::weak_ptr<View> weakSelf = std::static_pointer_cast<View>(shared_from_this());
        animation->setCompletion([weakSelf](bool) {
            if (auto self = weakSelf.lock()) {
                --self->interactionBlockingAnimations_;
            }
        });
    }
    return std::shared_ptr<ca::Animation>(animation);
}

Responder* View::nextResponder() const
{
    // A view with a controller passes events to it instead of straight to its superview.
    if (controller_) {
        return controller_;
    }
    return superview_;
}

void View::animateWithDuration(double duration, std::function<void()> animations, std::function<void(bool)> completion)
{
    // No options means easing in and out, and the animated views take no touches until their
    // animations complete.
    animateWithDuration(duration, 0, 0, std::move(animations), std::move(completion));
}

void View::animateWithDuration(double duration, double delay, unsigned long options, std::function<void()> animations,
                               std::function<void(bool)> completion)
{
    runAnimations(AnimationContext{duration, delay, options}, animations, std::move(completion));
}

void View::animateWithDurationUsingSpringWithDamping(double duration, double delay, double dampingRatio,
                                                     double initialSpringVelocity, unsigned long options,
                                                     std::function<void()> animations,
                                                     std::function<void(bool)> completion)
{
    runAnimations(AnimationContext{duration, delay, options, true, dampingRatio, initialSpringVelocity}, animations,
                  std::move(completion));
}

void View::performWithoutAnimation(const std::function<void()>& actions)
{
    // The former value is restored, not simply true, so nested calls and calls made while
    // animations are off leave the setting as they found it.
    bool was = gAnimationsEnabled;
    gAnimationsEnabled = false;
    if (actions) {
        actions();
    }
    gAnimationsEnabled = was;
}

bool View::areAnimationsEnabled()
{
    return gAnimationsEnabled;
}

void View::setAnimationsEnabled(bool enabled)
{
    // Read when a layer asks for its action, so this affects later changes and not animations
    // already added.
    gAnimationsEnabled = enabled;
}

} // namespace ui
