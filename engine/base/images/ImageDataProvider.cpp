/*
 * Chooses a reader or writer by file extension, wraps raw pixels as an image, crops a parent image
 * and compares images by content. Pixel data arrives as either a random-access or a sequential
 * provider; cropping and comparison ask for random access first and then adapt a sequential one. A
 * provider of neither kind becomes null, which callers have to expect.
 */
#include "engine/base/images/ImageDataProvider.h"

#include "engine/base/streams/DataProvider.h"
#include "engine/base/files/FileSystem.h"
#include "engine/base/images/TiledImageDataProvider.h"

#include <cstring>
#include <stdexcept>
#include <vector>

namespace base {

void ImageDataProvider::retain() const
{
    // An image may have no provider at all, for example a sub-image whose parent data is of
    // neither known kind.
    if (auto provider = data())
        provider->retain();
}

const std::string& ImageDataProvider::tiled_image_extension()
{
    static const std::string extension = "zimg";
    return extension;
}

std::shared_ptr<ImageDataProvider> ImageDataProvider::create(const std::string& path)
{
    if (fs::path(path).extension().string() == tiled_image_extension())
        return create_tiled(path);
    return create_default(path);
}

std::shared_ptr<ImageDataProvider> ImageDataProvider::create(std::uint64_t xsize, std::uint64_t ysize,
                                                             std::uint64_t zsize, std::uint64_t xstep,
                                                             std::uint64_t ystep, std::uint64_t bpc, bool invert,
                                                             std::shared_ptr<AnyDataProvider> data)
{
    return std::make_shared<MemoryImageDataProvider>(xsize, ysize, zsize, xstep, ystep, bpc, invert, std::move(data));
}

std::shared_ptr<ImageDataProvider> ImageDataProvider::create(std::uint64_t xsize, std::uint64_t ysize,
                                                             std::uint64_t zsize, std::uint64_t xstep,
                                                             std::uint64_t ystep, std::uint64_t bpc, bool invert,
                                                             const void* pixels)
{
    // The false marks the pixels as borrowed, so the caller's memory has to stay valid until
    // retain() is called.
    auto data = std::make_shared<MemoryDataProvider>(pixels, ysize * ystep, false);
    return create(xsize, ysize, zsize, xstep, ystep, bpc, invert, std::move(data));
}

void ImageDataProvider::save(const std::string& path, const std::shared_ptr<ImageDataProvider>& image)
{
    if (fs::path(path).extension().string() == tiled_image_extension()) {
        auto tiled = std::dynamic_pointer_cast<TiledImageDataProvider>(image);
        // The cast also yields null for a null image, so a missing image and an untiled one both
        // stop here, before a file is written.
        if (!tiled)
            throw std::logic_error("ImageDataProvider::save");
        save_tiled(path, tiled);
        return;
    }
    save_default(path, image);
}

std::shared_ptr<AnyDataProvider> SubImageDataProvider::data() const
{
    auto source = parent_->data();
    // With an xstep of 4 and a ystep of 40, a rectangle at x 2, y 1 starts at byte 2 * 4 + 1 * 40
    // = 48.
    std::uint64_t offset = x_ * parent_->xstep() + y_ * parent_->ystep();
    std::uint64_t length = parent_->ystep() * height_;
    if (auto random = std::dynamic_pointer_cast<RandomAccessDataProvider>(source)) {
        // The length counts whole parent strides, so a rectangle with x above 0 that reaches the
        // last row runs past the parent's end. In a 2-row parent with a ystep of 40, offset 48
        // plus one row of 40 is 88, over the 80 available, and the sequential adapter is used
        // instead.
        if (random->size() >= offset + length)
            return std::make_shared<SubBlockDataProvider>(random, offset, length);
        return std::make_shared<SequentialDataProviderAdapter>(random, offset, length);
    }
    if (auto sequential = std::dynamic_pointer_cast<SequentialDataProvider>(source))
        return std::make_shared<SubStreamDataProvider>(sequential, offset, length);
    return nullptr;
}

bool equal(const RandomAccessDataProvider& a, unsigned long strideA, const RandomAccessDataProvider& b,
           unsigned long strideB, unsigned long rowLength, unsigned long rowCount)
{
    std::vector<unsigned char> rowA(rowLength), rowB(rowLength);
    for (unsigned long i = 0; i < rowCount; ++i) {
        unsigned long na = a.read(rowA.data(), i * strideA, rowLength);
        unsigned long nb = b.read(rowB.data(), i * strideB, rowLength);
        // Reads of different length count as a difference; when both fall equally short, just the
        // bytes obtained are compared.
        if (na != nb || std::memcmp(rowA.data(), rowB.data(), na) != 0)
            return false;
    }
    return true;
}

namespace {
std::shared_ptr<RandomAccessDataProvider> randomAccess(const ImageDataProvider& image)
{
    auto data = image.data();
    if (auto random = std::dynamic_pointer_cast<RandomAccessDataProvider>(data))
        return random;
    if (auto sequential = std::dynamic_pointer_cast<SequentialDataProvider>(data))
        return std::make_shared<RandomAccessDataProviderAdapter>(sequential, image.ysize() * image.ystep());
    return nullptr;
}
} // namespace

bool equal(const std::shared_ptr<ImageDataProvider>& a, const std::shared_ptr<ImageDataProvider>& b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    // The ystep is left out on purpose of the comparison: images that differ just in row padding
    // can still be equal, since each side is read with its own stride below.
    if (a->xsize() != b->xsize() || a->ysize() != b->ysize() || a->zsize() != b->zsize() || a->xstep() != b->xstep() ||
        a->bpc() != b->bpc() || a->invert() != b->invert())
        return false;
    auto da = randomAccess(*a);
    auto db = randomAccess(*b);
    // Two images without readable data are equal once their geometry matches; if just one lacks
    // data, they differ.
    if (!da || !db)
        return da == db;
    return equal(*da, a->ystep(), *db, b->ystep(), a->xsize() * a->xstep(), a->ysize());
}

} // namespace base
