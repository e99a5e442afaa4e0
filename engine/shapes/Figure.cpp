#include "engine/shapes/Figure.h"

#include "engine/shapes/TightBounds.h"

#include <atomic>
#include <mutex>

namespace shapes {

namespace {

// Copies of a figure share their data across threads (the render worker draws a copy while the builder
// goes on with its own), and the bounds are cached in that shared data by whichever thread asks first. The
// cache is filled, and shared data is copied, under this lock; a filled cache is read through its flag.
std::mutex& boundsCacheMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

} // namespace

const Figure::Impl& Figure::emptyData()
{
    // Never written: every change goes through unshare first.
    static const Impl* const empty = new Impl;
    return *empty;
}

void Figure::unshare()
{
    if (!impl_) {
        impl_ = std::make_shared<Impl>();
    } else if (impl_.use_count() > 1) {
        std::lock_guard lock(boundsCacheMutex());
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
    if (!impl_) {
        return geom::Box<float>::empty();
    }
    std::atomic_ref<unsigned> flags(impl_->flags);
    if (flags.load(std::memory_order_acquire) & kBoundsCached) {
        return impl_->tightBounds;
    }
    geom::Box<float> box = geom::Box<float>::empty();
    TightBounds::add(*this, box);
    std::lock_guard lock(boundsCacheMutex());
    if (!(flags.load(std::memory_order_relaxed) & kBoundsCached)) {
        impl_->tightBounds = box;
        flags.fetch_or(kBoundsCached, std::memory_order_release);
    }
    return box;
}

void Figure::tail(Figure& out, int i, int j) const
{
    // Held first: out may be this very figure.
    const std::shared_ptr<Impl> held = impl_;
    const Impl& self = held ? *held : emptyData();
    out = Figure();
    out.unshare();
    Impl& o = *out.impl_;
    o.paint = self.paint;

    const Path& path = self.path;
    if (i >= 0 && std::size_t(i) < path.size()) {
        const Curve& curve = path[i];
        if (j >= 0 && j < curve.numSegments()) {
            o.path.push_back(Curve{curve.degree, {curve.points.begin() + curve.degree * j, curve.points.end()}});
        }
        o.path.insert(o.path.end(), path.begin() + i + 1, path.end());
    }

    const PathData& data = self.data;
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
