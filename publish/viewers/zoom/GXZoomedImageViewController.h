#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/kernel/GestureRecognizer.h"
#include "platform/ui/lists/ScrollView.h"
#include "publish/kit/GXViewController.h"
#include "publish/kit/images/GXImageView.h"

#include <memory>
#include <optional>
#include <string>

class GXImagesViewController;

// One full-screen page: the image fitted to the screen in a scroll view that zooms between 1 and 3 by pinching
// and between 1 and 2 by a double tap. Its tap, pinch and vertical swipes go to the pager's transition.
class GXZoomedImageViewController : public GXViewController,
                                    public ui::ScrollViewDelegate,
                                    public GXImageViewDelegate,
                                    public ui::GestureRecognizerDelegate {
public:
    static constexpr double kMaximumZoomScale = 3;
    static constexpr double kDoubleTapZoomScale = 2;
    static constexpr double kDoubleTapDuration = 0.3;
    static constexpr double kRotationResetDuration = 0.1;
    static std::shared_ptr<GXZoomedImageViewController> create();
    const char* className() const override { return "GXZoomedImageViewController"; }

    std::shared_ptr<GXImagesViewController> pageController() const { return pageController_.lock(); }
    void setPageController(std::weak_ptr<GXImagesViewController> pager) { pageController_ = std::move(pager); }
    const std::optional<std::string>& imageUrl() const { return imageUrl_; }
    void setImageUrl(std::optional<std::string> url) { imageUrl_ = std::move(url); }
    const cg::Image& image() const { return image_; }
    void setImage(const cg::Image& image) { image_ = image; }
    const std::shared_ptr<GXImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::ScrollView>& zoomingScrollView() const { return scrollView_; }
    bool isZooming() const { return zooming_; }
    [[nodiscard]] double zoomScale() const;
    // Animated.
    void setZoomScale(double scale);

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) override;
    void addZoomedImageGestureRecognizers();
    void toggleDetailZoom();
    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView& scrollView) override;
    void imageView(GXImageView&, const cg::Image&) override {}
    // The image view's other callbacks stay beside the property and this one.
    using GXImageViewDelegate::imageView;
    // The closing pinch starts only from an unzoomed page and only inwards, alongside the scroll view's own pinch
    // (which would otherwise take every pinch, the deeper view's winning here).
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer& recognizer,
                                                                             ui::GestureRecognizer& other) override;

protected:
    friend class ui::ViewController;
    GXZoomedImageViewController() = default;

private:
    std::weak_ptr<GXImagesViewController> pageController_;
    std::optional<std::string> imageUrl_;
    cg::Image image_;
    std::shared_ptr<GXImageView> imageView_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    bool zooming_ = false;
    std::shared_ptr<ui::GestureRecognizer> closingPinch_;
};
