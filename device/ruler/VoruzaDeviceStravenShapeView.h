#pragma once

#include "platform/ca/Transform3D.h"
#include "platform/foundation/objects/UUID.h"
#include "platform/ui/kernel/View.h"

#include <memory>
#include <optional>
#include <vector>

class VoruzaDeviceStravenShapeView;
class VoruzaDeviceVectorPath;
class VoruzaDeviceVectorPathPoint;
class VoruzaDeviceVectorShape;

// What a shape view asks of the ruler controller.
class VoruzaDeviceStravenShapeViewDelegate {
public:
    virtual ~VoruzaDeviceStravenShapeViewDelegate() = default;
    virtual double shapeLineThickness() = 0;
    virtual ui::Color shapeLineColor() = 0;
    virtual ui::Color shapeLineSnappedColor() = 0;
    virtual ca::Transform3D transformToPresentationViewFromShapeView(VoruzaDeviceStravenShapeView& view) = 0;
};

// The snapping questions the controller answers for the shape views.
class VoruzaDeviceStravenShapeViewSnappingDelegate {
public:
    virtual ~VoruzaDeviceStravenShapeViewSnappingDelegate() = default;
    virtual std::vector<ui::Point> getOrientationSnapPoints() = 0;
    virtual std::vector<std::shared_ptr<VoruzaDeviceVectorPathPoint>>
    getIntersectionBumpersForPath(const std::shared_ptr<VoruzaDeviceVectorPath>& path, const ui::View* inView) = 0;
    virtual bool toolShouldSnap() = 0;
    virtual void showSnapPoint(ui::Point point, const ui::Color& withColor) = 0;
    virtual void clearSnapPointsFromView() = 0;
};

class VoruzaDeviceStravenPerspectiveDelegate {
public:
    virtual ~VoruzaDeviceStravenPerspectiveDelegate() = default;
    virtual void stravenViewPerspVPToggled(const std::shared_ptr<void>& sender) = 0;
};

enum class VoruzaDeviceStravenShapeTraceable { No, Yes };

// The base of every ruler shape view. The views take no touches: the controller recognises the gestures
// and calls these with points in the view's own coordinates and transforms of its reference box.
class VoruzaDeviceStravenShapeView : public ui::View {
public:
    static std::shared_ptr<VoruzaDeviceStravenShapeView>
    create(const ui::Rect& frame, std::optional<ns::UUID> shapeID = std::nullopt,
           VoruzaDeviceStravenShapeTraceable traceable = VoruzaDeviceStravenShapeTraceable::No);

    std::shared_ptr<VoruzaDeviceStravenShapeViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaDeviceStravenShapeViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<VoruzaDeviceStravenShapeViewSnappingDelegate> snappingDelegate() const
    {
        return snappingDelegate_.lock();
    }
    void setSnappingDelegate(std::weak_ptr<VoruzaDeviceStravenShapeViewSnappingDelegate> delegate)
    {
        snappingDelegate_ = std::move(delegate);
    }
    const std::optional<ns::UUID>& shapeID() const { return shapeID_; }
    ui::Size referenceSize() const { return referenceSize_; }
    void setReferenceSize(ui::Size size) { referenceSize_ = size; }
    bool traceable() const { return traceable_; }
    ui::Rect originalBounds() const { return originalBounds_; }
    bool snappedPersp() const { return snappedPersp_; }
    void setSnappedPersp(bool v) { snappedPersp_ = v; }

    // The shape the view shows, in its reference box; none for the base and the straight edge.
    virtual std::shared_ptr<VoruzaDeviceVectorShape> shape() const { return nullptr; }
    virtual std::shared_ptr<VoruzaDeviceVectorShape> shapeWithTranform(const ca::Transform3D&) const { return nullptr; }
    // The path the pen traces near the point, mapped through the first transform.
    virtual std::shared_ptr<VoruzaDeviceVectorPath>
    closestPathToPoint(ui::Point, const ca::Transform3D& /*withTransform*/,
                       const ca::Transform3D& /*superViewTransform*/) const
    {
        return nullptr;
    }
    virtual std::vector<std::shared_ptr<VoruzaDeviceVectorPathPoint>>
    snappedPointsForClosestPathToPoint(ui::Point, const ca::Transform3D&, const ca::Transform3D&) const
    {
        return {};
    }
    virtual ui::Point calculateDrawingPointForTouchPoint(ui::Point point) const { return point; }
    enum class Show { No, Yes };
    enum class Activate { No, Yes };
    enum class Animate { No, Yes };
    // Centre, alpha and original bounds in one step, then activated or not.
    virtual void moveToolIconToCenterPoint(ui::Point center, Show show, Activate activate, Animate animate);
    // Back to the original bounds and the identity transform.
    virtual void resetTool();
    virtual void refreshToolAppearance() {}
    virtual void activate() {}
    virtual void deactivate() {}
    virtual bool shouldResizeForDragAtPoint(ui::Point, const ca::Transform3D&) const { return false; }
    virtual void toolDragBeganAtPoint(ui::Point) {}
    enum class Snapped { No, Yes };
    virtual void dragToolForNewPoint(ui::Point, Snapped) {}
    virtual void toolDragEnded() {}
    virtual long toolDragConstrainedDirection() const { return 0; }

    // The signed difference from the angle to the nearest snap angle (each read as a float), wrapped once into
    // [-pi, pi]; the first of equals wins. None without snap angles.
    static std::optional<double> nearestSnapAngleDifference(double angle, const std::vector<double>& snapAngles);

protected:
    VoruzaDeviceStravenShapeView(std::optional<ns::UUID> shapeID, VoruzaDeviceStravenShapeTraceable traceable);
    friend class ui::View;
    // Records the reference size and original bounds from the frame just set.
    void finishCreation(const ui::Rect& frame);
    template <class T, class... Args> static std::shared_ptr<T> makeShapeView(const ui::Rect& frame, Args&&... args)
    {
        auto view = make<T>(std::forward<Args>(args)...);
        view->finishCreation(frame);
        return view;
    }

private:
    std::weak_ptr<VoruzaDeviceStravenShapeViewDelegate> delegate_;
    std::weak_ptr<VoruzaDeviceStravenShapeViewSnappingDelegate> snappingDelegate_;
    std::optional<ns::UUID> shapeID_;
    ui::Size referenceSize_;
    bool traceable_ = false;
    ui::Rect originalBounds_;
    bool snappedPersp_ = false;
};
