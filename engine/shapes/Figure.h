#pragma once

#include "engine/geom/Box.h"
#include "engine/shapes/Curve.h"
#include "engine/shapes/Paint.h"

#include <memory>

namespace shapes {

// A stroke: its outline path, per-sample data and paint. Copies share the data; the first change through a
// copy that is not the only holder copies it. An empty figure holds no data until its first change, so a
// graphic's figure that is replaced at once (as when a page is read) costs nothing.
class Figure {
public:
    Figure() = default;

    const Paint& paint() const { return read().paint; }
    const Path& path() const { return read().path; }
    const PathData& data() const { return read().data; }

    // These drop the cached bounds and the tail mark.
    Paint& mutablePaint();
    Path& mutablePath();
    // Sample data do not change the bounds: the flags stay.
    PathData& mutableData();

    // Cached until the paint or the path changes.
    geom::Box<float> tightBounds() const;
    bool isTail() const { return impl_ && (impl_->flags & kTail) != 0; }
    // Out becomes the part of this figure from segment j of curve i on, marked as a tail.
    void tail(Figure& out, int i, int j) const;

    // For tests and diagnostics: whether two figures share their data.
    bool sharesDataWith(const Figure& other) const { return impl_ == other.impl_; }

private:
    static constexpr unsigned kBoundsCached = 1u << 0;
    static constexpr unsigned kTail = 1u << 2;

    struct Impl {
        Paint paint;
        Path path;
        PathData data;
        unsigned flags = 0;
        geom::Box<float> tightBounds = geom::Box<float>::empty();
    };

    // The data, or the one shared empty data while there is none of its own.
    const Impl& read() const { return impl_ ? *impl_ : emptyData(); }
    static const Impl& emptyData();
    // Makes the data this figure's own, made afresh when there is none.
    void unshare();

    std::shared_ptr<Impl> impl_;
};

} // namespace shapes
