#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/kernel/View.h"

#include <memory>
#include <vector>

namespace ui {
class ImageView;
}

// The moving strip of the tour's cloud page: palette and file pictures alternating, evenly spaced. Its
// pictures are drawn once, into the strip's own contents at the screen's scale, so that the page only moves it.
class OGQTourCloudPageView : public ui::View {
public:
    // Only the frame's origin counts; the size follows from the pictures (each list's first sets its size).
    static std::shared_ptr<OGQTourCloudPageView> initWithFrame(const ui::Rect& frame,
                                                               const std::vector<cg::Image>& paletteImages,
                                                               const std::vector<cg::Image>& fileImages);
    const char* className() const override { return "OGQTourCloudPageView"; }

    // 1 at a file picture's centre, falling to 0 at 100 points from the nearest one; 0 off the strip.
    double proximityToFileForPoint(ui::Point point) const;

    ui::Size paletteSize() const { return paletteSize_; }
    ui::Size fileSize() const { return fileSize_; }
    double padding() const { return padding_; }
    // One palette, its padding, one file and its padding.
    double cellWidth() const { return paletteSize_.width + fileSize_.width + 2 * padding_; }
    // Palettes first, then files, as laid out.
    const std::vector<std::shared_ptr<ui::ImageView>>& pictureViews() const { return pictures_; }

protected:
    friend class ui::View;
    OGQTourCloudPageView() = default;

private:
    void build(const ui::Rect& frame, const std::vector<cg::Image>& palettes, const std::vector<cg::Image>& files);
    void rasterise();

    ui::Size paletteSize_{};
    ui::Size fileSize_{};
    bool isPad_ = false;
    double padding_ = 0;
    std::vector<std::shared_ptr<ui::ImageView>> pictures_;
};
