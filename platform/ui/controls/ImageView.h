#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/kernel/View.h"

#include <vector>

namespace ns {
class ImageLoad;
class Timer;
} // namespace ns

namespace ui {

using ImageRenderingMode = cg::ImageRenderingMode;

// The image's alpha filled with the colour; a null image stays null. Scale and caps are kept.
cg::Image tintedTemplateImage(const cg::Image& image, const Color& color);

// Shows an image by its content mode (stretched over its bounds by default), cut at the bounds only when it
// clips; the highlighted image while highlighted, when it has one. A template image (by the view's rendering
// mode, else the image's own) is drawn in the tint. While animating it steps through its animation images on
// the run loop's clock.
class ImageView : public View {
public:
    static std::shared_ptr<ImageView> create(const cg::Image& image = {});
    ~ImageView() override;
    const char* className() const override { return "ImageView"; }

    const cg::Image& image() const { return image_; }
    void setImage(cg::Image image);
    const cg::Image& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(cg::Image image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // Automatic leaves it to the image.
    ImageRenderingMode renderingMode() const { return renderingMode_; }
    void setRenderingMode(ImageRenderingMode mode);
    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override
    {
        return image_ ? image_.size() : Size{ViewNoIntrinsicMetric, ViewNoIntrinsicMetric};
    }
    void tintColorDidChange() override;
    // The screen's scale changed: named pictures are shown from the set for the new one.
    void followScreenScale();

    // Frames shown in turn over the duration (0: a thirtieth of a second each), the repeat count times
    // (0: until stopped); stopping, or running out, shows the image again.
    const std::vector<cg::Image>& animationImages() const { return animationImages_; }
    virtual void setAnimationImages(std::vector<cg::Image> images);
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
    long animationRepeatCount() const { return animationRepeatCount_; }
    void setAnimationRepeatCount(long count) { animationRepeatCount_ = count; }
    virtual void startAnimating();
    virtual void stopAnimating();
    virtual bool isAnimating() const { return animationTimer_ != nullptr; }

    // The image download cache's load into this view (ImageViewLoading.h); it is cancelled when replaced and
    // when the view goes.
    const std::shared_ptr<ns::ImageLoad>& currentImageLoad() const { return currentImageLoad_; }
    void setCurrentImageLoad(std::shared_ptr<ns::ImageLoad> load) { currentImageLoad_ = std::move(load); }

protected:
    friend class View;
    ImageView() = default;

private:
    void update();
    const cg::Image& shownImage() const;
    bool showsTemplate(const cg::Image& shown) const;
    void step();
    double frameDuration() const;
    cg::Image image_;
    cg::Image highlightedImage_;
    bool highlighted_ = false;
    ImageRenderingMode renderingMode_ = ImageRenderingMode::Automatic;
    std::vector<cg::Image> animationImages_;
    double animationDuration_ = 0;
    long animationRepeatCount_ = 0;
    std::shared_ptr<ns::Timer> animationTimer_;
    double animationStart_ = 0; // seconds on the clock
    std::size_t animationFrame_ = 0;
    std::shared_ptr<ns::ImageLoad> currentImageLoad_;
};

} // namespace ui
