#pragma once

#include "device/ruler/VoruzaDeviceStravenPack.h"
#include "device/ruler/VoruzaDeviceStravenShapeView.h"
#include "device/vector/VoruzaDeviceVectorPath.h"

#include <memory>
#include <vector>

namespace device_testing {

// A path shape view with a shape the test gives, in a 100 x 100 reference box; by default a square.
class PathShapeView : public VoruzaDeviceStravenShapeView {
public:
    static std::shared_ptr<PathShapeView> create(const ui::Rect& frame, std::shared_ptr<VoruzaDeviceVectorShape> shape,
                                                 ns::UUID shapeID = ns::UUID::create());
    static std::shared_ptr<VoruzaDeviceVectorShape> square();
    static std::shared_ptr<VoruzaDeviceVectorShape> circle();

    std::shared_ptr<VoruzaDeviceVectorShape> shape() const override { return shape_; }
    std::shared_ptr<VoruzaDeviceVectorShape> shapeWithTranform(const ca::Transform3D& transform) const override;
    std::shared_ptr<VoruzaDeviceVectorPath> closestPathToPoint(ui::Point point, const ca::Transform3D& withTransform,
                                                               const ca::Transform3D&) const override;
    std::vector<std::shared_ptr<VoruzaDeviceVectorPathPoint>>
    snappedPointsForClosestPathToPoint(ui::Point, const ca::Transform3D&, const ca::Transform3D&) const override
    {
        return snappedPoints;
    }
    void activate() override { ++activations; }

    std::vector<std::shared_ptr<VoruzaDeviceVectorPathPoint>> snappedPoints;
    int activations = 0;

protected:
    friend class ui::View;
    PathShapeView(std::shared_ptr<VoruzaDeviceVectorShape> shape, ns::UUID shapeID);

private:
    std::shared_ptr<VoruzaDeviceVectorShape> shape_;
};

// A traceable pack of path shape views with shapes the test sets, by default a square then a circle; the first
// is the default.
class TwoShapeStravenPack : public VoruzaDeviceStravenPack {
public:
    TwoShapeStravenPack() : VoruzaDeviceStravenPack(ns::UUID::create(), "two-shapes", cg::Image(), true) {}
    std::shared_ptr<VoruzaDeviceStravenPackShapeViewCollection>
    getShapeViewCollectionWithBasicShapeFrame(const ui::Rect& basicShapeFrame, const ui::Rect&,
                                              const ui::Rect&) override;

    std::vector<std::shared_ptr<VoruzaDeviceVectorShape>> shapes = {PathShapeView::square(), PathShapeView::circle()};
    std::vector<std::shared_ptr<PathShapeView>> made;
};

} // namespace device_testing
