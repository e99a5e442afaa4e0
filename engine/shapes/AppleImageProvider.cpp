/*
 * Presents a decoded platform image as an image provider. The constructor refuses a missing image,
 * which is why the other methods use impl_->image without a check. Pixels are produced on request
 * by asRGBA, which draws premultiplied and then converts to straight alpha, while draw hands the
 * work to one drawer shared by all providers.
 */
#include "engine/shapes/AppleImageProvider.h"

#include "engine/base/images/AppleImageUtils.h"
#include "engine/base/Fault.h"

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"

#include <array>

namespace shapes {

namespace {

// Null until setDrawer is called; draw paints nothing while it is.
AppleImageProvider::Drawer drawer = nullptr;

// Entry (a, c) is c·255/a; a = 0 gives 0.
const std::array<std::uint8_t, 256 * 256>& unpremultiplyTable()
{
    static const auto table = [] {
        std::array<std::uint8_t, 256 * 256> t{};
        for (unsigned a = 1; a < 256; ++a) {
            for (unsigned c = 0; c < 256; ++c) {
                // Premultiplied colour has c ≤ a, which keeps the quotient within a byte: a = 128,
                // c = 64 gives 127.
                t[a * 256 + c] = std::uint8_t(c * 255 / a);
            }
        }
        return t;
    }();
    return table;
}

} // namespace

struct AppleImageProvider::Impl {
    std::string localPath;
    std::string url;
    std::shared_ptr<const cg::Image> image;
    std::shared_ptr<const cg::Image> second;
};

AppleImageProvider::AppleImageProvider(std::shared_ptr<const cg::Image> image, const std::string& localPath,
                                       const std::string& url)
{
    // An unreadable or undecodable file is a bad image file, not a lack of memory.
    if (!image || image->isNull()) {
        throw base::Fault(BaseFault::BadImageFile);
    }
    impl_ = std::make_unique<Impl>(Impl{localPath, url, std::move(image), nullptr});
}

// Defined here because unique_ptr needs the complete Impl to delete it.
AppleImageProvider::~AppleImageProvider() = default;

Image AppleImageProvider::createFromFile(const std::string& path, const std::string& url)
{
    auto loaded = base::AppleImageUtils::imageWithContentsOfFile(path);
    auto image = loaded ? base::AppleImageUtils::toCGImage(loaded) : nullptr;
    // A failed load arrives as null and the constructor throws, so the caller gets either a usable
    // Image or a BadImageFile fault.
    return Image(new AppleImageProvider(std::move(image), path, url));
}

geom::Affinity<float> AppleImageProvider::orientationTransform(const cg::Image& image)
{
    const cg::Size size = image.size();
    const float w = float(size.width), h = float(size.height);
    switch (image.orientation()) {
    case cg::ImageOrientation::Down:
        // Negating both axes moves the picture to negative coordinates and the offset brings it
        // back: (0, 0) goes to (w, h) and (w, h) to (0, 0).
        return {-1, 0, 0, -1, w, h};
    case cg::ImageOrientation::Left:
        return {0, -1, 1, 0, w, 0};
    case cg::ImageOrientation::Right:
        return {0, 1, -1, 0, 0, h};
    default:
        return geom::Affinity<float>::identity();
    }
}

void AppleImageProvider::setDrawer(Drawer d)
{
    drawer = d;
}

float AppleImageProvider::width() const
{
    return float(impl_->image->width());
}

float AppleImageProvider::height() const
{
    return float(impl_->image->height());
}

std::string AppleImageProvider::url() const
{
    // The local path stands in for an empty URL; the result is empty only when both are.
    return impl_->url.empty() ? impl_->localPath : impl_->url;
}

std::string AppleImageProvider::localPath() const
{
    return impl_->localPath;
}

void AppleImageProvider::asRGBA(std::uint8_t* buffer, std::size_t width, std::size_t height) const
{
    if (width == 0 || height == 0) {
        return;
    }
    {
        // Top row first: the y-down context is the flipped bitmap context. The pixels are drawn as stored, without
        // the picture's orientation, which the placement applies.
        auto context = cg::BitmapContext::create(buffer, int(width), int(height), width * 4,
                                                 cg::PixelFormat::RGBA8Premultiplied, cg::Origin::TopLeft);
        const cg::Rect all(0, 0, double(width), double(height));
        // The caller's buffer may hold old pixels, which would show through transparent parts of
        // the image.
        context->clearRect(all);
        // The image is stretched to the requested size, whatever its own proportions.
        context->drawImage(impl_->image->withScale(1, cg::ImageOrientation::Up), all);
        context->flush();
    }
    const auto& table = unpremultiplyTable();
    // Runs after the context is flushed and gone, since it rewrites the same buffer. Alpha stays
    // as it is: (64, 32, 0, 128) becomes (127, 63, 0, 128).
    for (std::size_t i = 0, n = width * height * 4; i < n; i += 4) {
        const unsigned a = buffer[i + 3];
        buffer[i] = table[a * 256 + buffer[i]];
        buffer[i + 1] = table[a * 256 + buffer[i + 1]];
        buffer[i + 2] = table[a * 256 + buffer[i + 2]];
    }
}

void AppleImageProvider::draw(renderer::GPUTarget& target, const geom::Affinity<float>& affinity, float opacity) const
{
    if (drawer) {
        drawer(*this, target, affinity, opacity);
    }
}

std::shared_ptr<const cg::Image> AppleImageProvider::createCGImage() const
{
    // Shares the stored image, its orientation still unapplied.
    return impl_->image;
}

} // namespace shapes
