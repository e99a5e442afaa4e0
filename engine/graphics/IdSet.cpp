#include "engine/graphics/IdSet.h"

#include <bit>
#include <exception>
#include <stdexcept>

namespace graphics {

namespace {

std::uint64_t keyOf(const Graphic& graphic)
{
    return std::uint64_t(reinterpret_cast<std::uintptr_t>(&graphic));
}

Graphic* graphicOf(std::uint64_t value)
{
    return reinterpret_cast<Graphic*>(std::uintptr_t(value));
}

} // namespace

std::size_t IdSet::Table::home(std::uint64_t key) const
{
    // Fibonacci hashing: rising ids and addresses spread evenly over the slots, and a file's chosen ids cannot
    // gather in one run as they could if the low bits were taken as they are.
    return std::size_t((key * 0x9E3779B97F4A7C15ull) >> shift_);
}

std::size_t IdSet::Table::slotOf(std::uint64_t key) const
{
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = home(key);
    while (slots_[i].key != 0 && slots_[i].key != key)
        i = (i + 1) & mask;
    return i;
}

std::uint64_t* IdSet::Table::find(std::uint64_t key)
{
    if (slots_.empty() || key == 0)
        return nullptr;
    Slot& slot = slots_[slotOf(key)];
    return slot.key == key ? &slot.value : nullptr;
}

const std::uint64_t* IdSet::Table::find(std::uint64_t key) const
{
    return const_cast<Table*>(this)->find(key);
}

void IdSet::Table::grow()
{
    const std::size_t capacity = slots_.empty() ? 16 : 2 * slots_.size();
    Table larger;
    larger.slots_.resize(capacity);
    larger.shift_ = unsigned(64 - std::countr_zero(capacity));
    for (const Slot& slot : slots_) {
        if (slot.key != 0)
            larger.slots_[larger.slotOf(slot.key)] = slot;
    }
    larger.size_ = size_;
    *this = std::move(larger);
}

void IdSet::Table::assign(std::uint64_t key, std::uint64_t value)
{
    // At most seven eighths full: rising ids and addresses spread evenly over the slots, so runs of taken slots
    // stay short even so, and a large page touches fewer pages of table.
    if (8 * (size_ + 1) > 7 * slots_.size()) {
        if (std::uint64_t* held = find(key)) {
            *held = value;
            return;
        }
        grow();
    }
    Slot& slot = slots_[slotOf(key)];
    if (slot.key == 0) {
        slot.key = key;
        ++size_;
    }
    slot.value = value;
}

void IdSet::Table::erase(std::uint64_t key)
{
    if (slots_.empty())
        return;
    const std::size_t mask = slots_.size() - 1;
    std::size_t hole = slotOf(key);
    if (slots_[hole].key != key)
        return;
    // Each later entry of the run moves back into the hole unless its home lies after the hole (cyclically), so
    // that no search stops short at an empty slot.
    for (std::size_t next = (hole + 1) & mask; slots_[next].key != 0; next = (next + 1) & mask) {
        const std::size_t h = home(slots_[next].key);
        const bool stays = hole <= next ? (hole < h && h <= next) : (hole < h || h <= next);
        if (!stays) {
            slots_[hole] = slots_[next];
            hole = next;
        }
    }
    slots_[hole] = Slot{};
    --size_;
}

void IdSet::record(std::uint64_t id, const Graphic& graphic)
{
    byId_.assign(id, keyOf(graphic));
    try {
        byGraphic_.assign(keyOf(graphic), id);
    } catch (...) {
        byId_.erase(id);
        throw std::exception();
    }
}

void IdSet::insertGraphic(const Graphic& graphic)
{
    if (seed_ > kMaxId) {
        throw std::overflow_error("IdSet::insertGraphic ids exhausted");
    }
    willChange();
    record(seed_, graphic);
    ++seed_;
}

void IdSet::removeGraphic(const Graphic& graphic)
{
    const std::uint64_t* found = byGraphic_.find(keyOf(graphic));
    if (!found) {
        return;
    }
    willChange();
    byId_.erase(*found);
    byGraphic_.erase(keyOf(graphic));
}

void IdSet::updateGraphicId(std::uint64_t id, const Graphic& graphic)
{
    if (id == 0) {
        return;
    }
    if (id > kMaxId) {
        throw std::out_of_range("IdSet::updateGraphicId id out of range");
    }
    const std::uint64_t* holder = byId_.find(id);
    Graphic* const held = holder ? graphicOf(*holder) : nullptr;
    if (held == &graphic) {
        return;
    }
    willChange();
    if (held) {
        removeGraphic(*held);
        insertGraphic(*held);
    }
    // The graphic's old id gives way to the new one in place: one entry out and one in, so the table does not
    // grow and nothing can fail half way.
    std::uint64_t* found = byGraphic_.find(keyOf(graphic));
    if (!found) {
        record(id, graphic);
    } else {
        willChange();
        byId_.erase(*found);
        byId_.assign(id, keyOf(graphic));
        *found = id;
    }
    if (id >= seed_) {
        seed_ = id + 1;
    }
}

std::uint64_t IdSet::idForGraphic(const Graphic& graphic) const
{
    const std::uint64_t* found = byGraphic_.find(keyOf(graphic));
    return found ? *found : 0;
}

Graphic* IdSet::graphicForId(std::uint64_t id) const
{
    const std::uint64_t* found = byId_.find(id);
    return found ? graphicOf(*found) : nullptr;
}

void IdSet::setIdSeed(std::uint64_t id)
{
    if (id == 0 || id > kMaxId) {
        throw std::out_of_range("IdSet::setIdSeed seed out of range");
    }
    willChange();
    seed_ = id;
}

} // namespace graphics
