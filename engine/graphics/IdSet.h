#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>

namespace graphics {

class Graphic;

// The document's stable ids. 0 means "no id" and is never handed out; the seed stays above every id.
class IdSet {
public:
    // Ids from outside (files, the history) are refused at this value: the seed above it would wrap to 0.
    static constexpr std::uint64_t kMaxId = std::numeric_limits<std::uint64_t>::max() - 1;

    // Throws std::overflow_error rather than let the seed wrap to 0.
    void insertGraphic(const Graphic& graphic);
    void removeGraphic(const Graphic& graphic);
    // Gives the graphic this id; a graphic that held it already is renumbered. Throws std::out_of_range for an
    // id above kMaxId.
    void updateGraphicId(std::uint64_t id, const Graphic& graphic);
    std::uint64_t idForGraphic(const Graphic& graphic) const;
    Graphic* graphicForId(std::uint64_t id) const;
    // Throws std::out_of_range for 0 and for a seed above kMaxId.
    void setIdSeed(std::uint64_t id);
    std::uint64_t idSeed() const { return seed_; }
    // Called on the changing thread before each change of the set, so that a reader of the document on
    // another thread can be stopped first (the artwork announces it as a touch).
    void setWillChange(std::function<void()> willChange) { willChange_ = std::move(willChange); }

private:
    void record(std::uint64_t id, const Graphic& graphic);
    void willChange() const
    {
        if (willChange_)
            willChange_();
    }

    std::map<std::uint64_t, Graphic*> byId_;
    std::map<const Graphic*, std::uint64_t> byGraphic_;
    std::uint64_t seed_ = 1;
    std::function<void()> willChange_;
};

} // namespace graphics
