#pragma once

#include "engine/operators/stroke/MediaStrokeInterpreter.h"

#include <memory>
#include <vector>

namespace operators {

// Turns the samples of a library-brush (ribbon) stroke into a figure for the ribbon stroker. Every sample
// reruns the brush's input filter over the whole stroke and rebuilds the figure; its points carry (nominal
// width, twice the filtered speed, filtered pressure).
class BrushesStrokeInterpreter : public MediaStrokeInterpreter {
public:
    static BrushesStrokeInterpreter& instance();

    BrushesStrokeInterpreter();
    ~BrushesStrokeInterpreter() override;
    BrushesStrokeInterpreter(const BrushesStrokeInterpreter&) = delete;
    BrushesStrokeInterpreter& operator=(const BrushesStrokeInterpreter&) = delete;

    void setClipRect(const geom::Box<float>&) override {}
    void beginStroke(double time, const geom::Vector<2, float>& position, const geom::Vector<3, float>& attrs) override;
    void addSample(double time, const geom::Vector<2, float>& position, const geom::Vector<3, float>& attrs) override;
    void addCurve(double time, int count, const geom::Vector<2, float>* points,
                  const geom::Vector<3, float>& attrs) override;
    float beginTail(double, float) override { return 0; }
    void endStroke(double, int, const geom::Vector<2, float>*, float, float) override {}
    void endStroke(double) override {}
    void cancelStroke() override;
    bool applyStroke(float viewScale) override;
    // The layer's shading must be a ribbon-brush shading, whose brush has been configured.
    virtual void setupStroke(graphics::Group* group, const shapes::StrokeLayer& layer);

    // The width bound of the ribbon set by the last setupStroke, and the stored sample times (ms).
    float reach() const;
    const std::vector<float>& sampleTimes() const;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace operators
