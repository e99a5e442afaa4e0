#pragma once

#include "engine/base/images/ImageDataProvider.h"

#include <memory>
#include <string>

namespace cg {
class Image;
}

namespace base {

// An image decoded by the platform's image codecs.
class AppleImageDataProvider : public ImageDataProvider {
public:
    AppleImageDataProvider();
    ~AppleImageDataProvider() override;

    // Decodes the first image of the file; false when one is already held, the path is empty or nothing decodes.
    bool open(const std::string& path);
    std::shared_ptr<const cg::Image> createImage(const std::string& path) const;

    std::uint64_t xsize() const override;
    std::uint64_t ysize() const override;
    std::uint64_t zsize() const override;
    std::uint64_t xstep() const override;
    std::uint64_t ystep() const override;
    std::uint64_t bpc() const override;
    bool invert() const override { return false; }
    // A borrowed provider over a copy of the decoded bytes made once; null when the image has none.
    std::shared_ptr<AnyDataProvider> data() const override;

private:
    std::shared_ptr<const cg::Image> image_;
    mutable std::shared_ptr<const std::string> bytes_;
};

} // namespace base
