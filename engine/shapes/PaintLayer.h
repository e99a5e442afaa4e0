#pragma once

#include "engine/geom/Vector.h"
#include "engine/shapes/AnyShading.h"
#include "engine/shapes/BlendMode.h"

namespace shapes {

class FillLayer;
class StrokeLayer;

// A layer of a paint. Held inline by the paint, so there is no virtual destructor.
class PaintLayer {
public:
    class Visitor {
    public:
        virtual ~Visitor() = default;
        virtual void visitPaintLayer(FillLayer& layer) const = 0;
        virtual void visitPaintLayer(StrokeLayer& layer) const = 0;
    };
    class ConstVisitor {
    public:
        virtual ~ConstVisitor() = default;
        virtual void visitPaintLayer(const FillLayer& layer) const = 0;
        virtual void visitPaintLayer(const StrokeLayer& layer) const = 0;
    };

    // Each kind also takes its own kind and passes it on here: with only this one, C++20 finds it for two of a
    // kind both ways round, the reversed way as good as the other.
    virtual bool operator==(const PaintLayer& other) const = 0;
    virtual void visit(const Visitor& visitor) = 0;
    virtual void visit(const ConstVisitor& visitor) const = 0;

    const BlendModeDefinition* blendMode() const { return blendMode_; }
    void setBlendMode(const BlendModeDefinition* mode) { blendMode_ = mode; }

protected:
    PaintLayer() = default;
    explicit PaintLayer(const BlendModeDefinition* mode) : blendMode_(mode) {}
    PaintLayer(const PaintLayer&) = default;
    PaintLayer& operator=(const PaintLayer&) = default;
    ~PaintLayer() = default;

private:
    const BlendModeDefinition* blendMode_ = BlendModeNormal::get();
};

// A colour (red, green, blue, alpha, each 0 to 1) and a blend mode.
class FillLayer : public PaintLayer {
public:
    FillLayer() = default;
    // The flag chooses the erase blend mode, else normal.
    FillLayer(const geom::Vector<4, float>& color, bool erase);

    bool operator==(const PaintLayer& other) const override;
    bool operator==(const FillLayer& other) const { return *this == static_cast<const PaintLayer&>(other); }
    void visit(const Visitor& visitor) override { visitor.visitPaintLayer(*this); }
    void visit(const ConstVisitor& visitor) const override { visitor.visitPaintLayer(*this); }

    const geom::Vector<4, float>& color() const { return color_; }
    void setColor(const geom::Vector<4, float>& color) { color_ = color; }

private:
    geom::Vector<4, float> color_{0, 0, 0, 0};
};

// A colour, a width and the medium's shading.
class StrokeLayer : public PaintLayer {
public:
    StrokeLayer() = default;
    StrokeLayer(const geom::Vector<4, float>& color, float width, bool erase);
    StrokeLayer(const geom::Vector<4, float>& color, float width, const Shading& shading, bool erase);
    StrokeLayer(const geom::Vector<4, float>& color, float width, const Shading& shading,
                const BlendModeDefinition* mode);
    StrokeLayer(const StrokeLayer&) = default;
    StrokeLayer& operator=(const StrokeLayer&) = default;

    bool operator==(const PaintLayer& other) const override;
    bool operator==(const StrokeLayer& other) const { return *this == static_cast<const PaintLayer&>(other); }
    void visit(const Visitor& visitor) override { visitor.visitPaintLayer(*this); }
    void visit(const ConstVisitor& visitor) const override { visitor.visitPaintLayer(*this); }

    // The shading's reach for this width; half the width without a shading.
    float offset() const;

    const geom::Vector<4, float>& color() const { return color_; }
    void setColor(const geom::Vector<4, float>& color) { color_ = color; }
    float width() const { return width_; }
    void setWidth(float width) { width_ = width; }
    const Shading& shading() const { return shading_; }
    void setShading(const Shading& shading) { shading_ = shading; }

private:
    geom::Vector<4, float> color_{0, 0, 0, 0};
    float width_ = 0;
    Shading shading_;
};

} // namespace shapes
