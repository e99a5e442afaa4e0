/*
 * Declares the ruler views that draw a vector shape and let it be resized. The base class keeps
 * the shape, the line colour and the record of the current drag, and its virtual methods leave
 * room for other drag and snap rules. The circle and square mostly reuse that behaviour with their
 * own dead zones, while the triangle replaces the drag steps to give its apex a place of its own.
 * Views come from static factories, which finish the setup after construction.
 */
#pragma once

#include "device/ruler/VoruzaDeviceStravenShapeView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class URL;
}

// A proposed placement of a vector shape.
struct VoruzaDeviceStravenShapePosition {
    static VoruzaDeviceStravenShapePosition
    shapePositionWithShape(std::shared_ptr<VoruzaDeviceVectorShape> shape,
                           std::shared_ptr<VoruzaDeviceVectorShape> angleSnapped,
                           const ca::Transform3D& angleSnappedShapeTransform);
    std::shared_ptr<VoruzaDeviceVectorShape> shape;
    std::shared_ptr<VoruzaDeviceVectorShape> angleSnappedShape;
    // Not filled in by shapePositionWithShape, which sets the transform of the angle-snapped shape
    // only.
    ca::Transform3D shapeTransform = ca::Transform3D::identity();
    ca::Transform3D angleSnappedShapeTransform = ca::Transform3D::identity();
    bool useSnappedLineColor = false;
};

// Named values in place of a bare bool, stored by setStretchable as a flag.
enum class VoruzaDeviceStravenShapeStretchable { No, Yes };

// A shape view that draws a vector shape given in a 100 x 100 reference box, resized by a press and drag
// with snapping to even proportions and turned towards the nearest snap angle.
class VoruzaDeviceStravenShapeViewPath : public VoruzaDeviceStravenShapeView {
public:
    // Views from the pathTool factories are not stretchable until setStretchable is called; the
    // circle, square and triangle factories call it themselves.
    static std::shared_ptr<VoruzaDeviceStravenShapeViewPath>
    pathToolFromShape(std::shared_ptr<VoruzaDeviceVectorShape> shape, const ui::Rect& frame,
                      std::optional<ns::UUID> shapeID, VoruzaDeviceStravenShapeTraceable traceable);
    // The shape read from the coordinate file at the URL.
    static std::shared_ptr<VoruzaDeviceStravenShapeViewPath>
    pathToolFromSvgAtUrl(const ns::URL& url, const ui::Rect& frame, std::optional<ns::UUID> shapeID,
                         VoruzaDeviceStravenShapeTraceable traceable);
    // "name.ext" from the device bundle, read as a coordinate file whose points only move after an "M".
    static std::shared_ptr<VoruzaDeviceStravenShapeViewPath>
    pathToolFromCoordFileNamed(const std::string& fileName, const ui::Rect& frame, std::optional<ns::UUID> shapeID,
                               VoruzaDeviceStravenShapeTraceable traceable);
    // The coordinate-resource reading of `pathToolFromCoordFileNamed`, on text.
    static std::shared_ptr<VoruzaDeviceVectorShape> shapeFromResourceCoordString(std::string_view text);

    std::shared_ptr<VoruzaDeviceVectorShape> shape() const override { return shape_; }
    // Asks for a redraw, unlike setLineColor and setStretchable, which only store their value.
    void setShape(std::shared_ptr<VoruzaDeviceVectorShape> shape);
    const ui::Color& lineColor() const { return lineColor_; }
    void setLineColor(const ui::Color& color) { lineColor_ = color; }
    bool stretchable() const { return stretchable_; }
    void setStretchable(VoruzaDeviceStravenShapeStretchable s)
    {
        stretchable_ = s == VoruzaDeviceStravenShapeStretchable::Yes;
    }
    // Relative to the centre of the bounds at the start of the drag, not to the view's origin.
    ui::Point toolDragStart() const { return toolDragStart_; }
    ui::Rect toolDragOrigBounds() const { return toolDragOrigBounds_; }
    const std::shared_ptr<ui::View>& horizSnapLine() const { return horizSnapLine_; }
    const std::shared_ptr<ui::View>& vertSnapLine() const { return vertSnapLine_; }
    virtual ui::Size midlineDeadzoneSize() const { return {}; }

