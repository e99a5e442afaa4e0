#pragma once

#include "engine/base/images/ImageDataProvider.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace base {

// An image that is also a grid of tiles; absent tiles read as zero bytes.
class TiledImageDataProvider : public ImageDataProvider {
public:
    using Position = std::pair<std::uint64_t, std::uint64_t>;
    using TileImage = std::shared_ptr<ImageDataProvider>;

    // Runs along each row of tiles (i fastest), rows from top to bottom, over every position.
    class iterator {
    public:
        iterator(const TiledImageDataProvider* provider, std::uint64_t i, std::uint64_t j)
            : provider_(provider), i_(i), j_(j)
        {
        }
        iterator& operator++()
        {
            provider_->nextTile(*this);
            return *this;
        }
        Position operator*() const { return {i_, j_}; }
        bool operator!=(const iterator& other) const { return i_ != other.i_ || j_ != other.j_; }
        bool operator==(const iterator& other) const { return !(*this != other); }

    private:
        friend class TiledImageDataProvider;
        const TiledImageDataProvider* provider_;
        std::uint64_t i_, j_;
    };

    // Holds one tile locked for its lifetime.
    class Tile {
    public:
        Tile(const TiledImageDataProvider* provider, std::uint64_t i, std::uint64_t j)
            : provider_(provider), i_(i), j_(j), image_(provider->lockTile(i, j))
        {
        }
        // Unlocking may fail (a zip entry's CRC is checked then), so callers unlock explicitly to hear of it;
        // the destructor only unlocks a tile left locked by an exception and stays quiet.
        ~Tile()
        {
            if (!locked_)
                return;
            try {
                provider_->unlockTile(i_, j_, image_);
            } catch (...) {
                // Runs from a destructor, which must not throw; the tile stays locked in a provider that failed.
            }
        }
        void unlock()
        {
            locked_ = false;
            provider_->unlockTile(i_, j_, image_);
        }
        Tile(const Tile&) = delete;
        Tile& operator=(const Tile&) = delete;
        const TileImage& operator*() const { return image_; }
        const TileImage& operator->() const { return image_; }

    private:
        const TiledImageDataProvider* provider_;
        std::uint64_t i_, j_;
        TileImage image_;
        bool locked_ = true;
    };

    virtual std::uint64_t tilexsize() const = 0;
    virtual std::uint64_t tileysize() const = 0;
    virtual std::uint64_t isize() const = 0;
    virtual std::uint64_t jsize() const = 0;
    virtual iterator beginTiles() const { return iterator(this, 0, 0); }
    virtual iterator endTiles() const { return iterator(this, 0, jsize()); }
    virtual void nextTile(iterator& it) const;
    virtual bool tileExists(std::uint64_t i, std::uint64_t j) const = 0;
    virtual TileImage lockTile(const Position& position) const { return lockTile(position.first, position.second); }
    virtual TileImage lockTile(std::uint64_t i, std::uint64_t j) const = 0;
    virtual void unlockTile(const Position& position, const TileImage& tile) const
    {
        unlockTile(position.first, position.second, tile);
    }
    virtual void unlockTile(std::uint64_t i, std::uint64_t j, const TileImage& tile) const = 0;

    // The whole image assembled from its tiles, in memory.
    std::shared_ptr<AnyDataProvider> data() const override;

protected:
    // Throws std::out_of_range unless (i, j) is a tile of the grid.
    void checkTile(std::uint64_t i, std::uint64_t j) const;
};

// A tile grid over an ordinary image; every tile is present until marked absent.
class TiledImageDataProviderAdapter : public TiledImageDataProvider {
public:
    TiledImageDataProviderAdapter(std::shared_ptr<ImageDataProvider> source, std::uint64_t tilexsize,
                                  std::uint64_t tileysize);

    // Null for a null image; the image itself when it is already tiled (the tile size is then ignored).
    static std::shared_ptr<TiledImageDataProvider> adapt(const std::shared_ptr<ImageDataProvider>& image,
                                                         std::uint64_t tilexsize, std::uint64_t tileysize);

    void retain() const override { source_->retain(); }
    std::uint64_t xsize() const override { return source_->xsize(); }
    std::uint64_t ysize() const override { return source_->ysize(); }
    std::uint64_t zsize() const override { return source_->zsize(); }
    std::uint64_t xstep() const override { return source_->xstep(); }
    std::uint64_t ystep() const override { return source_->ystep(); }
    std::uint64_t bpc() const override { return source_->bpc(); }
    bool invert() const override { return source_->invert(); }
    std::shared_ptr<AnyDataProvider> data() const override { return source_->data(); }

    std::uint64_t tilexsize() const override { return tilexsize_; }
    std::uint64_t tileysize() const override { return tileysize_; }
    std::uint64_t isize() const override { return isize_; }
    std::uint64_t jsize() const override { return jsize_; }
    void setTileExists(std::uint64_t i, std::uint64_t j, bool present);
    bool tileExists(std::uint64_t i, std::uint64_t j) const override;
    using TiledImageDataProvider::lockTile;
    using TiledImageDataProvider::unlockTile;
    TileImage lockTile(std::uint64_t i, std::uint64_t j) const override;
    void unlockTile(std::uint64_t, std::uint64_t, const TileImage&) const override {}

private:
    std::shared_ptr<ImageDataProvider> source_;
    std::uint64_t tilexsize_, tileysize_, isize_, jsize_;
    std::vector<bool> present_;
};

} // namespace base
