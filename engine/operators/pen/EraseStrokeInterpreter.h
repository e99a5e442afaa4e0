#pragma once

#include "engine/operators/stroke/MediaStrokeInterpreter.h"

#include <memory>
#include <vector>

namespace operators {

// Hands every call of an eraser stroke on to a list of interpreters, raising each sample's nominal width to a
// lower bound on the way.
class EraseStrokeInterpreter : public MediaStrokeInterpreter {
public:
    static EraseStrokeInterpreter& instance();

    EraseStrokeInterpreter();
    ~EraseStrokeInterpreter() override;
    EraseStrokeInterpreter(const EraseStrokeInterpreter&) = delete;
    EraseStrokeInterpreter& operator=(const EraseStrokeInterpreter&) = delete;

    // The interpreters are not owned.
    void setInterpreters(const std::vector<MediaStrokeInterpreter*>& interpreters);
    void setMinimumVelocity(float minimum);

    void setClipRect(const geom::Box<float>& rect) override;
    void beginStroke(double time, const geom::Vector<2, float>& position, const geom::Vector<3, float>& attrs) override;
    void addSample(double time, const geom::Vector<2, float>& position, const geom::Vector<3, float>& attrs) override;
    void addCurve(double time, int count, const geom::Vector<2, float>* points,
                  const geom::Vector<3, float>& attrs) override;
    // The mean of the listed interpreters' budgets; 0 without any.
    float beginTail(double time, float speed) override;
    void endStroke(double time, int count, const geom::Vector<2, float>* points, float tailLength,
                   float tailFraction) override;
    void endStroke(double time) override;
    void cancelStroke() override;
    // True when any listed interpreter kept its stroke.
    bool applyStroke(float viewScale) override;
    // How many listed interpreters kept their stroke.
    int keptStrokes(float viewScale);

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace operators
