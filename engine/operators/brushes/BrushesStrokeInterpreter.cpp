/*
 * Grows a ribbon stroke into a figure graphic inside a group while its samples arrive. setupStroke
 * comes first: it loads the brush's input filter, works out the reach and appends a new graphic to
 * the group. beginStroke, addSample and addCurve then collect raw samples and rebuild that
 * graphic's path and data from them, and applyStroke or cancelStroke lets go of the group. The
 * group pointer doubles as the sign of a stroke in progress: without it, rebuild changes nothing.
 */
#include "engine/operators/brushes/BrushesStrokeInterpreter.h"

#include "engine/brushengine/Geometry.h"
#include "engine/brushengine/Input.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/Group.h"
#include "engine/operators/brushes/BrushesPrograms.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/shapes/BrushesShading.h"
#include "engine/shapes/Curve.h"
#include "engine/shapes/Figure.h"
#include "engine/shapes/PaintLayer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace operators {

using BrushEngine::Vec2f;
using Vec2 = geom::Vector<2, float>;
using Vec3 = geom::Vector<3, float>;

// Raw samples lie in points, times and pressures, index for index, except that rebuild empties
// pressures for a stroke without pressure. The group is a borrowed pointer and must stay alive
// until the stroke is applied or cancelled.
class BrushesStrokeInterpreter::Impl {
public:
    // The stroke's graphic is found as the group's last child, so nothing else may be appended to
    // the group during a stroke. Null without a group, for an empty group, or when the last child
    // is of another type.
    graphics::FigureGraphic* lastFigure() const
    {
        if (!group || group->numChildren() == 0) {
            return nullptr;
        }
        return dynamic_cast<graphics::FigureGraphic*>(&group->getLastChild());
    }

    void store(double t, const Vec2& p, const Vec3& a)
    {
        points.push_back(Vec2f{p[0], p[1]});
        // Subtracting in double before narrowing keeps small time steps that a float would lose on
        // a large clock value. A sample 0.25 after the start is stored as 250.
        times.push_back(float((t - startTime) * 1000));
        pressures.push_back(a[1] * 500);
        // One negative third attribute marks the whole stroke as lacking pressure, until the next
        // beginStroke.
        if (a[2] < 0) {
            noPressure = true;
        }
    }

    void rebuild()
    {
        if (points.empty() || !group) {
            return;
        }
        // store() goes on adding pressures, so they are dropped again at each rebuild; the filter
        // gets an empty list instead of one that no longer matches points.
        if (noPressure) {
            pressures.clear();
        }
        std::vector<Vec2f> positions, spares, controls;
        std::vector<float> speeds, outPressures, widthOffsets;
        std::vector<BrushEngine::ColorRGBA8> colors;
        input.Filter(points, times, pressures, {}, {}, {}, positions, speeds, outPressures, spares, colors,
                     widthOffsets);
        BrushEngine::Input::RemoveShortLineSegmentsInPlace(0.5f, positions, speeds, outPressures, spares, colors,
                                                           widthOffsets);
        const bool hasCurve = BrushEngine::Input::ToCubicSpline(1, positions, controls);
        graphics::FigureGraphic* graphic = lastFigure();
        if (positions.empty() || !graphic) {
            return;
        }
        // The box spans the filtered points alone, so it is widened by the reach to make room for
        // the ribbon's width around them.
        geom::Box<float> box{positions[0].x, positions[0].x, positions[0].y, positions[0].y};
        for (const Vec2f& p : positions) {
            box.xmin = std::min(box.xmin, p.x);
            box.xmax = std::max(box.xmax, p.x);
            box.ymin = std::min(box.ymin, p.y);
            box.ymax = std::max(box.ymax, p.y);
        }
        box.xmin -= reach;
        box.ymin -= reach;
        box.xmax += reach;
        box.ymax += reach;
        shapes::Figure& figure = graphic->mutableFigure(box, false);
        shapes::Path& path = figure.mutablePath();
        shapes::PathData& data = figure.mutableData();
        path.clear();
        data.clear();
        shapes::Paint& paint = figure.mutablePaint();
        if (paint.hasStroke()) {
            // The layer and its shading are edited as copies and set back. A nonzero maximum width
            // also makes the stroker take the layer's width instead of the brush's original one.
            shapes::StrokeLayer layer = paint.strokeLayer();
            if (layer.shading().is<shapes::BrushesShading>()) {
                shapes::BrushesShading shading = *static_cast<const shapes::BrushesShading*>(layer.shading().value());
                shading.setMaxWidth(reach);
                layer.setShading(shapes::Shading(shading));
            }
            paint.setStroke(layer);
        }
        auto pressure = [&](std::size_t i) { return outPressures.empty() ? 0.0f : outPressures[i]; };
        path.moveTo(Vec2{positions[0].x, positions[0].y}, 1);
        data.moveTo(Vec3{nominalWidth, 2 * speeds[0], pressure(0)}, 3, 1);
        for (std::size_t i = 1; i < positions.size(); ++i) {
            const Vec2 end{positions[i].x, positions[i].y};
            if (hasCurve) {
                // Each segment has two control points: the one ending at point 3 uses controls[4]
                // and controls[5].
                const Vec2f& c1 = controls[2 * (i - 1)];
                const Vec2f& c2 = controls[2 * (i - 1) + 1];
                path.curveTo(Vec2{c1.x, c1.y}, Vec2{c2.x, c2.y}, end);
            } else {
                path.lineTo(end);
            }
            // One value goes in per on-curve point, for cubic segments too, so that the stroker
            // can match speeds and pressures to the knots.
            data.lineTo(Vec3{nominalWidth, 2 * speeds[i], pressure(i)});
        }
    }

