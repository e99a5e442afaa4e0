/*
 * Chooses the tiles that cover a view at a level suited to its zoom, and the ready tiles shown
 * until those are rendered. layout drives the rest: tilearea lists the wanted tiles,
 * is_tile_covered finds gaps among the ready ones, and find_intersecting_tiles fills them from
 * other levels. A tile of level n spans 2^n base tiles each way, so it splits exactly into four
 * tiles of level n - 1.
 */
#include "engine/renderer/textured/TiledSurface.h"

#include <cmath>
#include <limits>

namespace renderer {

geom::Box<float> TileIndex::box(float tileWidth, float tileHeight) const
{
    // Level 1, i = 3 and a width of 256 give x from 3·2·256 = 1536 to 2048.
    const float g = std::ldexp(1.0f, level);
    return {float(i) * g * tileWidth, float(i + 1) * g * tileWidth, float(j) * g * tileHeight,
            float(j + 1) * g * tileHeight};
}

bool TileIndex::is_visible(float tileWidth, float tileHeight, const geom::Affinity<float>& transform,
                           const geom::Box<float>& view) const
{
    const geom::Box<float> t = transform.transform(box(tileWidth, tileHeight));
    return std::max(t.xmin, view.xmin) < std::min(view.xmax, t.xmax) &&
           std::max(t.ymin, view.ymin) < std::min(view.ymax, t.ymax);
}

bool TileIndex::intersects(const TileIndex& a, const TileIndex& b)
{
    if (a.level > b.level) {
        return intersects(b, a);
    }
    // Shifting by the level difference gives the ancestor of a at b's level: i = 5 at level 0 lies
    // in i = 1 at level 2, as 5 >> 2 = 1.
    const int shift = b.level - a.level;
    // Arithmetic shifts floor negative indices as well.
    return (a.i >> shift) == b.i && (a.j >> shift) == b.j;
}

std::int32_t TiledSurfaceBase::tilearea(const geom::Affinity<float>& transform, const geom::Box<float>& view,
                                        Indices& out) const
{
    // The root of the determinant is the zoom whatever the rotation. A zoom of 0.3 gives s = 3.33
    // and a log2 of 1.74, hence level 1.
    const double det = std::fabs(double(transform.a) * transform.d - double(transform.b) * transform.c);
    const double s = 1 / std::sqrt(det);
    double l = std::floor(std::log2(s));
    // Negated so that NaN and the infinity from a zero determinant also end at highest_.
    if (!(l <= highest_)) {
        l = highest_;
    }
    if (!(l >= 0)) {
        l = 0;
    }
    const std::int32_t level = std::int32_t(l);
    if (view.isEmpty() || tileWidth_ <= 0 || tileHeight_ <= 0) {
        return level;
    }
    const geom::Box<float> content = transform.inverse().transform(view);
    const double w = std::ldexp(double(tileWidth_), level), h = std::ldexp(double(tileHeight_), level);
    const double i0 = std::floor(content.xmin / w), i1 = std::ceil(content.xmax / w);
    const double j0 = std::floor(content.ymin / h), j1 = std::ceil(content.ymax / h);
    // An unbounded or degenerate view has no tiles to give.
    constexpr double kLimit = std::numeric_limits<std::int32_t>::max() / 2;
    // NaN fails these comparisons too, so the casts to int32 below see only values that fit.
    if (!(std::fabs(i0) < kLimit && std::fabs(i1) < kLimit && std::fabs(j0) < kLimit && std::fabs(j1) < kLimit)) {
        return level;
    }
    // layout merges this output without sorting it, so the loop order has to match TileIndex's
    // operator<.
    for (auto j = std::int32_t(j0); j < std::int32_t(j1); ++j) {
        for (auto i = std::int32_t(i0); i < std::int32_t(i1); ++i) {
            const TileIndex index{level, i, j};
            if (is_visible(index, transform, view)) {
                out.push_back(index);
            }
        }
    }
    return level;
}

bool TiledSurfaceBase::is_tile_contained(const TileIndex& tile, const Indices& list)
{
    return std::any_of(list.begin(), list.end(), [&](const TileIndex& other) {
        return other.level >= tile.level && TileIndex::intersects(tile, other);
    });
}

void TiledSurfaceBase::find_intersecting_tiles(const TileIndex& tile, const Indices& list, Indices& out,
                                               bool includeEqual)
{
    for (const TileIndex& other : list) {
        if ((includeEqual || !(other == tile)) && TileIndex::intersects(tile, other)) {
            out.push_back(other);
        }
    }
}

bool TiledSurfaceBase::is_tile_covered(const TileIndex& tile, const geom::Affinity<float>& transform,
                                       const geom::Box<float>& view, const Indices& list) const
{
    // A part outside the view needs no pixels, so a coarse tile is covered once its visible
    // children are.
    if (!is_visible(tile, transform, view)) {
        return true;
    }
    bool lower = false;
    // Walks back from the coarsest tiles, which relies on the list being sorted; the first finer
    // level ends the search for one tile that covers this one whole.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it->level < tile.level) {
            lower = true;
            break;
        }
        if (TileIndex::intersects(tile, *it)) {
            return true;
        }
    }
    if (!lower || tile.level == 0) {
        return false;
    }
    // Only finer tiles can help now, so each quarter must be covered in turn. The recursion ends
    // at level 0 or where the list has nothing finer.
    for (std::int32_t dj = 0; dj < 2; ++dj) {
        for (std::int32_t di = 0; di < 2; ++di) {
            const TileIndex child{tile.level - 1, 2 * tile.i + di, 2 * tile.j + dj};
            if (!is_tile_covered(child, transform, view, list)) {
                return false;
            }
        }
    }
    return true;
}

