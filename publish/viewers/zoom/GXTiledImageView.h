#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/kernel/View.h"

#include <memory>

// Fills its bounds with one image repeated at its own size, the grid placed by the anchor: 0 puts a tile against
// the left or top edge, 0.5 centres one, 1 puts one against the right or bottom edge. The content mode sets the
// anchor; neither the image nor the anchor redraws by itself.
class GXTiledImageView : public ui::View {
public:
    static std::shared_ptr<GXTiledImageView> create(const ui::Rect& frame = {});
    const char* className() const override { return "GXTiledImageView"; }

    const cg::Image& image() const { return image_; }
    void setImage(const cg::Image& image) { image_ = image; }
    ui::Point anchorPoint() const { return anchor_; }
    void setAnchorPoint(ui::Point anchor) { anchor_ = anchor; }
    // The base setting, then the anchor of the mode read back.
    void setContentMode(ui::ViewContentMode mode);
    // Where the tile grid starts: each axis ⌈anchor × (bounds − tile)⌉.
    [[nodiscard]] ui::Point patternPhase() const;

    bool implementsDrawRect() const override { return true; }
    void drawRect(const ui::Rect& rect) override;

protected:
    friend class ui::View;
    GXTiledImageView() = default;

private:
    cg::Image image_;
    ui::Point anchor_{0, 0};
};
