/*
 * Stores the images of successive layer states, where a sparse state keeps only the tiles that
 * differ from the state before it. A write claims a state, cuts large images into tiles, marks
 * unchanged ones as absent and saves the rest, at once or as jobs on the write queue. Reading
 * walks back from the requested state through earlier defined ones until every tile has a source.
 * Since later states lean on earlier tiles, dropping a state merges it into the next defined one
 * on a second queue. Diffing needs the earlier states complete, so a write first waits for the
 * write queue to empty.
 */
#include "engine/view/TiledLayerStates.h"

#include "engine/base/Fault.h"
#include "engine/base/jobs/Job.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <stdexcept>

namespace view::impl {

namespace {

// The cache store of the state cache is a plain map; writes on the main thread and on the render worker
// may meet there.
std::mutex& cache_mutex()
{
    static std::mutex mutex;
    return mutex;
}

void push(base::AsynchronousJobQueue& queue, const std::shared_ptr<base::Job>& job)
{
    queue.acquire();
    queue.push(job);
    queue.release();
}

// Engine faults carry their text in an error object, not in what().
std::string describe(const std::exception& exception)
{
    auto error = base::NSErrorWithException(exception);
    return error ? error->localizedDescription() : exception.what();
}

std::string tiledName(const std::string& name)
{
    return name + "." + base::ImageDataProvider::tiled_image_extension();
}

// Rounds up so that a partial last tile counts: size 600 with tile 256 gives 855 / 256 = 3, and
// size 512 gives 2. Size 0 gives 0; the tile size must not be 0.
std::uint64_t tilesAcross(std::uint64_t size, std::uint64_t tile)
{
    return (size + tile - 1) / tile;
}

// Writes one image into its state on the worker. It holds its own LayerStates object, name and
// shared pointers, so nothing it uses is a reference to an argument of the call that queued it.
class Save : public base::Job {
public:
    Save(const LayerStates& states, LayerStates::StatePtr state, std::uint64_t index, std::string name,
         std::shared_ptr<base::ImageDataProvider> image, bool diff)
        : states_(states), state_(std::move(state)), index_(index), name_(std::move(name)), image_(std::move(image)),
          diff_(diff)
    {
    }

    static void perform(const LayerStates& states, std::uint64_t index, const std::string& name,
                        const std::shared_ptr<base::ImageDataProvider>& image, bool diff)
    {
        // The overload with tile sizes compares the image with the previous defined state before
        // storing. The other stores it as it comes, because put() has already marked the equal
        // tiles or because no diff is wanted.
        if (diff)
            TiledStateStoreImage::save(states, name, index, image, TiledLayerStates::kTileSize,
                                       TiledLayerStates::kTileSize);
        else
            TiledStateStoreImage::save(states, name, index, image);
    }

    void run() override
    {
        try {
            perform(states_, index_, name_, image_, diff_);
        } catch (const std::exception& exception) {
            // Its file is missing, so the state must not become defined.
            ns::logError(std::string("Layer state ") + std::to_string(index_) + " not saved: " + describe(exception));
            if (state_)
                state_->setFailed();
        }
    }

private:
    LayerStates states_;
    LayerStates::StatePtr state_;
    std::uint64_t index_;
    std::string name_;
    std::shared_ptr<base::ImageDataProvider> image_;
    bool diff_;
};

class SetDefined : public base::Job {
public:
    explicit SetDefined(LayerStates::StatePtr state) : state_(std::move(state)) {}
    void run() override { state_->finishDefining(); }

private:
    LayerStates::StatePtr state_;
};

// Collects state file names without the tiled extension.
class SuffixKeyVisitor : public base::KeyValueStore::KeyVisitor {
public:
    explicit SuffixKeyVisitor(std::set<std::string>* names) : names_(names) {}
    bool operator()(const std::string& key) const override
    {
        const std::string suffix = "." + base::ImageDataProvider::tiled_image_extension();
        // The test is strict, so a key made of the suffix alone stays whole instead of becoming an
        // empty name. An image that is whole in one state and tiled in the other yields the same
        // name twice, which the set keeps once.
        if (key.size() > suffix.size() && key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0)
            names_->insert(key.substr(0, key.size() - suffix.size()));
        else
            names_->insert(key);
        return true;
    }

private:
    std::set<std::string>* names_;
};

// Merges a dropped state and its successor into a third state, leaving both sources as they are.
// Success and failure both set the promise, so a caller waiting on the future gets an answer
// either way.
class DropJob : public base::Job {
public:
    DropJob(LayerStates::StatePtr merged, LayerStates::StatePtr dropped, LayerStates::StatePtr next,
            std::uint64_t droppedIndex, std::uint64_t nextIndex)
        : merged_(std::move(merged)), dropped_(std::move(dropped)), next_(std::move(next)), droppedIndex_(droppedIndex),
          nextIndex_(nextIndex)
    {
    }

