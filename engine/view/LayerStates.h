#pragma once

#include "engine/base/stores/KeyValueStore.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace view {

// A raster layer's pixel states by history position. Copies share one map until either changes it.
class LayerStates {
public:
    // One pixel state; its images live in `store`. The status is shared with the write worker, so it is
    // read and set under a lock of its own.
    class State : public base::KeyValueStore {
    public:
        enum Status : std::int32_t { Undefined = 0, Defining = 1, Defined = 2 };

        State(std::shared_ptr<base::KeyValueStore> store, bool defined, bool sparse)
            : store_(std::move(store)), status_(defined ? Defined : Undefined), sparse_(sparse)
        {
        }

        void keys(const KeyVisitor& visitor) const override { store_->keys(visitor); }
        bool erase(const std::string& key) override { return store_->erase(key); }
        void put(const std::string& key, const std::shared_ptr<base::ImageDataProvider>& image) override
        {
            store_->put(key, image);
        }
        std::shared_ptr<base::ImageDataProvider> get(const std::string& key) const override { return store_->get(key); }

        const std::shared_ptr<base::KeyValueStore>& store() const { return store_; }
        const std::shared_ptr<base::KeyValueStore>& mutableStore() { return store_; }

        Status status() const;
        bool defined() const { return status() == Defined; }
        bool undefined() const { return status() == Undefined; }
        void setDefining() { setStatus(Defining); }
        void setDefined() { setStatus(Defined); }
        void setUndefined() { setStatus(Undefined); }
        // Sets `to` only when the status is `from`; true when it did.
        bool exchange(Status from, Status to);
        bool sparse() const { return sparse_; }
        // A save of this state failed on the write worker: its closing `finishDefining` puts it back to
        // undefined instead of defined, so no reader trusts a state whose files are missing.
        void setFailed();
        // Defining becomes defined, or undefined after a failed save; any other status stays.
        void finishDefining();

        // Made on demand; empty when `make` is false and none was made.
        std::shared_ptr<base::MemoryKeyValueStore> getCache(bool make);
        void releaseCache();

    private:
        void setStatus(Status status);

        std::shared_ptr<base::KeyValueStore> store_;
        std::shared_ptr<base::MemoryKeyValueStore> cache_;
        Status status_;
        bool failed_ = false;
        bool sparse_;
        mutable std::mutex mutex_;
    };

    using StatePtr = std::shared_ptr<State>;
    using Map = std::map<std::uint64_t, StatePtr>;
    using const_iterator = Map::const_iterator;

    // The one slot, process-wide, of full images kept in memory for the next write's diff.
    class StateCache {
    public:
        std::shared_ptr<base::MemoryKeyValueStore> put(const StatePtr& state);
        std::shared_ptr<base::MemoryKeyValueStore> get(const StatePtr& state) const;

    private:
        std::weak_ptr<State> state_;
        mutable std::mutex mutex_;
    };

    // The result of merging a state away. A record made `unchanged()` leaves the map as it is; an
    // erase-only record removes one index.
    class Drop {
    public:
        Drop() = default;
        explicit Drop(std::uint64_t eraseIndex) : eraseIndex(eraseIndex), erases_(true) {}
        Drop(StatePtr state, std::uint64_t eraseIndex, std::uint64_t putIndex)
            : state(std::move(state)), eraseIndex(eraseIndex), putIndex(putIndex), erases_(true)
        {
        }
        static Drop unchanged() { return Drop(); }

        bool changes() const { return erases_; }
        void apply(LayerStates& states) const;

        StatePtr state;
        std::uint64_t eraseIndex = 0;
        std::uint64_t putIndex = 0;

    private:
        bool erases_ = false;
    };

    // Which history positions keep a state when the journal thins itself.
    class Schedule {
    public:
        virtual std::uint64_t size() const = 0;
        virtual bool keep(std::uint64_t position) const = 0;

    protected:
        ~Schedule() = default;
    };

    // Keeps the newest `recent` positions and about `budget` older ones at power-of-two spacing.
    class FixedSchedule : public Schedule {
    public:
        FixedSchedule(std::uint64_t recent, std::uint64_t budget, std::uint64_t size);
        std::uint64_t size() const override { return size_; }
        bool keep(std::uint64_t position) const override;

        std::uint64_t threshold() const { return threshold_; }
        std::uint64_t spacing() const { return spacing_; }
        std::uint64_t denseStart() const { return denseStart_; }

    private:
        std::uint64_t size_;
        std::uint64_t recent_;
        std::uint64_t budget_;
        std::uint64_t threshold_;
        std::uint64_t spacing_;
        std::uint64_t denseStart_;
    };

    LayerStates() : impl_(new Impl) {}
    LayerStates(const LayerStates& other) : impl_(other.impl_) { impl_->refs.fetch_add(1, std::memory_order_relaxed); }
    LayerStates& operator=(const LayerStates& other);
    ~LayerStates() { release(impl_); }

    StatePtr get(std::uint64_t index) const;
    void put(std::uint64_t index, const StatePtr& state);
    StatePtr put(std::uint64_t index, std::shared_ptr<base::KeyValueStore> store, bool defined, bool sparse);
    bool erase(std::uint64_t index);
    // 0 removes everything; any other index removes that entry and every later one.
    void clear(std::uint64_t index);
    // The rank an entry at the index has, or would get.
    std::size_t index_of(std::uint64_t index) const;
    // Index 0 and no state when no defined state lies at or below the index.
    std::pair<std::uint64_t, StatePtr> find_last_defined(std::uint64_t index) const;

    std::size_t size() const { return impl_->map.size(); }
    bool empty() const { return impl_->map.empty(); }
    const_iterator begin() const { return impl_->map.begin(); }
    const_iterator end() const { return impl_->map.end(); }
    const_iterator lower_bound(std::uint64_t index) const { return impl_->map.lower_bound(index); }
    const_iterator upper_bound(std::uint64_t index) const { return impl_->map.upper_bound(index); }

    bool sharesMapWith(const LayerStates& other) const { return impl_ == other.impl_; }

private:
    // Counted by hand: a job on another thread may drop its copy while this one decides whether to copy,
    // and that decision must see the other thread's reads as finished (an acquiring load).
    struct Impl {
        std::atomic<long> refs{1};
        Map map;
    };
    static void release(Impl* impl);
    void unique();

    Impl* impl_;
};

} // namespace view