    // Bounds keep their origin; width and height each stay within 50 to 1000.
    void setBounds(const ui::Rect& bounds) override;
    static ui::Rect confineRect(const ui::Rect& rect, ui::Size toMinSize, ui::Size andMaxSize);

    // A transformed copy, leaving the view's own shape untouched, or null when the view has no
    // shape.
    std::shared_ptr<VoruzaDeviceVectorShape> shapeWithTranform(const ca::Transform3D& transform) const override;
    std::shared_ptr<VoruzaDeviceVectorPath>
    closestPathToPoint(ui::Point point, const ca::Transform3D& withTransform,
                       const ca::Transform3D& superViewTransform) const override;
    // False unless the view is stretchable and the point lies close to the outline. The point must
    // be in the space that the transform maps the shape into.
    bool shouldResizeForDragAtPoint(ui::Point point, const ca::Transform3D& transform) const override;
    void toolDragBeganAtPoint(ui::Point point) override;
    // Needs a preceding toolDragBeganAtPoint, whose start point and bounds it scales from, and the
    // snap lines from addSnapLines.
    void dragToolForNewPoint(ui::Point point, Snapped snapped) override;
    void toolDragEnded() override;
    // 1 when the drag changes the width, 2 when it changes the height.
    long toolDragConstrainedDirection() const override;
    // Adjusts a proposed size. An override must also set the line colour on each way out, because
    // the drag leaves the colour to it when snapping is on.
    virtual ui::Rect snappedBounds(const ui::Rect& proposed, ui::Point forDragPosition, ui::Point dragStartPosition,
                                   const ui::Rect& originalBounds);
    // Turns the layer onto the nearest snap angle within the threshold and recolours.
    void snapWithTransform(const ca::Transform3D& transform, bool shouldSnapToAngles,
                           const std::vector<double>& snapAngles, double snapAngleThreshold);
    // Meant to run once per view, as makePathView does; another call would add two more subviews
    // and leave the earlier pair in place.
    void addSnapLines();
    void setSnapLineFrames();
    void activate() override;
    void deactivate() override;

    bool implementsDrawRect() const override { return true; }
    void drawRect(const ui::Rect&) override;

protected:
    // The constructors are protected, so outside code goes through the factories and cannot get a
    // view without its reference size and snap lines.
    friend class ui::View;
    VoruzaDeviceStravenShapeViewPath(std::shared_ptr<VoruzaDeviceVectorShape> shape, std::optional<ns::UUID> shapeID,
                                     VoruzaDeviceStravenShapeTraceable traceable);
    template <class T, class... Args> static std::shared_ptr<T> makePathView(const ui::Rect& frame, Args&&... args)
    {
        auto view = makeShapeView<T>(frame, std::forward<Args>(args)...);
        // The reference size must match the division by 100 in drawRect. It is also the rectangle
        // that the ruler maps onto the view's corners when it traces or stamps the shape.
        view->setReferenceSize({100, 100});
        view->addSnapLines();
        return view;
    }
    // The delegate's colours, or the ruler line colour without one.
    ui::Color restingColor() const;
    static ui::Color dragColor();
    static ui::Color proportionColor();
    // The part of starting a drag that the triangle shares; it does not ask for a redraw, so its
    // callers do.
    void beginDrag(ui::Point point);

    // May be null; drawing and hit tests check for that. The triangle overwrites it from its apex
    // offset.
    std::shared_ptr<VoruzaDeviceVectorShape> shape_;
    ui::Color lineColor_;
    bool stretchable_ = false;
    ui::Point toolDragStart_;
    // Stays fixed for the whole drag, so that each move scales the same starting size.
    ui::Rect toolDragOrigBounds_;
    // Null until addSnapLines has run. The drag methods use them without a check.
    std::shared_ptr<ui::View> horizSnapLine_, vertSnapLine_;
};

