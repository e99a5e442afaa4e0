#pragma once

#include "engine/geom/Affinity.h"
#include "engine/graphics/xml/XMLParser.h"

#include <cstdint>
#include <string>

namespace base {
class Progress;
}

namespace graphics {

class GraphicsFactory;

namespace xml::fxg {

// The grammar of one read of an older FXG page; shadings are named in the file itself.
class ParserState : public Grammar {
public:
    ParserState(GraphicsFactory& factory, const std::string& path);
    std::unique_ptr<ElementParser> rootParser() override;

    GraphicsFactory& factory() const { return factory_; }
    const std::string& directory() const { return directory_; }
    const geom::Affinity<float>& inverseTransform() const { return inverse_; }
    void setInverseTransform(const geom::Affinity<float>& r) { inverse_ = r; }

private:
    GraphicsFactory& factory_;
    std::string directory_;
    geom::Affinity<float> inverse_ = geom::Affinity<float>::identity();
};

} // namespace xml::fxg

// Reads an FXG page through a graphics factory; pages are saved as SVG afterwards.
class GraphicsFXGConsumer {
public:
    // True when read to its end, false when cancelled; base::Fault (XML parse error) for bad files.
    static bool parse(GraphicsFactory& factory, const std::string& path, const base::Progress& progress);
    // "plumo:idSeed" of the root element, 1 without one; base::Fault when the file does not start with "Graphic".
    static std::uint64_t parseIdSeed(const std::string& path);
};

// The first element's attribute as an id seed (1 when absent); base::Fault (XML parse error) when the file does
// not start with an element of that name.
std::uint64_t readRootIdSeed(const std::string& path, const char* rootName, const char* attribute);

} // namespace graphics
