#pragma once

#include "engine/geom/Affinity.h"

#include <functional>
#include <memory>
#include <string>

namespace cg {
class Image;
}

namespace renderer {

class Context;
class ContentDescriptor;

// Something drawable on a render context (a layer, one graphic, a view's painted buffer).
class Content {
public:
    virtual ~Content() = default;
    virtual void draw(Context& context, const geom::Affinity<float>& transform,
                      const geom::Affinity<float>& contentTransform) const = 0;
};

// The painted state of a render group of a live view.
class RenderGroup {
public:
    class BackingStore {
    public:
        BackingStore() = default;
        BackingStore(const ContentDescriptor* type, std::shared_ptr<const Content> content)
            : type_(type), content_(std::move(content))
        {
        }
        bool valid() const { return content_ != nullptr; }
        const ContentDescriptor* contentType() const { return type_; }
        std::shared_ptr<const Content> acquireContent() const { return content_; }

    private:
        const ContentDescriptor* type_ = nullptr;
        std::shared_ptr<const Content> content_;
    };

    // The ordered render groups of a layered view.
    class Sequence {
    public:
        virtual ~Sequence() = default;
        virtual int count() const = 0;
        virtual RenderGroup groupAt(int index) const = 0;
    };

    // What stands behind a real group; the views provide it.
    class Source {
    public:
        virtual ~Source() = default;
        virtual BackingStore backingStore() const = 0;
    };

    RenderGroup() = default;
    explicit RenderGroup(std::shared_ptr<const Source> source) : source_(std::move(source)) {}
    bool valid() const { return source_ != nullptr; }
    BackingStore backingStore() const { return source_ ? source_->backingStore() : BackingStore(); }

private:
    std::shared_ptr<const Source> source_;
};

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
