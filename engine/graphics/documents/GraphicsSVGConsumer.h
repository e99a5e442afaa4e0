#pragma once

#include "engine/geom/Affinity.h"
#include "engine/graphics/documents/GraphicsSVGSchema.h"
#include "engine/graphics/xml/XMLParser.h"

#include <cstdint>
#include <string>

namespace base {
class Progress;
}

namespace graphics {

class GraphicsFactory;

namespace xml::svg {

// The grammar of one read of a document SVG.
class ParserState : public Grammar {
public:
    ParserState(const GraphicsSVGSchema& schema, GraphicsFactory& factory, const std::string& path);
    std::unique_ptr<ElementParser> rootParser() override;

    const GraphicsSVGSchema& schema() const { return schema_; }
    GraphicsFactory& factory() const { return factory_; }
    const std::string& directory() const { return directory_; }
    // The inverse of the writer's document transform.
    const geom::Affinity<float>& inverseTransform() const { return inverse_; }
    void setInverseTransform(const geom::Affinity<float>& r) { inverse_ = r; }

private:
    GraphicsSVGSchema schema_;
    GraphicsFactory& factory_;
    std::string directory_;
    geom::Affinity<float> inverse_ = geom::Affinity<float>::identity();
};

} // namespace xml::svg

// Reads a document SVG through a graphics factory.
class GraphicsSVGConsumer {
public:
    // True when read to its end, false when cancelled; base::Fault (XML parse error) when the file is not
    // well-formed or an element is bad.
    static bool parse(const GraphicsSVGSchema& schema, GraphicsFactory& factory, const std::string& path,
                      const base::Progress& progress);
    // The root element's id seed, 1 without one; base::Fault (XML parse error) when the file does not start
    // with an "svg" element.
    static std::uint64_t parseIdSeed(const std::string& path);
};

} // namespace graphics