    base::Future<LayerStates::Drop> future() const { return promise_.future(); }

    static void perform(LayerStates::State& dropped, LayerStates::State& next, LayerStates::State& merged)
    {
        std::set<std::string> names;
        SuffixKeyVisitor visitor(&names);
        dropped.keys(visitor);
        next.keys(visitor);
        for (const std::string& name : names) {
            // The successor goes first because its content is newer. If the dropped state has
            // tiles 0 and 1 and the successor only tile 1, tile 0 has to come from the dropped
            // state and tile 1 from the successor.
            auto result = TiledStateStoreImage::combine(TiledStateStoreImage::create(next, name),
                                                        TiledStateStoreImage::create(dropped, name));
            if (result)
                TiledStateStoreImage::save(merged, name, result);
        }
        // Reached only once every name has been combined and saved; an exception on the way leaves
        // the merged state without this mark.
        merged.setDefined();
    }

    void run() override
    {
        try {
            perform(*dropped_, *next_, *merged_);
            promise_.setData(LayerStates::Drop(merged_, droppedIndex_, nextIndex_));
        } catch (const std::exception& exception) {
            // A partial merge in place of the next state would lose history: keep both states as they are.
            ns::logError(std::string("Layer state ") + std::to_string(droppedIndex_) +
                         " not merged: " + describe(exception));
            promise_.setData(LayerStates::Drop::unchanged());
        } catch (...) {
            ns::logError("Layer state " + std::to_string(droppedIndex_) + " not merged");
            promise_.setData(LayerStates::Drop::unchanged());
        }
    }

private:
    base::Promise<LayerStates::Drop> promise_;
    LayerStates::StatePtr merged_, dropped_, next_;
    std::uint64_t droppedIndex_, nextIndex_;
};

} // namespace

// Allocated once and never deleted, so no destructor runs for it at process exit. Merges have a
// queue apart from the writes, so waiting for the write queue to empty does not wait for them.
base::AsynchronousJobQueue& drop_queue()
{
    static auto* queue = new base::AsynchronousJobQueue;
    return *queue;
}

base::AsynchronousJobQueue& write_queue()
{
    static auto* queue = new base::AsynchronousJobQueue;
    return *queue;
}

// Maps a state to the full images written for it. getCacheImage() and putCacheImage() both hold
// cache_mutex() while they use it.
LayerStates::StateCache& state_cache()
{
    static LayerStates::StateCache cache;
    return cache;
}

// Equal image size and equal tile size give the same grid, so a tile position of one image can be
// used on the other. Depth and bits per component must match too, or the tiles could not stand in
// for each other.
bool equal_size(const base::TiledImageDataProvider& a, const base::TiledImageDataProvider& b)
{
    return a.xsize() == b.xsize() && a.ysize() == b.ysize() && a.zsize() == b.zsize() && a.bpc() == b.bpc() &&
           a.tilexsize() == b.tilexsize() && a.tileysize() == b.tileysize();
}

void TiledLayerStates::Store::put(const std::string& key, const std::shared_ptr<base::ImageDataProvider>& image)
{
    states_.put(index_, key, image, asynchronous_);
}

// During a write the store's own state is still defining and is skipped by the lookup, so this
// returns the image of an earlier state even after a put() of the same name. During a read the
// state is defined and its own images come first.
std::shared_ptr<base::ImageDataProvider> TiledLayerStates::Store::get(const std::string& key) const
{
    return TiledStateStoreImage::create(states_.states_, key, index_);
}

// Claims the state, lets the writer fill it through a Store, then finishes it. The exchange
// succeeds only from undefined, so a state that is missing, already defined or being written by
// another call gives std::logic_error.
void TiledLayerStates::write(std::uint64_t index, Writer& writer, bool asynchronous)
{
    LayerStates::StatePtr state = states_.get(index);
    if (!state || !state->exchange(LayerStates::State::Undefined, LayerStates::State::Defining))
        throw std::logic_error("TiledLayerStates::write no state or state defined");
    try {
        // Every earlier state must be complete before this one diffs against it.
        static_cast<volatile base::AsynchronousJobQueue&>(write_queue()).wait_empty();
        Store store(*this, index, asynchronous);
        writer(store);
    } catch (...) {
        // Left defining, no later write and no read could ever take it.
        state->exchange(LayerStates::State::Defining, LayerStates::State::Undefined);
        throw;
    }
    // Save jobs of this state may still be waiting, so finishing it here would expose it too
    // early. The finishing step goes into the same queue behind them.
    if (asynchronous)
        push(write_queue(), std::make_shared<SetDefined>(state));
    else
        state->finishDefining();
}

void TiledLayerStates::read(std::uint64_t index, const Reader& reader)
{
    LayerStates::StatePtr state = states_.get(index);
    if (!state || !state->defined())
        throw std::logic_error("TiledLayerStates::read no state or state defined");
    Store store(*this, index, false);
    reader(store);
}

// Merges the state into the next defined one and reports the outcome through the future. With
// states 3, 5 (undefined) and 8 (defined), dropping 3 skips 5 and merges 3 with 8, giving a Drop
// with indices 3 and 8. An unknown index gives a default-constructed future.
base::Future<LayerStates::Drop> TiledLayerStates::drop(std::uint64_t index, std::shared_ptr<base::KeyValueStore> store)
{
    LayerStates::StatePtr state = states_.get(index);
    if (!state)
        return {};
    auto next = states_.upper_bound(index);
    while (next != states_.end() && next->second && !next->second->defined()) {
        // A successor still being written may have diffed against this state: it must be complete, and merged
        // into, before this state's tiles can go.
        if (next->second->status() == LayerStates::State::Defining) {
            static_cast<volatile base::AsynchronousJobQueue&>(write_queue()).wait_empty();
            // Checked again after the wait, because the write may have ended in failure; the
            // search then goes on to the following state.
            if (next->second->defined())
                break;
        }
        ++next;
    }
    if (next != states_.end() && next->second) {
        auto merged = std::make_shared<LayerStates::State>(std::move(store), false, false);
        auto job = std::make_shared<DropJob>(merged, state, next->second, index, next->first);
        auto future = job->future();
        push(drop_queue(), job);
        return future;
    }
    base::Promise<LayerStates::Drop> promise;
    // With no later state to merge into, the result names just the dropped index and the future is
    // ready at once.
    promise.setData(LayerStates::Drop(index));
    return promise.future();
}

void TiledLayerStates::put(std::uint64_t index, const std::string& name,
                           const std::shared_ptr<base::ImageDataProvider>& image, bool asynchronous)
{
    LayerStates::StatePtr state = states_.get(index);
    if (!state)
        throw std::logic_error("TiledLayerStates::put no state");
    // One side within the tile size is enough to store the image whole, however long the other is.
    // Such an image is neither diffed nor cached.
    if (image->xsize() <= kTileSize || image->ysize() <= kTileSize) {
        saveImage(index, name, image, false, asynchronous);
        return;
    }
    auto tiles = std::make_shared<base::TiledImageDataProviderAdapter>(image, kTileSize, kTileSize);
    bool diff = false;
    // With a cached copy of the previous defined state the equal tiles are marked absent right
    // here, and diff stays false. Without one, diff becomes true and the save itself compares
    // against the stored images. A state that is not sparse skips both and keeps all its tiles.
    if (state->sparse()) {
        auto cached = getCacheImage(index, name);
        if (cached)
            TiledStateStoreImage::sparsify(*cached, *tiles);
        diff = !cached;
    }
    // The full image is cached, not the thinned tiles, because the next state's comparison needs
    // every tile.
    putCacheImage(index, name, image);
    saveImage(index, name, tiles, diff, asynchronous);
}

void TiledLayerStates::saveImage(std::uint64_t index, const std::string& name,
                                 const std::shared_ptr<base::ImageDataProvider>& image, bool diff, bool asynchronous)
{
    // A synchronous failure throws through the writer into write(), which makes the state
    // undefined again. A queued one is caught in Save::run(), which logs it and marks the state
    // failed.
    if (!asynchronous) {
        Save::perform(states_, index, name, image, diff);
        return;
    }
    // The worker reads the pixels later; they must not depend on the caller's buffer by then.
    image->retain();
    push(write_queue(), std::make_shared<Save>(states_, states_.get(index), index, name, image, diff));
}

std::shared_ptr<base::TiledImageDataProvider> TiledLayerStates::getCacheImage(std::uint64_t index,
                                                                              const std::string& name)
{
    // State 0 has no predecessor, and index - 1 would wrap around to the largest unsigned value.
    if (index == 0)
        return nullptr;
    auto [previousIndex, previous] = states_.find_last_defined(index - 1);
    if (!previous)
        return nullptr;
    std::lock_guard<std::mutex> lock(cache_mutex());
    auto cache = state_cache().get(previous);
    if (!cache)
        return nullptr;
    auto image = cache->get(name);
    if (!image)
        return nullptr;
    return base::TiledImageDataProviderAdapter::adapt(image, kTileSize, kTileSize);
}

void TiledLayerStates::putCacheImage(std::uint64_t index, const std::string& name,
                                     const std::shared_ptr<base::ImageDataProvider>& image)
{
    LayerStates::StatePtr state = states_.get(index);
    if (!state)
        return;
    std::lock_guard<std::mutex> lock(cache_mutex());
    // The cache store retains the image, so the next diff sees it as it was written.
    state_cache().put(state)->put(name, image);
}

TiledStateStoreImage::TiledStateStoreImage(const LayerStates& states, std::string name,
                                           std::shared_ptr<base::TiledImageDataProvider> top, std::uint64_t topIndex)
    : states_(states), name_(std::move(name)), top_(std::move(top)), topIndex_(topIndex)
{
}

// Searches backwards for the newest defined state that holds the name, and sets `index` to the one
// found. With defined states 2 and 4 and state 6 still defining, index 6 tries 4 first and ends
// with 2 if only that has the image. When nothing is found, `index` is left alone and the result
// is null.
std::shared_ptr<base::ImageDataProvider> TiledStateStoreImage::find(const LayerStates& states, const std::string& name,
                                                                    std::uint64_t& index)
{
    for (auto it = states.upper_bound(index); it != states.begin();) {
        --it;
        const auto& state = it->second;
        if (!state || !state->defined())
            continue;
        auto image = state->get(name);
        if (!image)
            image = state->get(tiledName(name));
        if (image) {
            index = it->first;
            return image;
        }
    }
    return nullptr;
}

// A whole image needs nothing from older states and is returned directly. A tiled one may have
// gaps, so it is wrapped together with the index where it was found, from which the wrapper
// searches further back.
std::shared_ptr<base::ImageDataProvider> TiledStateStoreImage::create(const LayerStates& states,
                                                                      const std::string& name, std::uint64_t index)
{
    auto image = find(states, name, index);
    auto tiled = std::dynamic_pointer_cast<base::TiledImageDataProvider>(image);
    if (!tiled)
        return image;
    return std::make_shared<TiledStateStoreImage>(states, name, tiled, index);
}

// Gives only the tiles stored in the one state found, whereas createTiled() goes through create()
// and can also supply tiles from older states. buildIndex() needs the former to see which state
// owns a tile; save() needs the latter to compare complete images.
std::shared_ptr<base::TiledImageDataProvider>
TiledStateStoreImage::findTiled(const LayerStates& states, const std::string& name, std::uint64_t& index,
                                std::uint64_t tilexsize, std::uint64_t tileysize)
{
    return base::TiledImageDataProviderAdapter::adapt(find(states, name, index), tilexsize, tileysize);
}

std::shared_ptr<base::TiledImageDataProvider>
TiledStateStoreImage::createTiled(const LayerStates& states, const std::string& name, std::uint64_t index,
                                  std::uint64_t tilexsize, std::uint64_t tileysize)
{
    return base::TiledImageDataProviderAdapter::adapt(create(states, name, index), tilexsize, tileysize);
}

// Looks in a single store, so a tiled result may lack tiles that an older state holds. Null when
// neither key exists.
std::shared_ptr<base::ImageDataProvider> TiledStateStoreImage::create(const base::KeyValueStore& store,
                                                                      const std::string& name)
{
    auto image = store.get(name);
    return image ? image : store.get(tiledName(name));
}

void TiledStateStoreImage::save(const LayerStates& states, const std::string& name, std::uint64_t index,
                                const std::shared_ptr<base::ImageDataProvider>& image, std::uint64_t tilexsize,
                                std::uint64_t tileysize)
{
    // An image that fits in one tile gains nothing from tiling: 200 by 100 with tiles of 256 gives
    // 1 * 1, and it is stored whole without a diff.
    if (tilesAcross(image->ysize(), tileysize) * tilesAcross(image->xsize(), tilexsize) <= 1) {
        save(states, name, index, image);
        return;
    }
    std::shared_ptr<base::TiledImageDataProvider> previous;
    // The state being written is still defining, so this finds the newest defined one before it.
    if (index != 0)
        previous = createTiled(states, name, index, tilexsize, tileysize);
    // An adapter made by the write has every tile still present; anything else gets one of its own.
    auto tiles = std::dynamic_pointer_cast<base::TiledImageDataProviderAdapter>(image);
    if (!tiles || tiles->tilexsize() != tilexsize || tiles->tileysize() != tileysize)
        tiles = std::make_shared<base::TiledImageDataProviderAdapter>(image, tilexsize, tileysize);
    // Without an earlier image of this name there is nothing to fall back on, so every tile stays
    // present.
    if (previous)
        sparsify(*previous, *tiles);
    save(states, name, index, tiles);
}

void TiledStateStoreImage::save(const LayerStates& states, const std::string& name, std::uint64_t index,
                                const std::shared_ptr<base::ImageDataProvider>& image)
{
    LayerStates::StatePtr state = states.get(index);
    if (!state)
        throw std::logic_error("TiledStateStoreImage::save no state");
    save(*state, name, image);
}

void TiledStateStoreImage::save(base::KeyValueStore& store, const std::string& name,
                                const std::shared_ptr<base::ImageDataProvider>& image)
{
    // The key follows the image's type, and the lookups try the plain name before the tiled one.
    if (std::dynamic_pointer_cast<base::TiledImageDataProvider>(image))
        store.put(tiledName(name), image);
    else
        store.put(name, image);
}

// Marks as absent each tile of `tiles` whose content equals the same tile of `previous`. Readers
// later take those from an older state, so `previous` must be what they will find there. Images of
// different geometry throw a Fault before any tile is marked.
void TiledStateStoreImage::sparsify(const base::TiledImageDataProvider& previous,
                                    base::TiledImageDataProviderAdapter& tiles)
{
    if (!equal_size(previous, tiles))
        throw base::Fault(BaseFault::BadImageFile);
    for (auto it = previous.beginTiles(), end = previous.endTiles(); it != end; ++it) {
        auto [i, j] = *it;
        Tile before(&previous, i, j);
        Tile now(&tiles, i, j);
        bool same = base::equal(*before, *now);
        // Both tiles are released before the iterator moves on, because the next lockTile() of a
        // TiledStateStoreImage may switch to the image of another state.
        now.unlock();
        before.unlock();
        if (same)
            tiles.setTileExists(i, j, false);
    }
}

// Lays `first`, the newer image, over `second`. If one is missing, the other is the result, so
// both missing gives null.
std::shared_ptr<base::ImageDataProvider>
TiledStateStoreImage::combine(const std::shared_ptr<base::ImageDataProvider>& first,
                              const std::shared_ptr<base::ImageDataProvider>& second)
{
    if (!first)
        return second;
    if (!second)
        return first;
    auto tiledFirst = std::dynamic_pointer_cast<base::TiledImageDataProvider>(first);
    // A whole image covers everything.
    if (!tiledFirst)
        return first;
    // The older image may be whole or cut differently, so it is brought to the newer one's grid
    // before the two are compared.
    auto tiledSecond =
        base::TiledImageDataProviderAdapter::adapt(second, tiledFirst->tilexsize(), tiledFirst->tileysize());
    if (!equal_size(*tiledFirst, *tiledSecond))
        throw std::logic_error("TiledStateStoreImage::combine sizes don't match");
    return std::make_shared<CombinedTiledImageDataProvider>(tiledFirst, tiledSecond);
}

// Finds for each tile the newest state that stores it, going back from the top image. On a grid of
// 2 by 2, if state 5 stores tiles 0 and 3 and state 2 holds the whole image, the index becomes 5,
// 2, 2, 5. It is built on first use and kept; a Fault leaves it empty, so the next call starts
// over.
void TiledStateStoreImage::buildIndex() const
{
    if (!tileStates_.empty())
        return;
    const std::uint64_t columns = isize(), count = columns * jsize();
    std::vector<std::uint64_t> positions(count, kUnset);
    std::uint64_t unset = count;
    std::shared_ptr<base::TiledImageDataProvider> current = top_;
    std::uint64_t currentIndex = topIndex_;
    for (;;) {
        for (std::uint64_t p = 0; p < count; ++p) {
            if (positions[p] == kUnset && current->tileExists(p % columns, p / columns)) {
                positions[p] = currentIndex;
                --unset;
            }
        }
        if (unset == 0)
            break;
        // Tiles are still missing but no older state is left, so the image cannot be completed.
        if (currentIndex == 0)
            throw base::Fault(BaseFault::BadImageFile);
        // Steps below the state just examined; findTiled() then lowers the index further to the
        // state it really found. The index thus falls on every round and the loop ends.
        currentIndex -= 1;
        current = findTiled(states_, name_, currentIndex, tilexsize(), tileysize());
        if (!current || !equal_size(*top_, *current))
            throw base::Fault(BaseFault::BadImageFile);
    }
    tileStates_ = std::move(positions);
}

// Scans the whole index, with kUnset standing both for "no lower bound" and for "nothing found
// yet". Gives the end iterator when no state lies above `after`.
base::TiledImageDataProvider::iterator TiledStateStoreImage::firstWith(std::uint64_t after) const
{
    // The first position of the smallest state index above `after` (or of the smallest when `after` is unset).
    std::uint64_t best = kUnset, position = 0;
    for (std::uint64_t p = 0; p < tileStates_.size(); ++p) {
        std::uint64_t s = tileStates_[p];
        if ((after == kUnset || s > after) && (best == kUnset || s < best)) {
            best = s;
            position = p;
        }
    }
    if (best == kUnset)
        return endTiles();
    return iterator(this, position % isize(), position / isize());
}

base::TiledImageDataProvider::iterator TiledStateStoreImage::beginTiles() const
{
    buildIndex();
    return firstWith(kUnset);
}

// Visits tiles grouped by owning state, oldest state first, and by position within a state. For
// the index 5, 2, 2, 5 the order is 1, 2, 0, 3. This way lockTile() looks up each state's image
// once per pass instead of switching back and forth.
void TiledStateStoreImage::nextTile(iterator& it) const
{
    auto [i, j] = *it;
    if (j >= jsize())
        return;
    buildIndex();
    const std::uint64_t columns = isize(), current = i + columns * j, state = tileStates_[current];
    // Only later positions need a look, since firstWith() started at the state's first one.
    for (std::uint64_t p = current + 1; p < tileStates_.size(); ++p) {
        if (tileStates_[p] == state) {
            it = iterator(this, p % columns, p / columns);
            return;
        }
    }
    it = firstWith(state);
}

base::TiledImageDataProvider::TileImage TiledStateStoreImage::lockTile(std::uint64_t i, std::uint64_t j) const
{
    checkTile(i, j);
    buildIndex();
    std::uint64_t state = tileStates_[i + isize() * j];
    // The image of the last used state is kept, so further tiles of the same state need no new
    // lookup. A failed lookup leaves it null, which forces another try next time.
    if (state != lockedIndex_ || !locked_) {
        std::uint64_t found = state;
        locked_ = findTiled(states_, name_, found, tilexsize(), tileysize());
        if (!locked_)
            throw base::Fault(BaseFault::BadImageFile);
        lockedIndex_ = found;
    }
    return locked_->lockTile(i, j);
}

// Passes the tile to the image currently held, which must be the one that locked it. A tile
// therefore has to be unlocked before a tile of another state is locked on the same object.
void TiledStateStoreImage::unlockTile(std::uint64_t i, std::uint64_t j, const TileImage& tile) const
{
    if (locked_)
        locked_->unlockTile(i, j, tile);
}

} // namespace view::impl
