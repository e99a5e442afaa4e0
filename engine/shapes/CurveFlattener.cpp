/*
 * Flattens the segments of a curve to vertices with normal, curvature and interpolated data and
 * sends them to the receiver. flatten picks the Impl for the two degrees; its run skips segments
 * outside the clip, sends straight ones as a single line and steps along the others by forward
 * differencing. Before each step of a cubic, the receiver's adapt sees the normal ahead and can
 * have the step halved or doubled. Visible neighbours join into one run, opened by moveTo and
 * closed by end.
 */
#include "engine/shapes/CurveFlattener.h"

#include "engine/geom/Bezier.h"
#include "engine/geom/Bezier2f.h"

#include <cmath>

namespace shapes {

namespace {

using Vec2 = geom::Vector<2, float>;
using Vec3 = geom::Vector<3, float>;

constexpr float smallSquared = 1e-4f;

Vec2 leftNormal(const Vec2& d)
{
    const float l = geom::length(d);
    return l > 0 ? Vec2{-d[1], d[0]} / l : Vec2{0, 1};
}

// Where a control point coincides with its end point, the first derivative vanishes and the second
// gives the direction; if that is tiny too, the chord does.
Vec2 normalOf(const Vec2& d1, const Vec2& d2, const Vec2& chord)
{
    if (geom::lengthSquared(d1) >= smallSquared)
        return leftNormal(d1);
    if (geom::lengthSquared(d2) >= smallSquared)
        return leftNormal(d2);
    return leftNormal(chord);
}

float curvatureOf(const Vec2& d1, const Vec2& d2)
{
    const float s = geom::lengthSquared(d1);
    if (s < smallSquared)
        return 0;
    // This divides by the length of d1 cubed: d1 = (2, 0) and d2 = (0, 4) give 8 / (4 · 2) = 1.
    return geom::cross(d1, d2) / (s * std::sqrt(s));
}

template <int DD> struct DataDifferencer;
template <> struct DataDifferencer<1> {
    using Type = geom::Bezier<1, Vec3>::ForwardDifferencer;
};
template <> struct DataDifferencer<3> {
    using Type = geom::Bezier<3, Vec3>::ForwardDifferencer;
};

template <int CD, int DD> struct Impl {
    CurveFlattener::OutputReceiver& receiver;

    void straight(const Vec2& a, const Vec2& b, const Vec3& da, const Vec3& db, bool opens, bool start)
    {
        const Vec2 n = leftNormal(b - a);
        if (opens)
            receiver.moveTo(a, n, da, start);
        receiver.lineTo(b, n, 0, db);
    }

    void cubic(const Vec2* P, float tolerance, const Vec3* D, bool opens, bool start)
    {
        Vec2 d1[3], d2[2];
        geom::Bezier<3, Vec2>::derivative(P, d1);
        geom::Bezier<2, Vec2>::derivative(d1, d2);
        int n = std::max(1, geom::Bezier<3, Vec2>::flatness_size(P, tolerance));
        if constexpr (DD == 3)
            n = std::max(n, geom::Bezier<3, Vec3>::flatness_size(D, tolerance));
        const float h = 1.0f / float(n);
        geom::Bezier<3, Vec2>::ForwardDifferencer fp(P, h);
        typename DataDifferencer<DD>::Type fd(D, h);
        geom::Bezier<2, Vec2>::ForwardDifferencer f1(d1, h);
        geom::Bezier<1, Vec2>::ForwardDifferencer f2(d2, h);
        const Vec2 chord = P[3] - P[0];
        if (opens)
            receiver.moveTo(P[0], normalOf(d1[0], d2[0], chord), D[0], start);
        // When the first derivative vanishes at the end, the tangent just before it points against
        // the second derivative, hence the minus.
        const Vec2 endNormal = normalOf(d1[2], -d2[1], chord);
        const float endCurvature = curvatureOf(d1[2], d2[1]);

        // Progress is counted in sixteenths of h, so four halvings of the step, from 16 down to 1,
        // stay whole numbers.
        const int total = 16 * n;
        int done = 0, step = 16;
        auto peek = [&]() {
            if (done + step >= total)
                return endNormal;
            // Copies are advanced, so looking ahead leaves the real differencers in place.
            auto a = f1;
            auto b = f2;
            ++a;
            ++b;
            return normalOf(a.p, b.p, chord);
        };
        for (;;) {
            Vec2 normal = peek();
            int answer = receiver.adapt(normal);
            if (answer < 0) {
                // The four differencers and step must change together, or points, data and normals
                // drift apart. At step 1 the vertex is sent even if the receiver still wants less.
                while (answer < 0 && step > 1) {
                    fp.decrease();
                    fd.decrease();
                    f1.decrease();
                    f2.decrease();
                    step /= 2;
                    normal = peek();
                    answer = receiver.adapt(normal);
                }
            } else if (answer > 0) {
                while (answer > 0 && step < 16) {
                    fp.increase();
                    fd.increase();
                    f1.increase();
                    f2.increase();
                    step *= 2;
                    normal = peek();
                    answer = receiver.adapt(normal);
                }
            }
            done += step;
            // Steps may overshoot: with n = 2, steps of 1, 16 and 16 reach 33 of 32. The end is
            // then sent from P[3] itself, so rounding in the differencers cannot open a gap to the
            // next segment.
            if (done >= total)
                break;
            ++fp;
            ++fd;
            ++f1;
            ++f2;
            receiver.lineTo(fp.p, normal, curvatureOf(f1.p, f2.p), fd.p);
        }
        receiver.lineTo(P[3], endNormal, endCurvature, D[DD]);
    }

    void run(const Vec2* points, float tolerance, const Vec3* data, int count, const geom::Box<float>& clip,
             geom::Box<float>& bounds)
    {
        bool open = false;
        for (int i = 0; i < count; ++i) {
            const Vec2* P = points + CD * i;
            const Vec3* D = data + DD * i;
            // A Bezier curve lies within the box of its control points, so an empty overlap with
            // the clip means the segment is out of view. Other segments are sent whole; only
            // bounds gets the clipped box.
            geom::Box<float> box = geom::Box<float>::empty();
            for (int k = 0; k <= CD; ++k)
                box.add(P[k]);
            box.intersect(clip);
            if (box.isEmpty()) {
                if (open) {
                    receiver.end(false);
                    open = false;
                }
                continue;
            }
            bounds.unite(box);
            const bool opens = !open;
            open = true;
            if constexpr (CD == 1) {
                straight(P[0], P[1], D[0], D[DD], opens, i == 0);
            } else {
                if (geom::Bezier2f::is_linear(P, 0.01f))
                    straight(P[0], P[3], D[0], D[DD], opens, i == 0);
                else
                    cubic(P, tolerance, D, opens, i == 0);
            }
        }
        if (open)
            receiver.end(true);
    }
};

} // namespace

// clip and bounds are kept as pointers and dereferenced in flatten and dot, so by then they must
// be non-null and still alive.
CurveFlattener::CurveFlattener(OutputReceiver& receiver, int curveDegree, int dataDegree, const geom::Box<float>* clip,
                               geom::Box<float>* bounds)
    : receiver_(receiver), curveDegree_(curveDegree), dataDegree_(dataDegree), clip_(clip), bounds_(bounds)
{
}

void CurveFlattener::flatten(const Vec2* points, float tolerance, const Vec3* data, const Vec3&, int count)
{
    const bool lines = curveDegree_ == 1, linearData = dataDegree_ == 1;
    if (lines && linearData)
        Impl<1, 1>{receiver_}.run(points, tolerance, data, count, *clip_, *bounds_);
    else if (lines)
        Impl<1, 3>{receiver_}.run(points, tolerance, data, count, *clip_, *bounds_);
    else if (linearData)
        Impl<3, 1>{receiver_}.run(points, tolerance, data, count, *clip_, *bounds_);
    else
        Impl<3, 3>{receiver_}.run(points, tolerance, data, count, *clip_, *bounds_);
}

void CurveFlattener::dot(const Vec2& point, const Vec3& data)
{
    const geom::Box<float>& c = *clip_;
    if (point[0] < c.xmin || point[0] > c.xmax || point[1] < c.ymin || point[1] > c.ymax)
        return;
    bounds_->add(point);
    receiver_.dot(point, data);
}

} // namespace shapes
