#pragma once

#include "platform/ca/Layer.h"
#include "platform/ui/kernel/Geometry.h"
#include "platform/ui/kernel/LayoutConstraint.h"
#include "platform/ui/kernel/Responder.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class Window;
class GestureRecognizer;
class ViewController;
class LayoutEngine;
class MotionEffect;
class View;

// A window as the view it is. Windows are views declared above them, so this is defined with the window; null
// stays null.
View* viewOfWindow(Window* window);

// The controller that manages a view, as the view sees it (controllers sit above views): the next responder after
// its view, told before and after each layout pass of the view. ViewController is the one kind.
class ViewManager : public Responder {
public:
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
};

// Hears of each view entering a window, after the move and before the view's didMoveToWindow: the appearance
// proxies (above views) apply there. One observer at a time; null ends it.
class WindowEntryObserver {
public:
    virtual void viewEnteredWindow(View& view) = 0;

    virtual ~WindowEntryObserver() = default;
};

// An intrinsic length the view does not have.
inline constexpr double ViewNoIntrinsicMetric = -1;

// Options of block animations, with the platform's bits.
enum ViewAnimationOptions : unsigned long {
    ViewAnimationOptionLayoutSubviews = 1 << 0,
    ViewAnimationOptionAllowUserInteraction = 1 << 1,
    ViewAnimationOptionBeginFromCurrentState = 1 << 2,
    ViewAnimationOptionRepeat = 1 << 3,
    ViewAnimationOptionAutoreverse = 1 << 4,
    ViewAnimationOptionOverrideInheritedDuration = 1 << 5,
    ViewAnimationOptionOverrideInheritedCurve = 1 << 6,
    ViewAnimationOptionAllowAnimatedContent = 1 << 7,
    ViewAnimationOptionShowHideTransitionViews = 1 << 8,
    ViewAnimationOptionCurveEaseInOut = 0 << 16,
    ViewAnimationOptionCurveEaseIn = 1 << 16,
    ViewAnimationOptionCurveEaseOut = 2 << 16,
    ViewAnimationOptionCurveLinear = 3 << 16,
};

// Which edges and sizes follow the superview when its size changes, with the platform's bits.
enum ViewAutoresizing : unsigned long {
    ViewAutoresizingNone = 0,
    ViewAutoresizingFlexibleLeftMargin = 1 << 0,
    ViewAutoresizingFlexibleWidth = 1 << 1,
    ViewAutoresizingFlexibleRightMargin = 1 << 2,
    ViewAutoresizingFlexibleTopMargin = 1 << 3,
    ViewAutoresizingFlexibleHeight = 1 << 4,
    ViewAutoresizingFlexibleBottomMargin = 1 << 5,
};

// What assistive technology says a view is, with the platform's bits; a view is none of them until told.
enum AccessibilityTraits : unsigned long {
    AccessibilityTraitNone = 0,
    AccessibilityTraitButton = 1 << 0,
    AccessibilityTraitImage = 1 << 2,
};

// How a view's contents fill its bounds, with the platform's values.
enum class ViewContentMode {
    ScaleToFill = 0,
    ScaleAspectFit = 1,
    ScaleAspectFill = 2,
    Redraw = 3,
    Center = 4,
    Top = 5,
    Bottom = 6,
    Left = 7,
    Right = 8,
    TopLeft = 9,
    TopRight = 10,
    BottomLeft = 11,
    BottomRight = 12,
};

// How a view's tint shows, with the platform's values: automatic takes the superview's mode (normal at the
// root); dimmed greys the tint, as behind an alert or a modal presentation.
enum class ViewTintAdjustmentMode { Automatic = 0, Normal = 1, Dimmed = 2 };

// The drawing context of the drawRect() or image context under way, nullptr outside one.
cg::BitmapContext* graphicsGetCurrentContext();
// Image contexts: drawing in points, y down, `scale` pixels a point (0 means the screen's scale).
void graphicsBeginImageContext(Size size);
void graphicsBeginImageContextWithOptions(Size size, bool opaque, double scale);
// The pixels so far with the context's scale; a null image outside an image context.
cg::Image graphicsGetImageFromCurrentImageContext();
void graphicsEndImageContext();

// A rectangle of the interface, backed by a layer that holds its geometry. Views are made by create()
// functions (the layer needs the view as its delegate, which only a shared view can be).
class View : public Responder, public ca::LayerDelegate {
public:
    static std::shared_ptr<View> create(const Rect& frame = {});
    ~View() override;
    virtual const char* className() const { return "View"; }