void TiledSurfaceBase::layout(const geom::Affinity<float>& transform, const geom::Box<float>& view,
                              const Indices& current, Indices& wanted, Indices& kept, Indices& result) const
{
    wanted.clear();
    kept.clear();
    result.clear();
    tilearea(transform, view, wanted);
    std::set_intersection(wanted.begin(), wanted.end(), current.begin(), current.end(), std::back_inserter(kept));
    if (!current.empty() && kept.size() != wanted.size()) {
        // Ready tiles at other levels stand in for the wanted ones that are not ready yet.
        Indices substitutes;
        for (const TileIndex& tile : wanted) {
            if (!is_tile_covered(tile, transform, view, kept)) {
                find_intersecting_tiles(tile, current, substitutes, true);
            }
        }
        kept.insert(kept.end(), substitutes.begin(), substitutes.end());
        std::sort(kept.begin(), kept.end());
        kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
        // A finer substitute inside a coarser one goes; coarser tiles sort after finer ones.
        Indices pruned;
        for (std::size_t k = 0; k < kept.size(); ++k) {
            const bool inside = std::any_of(kept.begin() + std::ptrdiff_t(k) + 1, kept.end(), [&](const TileIndex& o) {
                return o.level > kept[k].level && TileIndex::intersects(kept[k], o);
            });
            if (!inside) {
                pruned.push_back(kept[k]);
            }
        }
        kept.swap(pruned);
    }
    // Pruning can drop a ready wanted tile: if {0,0,0} is ready and {1,0,0} stands in for a
    // missing {0,1,0}, kept ends as {1,0,0} alone. The union keeps the dropped tile in the result,
    // so updateLayout does not retire it.
    std::set_union(wanted.begin(), wanted.end(), kept.begin(), kept.end(), std::back_inserter(result));
}

bool TiledSurfaceBase::is_central(const TileIndex& index, const geom::Box<float>& view) const
{
    // With tiles 256 wide, a view from x = 300 to 700 gives floor 1 and ceiling 3, so columns 1
    // and 2 are central.
    return index.level == 0 && std::floor(view.xmin / tileWidth_) <= float(index.i) &&
           float(index.i) < std::ceil(view.xmax / tileWidth_) &&
           std::floor(view.ymin / tileHeight_) <= float(index.j) && float(index.j) < std::ceil(view.ymax / tileHeight_);
}

} // namespace renderer
