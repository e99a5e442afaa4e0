#pragma once

#include "engine/geom/Box.h"
#include "engine/operators/stroke/DynamicStrokeGenerator.h"
#include "engine/operators/stroke/PointSample.h"

namespace graphics {
class FigureGraphic;
class Group;
} // namespace graphics

namespace shapes {
class Figure;
class StrokeLayer;
} // namespace shapes

namespace operators {

// Writes generated pieces into a stroke figure: one cubic curve per subpath with (width, flow, distance) triples.
class DynamicStrokeBuilder final : public inputfilters::PointSample::Receiver {
public:
    bool trackBounds = true;
    bool touchFlag = false;
    graphics::FigureGraphic* figure = nullptr;
    geom::Box<float> clip = geom::Box<float>::unbounded();
    // Deliveries since the stroke first came within reach of the clip.
    int entered = 0;

    void setClipRect(const geom::Box<float>& box) { clip = box; }
    bool enteredClip() const { return entered > 0; }
    void setupStroke(graphics::Group* group, const shapes::StrokeLayer& layer, bool trackBounds, bool touchFlag);
    // Binds the group's last child when it is a figure graphic.
    bool prepare(graphics::Group* group);

    void moveTo(const inputfilters::PointSample& sample) override;
    bool lineTo(const inputfilters::PointSample& sample) override;
    bool curveTo(const inputfilters::PointSample& sample, const geom::Vector<2, float>* c) override;
    void endSamples() override {}
    void rewind(int count) override;

private:
    void raiseWidth(shapes::Figure& figure, float w);
};

// The body shared by the generator-driven interpreters: it builds the stroke's figure in a layer group, keeps
// it only when it came within reach of the canvas, and can compress it afterwards.
class DynamicStrokeStrategy {
public:
    DynamicStrokeStrategy();
    // Owned by its interpreter through this base.
    virtual ~DynamicStrokeStrategy() = default;
    DynamicStrokeStrategy(const DynamicStrokeStrategy&) = delete;
    DynamicStrokeStrategy& operator=(const DynamicStrokeStrategy&) = delete;

    DynamicStrokeGenerator& generator() { return generator_; }
    void setPostFit(bool postFit) { postFit_ = postFit; }
    void setClipRect(const geom::Box<float>& box) { builder_.setClipRect(box); }
    void setupStroke(graphics::Group* group, const shapes::StrokeLayer& layer, bool trackBounds, bool touchFlag);
    graphics::FigureGraphic* figure() const;

    void beginStroke(double time, const geom::Vector<2, float>& position, const geom::Vector<3, float>& attrs);
    void addSample(double time, const geom::Vector<2, float>& position, const geom::Vector<3, float>& attrs);
    virtual void addCurve(double time, int count, const geom::Vector<2, float>* points,
                          const geom::Vector<3, float>& attrs);
    float beginTail(double time, float speed);
    void endStroke(double time, int count, const geom::Vector<2, float>* points, float tailLength, float tailFraction);
    void endStroke(double time);
    void cancelStroke();
    bool applyStroke(float viewScale);

private:
    DynamicStrokeGenerator generator_;
    DynamicStrokeBuilder builder_;
    graphics::Group* group_ = nullptr;
    bool postFit_ = false;
};

namespace algorithms {

// Refits each subpath with fewer cubic pieces while its attributes stay within tolerances of the original:
// width viewScale / 4, flow 0.05, distance viewScale. With limit, a subpath that does not get shorter is kept.
void compressStroke(graphics::FigureGraphic& figure, float viewScale, bool raise, bool limit);

} // namespace algorithms

} // namespace operators
