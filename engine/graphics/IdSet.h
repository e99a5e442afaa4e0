#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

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
    // Keys to values in one open-addressed array: no block per entry, so a page of many graphics costs a few
    // large blocks rather than two small ones per graphic. A key is never 0 (no id, no graphic).
    class Table {
    public:
        std::uint64_t* find(std::uint64_t key);
        const std::uint64_t* find(std::uint64_t key) const;
        // Inserts or replaces. Throws std::bad_alloc, the table unchanged, when it cannot grow.
        void assign(std::uint64_t key, std::uint64_t value);
        void erase(std::uint64_t key);

    private:
        struct Slot {
            std::uint64_t key = 0;
            std::uint64_t value = 0;
        };
        std::size_t home(std::uint64_t key) const;
        std::size_t slotOf(std::uint64_t key) const;
        void grow();

        std::vector<Slot> slots_;
        std::size_t size_ = 0;
        unsigned shift_ = 64;
    };

    void record(std::uint64_t id, const Graphic& graphic);
    void willChange() const
    {
        if (willChange_)
            willChange_();
    }

    Table byId_;      // id to graphic
    Table byGraphic_; // graphic to id
    std::uint64_t seed_ = 1;
    std::function<void()> willChange_;
};

} // namespace graphics
