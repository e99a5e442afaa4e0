/*
 * Keeps pixel states in a reference-counted map that copies share until one of them writes; a
 * schedule tells which positions to keep when it is thinned. Mutators call unique() first, which
 * gives the object a map of its own, while readers use the shared one directly. The State objects
 * stay shared between map copies, so their status and cache sit behind a per-state mutex.
 * StateCache locks its own mutex before a state's, and State never locks back, so the two cannot
 * deadlock.
 */
#include "engine/view/LayerStates.h"

#include <algorithm>
#include <cmath>

namespace view {

LayerStates::State::Status LayerStates::State::status() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return status_;
}

void LayerStates::State::setStatus(Status status)
{
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = status;
}

// Test and set under one lock: of two threads moving the same state from Undefined to Defining,
// just one gets true.
bool LayerStates::State::exchange(Status from, Status to)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (status_ != from)
        return false;
    status_ = to;
    return true;
}

void LayerStates::State::setFailed()
{
    std::lock_guard<std::mutex> lock(mutex_);
    failed_ = true;
}

void LayerStates::State::finishDefining()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (status_ == Defining)
        status_ = failed_ ? Undefined : Defined;
    // Reset whatever the status, so an old failure does not spoil the next save.
    failed_ = false;
}

std::shared_ptr<base::MemoryKeyValueStore> LayerStates::State::getCache(bool make)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (make && !cache_)
        cache_ = std::make_shared<base::MemoryKeyValueStore>();
    return cache_;
}

void LayerStates::State::releaseCache()
{
    std::lock_guard<std::mutex> lock(mutex_);
    cache_.reset();
}

std::shared_ptr<base::MemoryKeyValueStore> LayerStates::StateCache::put(const StatePtr& state)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!state) {
        state_.reset();
        return nullptr;
    }
    StatePtr previous = state_.lock();
    // Frees the images of the state that leaves the slot; the weak pointer yields null if that
    // state is already gone.
    if (previous && previous != state)
        previous->releaseCache();
    state_ = state;
    return state->getCache(true);
}

std::shared_ptr<base::MemoryKeyValueStore> LayerStates::StateCache::get(const StatePtr& state) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    StatePtr cached = state_.lock();
    if (!cached || cached != state)
        return nullptr;
    return cached->getCache(false);
}

void LayerStates::Drop::apply(LayerStates& states) const
{
    if (!erases_)
        return;
    // Erase before put: with equal indexes the opposite order would delete the state just stored.
    states.erase(eraseIndex);
    if (state)
        states.put(putIndex, state);
}

LayerStates::FixedSchedule::FixedSchedule(std::uint64_t recent, std::uint64_t budget, std::uint64_t size)
    : size_(size), recent_(recent), budget_(budget), threshold_(size >= recent ? size - recent : 0), spacing_(1),
      denseStart_(size)
{
    if (threshold_ > budget_) {
        // Picks the smallest power of two that brings the multiples within the budget. With recent
        // 10, budget 8 and size 110, threshold is 100, log2(12.5) rounds up to 4 and spacing is
        // 16.
        double exponent = std::ceil(std::log(double(threshold_) / double(budget_)) / 0.6931471805599453);
        // A budget of 0 would ask for an infinite spacing; the widest one keeps position 0 alone.
        spacing_ = static_cast<std::uint64_t>(std::pow(2.0, std::min(exponent, 63.0)));
        auto multiples = static_cast<std::uint64_t>(double(threshold_ - 1) / double(spacing_)) + 1;
        // Spends the leftover budget on half steps near the threshold: 0 to 96 are 7 multiples,
        // one short of 8, so denseStart is 100 - 16 = 84 and 88 is kept too.
        if (multiples < budget_)
            denseStart_ = threshold_ - spacing_ * (budget_ - multiples);
    }
}

bool LayerStates::FixedSchedule::keep(std::uint64_t position) const
{
    if (position >= threshold_)
        return true;
    if (position % spacing_ == 0)
        return true;
    if (position < denseStart_)
        return false;
    std::uint64_t half = spacing_ / 2;
    return half != 0 && position % half == 0;
}

LayerStates& LayerStates::operator=(const LayerStates& other)
{
    if (impl_ != other.impl_) {
        other.impl_->refs.fetch_add(1, std::memory_order_relaxed);
        release(impl_);
        impl_ = other.impl_;
    }
    return *this;
}

void LayerStates::release(Impl* impl)
{
    if (impl->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete impl;
}

void LayerStates::unique()
{
    if (impl_->refs.load(std::memory_order_acquire) > 1) {
        auto copy = std::make_unique<Impl>();
        copy->map = impl_->map;
        // Released after the copy succeeded, so an exception leaves this object as it was.
        release(impl_);
        impl_ = copy.release();
    }
}

LayerStates::StatePtr LayerStates::get(std::uint64_t index) const
{
    auto found = impl_->map.find(index);
    return found == impl_->map.end() ? nullptr : found->second;
}

void LayerStates::put(std::uint64_t index, const StatePtr& state)
{
    unique();
    impl_->map[index] = state;
}

LayerStates::StatePtr LayerStates::put(std::uint64_t index, std::shared_ptr<base::KeyValueStore> store, bool defined,
                                       bool sparse)
{
    auto state = std::make_shared<State>(std::move(store), defined, sparse);
    put(index, state);
    return state;
}

bool LayerStates::erase(std::uint64_t index)
{
    unique();
    return impl_->map.erase(index) != 0;
}

void LayerStates::clear(std::uint64_t index)
{
    unique();
    if (index == 0)
        impl_->map.clear();
    else
        impl_->map.erase(impl_->map.lower_bound(index), impl_->map.end());
}

std::size_t LayerStates::index_of(std::uint64_t index) const
{
    return static_cast<std::size_t>(std::distance(impl_->map.begin(), impl_->map.upper_bound(index)));
}

std::pair<std::uint64_t, LayerStates::StatePtr> LayerStates::find_last_defined(std::uint64_t index) const
{
    // Walks down from the first entry above the index, passing null, undefined and half-written
    // states: with 2 defined and 5 defining, asking for 7 returns 2.
    for (auto it = impl_->map.upper_bound(index); it != impl_->map.begin();) {
        --it;
        if (it->second && it->second->defined())
            return {it->first, it->second};
    }
    return {0, nullptr};
}

} // namespace view