    const ca::LayerPtr& layer() const { return layer_; }

    // Geometry, all kept by the layer.
    Rect frame() const { return layer_->frame(); }
    virtual void setFrame(const Rect& frame);
    Rect bounds() const { return layer_->bounds(); }
    virtual void setBounds(const Rect& bounds);
    Point center() const { return layer_->position(); }
    void setCenter(const Point& center);
    AffineTransform transform() const { return layer_->affineTransform(); }
    void setTransform(const AffineTransform& transform);
    // The layer's whole transform, perspective included (observable as "transform" too).
    const ca::Transform3D& transform3D() const { return layer_->transform(); }
    void setTransform3D(const ca::Transform3D& transform);
    // The layer's: the unit point of the bounds that sits at the centre and that the transform turns about.
    Point anchorPoint() const { return layer_->anchorPoint(); }
    void setAnchorPoint(const Point& anchorPoint) { layer_->setAnchorPoint(anchorPoint); }
    // Applied to this view's frame whenever the superview's bounds change size.
    unsigned long autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned long mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool v) { autoresizesSubviews_ = v; }
    // What assistive technology reads out; also how tests find controls.
    const std::optional<std::string>& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::optional<std::string> label) { accessibilityLabel_ = std::move(label); }
    // What assistive technology reads out after the label: the view's current value (a count, an item's number).
    const std::optional<std::string>& accessibilityValue() const { return accessibilityValue_; }
    void setAccessibilityValue(std::optional<std::string> value) { accessibilityValue_ = std::move(value); }
    // What interface automation finds the view by; never read out.
    const std::optional<std::string>& accessibilityIdentifier() const { return accessibilityIdentifier_; }
    void setAccessibilityIdentifier(std::optional<std::string> identifier)
    {
        accessibilityIdentifier_ = std::move(identifier);
    }
    unsigned long accessibilityTraits() const { return accessibilityTraits_; }
    void setAccessibilityTraits(unsigned long traits) { accessibilityTraits_ = traits; }
    // Set: assistive technology skips the view and everything in it.
    bool accessibilityElementsHidden() const { return accessibilityElementsHidden_; }
    void setAccessibilityElementsHidden(bool hidden) { accessibilityElementsHidden_ = hidden; }

    double alpha() const { return layer_->opacity(); }
    // Overridable: a view may read the value its own way (the layer clamps it to 0...1).
    virtual void setAlpha(double alpha);
    bool isHidden() const { return layer_->isHidden(); }
    virtual void setHidden(bool hidden);
    // Whether the view promises to fill its bounds with opaque pixels; a hint only.
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    std::optional<Color> backgroundColor() const { return layer_->backgroundColor(); }
    void setBackgroundColor(std::optional<Color> color);
    // Kept by the layer as its contents gravity (a redraw scales to fill).
    ViewContentMode contentMode() const { return contentMode_; }
    void setContentMode(ViewContentMode mode);
    bool clipsToBounds() const { return layer_->masksToBounds(); }
    void setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled);
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }
    // While a touch is in an exclusive view, no other view of the window gets a new touch, and the other
    // way round.
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }
    // The tint in force: the view's own, else its superview's, else a default blue; greyed while dimmed.
    Color tintColor() const;
    void setTintColor(std::optional<Color> color);
    // The mode in force, never automatic: the view's own, else dimmed while something is in front of it, else
    // its superview's, else normal. Each view whose tint changes hears tintColorDidChange.
    ViewTintAdjustmentMode tintAdjustmentMode() const;
    void setTintAdjustmentMode(ViewTintAdjustmentMode mode);
    virtual void tintColorDidChange() {}

    // The hierarchy. Adding a view elsewhere takes it out of its old superview first.
    View* superview() const { return superview_; }
    std::shared_ptr<View> superviewPtr() const;
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, std::size_t index);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling);
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    void exchangeSubviewAtIndex(std::size_t index1, std::size_t index2);
    void removeFromSuperview();
    bool isDescendantOfView(const View* view) const;
    // Resigns the first responder when it is this view or one inside it; `force` resigns even one that
    // would rather stay (a field whose delegate says it should not end).
    bool endEditing(bool force);
    std::shared_ptr<View> viewWithTag(long tag);
    virtual Window* window() const;

    virtual void didAddSubview(View*) {}
    virtual void willRemoveSubview(View*) {}
    virtual void willMoveToSuperview(View*) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window*) {}
    virtual void didMoveToWindow() {}
    static void setWindowEntryObserver(WindowEntryObserver* observer);

    // Coordinates; a null view stands for the window (or the screen when not in one).
    Point convertPointToView(Point point, const View* view) const;
    Point convertPointFromView(Point point, const View* view) const;
    Rect convertRectToView(const Rect& rect, const View* view) const;
    Rect convertRectFromView(const Rect& rect, const View* view) const;

    // The deepest view under a point of this view's coordinates that takes touches.
    // A view whose own tap action wins over a single-tap recogniser above it (a control).
    virtual bool winsOverSingleTaps() const { return false; }
    virtual std::shared_ptr<View> hitTest(Point point, Event* event);
    virtual bool pointInside(Point point, Event* event) const;

    // Layout: a size change asks for it; a view in a window is laid out on the next turn of the run loop,
    // and layoutIfNeeded() runs it now, top-down.
    virtual void layoutSubviews() {}
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    void layoutIfNeeded();
    virtual Size sizeThatFits(Size size) const { return bounds().size.width ? bounds().size : size; }
    void sizeToFit();

    // Drawing: a view that overrides drawRect() says so with implementsDrawRect(); its layer then draws
    // through it with graphicsGetCurrentContext() set.
    virtual bool implementsDrawRect() const { return false; }
    virtual void drawRect(const Rect&) {}
    void setNeedsDisplay();
    // A view showing this one's picture as it is now (the flag is accepted; pictures are always current).
    std::shared_ptr<View> snapshotViewAfterScreenUpdates(bool afterUpdates);

    // Gesture recognisers are held by the view; each knows its view weakly.
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);

    // "layer" holds the backing layer, so dotted paths such as "layer.borderColor" are observable.
    std::shared_ptr<ns::Object> objectValueForKey(const std::string& key) const override;

    // The controller whose view this is, for the responder chain.
    ViewManager* viewDelegate() const { return controller_; }
    void setViewDelegate(ViewManager* controller) { controller_ = controller; }
    Responder* nextResponder() const override;

    // Block animations: the changes made in `animations` are final at once; `completion` runs on the clock
    // once their animations end (true) or are cut short (false). As on the platform, a view being animated
    // takes no touches meanwhile, unless the options allow user interaction.
    static void animateWithDuration(double duration, std::function<void()> animations,
                                    std::function<void(bool)> completion = nullptr);
    static void animateWithDuration(double duration, double delay, unsigned long options,
                                    std::function<void()> animations, std::function<void(bool)> completion);
    static void animateWithDurationUsingSpringWithDamping(double duration, double delay, double dampingRatio,
                                                          double initialSpringVelocity, unsigned long options,
                                                          std::function<void()> animations,
                                                          std::function<void(bool)> completion);
    static void performWithoutAnimation(const std::function<void()>& actions);
    static bool areAnimationsEnabled();
    static void setAnimationsEnabled(bool enabled);

    // Layer delegate.
    bool implementsDrawLayer() const override { return implementsDrawRect(); }
    void drawLayer(ca::Layer&, cg::BitmapContext&) override;
    std::optional<std::shared_ptr<ca::Animation>> actionForLayer(ca::Layer&, const std::string& key) override;

