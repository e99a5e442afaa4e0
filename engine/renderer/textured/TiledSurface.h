#pragma once

#include "engine/geom/Affinity.h"
#include "engine/geom/Box.h"
#include "engine/renderer/groups/TileIndex.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <iterator>
#include <vector>

namespace renderer {

// Which tiles a view wants, at which level, and which ready tiles stand in for them meanwhile. Every index
// list is sorted and free of duplicates, so layouts merge in linear time.
class TiledSurfaceBase {
public:
    using Indices = std::vector<TileIndex>;

    std::int32_t highestLevel() const { return highest_; }
    float tileWidth() const { return tileWidth_; }
    float tileHeight() const { return tileHeight_; }

    // Appends the tiles that view box B (view coordinates) wants under T; returns their level.
    std::int32_t tilearea(const geom::Affinity<float>& transform, const geom::Box<float>& view, Indices& out) const;
    // From the ready tiles: the wanted tiles, the kept ones (wanted and ready, or substitutes) and their union.
    void layout(const geom::Affinity<float>& transform, const geom::Box<float>& view, const Indices& current,
                Indices& wanted, Indices& kept, Indices& result) const;
    bool is_tile_covered(const TileIndex& tile, const geom::Affinity<float>& transform, const geom::Box<float>& view,
                         const Indices& list) const;
    static void find_intersecting_tiles(const TileIndex& tile, const Indices& list, Indices& out, bool includeEqual);
    // Some listed tile of the same or a coarser level contains the tile.
    static bool is_tile_contained(const TileIndex& tile, const Indices& list);
    bool is_central(const TileIndex& index, const geom::Box<float>& view) const;
    bool is_visible(const TileIndex& index, const geom::Affinity<float>& transform, const geom::Box<float>& view) const
    {
        return index.is_visible(tileWidth_, tileHeight_, transform, view);
    }
    geom::Box<float> tileBox(const TileIndex& index) const { return index.box(tileWidth_, tileHeight_); }

protected:
    std::int32_t highest_ = 0;
    float tileWidth_ = 0;
    float tileHeight_ = 0;
};

// The tile records of a tiled surface; a record has an `index`, a `ready` flag and a `central` flag.
template <class Tile> class TiledSurface : public TiledSurfaceBase {
public:
    using Tiles = std::vector<Tile>;

    // Changing any of the three forgets every tile.
    void init(float tileWidth, float tileHeight, std::int32_t highestLevel)
    {
        if (tileWidth == tileWidth_ && tileHeight == tileHeight_ && highestLevel == highest_) {
            return;
        }
        tileWidth_ = tileWidth;
        tileHeight_ = tileHeight;
        highest_ = highestLevel;
        tiles_.clear();
        kept_.clear();
        wanted_.clear();
    }

    bool needsLayout(const geom::Affinity<float>& transform, const geom::Box<float>& view) const
    {
        return !(transform == transform_ && view == view_);
    }

    // False, changing nothing, when the layout throws.
    [[nodiscard]] bool updateLayout(const geom::Affinity<float>& transform, const geom::Box<float>& view,
                                    Tiles& retired)
    {
        try {
            Indices current;
            current.reserve(tiles_.size());
            for (const Tile& tile : tiles_) {
                if (tile.ready) {
                    current.push_back(tile.index);
                }
            }
            Indices wanted, kept, result;
            layout(transform, view, current, wanted, kept, result);

            Tiles tiles;
            tiles.reserve(result.size());
            Tiles gone;
            auto old = tiles_.begin();
            for (const TileIndex& index : result) {
                while (old != tiles_.end() && old->index < index) {
                    gone.push_back(*old++);
                }
                if (old != tiles_.end() && old->index == index) {
                    tiles.push_back(*old++);
                } else {
                    Tile tile{};
                    tile.index = index;
                    tile.central = is_central(index, view);
                    tiles.push_back(tile);
                }
            }
            gone.insert(gone.end(), old, tiles_.end());

            tiles_.swap(tiles);
            kept_.swap(kept);
            wanted_.swap(wanted);
            transform_ = transform;
            view_ = view;
            retired.insert(retired.end(), gone.begin(), gone.end());
            return true;
        } catch (const std::exception&) {
            // The swaps come last, so a throw leaves the old layout whole: the caller keeps drawing it.
            return false;
        }
    }

    Tiles& tiles() { return tiles_; }
    const Tiles& tiles() const { return tiles_; }
    const Indices& kept() const { return kept_; }
    const Indices& wanted() const { return wanted_; }

    Tile* find(const TileIndex& index)
    {
        auto found = std::lower_bound(tiles_.begin(), tiles_.end(), index,
                                      [](const Tile& tile, const TileIndex& i) { return tile.index < i; });
        return found != tiles_.end() && found->index == index ? &*found : nullptr;
    }

private:
    geom::Affinity<float> transform_ = geom::Affinity<float>::identity();
    geom::Box<float> view_ = geom::Box<float>::empty();
    Tiles tiles_;
    Indices kept_;
    Indices wanted_;
};

} // namespace renderer
