#pragma once

#include "engine/geom/Affinity.h"
#include "engine/geom/Box.h"
#include "engine/graphics/documents/GraphicsSVGSchema.h"
#include "engine/graphics/visits/Traversal.h"

#include <cstdint>
#include <memory>
#include <string>

namespace base {
class Sink;
}

namespace shapes {
class Paint;
}

namespace graphics {

// The namespaces of the document files beside SVG's own.
extern const char* const kPellocNamespace;
extern const char* const kPellocTimeNamespace;

// Writes a page's scene graph as the document SVG, one element per visitor call, in the order of the walk.
class GraphicsSVGProducer : public ConstDFVisitor {
public:
    class Inspector {
    public:
        virtual bool isLayerGroup(const Group& group) const = 0;

    protected:
        ~Inspector() = default;
    };

    GraphicsSVGProducer(const GraphicsSVGSchema& schema, const Inspector& inspector);
    ~GraphicsSVGProducer() override;

    // Paths and samples in the binary form.
    void setAllowBinary(bool allow) { allowBinary_ = allow; }

    // Writes the declaration, the root element and the style block. Engine points (x, y) go to the file as
    // (x - xmin, ymax - y).
    void open(base::Sink& sink, const std::string& path, const geom::Box<float>& box, std::uint64_t idSeed);
    void beginGraphic(const Group& group) override;
    void endGraphic(const Group& group) override;
    void visitGraphic(const FigureGraphic& figure) override;
    void visitGraphic(const ImageGraphic& image) override;
    // Ends the root element and hands the rest of the text to the sink, which it flushes. The text written before
    // reaches the sink in large pieces as it gathers; nothing is written when the producer goes without close().
    void close();

    std::string paintClassName(const shapes::Paint& paint) const;
    // The URL without the document's directory when it lies there, else unchanged.
    std::string relativePath(const std::string& url) const;

    const geom::Affinity<float>& documentTransform() const { return transform_; }

private:
    std::string paintClassName(const shapes::Paint& paint, const GraphicsSVGSchema::ShadingCSS* shading) const;

    GraphicsSVGSchema schema_;
    const Inspector& inspector_;
    struct Output;
    std::unique_ptr<Output> output_;
    std::string directory_;
    geom::Affinity<float> transform_ = geom::Affinity<float>::identity();
    std::uint64_t idSeed_ = 0;
    bool allowBinary_ = false;
};

} // namespace graphics
