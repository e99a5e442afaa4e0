/*
 * Builds fill and stroke layers, turning an erase flag into a blend mode, and compares them
 * through the base class. Layers are equal when their kind, blend mode and values match; blend
 * modes are compared by address, colours and widths without tolerance.
 */
#include "engine/shapes/PaintLayer.h"

namespace shapes {

namespace {

const BlendModeDefinition* eraseOrNormal(bool erase)
{
    // The cast gives both branches of the conditional one pointer type.
    return erase ? static_cast<const BlendModeDefinition*>(BlendModeErase::get()) : BlendModeNormal::get();
}

} // namespace

FillLayer::FillLayer(const geom::Vector<4, float>& color, bool erase) : PaintLayer(eraseOrNormal(erase)), color_(color)
{
}

bool FillLayer::operator==(const PaintLayer& other) const
{
    // Null for a layer of another kind, which then compares as unequal.
    auto* fill = dynamic_cast<const FillLayer*>(&other);
    return fill && fill->blendMode() == blendMode() && fill->color_ == color_;
}

StrokeLayer::StrokeLayer(const geom::Vector<4, float>& color, float width, bool erase)
    : PaintLayer(eraseOrNormal(erase)), color_(color), width_(width)
{
}

StrokeLayer::StrokeLayer(const geom::Vector<4, float>& color, float width, const Shading& shading, bool erase)
    : PaintLayer(eraseOrNormal(erase)), color_(color), width_(width), shading_(shading)
{
}

StrokeLayer::StrokeLayer(const geom::Vector<4, float>& color, float width, const Shading& shading,
                         const BlendModeDefinition* mode)
    : PaintLayer(mode), color_(color), width_(width), shading_(shading)
{
}

bool StrokeLayer::operator==(const PaintLayer& other) const
{
    auto* stroke = dynamic_cast<const StrokeLayer*>(&other);
    return stroke && stroke->blendMode() == blendMode() && stroke->color_ == color_ && stroke->width_ == width_ &&
           stroke->shading_ == shading_;
}

float StrokeLayer::offset() const
{
    const AnyShading* shading = shading_.value();
    // Without a shading the line reaches half its width to each side: width 4 gives 2.
    return shading ? shading->offset(width_) : width_ / 2;
}

} // namespace shapes
