#include "engine/graphics/IdSet.h"

#include <exception>
#include <stdexcept>

namespace graphics {

void IdSet::record(std::uint64_t id, const Graphic& graphic)
{
    // A new graphic mostly takes the highest id yet and the highest address yet: hinted at the end, its entries
    // are placed without a walk down either tree.
    byId_.insert_or_assign(byId_.end(), id, const_cast<Graphic*>(&graphic));
    try {
        byGraphic_.insert_or_assign(byGraphic_.end(), &graphic, id);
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
    auto found = byGraphic_.find(&graphic);
    if (found == byGraphic_.end()) {
        return;
    }
    willChange();
    byId_.erase(found->second);
    byGraphic_.erase(found);
}

void IdSet::updateGraphicId(std::uint64_t id, const Graphic& graphic)
{
    if (id == 0) {
        return;
    }
    if (id > kMaxId) {
        throw std::out_of_range("IdSet::updateGraphicId id out of range");
    }
    auto holder = byId_.find(id);
    if (holder != byId_.end()) {
        if (holder->second == &graphic) {
            return;
        }
    }
    willChange();
    if (holder != byId_.end()) {
        const Graphic& other = *holder->second;
        removeGraphic(other);
        insertGraphic(other);
    }
    // The graphic's old id gives way to the new one in place: the same changes as removing and recording it
    // again, without freeing and making both entries.
    auto found = byGraphic_.find(&graphic);
    if (found == byGraphic_.end()) {
        record(id, graphic);
    } else {
        willChange();
        auto entry = byId_.extract(found->second);
        if (entry) {
            entry.key() = id;
            entry.mapped() = const_cast<Graphic*>(&graphic);
            // A page being read gives its graphics rising ids: the new one mostly goes at the end.
            const auto placed = byId_.insert(byId_.end(), std::move(entry));
            placed->second = const_cast<Graphic*>(&graphic);
        } else {
            byId_[id] = const_cast<Graphic*>(&graphic);
        }
        found->second = id;
    }
    if (id >= seed_) {
        seed_ = id + 1;
    }
}

std::uint64_t IdSet::idForGraphic(const Graphic& graphic) const
{
    auto found = byGraphic_.find(&graphic);
    return found == byGraphic_.end() ? 0 : found->second;
}

Graphic* IdSet::graphicForId(std::uint64_t id) const
{
    auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : found->second;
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
