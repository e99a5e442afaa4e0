/*
 * Provides shape views and a pack built on real vector shapes, so that tests can do path geometry
 * without loading a pack. The pack makes one view for each of its shapes, and a view answers path
 * queries from a transformed copy, leaving its own shape unchanged.
 */
#include "device/ruler/testing/StravenShapeDoubles.h"

#include <algorithm>

namespace device_testing {

std::shared_ptr<PathShapeView> PathShapeView::create(const ui::Rect& frame,
                                                     std::shared_ptr<VoruzaDeviceVectorShape> shape, ns::UUID shapeID)
{
    auto view = makeShapeView<PathShapeView>(frame, std::move(shape), shapeID);
    // Matches the 0 to 100 range in which square() and circle() are drawn.
    view->setReferenceSize({100, 100});
    return view;
}

PathShapeView::PathShapeView(std::shared_ptr<VoruzaDeviceVectorShape> shape, ns::UUID shapeID)
    : VoruzaDeviceStravenShapeView(shapeID, VoruzaDeviceStravenShapeTraceable::Yes), shape_(std::move(shape))
{
}

std::shared_ptr<VoruzaDeviceVectorShape> PathShapeView::square()
{
    return VoruzaDeviceVectorShape::shapeFromCoordString("M 0 0 L 100 0 100 100 0 100 z");
}

std::shared_ptr<VoruzaDeviceVectorShape> PathShapeView::circle()
{
    // Four Bezier quarters of radius 50. Control points lie about 0.5522 of the radius along each
    // tangent: 50 + 27.61 = 77.61 and 50 - 27.61 = 22.39.
    return VoruzaDeviceVectorShape::shapeFromCoordString(
        "M 50 0 C 77.61 0 100 22.39 100 50 C 100 77.61 77.61 100 50 100 C 22.39 100 0 77.61 0 50 "
        "C 0 22.39 22.39 0 50 0");
}

std::shared_ptr<VoruzaDeviceVectorShape> PathShapeView::shapeWithTranform(const ca::Transform3D& transform) const
{
    return shape_->copyWithTransform(transform);
}

std::shared_ptr<VoruzaDeviceVectorPath>
PathShapeView::closestPathToPoint(ui::Point point, const ca::Transform3D& withTransform, const ca::Transform3D&) const
{
    const auto mapped = shape_->copyWithTransform(withTransform);
    // With no paths there is no index to ask for.
    if (mapped->paths().empty()) {
        return nullptr;
    }
    return mapped->paths()[mapped->indexForClosestPathToPoint(point)];
}

std::shared_ptr<VoruzaDeviceStravenPackShapeViewCollection>
TwoShapeStravenPack::getShapeViewCollectionWithBasicShapeFrame(const ui::Rect& basicShapeFrame, const ui::Rect&,
                                                               const ui::Rect&)
{
    // Holds only the latest call's views, shared with the collection returned.
    made.clear();
    auto collection = std::make_shared<VoruzaDeviceStravenPackShapeViewCollection>();
    for (const auto& s : shapes) {
        made.push_back(PathShapeView::create(basicShapeFrame, s));
        collection->addShape(made.back(), made.back()->shapeID());
    }
    return collection;
}

} // namespace device_testing
