#pragma once

#include "engine/operators/stroke/MediaStrokeInterpreter.h"

#include <memory>

namespace operators {

class DynamicStrokeStrategy;

// The interpreters whose strokes a dynamic stroke strategy builds: this owns the strategy (and through it the
// generator) and hands it the stroke's samples; a medium overrides only what it does besides.
class DynamicStrokeInterpreter : public MediaStrokeInterpreter {
public:
    ~DynamicStrokeInterpreter() override;
    DynamicStrokeInterpreter(const DynamicStrokeInterpreter&) = delete;
    DynamicStrokeInterpreter& operator=(const DynamicStrokeInterpreter&) = delete;

    void setClipRect(const geom::Box<float>& rect) override;
    void beginStroke(double time, const geom::Vector<2, float>& position, const geom::Vector<3, float>& attrs) override;
    void addSample(double time, const geom::Vector<2, float>& position, const geom::Vector<3, float>& attrs) override;
    void addCurve(double time, int count, const geom::Vector<2, float>* points,
                  const geom::Vector<3, float>& attrs) override;
    float beginTail(double time, float speed) override;
    void endStroke(double time, int count, const geom::Vector<2, float>* points, float tailLength,
                   float tailFraction) override;
    void endStroke(double time) override;
    void cancelStroke() override;
    bool applyStroke(float viewScale) override;

protected:
    explicit DynamicStrokeInterpreter(std::unique_ptr<DynamicStrokeStrategy> strategy);

    DynamicStrokeStrategy& strategy() const { return *strategy_; }
    // Whether a finished stroke is refitted with fewer pieces.
    void setPostFit(bool postFit);
    // The generator's input smoothing.
    void setFilter(const FilterParams& filter);
    // After either end of a stroke: where a medium finishes the figure it built.
    virtual void strokeEnded() {}

private:
    std::unique_ptr<DynamicStrokeStrategy> strategy_;
};

} // namespace operators
