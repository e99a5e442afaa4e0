#pragma once

#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/View.h"

// One wheel marker: a colour disc in a ring image, 60 points square and clipped to its circle, with a
// magnifier of three discs shown while it is dragged.
class VoruzaColorSingleMarkerView : public ui::View {
public:
    // Unselected, magnifier hidden.
    static std::shared_ptr<VoruzaColorSingleMarkerView> init();
    const char* className() const override { return "VoruzaColorSingleMarkerView"; }

    // Frame (x - 30, y - 30, 60, 60).
    VoruzaColorSingleMarkerView& updateCenter(ui::Point center);
    // The disc and the magnifier's inner disc.
    void updateColor(const ui::Color& color);
    ui::Color getBackgroundColor() const;
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isBase() const { return base_; }
    void setBase(bool base);
    void resetImages();
    // Showing gives the middle disc the colour the marker has now; showing again changes nothing.
    void showColorMarkerLoop(bool show);

    const ca::LayerPtr& mBackground() const { return background_; }
    const std::shared_ptr<ui::ImageView>& mImageView() const { return imageView_; }
    const std::shared_ptr<ui::View>& colorMarkerLoop() const { return loop_; }
    const ca::LayerPtr& colorMarkerInnerLoop() const { return innerLoop_; }
    const ca::LayerPtr& colorMarkerMiddleLoop() const { return middleLoop_; }
    const ca::LayerPtr& colorMarkerOuterLoop() const { return outerLoop_; }

protected:
    friend class ui::View;
    VoruzaColorSingleMarkerView() = default;

private:
    void build();
    ca::LayerPtr background_;
    std::shared_ptr<ui::ImageView> imageView_;
    bool selected_ = false;
    bool base_ = false;
    std::shared_ptr<ui::View> loop_;
    ca::LayerPtr innerLoop_;
    ca::LayerPtr middleLoop_;
    ca::LayerPtr outerLoop_;
};