protected:
    View();
    // Every create() calls this once the view is shared.
    void attachLayer();
    // The backing layer, made once when the view is made; nothing means a plain layer. A view that
    // overrides it leaves its layer alone until its create() has returned.
    virtual ca::LayerPtr layerClass() const { return nullptr; }
    template <class T, class... Args> static std::shared_ptr<T> make(Args&&... args)
    {
        std::shared_ptr<T> view(new T(std::forward<Args>(args)...));
        view->attachLayer();
        return view;
    }

public:
    // Constraints held by this view, in the order added. Adding one that names a view outside this one's
    // subtree raises ns::GenericNamedException "NSGenericException".
    void addConstraint(LayoutConstraintPtr constraint);
    void addConstraints(const std::vector<LayoutConstraintPtr>& constraints);
    void removeConstraint(const LayoutConstraint* constraint);
    void removeConstraints(const std::vector<LayoutConstraintPtr>& constraints);
    const std::vector<LayoutConstraintPtr>& constraints() const { return constraints_; }
    // YES: the frame is the view's own (and autoresizing moves it), fixed in the solve; NO: the constraints
    // place the view.
    bool translatesAutoresizingMaskIntoConstraints() const { return translatesAutoresizing_; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool translates);
    // The size the content asks for; ViewNoIntrinsicMetric where it asks for none.
    virtual Size intrinsicContentSize() const { return {ViewNoIntrinsicMetric, ViewNoIntrinsicMetric}; }
    void invalidateIntrinsicContentSize();
    LayoutPriority contentHuggingPriorityForAxis(LayoutConstraintAxis axis) const;
    void setContentHuggingPriority(LayoutPriority priority, LayoutConstraintAxis axis);
    LayoutPriority contentCompressionResistancePriorityForAxis(LayoutConstraintAxis axis) const;
    void setContentCompressionResistancePriority(LayoutPriority priority, LayoutConstraintAxis axis);
    // Called before a layout pass on each view that asked for it, deepest first.
    virtual void updateConstraints() {}
    void setNeedsUpdateConstraints();
    bool needsUpdateConstraints() const { return needsUpdateConstraints_; }
    void updateConstraintsIfNeeded();

    // Motion effects are listed in the order added; with no motion sensor they move nothing.
    const std::vector<std::shared_ptr<MotionEffect>>& motionEffects() const { return motionEffects_; }
    void addMotionEffect(const std::shared_ptr<MotionEffect>& effect);
    void removeMotionEffect(const MotionEffect* effect);

