#pragma once

#include "engine/shapes/Image.h"
#include "engine/shapes/ImageProvider.h"

#include <memory>
#include <string>

namespace shapes {

// An image file decoded by the platform's image functions.
class AppleImageProvider : public ImageProvider, public ImageProvider::RasterData {
public:
    // The GPU drawing lives with the renderer, which registers it (see AppleImageProviderDrawing.h); without
    // one, draw does nothing.
    using Drawer = void (*)(const AppleImageProvider& provider, renderer::GPUTarget& target,
                            const geom::Affinity<float>& affinity, float opacity);

    // Throws base::Fault (bad image file) for a null image: an unreadable file ends here.
    AppleImageProvider(std::shared_ptr<const cg::Image> image, const std::string& localPath, const std::string& url);
    ~AppleImageProvider() override;

    static Image createFromFile(const std::string& path, const std::string& url);
    // Puts a picture taken in a rotated orientation upright.
    static geom::Affinity<float> orientationTransform(const cg::Image& image);
    static void setDrawer(Drawer drawer);

    void visit(DataVisitor& visitor) override { visitor.visitProvider(*this, *this); }
    float width() const override;
    float height() const override;
    // The url, or the local path when the url is empty.
    std::string url() const override;
    std::string localPath() const override;
    void asRGBA(std::uint8_t* buffer, std::size_t width, std::size_t height) const override;

    void draw(renderer::GPUTarget& target, const geom::Affinity<float>& affinity, float opacity) const override;
    std::shared_ptr<const cg::Image> createCGImage() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace shapes
