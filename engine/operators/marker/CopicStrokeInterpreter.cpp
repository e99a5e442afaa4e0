/*
 * Sets up marker strokes and shapes the width and flow of their samples. For a stroke,
 * setupStroke() picks the seed and base flow and beginStroke() sets the start duration. The
 * dynamics then ramp the start, taper the end and compute corner patches, and strokeEnded() adds a
 * last patch if the stroke closed on itself. Parameters live in the Impl's dynamics and generator,
 * and they stay in force for later strokes until they are replaced.
 */
#include "engine/operators/marker/CopicStrokeInterpreter.h"

#include "engine/base/Random.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/operators/marker/CopicStroker.h"
#include "engine/operators/marker/CopicStrokeInterpreterImpl.h"
#include "engine/operators/stroke/InputSequence.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/shapes/Figure.h"
#include "engine/shapes/MarkerShading.h"
#include "engine/shapes/PaintLayer.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace operators {

using Vec2 = geom::Vector<2, float>;
using Vec3 = geom::Vector<3, float>;

void setInterpolationValues(std::vector<float>& table, const float* list, float fallback)
{
    table.clear();
    if (list) {
        for (const float* v = list; *v >= 0; ++v) {
            table.push_back(*v);
        }
    }
    // A table is left with at least one value, which interpolate() relies on when it reads front()
    // or back().
    if (table.empty()) {
        table.push_back(fallback);
    }
}

float interpolate(const std::vector<float>& table, float x)
{
    const int n = int(table.size()) - 1;
    const float b = float(n) * x;
    const int i = int(std::floor(b));
    if (i < 0) {
        return table.front();
    }
    if (i >= n) {
        return table.back();
    }
    return (1 - (b - float(i))) * table[i] + (b - float(i)) * table[i + 1];
}

// Fills the four breakpoints with one value, so the start width ratio and duration do not depend
// on the stroke's width. Both ramps get a fraction of 1 and so reach full value when the ramp
// position is 1.
void CopicStrokeInterpreter::StartDynamics::assign(float widthFactor, float startFlow_, float duration, float dilation_)
{
    startWidths = {{0, 1, 2, 3}, {widthFactor, widthFactor, widthFactor, widthFactor}};
    widthRampFraction = 1;
    startFlow = startFlow_;
    flowRampFraction = 1;
    durations = {{0, 1, 2, 3}, {duration, duration, duration, duration}};
    dilation = dilation_;
}

void CopicStrokeInterpreter::StartDynamics::parseDurations(const float breakpoints[4], const std::string& text)
{
    std::istringstream in(text);
    pelloc::InputSequence next(in, 1);
    for (int i = 0; i < 4; ++i) {
        durations.x[i] = breakpoints[i];
        durations.y[i] = next();
    }
}

void CopicStrokeInterpreter::StartDynamics::parseWidths(const float breakpoints[4], const std::string& text)
{
    std::istringstream in(text);
    // Ratios are what apply() needs, because it multiplies the current width by the value found
    // here.
    pelloc::ScaledInputSequence next(in, breakpoints, 1);
    for (int i = 0; i < 4; ++i) {
        startWidths.x[i] = breakpoints[i];
        startWidths.y[i] = next();
    }
}

void CopicStrokeInterpreter::JoinPatching::assign(float minAngle_, float maxAngle_, const float* aspect,
                                                  const float* widths, const float* pressures)
{
    minAngle = minAngle_;
    maxAngle = maxAngle_;
    // The fallbacks 1, 2 and 1 apply to a null list or one that starts with a negative number. A
    // width factor of 2 centres the patch on the joint in patchJoin().
    setInterpolationValues(aspectRatios, aspect, 1);
    setInterpolationValues(widthFactors, widths, 2);
    setInterpolationValues(pressureFactors, pressures, 1);
}

// --- dynamics

void CopicStrokeInterpreter::Impl::Dynamics::apply(float ramp, float, Vec3& attrs)
{
    // Width and flow are both evaluated from the incoming attributes, so attrs may be overwritten
    // only at the end. The start width ratio is then looked up by the evaluated width. With w =
    // 10, a ratio of 0.5, ramp 0.25 and a ramp fraction of 0.5, d is 0.5 and the width becomes 5 +
    // 2.5 = 7.5. Flow is blended in the same way from its own fraction.
    float w = width.eval(attrs, 1);
    float f = flow.eval(attrs, baseFlow, 1);
    const float m = start.startWidths(w);
    const float d = std::clamp(ramp / start.widthRampFraction, 0.0f, 1.0f);
    w = w * d + w * m * (1 - d);
    const float e = std::clamp(ramp / start.flowRampFraction, 0.0f, 1.0f);
    f = f * e + f * start.startFlow * (1 - e);
    attrs = Vec3{w, f, 0};
}

