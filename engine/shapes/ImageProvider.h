#pragma once

#include "engine/base/events/MultiEventDispatcher.h"
#include "engine/geom/Affinity.h"
#include "engine/geom/Box.h"

#include <cstdint>
#include <memory>
#include <string>

namespace cg {
class Image;
}
namespace renderer {
class GPUTarget;
}

namespace shapes {

class ImageProvider;

// The pixels of a provider changed inside the box (pixel coordinates).
struct ImageChanging : base::Event {
    ImageChanging(const ImageProvider& provider, const geom::Box<float>& box) : provider(provider), box(box) {}
    const ImageProvider& provider;
    geom::Box<float> box;
};

// Where an image's pixels come from: its size, its origin (url, local file) and its pixels as straight RGBA.
class ImageProvider : public base::MultiEventDispatcher<ImageChanging, base::NullEvent2, base::NullEvent3,
                                                        base::NullEvent4, base::NullEvent5, base::NullEvent6> {
public:
    class PDFData {
    protected:
        ~PDFData() = default;
    };

    // Pixels a renderer can draw.
    class RasterData {
    public:
        virtual void draw(renderer::GPUTarget& target, const geom::Affinity<float>& affinity, float opacity) const = 0;
        // The platform image; the caller holds its own reference.
        virtual std::shared_ptr<const cg::Image> createCGImage() const = 0;

    protected:
        ~RasterData() = default;
    };

    // Told which kind of data a provider offers.
    class DataVisitor {
    public:
        virtual ~DataVisitor() = default;
        virtual void visitProvider(ImageProvider& provider) = 0;
        virtual void visitProvider(ImageProvider& provider, const PDFData& data) = 0;
        virtual void visitProvider(ImageProvider& provider, const RasterData& data) = 0;
    };

    ~ImageProvider() override = default;

    virtual void visit(DataVisitor& visitor) = 0;
    virtual float width() const = 0;
    virtual float height() const = 0;
    virtual std::string url() const = 0;
    virtual std::string localPath() const = 0;
    // Straight (not premultiplied) RGBA, top row first, scaled to width x height, into the caller's buffer.
    virtual void asRGBA(std::uint8_t* buffer, std::size_t width, std::size_t height) const = 0;

    std::int64_t uid() const { return uid_; }

    // Main thread only, as the providers are made there.
    static std::int64_t _nextUid;

protected:
    ImageProvider() : uid_(_nextUid++) {}

private:
    std::int64_t uid_;
};

} // namespace shapes