    graphics::Group* group = nullptr;
    std::vector<Vec2f> points;
    std::vector<float> times;
    std::vector<float> pressures;
    bool noPressure = false;
    double startTime = 0;
    double lastTime = 0;
    BrushEngine::Input input;
    float nominalWidth = 0;
    float reach = 0;
};

BrushesStrokeInterpreter& BrushesStrokeInterpreter::instance()
{
    static BrushesStrokeInterpreter interpreter;
    return interpreter;
}

BrushesStrokeInterpreter::BrushesStrokeInterpreter() : impl_(std::make_unique<Impl>()) {}

BrushesStrokeInterpreter::~BrushesStrokeInterpreter() = default;

float BrushesStrokeInterpreter::reach() const
{
    return impl_->reach;
}

const std::vector<float>& BrushesStrokeInterpreter::sampleTimes() const
{
    return impl_->times;
}

void BrushesStrokeInterpreter::setupStroke(graphics::Group* group, const shapes::StrokeLayer& layer)
{
    // This check is what makes the static_cast of the shading below valid.
    if (!layer.shading().is<shapes::BrushesShading>()) {
        throw std::logic_error("Assertion failed");
    }
    if (!group) {
        return;
    }
    Impl& d = *impl_;
    const auto& shading = *static_cast<const shapes::BrushesShading*>(layer.shading().value());
    d.nominalWidth = layer.width();
    float vw = 0, pw = 0, rp = 0;
    renderer::AllBrushesSettings& settings =
        renderer::AllBrushesSettings::instance(renderer::GPUTargetFactory::instance());
    {
        // The render worker rewrites the record's parameters while it draws.
        const renderer::AllBrushesSettings::Lock held = settings.lock();
        // A brush the stroke commands did not configure draws with the defaults.
        if (const std::shared_ptr<renderer::BrushesSettings> record = settings.brushesSettings(shading.guid())) {
            const BrushEngine::Parameters& p = record->parameters;
            d.input.Setup(p);
            vw = p.ReadFloat("velocitywidth", 0);
            pw = p.ReadFloat("pressurewidth", 0);
            rp = p.ReadFloat("randposition", 0);
        } else {
            d.input.Setup(BrushEngine::Parameters());
        }
    }
    // Widening factors multiply up. With width 10, velocitywidth 0.5, pressurewidth -0.5 and
    // randposition 0, r goes from 10 to 50 to 75 and the reach is 150. A negative velocitywidth
    // adds nothing, while pressurewidth counts by its size. The reach stops growing at 1000, which
    // is also 2 * r at r = 500.
    float r = d.nominalWidth;
    r = r + std::max(vw, 0.0f) * r * 8;
    r = r + std::fabs(pw) * r;
    r = r + rp * r;
    d.reach = r > 500 ? 1000 : 2 * r;

    const auto graphic = graphics::FigureGraphic::create(group->collective());
    graphic->mutableFigure().mutablePaint().assign(layer);
    // Being added last is what lets lastFigure() find this graphic again.
    group->addChild(*graphic);
    d.group = group;
}

void BrushesStrokeInterpreter::beginStroke(double time, const Vec2& position, const Vec3& attrs)
{
    Impl& d = *impl_;
    if (!d.group) {
        return;
    }
    d.startTime = d.lastTime = time;
    d.points.clear();
    d.times.clear();
    d.pressures.clear();
    d.noPressure = false;
    d.store(time, position, attrs);
    d.rebuild();
}

void BrushesStrokeInterpreter::addSample(double time, const Vec2& position, const Vec3& attrs)
{
    Impl& d = *impl_;
    d.lastTime = time;
    d.store(time, position, attrs);
    d.rebuild();
}

void BrushesStrokeInterpreter::addCurve(double time, int count, const Vec2* c, const Vec3& attrs)
{
    Impl& d = *impl_;
    if (d.points.empty() || count <= 0) {
        return;
    }
    // The elapsed time is shared evenly among the curves, at most 1 each. Three curves over 0.3
    // get 0.1 each, so parameter 0.5 on the second one is stamped 0.15 after lastTime.
    const double step = std::min((time - d.lastTime) / count, 1.0);
    double base = d.lastTime;
    constexpr int kLevels = 8;
    Vec2f flat[(1 << kLevels) + 1];
    float params[(1 << kLevels) + 1];
    for (int k = 0; k < count; ++k) {
        BrushEngine::Cubic2f cubic;
        // Each curve starts at the last stored raw point, so the input holds only three new points
        // per curve.
        cubic.InitRaw(d.points.back(), Vec2f{c[3 * k][0], c[3 * k][1]}, Vec2f{c[3 * k + 1][0], c[3 * k + 1][1]},
                      Vec2f{c[3 * k + 2][0], c[3 * k + 2][1]});
        const int n = cubic.Subdivide(2, flat, params, kLevels);
        // Index 0 is the curve's start, which is already stored; storing it again would duplicate
        // the point.
        for (int i = 1; i < n; ++i) {
            d.store(base + step * params[i], Vec2{flat[i].x, flat[i].y}, attrs);
        }
        base += step;
    }
    d.rebuild();
    d.lastTime = time;
}

void BrushesStrokeInterpreter::cancelStroke()
{
    Impl& d = *impl_;
    // Clearing the group makes a later beginStroke return at once until setupStroke runs again.
    if (d.lastFigure()) {
        d.group->removeLastChild();
        d.group = nullptr;
    }
}

bool BrushesStrokeInterpreter::applyStroke(float)
{
    Impl& d = *impl_;
    graphics::FigureGraphic* graphic = d.lastFigure();
    if (!graphic) {
        return false;
    }
    graphic->mutableFigure();
    // The figure stays in the group; with the pointer gone, later samples cannot alter it.
    d.group = nullptr;
    return true;
}

} // namespace operators
