#include "device/ruler/testing/StravenShapeDoubles.h"

#include <algorithm>

namespace device_testing {

std::shared_ptr<PathShapeView> PathShapeView::create(const ui::Rect& frame,
                                                     std::shared_ptr<VoruzaDeviceVectorShape> shape, ns::UUID shapeID)
{
    auto view = makeShapeView<PathShapeView>(frame, std::move(shape), shapeID);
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
    if (mapped->paths().empty()) {
        return nullptr;
    }
    return mapped->paths()[mapped->indexForClosestPathToPoint(point)];
}

namespace {

class Collection : public VoruzaDeviceStravenPackShapeViewCollection {
public:
    explicit Collection(std::vector<std::shared_ptr<PathShapeView>> views) : views_(std::move(views)) {}

    std::shared_ptr<VoruzaDeviceStravenShapeView> getShapeByID(const std::optional<ns::UUID>& shapeID) override
    {
        for (const auto& v : views_) {
            if (shapeID && v->shapeID() == shapeID) {
                return v;
            }
        }
        return views_.front();
    }
    std::shared_ptr<VoruzaDeviceStravenShapeView>
    getNextShape(const std::shared_ptr<VoruzaDeviceStravenShapeView>& shape) override
    {
        return step(shape, 1);
    }
    std::shared_ptr<VoruzaDeviceStravenShapeView>
    getPreviousShape(const std::shared_ptr<VoruzaDeviceStravenShapeView>& shape) override
    {
        return step(shape, views_.size() - 1);
    }

private:
    std::shared_ptr<VoruzaDeviceStravenShapeView> step(const std::shared_ptr<VoruzaDeviceStravenShapeView>& shape,
                                                       std::size_t by)
    {
        const auto at = std::find(views_.begin(), views_.end(), shape);
        const std::size_t i = at == views_.end() ? 0 : static_cast<std::size_t>(at - views_.begin());
        return views_[(i + by) % views_.size()];
    }

    std::vector<std::shared_ptr<PathShapeView>> views_;
};

} // namespace

std::shared_ptr<VoruzaDeviceStravenPackShapeViewCollection>
TwoShapeStravenPack::getShapeViewCollectionWithBasicShapeFrame(const ui::Rect& basicShapeFrame, const ui::Rect&,
                                                               const ui::Rect&)
{
    made.clear();
    for (const auto& s : shapes) {
        made.push_back(PathShapeView::create(basicShapeFrame, s));
    }
    return std::make_shared<Collection>(made);
}

BasicPackScope::BasicPackScope(std::shared_ptr<VoruzaDeviceStravenPack> pack)
{
    VoruzaDeviceStravenPack::setBasicPackFactory([pack] { return pack; });
}

BasicPackScope::~BasicPackScope()
{
    VoruzaDeviceStravenPack::setBasicPackFactory(nullptr);
}

} // namespace device_testing
