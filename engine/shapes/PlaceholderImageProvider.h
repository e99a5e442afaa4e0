#pragma once

#include "engine/shapes/Image.h"
#include "engine/shapes/ImageProvider.h"

namespace shapes {

// Stands in for an image that has no file: a size and a reference, no pixels.
class PlaceholderImageProvider : public ImageProvider {
public:
    static Image create(const std::string& url, float width, float height);

    void visit(DataVisitor& visitor) override { visitor.visitProvider(*this); }
    float width() const override { return width_; }
    float height() const override { return height_; }
    std::string url() const override { return url_; }
    std::string localPath() const override { return {}; }
    // No pixels: the buffer keeps its contents.
    void asRGBA(std::uint8_t*, std::size_t, std::size_t) const override {}

private:
    PlaceholderImageProvider(const std::string& url, float width, float height)
        : url_(url), width_(width), height_(height)
    {
    }

    std::string url_;
    float width_;
    float height_;
};

} // namespace shapes