void CopicStrokeInterpreter::Impl::Dynamics::applyTail(float remaining, float length, Vec3& attrs)
{
    // An end scale of 1 or more switches the whole taper off, including the fading of the flow.
    if (end.endScale >= 1) {
        return;
    }
    // The exponent grows as the stroke gets shorter than the reference length, and it is held at
    // 1.2 or more. The tiny addend avoids a division by zero for an empty stroke. With an exponent
    // of 2, remaining 0.5 gives r = 0.75, so a width of 10 with end scale 0.2 becomes 7.5 + 0.5 =
    // 8 and the flow falls to three quarters. At remaining 0 the flow is 0.
    const float k = end.referenceLength / (length + 1.1920929e-7f) * end.power;
    const float p = k > 1.2f ? k : 1.2f;
    const double c = std::pow(1.0 - double(remaining), double(p));
    const float r = float(1 - c);
    attrs = Vec3{attrs[0] * r + end.endScale * attrs[0] * (1 - r), attrs[1] * r, 0};
}

void CopicStrokeInterpreter::Impl::Dynamics::patchJoin(const Vec2& P, const Vec2& T1, const Vec2& T2, const Vec3& D,
                                                       shapes::Curve& curve, shapes::CurveData& data)
{
    // Rounding can push the dot product of two unit vectors just past 1, where acos would give
    // NaN, hence the clamp.
    const float theta = std::acos(std::clamp(T1[0] * T2[0] + T1[1] * T2[1], -1.0f, 1.0f));
    if (!(joinPatching.minAngle < theta && theta < joinPatching.maxAngle)) {
        return;
    }
    const float x = theta / float(M_PI);
    const float y = interpolate(joinPatching.aspectRatios, x);
    // The patch is computed for a tip w wide and y * w thick, whose half diagonal is u. The angle
    // a is what is left of the half turn's complement after the diagonal's own angle. At 60
    // degrees with y = 0.5 it is 90 - 30 - 26.6 = 33.4 degrees. When nothing is left, curve and
    // data stay untouched, which closeJoin() reads as no patch.
    const double a = M_PI / 2 - double(theta) / 2 - std::atan2(double(y), 1.0);
    if (a <= 0) {
        return;
    }
    Vec2 B{(T1[0] + T2[0]) / 2, (T1[1] + T2[1]) / 2};
    const float lb = std::hypot(B[0], B[1]);
    if (!(lb > 0)) {
        return;
    }
    B = Vec2{B[0] / lb, B[1] / lb};
    const float w = D[0];
    const float u = std::sqrt(w * w / 4 + (y * w / 2) * (y * w / 2));
    const float cosA = float(std::cos(a)), sinA = float(std::sin(a));
    const float L = u * cosA * interpolate(joinPatching.widthFactors, x);
    // The offset o keeps the patch's far edge at u * cosA from the joint whatever the width
    // factor, since o + L / 2 gives that sum. The half length h is at least 1, so the patch's two
    // ends cannot coincide.
    const float o = u * cosA - L / 2;
    const float h = std::max((2 * u * sinA - y * L) / 2, 1.0f);
    const float fP = D[1] * interpolate(joinPatching.pressureFactors, x);
    const Vec2 C{P[0] - B[0] * o, P[1] - B[1] * o};
    const Vec2 across{B[1], -B[0]};
    const Vec2 S{C[0] + across[0] * h, C[1] + across[1] * h};
    const Vec2 E{C[0] - across[0] * h, C[1] - across[1] * h};
    curve.degree = 3;
    // The doubled end points make the cubic a straight line across the bisector. Its length is 2 *
    // h, the same amount by which the third data value grows.
    curve.points = {S, S, E, E};
    data.degree = 1;
    data.values = {Vec3{L, fP, L / 2}, Vec3{L, fP, L / 2 + 2 * h}};
}

namespace {

Vec2 unit(const Vec2& v)
{
    const float l = std::hypot(v[0], v[1]);
    return l > 0 ? Vec2{v[0] / l, v[1] / l} : Vec2{0, 0};
}

// The unit direction from points[at] to the first point along `step` that differs from it.
Vec2 tangentFrom(const std::vector<Vec2>& points, int at, int step)
{
    for (int i = at + step; i >= 0 && i < int(points.size()); i += step) {
        const Vec2 d{points[i][0] - points[at][0], points[i][1] - points[at][1]};
        if (d[0] != 0 || d[1] != 0) {
            return unit(d);
        }
    }
    return Vec2{0, 0};
}

} // namespace

