/*
 * Decodes image files through the platform codecs and saves providers as TIFF. On the reading
 * side, create_default opens a provider, whose decoded image then answers the size queries and
 * supplies the bytes for data(). On the writing side, save_default checks the image, has
 * packedPixels strip pixel and row padding, encodes the result and hands it to the file manager.
 * Until open has succeeded, the size queries return 0 and data() returns null.
 */
#include "engine/base/images/AppleImageDataProvider.h"

#include "platform/foundation/files/FileManager.h"

#include "engine/base/streams/DataProvider.h"
#include "engine/base/Fault.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "platform/foundation/Log.h"

#include <cstring>
#include <vector>

namespace base {

AppleImageDataProvider::AppleImageDataProvider() = default;
AppleImageDataProvider::~AppleImageDataProvider() = default;

bool AppleImageDataProvider::open(const std::string& path)
{
    if (image_ || path.empty())
        return false;
    // A failed decode leaves image_ null, so open may be tried again with another path.
    image_ = createImage(path);
    return image_ != nullptr;
}

std::shared_ptr<const cg::Image> AppleImageDataProvider::createImage(const std::string& path) const
{
    try {
        cg::Image image = cg::decodeImageFile(path);
        if (image.isNull())
            return nullptr;
        return std::make_shared<const cg::Image>(std::move(image));
    } catch (const std::exception& e) {
        // Decoding exceptions stop here and become null, which create_default reports as
        // BadImageFile.
        ns::logDebug("Image " + path + " not readable: " + e.what());
        return nullptr;
    }
}

std::uint64_t AppleImageDataProvider::xsize() const
{
    return image_ ? image_->width() : 0;
}

std::uint64_t AppleImageDataProvider::ysize() const
{
    return image_ ? image_->height() : 0;
}

std::uint64_t AppleImageDataProvider::zsize() const
{
    return image_ ? cg::bytesPerPixel(image_->format()) : 0;
}

std::uint64_t AppleImageDataProvider::xstep() const
{
    // Equal to zsize, since decoded pixels lie side by side; padding can occur only at the end of
    // a row, through ystep.
    return image_ ? cg::bytesPerPixel(image_->format()) : 0;
}

std::uint64_t AppleImageDataProvider::ystep() const
{
    return image_ ? image_->bytesPerRow() : 0;
}

std::uint64_t AppleImageDataProvider::bpc() const
{
    return image_ ? 8 : 0;
}

std::shared_ptr<AnyDataProvider> AppleImageDataProvider::data() const
{
    if (!image_ || !image_->data() || image_->byteCount() == 0)
        return nullptr;
    // Copied on the first call and kept for later ones. The returned provider borrows this string,
    // so it must not be used after this object is gone.
    if (!bytes_)
        bytes_ =
            std::make_shared<const std::string>(reinterpret_cast<const char*>(image_->data()), image_->byteCount());
    return std::make_shared<MemoryDataProvider>(bytes_->data(), bytes_->size(), false);
}

std::shared_ptr<ImageDataProvider> ImageDataProvider::create_default(const std::string& path)
{
    auto image = std::make_shared<AppleImageDataProvider>();
    if (!image->open(path))
        throw Fault(BaseFault::BadImageFile);
    return image;
}

namespace {

[[noreturn]] void platformFailure()
{
    throw Fault(BaseFault::PlatformError);
}

// The image's pixels as tightly packed rows of zsize bytes per pixel.
std::vector<std::uint8_t> packedPixels(const ImageDataProvider& image)
{
    const std::uint64_t w = image.xsize(), h = image.ysize(), step = image.xstep(), stride = image.ystep();
    const std::uint64_t z = image.zsize(), rowBytes = w * step;
    // These bounds keep the copying below inside its buffers: with step >= z the last pixel of a
    // row ends within rowBytes, and with stride >= rowBytes the unsigned stride - rowBytes cannot
    // wrap.
    if (step < z || stride < rowBytes)
        platformFailure();
    std::vector<std::uint8_t> row(rowBytes), pixels(w * h * z);
    auto data = image.data();
    auto random = std::dynamic_pointer_cast<RandomAccessDataProvider>(data);
    auto sequential = std::dynamic_pointer_cast<SequentialDataProvider>(data);
    if (!random && !sequential)
        platformFailure();
    // The source may have been partly read already, and sequential reads continue from the current
    // position.
    if (sequential)
        sequential->rewind();
    for (std::uint64_t y = 0; y < h; ++y) {
        unsigned long n =
            random ? random->read(row.data(), y * stride, rowBytes) : sequential->read(row.data(), rowBytes);
        if (n != rowBytes)
            platformFailure();
        // Skips row padding: 10 pixels of 4 bytes with a stride of 48 read 40 bytes and skip 8.
        // Nothing is skipped after the last row, so the source need not hold padding there.
        if (sequential && y + 1 < h && stride > rowBytes)
            sequential->advance(stride - rowBytes);
        // Drops the bytes between pixels: with step 4 and z 3, pixel 2 moves from byte 8 of the
        // row to byte 6 of the output row.
        std::uint8_t* out = pixels.data() + y * w * z;
        for (std::uint64_t x = 0; x < w; ++x)
            std::memcpy(out + x * z, row.data() + x * step, z);
    }
    return pixels;
}

} // namespace

// Refuses an unsuitable image before any pixel is read. Each side is checked against its limit
// before the two are multiplied, and before they are narrowed to int for the bitmap.
void ImageDataProvider::save_default(const std::string& path, const std::shared_ptr<ImageDataProvider>& image)
{
    // The codecs write 8-bit device RGB (3 components) and device CMYK (4 components) without alpha.
    if (!image || image->bpc() != 8 || (image->zsize() != 3 && image->zsize() != 4) || image->xsize() == 0 ||
        image->ysize() == 0 || image->xsize() > cg::kMaxImageSide || image->ysize() > cg::kMaxImageSide ||
        image->xsize() * image->ysize() > cg::kMaxImagePixels)
        platformFailure();
    try {
        // The component count alone picks the format, so four components are written as CMYK
        // whatever the source held.
        auto format = image->zsize() == 4 ? cg::PixelFormat::CMYK8 : cg::PixelFormat::RGB8;
        auto bitmap = cg::Image::create(static_cast<int>(image->xsize()), static_cast<int>(image->ysize()), format,
                                        packedPixels(*image));
        cg::ImageWriteOptions options;
        options.tiffCompression = cg::TIFFCompression::LZW;
        const std::vector<std::uint8_t> bytes = cg::encodeImage(bitmap, cg::ImageType::TIFF, options);
        // Written by the file manager itself, so a failure keeps its cause (a full disk, a missing folder).
        ns::ErrorPtr error;
        if (!ns::FileManager::defaultManager()->writeData(ns::Data(bytes), path, true, &error))
            throw Fault(BaseFault::PlatformError, error);
    } catch (const Fault&) {
        // Passed on unchanged, so the error from the file manager stays attached.
        throw;
    } catch (const std::exception&) {
        // Other standard exceptions, such as a failed allocation or an encoder error, reach the
        // caller as a PlatformError Fault.
        platformFailure();
    }
}

} // namespace base
