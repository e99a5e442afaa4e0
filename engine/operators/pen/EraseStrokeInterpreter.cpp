/*
 * Forwards each call of an eraser stroke to a list of interpreters, in list order, so that one
 * gesture drives them all. Samples and curves pass through a lower bound on their first attribute;
 * the other calls go on unchanged. The list and the bound live in Impl and persist from stroke to
 * stroke.
 */
#include "engine/operators/pen/EraseStrokeInterpreter.h"

#include <cmath>

namespace operators {

using Vec3 = geom::Vector<3, float>;

class EraseStrokeInterpreter::Impl {
public:
    // Only the first attribute is bounded: with a minimum of 2, a width of 0.5 becomes 2 and a
    // width of 3 stays.
    Vec3 bounded(const Vec3& attrs) const
    {
        // A NaN width takes the bound too.
        const float x = std::isnan(attrs[0]) ? minimumVelocity : std::max(minimumVelocity, attrs[0]);
        return Vec3{x, attrs[1], attrs[2]};
    }

    // Entries are called without a null check and must outlive their use here.
    std::vector<MediaStrokeInterpreter*> interpreters;
    float minimumVelocity = 0;
};

// Built on first call and shared, so its list and minimum apply to every caller.
EraseStrokeInterpreter& EraseStrokeInterpreter::instance()
{
    static EraseStrokeInterpreter eraser;
    return eraser;
}

EraseStrokeInterpreter::EraseStrokeInterpreter() : impl_(std::make_unique<Impl>()) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
EraseStrokeInterpreter::~EraseStrokeInterpreter() = default;

// Replaces the whole list. Between beginStroke and endStroke this would end strokes on
// interpreters that never began them.
void EraseStrokeInterpreter::setInterpreters(const std::vector<MediaStrokeInterpreter*>& interpreters)
{
    impl_->interpreters = interpreters;
}

void EraseStrokeInterpreter::setMinimumVelocity(float minimum)
{
    impl_->minimumVelocity = minimum;
}

void EraseStrokeInterpreter::setClipRect(const geom::Box<float>& rect)
{
    for (MediaStrokeInterpreter* i : impl_->interpreters) {
        i->setClipRect(rect);
    }
}

void EraseStrokeInterpreter::beginStroke(double time, const geom::Vector<2, float>& position, const Vec3& attrs)
{
    const Vec3 a = impl_->bounded(attrs);
    for (MediaStrokeInterpreter* i : impl_->interpreters) {
        i->beginStroke(time, position, a);
    }
}

void EraseStrokeInterpreter::addSample(double time, const geom::Vector<2, float>& position, const Vec3& attrs)
{
    const Vec3 a = impl_->bounded(attrs);
    for (MediaStrokeInterpreter* i : impl_->interpreters) {
        i->addSample(time, position, a);
    }
}

void EraseStrokeInterpreter::addCurve(double time, int count, const geom::Vector<2, float>* points, const Vec3& attrs)
{
    const Vec3 a = impl_->bounded(attrs);
    for (MediaStrokeInterpreter* i : impl_->interpreters) {
        i->addCurve(time, count, points, a);
    }
}

float EraseStrokeInterpreter::beginTail(double time, float speed)
{
    // Without this the mean would be 0 / 0, a NaN. Budgets of 4 and 8 give 6.
    if (impl_->interpreters.empty()) {
        return 0;
    }
    float sum = 0;
    for (MediaStrokeInterpreter* i : impl_->interpreters) {
        sum += i->beginTail(time, speed);
    }
    return sum / float(impl_->interpreters.size());
}

void EraseStrokeInterpreter::endStroke(double time, int count, const geom::Vector<2, float>* points, float tailLength,
                                       float tailFraction)
{
    for (MediaStrokeInterpreter* i : impl_->interpreters) {
        i->endStroke(time, count, points, tailLength, tailFraction);
    }
}

void EraseStrokeInterpreter::endStroke(double time)
{
    for (MediaStrokeInterpreter* i : impl_->interpreters) {
        i->endStroke(time);
    }
}

void EraseStrokeInterpreter::cancelStroke()
{
    for (MediaStrokeInterpreter* i : impl_->interpreters) {
        i->cancelStroke();
    }
}

int EraseStrokeInterpreter::keptStrokes(float viewScale)
{
    int kept = 0;
    for (MediaStrokeInterpreter* i : impl_->interpreters) {
        // Counts instead of stopping at the first success, so every interpreter gets its
        // applyStroke call.
        kept += i->applyStroke(viewScale) ? 1 : 0;
    }
    return kept;
}

bool EraseStrokeInterpreter::applyStroke(float viewScale)
{
    return keptStrokes(viewScale) != 0;
}

} // namespace operators
