#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace base {

class AnyDataProvider;
class RandomAccessDataProvider;
class TiledImageDataProvider;

// A raster image: its geometry and a provider of ysize rows of ystep bytes, first row first.
class ImageDataProvider {
public:
    virtual ~ImageDataProvider() = default;

    // Makes the pixel data independent of borrowed memory.
    virtual void retain() const;
    virtual std::uint64_t xsize() const = 0;
    virtual std::uint64_t ysize() const = 0;
    virtual std::uint64_t zsize() const = 0;
    virtual std::uint64_t xstep() const = 0;
    virtual std::uint64_t ystep() const = 0;
    virtual std::uint64_t bpc() const = 0;
    virtual bool invert() const = 0;
    virtual std::shared_ptr<AnyDataProvider> data() const = 0;

    // By extension: "zimg" reads a tiled archive, anything else an ordinary image file.
    static std::shared_ptr<ImageDataProvider> create(const std::string& path);
    static std::shared_ptr<ImageDataProvider> create(std::uint64_t xsize, std::uint64_t ysize, std::uint64_t zsize,
                                                     std::uint64_t xstep, std::uint64_t ystep, std::uint64_t bpc,
                                                     bool invert, std::shared_ptr<AnyDataProvider> data);
    // Borrows ysize x ystep bytes at pixels until someone calls retain().
    static std::shared_ptr<ImageDataProvider> create(std::uint64_t xsize, std::uint64_t ysize, std::uint64_t zsize,
                                                     std::uint64_t xstep, std::uint64_t ystep, std::uint64_t bpc,
                                                     bool invert, const void* pixels);
    // By extension: "zimg" writes a tiled archive (the image must be tiled), anything else a TIFF file.
    static void save(const std::string& path, const std::shared_ptr<ImageDataProvider>& image);

    static const std::string& tiled_image_extension();
    static std::shared_ptr<ImageDataProvider> create_default(const std::string& path);
    static void save_default(const std::string& path, const std::shared_ptr<ImageDataProvider>& image);
    static std::shared_ptr<TiledImageDataProvider> create_tiled(const std::string& path);
    static void save_tiled(const std::string& path, const std::shared_ptr<TiledImageDataProvider>& image);
};

class MemoryImageDataProvider : public ImageDataProvider {
public:
    MemoryImageDataProvider(std::uint64_t xsize, std::uint64_t ysize, std::uint64_t zsize, std::uint64_t xstep,
                            std::uint64_t ystep, std::uint64_t bpc, bool invert, std::shared_ptr<AnyDataProvider> data)
        : xsize_(xsize), ysize_(ysize), zsize_(zsize), xstep_(xstep), ystep_(ystep), bpc_(bpc), invert_(invert),
          data_(std::move(data))
    {
    }

    std::uint64_t xsize() const override { return xsize_; }
    std::uint64_t ysize() const override { return ysize_; }
    std::uint64_t zsize() const override { return zsize_; }
    std::uint64_t xstep() const override { return xstep_; }
    std::uint64_t ystep() const override { return ystep_; }
    std::uint64_t bpc() const override { return bpc_; }
    bool invert() const override { return invert_; }
    std::shared_ptr<AnyDataProvider> data() const override { return data_; }

private:
    std::uint64_t xsize_, ysize_, zsize_, xstep_, ystep_, bpc_;
    bool invert_;
    std::shared_ptr<AnyDataProvider> data_;
};

// A rectangle of another image (which must outlive it); rows keep the parent's stride.
class SubImageDataProvider : public ImageDataProvider {
public:
    SubImageDataProvider(const ImageDataProvider* parent, std::uint64_t x, std::uint64_t y, std::uint64_t width,
                         std::uint64_t height)
        : parent_(parent), x_(x), y_(y), width_(width), height_(height)
    {
    }

    std::uint64_t xsize() const override { return width_; }
    std::uint64_t ysize() const override { return height_; }
    std::uint64_t zsize() const override { return parent_->zsize(); }
    std::uint64_t xstep() const override { return parent_->xstep(); }
    std::uint64_t ystep() const override { return parent_->ystep(); }
    std::uint64_t bpc() const override { return parent_->bpc(); }
    bool invert() const override { return parent_->invert(); }
    std::shared_ptr<AnyDataProvider> data() const override;

private:
    const ImageDataProvider* parent_;
    std::uint64_t x_, y_, width_, height_;
};

bool equal(const std::shared_ptr<ImageDataProvider>& a, const std::shared_ptr<ImageDataProvider>& b);
// Compares rowCount rows of rowLength bytes, row i at i x stride in each provider.
bool equal(const RandomAccessDataProvider& a, unsigned long strideA, const RandomAccessDataProvider& b,
           unsigned long strideB, unsigned long rowLength, unsigned long rowCount);

} // namespace base
