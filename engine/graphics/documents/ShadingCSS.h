/*
 * Declares one handler per kind of stroke shading, for a GraphicsSVGSchema to own and consult. The
 * handlers hold no data, so one instance serves all strokes of its kind. numberOfClasses bounds
 * the index for cssForClass, and classForShading picks one of those classes for a stroke; kinds
 * without classes rely on the declarations of each stroke alone. shadingForCSS undoes
 * cssForShading, so a property added to one has to be added to the other.
 */
#pragma once

#include "engine/graphics/documents/GraphicsSVGSchema.h"

namespace graphics {

// All pen types share one class; the type itself travels as a declaration.
class PenShadingCSS : public GraphicsSVGSchema::ShadingCSS {
public:
    int numberOfClasses() const override { return 1; }
    std::string cssForClass(int index, xml::CSSProducer& css) const override;
    std::string classForShading(const shapes::Shading& shading) const override;
    const shapes::BlendModeDefinition* defaultBlendMode(const shapes::Shading& shading) const override;
    void cssForShading(const shapes::Shading& shading, xml::CSSProducer& css) const override;
    shapes::Shading shadingForCSS(GraphicsFactory& factory, const xml::CSSValue& css) const override;
};

// Built like PenShadingCSS, with its own class name and type property.
class PencilShadingCSS : public GraphicsSVGSchema::ShadingCSS {
public:
    int numberOfClasses() const override { return 1; }
    std::string cssForClass(int index, xml::CSSProducer& css) const override;
    std::string classForShading(const shapes::Shading& shading) const override;
    const shapes::BlendModeDefinition* defaultBlendMode(const shapes::Shading& shading) const override;
    void cssForShading(const shapes::Shading& shading, xml::CSSProducer& css) const override;
    shapes::Shading shadingForCSS(GraphicsFactory& factory, const xml::CSSValue& css) const override;
};

// Classes "marker0" (square caps) and "marker1" (round caps) by marker type.
class MarkerShadingCSS : public GraphicsSVGSchema::ShadingCSS {
public:
    // Has to agree with classForShading, which chooses between indexes 0 and 1; a lower count
    // would leave strokes naming a class that has no rule.
    int numberOfClasses() const override { return 2; }
    std::string cssForClass(int index, xml::CSSProducer& css) const override;
    std::string classForShading(const shapes::Shading& shading) const override;
    const shapes::BlendModeDefinition* defaultBlendMode(const shapes::Shading& shading) const override;
    void cssForShading(const shapes::Shading& shading, xml::CSSProducer& css) const override;
    shapes::Shading shadingForCSS(GraphicsFactory& factory, const xml::CSSValue& css) const override;
};

// The "stroke-shading" name alone marks such a stroke.
class AquarellShadingCSS : public GraphicsSVGSchema::ShadingCSS {
public:
    int numberOfClasses() const override { return 0; }
    // With a count of 0 no index is valid, so nothing is written and the name is empty.
    std::string cssForClass(int, xml::CSSProducer&) const override { return {}; }
    // Empty means no class, the same answer the schema gives for a shading without a handler.
    std::string classForShading(const shapes::Shading&) const override { return {}; }
    const shapes::BlendModeDefinition* defaultBlendMode(const shapes::Shading& shading) const override;
    void cssForShading(const shapes::Shading& shading, xml::CSSProducer& css) const override;
    shapes::Shading shadingForCSS(GraphicsFactory& factory, const xml::CSSValue& css) const override;
};

// The ribbon brushes: the brush is found again by its GUID through the factory.
class BrushesShadingCSS : public GraphicsSVGSchema::ShadingCSS {
public:
    int numberOfClasses() const override { return 0; }
    std::string cssForClass(int, xml::CSSProducer&) const override { return {}; }
    std::string classForShading(const shapes::Shading&) const override { return {}; }
    const shapes::BlendModeDefinition* defaultBlendMode(const shapes::Shading& shading) const override;
    void cssForShading(const shapes::Shading& shading, xml::CSSProducer& css) const override;
    // Throws std::logic_error when the CSS has no GUID.
    shapes::Shading shadingForCSS(GraphicsFactory& factory, const xml::CSSValue& css) const override;
};

} // namespace graphics
