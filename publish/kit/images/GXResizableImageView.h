#pragma once

#include "platform/ui/kernel/View.h"

#include <memory>

namespace ui {
class ImageView;
}

// A picture dragged with one finger and pinched with two, always covering the view. Its displayed size is the
// image's pixel size over the image layer's contents scale.
class GXResizableImageView : public ui::View {
public:
    static std::shared_ptr<GXResizableImageView> create(const ui::Rect& frame = {});
    const char* className() const override { return "GXResizableImageView"; }

    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    // The largest contents scale a pinch reaches (the smallest display); the image starts there. Until it is
    // set the cap is the screen's scale.
    double maxContentsScale() const { return maxContentsScale_; }
    void setMaxContentsScale(double scale);
    double currentScale() const;
    // The image layer's offset in image pixels, for the owner's crop.
    ui::Point cropPoint() const;
    static double distanceBetweenPoint1(const ui::Point& point1, const ui::Point& point2);
    // Moves the image layer back until it covers the view.
    void assureInBounds(const ui::View& view);

    void touchesBegan(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, ui::Event* event) override;

protected:
    friend class ui::View;
    GXResizableImageView() = default;

private:
    void showAtScale(double scale);

    std::shared_ptr<ui::ImageView> imageView_;
    double maxContentsScale_ = 0;
    const void* startingTouchLayer_ = nullptr; // set while a touch sequence runs
};
