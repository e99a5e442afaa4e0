#pragma once

#include "engine/geom/Affinity.h"
#include "engine/geom/Box.h"

#include <cstdint>
#include <tuple>

namespace renderer {

// A tile of a pyramid: level 0 is full resolution; a tile of level L covers 2^L tile sizes a side.
// Ordered by level, then row, then column.
struct TileIndex {
    std::int32_t level = 0;
    std::int32_t i = 0;
    std::int32_t j = 0;

    friend bool operator==(const TileIndex&, const TileIndex&) = default;
    friend bool operator<(const TileIndex& a, const TileIndex& b)
    {
        return std::tie(a.level, a.j, a.i) < std::tie(b.level, b.j, b.i);
    }

    // In content coordinates, for a base tile size.
    geom::Box<float> box(float tileWidth, float tileHeight) const;
    // The tile under T overlaps the view box with a positive area; touching does not count.
    bool is_visible(float tileWidth, float tileHeight, const geom::Affinity<float>& transform,
                    const geom::Box<float>& view) const;
    // The coarser of the two contains the finer; tiles of one level only when equal.
    static bool intersects(const TileIndex& a, const TileIndex& b);
};

} // namespace renderer