// Both tangents point away from the joint, one back along the stroke's end and one forward along
// its start. patchJoin() therefore measures the angle between the two legs, and a straight
// continuation comes out as pi.
void CopicStrokeInterpreter::Impl::closeJoin()
{
    const JoinPatching& patching = dynamics.joinPatching;
    graphics::FigureGraphic* graphic = figure();
    // Equal limits, as in a default JoinPatching, turn patching off.
    if (patching.minAngle >= patching.maxAngle || !graphic) {
        return;
    }
    const shapes::Figure& current = graphic->figure();
    const shapes::Path& path = current.path();
    const shapes::PathData& pathData = current.data();
    if (path.empty() || path.back().numSegments() < 1 || path.front().numSegments() < 1 || pathData.curves.empty() ||
        pathData.curves.back().values.empty() || pathData.curves.front().values.empty()) {
        return;
    }
    const Vec2 last = path.back().points.back(), first = path.front().points.front();
    if (std::hypot(last[0] - first[0], last[1] - first[1]) > 0.001f) {
        return;
    }
    const Vec2 P{(last[0] + first[0]) / 2, (last[1] + first[1]) / 2};
    const Vec3 &d0 = pathData.curves.back().values.back(), &d1 = pathData.curves.front().values.front();
    // The averages are copied by value before the figure is changed, because the references above
    // may not survive the appends below.
    const Vec3 D{(d0[0] + d1[0]) / 2, (d0[1] + d1[1]) / 2, (d0[2] + d1[2]) / 2};
    const Vec2 T1 = tangentFrom(path.back().points, int(path.back().points.size()) - 1, -1);
    const Vec2 T2 = tangentFrom(path.front().points, 0, 1);
    shapes::Curve curve;
    shapes::CurveData data;
    dynamics.patchJoin(P, T1, T2, D, curve, data);
    if (curve.points.empty()) {
        return;
    }
    shapes::Figure& figure = graphic->mutableFigure();
    // The curve and its data are appended together so that both lists keep matching by position.
    figure.mutablePath().push_back(curve);
    figure.mutableData().curves.push_back(data);
}

// --- interpreter

CopicStrokeInterpreter& CopicStrokeInterpreter::instance()
{
    static CopicStrokeInterpreter interpreter;
    return interpreter;
}

CopicStrokeInterpreter::CopicStrokeInterpreter() : DynamicStrokeInterpreter(std::make_unique<Impl>()) {}

CopicStrokeInterpreter::~CopicStrokeInterpreter() = default;

CopicStrokeInterpreter::Impl& CopicStrokeInterpreter::impl()
{
    // The cast holds because the constructor hands an Impl to the base class.
    return static_cast<Impl&>(strategy());
}

void CopicStrokeInterpreter::setParameters(const Parameters& p)
{
    setFilter(p.filter);
    impl().dynamics.start = p.start;
    // The end momentum goes to the generator, while the other end values are read from the
    // dynamics in applyTail(). Start durations are not passed on here, since they depend on the
    // width with which a stroke begins.
    impl().generator().setEndMomentum(p.end.momentum);
    impl().dynamics.end = p.end;
    impl().dynamics.width = p.width;
    impl().dynamics.flow = p.flow;
    setCurvatureLimit(p.curvatureLimit);
    setJoinPatching(p.joinPatching);
    impl().dynamics.dotWidth = p.dotWidth;
    impl().dynamics.dotFlow = p.dotFlow;
}

void CopicStrokeInterpreter::setCurvatureLimit(const CurvatureLimit& c)
{
    impl().generator().setCurvatureLimit(c.meanRadius, c.apexRadius, c.angle, c.windowLength, c.step);
}

void CopicStrokeInterpreter::setJoinPatching(const JoinPatching& patching)
{
    impl().dynamics.joinPatching = patching;
}

void CopicStrokeInterpreter::setupStroke(graphics::Group* group, const shapes::StrokeLayer& layer, float opacity)
{
    shapes::StrokeLayer copy = layer;
    const auto* marker = dynamic_cast<const shapes::MarkerShading*>(layer.shading().value());
    const int slot = marker ? marker->type() : 0;
    // The process-wide minimal-standard generator: its state starts at 1 and never reaches 0.
    const int seed = int(base::Random::generator()());
    // The layer is copied so that the caller's keeps its shading. The seed is positive, and the
    // stroker treats seeds of 0 and above as seeded.
    copy.setShading(shapes::Shading(shapes::MarkerShading(slot, seed)));
    const renderer::MarkerSettings& settings =
        renderer::MarkerSettings::instance(renderer::GPUTargetFactory::instance(), slot);
    // The base flow depends on the slot's flow rate and gamma, so the slot should be configured
    // before the stroke is set up. apply() feeds this value to the flow response.
    impl().dynamics.baseFlow = pelloc::flowForScaledOpacity(opacity, settings.flowrate, settings.gamma);
    impl().DynamicStrokeStrategy::setupStroke(group, copy, true, false);
}

void CopicStrokeInterpreter::beginStroke(double time, const Vec2& position, const Vec3& attrs)
{
    // The duration is looked up by the first sample's width and must be set before the base class
    // starts the stroke.
    impl().generator().setStartDuration(impl().dynamics.start.durations(attrs[0]), impl().dynamics.start.dilation);
    DynamicStrokeInterpreter::beginStroke(time, position, attrs);
}

void CopicStrokeInterpreter::strokeEnded()
{
    // The closing patch has to wait until here, because it compares the last point of the finished
    // path with the first.
    impl().closeJoin();
}

} // namespace operators
