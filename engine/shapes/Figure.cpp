#include "engine/shapes/Figure.h"

#include "engine/shapes/TightBounds.h"

namespace shapes {

Figure::Figure() : impl_(std::make_shared<Impl>()) {}

void Figure::unshare()
{
    if (impl_.use_count() > 1) {
        impl_ = std::make_shared<Impl>(*impl_);
    }
}

Paint& Figure::mutablePaint()
{
    unshare();
    impl_->flags = 0;
    return impl_->paint;
}

Path& Figure::mutablePath()
{
    unshare();
    impl_->flags = 0;
    return impl_->path;
}

PathData& Figure::mutableData()
{
    unshare();
    return impl_->data;
}

geom::Box<float> Figure::tightBounds() const
{
    if (!(impl_->flags & kBoundsCached)) {
        geom::Box<float> box = geom::Box<float>::empty();
        TightBounds::add(*this, box);
        impl_->tightBounds = box;
        impl_->flags |= kBoundsCached;
    }
    return impl_->tightBounds;
}

void Figure::tail(Figure& out, int i, int j) const
{
    // Held first: out may be this very figure.
    const std::shared_ptr<Impl> self = impl_;
    out = Figure();
    Impl& o = *out.impl_;
    o.paint = self->paint;

    const Path& path = self->path;
    if (i >= 0 && std::size_t(i) < path.size()) {
        const Curve& curve = path[i];
        if (j >= 0 && j < curve.numSegments()) {
            o.path.push_back(Curve{curve.degree, {curve.points.begin() + curve.degree * j, curve.points.end()}});
        }
        o.path.insert(o.path.end(), path.begin() + i + 1, path.end());
    }

    const PathData& data = self->data;
    o.data.dimension = data.dimension;
    if (i >= 0 && std::size_t(i) < data.curves.size()) {
        const CurveData& curve = data.curves[i];
        if (j >= 0 && j < curve.numSegments()) {
            o.data.curves.push_back(
                CurveData{curve.degree, {curve.values.begin() + curve.degree * j, curve.values.end()}});
        }
        o.data.curves.insert(o.data.curves.end(), data.curves.begin() + i + 1, data.curves.end());
    }
    o.flags |= kTail;
}

} // namespace shapes