class VoruzaDeviceStravenShapeViewCircle : public VoruzaDeviceStravenShapeViewPath {
public:
    static std::shared_ptr<VoruzaDeviceStravenShapeViewCircle>
    circleToolWithFrame(const ui::Rect& frame, std::optional<ns::UUID> shapeID,
                        VoruzaDeviceStravenShapeTraceable traceable);
    ui::Size midlineDeadzoneSize() const override { return {30, 30}; }

protected:
    friend class ui::View;
    using VoruzaDeviceStravenShapeViewPath::VoruzaDeviceStravenShapeViewPath;
};

class VoruzaDeviceStravenShapeViewSquare : public VoruzaDeviceStravenShapeViewPath {
public:
    static std::shared_ptr<VoruzaDeviceStravenShapeViewSquare>
    squareToolWithFrame(const ui::Rect& frame, std::optional<ns::UUID> shapeID,
                        VoruzaDeviceStravenShapeTraceable traceable);
    ui::Size midlineDeadzoneSize() const override;
    void toolDragBeganAtPoint(ui::Point point) override;

protected:
    friend class ui::View;
    using VoruzaDeviceStravenShapeViewPath::VoruzaDeviceStravenShapeViewPath;

private:
    // The bounds at the last press, from which the dead zone is worked out.
    ui::Rect squareDragOrigBounds_;
};

class VoruzaDeviceStravenShapeViewTriangle : public VoruzaDeviceStravenShapeViewPath {
public:
    // The element a resize drag holds.
    enum Element : long { Apex = 0, LeftCorner = 1, RightCorner = 2, Base = 3, LeftSide = 4, RightSide = 5 };

    static std::shared_ptr<VoruzaDeviceStravenShapeViewTriangle>
    triangleToolWithFrame(const ui::Rect& frame, std::optional<ns::UUID> shapeID,
                          VoruzaDeviceStravenShapeTraceable traceable);
    ui::Size midlineDeadzoneSize() const override { return {30, 30}; }

    double topCornerOffset() const { return topCornerOffset_; }
    // Stores the value without limiting it to 0 to 1 and without asking for a redraw; only
    // dragging the apex clamps it.
    void setTopCornerOffset(double offset) { topCornerOffset_ = offset; }
    // The three corners are in view coordinates and date from the last calculateCornersForBounds,
    // so they do not follow a plain setBounds.
    ui::Point topCorner() const { return topCorner_; }
    ui::Point leftCorner() const { return leftCorner_; }
    ui::Point rightCorner() const { return rightCorner_; }
    long grabbedElement() const { return grabbedElement_; }

    // The shape from the apex offset: a base 95 wide, 82.27 high, centred in the reference box.
    void updateShape();
    void calculateCornersForBounds(const ui::Rect& bounds);
    // Compares with the stored corners, so these must be up to date for the current bounds.
    long elementAtPoint(ui::Point point) const;

    void toolDragBeganAtPoint(ui::Point point) override;
    void dragToolForNewPoint(ui::Point point, Snapped snapped) override;
    long toolDragConstrainedDirection() const override;
    ui::Rect snappedBounds(const ui::Rect& proposed, ui::Point forDragPosition, ui::Point dragStartPosition,
                           const ui::Rect& originalBounds) override;
    void activate() override;
    void drawRect(const ui::Rect& rect) override;

protected:
    friend class ui::View;
    using VoruzaDeviceStravenShapeViewPath::VoruzaDeviceStravenShapeViewPath;

private:
    // The apex's place along the base: 0 above the left corner, 0.5 centred, 1 above the right
    // corner.
    double topCornerOffset_ = 0.5;
    ui::Point topCorner_, leftCorner_, rightCorner_;
    // Set when a drag begins and kept after it ends; it decides which side the drag changes.
    long grabbedElement_ = Apex;
    // Where the apex stood at the press, to which the finger's travel is added.
    ui::Point toolDragOrigTopCorner_;
};
