#pragma once

#include "platform/ca/Animation.h"
#include "platform/foundation/objects/Object.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ca {

class Layer;
using LayerPtr = std::shared_ptr<Layer>;

// Where a layer's contents go in its bounds (the platform's contents gravity).
enum class ContentsGravity : std::uint8_t {
    Resize, // stretched over the bounds
    ResizeAspect,
    ResizeAspectFill,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// The rectangle, in `bounds`' coordinates, that contents of `size` points take under `gravity`.
cg::Rect contentsRectForGravity(ContentsGravity gravity, const cg::Rect& bounds, cg::Size size);

class LayerDelegate {
public:
    virtual ~LayerDelegate() = default;
    // Draws the layer's contents in its bounds' coordinates (y down). Only asked when implementsDrawLayer().
    virtual bool implementsDrawLayer() const { return false; }
    virtual void drawLayer(Layer&, cg::BitmapContext&) {}
    // The action for a change of `key`: nullopt lets the layer run its default animation, a null animation
    // means no action.
    virtual std::optional<std::shared_ptr<Animation>> actionForLayer(Layer&, const std::string& /*key*/)
    {
        return std::nullopt;
    }
};

// A node of the layer tree. Geometry is the platform's: `position` is where the anchor point (a unit point
// of the bounds) sits in the superlayer, and the transform turns the layer about that point. Every
// animatable property notifies its observers and offers its change to the layer's action first.
class Layer : public ns::Object {
public:
    static LayerPtr create();
    ~Layer() override;

    cg::Rect bounds() const { return bounds_; }
    void setBounds(const cg::Rect& bounds);
    cg::Point position() const { return position_; }
    void setPosition(const cg::Point& position);
    cg::Point anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(const cg::Point& anchorPoint);
    // The layer's transform about its anchor point. Sublayers are flattened into their superlayer's plane;
    // the compositor draws a layer with perspective as its projected quadrilateral.
    const Transform3D& transform() const { return transform_; }
    void setTransform(const Transform3D& transform);
    cg::AffineTransform affineTransform() const { return transform_.affineTransform(); }
    void setAffineTransform(const cg::AffineTransform& transform);
    // The box of the transformed bounds in the superlayer.
    cg::Rect frame() const;
    // Sets position and bounds size so that the untransformed layer covers `frame`.
    void setFrame(const cg::Rect& frame);