private:
    friend class Window;
    friend class ViewController;
    friend class LayoutEngine;
    friend class LayoutConstraint;
    enum class TintChange { Color, Mode, Any };
    void tintChanged(TintChange change);
    // An alert's window or a presented controller in front: the view and what inherits its mode dim until
    // as many ends as begins have come.
    void beginFrontDimming();
    void endFrontDimming();
    void constraintChanged(LayoutConstraint& constraint);
    View* rootView();
    LayoutEngine* layoutEngine();
    void geometryMoved();
    // The view's own layout, then its subviews'. The system each step reads is that of the tree the view is in
    // at that step: a layout may move the view's tree into another, which ends the tree's own system.
    void layoutPass();
    void noteLayoutBelow();
    void scheduleLayoutPass();
    void applySolvedFrame(const Rect& frame);
    void dropConstraintsNaming(const View& leaving);
    void treeChanged(View* oldRoot);
    void sizeChanged(Size oldSize);
    void resizeWithOldSuperviewSize(Size oldSize);
    void detachFromSuperview(bool notify);

    ca::LayerPtr layer_;
    View* superview_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    long tag_ = 0;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool exclusiveTouch_ = false;
    long interactionBlockingAnimations_ = 0;
    bool needsLayout_ = true;
    // Some view below asks for layout: a pass walks only the subtrees that do, so a step that moved nothing walks
    // nothing. Set up through every superview whenever a view below asks, or joins asking.
    bool subtreeNeedsLayout_ = true;
    bool opaque_ = true;
    unsigned long autoresizingMask_ = ViewAutoresizingNone;
    ViewContentMode contentMode_ = ViewContentMode::ScaleToFill;
    bool autoresizesSubviews_ = true;
    std::optional<std::string> accessibilityLabel_;
    std::optional<std::string> accessibilityValue_;
    std::optional<std::string> accessibilityIdentifier_;
    unsigned long accessibilityTraits_ = AccessibilityTraitNone;
    bool accessibilityElementsHidden_ = false;
    std::optional<Color> tintColor_;
    ViewTintAdjustmentMode tintAdjustmentMode_ = ViewTintAdjustmentMode::Automatic;
    int frontDimming_ = 0;
    ViewManager* controller_ = nullptr;
    std::vector<LayoutConstraintPtr> constraints_;
    std::vector<std::shared_ptr<MotionEffect>> motionEffects_;
    std::unique_ptr<LayoutEngine> layoutEngine_; // on the topmost view of a tree that has constraints
    bool layoutRegistered_ = false;              // the layout engine reads this view's geometry
    bool translatesAutoresizing_ = true;
    bool needsUpdateConstraints_ = false;
    LayoutPriority hugging_[2] = {LayoutPriorityDefaultLow, LayoutPriorityDefaultLow};
    LayoutPriority compression_[2] = {LayoutPriorityDefaultHigh, LayoutPriorityDefaultHigh};
};

} // namespace ui
