#pragma once

#include "platform/ca/Layer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>

namespace ca {

// A layer drawn in tiles, lazily: at compositing time only the tiles the compositor's view shows are drawn
// (drawInContext, clipped to the tile), at the level of detail nearest the view's scale, and cached. Level 0
// is the contents scale, each further level half the one before, up to levelsOfDetail levels. Tiles appear
// at once (no fade). setNeedsDisplay and setNeedsDisplayInRect mark cached tiles stale, which keep
// showing until redrawn; setting the contents to none drops every cached tile.
class TiledLayer : public Layer {
public:
    static std::shared_ptr<TiledLayer> create();

    static constexpr double fadeDuration() { return 0; }
    int levelsOfDetail() const { return levels_; }
    void setLevelsOfDetail(int levels) { levels_ = levels < 1 ? 1 : levels; }
    int levelsOfDetailBias() const { return bias_; }
    void setLevelsOfDetailBias(int bias) { bias_ = bias < 0 ? 0 : bias; }
    // In pixels.
    int tileSize() const { return tileSize_; }
    void setTileSize(int pixels) { tileSize_ = pixels < 16 ? 16 : pixels; }

    std::size_t cachedTileCount() const { return tiles_.size(); }
    // Tiles drawn since the layer was made.
    std::uint64_t tilesDrawn() const { return drawn_; }

    void display() override;
    bool drawForCompositing(cg::BitmapContext& context) override;
    bool drawsForCompositing() const override { return true; }

protected:
    TiledLayer() = default;
    void contentsDidChange() override;

private:
    struct Tile {
        cg::Image image;
        cg::Rect rect; // in bounds coordinates
        bool stale = false;
    };
    using Key = std::tuple<int, std::int64_t, std::int64_t>; // level, column, row

    int levels_ = 1;
    int bias_ = 0;
    int tileSize_ = 256;
    std::map<Key, Tile> tiles_;
    std::uint64_t drawn_ = 0;
};

} // namespace ca