    double opacity() const { return opacity_; }
    void setOpacity(double opacity);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    std::optional<cg::Color> backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<cg::Color> color);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    cg::Color borderColor() const { return borderColor_; }
    void setBorderColor(const cg::Color& color);
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks);
    // A layer whose coverage (its alpha) masks this one and everything in it, in this layer's bounds
    // coordinates; it is not a sublayer. A change in the mask is a change of the layer it masks; a mask serves
    // one layer, and given to another it leaves the first.
    const LayerPtr& mask() const { return mask_; }
    void setMask(LayerPtr mask);
    // Drawn as the gravity says (stretched over the bounds by default); a resizable image keeps its caps.
    const cg::Image& contents() const { return contents_; }
    void setContents(cg::Image contents);
    // Contents of the same size that differ from the current ones only inside `changed` (bounds coordinates): a
    // backing that tracks the layer redraws only that part.
    void setContents(cg::Image contents, const cg::Rect& changed);
    ContentsGravity contentsGravity() const { return contentsGravity_; }
    void setContentsGravity(ContentsGravity gravity);
    // The unit rectangle of the contents that stretches; what lies outside it keeps its size (nine parts).
    cg::Rect contentsCenter() const { return contentsCenter_; }
    void setContentsCenter(const cg::Rect& rect);

    // A blurred copy of what the layer draws (or of the path, when set), under it; none while the opacity
    // is 0, and none when the layer masks to its bounds.
    cg::Color shadowColor() const { return shadowColor_; }
    void setShadowColor(const cg::Color& color);
    double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double opacity);
    cg::Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(cg::Size offset);
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double radius);
    const std::optional<cg::Path>& shadowPath() const { return shadowPath_; }
    void setShadowPath(std::optional<cg::Path> path);
    double contentsScale() const { return contentsScale_; }
    void setContentsScale(double scale);
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    std::shared_ptr<LayerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<LayerDelegate> delegate) { delegate_ = std::move(delegate); }

    // The tree. A layer added elsewhere leaves its old superlayer first.
    Layer* superlayer() const { return superlayer_; }
    const std::vector<LayerPtr>& sublayers() const { return sublayers_; }
    void addSublayer(const LayerPtr& layer);
    void insertSublayer(const LayerPtr& layer, std::size_t index);
    void insertSublayerBelow(const LayerPtr& layer, const Layer* sibling);
    void insertSublayerAbove(const LayerPtr& layer, const Layer* sibling);
    void replaceSublayer(const Layer* old, const LayerPtr& with);
    void removeFromSuperlayer();

    // Maps points of this layer's bounds to its superlayer's bounds, flattened onto the plane.
    Transform3D transform3DToSuperlayer() const;
    // Its in-plane part, which the compositor draws with.
    cg::AffineTransform transformToSuperlayer() const { return transform3DToSuperlayer().affineTransform(); }
    // Between the bounds spaces of two layers of one tree; a null layer stands for the root's superlayer.
    cg::Point convertPointToLayer(cg::Point point, const Layer* layer) const;
    cg::Point convertPointFromLayer(cg::Point point, const Layer* layer) const;
    bool containsPoint(cg::Point point) const; // in bounds coordinates
    // The deepest visible layer under a point of the superlayer's coordinates, nullptr outside the bounds.
    Layer* hitTest(cg::Point point);

    // Drawing through the delegate.
    void setNeedsDisplay();
    bool needsDisplay() const { return needsDisplay_; }
    void displayIfNeeded();
    virtual void display();

    // Animations, by key; adding under a taken key replaces (and stops) the older one.
    void addAnimation(const std::shared_ptr<Animation>& animation, const std::string& key);
    std::shared_ptr<Animation> animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();

    // Counts every change of any layer that can alter a composited picture (properties, the tree, drawing),
    // so a presenter can tell that nothing has changed since its last frame. Main thread.
    static std::uint64_t changeCount();

    // The model values are final at once, so the presentation is the model.
    const Layer& presentationLayer() const { return *this; }

    // The compositor's hook for layers whose pixels come from elsewhere (GL).
    virtual cg::Image contentsForCompositing() { return contents_; }
    // True for a layer whose pictures are frames that their maker writes again, in place, once the layer shows
    // another (a GL layer's): the compositor keeps none of them beyond what the layer itself keeps.
    virtual bool rewritesItsPictures() const { return false; }
    // The compositor's copy of `source` resampled to its place on the device: `width` x `height` device
    // pixels whose origin lies `phaseX`, `phaseY` into the first pixel; `lastPhase…` is where the last
    // composite wanted it. Kept while the picture and its size stay, so a layer that only moves is not
    // resampled again.
    struct DevicePixels {
        cg::Image source;
        double width = 0, height = 0;
        cg::InterpolationQuality quality = cg::InterpolationQuality::Default;
        double phaseX = 0, phaseY = 0, lastPhaseX = 0, lastPhaseY = 0;
        cg::Image pixels;
    };
    DevicePixels& devicePixels() { return devicePixels_; }
    // Each row's longest run of opaque pixels, [first, second), in the picture the compositor last composited for
    // the layer (its contents or its device copy), once it composites the same picture again: known once per
    // picture, those pixels are copied, not blended.
    // And whether every pixel of `checked`, the contents when last asked, is opaque. Both let go of their picture
    // once the layer shows another, so that a picture it no longer shows is not held (and written in place by
    // whoever made it, a GL layer's frames).
    struct OpaqueRows {
        cg::Image of;
        std::vector<std::pair<int, int>> runs;
        cg::Image checked;
        bool opaque = false;
    };
    OpaqueRows& opaqueRows() { return opaqueRows_; }
    // The compositor's samples of `source` drawn into `dest` through a flipped device space: what the pattern
    // gives each device pixel of the box at `x`, `y`, for one device-to-user map `toUser` (cairo's order) and
    // quality. `pixels` are taken once the same draw is asked for twice, and kept while it stays the same.
    struct SampledPixels {
        cg::Image source;
        cg::Rect dest;
        std::array<double, 6> toUser{};
        int x = 0, y = 0, width = 0, height = 0;
        cg::InterpolationQuality quality = cg::InterpolationQuality::Default;
        cg::Image pixels;
    };
    SampledPixels& sampledPixels() { return sampledPixels_; }
    // The compositor drew the layer as it moved, from pixels made for another place: the next frame draws it
    // again, from pixels made for where it rests.
    void noteProvisionalDrawing() { noteChange(); }
    // The same for a rasterized layer resampled from its kept picture, which stays.
    void noteProvisionalPlacement() { noteChange(ChangeReach::Placement); }
    // The compositor's blurred shadow of the layer's shadow path, for one scale and phase on the device: kept
    // while path, look and scale stay, so a layer that moves by whole pixels casts it without blurring again.
    struct ShadowPixels {
        std::vector<cg::Path::Element> path;
        double radius = 0, opacity = 0, scaleX = 0, scaleY = 0, phaseX = 0, phaseY = 0;
        cg::Color color;
        cg::Image pixels;
        // Where the pixels start, in device pixels from the floor of the path's origin on the device.
        int originX = 0, originY = 0;
    };
    ShadowPixels& shadowPixels() { return shadowPixels_; }
    // The compositor's hook for layers that draw themselves at compositing time, in bounds coordinates, in
    // place of their contents (tiled layers); false draws the contents.
    virtual bool drawForCompositing(cg::BitmapContext&) { return false; }
    // True for a layer whose drawForCompositing may draw: the compositor cannot tell what it covers, and fades it
    // as one group. A layer that overrides the hook overrides this too.
    virtual bool drawsForCompositing() const { return false; }

    // Layout: a marked layer's layoutSublayers runs before the compositor displays the tree, top down.
    // A change of the bounds' size marks the layer.
    void setNeedsLayout() { needsLayout_ = true; }
    bool needsLayout() const { return needsLayout_; }
    // This layer's pending layout, then its sublayers'.
    void layoutIfNeeded();
    virtual void layoutSublayers() {}

    // Rasterizing: the compositor draws the layer and its sublayers once into a picture of
    // `rasterizationScale` pixels per point and composites that picture until something in the subtree
    // changes; the layer's opacity still applies as it is drawn. Off by default.
    bool shouldRasterize() const { return shouldRasterize_; }
    void setShouldRasterize(bool rasterize);
    double rasterizationScale() const { return rasterizationScale_; }
    void setRasterizationScale(double scale);
    // Moves with every change of the layer or of anything in its subtree that can alter its picture.
    std::uint64_t subtreeRevision() const { return subtreeRevision_; }
    // The compositor's picture of a rasterized subtree: the area of the layer's plane it covers, the scale
    // and the revision it was drawn at.
    struct RasterPixels {
        cg::Image pixels;
        cg::Rect area;
        double scale = 0;
        std::uint64_t revision = 0;
        // Where a composite shows the layer on the device, unturned: pixels per point across and down and the
        // device point of the layer's origin.
        struct Placement {
            double scaleX = 0, scaleY = 0, x = 0, y = 0;
        };
        // A picture made for one such placement at another scale, drawn as the tree is drawn straight and cut to
        // the target of `targetWidth` x `targetHeight` pixels; its first pixel is device pixel (`x`, `y`).
        struct Fitted {
            cg::Image pixels;
            Placement placement;
            cg::Rect area;
            std::uint64_t revision = 0;
            int x = 0, y = 0, targetWidth = 0, targetHeight = 0;
        } fitted;
        // Where the last composite showed it; none before the first.
        std::optional<Placement> last;
    };
    RasterPixels& rasterPixels() { return rasterPixels_; }
    // The compositor's flat picture of a layer turned out of the plane, at a density over an area of its plane:
    // all it draws but its last sublayers, when those are leaves drawn over the rest (a scrim that darkens a
    // card), and its shadow apart. Those leaves are drawn over a copy for each frame, so a layer that turns,
    // moves, or only fades them is not drawn again. `revision` is the picture revision less the leaves'.
    struct FlatPixels {
        cg::Image body, shadow;
        // The body over its shadow, for frames whose leaves draw nothing: made once, kept with them.
        cg::Image composed;
        // Each row's run of opaque body pixels, [first, second): what is drawn over them stays opaque and hides
        // the shadow there.
        std::vector<std::pair<int, int>> opaqueRuns;
        cg::Rect area;
        double density = 0;
        std::size_t overlays = 0;
        std::uint64_t revision = 0;
    };
    FlatPixels& flatPixels() { return flatPixels_; }
    // Moves with every change that can alter what the layer and its subtree draw in the layer's own plane: all
    // that moves the subtree revision but the layer's own position, anchor, transform, opacity and hiding,
    // which are applied to the picture as it is composited. A rasterized picture is kept by it.
    std::uint64_t pictureRevision() const { return pictureRevision_; }
    // Moves with every change of this layer itself (not of its sublayers).
    std::uint64_t ownRevision() const { return ownRevision_; }
    // What the last frame of a damage-tracking backing knew of the layer: which backing, the revisions then
    // (the mask's too) and the device pixels the layer and its subtree covered (x0 == x1: none).
    struct PresentedArea {
        std::uint64_t backing = 0;
        std::uint64_t subtree = 0, own = 0, mask = 0;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // This layer or one below casts a shadow blurred from its drawing, which needs its whole area redrawn.
        bool blursCoverage = false;
    };
    PresentedArea& presentedArea() { return presentedArea_; }
    // For the backing that tracks the layer: the part of the bounds its contents changed in since revision
    // `since`, when nothing else about the layer changed since; nullopt otherwise. Forgets the part either way.
    std::optional<cg::Rect> takePartialChange(std::uint64_t since);

    // A promise that the layer covers its bounds with opaque pixels.
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }

    // Marks part of the bounds for drawing: display keeps the rest of the contents and draws only the union
    // of the marked parts (whole when setNeedsDisplay was called, or when there are no contents to keep).
    void setNeedsDisplayInRect(const cg::Rect& rect);
    // The part display will draw, in bounds coordinates.
    cg::Rect needsDisplayRect() const;

    // Drawing of a layer that draws itself; by default the delegate's drawLayer, when it has one.
    virtual bool drawsInContext() const;
    virtual void drawInContext(cg::BitmapContext& context);

    // The action for a change of `key`: nullopt runs the default animation, a null animation none. By
    // default the delegate's answer.
    virtual std::optional<std::shared_ptr<Animation>> actionForKey(const std::string& key);

