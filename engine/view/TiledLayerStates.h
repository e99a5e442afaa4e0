#pragma once

#include "engine/base/jobs/JobQueue.h"
#include "engine/base/jobs/Promise.h"
#include "engine/base/images/TiledImageDataProvider.h"
#include "engine/view/LayerStates.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace view::impl {

// Shared by every layer; its one worker runs the saves and the closing of states in push order.
base::AsynchronousJobQueue& write_queue();
// Its one worker merges thinned states into their successors.
base::AsynchronousJobQueue& drop_queue();
// The one state, process-wide, whose full images are held in memory.
LayerStates::StateCache& state_cache();
bool equal_size(const base::TiledImageDataProvider& a, const base::TiledImageDataProvider& b);

// Writes, reads and merges the states of one layer-state map. Large images are kept in 128-by-128 tiles,
// and a sparse state keeps only the tiles that differ from the previous defined state.
class TiledLayerStates {
public:
    static constexpr std::uint64_t kTileSize = 128;

    class Writer {
    public:
        virtual ~Writer() = default;
        virtual void operator()(base::KeyValueStore& store) = 0;
    };

    class Reader {
    public:
        virtual ~Reader() = default;
        virtual void operator()(const base::KeyValueStore& store) const = 0;
    };

    // What a writer or reader sees of one state: `put` stores through the tiled write, `get` reassembles.
    class Store : public base::KeyValueStore {
    public:
        Store(TiledLayerStates& states, std::uint64_t index, bool asynchronous)
            : states_(states), index_(index), asynchronous_(asynchronous)
        {
        }
        void keys(const KeyVisitor&) const override {}
        bool erase(const std::string&) override { return false; }
        void put(const std::string& key, const std::shared_ptr<base::ImageDataProvider>& image) override;
        std::shared_ptr<base::ImageDataProvider> get(const std::string& key) const override;

    private:
        TiledLayerStates& states_;
        std::uint64_t index_;
        bool asynchronous_;
    };

    explicit TiledLayerStates(LayerStates& states) : states_(states) {}

    // Defines the undefined state at the index with what the writer puts. A writer that throws leaves the
    // state undefined again; so does a failed asynchronous save, once the write queue reaches it.
    void write(std::uint64_t index, Writer& writer, bool asynchronous);
    void read(std::uint64_t index, const Reader& reader);
    // Merges the state into the next defined one, writing the merge into `store`. An empty future when
    // there is no state at the index.
    base::Future<LayerStates::Drop> drop(std::uint64_t index, std::shared_ptr<base::KeyValueStore> store);

    void put(std::uint64_t index, const std::string& name, const std::shared_ptr<base::ImageDataProvider>& image,
             bool asynchronous);
    void saveImage(std::uint64_t index, const std::string& name, const std::shared_ptr<base::ImageDataProvider>& image,
                   bool diff, bool asynchronous);
    std::shared_ptr<base::TiledImageDataProvider> getCacheImage(std::uint64_t index, const std::string& name);
    void putCacheImage(std::uint64_t index, const std::string& name,
                       const std::shared_ptr<base::ImageDataProvider>& image);

    const LayerStates& states() const { return states_; }

private:
    LayerStates& states_;
};

// The image stored under one name at one state, each tile read from the newest state that holds it.
class TiledStateStoreImage : public base::TiledImageDataProvider {
public:
    TiledStateStoreImage(const LayerStates& states, std::string name, std::shared_ptr<base::TiledImageDataProvider> top,
                         std::uint64_t topIndex);

    static std::shared_ptr<base::ImageDataProvider> find(const LayerStates& states, const std::string& name,
                                                         std::uint64_t& index);
    static std::shared_ptr<base::ImageDataProvider> create(const LayerStates& states, const std::string& name,
                                                           std::uint64_t index);
    static std::shared_ptr<base::TiledImageDataProvider> findTiled(const LayerStates& states, const std::string& name,
                                                                   std::uint64_t& index, std::uint64_t tilexsize,
                                                                   std::uint64_t tileysize);
    static std::shared_ptr<base::TiledImageDataProvider> createTiled(const LayerStates& states, const std::string& name,
                                                                     std::uint64_t index, std::uint64_t tilexsize,
                                                                     std::uint64_t tileysize);
    static std::shared_ptr<base::ImageDataProvider> create(const base::KeyValueStore& store, const std::string& name);
    static void save(const LayerStates& states, const std::string& name, std::uint64_t index,
                     const std::shared_ptr<base::ImageDataProvider>& image, std::uint64_t tilexsize,
                     std::uint64_t tileysize);
    static void save(const LayerStates& states, const std::string& name, std::uint64_t index,
                     const std::shared_ptr<base::ImageDataProvider>& image);
    static void save(base::KeyValueStore& store, const std::string& name,
                     const std::shared_ptr<base::ImageDataProvider>& image);
    static void sparsify(const base::TiledImageDataProvider& previous, base::TiledImageDataProviderAdapter& tiles);
    static std::shared_ptr<base::ImageDataProvider> combine(const std::shared_ptr<base::ImageDataProvider>& first,
                                                            const std::shared_ptr<base::ImageDataProvider>& second);

