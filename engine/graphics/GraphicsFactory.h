#pragma once

#include "engine/shapes/AnyShading.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace shapes {
class Image;
}

namespace graphics {

class FigureGraphic;
class Group;
class ImageGraphic;

// A brush or image the document names that the factory cannot find. It is no fault of the document, so the
// readers hand it to their caller as it stands instead of as a parse error.
class UnresolvedReference : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// What the document readers create graphics through; the artwork's factory places them into its layers.
class GraphicsFactory {
public:
    virtual ~GraphicsFactory() = default;
    // May return an empty pointer: the graphics until the matching endGroup then go to the enclosing group.
    virtual std::shared_ptr<Group> beginGroup(std::uint64_t id) = 0;
    virtual void endGroup(const std::shared_ptr<Group>& group) = 0;
    virtual std::shared_ptr<FigureGraphic> beginFigure(std::uint64_t id) = 0;
    virtual void endFigure(const std::shared_ptr<FigureGraphic>& figure) = 0;
    virtual std::shared_ptr<ImageGraphic> beginImage(std::uint64_t id) = 0;
    virtual void endImage(const std::shared_ptr<ImageGraphic>& image) = 0;
    // An image without a provider means the file cannot be used.
    virtual shapes::Image createImage(const std::string& path) = 0;
    virtual shapes::Shading brushShading(const std::string& guid) = 0;
};

// Whether an image reference has a ".." step, which would reach out of the page's own files.
bool referenceClimbs(const std::string& reference);

} // namespace graphics
