#pragma once

#include "engine/shapes/AnyShading.h"

#include <memory>
#include <string>
#include <typeindex>

namespace shapes {
class BlendModeDefinition;
}

namespace graphics {

class GraphicsFactory;

namespace xml {
class CSSProducer;
class CSSValue;
} // namespace xml

// Maps stroke shadings to the CSS declarations and style classes of the document files, and back. Copies share
// one registry of handlers; the media register theirs at start-up.
class GraphicsSVGSchema {
public:
    class Element {
    public:
        virtual ~Element() = default;
    };

    class ShadingCSS : public Element {
    public:
        class Visitor {
        public:
            virtual ~Visitor() = default;
            virtual void operator()(const ShadingCSS& handler) = 0;
        };

        virtual int numberOfClasses() const = 0;
        // Returns the class's name and writes its body.
        virtual std::string cssForClass(int index, xml::CSSProducer& css) const = 0;
        virtual std::string classForShading(const shapes::Shading& shading) const = 0;
        virtual const shapes::BlendModeDefinition* defaultBlendMode(const shapes::Shading& shading) const = 0;
        virtual void cssForShading(const shapes::Shading& shading, xml::CSSProducer& css) const = 0;
        virtual shapes::Shading shadingForCSS(GraphicsFactory& factory, const xml::CSSValue& css) const = 0;
    };

    // The process-wide schema of that name; the documents use the one with the empty name.
    static GraphicsSVGSchema instance(const std::string& name = {});
    // A schema of its own with only the constant handler.
    GraphicsSVGSchema();

    // Replaces earlier entries of the same type or name; the schema owns the handler.
    void defineShadingCSS(const std::type_info& type, const std::string& name, std::unique_ptr<ShadingCSS> handler);
    // Each distinct handler once: those found by type first, then those found only by name.
    void visitShadingCSS(ShadingCSS::Visitor& visitor) const;

    // With no handler for the shading (or an empty one): "", the normal mode, no declarations.
    std::string classForShading(const shapes::Shading& shading) const;
    const shapes::BlendModeDefinition* defaultBlendMode(const shapes::Shading& shading) const;
    void cssForShading(const shapes::Shading& shading, xml::CSSProducer& css) const;
    // By the "stroke-shading" name; an empty shading when there is none or it is not registered.
    shapes::Shading shadingForCSS(GraphicsFactory& factory, const xml::CSSValue& css) const;

    // The handler of the shading's type, or nullptr: what the three above consult, for a writer that asks all
    // three of one shading.
    const ShadingCSS* handlerFor(const shapes::Shading& shading) const;

    static const char* nameForBlendMode(const shapes::BlendModeDefinition* mode);
    static const shapes::BlendModeDefinition* blendModeForName(const char* name);

    class Impl;

private:
    explicit GraphicsSVGSchema(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

    std::shared_ptr<Impl> impl_;
};

} // namespace graphics
