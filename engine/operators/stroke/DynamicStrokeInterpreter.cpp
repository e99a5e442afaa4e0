/*
 * Forwards a medium's stroke calls to the strategy it owns, which feeds the generator and builds
 * the figure. Both ways of ending a stroke call the strokeEnded hook afterwards; cancelling or
 * applying a stroke does not.
 */
#include "engine/operators/stroke/DynamicStrokeInterpreter.h"

#include "engine/operators/stroke/DynamicStrokeStrategy.h"

namespace operators {

// Takes ownership of the strategy, which must not be null because the other methods dereference it
// unchecked.
DynamicStrokeInterpreter::DynamicStrokeInterpreter(std::unique_ptr<DynamicStrokeStrategy> strategy)
    : strategy_(std::move(strategy))
{
}

// Defined here because the header only declares the strategy, and deleting it through unique_ptr
// needs the complete type.
DynamicStrokeInterpreter::~DynamicStrokeInterpreter() = default;

void DynamicStrokeInterpreter::setFilter(const FilterParams& f)
{
    strategy_->generator().setFilter(f.mass, f.massBoost, f.boostSpeedRatio, f.speedScale, f.speedSmoothing,
                                     f.frequencyExponent);
}

// Read only in applyStroke, so it can still be changed after the stroke has ended.
void DynamicStrokeInterpreter::setPostFit(bool postFit)
{
    strategy_->setPostFit(postFit);
}

// The builder tests pieces against the clip as they arrive, so a new rectangle doesn't re-evaluate
// those already delivered.
void DynamicStrokeInterpreter::setClipRect(const geom::Box<float>& rect)
{
    strategy_->setClipRect(rect);
}

void DynamicStrokeInterpreter::beginStroke(double time, const geom::Vector<2, float>& position,
                                           const geom::Vector<3, float>& attrs)
{
    strategy_->beginStroke(time, position, attrs);
}

void DynamicStrokeInterpreter::addSample(double time, const geom::Vector<2, float>& position,
                                         const geom::Vector<3, float>& attrs)
{
    strategy_->addSample(time, position, attrs);
}

void DynamicStrokeInterpreter::addCurve(double time, int count, const geom::Vector<2, float>* points,
                                        const geom::Vector<3, float>& attrs)
{
    strategy_->addCurve(time, count, points, attrs);
}

float DynamicStrokeInterpreter::beginTail(double time, float speed)
{
    return strategy_->beginTail(time, speed);
}

void DynamicStrokeInterpreter::endStroke(double time, int count, const geom::Vector<2, float>* points, float tailLength,
                                         float tailFraction)
{
    strategy_->endStroke(time, count, points, tailLength, tailFraction);
    // The hook must come last, so that the medium sees the figure with its tail. It also runs when
    // the strategy found no figure to finish.
    strokeEnded();
}

void DynamicStrokeInterpreter::endStroke(double time)
{
    strategy_->endStroke(time);
    strokeEnded();
}

// The strokeEnded hook is not called, so a medium with work of its own to undo has to override
// this.
void DynamicStrokeInterpreter::cancelStroke()
{
    strategy_->cancelStroke();
}

bool DynamicStrokeInterpreter::applyStroke(float viewScale)
{
    return strategy_->applyStroke(viewScale);
}

} // namespace operators
