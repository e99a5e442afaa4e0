/*
 * Assembles a tiled image into one buffer and presents an ordinary image as a grid of tiles.
 * Assembly walks the grid with the tile iterator, locks each tile, copies its rows to their place
 * in the buffer and unlocks it before moving on. The adapter goes the other way: a present tile is
 * a window onto the source image, and an absent one is a block of zeros. Tiles in the last column
 * and row are cut to the image's edge.
 */
#include "engine/base/images/TiledImageDataProvider.h"

#include "engine/base/streams/DataProvider.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace base {

namespace {
// Rounds up without forming size + tile, which could overflow: size 10 with tile 4 gives 2 + 1 =
// 3. A zero tile size gives no tiles instead of a division by zero.
std::uint64_t tileCount(std::uint64_t size, std::uint64_t tile)
{
    return tile == 0 ? 0 : size / tile + (size % tile != 0);
}
} // namespace

void TiledImageDataProvider::nextTile(iterator& it) const
{
    // The end position (0, jsize) stays put when advanced. A 2 by 2 grid runs (0,0), (1,0), (0,1),
    // (1,1) and then reaches the end at (0,2).
    if (it.j_ >= jsize())
        return;
    if (++it.i_ >= isize()) {
        it.i_ = 0;
        ++it.j_;
    }
}

void TiledImageDataProvider::checkTile(std::uint64_t i, std::uint64_t j) const
{
    if (i >= isize() || j >= jsize())
        throw std::out_of_range("TiledImageDataProvider::lockTile");
}

std::shared_ptr<AnyDataProvider> TiledImageDataProvider::data() const
{
    const std::uint64_t stride = ystep(), rows = ysize(), step = xstep();
    // Dividing first detects a product that would wrap and lead to a buffer too small for the
    // rows; the test for zero rows guards that division.
    if (rows != 0 && stride > ~std::uint64_t(0) / rows)
        throw std::bad_alloc();
    // Zeroed, so row padding never carries stale memory.
    const std::uint64_t total = stride * rows;
    auto* buffer = static_cast<unsigned char*>(std::calloc(total != 0 ? total : 1, 1));
    if (!buffer)
        throw std::bad_alloc();
    auto result = std::make_shared<MemoryDataProvider>(buffer, total, true);

    for (auto it = beginTiles(), end = endTiles(); it != end; ++it) {
        auto [i, j] = *it;
        Tile tile(this, i, j);
        const auto& image = *tile;
        if (!image)
            throw std::range_error("Insufficient data");
        std::uint64_t x0 = i * tilexsize(), y0 = j * tileysize();
        std::uint64_t w = image->xsize(), h = image->ysize(), tileStride = image->ystep();
        // A tile must lie inside its cell of the grid, or it would write past the buffer.
        if (image->xstep() != step || w > std::min(tilexsize(), xsize() - x0) || h > std::min(tileysize(), rows - y0))
            throw std::range_error("Insufficient data");
        std::uint64_t rowBytes = w * step;
        // The copy advances by the full image's stride, not the tile's. With tiles of 4 by 4, a
        // step of 4 and a stride of 40, tile (1,1) starts at 4 * 4 + 4 * 40 = 176.
        unsigned char* destination = buffer + x0 * step + y0 * stride;
        auto provider = image->data();
        if (auto sequential = std::dynamic_pointer_cast<SequentialDataProvider>(provider)) {
            // The provider may have been read before, and the rows are expected from its first
            // byte.
            sequential->rewind();
            for (std::uint64_t r = 0; r < h; ++r, destination += stride) {
                std::uint64_t handled = sequential->read(destination, rowBytes);
                // Skips the tile's row padding to reach the next row. The count must come to
                // exactly one tile stride, so a short read, a short skip or a stride below the
                // row's own bytes is rejected.
                if (tileStride > rowBytes)
                    handled += sequential->advance(tileStride - rowBytes);
                if (handled != tileStride)
                    throw std::range_error("Insufficient data");
            }
        } else if (auto random = std::dynamic_pointer_cast<RandomAccessDataProvider>(provider)) {
            for (std::uint64_t r = 0; r < h; ++r, destination += stride)
                random->read(destination, r * tileStride, rowBytes);
        } else if (h != 0 && rowBytes != 0) {
            throw std::range_error("Insufficient data");
        }
        tile.unlock();
    }
    return result;
}

// The source must not be null, as its size is read here; adapt() filters that case. The grid
// counts are initialised before present_, which is sized from them.
TiledImageDataProviderAdapter::TiledImageDataProviderAdapter(std::shared_ptr<ImageDataProvider> source,
                                                             std::uint64_t tilexsize, std::uint64_t tileysize)
    : source_(std::move(source)), tilexsize_(tilexsize), tileysize_(tileysize),
      isize_(tileCount(source_->xsize(), tilexsize)), jsize_(tileCount(source_->ysize(), tileysize)),
      present_(isize_ * jsize_, true)
{
}

std::shared_ptr<TiledImageDataProvider>
TiledImageDataProviderAdapter::adapt(const std::shared_ptr<ImageDataProvider>& image, std::uint64_t tilexsize,
                                     std::uint64_t tileysize)
{
    if (!image)
        return nullptr;
    if (auto tiled = std::dynamic_pointer_cast<TiledImageDataProvider>(image))
        return tiled;
    return std::make_shared<TiledImageDataProviderAdapter>(image, tilexsize, tileysize);
}

void TiledImageDataProviderAdapter::setTileExists(std::uint64_t i, std::uint64_t j, bool present)
{
    checkTile(i, j);
    present_[i + j * isize_] = present;
}

bool TiledImageDataProviderAdapter::tileExists(std::uint64_t i, std::uint64_t j) const
{
    // The range tests come first because the flags are indexed without a check; a position off the
    // grid is simply absent.
    return i < isize_ && j < jsize_ && present_[i + j * isize_];
}

TiledImageDataProvider::TileImage TiledImageDataProviderAdapter::lockTile(std::uint64_t i, std::uint64_t j) const
{
    checkTile(i, j);
    std::uint64_t x0 = i * tilexsize_, y0 = j * tileysize_;
    // In an image 10 wide with tiles of 4, column 2 starts at 8 and is min(4, 10 - 8) = 2 wide.
    std::uint64_t w = std::min(tilexsize_, xsize() - x0), h = std::min(tileysize_, ysize() - y0);
    // The window holds a plain pointer to the source, so the tile must not be used after the
    // source image is gone.
    if (present_[i + j * isize_])
        return std::make_shared<SubImageDataProvider>(source_.get(), x0, y0, w, h);
    // An absent tile has rows packed without padding, so its ystep can differ from that of a
    // present tile, which keeps the source's stride.
    std::uint64_t step = xstep();
    return std::make_shared<MemoryImageDataProvider>(w, h, zsize(), step, step * w, bpc(), invert(),
                                                     std::make_shared<ConstantDataProvider>(step * w * h, 0));
}

} // namespace base