protected:
    Layer();
    // What a change alters: the layer's picture, or only where and how the picture is shown.
    enum class ChangeReach : std::uint8_t { Picture, Placement };
    // After a change that can alter what the layer or its subtree draws: counts it, and moves the revision
    // of the layer and of every layer above it.
    void noteChange(ChangeReach reach = ChangeReach::Picture);
    // After contents were set, drawn or cleared.
    virtual void contentsDidChange() {}
    // For layers with a display of their own.
    void clearNeedsDisplay()
    {
        needsDisplay_ = false;
        dirtyRect_.reset();
    }
    // Whether a set gave the property another value: one set again to what it holds alters no picture.
    enum class ValueChange : std::uint8_t { Changed, Unchanged };
    // Runs the action for a change of `key` from `oldValue`.
    void runActionForKey(const std::string& key, AnimationValue oldValue, ValueChange change = ValueChange::Changed);

private:
    struct Running;
    void stopRunning(std::size_t index, bool finished);
    void detach(const LayerPtr& layer);
    void adopt(const LayerPtr& layer);
    Transform3D transformToRoot() const;

    cg::Rect bounds_;
    cg::Point position_;
    cg::Point anchorPoint_{0.5, 0.5};
    Transform3D transform_;
    double opacity_ = 1;
    bool hidden_ = false;
    std::optional<cg::Color> backgroundColor_;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    cg::Color borderColor_{0, 0, 0, 1};
    bool masksToBounds_ = false;
    LayerPtr mask_;
    cg::Image contents_;
    ContentsGravity contentsGravity_ = ContentsGravity::Resize;
    cg::Rect contentsCenter_{0, 0, 1, 1};
    cg::Color shadowColor_{0, 0, 0, 1};
    double shadowOpacity_ = 0;
    cg::Size shadowOffset_{0, -3};
    double shadowRadius_ = 3;
    std::optional<cg::Path> shadowPath_;
    double contentsScale_ = 1;
    std::string name_;
    bool needsDisplay_ = false;
    std::optional<cg::Rect> dirtyRect_; // none: the whole bounds
    bool needsLayout_ = false;
    bool opaque_ = false;
    std::weak_ptr<LayerDelegate> delegate_;
    Layer* superlayer_ = nullptr;
    // The layer this one masks, whose revisions move with this one's.
    Layer* maskOwner_ = nullptr;
    std::vector<LayerPtr> sublayers_;
    std::vector<std::shared_ptr<Running>> animations_;
    DevicePixels devicePixels_;
    OpaqueRows opaqueRows_;
    SampledPixels sampledPixels_;
    ShadowPixels shadowPixels_;
    bool shouldRasterize_ = false;
    double rasterizationScale_ = 1;
    std::uint64_t subtreeRevision_ = 0;
    std::uint64_t pictureRevision_ = 0;
    std::uint64_t ownRevision_ = 0;
    // Guards wholeRevision_ and partial_, which a layer presented from another thread changes.
    std::mutex partialMutex_;
    // The own revision of the last change that was not a partial change of the contents.
    std::uint64_t wholeRevision_ = 0;
    std::optional<cg::Rect> partial_;
    RasterPixels rasterPixels_;
    FlatPixels flatPixels_;
    PresentedArea presentedArea_;
};

