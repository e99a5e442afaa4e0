/*
 * Stamps a stroke's curve into the fluid simulation. AquarellStroker::draw sets colour and brush,
 * then lets a flattener walk the curve and call the drawer, which maps each point to simulation
 * pixels and moves the brush there. GL state is changed on the way and put back at the end.
 */
#include "engine/operators/watercolor/AquarellStroker.h"

#include "engine/aql/IAquarell2.h"
#include "engine/gpu/RenderContext.h"
#include "engine/operators/watercolor/AquarellPigmentBuffer.h"
#include "engine/renderer/targets/GPUTarget.h"
#include "engine/renderer/textured/TexturedContextState.h"
#include "engine/shapes/Curve.h"
#include "engine/shapes/PaintLayer.h"
#include "platform/gl/GL.h"

#include <limits>

namespace renderer {

// The halves are integer divisions, so a width of 1025 puts the centre at 512. The size is read
// once, here, so a drawer fits only the simulation size it was built with.
AquarellStrokeDrawer::AquarellStrokeDrawer(aql::IAquarell2& aquarell, bool startsStrokes)
    : aquarell_(aquarell),
      startsStrokes_(startsStrokes), centre_{float(aquarell.width() / 2), float(aquarell.height() / 2)}
{
}

void AquarellStrokeDrawer::brush(const Vec3& data)
{
    aquarell_.setSize(data[0]);
    aquarell_.setLevels(1.0f, data[1]);
}

void AquarellStrokeDrawer::moveTo(const Vec2& point, const Vec2&, const Vec3& data, bool)
{
    // A tail goes on with the stroke already begun; its first lineTo moves the brush from where
    // that stroke stood.
    if (!startsStrokes_) {
        return;
    }
    brush(data);
    const Vec2 p = map(point);
    aquarell_.startStroke(p[0], p[1], 0);
}

void AquarellStrokeDrawer::lineTo(const Vec2& point, const Vec2&, float, const Vec3& data)
{
    brush(data);
    const Vec2 p = map(point);
    aql::NoNoise noise;
    aquarell_.moveStroke(p[0], p[1], 0, noise);
}

void AquarellStrokeDrawer::dot(const Vec2& point, const Vec3& data)
{
    brush(data);
    const Vec2 p = map(point);
    aql::NoNoise noise;
    aquarell_.startStroke(p[0], p[1], 0);
    aquarell_.moveStroke(p[0], p[1], 0, noise);
    aquarell_.endStroke(p[0], p[1], 0);
}

AquarellStroker::Flattening AquarellStroker::flattening(float scaleFactor)
{
    // The tolerance shrinks as the scale grows: a factor of 2 gives 0.25 for points, and 0.25, 0.1
    // and 25 for size, level and distance.
    const float t = 1 / (2 * scaleFactor);
    return {t, {t, 0.1f, 100 * t}};
}

geom::Box<float> AquarellStroker::draw(TexturedContextState& state, const shapes::Curve& curve,
                                       const shapes::CurveData& data, const shapes::StrokeLayer& layer,
                                       geom::Box<float>&, bool tail, const CompositingParameters&) const
{
    auto* buffer = dynamic_cast<AquarellPigmentBuffer*>(&state.surface().pigmentBuffer());
    if (!buffer) {
        return geom::Box<float>::empty();
    }
    GPUTarget& target = state.target();
    target.renderContext()->disableScissor();
    // Stamping switches blending off and leaves its own program current; both go back afterwards.
    const bool blending = glIsEnabled(GL_BLEND);
    aql::IAquarell2& front = buffer->aquarell();
    // A starting value only: brush() sets the size again from the data at each point.
    front.setSize(layer.width());
    front.setColor(layer.color()[0], layer.color()[1], layer.color()[2]);
    front.setBrush(3);
    const Flattening f = flattening(state.scaleFactor());
    AquarellStrokeDrawer drawer(front, !tail);
    const float big = std::numeric_limits<float>::max();
    const geom::Box<float> unbounded{-big, big, -big, big};
    geom::Box<float> local = geom::Box<float>::empty();
    shapes::CurveFlattener flattener(drawer, curve.degree, data.degree, &unbounded, &local);
    // Neighbouring segments share an end point: 7 points of degree 3 make 6 / 3 = 2 segments,
    // which need at least 3 data values at data degree 1. With fewer values nothing is flattened.
    const int segments = curve.degree > 0 ? int(curve.points.size() - 1) / curve.degree : 0;
    if (segments > 0 && data.values.size() >= std::size_t(segments * data.degree + 1)) {
        flattener.flatten(curve.points.data(), f.tolerance, data.values.data(), f.dataTolerances, segments);
    } else if (curve.points.size() == 1 && !data.values.empty() && !tail) {
        // A tap: one stamp where it landed.
        flattener.dot(curve.points[0], data.values[0]);
    }
    // Until this mark is set, the buffer's draw, dry and advanceTimeTo leave the simulation alone,
    // so the pigment would neither show nor dry.
    buffer->touch();
    target.resetProgram();
    if (blending) {
        glEnable(GL_BLEND);
    } else {
        glDisable(GL_BLEND);
    }
    state.restoreClip();
    state.restoreBuffer();
    return local;
}

} // namespace renderer
