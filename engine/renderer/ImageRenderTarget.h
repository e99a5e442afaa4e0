#pragma once

#include "engine/geom/Affinity.h"
#include "engine/renderer/Content.h"

#include <functional>
#include <memory>
#include <string>

namespace cg {
class Image;
}

namespace renderer {

class ContentDescriptor;

// An offscreen target that renditions draw into. The drawing itself is done by a back end that the GPU
// renderer installs (textured or vector); without one the target refuses to draw.
class ImageRenderTarget {
public:
    class Backend {
    public:
        virtual ~Backend() = default;
        virtual void initialize(unsigned long width, unsigned long height, float scale) = 0;
        // An empty path draws the plain background.
        virtual void drawBackground(const std::string& path) = 0;
        virtual void drawContent(const ContentDescriptor* type, const Content& content,
                                 const geom::Affinity<float>& transform,
                                 const geom::Affinity<float>& contentTransform) = 0;
        virtual std::shared_ptr<const cg::Image> getAppleImage(unsigned long width, unsigned long height) = 0;
    };
    using BackendMaker = std::function<std::unique_ptr<Backend>(bool textured)>;

    static void setBackendMaker(BackendMaker maker);

    // Throws std::logic_error "ImageRenderTarget: no back end" when none is installed.
    explicit ImageRenderTarget(bool textured);
    ~ImageRenderTarget();

    bool textured() const { return textured_; }
    void initialize(unsigned long width, unsigned long height, float scale) { backend_->initialize(width, height, scale); }
    void drawBackground() { backend_->drawBackground({}); }
    void drawBackground(const std::string& path) { backend_->drawBackground(path); }
    void drawContent(const ContentDescriptor* type, const Content& content, const geom::Affinity<float>& transform,
                     const geom::Affinity<float>& contentTransform)
    {
        backend_->drawContent(type, content, transform, contentTransform);
    }
    std::shared_ptr<const cg::Image> getAppleImage(unsigned long width, unsigned long height)
    {
        return backend_->getAppleImage(width, height);
    }

private:
    bool textured_;
    std::unique_ptr<Backend> backend_;
};

} // namespace renderer
