#pragma once

#include "engine/geom/Vector.h"

namespace operators::inputfilters {

// One generated sample: seconds since the stroke's first sample, a position and the attribute triple.
struct PointSample {
    double time = 0;
    geom::Vector<2, float> position{};
    geom::Vector<3, float> attrs{};

    friend PointSample operator+(const PointSample& a, const PointSample& b)
    {
        return {a.time + b.time, a.position + b.position, a.attrs + b.attrs};
    }
    friend PointSample operator*(const PointSample& a, float s)
    {
        return {a.time * double(s), a.position * s, a.attrs * s};
    }

    // Where generated pieces go.
    class Receiver {
    public:
        virtual ~Receiver() = default;
        // Opens a subpath.
        virtual void moveTo(const PointSample& sample) = 0;
        virtual bool lineTo(const PointSample& sample) = 0;
        // c: the four control points of one cubic piece ending at the sample.
        virtual bool curveTo(const PointSample& sample, const geom::Vector<2, float>* c) = 0;
        virtual void endSamples() = 0;
        // Takes back the last count pieces delivered.
        virtual void rewind(int count) = 0;
    };
};

} // namespace operators::inputfilters