// A layer that fills a path (in its bounds coordinates) over its background and contents, then strokes it,
// below its sublayers.
class ShapeLayer : public Layer {
public:
    static std::shared_ptr<ShapeLayer> create();

    const cg::Path& path() const { return path_; }
    void setPath(cg::Path path);
    // Opaque black by default; none fills nothing.
    std::optional<cg::Color> fillColor() const { return fillColor_; }
    void setFillColor(std::optional<cg::Color> color);
    // None by default: nothing stroked.
    std::optional<cg::Color> strokeColor() const { return strokeColor_; }
    void setStrokeColor(std::optional<cg::Color> color);
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double width);

private:
    ShapeLayer() = default;
    cg::Path path_;
    std::optional<cg::Color> fillColor_ = cg::Color{0, 0, 0, 1};
    std::optional<cg::Color> strokeColor_;
    double lineWidth_ = 1;
};

// A layer whose pixels come from a callback at compositing time, for GPU-rendered content.
class GLLayer : public Layer {
public:
    using ContentsProvider = std::function<cg::Image(GLLayer&)>;
    static std::shared_ptr<GLLayer> create();

    void setContentsProvider(ContentsProvider provider) { provider_ = std::move(provider); }
    cg::Image contentsForCompositing() override;

private:
    GLLayer() = default;
    ContentsProvider provider_;
};

} // namespace ca