    std::uint64_t xsize() const override { return top_->xsize(); }
    std::uint64_t ysize() const override { return top_->ysize(); }
    std::uint64_t zsize() const override { return top_->zsize(); }
    std::uint64_t xstep() const override { return top_->xstep(); }
    std::uint64_t ystep() const override { return top_->ystep(); }
    std::uint64_t bpc() const override { return top_->bpc(); }
    bool invert() const override { return top_->invert(); }
    std::uint64_t tilexsize() const override { return top_->tilexsize(); }
    std::uint64_t tileysize() const override { return top_->tileysize(); }
    std::uint64_t isize() const override { return top_->isize(); }
    std::uint64_t jsize() const override { return top_->jsize(); }
    // Tiles come grouped by the state that holds them, oldest state first, so each state's archive is
    // opened once per pass.
    iterator beginTiles() const override;
    void nextTile(iterator& it) const override;
    bool tileExists(std::uint64_t, std::uint64_t) const override { return true; }
    using TiledImageDataProvider::lockTile;
    using TiledImageDataProvider::unlockTile;
    TileImage lockTile(std::uint64_t i, std::uint64_t j) const override;
    void unlockTile(std::uint64_t i, std::uint64_t j, const TileImage& tile) const override;

private:
    static constexpr std::uint64_t kUnset = ~std::uint64_t(0);
    void buildIndex() const;
    iterator firstWith(std::uint64_t after) const;

    // A copy: the map may change after this image was handed out.
    LayerStates states_;
    std::string name_;
    std::shared_ptr<base::TiledImageDataProvider> top_;
    std::uint64_t topIndex_;
    mutable std::vector<std::uint64_t> tileStates_;
    mutable std::shared_ptr<base::TiledImageDataProvider> locked_;
    mutable std::uint64_t lockedIndex_ = kUnset;
};

// One tiled image over another: a tile comes from the first when it has it, else from the second.
class CombinedTiledImageDataProvider : public base::TiledImageDataProvider {
public:
    CombinedTiledImageDataProvider(std::shared_ptr<base::TiledImageDataProvider> first,
                                   std::shared_ptr<base::TiledImageDataProvider> second)
        : first_(std::move(first)), second_(std::move(second))
    {
    }

    void retain() const override
    {
        first_->retain();
        second_->retain();
    }
    std::uint64_t xsize() const override { return first_->xsize(); }
    std::uint64_t ysize() const override { return first_->ysize(); }
    std::uint64_t zsize() const override { return first_->zsize(); }
    std::uint64_t xstep() const override { return first_->xstep(); }
    std::uint64_t ystep() const override { return first_->ystep(); }
    std::uint64_t bpc() const override { return first_->bpc(); }
    bool invert() const override { return first_->invert(); }
    std::uint64_t tilexsize() const override { return first_->tilexsize(); }
    std::uint64_t tileysize() const override { return first_->tileysize(); }
    std::uint64_t isize() const override { return first_->isize(); }
    std::uint64_t jsize() const override { return first_->jsize(); }
    bool tileExists(std::uint64_t i, std::uint64_t j) const override
    {
        return first_->tileExists(i, j) || second_->tileExists(i, j);
    }
    using TiledImageDataProvider::lockTile;
    using TiledImageDataProvider::unlockTile;
    TileImage lockTile(std::uint64_t i, std::uint64_t j) const override
    {
        return first_->tileExists(i, j) ? first_->lockTile(i, j) : second_->lockTile(i, j);
    }
    void unlockTile(std::uint64_t i, std::uint64_t j, const TileImage& tile) const override
    {
        if (first_->tileExists(i, j))
            first_->unlockTile(i, j, tile);
        else
            second_->unlockTile(i, j, tile);
    }

private:
    std::shared_ptr<base::TiledImageDataProvider> first_;
    std::shared_ptr<base::TiledImageDataProvider> second_;
};

} // namespace view::impl
